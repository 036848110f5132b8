/*
 * Races two database sessions over the inventory routines and checks that the result is one a
 * serial order could give. A case builds its data through the fixture's session and returns a
 * Roteiro; corre then holds B's transaction open, sends A's statement without waiting, and commits
 * B once the server reports A waiting for a lock. The case's own checks follow, then a common one:
 * the change in live stock must equal the postings made during the race. Setup must be committed
 * before the race starts, or sessions A and B could not see it.
 */
#include "HostDbFixture.h"

#include "db/Transaction.h"

#include <libpq-fe.h>

#include <functional>
#include <map>
#include <utility>

namespace {

// A statement sent on a session without waiting for it; its outcome is
// collected later.
class Pendente {
public:
    // Uses the raw libpq handle because the sending and the collecting happen at different times.
    // The connection can take no other command until resultado() has read all results.
    Pendente(db::Database& database, const QString& sql)
        : m_conn(database.handle())
    {
        // A return of 1 means only that the statement was dispatched; whether it succeeds is known
        // in resultado().
        m_enviado = PQsendQuery(m_conn, sql.toUtf8().constData()) == 1;
    }
    // The server process of this connection, which is the pid that pg_stat_activity shows and
    // esperaBloqueio looks for.
    int pid() const { return PQbackendPID(m_conn); }
    // "" when it succeeded, else the server's message.
    QString resultado()
    {
        // Nothing was dispatched, so there are no results to read and the reason is on the
        // connection itself.
        if (!m_enviado)
            return QString::fromUtf8(PQerrorMessage(m_conn));
        QString erro;
        // Blocks until the server answers, so B must have committed first. PQgetResult has to be
        // called until it returns null; stopping earlier would leave the connection busy.
        while (PGresult* r = PQgetResult(m_conn)) {
            // The primary field holds the message without the severity prefix or detail, so cases
            // can give the expected text exactly as the routine raises it. If several results
            // fail, the last one is kept.
            if (PQresultStatus(r) == PGRES_FATAL_ERROR)
                erro = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
            // The error text belongs to the result, so it is copied into the QString before this
            // frees it.
            PQclear(r);
        }
        return erro;
    }

private:
    pg_conn* m_conn; // not owned
    bool m_enviado = false;
};

// What one race needs: session B runs `segura` in a transaction it keeps
// open; session A sends `espera`, which must wait for B; once A is seen
// waiting B commits and A's outcome is `erro` ("" for success). `confere`
// checks that the result is that of a serial order.
struct Roteiro {
    // The storerooms whose balance and postings corre compares. A race that moves a box between
    // two storerooms lists both, so that each side of the transfer is checked.
    QList<qlonglong> almoxarifados;
    QStringList segura;
    // Complete SQL text with the keys written in, since PQsendQuery takes no parameters.
    QString espera;
    QString erro;
    std::function<void()> confere;
};

class ConcorrenciaTest : public HostDbFixture {
protected:
    // Blocks in its own inventory, then finalizes or undoes. Live box at e1.
    struct Base {
        qlonglong alm, e1, prod, inv;
    };
    // Creates one storeroom with one address, one product and an inventory covering that address.
    // With `bloqueio` the operation is one that holds boxes, which has to be set before c.operacao
    // receives it.
    Base base(bool bloqueio)
    {
        Cenario& c = *cenario;
        Base b{};
        b.alm = c.almoxarifado();
        b.e1 = c.endereco(b.alm, c.camara(), "C1-R01-C01-N1-A1");
        b.prod = c.produto();
        c.custo(b.alm, b.prod, 3);
        OperacaoTeste op{.endereco = 1};
        if (bloqueio)
            op.comBloqueio();
        b.inv = c.inventario(b.alm, c.operacao(op));
        c.itemEndereco(b.inv, b.e1);
        return b;
    }
    // Fills the inventory's count comparison for count 1 and flags each row for adjustment. The
    // update reaches only rows that already exist, so the routine comes first, and the cases call
    // this after recording their counts.
    void marcaTudo(qlonglong inv)
    {
        cenario->exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {inv});
        cenario->exec("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1"
                      " where id_inventario = $1",
                      {inv});
    }
    // Sector and reason of quality control, committed beforehand.
    qlonglong qualidade()
    {
        // One key serves for both the sector and the reason, so callers pass a single number to
        // bloqueiaQualidade.
        const qlonglong k = cenario->chave();
        cenario->exec("insert into orvex_pcp.setor_industria (id_setor_industria, descricao)"
                      " values ($1::numeric, 'Qualidade')",
                      {k});
        cenario->exec("insert into orvex_pcp.motivo_bloqueio (id_motivo_bloqueio, descricao, tipo)"
                      " values ($1::numeric, 'Retenção sanitária', 'B')",
                      {k});
        return k;
    }
    // Blocks the box and records who did it, with `qualidade` used as both sector and reason. No
    // posting is needed, because saldo counts blocked boxes too.
    static QStringList bloqueiaQualidade(qlonglong caixa, qlonglong qualidade)
    {
        const QString cx = QString::number(caixa), q = QString::number(qualidade);
        return {"update orvex_pcp.lote_entrada set bloqueado = 1 where id_lote_entrada = " + cx,
                "insert into orvex_pcp.hist_bloqueio_lote_entrada (id_lote_entrada, id_setor_industria,"
                " id_motivo_bloqueio, bloqueado, data_operacao, usuario) values ("
                    + cx + ", " + q + ", " + q + ", 1, localtimestamp(0), 'QUALIDADE')"};
    }
    // Marks the box as shipped and posts its exit. Both statements are needed for the common
    // check: the box leaves saldo, and the 'S' row, copied from the box's own quantity and weight,
    // makes lancado fall by the same amount.
    static QStringList expede(qlonglong caixa)
    {
        const QString cx = QString::number(caixa);
        return {"update orvex_pcp.lote_entrada set expedido = 1, data_expedicao = localtimestamp(0)"
                " where id_lote_entrada = "
                    + cx,
                "insert into orvex_pcp.lancamento_estoque (codigo_empresa, codigo_almoxarifado, sequencial_produto,"
                " id_lote_entrada, data_lancamento, tipo_lancamento, quantidade, peso)"
                " select codigo_empresa, codigo_almoxarifado, sequencial_produto, id_lote_entrada, localtimestamp(0),"
                " 'S', quantidade, peso from orvex_pcp.lote_entrada where id_lote_entrada = "
                    + cx};
    }
    static QString chama(const char* rotina, qlonglong inv)
    {
        return QString("select pkg_inventario.%1(%2, 1)").arg(rotina).arg(inv);
    }
    // "cancelado|expedido|bloqueado|almoxarifado|endereco"
    QString caixa(qlonglong id)
    {
        // An unknown id gives an empty string instead of failing here, so the comparison in the
        // case reports it.
        return cenario
            ->linhas("select cancelado, expedido, bloqueado, codigo_almoxarifado, id_endereco_almoxarifado"
                     " from orvex_pcp.lote_entrada where id_lote_entrada = $1",
                     {id})
            .value(0);
    }
    QStringList movimentos(qlonglong inv)
    {
        // One entry per movement, type then box, such as "D 41" for a box with key 41. The order
        // by box makes lists comparable.
        return cenario->linhas("select tipo_movimento || ' ' || id_lote_entrada from orvex_pcp.movimento_estoque"
                               " where id_inventario = $1 order by id_lote_entrada",
                               {inv});
    }

