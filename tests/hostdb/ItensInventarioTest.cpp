/*
 * Checks the two pkg_inventario functions that fill an inventory's lists, one by product and one
 * by address. Each case builds storerooms, boxes or addresses through cenario, calls the function
 * in SQL and reads the list back with produtos or enderecos. Rows that must stay out are created
 * beside those that must be taken, so a dropped condition shows up as an extra entry. Refusals are
 * compared by their whole message.
 */
#include "HostDbFixture.h"

namespace {

class ItensInventarioTest : public HostDbFixture {
protected:
    QStringList produtos(qlonglong inv)
    {
        return cenario->linhas("select sequencial_produto from orvex_pcp.inventario_produto where id_inventario = $1"
                               " order by 1",
                               {inv});
    }
    // Collation "C" orders by byte, capitals before small letters, which agrees with
    // QStringList::sort for these ASCII names. A language collation could place "c1-r01-c01-n2-a1"
    // among the "C1" names and break the comparison.
    QStringList enderecos(qlonglong inv)
    {
        return cenario->linhas("select e.descricao from orvex_pcp.inventario_endereco ie"
                               " join orvex_mat.endereco_almoxarifado e using (id_endereco_almoxarifado)"
                               " where ie.id_inventario = $1 order by e.descricao collate \"C\"",
                               {inv});
    }
};

TEST_F(ItensInventarioTest, IncluirProdutosAddsTheStoreroomsLiveProductsNotYetListed)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado(), outro = c.almoxarifado();
    const qlonglong vivo = c.produto(), listado = c.produto(), cancelado = c.produto(), deFora = c.produto();
    c.caixa(vivo, alm);
    c.caixa(vivo, alm);
    c.caixa(listado, alm);
    // This product has two boxes, one cancelled and one shipped, so neither counts as live and the
    // product must stay out.
    c.caixa(cancelado, alm, {.cancelado = 1});
    c.caixa(cancelado, alm, {.expedido = 1});
    c.caixa(deFora, outro);
    const qlonglong inv = c.inventario(alm, c.operacao({}));
    c.itemProduto(inv, listado);

    c.exec("select pkg_inventario.incluir_produtos_almoxarifado($1)", {inv});
    // The second call must add nothing, and vivo, with two boxes, must still give one row.
    c.exec("select pkg_inventario.incluir_produtos_almoxarifado($1)", {inv});
    EXPECT_EQ(produtos(inv), QStringList({QString::number(vivo), QString::number(listado)}));
    EXPECT_EQ(c.erro("select pkg_inventario.incluir_produtos_almoxarifado(-1)"),
              QString("Inventário -1 não cadastrado."));
}

TEST_F(ItensInventarioTest, IncluirEnderecoAddsTheChambersMatchingAddresses)
{
    // The four address filters, where an empty one matches everything, and the addresses the list
    // must then hold. " 01 ", "01" and "2" find "c1-r01-c01-n2-a1": spaces around a filter and the
    // case of the address do not matter.
    struct Caso {
        QString rua, coluna, nivel, apto;
        QStringList incluidos;
    };
    const QStringList todos{"C1-R01-C01-N1-A1", "C1-R01-C02-N1-A1", "C1-R02-C01-N1-A2", "C1-R05-C09-N9-A9",
                            "c1-r01-c01-n2-a1"};
    const Caso casos[] = {
        {"", "", "", "", todos},
        {"01", "", "", "", {"C1-R01-C01-N1-A1", "C1-R01-C02-N1-A1", "C1-R05-C09-N9-A9", "c1-r01-c01-n2-a1"}},
        {"01", "01", "", "", {"C1-R01-C01-N1-A1", "C1-R05-C09-N9-A9", "c1-r01-c01-n2-a1"}},
        {" 01 ", "01", "2", "", {"C1-R05-C09-N9-A9", "c1-r01-c01-n2-a1"}},
        {"", "", "", "2", {"C1-R02-C01-N1-A2", "C1-R05-C09-N9-A9"}},
        {"99", "", "", "", {"C1-R05-C09-N9-A9"}},
    };
    for (const Caso& caso : casos) {
        Cenario& c = *cenario;
        const qlonglong alm = c.almoxarifado(), outro = c.almoxarifado();
        const qlonglong cam = c.camara(), outraCam = c.camara();
        for (const char* d : {"C1-R01-C01-N1-A1", "C1-R01-C02-N1-A1", "C1-R02-C01-N1-A2", "c1-r01-c01-n2-a1"})
            c.endereco(alm, cam, d);
        c.endereco(alm, cam, "C1-R01-C03-N1-A1", false); // inactive
        // The operation's own address would match several of the filters, yet no expected list
        // contains it.
        const qlonglong proprio = c.endereco(alm, cam, "C1-R01-C04-N1-A1");
        // The next two addresses differ from the wanted ones only in chamber or in storeroom, so
        // both arguments have to restrict the result.
        c.endereco(alm, outraCam, "C1-R01-C06-N1-A1");
        c.endereco(outro, cam, "C1-R01-C07-N1-A1");
        // Listed before the call, so it is expected in every case, even for street "99", which
        // matches nothing.
        const qlonglong jaIncluido = c.endereco(alm, cam, "C1-R05-C09-N9-A9");
        const qlonglong inv = c.inventario(alm, c.operacao({.endereco = 1, .enderecoProprio = proprio}));
        c.itemEndereco(inv, jaIncluido);

        c.exec("select pkg_inventario.incluir_endereco_almoxarifado($1, $2, $3, $4, $5, $6, $7)",
               {inv, alm, cam, caso.rua, caso.coluna, caso.nivel, caso.apto});
        QStringList esperados = caso.incluidos;
        esperados.sort();
        EXPECT_EQ(enderecos(inv), esperados) << caso.rua.toStdString() << "/" << caso.coluna.toStdString() << "/"
                                             << caso.nivel.toStdString() << "/" << caso.apto.toStdString();
        // Zero means no address is listed twice; with empty filters the address already listed
        // matches again.
        EXPECT_EQ(
            c.valor("select count(*) - count(distinct id_endereco_almoxarifado) from orvex_pcp.inventario_endereco"
                    " where id_inventario = $1",
                    {inv})
                .toString(),
            QString("0"));
    }
}

TEST_F(ItensInventarioTest, IncluirEnderecoRefusesAnotherStoreroomAndSkipsAnInactiveChamber)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado(), outro = c.almoxarifado();
    const qlonglong inativa = c.camara(false);
    c.endereco(alm, inativa, "C1-R01-C01-N1-A1");
    const qlonglong inv = c.inventario(alm, c.operacao({.endereco = 1}));

    EXPECT_EQ(c.erro("select pkg_inventario.incluir_endereco_almoxarifado($1, $2, $3, '', '', '', '')",
                     {inv, outro, inativa}),
              QString("O almoxarifado %1 não é o almoxarifado do inventário %2 (%3).").arg(outro).arg(inv).arg(alm));
    // An inactive chamber is not refused like the wrong storeroom above: the list just stays
    // empty.
    c.exec("select pkg_inventario.incluir_endereco_almoxarifado($1, $2, $3, null, null, null, null)",
           {inv, alm, inativa});
    EXPECT_TRUE(enderecos(inv).isEmpty());
}

} // namespace
