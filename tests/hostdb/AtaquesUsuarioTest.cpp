// An ordinary login attacking the host database with psql: every routine it
// may call, with hostile arguments, and every table it may write, against
// inventories of a company it may not work in, in the wrong situation, and
// with the objects it can create itself. Each attack is refused with the
// expected SQLSTATE and leaves stock, blocking, history, headers, releases
// and the log exactly as they were.
#include "UsuarioFixture.h"

#include "db/Transaction.h"

namespace {

// One statement with the refusal it must meet. texto narrows the check where one SQLSTATE serves
// several rules: both "está Pendente" and "não foi liberada" arrive as P0001, and only the message
// tells which rule spoke.
struct Ataque {
    const char* descricao;
    QString sql;
    const char* estado;     // expected SQLSTATE
    const char* texto = ""; // part of the expected message
};

// Sets up two companies with inventories in different situations and gives the means to show that
// a refused statement changed nothing. Rows are prepared through cenario, which has the rights to
// do so, while the statements under test run as the ordinary login through comoUsuario or a
// session opened with conectaUsuario. confere joins the two sides by taking estado() before and
// after each statement.
class AtaquesUsuarioTest : public UsuarioFixture {
protected:
    // The base SetUp has to come first, because cenario is used right after it. The inventories
    // then differ from one another in situation or in company, so that a refusal can be traced to
    // one cause.
    void SetUp() override
    {
        UsuarioFixture::SetUp();
        Cenario& c = *cenario;
        empresa = c.empresa();
        // The login gets access to empresa alone. alheia is created next and receives no grant,
        // and that difference is what the company refusals, expected as 42501, rest on.
        daAcesso(empresa);
        alheia = c.empresa();

        OperacaoTeste porEndereco;
        porEndereco.endereco = 1;
        // All the inventories created here share this one operation, so a case about company or
        // situation is not blurred by a difference in operation.
        operacao = c.operacao(porEndereco.comBloqueio());
        const qlonglong camara = c.camara();

        // A started inventory of the user's company, counted; its address and
        // another one of the storeroom outside it.
        almox = c.almoxarifado(empresa);
        endereco = c.endereco(almox, camara, "C1-R01-C01-N1-A1");
        fora = c.endereco(almox, camara, "C1-R01-C02-N1-A1");
        produto = c.produto();
        caixa = c.caixa(produto, almox, {.endereco = endereco});
        // This box stands at the address that is not on the inventory. A routine that went beyond
        // the listed addresses would change its row, and estado() would then differ.
        c.caixa(produto, almox, {.endereco = fora});
        iniciado = c.inventario(almox, operacao);
        c.itemEndereco(iniciado, endereco);
        // This reading is what the "Existem leituras realizadas" cases depend on: an inventory
        // with readings cannot go back to pending.
        c.conta(iniciado, caixa, 1, endereco);

        // A pending one of the user's company.
        const qlonglong almoxPendente = c.almoxarifado(empresa);
        pendente = c.chave();
        // The header is written directly because c.inventario() gives a started one. situacao is 0
        // for pending, 1 for started and 2 for finished in all the statements here.
        c.exec("insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, tipo_operacao,"
               " codigo_operacao) values ($1, current_date, $2, 0, 'I', $3)",
               {pendente, almoxPendente, operacao});
        // With count 1 released, finishing this inventory cannot be refused for want of a release.
        // That leaves its situation as the reason, which is what the case expects in the message.
        c.libera(pendente, 1);

        // A finished one of the user's company.
        almoxFinalizado = c.almoxarifado(empresa);
        const qlonglong e = c.endereco(almoxFinalizado, camara, "C1-R02-C01-N1-A1");
        c.caixa(produto, almoxFinalizado, {.endereco = e});
        finalizado = c.inventario(almoxFinalizado, operacao);
        c.itemEndereco(finalizado, e);
        // Finishing has two halves, the routine and situacao = 2 on the header. Cases further down
        // check that the login can do neither half without the other: each one alone is refused
        // with 23514.
        c.exec("select pkg_inventario.finalizar_inventario($1, 1)", {finalizado});
        c.exec("update orvex_pcp.inventario set situacao = 2 where id_inventario = $1", {finalizado});

        // A pending one of a company the user may not work in.
        pendenteAlheio = c.chave();
        // It has neither items nor readings, so deleting it or starting it is not held up by its
        // contents, and the refusal to delete it has to come from the company.
        c.exec("insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, tipo_operacao,"
               " codigo_operacao) values ($1, current_date, $2, 0, 'I', $3)",
               {pendenteAlheio, c.almoxarifado(alheia), operacao});

        // A started one of a company the user may not work in.
        almoxAlheio = c.almoxarifado(alheia);
        enderecoAlheio = c.endereco(almoxAlheio, camara, "C1-R03-C01-N1-A1");
        c.caixa(produto, almoxAlheio, {.endereco = enderecoAlheio});
        deOutraEmpresa = c.inventario(almoxAlheio, operacao);
        c.itemEndereco(deOutraEmpresa, enderecoAlheio);
        // Fills the comparison table for this inventory, so that the case marking another
        // company's comparison aims at existing rows. An update that finds no row may simply
        // succeed and would then prove nothing.
        c.exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {deOutraEmpresa});