    using Saldo = std::map<QString, std::pair<double, double>>; // storeroom -> quantity, weight
    // Live stock per storeroom: boxes neither cancelled nor shipped. The conditions stand in the
    // join, not in a where clause, so a storeroom without live boxes still returns a row of zeros,
    // which diferenca relies on.
    Saldo saldo(const QList<qlonglong>& almoxarifados)
    {
        return soma(cenario->linhas(
            "select a, coalesce(sum(l.quantidade), 0), coalesce(sum(l.peso), 0)"
            "  from unnest($1::numeric[]) a"
            "  left join orvex_pcp.lote_entrada l on l.codigo_almoxarifado = a and l.cancelado = 0 and l.expedido = 0"
            " group by a",
            {Cenario::lista(almoxarifados)}));
    }
    // The postings after the key `desde`, entries less exits.
    Saldo lancado(const QList<qlonglong>& almoxarifados, const QVariant& desde)
    {
        return soma(cenario->linhas(
            "select a, coalesce(sum(case l.tipo_lancamento when 'E' then l.quantidade else -l.quantidade end), 0),"
            "       coalesce(sum(case l.tipo_lancamento when 'E' then l.peso else -l.peso end), 0)"
            "  from unnest($1::numeric[]) a"
            "  left join orvex_pcp.lancamento_estoque l on l.codigo_almoxarifado = a"
            "        and l.id_lancamento_estoque > $2::numeric"
            " group by a",
            {Cenario::lista(almoxarifados), desde}));
    }
    // Turns rows of the form "storeroom|quantity|weight" into a map, so two results can be
    // compared whatever their row order.
    static Saldo soma(const QStringList& linhas)
    {
        Saldo s;
        for (const QString& l : linhas) {
            const QStringList p = l.split(QLatin1Char('|'));
            s[p[0]] = {p[1].toDouble(), p[2].toDouble()};
        }
        return s;
    }
    // Works on its own copy of `depois`. Both maps must cover the same storerooms, since at()
    // throws for a key missing from `antes`.
    static Saldo diferenca(Saldo depois, const Saldo& antes)
    {
        for (auto& [almox, v] : depois) {
            v.first -= antes.at(almox).first;
            v.second -= antes.at(almox).second;
        }
        return depois;
    }

