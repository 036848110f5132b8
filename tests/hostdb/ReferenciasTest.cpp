// The references of the blocking history and the stock movements, checked
// once per statement: every orphan refused as a foreign key refuses it,
// whoever writes, and a referenced row kept while it is referenced, also
// against a concurrent writer.
#include "HostDbFixture.h"

#include "db/DbError.h"

namespace {

struct Falha {
    QString estado, restricao, tabela, detalhe, mensagem;
};

Falha falha(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    try {
        d.execute(sql, params);
    } catch (const db::DbError& e) {
        return {e.sqlState(), e.constraint(), e.table(), e.detail(), e.message()};
    }
    return {};
}

class ReferenciasTest : public HostDbFixture {
protected:
    // A box at an address, an inventory blocking it (one history row and,
    // after its finish, one movement row naming that history row).
    struct Base {
        qlonglong alm, endereco, caixa, inv, hist, setor, motivo;
    };
    Base base()
    {
        Cenario& c = *cenario;
        Base b{};
        b.alm = c.almoxarifado();
        b.endereco = c.endereco(b.alm, c.camara(), "C1-R01-C01-N1-A1");
        b.caixa = c.caixa(c.produto(), b.alm, {.endereco = b.endereco});
        b.inv = c.inventario(b.alm, c.operacao(OperacaoTeste{.endereco = 1}.comBloqueio()));
        c.itemEndereco(b.inv, b.endereco);
        c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {b.inv});
        const QStringList h = c.linhas("select id_hist_bloqueio_lote_entrada, id_setor_industria, id_motivo_bloqueio"
                                       " from orvex_pcp.hist_bloqueio_lote_entrada where id_lote_entrada = $1",
                                       {b.caixa});
        const QStringList campos = h.value(0).split(QLatin1Char('|'));
        b.hist = campos.value(0).toLongLong();
        b.setor = campos.value(1).toLongLong();
        b.motivo = campos.value(2).toLongLong();
        return b;
    }
    QString historico(qlonglong caixa, const QString& setor, const QString& motivo, const QString& inv)
    {
        return QStringLiteral("insert into orvex_pcp.hist_bloqueio_lote_entrada (id_lote_entrada, id_setor_industria,"
                              " id_motivo_bloqueio, bloqueado, data_operacao, usuario, id_inventario)"
                              " values (%1, %2, %3, 1, localtimestamp(0), 'TESTE', %4)")
            .arg(caixa)
            .arg(setor, motivo, inv);
    }
    QString movimento(const QString& caixa, const QString& inv, const QString& hist)
    {
        return QStringLiteral("insert into orvex_pcp.movimento_estoque (id_inventario, numero_contagem, origem,"
                              " id_lote_entrada, tipo_movimento, codigo_empresa_antes, codigo_empresa_depois,"
                              " codigo_almoxarifado_antes, codigo_almoxarifado_depois, peso_antes, peso_depois,"
                              " cancelado_antes, cancelado_depois, expedido_antes, expedido_depois, bloqueado_antes,"
                              " bloqueado_depois, id_hist_bloqueio_lote_entrada, data_movimento)"
                              " values (%2, 1, 'F', %1, 'D', 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, %3,"
                              " localtimestamp(0))")
            .arg(caixa, inv, hist);
    }
    qlonglong contaLinhas(const QString& tabela)
    {
        return cenario->valor("select count(*) from orvex_pcp." + tabela).toLongLong();
    }
    // The checks take a referenced table as large or small from its row
    // estimate (a large one is joined row for row, a small one's rows are
    // deduplicated first): grande takes every one as large, until the
    // tables are analysed again.
    void comoGrandes(bool grande)
    {
        const QString tabelas = QStringLiteral(
            "array['orvex_pcp.lote_entrada', 'orvex_pcp.inventario', 'orvex_pcp.setor_industria',"
            " 'orvex_pcp.motivo_bloqueio', 'orvex_pcp.hist_bloqueio_lote_entrada']::regclass[]");
        if (grande)
            cenario->exec("update pg_catalog.pg_class set reltuples = 1e6 where oid = any(" + tabelas + ")");
        else
            cenario->exec("analyze orvex_pcp.lote_entrada, orvex_pcp.inventario, orvex_pcp.setor_industria,"
                          " orvex_pcp.motivo_bloqueio, orvex_pcp.hist_bloqueio_lote_entrada");
    }
};