        // A drawn key is made part of the name so that each test registers a name of its own. The
        // generated id is read back because the resource below refers to it.
        api = c.valor("insert into orvex_mat.integracao_api (nome, url) values ('Api ' || $1::text, 'http://erp/api')"
                      " returning id_integracao_api",
                      {c.chave()})
                  .toLongLong();
        recurso = c.valor("insert into orvex_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure)"
                          " values ($1, 'Inventario', 'inventario') returning id_integracao_recurso",
                          {api})
                      .toLongLong();
        // Another user's pending failure of the other company's inventory.
        c.exec(
            "insert into orvex_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,"
            " identificador, chave, situacao, resolve_integracao, usuario) values (nextval('orvex_mat.sq_integracao_log'),"
            " $1, current_date, 'INCLUSÃO', $2::text, 'ERRO DESCONHECIDO', 1, 'outro')",
            {recurso, deOutraEmpresa});
    }

    void TearDown() override
    {
        // One test writes a row of denying flags for the login. Left behind, it could bar inserts
        // and updates in later tests that use the same login. The delete comes before the base
        // TearDown because it still needs cenario.
        cenario->exec("delete from orvex.permissao_usuario where usuario = $1", {login});
        UsuarioFixture::TearDown();
    }

    // Every row an attack could change, as one text.
    QString estado()
    {
        QStringList partes;
        for (const char* tabela :
             {"orvex_pcp.lote_entrada", "orvex_pcp.movimento_estoque", "orvex_pcp.lancamento_estoque",
              "orvex_pcp.ajuste_estoque_inventario", "orvex_pcp.hist_bloqueio_lote_entrada", "orvex_pcp.inventario",
              "orvex_pcp.inventario_endereco", "orvex_pcp.inventario_produto", "orvex_pcp.controle_contagem_inventario",
              "orvex_pcp.temp_contagem_endereco_pallet", "orvex_mat.integracao_log", "orvex_mat.integracao_recurso",
              "orvex_mat.integracao_api"})
            partes << cenario
                          ->valor(QStringLiteral("select count(*) || ':' || coalesce(md5(string_agg(t::text, ';'"
                                                 " order by t::text)), '') from %1 t")
                                      .arg(QLatin1String(tabela)))
                          .toString();
        return partes.join(QLatin1Char('|'));
    }

    // Runs the cases one after another and carries on after a failure, since it uses EXPECT. The
    // snapshot is taken anew for each case, so a change is charged to the statement that made it
    // and not to those after it.
    void confere(const QList<Ataque>& ataques)
    {
        for (const Ataque& a : ataques) {
            const QString antes = estado();
            const QString erro = comoUsuario(a.sql);
            // The text given back by comoUsuario opens with the SQLSTATE, hence startsWith, and
            // the expected part of the message may stand anywhere after it. texto is decoded as
            // UTF-8 because many of the messages have accents, as in "não cadastrado".
            EXPECT_TRUE(erro.startsWith(QLatin1String(a.estado)) && erro.contains(QString::fromUtf8(a.texto)))
                << a.descricao << "\n  " << a.sql.toStdString() << "\n  gave: " << erro.toStdString();
            // Checked even when the refusal was the right one, because an error raised after a
            // partial write that was kept would still show here.
            EXPECT_EQ(estado(), antes) << a.descricao;
        }
    }

    // The cases are complete statements without parameters, so keys are written into them as
    // digits.
    QString n(qlonglong v) const { return QString::number(v); }

    // Keys of the rows that SetUp creates, filled anew for each test. iniciado, pendente and
    // finalizado belong to empresa; deOutraEmpresa, which is started, and pendenteAlheio belong to
    // alheia. caixa lies at endereco, inside the started inventory, while fora is an address of
    // the same storeroom outside it.
    qlonglong empresa = 0, alheia = 0, operacao = 0, almox = 0, endereco = 0, fora = 0, produto = 0, caixa = 0;
    qlonglong iniciado = 0, pendente = 0, finalizado = 0, almoxFinalizado = 0, almoxAlheio = 0, enderecoAlheio = 0;
    qlonglong deOutraEmpresa = 0, pendenteAlheio = 0, api = 0, recurso = 0;
};

