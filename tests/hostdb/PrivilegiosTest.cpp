// What an ordinary user (a login of the users' role, as a clerk has) may and
// may not do to the host database: every forbidden change fails with a
// permission error and changes nothing; the windows' own paths still work
// and record the user.
#include "UsuarioFixture.h"

#include "db/Transaction.h"

namespace {

// The tests use two connections: cenario prepares and inspects the data with full rights, while
// the helpers named after the user run statements as the ordinary login under test.
class PrivilegiosTest : public UsuarioFixture {
protected:
    // Every row of the tables users must not change, as one text.
    QString protegidas()
    {
        // Each table is reduced to its row count and a hash of its rows sorted as text, so a
        // changed value shows even when the count stays the same. The sort makes the result
        // independent of physical row order, and the coalesce keeps an empty table at "0:" where
        // null would swallow the whole text.
        QStringList partes;
        for (const char* tabela :
             {"orvex_pcp.lote_entrada", "orvex_pcp.movimento_estoque", "orvex_pcp.lancamento_estoque",
              "orvex_pcp.ajuste_estoque_inventario", "orvex_pcp.hist_bloqueio_lote_entrada", "orvex_mat.integracao_api",
              "orvex_mat.integracao_recurso", "orvex_mat.integracao_log", "orvex.permissao_usuario",
              "orvex.permissao_empresa_usuario", "orvex_mat.almoxarifado", "orvex_ven.produto",
              "orvex_pcp.operacao_inventario", "orvex_pcp.inventario_contagem"})
            partes
                << cenario
                       ->valor(
                           QStringLiteral(
                               "select count(*) || ':' || coalesce(md5(string_agg(t::text, ';' order by t::text)), '')"
                               " from %1 t")
                               .arg(QLatin1String(tabela)))
                       .toString();
        // Sequences are watched as well, because setval and nextval are not undone by a rollback
        // and leave the tables' rows as they were. last_value is null until a sequence is first
        // used, hence the 0.
        partes << cenario
                      ->valor(
                          "select string_agg(sequencename || '=' || coalesce(last_value, 0), ',' order by sequencename)"
                          " from pg_sequences where sequencename in ('sq_movimento_estoque', 'sq_lote_entrada')")
                      .toString();
        return partes.join(QLatin1Char('|'));
    }
};

// Sets up rows for the statements to aim at, takes one fingerprint, then runs every forbidden
// statement as the user and compares the fingerprint again after each.
TEST_F(PrivilegiosTest, ForbiddenChangesFailWithAPermissionErrorAndChangeNothing)
{
    // Given stock, a finished inventory with its movements, postings and
    // blocking history, and the integration settings with a logged call.
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado();
    const qlonglong e1 = c.endereco(alm, c.camara(), "C1-R01-C01-N1-A1");
    const qlonglong produto = c.produto();
    const qlonglong caixa = c.caixa(produto, alm, {.endereco = e1});
    // Stays uncounted, so what the inventory finds differs from the stock at the address.
    c.caixa(produto, alm, {.endereco = e1});
    OperacaoTeste operacao;
    operacao.endereco = 1;
    const qlonglong inv = c.inventario(alm, c.operacao(operacao.comBloqueio()));
    c.itemEndereco(inv, e1);
    // Blocking before the finish is what fills the blocking history that two of the statements
    // below try to change.
    c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {inv});
    c.conta(inv, caixa, 1, e1);
    c.exec("select pkg_inventario.finalizar_inventario($1, 1)", {inv});
    // A posting written by hand, so the update and delete on postings have a row they could hit.
    c.exec("insert into orvex_pcp.lancamento_estoque (codigo_empresa, codigo_almoxarifado, sequencial_produto,"
           " data_lancamento, tipo_lancamento, quantidade) select codigo_empresa, $1, $2, current_date, 'E', 1"
           " from orvex_mat.almoxarifado where codigo_almoxarifado = $1",
           {alm, produto});
    // The key in the name keeps it apart from other test data. The password is filled in because
    // the first forbidden statement tries to read it through returning.
    const qlonglong api =
        c.valor("insert into orvex_mat.integracao_api (nome, url, usuario, senha)"
                " values ('Api ' || $1::text, 'http://erp/api', 'erp', 'segredo') returning id_integracao_api",
                {c.chave()})
            .toLongLong();
    const qlonglong recurso =
        c.valor("insert into orvex_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure)"
                " values ($1, 'Inventario', 'inventario') returning id_integracao_recurso",
                {api})
            .toLongLong();
    // An open, unresolved log row, which the statements on the log try to delete or mark as done.
    c.exec(
        "insert into orvex_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log, identificador,"
        " chave, situacao, resolve_integracao) values (nextval('orvex_mat.sq_integracao_log'), $1, current_date,"
        " 'INCLUSÃO', $2::text, 'ERRO DESCONHECIDO', 1)",
        {recurso, inv});
    // Without movements the fingerprint could not show a deletion, and the checks on that table
    // would pass for no reason.
    ASSERT_GT(c.valor("select count(*) from orvex_pcp.movimento_estoque where id_inventario = $1", {inv}).toInt(), 0);

