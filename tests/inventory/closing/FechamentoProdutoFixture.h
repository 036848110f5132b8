#pragma once

// The closing by product, address or pallet as its cases see it: a scene of
// stock and count rows over two chambers, the screen opened from the detail
// form, and the lines and marks it shows.

#include "InventarioFixture.h"

#include "inventory/closing/TF_FechamentoInventarioProduto.h"
#include "inventory/register/TelasFechamento.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>

using Tela = TF_FechamentoInventarioProduto;

class FechamentoProdutoFixture : public InventarioFixture {
protected:
    void SetUp() override
    {
        InventarioFixture::SetUp();
        TF_FechamentoInventarioProduto::Registra();
    }
    void TearDown() override
    {
        telasFechamento().porProduto = nullptr;
        InventarioFixture::TearDown();
    }

    // ------------------------------------------------------------ builders
    qlonglong operacaoPE(int k, int p, int e, const QString& tipo, int previstas)
    {
        const qlonglong op = operacao(k, tipo, e == 1);
        sudo(QStringLiteral(
                 "update orvex_pcp.operacao_inventario set realizar_contagem_pallet = $2, numero_contagem = $3"
                 " where codigo_operacao = $1"),
             {op, p, previstas});
        return op;
    }
    // Chamber j of scene k, in a key space of this case's own (cases of the
    // suite run at once).
    qlonglong camaraDe(int k, int j)
    {
        const qlonglong id = b * 1000 + k * 10 + j;
        sudo(QStringLiteral("insert into orvex_mat.camara (id_camara, codigo_camara, descricao) values ($1, $1, $2)"),
             {id, QStringLiteral("Câmara %1").arg(id)});
        return id;
    }
    qlonglong pallet(qlonglong almox, qlonglong endereco)
    {
        return sudoScalar(QStringLiteral("insert into orvex_pcp.pallet (codigo_almoxarifado, id_endereco_almoxarifado)"
                                         " values ($1, $2) returning id_pallet"),
                          {almox, endereco})
            .toLongLong();
    }
    qlonglong caixa(qlonglong produto, qlonglong almox, qlonglong endereco, const QVariant& pallet, int k, double peso)
    {
        const qlonglong id = lote(produto, almox, endereco, k);
        sudo(QStringLiteral("update orvex_pcp.lote_entrada set id_pallet = $2, peso = $3 where id_lote_entrada = $1"),
             {id, pallet, peso});
        return id;
    }
    void conta(qlonglong ip, qlonglong lote, qlonglong endereco, const QVariant& pallet, int contagem)
    {
        sudo(QStringLiteral("insert into orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada,"
                            " numero_contagem, id_endereco_almoxarifado, id_pallet) values ($1, $2, $3, $4, $5)"),
             {ip, lote, contagem, endereco, pallet});
    }