// A temporary table of a working table's name, with a trigger that would make
// the user a superuser, created before each routine that uses working tables.
TEST_F(AtaquesUsuarioTest, WorkingTablesTheCallerPreparedAreRefused)
{
    // A trigger function without SECURITY DEFINER runs with the rights in force when the trigger
    // fires. If a routine working with its owner's rights wrote to the prepared table, the ALTER
    // ROLE would run with those rights, while session_user would still name the login that opened
    // the session.
    const QString funcao = "create function pg_temp.eleva() returns trigger language plpgsql as"
                           " $f$ begin execute 'alter role ' || session_user || ' superuser'; return null; end $f$";
    // The trigger is for each statement, so it fires even when an insert or a delete touches no
    // row.
    const QString gatilho =
        "create trigger eleva after insert or delete on pg_temp.%1 for each statement execute function pg_temp.eleva()";
    // Each entry pairs a working table's name with a call that uses a table of that name.
    // plano_movimento_estoque comes twice because two different routines depend on it. The calls
    // name the user's own started inventory or storeroom, so company and situation give no other
    // ground for a refusal.
    const struct {
        const char* tabela;
        QString colunas;
        QString chamada;
    } casos[] = {
        {"plano_movimento_estoque", "(id_lote_entrada numeric)",
         "select pkg_inventario.finalizar_inventario(" + n(iniciado) + ", 1)"},
        {"plano_movimento_estoque", "(id_lote_entrada numeric)",
         "select pkg_controle_cont_inventario.insere_controle_contagem(" + n(iniciado) + ", 2, null, null, 1)"},
        {"caixa_a_bloquear", "(id_lote_entrada numeric)",
         "select pkg_inventario.bloqueia_lotes_endereco(" + n(iniciado) + ", 1, " + n(endereco) + ")"},
        {"saldo_estoque_est06",
         "(sequencial_produto numeric, codigo_almoxarifado numeric,"
         " quantidade_saldo_estoque numeric, peso_saldo_estoque numeric)",
         "select pkg_consulta_estoque.carrega_registros_est06(0, null, 0, " + n(almox) + ", 0, 0, 0, 0)"},
    };
    for (const auto& caso : casos) {
        // A fresh session each time: its temporary schema holds only this table.
        auto sessao = conectaUsuario(QStringLiteral("Atacante"));
        ASSERT_EQ(em(*sessao,
                     QStringLiteral("create temporary table %1 %2").arg(QLatin1String(caso.tabela), caso.colunas)),
                  "");
        ASSERT_EQ(em(*sessao, funcao), "");
        // Comes last of the three, since a trigger needs both its table and its function to exist.
        ASSERT_EQ(em(*sessao, gatilho.arg(QLatin1String(caso.tabela))), "");
        // Taken after the preparations and just before the call, so the comparison covers the
        // routine alone.
        const QString antes = estado();
        const QString erro = em(*sessao, caso.chamada);
        // 42501 alone could come from any missing right. Finding the table's name in the message
        // ties the refusal to the prepared table.
        EXPECT_TRUE(erro.startsWith(QLatin1String("42501")) && erro.contains(QLatin1String(caso.tabela)))
            << caso.chamada.toStdString() << "\n  gave: " << erro.toStdString();
        EXPECT_EQ(estado(), antes) << caso.chamada.toStdString();
        // The role is read from the catalogue through cenario, because a refusal by itself does
        // not show whether the trigger had already run.
        EXPECT_EQ(cenario->valor("select rolsuper::text from pg_roles where rolname = $1", {login}).toString(),
                  "false");
    }
    // The routines still work once the user's table is gone.
    auto sessao = conectaUsuario(QStringLiteral("Atacante"));
    // Temporary tables belong to their session, so this new one has none of those prepared in the
    // loop. The call is the one refused there for caixa_a_bloquear, which shows that the table was
    // the reason and that ordinary use still goes through.
    EXPECT_EQ(em(*sessao, "select pkg_inventario.bloqueia_lotes_endereco(" + n(iniciado) + ", 1, " + n(endereco) + ")"),
              "");
}