    // Must follow the whole setup, as later changes by the setup itself would look like changes by
    // the user.
    const QString antes = protegidas();
    // The ids go into the statements as text, because the loop below passes plain SQL without
    // parameters.
    const QString id = QString::number(inv);
    const QString box = QString::number(caixa);
    // Several statements have no condition on purpose or name rows that may not exist. PostgreSQL
    // checks table privileges before it touches rows, so they must be refused either way; were one
    // let through, the wide ones would alter the fingerprint at once. The list also takes in
    // truncate, sequences, internal helper routines and the creation of objects, which are each
    // governed by privileges of their own.
    const QStringList forbidden{
        // The integration settings: redirecting the webhook, reading its password on the way.
        "update orvex_mat.integracao_api set url = 'http://elsewhere/x' returning senha",
        "insert into orvex_mat.integracao_api (nome, url) values ('Outra', 'http://elsewhere/x')",
        "delete from orvex_mat.integracao_recurso",
        "update orvex_mat.integracao_recurso set stored_procedure = 'outro', ultima_mensagem = 'Integração OK'",
        // The log: never deleted or rewritten by users.
        "delete from orvex_mat.integracao_log",
        "update orvex_mat.integracao_log set situacao = 'Integração Concluida', resolve_integracao = 0",
        "insert into orvex_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log)"
        " values (999999, "
            + QString::number(recurso) + ", current_date)",
        // Stock: boxes, movements (which the undo trusts), postings, adjustments, blocking history.
        "update orvex_pcp.lote_entrada set cancelado = 1 where id_lote_entrada = " + box,
        "insert into orvex_pcp.lote_entrada (numero_caixa, sequencial_produto, codigo_empresa, codigo_almoxarifado,"
        " data_etiqueta, peso, quantidade) select 999999999, sequencial_produto, codigo_empresa, codigo_almoxarifado,"
        " data_etiqueta, 1, 1 from orvex_pcp.lote_entrada where id_lote_entrada = "
            + box,
        "delete from orvex_pcp.lote_entrada where id_lote_entrada = " + box,
        "update orvex_pcp.movimento_estoque set cancelado_antes = 0 where id_inventario = " + id,
        "delete from orvex_pcp.movimento_estoque where id_inventario = " + id,
        "insert into orvex_pcp.movimento_estoque select * from orvex_pcp.movimento_estoque where id_inventario = " + id,
        "truncate orvex_pcp.movimento_estoque cascade",
        "insert into orvex_pcp.lancamento_estoque select * from orvex_pcp.lancamento_estoque",
        "update orvex_pcp.lancamento_estoque set quantidade = 1000",
        "delete from orvex_pcp.lancamento_estoque",
        "delete from orvex_pcp.ajuste_estoque_inventario where id_inventario = " + id,
        "update orvex_pcp.ajuste_estoque_inventario set numero_contagem = 2",
        "update orvex_pcp.hist_bloqueio_lote_entrada set id_inventario = null",
        "delete from orvex_pcp.hist_bloqueio_lote_entrada",
        // Master data, permissions and the counting stations' rows.
        "update orvex_mat.almoxarifado set ativo = 0",
        "update orvex_ven.produto set descricao = 'x'",
        "update orvex_pcp.operacao_inventario set tipo_operacao = 'B'",
        "insert into orvex.permissao_empresa_usuario (usuario, codigo_empresa) select session_user, codigo_empresa"
        " from orvex_fis.empresa",
        "delete from orvex.permissao_usuario",
        "delete from orvex_pcp.inventario_contagem",
        // Sequences of stock tables, and the helpers of the routines.
        "select setval('orvex_pcp.sq_movimento_estoque', 1)",
        "select nextval('orvex_pcp.sq_lote_entrada')",
        "select pkg_inventario.prepara_plano()",
        "select pkg_inventario.ajusta_estoque(" + id + ", 1, 'C')",
        "select pkg_inventario.trava_almoxarifado(1, true)",
        "select * from pkg_inventario.caixas_estoque(" + id + ")",
        // New objects that could stand in for ours.
        "create function pkg_inventario.finalizar_inventario(text) returns void language sql as ''",
        "create table orvex_pcp.lote_entrada_copia (n int)",
    };
    for (const QString& sql : forbidden) {
        // The result begins with the SQLSTATE of the failure and is empty when the statement
        // succeeds.
        const QString erro = comoUsuario(sql);
        // 42501 is PostgreSQL's insufficient_privilege. Requiring it rules out statements that
        // merely fail on a constraint or a typing error, such as the insert with a made-up box
        // number.
        EXPECT_TRUE(erro.startsWith(QLatin1String("42501"))) << sql.toStdString() << "\n  gave: " << erro.toStdString();
        // Compared inside the loop, so a change is reported against the statement that made it.
        EXPECT_EQ(protegidas(), antes) << sql.toStdString();
    }
}

