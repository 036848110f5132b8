/*
 * Drives the pkg_inventario routines against the host database and checks which blocks on a box
 * they may set and lift. A storeroom is built through the shared cenario, quality control's block
 * is written straight into the tables before or after the inventory's own, and the box's flags and
 * blocking history are then compared as short texts. Order carries the meaning here: whichever
 * side blocks first decides what history the box gets, and the finish, its undo and the release
 * must each respect it.
 */
#include "HostDbFixture.h"

namespace {

// Who blocked the box before the finish.
enum class Bloqueio { Inventario, QualidadeAntes, QualidadeDurante };

class LiberacaoBloqueioTest : public HostDbFixture {
protected:
    // Quality control holds the box: its own sector and reason, no inventory.
    void bloqueiaQualidade(qlonglong caixa)
    {
        // One key serves as the id of both the sector and the reason, which is why the history
        // insert below uses $2 twice.
        Cenario& c = *cenario;
        const qlonglong k = c.chave();
        c.exec(
            "insert into orvex_pcp.setor_industria (id_setor_industria, descricao) values ($1::numeric, 'Qualidade')",
            {k});
        c.exec("insert into orvex_pcp.motivo_bloqueio (id_motivo_bloqueio, descricao, tipo)"
               " values ($1::numeric, 'Retenção sanitária', 'B')",
               {k});
        // Flag and history row are written by hand, because estado reads the one and historico the
        // other. The row names no inventory, and that is what historico shows as "Q".
        c.exec("update orvex_pcp.lote_entrada set bloqueado = 1 where id_lote_entrada = $1", {caixa});
        c.exec("insert into orvex_pcp.hist_bloqueio_lote_entrada (id_lote_entrada, id_setor_industria,"
               " id_motivo_bloqueio, bloqueado, data_operacao, usuario)"
               " values ($1::numeric, $2::numeric, $2::numeric, 1, localtimestamp(0), 'QUALIDADE')",
               {caixa, k});
    }
    // The box's blocking history, oldest first: "I" a row of the inventory,
    // "Q" one of quality control, then the blocking flag of the row.
    QString historico(qlonglong caixa, qlonglong inv)
    {
        // A row of some other inventory would come out as "?", so it breaks the comparison instead
        // of passing for one of ours. A box blocked by the inventory and then by quality control
        // reads "I1 Q1".
        return cenario
            ->linhas("select case when id_inventario = $2 then 'I' when id_inventario is null then 'Q' else '?' end"
                     " || bloqueado from orvex_pcp.hist_bloqueio_lote_entrada where id_lote_entrada = $1"
                     " order by id_hist_bloqueio_lote_entrada",
                     {caixa, inv})
            .join(QLatin1Char(' '));
    }
    // "cancelado|bloqueado"
    QString estado(qlonglong caixa)
    {
        // A box that is missing gives an empty text through value(0), which fails the comparison
        // rather than the access.
        return cenario
            ->linhas("select cancelado, bloqueado from orvex_pcp.lote_entrada where id_lote_entrada = $1", {caixa})
            .value(0);
    }
};

// Crosses the three origins of the block with a counted and an uncounted box, then runs finish,
// undo and a second blocking on each combination.
TEST_F(LiberacaoBloqueioTest, AFinishLiftsOnlyTheBlockingTheInventorySetAndTheUndoPutsBackExactlyThat)
{
    struct Caso {
        Bloqueio origem;
        bool contada;
        const char* depois;          // "cancelado|bloqueado" after the finish
        const char* historicoDepois; // history after the finish
    };
    // In the counted inventory case the finish adds the release, so "I1" becomes "I1 I0" and the
    // box ends free at "0|0". With quality control blocking during the count, the flag stays at 1
    // and no "I0" is added.
    const Caso casos[] = {
        {Bloqueio::Inventario, true, "0|0", "I1 I0"},
        {Bloqueio::Inventario, false, "1|1", "I1"}, // written off, left as it was
        {Bloqueio::QualidadeAntes, true, "0|1", "Q1"},
        {Bloqueio::QualidadeAntes, false, "1|1", "Q1"},
        {Bloqueio::QualidadeDurante, true, "0|1", "I1 Q1"},
        {Bloqueio::QualidadeDurante, false, "1|1", "I1 Q1"},
    };
    for (const Caso& caso : casos) {
        Cenario& c = *cenario;
        // The label starts with the enum's number, so a failure under "2 counted" belongs to
        // QualidadeDurante.
        const std::string nome =
            std::to_string(static_cast<int>(caso.origem)) + (caso.contada ? " counted" : " not counted");
        const qlonglong alm = c.almoxarifado();
        const qlonglong e1 = c.endereco(alm, c.camara(), "C1-R01-C01-N1-A1");
        const qlonglong prod = c.produto();
        const qlonglong cx = c.caixa(prod, alm, {.endereco = e1});
        // The control box: counted in every case and left alone by quality control, so the finish
        // must free it whatever happens to cx.
        const qlonglong outra = c.caixa(prod, alm, {.endereco = e1});
        const qlonglong inv = c.inventario(alm, c.operacao(OperacaoTeste{.endereco = 1}.comBloqueio()));
        c.itemEndereco(inv, e1);
        // Has to come before the inventory blocks the address; the box is then already held, and
        // its history stays "Q1" without an "I1".
        if (caso.origem == Bloqueio::QualidadeAntes)
            bloqueiaQualidade(cx);
        c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {inv});
        if (caso.origem == Bloqueio::QualidadeDurante)
            bloqueiaQualidade(cx);
        c.conta(inv, outra, 1, e1);
        if (caso.contada)
            c.conta(inv, cx, 1, e1);
        // The comparison rows must exist before the update below can mark them.
        c.exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {inv});
        c.exec("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1"
               " where id_inventario = $1",
               {inv});
        // Taken after the blocking, since the undo has to return to the blocked state just before
        // the finish, not to free boxes.
        const QStringList antes = c.retratoCaixas({alm});
        const QString historicoAntes = historico(cx, inv);