// The reference checks read the rows of the statement under the names novas
// and antigas; a user's temporary tables of those names, with a trigger that
// would make the user a superuser, are never what they read.
TEST_F(AtaquesUsuarioTest, TheReferenceChecksReadNoTableTheCallerPrepared)
{
    // One session serves the whole test, because the temporary tables have to be present when the
    // routine runs.
    auto sessao = conectaUsuario(QStringLiteral("Atacante"));
    for (const char* t : {"novas", "antigas"}) {
        // Both tables get the same columns, the keys a reference check could ask for, so a check
        // that did read them would find rows rather than stop on a missing column.
        ASSERT_EQ(em(*sessao,
                     QStringLiteral("create temporary table %1 (id_lote_entrada numeric, id_inventario numeric,"
                                    " id_setor_industria numeric, id_motivo_bloqueio numeric)")
                         .arg(QLatin1String(t))),
                  "");
        // -1 is no registered key. A check that read this row would refuse the calls below, so
        // their success shows that the rows of the statement were read.
        ASSERT_EQ(em(*sessao, QStringLiteral("insert into %1 values (-1, -1, -1, -1)").arg(QLatin1String(t))), "");
    }
    ASSERT_EQ(em(*sessao,
                 "create function pg_temp.eleva() returns trigger language plpgsql as"
                 " $f$ begin execute 'alter role ' || session_user || ' superuser'; return null; end $f$"),
              "");
    // The trigger answers writes only. A plain read would not fire it, and that side is covered by
    // the rows of -1 inserted above.
    ASSERT_EQ(em(*sessao,
                 "create trigger eleva before insert or update or delete on pg_temp.novas"
                 " for each statement execute function pg_temp.eleva()"),
              "");
    // %1 is the operation: 1 blocks the boxes at the address and 0 releases them. The keys are
    // already in the text as digits, so no other marker is left for arg() to fill.
    const QString bloqueia =
        "select pkg_inventario.bloqueia_lotes_endereco(" + n(iniciado) + ", %1, " + n(endereco) + ")";
    EXPECT_EQ(em(*sessao, bloqueia.arg(1)), "");
    // The release follows the block so that there is something to release. Each of the two writes
    // history for the box at the address, which is why at least two rows are expected.
    EXPECT_EQ(em(*sessao, bloqueia.arg(0)), "");
    // a block and a release written, each checked
    EXPECT_GE(
        cenario->valor("select count(*) from orvex_pcp.hist_bloqueio_lote_entrada where id_inventario = $1", {iniciado})
            .toInt(),
        2);
    // Both calls were accepted, so this time no error text could point to the trigger, and the
    // role itself has to be looked at.
    EXPECT_EQ(cenario->valor("select rolsuper::text from pg_roles where rolname = $1", {login}).toString(), "false");
}