// The owner's own inserts (no table rule binds the owner): each orphan is
// refused with the key's SQLSTATE and name, several rows in one statement
// included; nothing is written.
TEST_F(ReferenciasTest, AnOrphanHistoryOrMovementRowIsRefusedWhoeverWritesIt)
{
    const Base b = base();
    const QString cx = QString::number(b.caixa), inv = QString::number(b.inv), hist = QString::number(b.hist);
    const QString setor = QString::number(b.setor), motivo = QString::number(b.motivo);
    const struct {
        QString sql;
        const char* restricao;
    } casos[] = {
        {historico(99999999999, setor, motivo, inv), "hist_bloqueio_lote_entrada_id_lote_entrada_fkey"},
        {historico(b.caixa, "99999999", motivo, inv), "hist_bloqueio_lote_entrada_id_setor_industria_fkey"},
        {historico(b.caixa, setor, "99999999", inv), "hist_bloqueio_lote_entrada_id_motivo_bloqueio_fkey"},
        {historico(b.caixa, setor, motivo, "99999999"), "hist_bloqueio_lote_entrada_id_inventario_fkey"},
        {movimento("99999999999", inv, "null"), "movimento_estoque_id_lote_entrada_fkey"},
        {movimento(cx, "99999999", "null"), "movimento_estoque_id_inventario_fkey"},
        {movimento(cx, inv, "99999999"), "movimento_estoque_id_hist_bloqueio_lote_entrada_fkey"},
        // one good row and one orphan in one statement
        {movimento(cx, inv, "null") + ", (" + inv
             + ", 1, 'F', 99999999999, 'D', 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, null, localtimestamp(0))",
         "movimento_estoque_id_lote_entrada_fkey"},
        // an existing row changed to name nothing
        {"update orvex_pcp.hist_bloqueio_lote_entrada set id_lote_entrada = 99999999999"
         " where id_hist_bloqueio_lote_entrada = "
             + hist,
         "hist_bloqueio_lote_entrada_id_lote_entrada_fkey"},
    };
    for (const bool grande : {false, true}) {
        SCOPED_TRACE(grande ? "referenced tables taken as large" : "row estimates as analysed");
        comoGrandes(grande);
        const qlonglong historicos = contaLinhas("hist_bloqueio_lote_entrada"),
                        movimentos = contaLinhas("movimento_estoque");
        for (const auto& caso : casos) {
            const Falha f = falha(*database, caso.sql);
            EXPECT_EQ(f.estado, "23503") << caso.sql.toStdString() << "\n  gave: " << f.mensagem.toStdString();
            EXPECT_EQ(f.restricao, caso.restricao) << caso.sql.toStdString();
            EXPECT_TRUE(f.detalhe.contains(QLatin1String("is not present in table"))) << f.detalhe.toStdString();
        }
        EXPECT_EQ(contaLinhas("hist_bloqueio_lote_entrada"), historicos);
        EXPECT_EQ(contaLinhas("movimento_estoque"), movimentos);
        // Rows naming what exists are taken, a movement naming a history row
        // of its own statement too.
        EXPECT_EQ(cenario->erro("with h as (" + historico(b.caixa, setor, motivo, inv)
                                + " returning id_hist_bloqueio_lote_entrada) "
                                + movimento(cx, inv, "(select id_hist_bloqueio_lote_entrada from h)")),
                  "");
    }
    comoGrandes(false);
}

// Deleting or re-keying what a history or movement row names: refused with
// the key's error (and the user's text the windows show), or, for the
// history's inventory, the reference set to null.
TEST_F(ReferenciasTest, AReferencedRowStaysWhileReferencedOrItsReferencesAreCleared)
{
    const Base b = base();
    Cenario& c = *cenario;
    const QString cx = QString::number(b.caixa);
    // The box is named by its history row.
    c.exec("delete from orvex_pcp.inventario_contagem where id_lote_entrada = $1", {b.caixa});
    Falha f = falha(*database, "delete from orvex_pcp.lote_entrada where id_lote_entrada = $1", {b.caixa});
    EXPECT_EQ(f.estado, "23503") << f.mensagem.toStdString();
    EXPECT_EQ(f.restricao, "hist_bloqueio_lote_entrada_id_lote_entrada_fkey");
    EXPECT_EQ(f.tabela, "hist_bloqueio_lote_entrada");
    f = falha(*database,
              "update orvex_pcp.lote_entrada set id_lote_entrada = id_lote_entrada + 1000000"
              " where id_lote_entrada = $1",
              {b.caixa});
    EXPECT_EQ(f.restricao, "hist_bloqueio_lote_entrada_id_lote_entrada_fkey") << f.mensagem.toStdString();
    f = falha(*database, "delete from orvex_pcp.setor_industria where id_setor_industria = $1", {b.setor});
    EXPECT_EQ(f.estado, "23503") << f.mensagem.toStdString();
    f = falha(*database, "truncate orvex_pcp.motivo_bloqueio cascade");
    EXPECT_EQ(f.estado, "0A000") << f.mensagem.toStdString();

    // A movement names the history row and the inventory: neither may go, and
    // the windows say why.
    c.exec(movimento(cx, QString::number(b.inv), QString::number(b.hist)));
    f = falha(*database, "delete from orvex_pcp.hist_bloqueio_lote_entrada where id_hist_bloqueio_lote_entrada = $1",
              {b.hist});
    EXPECT_EQ(f.restricao, "movimento_estoque_id_hist_bloqueio_lote_entrada_fkey") << f.mensagem.toStdString();
    const auto texto = [&](const Falha& x) {
        return c
            .valor("select pkg_erro.mensagem_erro($1, $2, $3, $4, null, $5)",
                   {x.mensagem, x.estado, x.restricao, x.tabela, x.detalhe})
            .toString();
    };
    c.exec("update orvex_pcp.inventario set situacao = 0 where id_inventario = $1", {b.inv});
    for (const char* t : {"controle_contagem_inventario", "inventario_endereco"})
        c.exec(QStringLiteral("delete from orvex_pcp.%1 where id_inventario = $1").arg(QLatin1String(t)), {b.inv});
    f = falha(*database, "delete from orvex_pcp.inventario where id_inventario = $1", {b.inv});
    EXPECT_EQ(f.restricao, "movimento_estoque_id_inventario_fkey") << f.mensagem.toStdString();
    EXPECT_EQ(texto(f), "Não é possível excluir o inventário pois existem movimentos de estoque dele.");

    // Without the movement, deleting the inventory leaves its history rows
    // naming no inventory.
    c.exec("delete from orvex_pcp.movimento_estoque where id_lote_entrada = $1", {b.caixa});
    EXPECT_EQ(c.erro("delete from orvex_pcp.inventario where id_inventario = $1", {b.inv}), "");
    EXPECT_EQ(c.linhas("select coalesce(id_inventario::text, 'null') from orvex_pcp.hist_bloqueio_lote_entrada"
                       " where id_lote_entrada = $1",
                       {b.caixa}),
              QStringList{"null"});
}