        c.exec("select pkg_inventario.finalizar_inventario($1, 1)", {inv});
        EXPECT_EQ(estado(cx), QString(caso.depois)) << nome;
        EXPECT_EQ(historico(cx, inv), QString(caso.historicoDepois)) << nome;
        EXPECT_EQ(estado(outra), QString("0|0")) << nome << ": the inventory's own hold is lifted";

        // For a counted box held by the inventory this takes the history from "I1 I0" back to
        // "I1": the release row goes away instead of being answered by a new block.
        c.exec("select pkg_inventario.desfaz_finalizar_inventario($1, 1)", {inv});
        EXPECT_EQ(c.retratoCaixas({alm}), antes) << nome;
        EXPECT_EQ(historico(cx, inv), historicoAntes) << nome;
        // The module's undo then blocks the inventory's addresses again.
        c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {inv});
        EXPECT_EQ(c.retratoCaixas({alm}), antes) << nome;
        EXPECT_EQ(historico(cx, inv), historicoAntes) << nome << ": nothing claimed twice";
    }
}

// Three boxes share one address and differ only in when quality control blocks them: before the
// inventory, after it, or not at all.
TEST_F(LiberacaoBloqueioTest, BlockingClaimsOnlyFreeBoxesAndReleasingLiftsOnlyTheInventorysHold)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado();
    const qlonglong e1 = c.endereco(alm, c.camara(), "C1-R01-C01-N1-A1");
    const qlonglong prod = c.produto();
    const qlonglong antes = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong durante = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong livre = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong inv = c.inventario(alm, c.operacao(OperacaoTeste{.endereco = 1}.comBloqueio()));
    c.itemEndereco(inv, e1);
    bloqueiaQualidade(antes);
    c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {inv});
    bloqueiaQualidade(durante);
    // The second argument selects the direction: 0 releases the boxes of the address, 1 blocks
    // them.
    c.exec("select pkg_inventario.bloqueia_lotes_endereco($1, 0, $2)", {inv, e1});

    EXPECT_EQ(estado(antes) + " " + historico(antes, inv), QString("0|1 Q1"));
    EXPECT_EQ(estado(durante) + " " + historico(durante, inv), QString("0|1 I1 Q1"));
    EXPECT_EQ(estado(livre) + " " + historico(livre, inv), QString("0|0 I1 I0"));

    // Blocked again by the inventory after its release: held once, so
    // released once, and the boxes blocked for quality control stay so.
    c.exec("select pkg_inventario.bloqueia_lotes_endereco($1, 1, $2)", {inv, e1});
    c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 0)", {inv});
    EXPECT_EQ(estado(livre) + " " + historico(livre, inv), QString("0|0 I1 I0 I1 I0"));
    // The second round of block and release added nothing here: the box was still held for quality
    // control, so the inventory neither claimed it nor lifted its flag.
    EXPECT_EQ(estado(durante) + " " + historico(durante, inv), QString("0|1 I1 Q1"));
}

} // namespace
