#pragma once

#include "db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// An inventory operation as a test wants it. The three blocking values
// (sector, block reason, release reason) are created when asked for.
struct OperacaoTeste {
    QString tipo = QStringLiteral("C");
    int pallet = 0;
    int endereco = 0;
    int contagens = 1;
    bool setor = false;
    bool motivoBloqueio = false;
    bool motivoDesbloqueio = false;
    QVariant enderecoProprio{};

    OperacaoTeste& comBloqueio()
    {
        setor = motivoBloqueio = motivoDesbloqueio = true;
        return *this;
    }
};

// A box (lote_entrada). Labelled diasEtiqueta days before the server's now.
struct CaixaTeste {
    QVariant endereco{};
    QVariant pallet{};
    double peso = 10;
    double quantidade = 1;
    int cancelado = 0;
    int expedido = 0;
    int bloqueado = 0;
    int diasEtiqueta = 10;
};

// Builds the rows a test needs, each with fresh keys (the suite database is
// shared by the cases of one run), and reads them back.
class Cenario {
public:
    explicit Cenario(db::Database& database);

    qlonglong chave();

    qlonglong empresa();
    qlonglong almoxarifado(qlonglong empresa = 0);
    // A chamber with the layout "C1-R01-C02-N3-A1": câmara 2/1, rua 5/2,
    // coluna 9/2, nível 13/1, apto 16/1.
    qlonglong camara(bool ativa = true);
    qlonglong endereco(qlonglong almoxarifado, qlonglong camara, const QString& descricao, bool ativo = true);
    qlonglong produto(const QString& unidade = QStringLiteral("CX"), bool aplicacaoDireta = false);
    qlonglong pallet(qlonglong almoxarifado, const QVariant& endereco = {});
    qlonglong caixa(qlonglong produto, qlonglong almoxarifado, const CaixaTeste& caixa = {});
    qlonglong numeroCaixa(qlonglong caixa);
    // A price of the cost table for the storeroom's company, valid since 30 days ago.
    void custo(qlonglong almoxarifado, qlonglong produto, double valor);
    qlonglong operacao(const OperacaoTeste& operacao);
    // A started inventory (situation 1) with count 1 released.
    qlonglong inventario(qlonglong almoxarifado, qlonglong operacao);
    qlonglong itemEndereco(qlonglong inventario, qlonglong endereco);
    qlonglong itemProduto(qlonglong inventario, qlonglong produto, int atualizar = 0);
    void libera(qlonglong inventario, int contagem);
    qlonglong contaPallet(qlonglong itemEndereco, int contagem, const QVariant& pallet, double volume, double peso);
    // A counted box; its product row in the inventory is created when missing.
    qlonglong conta(qlonglong inventario, qlonglong caixa, int contagem, const QVariant& endereco,
                    const QVariant& pallet = {}, const QVariant& contagemPallet = {});
    // A label read.
    void le(qlonglong inventario, const QString& codbar, const QVariant& produto, int contagem = 1, double peso = 0,
            double quantidade = 1);

    void exec(const QString& sql, const QVariantList& params = {});
    QVariant valor(const QString& sql, const QVariantList& params = {});
    // Every row as "col|col|...".
    QStringList linhas(const QString& sql, const QVariantList& params = {});
    // The server's message when the statement fails, "" when it succeeds.
    QString erro(const QString& sql, const QVariantList& params = {});

    // Whole rows of the boxes of these storerooms, in key order.
    QStringList retratoCaixas(const QList<qlonglong>& almoxarifados);
    // Balance per product of a storeroom from the live boxes: "produto|qtde|peso".
    QStringList saldoVivo(qlonglong almoxarifado);

    static QString lista(const QList<qlonglong>& chaves);

private:
    db::Database& m_db;
};
