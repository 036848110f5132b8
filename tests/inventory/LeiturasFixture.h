#pragma once

#include "InventarioFixture.h"

// Label-read inventories: products by unit and material, boxes in stock,
// reads of the stations, released counts, and one inventory with every
// critique of the count closing.
class LeiturasFixture : public InventarioFixture {
protected:
    void SetUp() override
    {
        InventarioFixture::SetUp();
        admin(
            "insert into orvex_mat.unidade_medida values ('KG', 'Quilograma'), ('CX', 'Caixa') on conflict do nothing");
        admin("insert into orvex_mat.material (codigo_material, descricao, aplicacao_direta) values"
              " (1, 'Carnes', 0), (2, 'Embalagens', 1) on conflict do nothing");
    }

    qlonglong produtoDe(int k, const QString& unidade, int material)
    {
        const qlonglong seq = b * 100 + k;
        sudo(QStringLiteral("insert into orvex_ven.produto (sequencial_produto, codigo_produto, descricao,"
                            " codigo_unidade_medida, codigo_material) values ($1, $2, $3, $4, $5)"),
             {seq, QString::number(seq), QStringLiteral("Produto %1").arg(seq), unidade, material});
        return seq;
    }
    qlonglong caixa(qlonglong produto, qlonglong almox, int k, double peso)
    {
        const qlonglong id = lote(produto, almox, QVariant(), k);
        sudo(QStringLiteral("update orvex_pcp.lote_entrada set peso = $2 where id_lote_entrada = $1"), {id, peso});
        return scalar(QStringLiteral("select numero_caixa from orvex_pcp.lote_entrada where id_lote_entrada = $1"),
                      {id})
            .toLongLong();
    }
    void leitura(qlonglong inv, const QString& codbar, const QVariant& produto, double peso, int contagem = 1)
    {
        sudo(QStringLiteral(
                 "insert into orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto,"
                 " quantidade, peso, numero_contagem, maquina_leitura) values ($1, $2, $3, 1, $4, $5, 'EST01')"),
             {inv, codbar, produto, peso, contagem});
    }
    // A started inventory of storeroom k with count 1 released and every case:
    // A counted (2 of 3 boxes read), B without reads, C by weight read only by
    // its EAN, D direct application, E read but not in the inventory, and a
    // code that resolved to no product.
    struct Cenario {
        qlonglong almox = 0, id = 0, a = 0, bb = 0, c = 0, d = 0, e = 0;
    };
    Cenario cenario(int k, int contagensPrevistas = 1)
    {
        Cenario s;
        s.almox = almoxarifado(1, k);
        const qlonglong op = operacao(k);
        sudo(QStringLiteral("update orvex_pcp.operacao_inventario set numero_contagem = $2 where codigo_operacao = $1"),
             {op, contagensPrevistas});
        s.id = inventario(s.almox, op, 1);
        libera(s.id, 1);
        s.a = produtoDe(k * 10 + 1, QStringLiteral("CX"), 1);
        s.bb = produtoDe(k * 10 + 2, QStringLiteral("CX"), 1);
        s.c = produtoDe(k * 10 + 3, QStringLiteral("KG"), 1);
        s.d = produtoDe(k * 10 + 4, QStringLiteral("CX"), 2);
        s.e = produtoDe(k * 10 + 5, QStringLiteral("CX"), 1);
        for (qlonglong p : {s.a, s.bb, s.c, s.d})
            inventarioProduto(s.id, p);
        sudo(QStringLiteral("insert into orvex_ven.produto_ean (codigo_empresa, sequencial_produto, codigo_ean)"
                            " values (1, $1, $2)"),
             {s.c, QStringLiteral("78%1").arg(s.c)});
        const qlonglong a1 = caixa(s.a, s.almox, k * 100 + 1, 10);
        const qlonglong a2 = caixa(s.a, s.almox, k * 100 + 2, 11);
        caixa(s.a, s.almox, k * 100 + 3, 12);
        caixa(s.bb, s.almox, k * 100 + 4, 5);
        leitura(s.id, QString::number(a1), s.a, 10.5);
        leitura(s.id, QString::number(a2), s.a, 0);
        leitura(s.id, QStringLiteral("78%1").arg(s.c), s.c, 7);
        leitura(s.id, QStringLiteral("999"), s.e, 1);
        leitura(s.id, QStringLiteral("ABC"), QVariant(), 2);
        return s;
    }
};