// Another desktop deletes a box while a history row naming it is being
// written: the delete waits for the writer (here: gives up at its lock
// timeout), and once the row is committed it is refused; the other way
// round, the writer waits for the delete and then finds the box missing.
// A delete under a fixed snapshot could not see a row committed after it
// began, so it is refused outright.
TEST_F(ReferenciasTest, AConcurrentDeleteOfAReferencedBoxWaitsAndIsRefused)
{
    const Base b = base();
    Cenario& c = *cenario;
    const QString setor = QString::number(b.setor), motivo = QString::number(b.motivo);
    auto escritor = abre(QStringLiteral("Escritor"));
    auto exclusor = abre(QStringLiteral("Exclusor"));
    exclusor->execute(QStringLiteral("set lock_timeout = '200ms'"));
    escritor->execute(QStringLiteral("set lock_timeout = '200ms'"));

    // The box named is locked as a key locks it, whichever way the check
    // reads the boxes.
    comoGrandes(true);
    const qlonglong grande = c.caixa(c.produto(), b.alm, {.endereco = b.endereco});
    escritor->execute(QStringLiteral("begin"));
    escritor->execute(historico(grande, setor, motivo, QString::number(b.inv)));
    EXPECT_EQ(falha(*exclusor, "delete from orvex_pcp.lote_entrada where id_lote_entrada = $1", {grande}).estado,
              "55P03");
    escritor->execute(QStringLiteral("rollback"));
    comoGrandes(false);

    const qlonglong outra = c.caixa(c.produto(), b.alm, {.endereco = b.endereco});
    const QString exclui = QStringLiteral("delete from orvex_pcp.lote_entrada where id_lote_entrada = %1").arg(outra);
    escritor->execute(QStringLiteral("begin"));
    escritor->execute(historico(outra, setor, motivo, QString::number(b.inv)));
    EXPECT_EQ(falha(*exclusor, exclui).estado, "55P03"); // waits for the writer
    escritor->execute(QStringLiteral("commit"));
    EXPECT_EQ(falha(*exclusor, exclui).estado, "23503");

    const qlonglong terceira = c.caixa(c.produto(), b.alm, {.endereco = b.endereco});
    exclusor->execute(QStringLiteral("begin"));
    exclusor->execute(QStringLiteral("delete from orvex_pcp.lote_entrada where id_lote_entrada = $1"), {terceira});
    EXPECT_EQ(falha(*escritor, historico(terceira, setor, motivo, QString::number(b.inv))).estado, "55P03");
    exclusor->execute(QStringLiteral("commit"));
    const Falha f = falha(*escritor, historico(terceira, setor, motivo, QString::number(b.inv)));
    EXPECT_EQ(f.estado, "23503") << f.mensagem.toStdString();
    EXPECT_EQ(f.restricao, "hist_bloqueio_lote_entrada_id_lote_entrada_fkey");

    const qlonglong quarta = c.caixa(c.produto(), b.alm, {.endereco = b.endereco});
    exclusor->execute(QStringLiteral("begin isolation level repeatable read"));
    EXPECT_EQ(falha(*exclusor, "delete from orvex_pcp.lote_entrada where id_lote_entrada = $1", {quarta}).estado,
              "40001");
    exclusor->execute(QStringLiteral("rollback"));
    EXPECT_EQ(c.valor("select count(*) from orvex_pcp.lote_entrada where id_lote_entrada = $1", {quarta}).toInt(), 1);
}

} // namespace