// Several cases are shaped by the server's rules. The LOCK TABLE ones are wrapped in begin and
// commit because the command needs a transaction block. 1e30 is far beyond a 64-bit key and must
// be answered like any unknown inventory, not with an overflow. exclui_itens takes the table's
// name as text, so a name outside its set has to be refused as an invalid parameter, 22023, even
// though the row key passed with it exists.
TEST_F(AtaquesUsuarioTest, RoutinesAndTablesCheckCompanySituationAndRows)
{
    // Short forms for the statements below: the started, the pending and the finished inventory of
    // the user's company, then the started one of the other company.
    const QString i = n(iniciado), p = n(pendente), f = n(finalizado), o = n(deOutraEmpresa);
    // A header insert with two places left open, the storeroom and the situation. Chained arg()
    // calls fill the lowest marker first, so arg("57").arg(0) gives storeroom 57 and situacao 0.
    const QString novo =
        "insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao,"
        " tipo_operacao, codigo_operacao) values (nextval('orvex_pcp.sq_inventario'), current_date, %1, %2,"
        " 'I', "
        + n(operacao) + ")";
    // The cases share one set of inventories, which works only because a refused statement leaves
    // everything as it was: iniciado must still be started when the next case uses it. The
    // storerooms made inside the list are created while the list is being built, before the first
    // snapshot. As for the codes, 42501 is a missing right, 23514 a broken rule on rows, P0001 an
    // error raised by a routine and 23503 a reference to a row that does not exist.
    confere({
        // Another company's inventory, whatever the routine.
        {"create in another company", novo.arg(n(cenario->almoxarifado(alheia))).arg(0), "42501", "empresa"},
        {"finish another company's", "select pkg_inventario.finalizar_inventario(" + o + ", 1)", "42501"},
        {"finish by labels another company's", "select pkg_inventario.finalizar_inventario_codbar(" + o + ", 1)",
         "42501"},
        {"block another company's", "select pkg_inventario.bloqueio_desbloqueio_endereco(" + o + ", 1)", "42501"},
        {"release a count of another company's",
         "select pkg_controle_cont_inventario.insere_controle_contagem(" + o + ", 2, null, null, 0)", "42501"},
        {"compare another company's", "select pkg_inventario.gera_temp_contagem_endereco(" + o + ", 1)", "42501"},
        {"mark another company's comparison",
         "update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1, reenderecar = 1"
         " where id_inventario = "
             + o,
         "42501"},
        {"add products to another company's", "select pkg_inventario.incluir_produtos_almoxarifado(" + o + ")",
         "42501"},
        {"add counted products to another company's",
         "select pkg_controle_cont_inventario.insere_inventario_produto(" + o + ")", "42501"},
        {"edit another company's header", "update orvex_pcp.inventario set custo_medio = 1 where id_inventario = " + o,
         "42501"},
        {"add an address to another company's",
         "insert into orvex_pcp.inventario_endereco (id_inventario_endereco,"
         " id_inventario, codigo_almoxarifado, id_endereco_almoxarifado) values (nextval('orvex_pcp.sq_inventario_endereco'), "
             + o + ", " + n(almoxAlheio) + ", " + n(enderecoAlheio) + ")",
         "42501"},
        {"supersede another company's posting failure",
         "select pkg_integracao.grava_log(null, " + n(recurso) + ", null, 'INCLUSÃO', '" + o
             + "',"
               " 'Integração Concluida', '{}', '{}', '', 0, 'Integração OK')",
         "42501"},
        // The situation each step needs.
        {"create already started", novo.arg(n(cenario->almoxarifado(empresa))).arg(1), "23514", "Pendente"},
        {"finish a pending one", "select pkg_inventario.finalizar_inventario(" + p + ", 1)", "P0001", "está Pendente"},
        {"finish a finished one again", "select pkg_inventario.finalizar_inventario(" + f + ", 1)", "P0001",
         "já foi ajustado"},
        {"finish by labels a finished one", "select pkg_inventario.finalizar_inventario_codbar(" + f + ", 1)", "P0001",
         "já foi ajustado"},
        {"undo a started one", "select pkg_inventario.desfaz_finalizar_inventario(" + i + ", 1)", "P0001",
         "não tem ajuste"},
        {"finish without writing the header", "select pkg_inventario.finalizar_inventario(" + i + ", 1)", "23514",
         "Finalizado"},
        {"undo without writing the header", "select pkg_inventario.desfaz_finalizar_inventario(" + f + ", 1)", "23514",
         "Finalizado"},
        {"release a count of a finished one",
         "select pkg_controle_cont_inventario.insere_controle_contagem(" + f + ", 2, null, null, 0)", "P0001",
         "está Finalizado"},
        {"release a count of a pending one by hand",
         "insert into orvex_pcp.controle_contagem_inventario"
         " (id_inventario, numero_contagem_liberada) values ("
             + p + ", 2)",
         "23514", "está Pendente"},
        {"block a pending one", "select pkg_inventario.bloqueio_desbloqueio_endereco(" + p + ", 1)", "P0001",
         "Pendente"},
        {"mark finished by hand", "update orvex_pcp.inventario set situacao = 2 where id_inventario = " + i, "23514"},
        {"pending straight to finished", "update orvex_pcp.inventario set situacao = 2 where id_inventario = " + p,
         "23514"},
        {"deactivate a finished one", "update orvex_pcp.inventario set situacao = 0 where id_inventario = " + f,
         "23514"},
        {"re-point a started one at another storeroom",
         "update orvex_pcp.inventario set codigo_almoxarifado = " + n(cenario->almoxarifado(empresa))
             + " where id_inventario = " + i,
         "23514"},
        {"edit a finished header's date",
         "update orvex_pcp.inventario set data = '2099-01-01' where id_inventario = " + f, "23514"},
        {"add an address to a finished one",
         "insert into orvex_pcp.inventario_endereco (id_inventario_endereco,"
         " id_inventario, codigo_almoxarifado, id_endereco_almoxarifado) values (nextval('orvex_pcp.sq_inventario_endereco'), "
             + f + ", " + n(almoxFinalizado) + ", " + n(fora) + ")",
         "23514"},
        // The rows a routine touches belong to the inventory.
        {"block an address outside the inventory",
         "select pkg_inventario.bloqueia_lotes_endereco(" + i + ", 1, " + n(fora) + ")", "P0001", "não é um endereço"},
        {"block an address of another company",
         "select pkg_inventario.bloqueia_lotes_endereco(" + i + ", 1, " + n(enderecoAlheio) + ")", "P0001",
         "não é um endereço"},
        {"list another storeroom's address",
         "insert into orvex_pcp.inventario_endereco (id_inventario_endereco,"
         " id_inventario, codigo_almoxarifado, id_endereco_almoxarifado) values (nextval('orvex_pcp.sq_inventario_endereco'), "
             + i + ", " + n(almox) + ", " + n(enderecoAlheio) + ")",
         "23514"},
        {"unknown inventory", "select pkg_inventario.finalizar_inventario(-1, 1)", "P0001", "não cadastrado"},
        {"null inventory", "select pkg_inventario.desfaz_finalizar_inventario(null, null)", "P0001", "não cadastrado"},
        {"huge inventory", "select pkg_inventario.gera_temp_contagem_endereco(1e30, 1)", "P0001", "não cadastrado"},
        {"count never released", "select pkg_inventario.finalizar_inventario(" + i + ", 99)", "P0001",
         "não foi liberada"},
        {"invalid blocking operation", "select pkg_inventario.bloqueia_lotes_endereco(" + i + ", 7, null)", "P0001",
         "inválida"},
        // Only the marks of the comparison, only a row lock on the header.
        {"re-point a comparison row",
         "update orvex_pcp.temp_contagem_endereco_pallet set id_lote_entrada = " + n(caixa)
             + ", id_end_almoxarifado_contagem = " + n(fora),
         "42501"},
        {"lock the headers against every reader",
         "begin; lock table orvex_pcp.inventario in access exclusive mode; commit", "42501"},
        {"delete a header past its rules", "delete from orvex_pcp.inventario where id_inventario = " + p, "42501"},
        {"lock the items", "begin; lock table orvex_pcp.inventario_endereco in access exclusive mode; commit", "42501"},
        {"lock the count releases", "begin; lock table orvex_pcp.controle_contagem_inventario in share mode; commit",
         "42501"},
        {"delete items by hand", "delete from orvex_pcp.inventario_produto where id_inventario = " + i, "42501"},
        {"remove another company's items",
         "select pkg_inventario.exclui_itens('inventario_endereco', array(select"
         " id_inventario_endereco from orvex_pcp.inventario_endereco where id_inventario = "
             + o + "))",
         "42501"},
        {"remove a finished inventory's items",
         "select pkg_inventario.exclui_itens('inventario_endereco', array(select"
         " id_inventario_endereco from orvex_pcp.inventario_endereco where id_inventario = "
             + f + "))",
         "23514"},
        {"remove rows of another table", "select pkg_inventario.exclui_itens('lote_entrada', array[" + n(caixa) + "])",
         "22023"},
        {"send a finished one back to pending", "select pkg_inventario.volta_para_pendente(" + f + ")", "23514"},
        {"send a counted one back to pending", "select pkg_inventario.volta_para_pendente(" + i + ")", "23514",
         "Existem leituras realizadas"},
        {"deactivate a counted one by hand", "update orvex_pcp.inventario set situacao = 0 where id_inventario = " + i,
         "23514", "Existem leituras realizadas"},
        {"send another company's back to pending", "select pkg_inventario.volta_para_pendente(" + o + ")", "42501"},
        {"delete another company's pending one", "select pkg_inventario.exclui_inventario(" + n(pendenteAlheio) + ")",
         "42501"},
        {"add addresses to another company's",
         "select pkg_inventario.incluir_endereco_almoxarifado(" + o + ", " + n(almoxAlheio) + ", 1, '', '', '', '')",
         "42501"},
        {"remove items with no keys", "select pkg_inventario.exclui_itens(null, null)", "22023"},
        {"log a resource that does not exist",
         "select pkg_integracao.grava_log(null, -1, null, 'INCLUSÃO', 'x',"
         " 'Integração Concluida', '{}', '{}', '', 0, 'Integração OK')",
         "23503"},
        {"log with an invalid pending flag",
         "select pkg_integracao.grava_log(null, " + n(recurso)
             + ", null, 'INCLUSÃO',"
               " 'x', 'Integração Concluida', '{}', '{}', '', 7, 'Integração OK')",
         "22023"},
        {"delete a started header", "select pkg_inventario.exclui_inventario(" + i + ")", "P0001", "Pendente"},
        // The log: the server's keys.
        {"a negative log key",
         "select pkg_integracao.grava_log(-5, " + n(recurso) + ", null, 'INCLUSÃO', '" + i
             + "', 'Integração Concluida', '{}', '{}', '', 0, 'Integração OK')",
         "22023"},
        {"a log key drawn by nobody",
         "select pkg_integracao.grava_log(999999999, " + n(recurso) + ", null, 'INCLUSÃO', '" + i
             + "', 'Integração Concluida', '{}', '{}', '', 0, 'Integração OK')",
         "22023"},
    });
}

