#pragma once

// What the lifecycle's cases share: the stored situation and release rows of
// an inventory, the storeroom's boxes, and a product inventory started
// through the start button.

#include "InventarioFixture.h"

#include <QAbstractButton>
#include <QTest>
#include <QToolButton>

class CicloFixture : public InventarioFixture {
protected:
    // A real mouse click, as the user gives it.
    static void clica(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    int situacao(qlonglong id)
    {
        return scalar(QStringLiteral("select situacao from orvex_pcp.inventario where id_inventario = $1"), {id})
            .toInt();
    }
    qlonglong liberacoes(qlonglong id)
    {
        return count(
            QStringLiteral("select count(*) from orvex_pcp.controle_contagem_inventario where id_inventario = $1"),
            {id});
    }
    // The storeroom's boxes as the stock sees them.
    QString estoque(qlonglong almox)
    {
        return scalar(QStringLiteral(
                          "select string_agg(id_lote_entrada || ':' || cancelado || expedido || bloqueado || ':'"
                          " || coalesce(id_endereco_almoxarifado::text, '-'), ',' order by id_lote_entrada)"
                          " from orvex_pcp.lote_entrada where codigo_almoxarifado = $1"),
                      {almox})
            .toString();
    }
    qlonglong vivas(qlonglong almox)
    {
        return count(QStringLiteral("select count(*) from orvex_pcp.lote_entrada where codigo_almoxarifado = $1"
                                    " and cancelado = 0 and expedido = 0"),
                     {almox});
    }

    // A started product inventory (through the start button) with three boxes
    // of one product, of which the first two are counted.
    struct Iniciado {
        qlonglong almox = 0, id = 0, item = 0;
        QList<qlonglong> caixas;
    };
    Iniciado iniciado(int k)
    {
        Iniciado i;
        i.almox = almoxarifado(1, k);
        i.id = inventario(i.almox, operacao(k), 0);
        const qlonglong p = produto(k);
        i.item = inventarioProduto(i.id, p);
        for (int c = 1; c <= 3; ++c)
            i.caixas << lote(p, i.almox, QVariant(), k * 10 + c);
        abre(i.id, [&](TF_InventarioDetalhe& d) {
            seam->expectMessage(QStringLiteral("Deseja iniciar a contagem de Produtos?"), ui::mrYes);
            seam->expectMessage(QStringLiteral("Processo de inventário ativado!"));
            d.b_inicia->click();
        });
        for (int c = 0; c < 2; ++c)
            sudo(QStringLiteral("insert into orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada,"
                                " numero_contagem) values ($1, $2, 1)"),
                 {i.item, i.caixas[c]});
        return i;
    }

    void finaliza(qlonglong id)
    {
        abre(id, [&](TF_InventarioDetalhe& d) {
            seam->expectMessage(QStringLiteral("Deseja finalizar a contagem de Produtos?"), ui::mrYes);
            seam->expectMessage(QStringLiteral("Finalizado com sucesso o processo de Contagem"));
            d.b_finaliza->click();
        });
    }
};
