// The count closing screen over 200,000 label reads of 2,000 products:
// opening it (stock preparation, the four list queries, both grids laid out
// and painted) against the same statements run bare; and marking every line
// (one set-based write, then the main list reread) against one bare update
// of the same rows and the main list's statement.
#include "BenchCommon.h"

#include "db/Database.h"
#include "db/Query.h"
#include "inventory/FechamentoContagemSql.h"
#include "inventory/InventarioSql.h"
#include "inventory/TF_FechamentoContagemInventario.h"

#include <QApplication>
#include <QPushButton>

namespace {

const char* const Dados = R"(
DELETE FROM orvex_pcp.inventario_codbar WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.controle_contagem_inventario WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.inventario_produto WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.inventario WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.lote_entrada WHERE codigo_almoxarifado = 9901;
DELETE FROM orvex_ven.produto_ean WHERE sequencial_produto BETWEEN 9900001 AND 9902000;
DELETE FROM orvex_ven.produto WHERE sequencial_produto BETWEEN 9900001 AND 9902000;
INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social) VALUES (99, 'Bench') ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (9901, 'Bench', 99)
    ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.unidade_medida VALUES ('CX', 'Caixa'), ('KG', 'Quilograma') ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.material (codigo_material, descricao, aplicacao_direta) VALUES (99, 'Bench', 0)
    ON CONFLICT DO NOTHING;
INSERT INTO orvex_pcp.operacao_inventario (codigo_operacao, descricao, tipo_operacao) VALUES (9901, 'Bench', 'C')
    ON CONFLICT DO NOTHING;
INSERT INTO orvex_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, codigo_material)
SELECT 9900000 + g, 'B' || (9900000 + g), 'Produto ' || g, CASE WHEN g % 10 = 0 THEN 'KG' ELSE 'CX' END, 99
  FROM generate_series(1, 2000) g;
INSERT INTO orvex_ven.produto_ean (codigo_empresa, sequencial_produto, codigo_ean)
SELECT 99, 9900000 + g, '78' || g FROM generate_series(10, 2000, 10) g;
INSERT INTO orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, data_base_estoque, codigo_operacao)
VALUES (990001, current_date, 9901, 1, current_date - 1, 9901);
INSERT INTO orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada, data_liberacao, usuario_liberacao)
VALUES (990001, 1, now(), 'BENCH');
INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
SELECT nextval('orvex_pcp.sq_inventario_produto'), 990001, 9900000 + g FROM generate_series(1, 1990) g;
INSERT INTO orvex_pcp.lote_entrada (numero_caixa, sequencial_produto, codigo_empresa, codigo_almoxarifado, data_producao,
                                    data_etiqueta, peso)
SELECT 99000000000 + g, 9900001 + g % 2000, 99, 9901, current_date - 10, now() - interval '1 day', 10 + g % 7
  FROM generate_series(1, 200000) g;
INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso, numero_contagem)
SELECT 990001, CASE WHEN g % 997 = 0 THEN 'X' || g ELSE (99000000000 + g)::text END,
       CASE WHEN g % 997 = 0 THEN NULL ELSE 9900001 + g % 2000 END, 1, 10 + g % 7, 1
  FROM generate_series(1, 200000) g;
ANALYZE orvex_pcp.inventario_codbar;
ANALYZE orvex_pcp.lote_entrada;
ANALYZE orvex_pcp.inventario_produto;
)";

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(bench::conninfo())});
    database.open();
    for (const QString& sql : QString::fromUtf8(Dados).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!sql.trimmed().isEmpty())
            database.execute(sql);
    const QDate hoje = QDate::currentDate();

    const auto bare = [&] {
        db::Query prepara(&database);
        prepara.setSql(inventario::sql::preparaDados());
        for (const char* p : {"custo", "tabela_preco_estoque", "linha", "grupo_sif", "sequencial_produto"})
            prepara.paramByName(QString::fromLatin1(p)).setAsFloat(0);
        prepara.paramByName(QStringLiteral("data_base")).setAsDate(hoje);
        prepara.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(9901);
        prepara.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(99);
        prepara.execSQL();
        namespace f = inventario::sql::fechamento;
        for (const QString& sql : {f::qryFechamento(), f::qryFechamentoItem(), f::qryFechamentoFalhas(),
                                   f::qryFechamentoItemFalhas()}) {
            db::Query q(&database);
            q.setSql(sql);
            q.paramByName(QStringLiteral("id_inventario")).setAsFloat(990001);
            q.paramByName(QStringLiteral("numero_contagem")).setAsInteger(1);
            q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(99);
            q.open();
            for (int r = 0; r < q.recordCount(); ++r)
                q.valueAt(r, 0);
        }
    };
    const auto tela = [&] {
        TF_FechamentoContagemInventario t(nullptr, 990001);
        t.PreparaDados(hoje, 9901, 99);
        t.ModoFinalizar(true);
        t.resize(1280, 800);
        t.show();
        QCoreApplication::processEvents();
        t.hide();
    };
    bare(); // warm the server and the connection
    bench::report("fechamento_contagem open (200k reads, 2k products)", bench::best(3, tela), bench::best(3, bare));

    TF_FechamentoContagemInventario t(nullptr, 990001);
    t.PreparaDados(hoje, 9901, 99);
    t.ModoFinalizar(true);
    t.show();
    QCoreApplication::processEvents();
    const double marca = bench::best(3, [&] { t.b_SelecionarTodosEtqOV->click(); });
    const double update = bench::best(3, [&] {
        database.execute(QStringLiteral("UPDATE orvex_pcp.inventario_produto SET atualizar = 1 WHERE id_inventario = 990001"));
        db::Query q(&database);
        q.setSql(inventario::sql::fechamento::qryFechamento());
        q.paramByName(QStringLiteral("id_inventario")).setAsFloat(990001);
        q.paramByName(QStringLiteral("numero_contagem")).setAsInteger(1);
        q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(99);
        q.open();
    });
    bench::report("fechamento_contagem mark all (1,990 lines, list reread)", marca, update);
    return 0;
}