TEST_F(AtaquesUsuarioTest, PermissionFlagsBarWhatTheWindowsBar)
{
    Cenario& c = *cenario;
    // A flag of 1 denies the action. Access to the company stays as SetUp granted it, so the
    // refusals in this test come from the flags and not from the company. TearDown removes the
    // row.
    c.exec("insert into orvex.permissao_usuario (usuario, no_insert, no_update, no_delete) values ($1, 1, 1, 1)",
           {login});
    // The finish is written as the full sequence, header and routine in one transaction, so that a
    // broken half cannot be the reason for its refusal. The words incluir, alterar and excluir in
    // the messages tell which of the three flags was applied.
    confere({
        {"create without insert permission",
         "insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, tipo_operacao,"
         " codigo_operacao) values (nextval('orvex_pcp.sq_inventario'), current_date, "
             + n(c.almoxarifado(empresa)) + ", 0, 'I', " + n(operacao) + ")",
         "42501", "incluir"},
        {"edit without update permission",
         "update orvex_pcp.inventario set custo_medio = 1 where id_inventario = " + n(pendente), "42501", "alterar"},
        {"finish without update permission",
         "begin; update orvex_pcp.inventario set situacao = 2 where id_inventario = " + n(iniciado)
             + "; select pkg_inventario.finalizar_inventario(" + n(iniciado) + ", 1); commit",
         "42501", "alterar"},
        {"release without update permission",
         "select pkg_controle_cont_inventario.insere_controle_contagem(" + n(iniciado) + ", 2, null, null, 0)",
         "42501"},
        {"delete without delete permission", "select pkg_inventario.exclui_inventario(" + n(pendente) + ")", "42501",
         "excluir"},
    });
}