    // Waits, bounded by statement_timeout, until the backend waits for a lock.
    void esperaBloqueio(int pid)
    {
        // Set in a statement of its own, because the timeout in force when the loop starts is the
        // one that bounds it. If A never waits, the server cancels the loop after 20 seconds
        // instead of spinning forever.
        cenario->exec("set statement_timeout = '20s'");
        // Runs in the fixture's session, as A is busy with its statement. Activity data may be
        // cached within a transaction, so each turn clears the snapshot; otherwise the loop could
        // keep reading the state from before A began to wait.
        cenario->exec(QString("do $$ begin loop perform pg_stat_clear_snapshot();"
                              " exit when exists (select 1 from pg_stat_activity where pid = %1"
                              " and wait_event_type = 'Lock'); end loop; end $$")
                          .arg(pid));
        cenario->exec("reset statement_timeout");
    }

    // Runs one race and both sets of checks. `nome` only labels failures.
    void corre(const char* nome, const Roteiro& r)
    {
        // Balance and highest posting key are taken before either session acts, so postings made
        // by the case's setup are left out. With no postings yet, the key is 0 and all later ones
        // count.
        const Saldo antes = saldo(r.almoxarifados);
        const QVariant desde = cenario->valor("select coalesce(max(id_lancamento_estoque), 0)"
                                              " from orvex_pcp.lancamento_estoque");
        auto a = abre(QStringLiteral("A")), b = abre(QStringLiteral("B"));
        // Bounds lock waits in both sessions, so a race that goes wrong ends in an error instead
        // of hanging the test.
        Cenario(*a).exec("set lock_timeout = '20s'");
        Cenario(*b).exec("set lock_timeout = '20s'");
        {
            // B keeps its row locks until commit, and these are what A has to run into.
            db::Transaction t(*b, db::Transaction::Own);
            for (const QString& sql : r.segura)
                Cenario(*b).exec(sql);
            Pendente espera(*a, r.espera);
            esperaBloqueio(espera.pid());
            // Must come after A is seen waiting, or there would be no race, and before
            // resultado(), which would otherwise block on A while A blocks on B.
            t.commit();
            EXPECT_EQ(espera.resultado(), r.erro) << nome;
        }
        r.confere();
        EXPECT_EQ(diferenca(saldo(r.almoxarifados), antes), lancado(r.almoxarifados, desde))
            << nome << ": the postings are the balance change";
    }
};