    // A started inventory of two addresses (a1 in chamber c1, a2 in c2) with
    // count 1 released and made: product X has x1 and x2 on pallet p1 at a1
    // (x2 not found), x3 on p2 at a2 and x5 loose at a2; product Y has y1
    // loose at a2; z, a box of X kept at a4 outside the inventory, was found
    // on p1 at a1.
    struct Cena {
        qlonglong almox = 0, id = 0, c1 = 0, c2 = 0, a1 = 0, a2 = 0, a4 = 0, p1 = 0, p2 = 0;
        qlonglong x = 0, y = 0, ipx = 0, ipy = 0, x1 = 0, x2 = 0, x3 = 0, x5 = 0, y1 = 0, z = 0;
    };
    Cena cena(int k, int p, int e, const QString& tipo = QStringLiteral("C"), int previstas = 1)
    {
        Cena s;
        s.almox = almoxarifado(1, k);
        s.id = inventario(s.almox, operacaoPE(k, p, e, tipo, previstas), 1);
        libera(s.id, 1);
        s.c1 = camaraDe(k, 1);
        s.c2 = camaraDe(k, 2);
        s.a1 = endereco(s.almox, s.c1, k * 10 + 1, QStringLiteral("R01-C01-N1"));
        s.a2 = endereco(s.almox, s.c2, k * 10 + 2, QStringLiteral("R02-C01-N1"));
        s.a4 = endereco(s.almox, s.c1, k * 10 + 4, QStringLiteral("R04-C01-N1"));
        s.p1 = pallet(s.almox, s.a1);
        s.p2 = pallet(s.almox, s.a2);
        const qlonglong p4 = pallet(s.almox, s.a4);
        for (qlonglong a : {s.a1, s.a2})
            exec(QStringLiteral("insert into orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario,"
                                " codigo_almoxarifado, id_endereco_almoxarifado)"
                                " values (nextval('orvex_pcp.sq_inventario_endereco'), $1, $2, $3)"),
                 {s.id, s.almox, a});
        s.x = produto(k * 10 + 1);
        s.y = produto(k * 10 + 2);
        s.ipx = inventarioProduto(s.id, s.x);
        s.ipy = inventarioProduto(s.id, s.y);
        s.x1 = caixa(s.x, s.almox, s.a1, s.p1, k * 100 + 1, 10);
        s.x2 = caixa(s.x, s.almox, s.a1, s.p1, k * 100 + 2, 12);
        s.x3 = caixa(s.x, s.almox, s.a2, s.p2, k * 100 + 3, 5);
        s.x5 = caixa(s.x, s.almox, s.a2, QVariant(), k * 100 + 5, 4);
        s.y1 = caixa(s.y, s.almox, s.a2, QVariant(), k * 100 + 6, 7);
        s.z = caixa(s.x, s.almox, s.a4, p4, k * 100 + 4, 9);
        conta(s.ipx, s.x1, s.a1, s.p1, 1);
        conta(s.ipx, s.x3, s.a2, s.p2, 1);
        conta(s.ipx, s.x5, s.a2, QVariant(), 1);
        conta(s.ipy, s.y1, s.a2, QVariant(), 1);
        conta(s.ipx, s.z, s.a1, s.p1, 1);
        return s;
    }

    // The screen, opened as the detail form's finish button opens it.
    void tela(qlonglong id, const std::function<void(Tela&)>& action, bool visualizar = false)
    {
        abre(id, [&](TF_InventarioDetalhe& d) {
            seam->expectModal(QStringLiteral("F_FechamentoInventarioProduto"),
                              [&](QDialog& w) { action(static_cast<Tela&>(w)); });
            (visualizar ? d.SpB_VisualizarFechamento : d.b_finaliza)->click();
        });
    }

    // "code/volumes stock/volumes counted/difference" per line of the product
    // grid, sorted.
    std::string linhas(const db::Query& q, const char* diferenca = "DIFERENCA")
    {
        QStringList l;
        const auto v = [&](int r, const char* f) {
            return q.valueAt(r, q.fieldByName(QString::fromLatin1(f)).index());
        };
        for (int r = 0; r < q.recordCount(); ++r)
            l << QStringLiteral("%1/%2/%3/%4")
                     .arg(v(r, "SEQUENCIAL_PRODUTO").toLongLong() % 100)
                     .arg(v(r, "VOLUME_ESTOQUE").toDouble())
                     .arg(v(r, "VOLUME_CONTAGEM").toDouble())
                     .arg(v(r, diferenca).toString());
        std::sort(l.begin(), l.end());
        return l.join(QLatin1Char(' ')).toStdString();
    }
    qlonglong marcadas(qlonglong id, const QString& onde = QStringLiteral("true"))
    {
        return count(
            QStringLiteral("select count(*) from orvex_pcp.temp_contagem_endereco_pallet t where t.id_inventario = $1"
                           " and t.atualizar_conforme_contagem = 1 and ")
                + onde,
            {id});
    }
    static void clica(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    static void clicaAba(QTabBar* t, int i) { QTest::mouseClick(t, Qt::LeftButton, {}, t->tabRect(i).center()); }
    static void clicaRadio(Tela& t, int i) { clica(t.RdgTipoContagem->findChildren<QRadioButton*>().at(i)); }
    static void clicaMarca(ui::DataGrid& g, int row)
    {
        const QRect r = g.cellRect(row, g.columnByField(QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM"))->index());
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, r.center());
    }
    static int linhaDe(const db::Query& q, qlonglong produto, const char* campo = nullptr, const QVariant& valor = {})
    {
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.valueAt(r, q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).index()).toLongLong() == produto
                && (!campo || q.valueAt(r, q.fieldByName(QString::fromLatin1(campo)).index()) == valor))
                return r;
        return -1;
    }
};