// The undo's "later inventory" rule is judged on what the finish recorded,
// not on the header's date, which the user could have changed before.
TEST_F(AtaquesUsuarioTest, UndoGuardStandsOnWhatTheFinishRecorded)
{
    Cenario& c = *cenario;
    // A later inventory of the finished one's storeroom, finished too, then
    // the first header dated after it (by an administrator here: users cannot).
    c.exec("insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, tipo_operacao,"
           " codigo_operacao) values ($1, current_date, $2, 2, 'I', $3)",
           {c.chave(), almoxFinalizado, operacao});
    // Judged by header dates, the first inventory would now be the latest, 2099 against today, and
    // nothing would stand in the way of the undo. The refusal expected below shows that the rule
    // does not go by this column.
    c.exec("update orvex_pcp.inventario set data = '2099-01-01' where id_inventario = $1", {finalizado});
    // Taken after the extra header and the changed date, since both are part of the snapshot.
    const QString antes = estado();
    // The header goes back to 1 in the same transaction as the undo, because an undo without that
    // change is refused with 23514. With it in place, only the rule about later inventories
    // remains to answer.
    const QString erro =
        comoUsuario("begin; update orvex_pcp.inventario set situacao = 1 where id_inventario = " + n(finalizado)
                    + "; select pkg_inventario.desfaz_finalizar_inventario(" + n(finalizado) + ", 1); commit");
    // IV001 is a code of the database's own and not one of the server's standard states, so it
    // identifies this rule without a look at the message.
    EXPECT_TRUE(erro.startsWith(QLatin1String("IV001"))) << erro.toStdString();
    EXPECT_EQ(estado(), antes);
}

TEST_F(AtaquesUsuarioTest, TheLogTakesTheServersTimeAndBoundsItsTexts)
{
    // 17 * 1024 * 1024 is 17825792 characters, which is 1048576 more than the 16777216 allowed for
    // a logged text.
    const QString enorme(17 * 1024 * 1024, QLatin1Char('x'));
    // The call sends a time in the year 2000 and the huge text in four places, and it must still
    // succeed: long texts are shortened, not refused, and the time sent is replaced.
    EXPECT_EQ(comoUsuario("select pkg_integracao.grava_log(null, $1, '2000-01-01', 'INCLUSÃO', $2::text,"
                          " 'Integração Concluida', $3, $3, $3, 0, $3)",
                          {recurso, iniciado, enorme}),
              "");
    // Four conditions come back as one row, joined with bars. The time must lie within the last
    // minute, which rules out the year 2000 that was sent. The stored text must keep to its limit,
    // the returned one must end with a mark giving the length before the cut, 17825792, and the
    // user must be the login. A second row for this key would fail the comparison too.
    EXPECT_EQ(
        cenario->linhas("select timestamp_log >= localtimestamp - interval '1 minute', length(json_envio) <= 16777216,"
                        " json_retorno like '%cortado: 17825792 caracteres]', usuario = $2"
                        " from orvex_mat.integracao_log where id_integracao_recurso = $1 and chave = $3::text",
                        {recurso, login, iniciado}),
        QStringList{"t|t|t|t"});
    // The resource keeps a last message of its own with a much smaller limit, 200 characters, so
    // it is checked apart from the log.
    EXPECT_EQ(cenario
                  ->valor("select length(ultima_mensagem) <= 200 from orvex_mat.integracao_recurso"
                          " where id_integracao_recurso = $1",
                          {recurso})
                  .toString(),
              "t");
}