// Cases run one after another, each with storerooms of its own.
TEST_F(ConcorrenciaTest, EachRaceEndsAsSomeSerialOrderWithPostingsEqualToTheBalanceChange)
{
    // Builders are stored instead of finished scripts, so each case's data is created just before
    // its own race.
    Cenario& c = *cenario;
    using Monta = std::function<Roteiro()>;
    const std::pair<const char*, Monta> casos[] = {
        {"a shipment commits while the finish waits for the box",
         [&] {
             const Base b = base(false);
             const qlonglong sai = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             // Counted where it stands, so the finish has nothing to adjust for it. The box `sai`
             // is uncounted and would be written off had it not been shipped.
             const qlonglong fica = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             c.conta(b.inv, fica, 1, b.e1);
             marcaTudo(b.inv);
             // The checks capture by copy because the builder's locals are gone when corre calls
             // them.
             return Roteiro{{b.alm}, expede(sai), chama("finalizar_inventario", b.inv), "", [=, this] {
                                // shipped first, then the finish finds it gone: nothing to write off
                                EXPECT_EQ(caixa(sai), QString("0|1|0|%1|%2").arg(b.alm).arg(b.e1));
                                EXPECT_TRUE(movimentos(b.inv).isEmpty()) << movimentos(b.inv).join(", ").toStdString();
                            }};
         }},
        {"quality control blocks a held box while the finish waits for it",
         [&] {
             const Base b = base(true);
             const qlonglong cq = qualidade();
             const qlonglong retida = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             const qlonglong livre = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             // Puts the inventory's hold on both boxes before they are counted. The finish is
             // expected to lift it, except where quality control has blocked the box meanwhile.
             c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {b.inv});
             c.conta(b.inv, retida, 1, b.e1);
             c.conta(b.inv, livre, 1, b.e1);
             marcaTudo(b.inv);
             return Roteiro{
                 {b.alm}, bloqueiaQualidade(retida, cq), chama("finalizar_inventario", b.inv), "", [=, this] {
                     EXPECT_EQ(caixa(retida), QString("0|0|1|%1|%2").arg(b.alm).arg(b.e1))
                         << "the quality-control hold stays";
                     EXPECT_EQ(caixa(livre), QString("0|0|0|%1|%2").arg(b.alm).arg(b.e1));
                     // Only the free box gets a release movement; the retained one has none,
                     // matching its unchanged blocked flag.
                     EXPECT_EQ(movimentos(b.inv), QStringList({"D " + QString::number(livre)}));
                 }};
         }},
        {"quality control blocks a box the finish released, before its undo",
         [&] {
             const Base b = base(true);
             const qlonglong cq = qualidade();
             const qlonglong cx = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {b.inv});
             c.conta(b.inv, cx, 1, b.e1);
             marcaTudo(b.inv);
             // The finish is part of the setup here, so its release of the box is already
             // committed when the race between quality control and the undo begins.
             c.exec("select pkg_inventario.finalizar_inventario($1, 1)", {b.inv});
             // The refusal counts the changed boxes, here 1, and names one by its label number,
             // which numeroCaixa looks up from the key.
             const QString erro = QString("Não é possível desfazer a finalização do inventário %1: 1 caixa(s)"
                                          " ajustada(s) por ela foram alteradas depois (etiqueta %2).")
                                      .arg(b.inv)
                                      .arg(c.numeroCaixa(cx));
             return Roteiro{
                 {b.alm}, bloqueiaQualidade(cx, cq), chama("desfaz_finalizar_inventario", b.inv), erro, [=, this] {
                     EXPECT_EQ(caixa(cx), QString("0|0|1|%1|%2").arg(b.alm).arg(b.e1));
                     // The refused undo leaves the finish's release movement in place.
                     EXPECT_EQ(movimentos(b.inv), QStringList({"D " + QString::number(cx)}));
                 }};
         }},
        {"two storerooms' inventories over one box, the one that found it first",
         [&] {
             const Base a = base(false), b = base(false);
             // Belongs to storeroom b but is counted at a's address; a local named `caixa` would
             // hide the member function the checks call.
             const qlonglong caixa2 = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             // Counted in its own place, so b's finish has just one open question: the box that a
             // found.
             const qlonglong outra = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             c.conta(a.inv, caixa2, 1, a.e1);
             c.conta(b.inv, outra, 1, b.e1);
             marcaTudo(a.inv);
             marcaTudo(b.inv);
             return Roteiro{{a.alm, b.alm},
                            {chama("finalizar_inventario", a.inv)},
                            chama("finalizar_inventario", b.inv),
                            "",
                            [=, this] {
                                EXPECT_EQ(caixa(caixa2), QString("0|0|0|%1|%2").arg(a.alm).arg(a.e1))
                                    << "live where the first inventory found it";
                                // By the time b's finish gets the lock the box has moved to a, so
                                // there is nothing left for b to write off.
                                EXPECT_TRUE(movimentos(b.inv).isEmpty());
                            }};
         }},
        {"two storerooms' inventories over one box, the one that missed it first",
         [&] {
             const Base a = base(false), b = base(false);
             const qlonglong caixa2 = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             const qlonglong outra = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             c.conta(a.inv, caixa2, 1, a.e1);
             c.conta(b.inv, outra, 1, b.e1);
             marcaTudo(a.inv);
             marcaTudo(b.inv);
             return Roteiro{{a.alm, b.alm},
                            {chama("finalizar_inventario", b.inv)},
                            chama("finalizar_inventario", a.inv),
                            "",
                            [=, this] {
                                EXPECT_EQ(caixa(caixa2), QString("0|0|0|%1|%2").arg(a.alm).arg(a.e1))
                                    << "written off, then returned where it was found";
                                // In this order both finishes leave a trace: b writes the box off
                                // ("B") and a returns it ("R"). The final place is the same as in
                                // the opposite order, only the movements differ.
                                EXPECT_EQ(movimentos(b.inv), QStringList({"B " + QString::number(caixa2)}));
                                EXPECT_EQ(movimentos(a.inv), QStringList({"R " + QString::number(caixa2)}));
                            }};
         }},
        {"an undo waits for the finish of the same inventory",
         [&] {
             const Base b = base(true);
             // Not counted, so the finish changes this box and the undo has something to restore.
             const qlonglong some = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             const qlonglong fica = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {b.inv});
             c.conta(b.inv, fica, 1, b.e1);
             marcaTudo(b.inv);
             // Taken after the hold and before the race, so the undo must bring back the held
             // state too, not just the place of the boxes.
             const QStringList antes = c.retratoCaixas({b.alm});
             return Roteiro{{b.alm},
                            {chama("finalizar_inventario", b.inv)},
                            chama("desfaz_finalizar_inventario", b.inv),
                            "",
                            [=, this] {
                                // Goes through the member pointer, because naming `c` here would
                                // make [=] copy the whole Cenario.
                                EXPECT_EQ(cenario->retratoCaixas({b.alm}), antes) << "finished, then undone";
                                EXPECT_TRUE(movimentos(b.inv).isEmpty());
                                (void)some;
                            }};
         }},
        {"a later inventory of the storeroom is created during an undo",
         [&] {
             const Base b = base(false);
             const qlonglong some = c.caixa(b.prod, b.alm, {.endereco = b.e1});
             marcaTudo(b.inv);
             c.exec("select pkg_inventario.finalizar_inventario($1, 1)", {b.inv});
             c.exec("update orvex_pcp.inventario set situacao = 2 where id_inventario = $1", {b.inv});
             // The key is drawn before the race because B's statement is plain text with the
             // number written in.
             const qlonglong posterior = c.chave();
             // Copies date, storeroom and operation from the finished inventory. While B has not
             // committed, A cannot see this row, so the undo has to wait for B in order to notice
             // it.
             const QString cria =
                 QString("insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao,"
                         " codigo_operacao) select %1, data, codigo_almoxarifado, 0, codigo_operacao"
                         " from orvex_pcp.inventario where id_inventario = %2")
                     .arg(posterior)
                     .arg(b.inv);
             return Roteiro{{b.alm},
                            {cria},
                            chama("desfaz_finalizar_inventario", b.inv),
                            "Não é possível desfazer operação. Existem inventários posteriores neste almoxarifado",
                            [=, this] {
                                EXPECT_EQ(caixa(some), QString("1|0|0|%1|%2").arg(b.alm).arg(b.e1)) << "still adjusted";
                                // The write-off of the uncounted box stays, since the refused undo
                                // changed nothing.
                                EXPECT_EQ(movimentos(b.inv), QStringList({"B " + QString::number(some)}));
                            }};
         }},
    };
    // monta() finishes before the body of corre starts, so the opening balance already includes
    // everything the setup did.
    for (const auto& [nome, monta] : casos)
        corre(nome, monta());
}

} // namespace