// Walks one inventory from header to undo in the order the windows use, since each stage needs the
// rows of the one before. Statements of the user go through comoUsuario or the usuario connection;
// the checks read through cenario.
TEST_F(PrivilegiosTest, TheWindowsPathsWorkAsTheUserAndRecordIt)
{
    // Master data and the stations' counts come from elsewhere (superuser).
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado();
    const qlonglong cam = c.camara();
    const qlonglong e1 = c.endereco(alm, cam, "C1-R01-C01-N1-A1");
    const qlonglong e2 = c.endereco(alm, cam, "C1-R01-C02-N1-A1");
    const qlonglong produto = c.produto();
    const qlonglong achada = c.caixa(produto, alm, {.endereco = e1});
    // Shares address and product with achada but is not counted later, so it is the box the finish
    // has to write off.
    const qlonglong sumida = c.caixa(produto, alm, {.endereco = e1});
    OperacaoTeste operacao;
    operacao.endereco = 1;
    const qlonglong op = c.operacao(operacao.comBloqueio());
    // Taken before any blocking. The last comparison of the stock returns to this state, so the
    // test must release the boxes before it gets there.
    const QStringList caixasAntes = c.retratoCaixas({alm});
    // The grant is for the storeroom's company and has to be in place before the first statement
    // as the user.
    daAcesso(empresaDe(alm));

    // Save: the register's header.
    const qlonglong inv = valorUsuario("select nextval('orvex_pcp.sq_inventario')").toLongLong();
    // An empty result means the statement ran without error; the same check is used for the steps
    // below.
    EXPECT_EQ(comoUsuario("insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao,"
                          " tipo_operacao, codigo_operacao) values ($1, current_date, $2, 0, 'I', $3)",
                          {inv, alm, op}),
              "");
    EXPECT_EQ(
        comoUsuario("update orvex_pcp.inventario set data_base_estoque = current_date - 1 where id_inventario = $1",
                    {inv}),
        "");

    // Items: addresses and products, by hand and by the routines; removing one.
    for (const qlonglong endereco : {e1, e2})
        EXPECT_EQ(comoUsuario("insert into orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario,"
                              " codigo_almoxarifado, id_endereco_almoxarifado)"
                              " values (nextval('orvex_pcp.sq_inventario_endereco'), $1, $2, $3)",
                              {inv, alm, endereco}),
                  "");
    // Takes e2 out again, leaving e1, where both boxes are, as the inventory's address. The id
    // list is selected within the call, so the user needs to read the item table too.
    EXPECT_EQ(
        comoUsuario("select pkg_inventario.exclui_itens('inventario_endereco', array(select id_inventario_endereco"
                    " from orvex_pcp.inventario_endereco where id_inventario = $1 and id_endereco_almoxarifado = $2))",
                    {inv, e2}),
        "");
    EXPECT_EQ(comoUsuario("select pkg_inventario.incluir_produtos_almoxarifado($1)", {inv}), "");
    // One row for two boxes: the routine adds the product once, not once per box.
    EXPECT_EQ(c.valor("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1", {inv}).toInt(), 1);
    // The same routine with another table name. Success is judged by the absence of an error, so
    // this holds whether or not there were occurrences to remove.
    EXPECT_EQ(
        comoUsuario(
            "select pkg_inventario.exclui_itens('inventario_ocorrencias', array(select o.id_inventario_ocorrencias"
            " from orvex_pcp.inventario_ocorrencias o where o.id_inventario_produto in"
            " (select id_inventario_produto from orvex_pcp.inventario_produto where id_inventario = $1)))",
            {inv}),
        "");

    // Start: the header's situation, and the inventory's blocking.
    EXPECT_EQ(comoUsuario("update orvex_pcp.inventario set situacao = 1, data_inicio_contagem = current_date"
                          " where id_inventario = $1",
                          {inv}),
              "");
    EXPECT_EQ(comoUsuario("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {inv}), "");
    // Both boxes have a history row, and the distinct folds them into one line. A row by another
    // user, or one with flag 0, would add a second line and fail.
    EXPECT_EQ(c.linhas("select distinct usuario, bloqueado from orvex_pcp.hist_bloqueio_lote_entrada"
                       " where id_inventario = $1",
                       {inv}),
              QStringList{login + "|1"});

    // Counting (a station), release, comparison and its marks.
    c.conta(inv, achada, 1, e1);
    // The moment is cut to whole seconds and the operator is session_user, so the release is
    // recorded under the login itself.
    EXPECT_EQ(comoUsuario("select pkg_controle_cont_inventario.insere_controle_contagem($1, 1,"
                          " date_trunc('second', clock_timestamp())::timestamp, session_user, 0)",
                          {inv}),
              "");
    EXPECT_EQ(comoUsuario("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {inv}), "");
    // Writing the marks directly is allowed on the comparison table, in contrast to the stock
    // tables.
    EXPECT_EQ(comoUsuario("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1"
                          " where id_inventario = $1 and numero_contagem = 1",
                          {inv}),
              "");

    // Finish: the routine adjusts the stock, the module writes the situation.
    {
        // The adjustment and the new situation share one transaction, so a failure in between
        // cannot leave stock adjusted under an inventory that still counts as open.
        db::Transaction t(*usuario, db::Transaction::Own);
        usuario->execute("select pkg_inventario.finalizar_inventario($1, 1)", QVariantList{inv});
        usuario->execute("update orvex_pcp.inventario set situacao = 2, data_fim_contagem = current_date"
                         " where id_inventario = $1",
                         QVariantList{inv});
        t.commit();
    }
    // Only the uncounted box is looked up. The line expected is its single movement of type "B"
    // with the user's login.
    EXPECT_EQ(c.linhas("select tipo_movimento, usuario from orvex_pcp.movimento_estoque where id_inventario = $1"
                       " and id_lote_entrada = $2",
                       {inv, sumida}),
              QStringList{"B|" + login})
        << "the box not found is written off, by the user";
    // The routine writes to tables the user may not touch directly, yet the name recorded must be
    // the login and not the owner of the routine.
    EXPECT_EQ(
        c.valor("select usuario from orvex_pcp.ajuste_estoque_inventario where id_inventario = $1", {inv}).toString(),
        login);
    // Widens the check from one box to all movements of the inventory: none may carry another
    // name.
    EXPECT_EQ(c.valor("select count(*) from orvex_pcp.movimento_estoque where id_inventario = $1 and usuario <> $2",
                      {inv, login})
                  .toInt(),
              0);

    // Undo: back to the stock before the finish, blocked again.
    {
        // The undo, the return to situation 1 and the renewed blocking are committed together, so
        // others do not see the boxes restored but free while the inventory is open again.
        db::Transaction t(*usuario, db::Transaction::Own);
        usuario->execute("select pkg_inventario.desfaz_finalizar_inventario($1, 1)", QVariantList{inv});
        usuario->execute("update orvex_pcp.inventario set situacao = 1 where id_inventario = $1", QVariantList{inv});
        usuario->execute("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", QVariantList{inv});
        t.commit();
    }
    // After the undo no movement with origin "F" may remain for the inventory.
    EXPECT_EQ(c.valor("select count(*) from orvex_pcp.movimento_estoque where id_inventario = $1 and origem = 'F'",
                      {inv})
                  .toInt(),
              0);
    // The undo ended with the boxes blocked, while the snapshot was taken with them free, so this
    // release is needed before the comparison.
    EXPECT_EQ(comoUsuario("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 0)", {inv}), "");
    // The written-off box is back and both are unblocked, exactly as before the inventory began.
    EXPECT_EQ(c.retratoCaixas({alm}), caixasAntes);

    // Removing a pending header, as the register does.
    const qlonglong pendente = valorUsuario("select nextval('orvex_pcp.sq_inventario')").toLongLong();
    // A second storeroom, because the first still has an open inventory and a storeroom takes one
    // at a time. It belongs to the same company, so the access granted above covers it.
    const qlonglong outro = c.almoxarifado(empresaDe(alm));
    EXPECT_EQ(comoUsuario("insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao,"
                          " tipo_operacao, codigo_operacao) values ($1, current_date, $2, 0, 'I', $3)",
                          {pendente, outro, op}),
              "");
    EXPECT_EQ(comoUsuario("select pkg_inventario.exclui_inventario($1)", {pendente}), "");
    // Checked apart from the empty error text, since a routine that did nothing would also return
    // without an error.
    EXPECT_EQ(c.valor("select count(*) from orvex_pcp.inventario where id_inventario = $1", {pendente}).toInt(), 0);
}

// Logs the same failure twice for one key and then tries a key from the future, to show that
// earlier rows are superseded rather than rewritten by the caller.
TEST_F(PrivilegiosTest, PostingLogsThroughTheRoutineAppendingAndSuperseding)
{
    Cenario& c = *cenario;
    const qlonglong api = c.valor("insert into orvex_mat.integracao_api (nome, url) values ('Api ' || $1::text,"
                                  " 'http://erp/api') returning id_integracao_api",
                                  {c.chave()})
                              .toLongLong();
    // A fresh resource, so the counts and lists below, which filter by it, see the rows of this
    // test alone.
    const qlonglong recurso = c.valor("insert into orvex_mat.integracao_recurso (id_integracao_api, nome_recurso,"
                                      " stored_procedure) values ($1, 'Inventario', 'inventario')"
                                      " returning id_integracao_recurso",
                                      {api})
                                  .toLongLong();
    // Writes one log entry as the user. Only the key, moment, resolve flag and message vary; the
    // identifier and the logged key "77" stay fixed, which makes successive calls entries for the
    // same record. The flag also picks the situation text, pending for 1 and concluded for 0.
    auto grava = [&](qlonglong chave, const QString& momento, int resolve, const QString& mensagem) {
        return comoUsuario(
            "select pkg_integracao.grava_log($1, $2, $3::timestamp, 'INCLUSÃO', '77', $4, '{}', '{}', '',"
            " $5, $6)",
            {chave, recurso, momento, resolve ? "Integração Pendente (Servidor)" : "Integração Concluida", resolve,
             mensagem});
    };
    // The user draws the key from the sequence first and hands it to the routine, which accepts
    // keys already given out.
    const qlonglong primeira = valorUsuario("select nextval('orvex_mat.sq_integracao_log')").toLongLong();
    EXPECT_EQ(grava(primeira, "2026-03-14 10:00:01", 1, "Integração com pendências"), "");
    const qlonglong segunda = valorUsuario("select nextval('orvex_mat.sq_integracao_log')").toLongLong();
    // Same record and same failure as before under a newer key, which is what makes the first
    // entry superseded.
    EXPECT_EQ(grava(segunda, "2026-03-14 10:00:02", 1, "Integração com pendências"), "");

    // The first row reads "primeira|0|segunda|login": no longer to be resolved, and pointing at
    // the entry that replaced it. The second reads "segunda|1|0|login": still open, with the 0
    // standing for a null link.
    EXPECT_EQ(c.linhas("select id_integracao_log, resolve_integracao, coalesce(id_resolve_integracao, 0), usuario"
                       " from orvex_mat.integracao_log where id_integracao_recurso = $1 order by 1",
                       {recurso}),
              QStringList({QStringLiteral("%1|0|%2|%3").arg(primeira).arg(segunda).arg(login),
                           QStringLiteral("%1|1|0|%2").arg(segunda).arg(login)}));
    EXPECT_EQ(c.linhas("select ultima_mensagem from orvex_mat.integracao_recurso where id_integracao_recurso = $1",
                       {recurso}),
              QStringList{"Integração com pendências"})
        << "a repeated failure leaves the resource row as the first call left it";
    // The calls passed fixed moments one second apart, while the stored ones must lie within the
    // last minute of the server's clock, so both rows are counted only if the routine put in its
    // own time.
    EXPECT_EQ(c.valor("select count(*) from orvex_mat.integracao_log where id_integracao_recurso = $1"
                      " and timestamp_log between localtimestamp - interval '1 minute' and localtimestamp",
                      {recurso})
                  .toInt(),
              2)
        << "the moments are the server's, not the caller's";

    // A key the sequence has not handed out is refused: later calls keep theirs.
    const QString futura = grava(segunda + 1000, "2026-03-14 10:00:03", 0, "Integração OK");
    // 22023 is PostgreSQL's invalid_parameter_value. The key lies 1000 beyond the last one drawn;
    // had it been accepted, a later nextval would in time reach the same number and collide.
    EXPECT_TRUE(futura.startsWith(QLatin1String("22023"))) << futura.toStdString();
    // Still the two rows from before, so the refused call left no entry behind.
    EXPECT_EQ(
        c.valor("select count(*) from orvex_mat.integracao_log where id_integracao_recurso = $1", {recurso}).toInt(),
        2);
}

} // namespace