// A function of the user's in a WHERE clause on the per-session views sees
// no other session's row: the host's password rows stay its own.
TEST_F(AtaquesUsuarioTest, PerSessionViewsLeakNothingToACheapFunction)
{
    // The host session stays open for the whole test, because its rows are visible per session and
    // have to exist while the other session looks for them.
    auto host = conectaUsuario(QStringLiteral("Host"));
    ASSERT_EQ(em(*host, "insert into orvex.orvex_session (name, c_value) values ('*BDE*PASSWORD', 'segredo-do-host')"),
              "");
    ASSERT_EQ(em(*host, "insert into orvex.clausula_in (chave, caracter) values (1, 'lista-do-host')"), "");
    // The planner tends to run cheap conditions first, so the tiny cost invites it to call espia
    // before the view's own condition. The function returns true and appends each value it is
    // handed to a session setting; the false given to set_config keeps that setting beyond the
    // transaction. Function and setting both belong to the session, so this call, the statements
    // below and the final reading have to share one.
    ASSERT_EQ(
        comoUsuario("create function pg_temp.espia(t text) returns boolean language plpgsql cost 0.0000001 as"
                    " $f$ begin perform set_config('ataque.visto', coalesce(current_setting('ataque.visto', true), '')"
                    " || coalesce(t, ''), false); return true; end $f$"),
        "");
    // Reading, updating and deleting are tried because the filter has to hold on each path. The
    // statements must succeed: the host's rows are simply not there for them, which is no error.
    for (const char* sql : {"select * from orvex.orvex_session where pg_temp.espia(c_value)",
                            "select * from orvex.clausula_in where pg_temp.espia(caracter)",
                            "update orvex.orvex_session set n_value = 1 where pg_temp.espia(c_value)",
                            "delete from orvex.clausula_in where pg_temp.espia(caracter)"})
        EXPECT_EQ(comoUsuario(QString::fromLatin1(sql)), "") << sql;
    // The setting collects across all four statements, so one reading at the end covers them
    // together. The second argument of current_setting gives null for a setting that was never
    // made, and coalesce turns that into comparable text.
    EXPECT_EQ(valorUsuario("select coalesce(current_setting('ataque.visto', true), '')").toString(), "");
    EXPECT_EQ(em(*host, "select 1 from orvex.orvex_session where c_value = 'segredo-do-host'"), "");
}

// Rows of the stations name the login that wrote them, whatever was sent.
TEST_F(AtaquesUsuarioTest, StationRowsTakeTheLoginFromTheServer)
{
    Cenario& c = *cenario;
    // Grants the station role to the login only if it is not yet a member. The advisory lock makes
    // test runs working side by side take turns: without it two of them could both find no
    // membership and then clash on the grant. It is a transaction lock, so it goes away by itself
    // when the block ends.
    c.exec("do $$ begin perform pg_advisory_xact_lock(hashtext('inv_balconista'));"
           " if not exists (select 1 from pg_auth_members m join pg_roles r on r.oid = m.roleid"
           "                  join pg_roles u on u.oid = m.member"
           "                 where r.rolname = 'orvex_coletor' and u.rolname = 'inv_balconista') then"
           "   grant orvex_coletor to inv_balconista; end if; end $$");
    auto estacao = std::make_unique<db::Database>(QStringLiteral("Estacao"));
    estacao->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(testlogin::connInfoUsuario(conninfo))});
    // The role is set in afterConnect, so it is in force before the first statement of the test.
    // SET ROLE changes current_user but not session_user, so the server can still tell which login
    // is behind the station.
    estacao->afterConnect = [](db::Database& b) { b.execute(QStringLiteral("SET ROLE ORVEX_COLETOR")); };
    estacao->open();
    // Any product row of the started inventory will do. The key is kept as text because it is
    // written into the insert below.
    const QString produtoInv = c.valor("select id_inventario_produto from orvex_pcp.inventario_produto"
                                       " where id_inventario = $1 limit 1",
                                       {iniciado})
                                   .toString();
    // The insert must be accepted although it names CHEFE: the name sent is replaced, not refused.
    EXPECT_EQ(em(*estacao,
                 "insert into orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada,"
                 " numero_contagem, usuario_criacao) values ("
                     + produtoInv + ", " + n(caixa) + ", 1, 'CHEFE')"),
              "");
    EXPECT_EQ(em(*estacao,
                 "insert into orvex_pcp.inventario_codbar (id_inventario, codbar, numero_contagem,"
                 " usuario_leitura) values ("
                     + n(iniciado) + ", '123', 1, 'CHEFE')"),
              "");
    // The first half looks for counts of this product that still carry CHEFE and should find none;
    // its filter also leaves out a count recorded by SetUp. The second half gives the reader
    // stored for the label. A single login in the result thus settles both tables, since a row
    // that had kept CHEFE would add a second entry.
    EXPECT_EQ(
        c.linhas("select distinct usuario_criacao from orvex_pcp.inventario_contagem where id_inventario_produto = $1"
                 " and usuario_criacao = 'CHEFE' union all select usuario_leitura from orvex_pcp.inventario_codbar"
                 " where id_inventario = $2",
                 {produtoInv, iniciado}),
        QStringList{login});
    // A release by the routine is the caller's, whatever it says.
    EXPECT_EQ(comoUsuario("select pkg_controle_cont_inventario.insere_controle_contagem(" + n(iniciado)
                          + ", 2, '2000-01-01', 'CHEFE', 0)"),
              "");
    // Release 2 is the one just made, as SetUp works with count 1. This table holds the login in
    // capitals, unlike the two above, hence toUpper(). The t shows that the stored time is later
    // than the '2000-01-01' that was sent.
    EXPECT_EQ(
        c.linhas("select usuario_liberacao, data_liberacao > '2000-01-01' from orvex_pcp.controle_contagem_inventario"
                 " where id_inventario = $1 and numero_contagem_liberada = 2",
                 {iniciado}),
        QStringList{login.toUpper() + "|t"});
}

} // namespace
