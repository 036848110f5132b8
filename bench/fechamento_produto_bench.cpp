// The closing by product, address or pallet over 200,000 boxes, one per
// pallet, at 2,000 addresses of one chamber, for a pallet-correction count
// that found 99% of them where they are (200,000 lines listed):
// - opening the screen (comparison fill, chambers, the product list, the grid
//   laid out and painted) against the fill and the two statements run bare;
// - marking every line (one set-based write, the list read again) against
//   one bare update of the same rows and the same reread.
#include "BenchBanco.h"

#include "db/Database.h"
#include "db/Query.h"
#include "inventory/closing/FechamentoProdutoSql.h"
#include "inventory/closing/TF_FechamentoInventarioProduto.h"

#include <QApplication>
#include <QPushButton>

namespace {

// Clears and reloads inventory 990002 in storeroom 9902. Box g stands on pallet g, and g % 2000
// picks both address and product: g = 1 gives address 99020002 and product 9910002, g = 2000 gives
// 99020001 and 9910001. Each address therefore holds 100 boxes of a single product. The count
// skips box numbers divisible by 100, which is 2,000 boxes and leaves 198,000 counted. Since 2000
// is a multiple of 100, the skipped ones fill 20 whole addresses, 99020001, 99020101 and so on,
// rather than being spread over all of them.
const char* const Dados = R"(
DELETE FROM orvex_pcp.temp_contagem_endereco_pallet WHERE id_inventario = 990002;
DELETE FROM orvex_pcp.inventario_contagem WHERE id_inventario_produto IN
    (SELECT id_inventario_produto FROM orvex_pcp.inventario_produto WHERE id_inventario = 990002);
DELETE FROM orvex_pcp.controle_contagem_inventario WHERE id_inventario = 990002;
DELETE FROM orvex_pcp.inventario_produto WHERE id_inventario = 990002;
DELETE FROM orvex_pcp.inventario_endereco WHERE id_inventario = 990002;
DELETE FROM orvex_pcp.inventario WHERE id_inventario = 990002;
DELETE FROM orvex_pcp.lote_entrada WHERE codigo_almoxarifado = 9902;
DELETE FROM orvex_pcp.pallet WHERE codigo_almoxarifado = 9902;
DELETE FROM orvex_mat.endereco_almoxarifado WHERE codigo_almoxarifado = 9902;
DELETE FROM orvex_ven.produto WHERE sequencial_produto BETWEEN 9910001 AND 9912000;
INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social) VALUES (99, 'Bench') ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (9902, 'Bench pallets', 99)
    ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.unidade_medida VALUES ('CX', 'Caixa') ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.material (codigo_material, descricao, aplicacao_direta) VALUES (99, 'Bench', 0)
    ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.camara (id_camara, codigo_camara, descricao) VALUES (990201, 9902, 'Câmara bench')
    ON CONFLICT DO NOTHING;
INSERT INTO orvex_pcp.operacao_inventario (codigo_operacao, descricao, tipo_operacao, realizar_contagem_pallet,
                                          realizar_contagem_endereco)
VALUES (9902, 'Bench correção de pallet', 'P', 1, 1) ON CONFLICT DO NOTHING;
INSERT INTO orvex_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, codigo_material)
SELECT 9910000 + g, 'P' || (9910000 + g), 'Produto ' || g, 'CX', 99 FROM generate_series(1, 2000) g;
INSERT INTO orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara)
SELECT 99020000 + g, 9902, g, 'R' || g, 990201 FROM generate_series(1, 2000) g;
INSERT INTO orvex_pcp.pallet (id_pallet, codigo_almoxarifado, id_endereco_almoxarifado)
SELECT 991000000 + g, 9902, 99020001 + g % 2000 FROM generate_series(1, 200000) g;
INSERT INTO orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, data_base_estoque, codigo_operacao)
VALUES (990002, current_date, 9902, 1, current_date - 1, 9902);
INSERT INTO orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada, data_liberacao, usuario_liberacao)
VALUES (990002, 1, now(), 'BENCH');
INSERT INTO orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario, codigo_almoxarifado,
                                          id_endereco_almoxarifado)
SELECT nextval('orvex_pcp.sq_inventario_endereco'), 990002, 9902, 99020000 + g FROM generate_series(1, 2000) g;
INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
SELECT nextval('orvex_pcp.sq_inventario_produto'), 990002, 9910000 + g FROM generate_series(1, 2000) g;
INSERT INTO orvex_pcp.lote_entrada (numero_caixa, sequencial_produto, codigo_empresa, codigo_almoxarifado,
                                    id_endereco_almoxarifado, id_pallet, data_producao, data_etiqueta, peso)
SELECT 99100000000 + g, 9910001 + g % 2000, 99, 9902, 99020001 + g % 2000, 991000000 + g, current_date - 10,
       now() - interval '1 day', 10 + g % 7
  FROM generate_series(1, 200000) g;
INSERT INTO orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem,
                                           id_endereco_almoxarifado, id_pallet)
SELECT ip.id_inventario_produto, l.id_lote_entrada, 1, l.id_endereco_almoxarifado, l.id_pallet
  FROM orvex_pcp.lote_entrada l
  JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = 990002 AND ip.sequencial_produto = l.sequencial_produto
 WHERE l.codigo_almoxarifado = 9902 AND l.numero_caixa % 100 <> 0;
ANALYZE orvex_pcp.lote_entrada;
ANALYZE orvex_pcp.pallet;
ANALYZE orvex_pcp.inventario_contagem;
ANALYZE orvex_pcp.inventario_produto;
)";

namespace sqlp = inventario::sql::fechamentoProduto;

// Runs one of the screen's list statements for inventory 990002, count 1, and walks its rows. The
// caller says through divergencia whether the statement has that parameter, while the chamber is
// detected from the text.
void abre(db::Database& database, const QString& sql, bool divergencia)
{
    db::Query q(&database);
    q.setSql(sql);
    q.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(990002);
    q.paramByName(QStringLiteral("NUMERO_CONTAGEM")).setAsInteger(1);
    // The search is case-sensitive, so the parameter has to be spelled in capitals in the
    // statement to be bound here.
    if (sql.contains(QLatin1String(":ID_CAMARA")))
        q.paramByName(QStringLiteral("ID_CAMARA")).setAsFloat(0);
    if (divergencia)
        q.paramByName(QStringLiteral("DIVERGENCIA")).setAsInteger(2);
    q.open();
    // Touches one column per row and drops the value, so the time covers going through the whole
    // result and not just opening it.
    for (int r = 0; r < q.recordCount(); ++r)
        q.valueAt(r, 0);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, which reads the variable as it is constructed; a platform
    // chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    db::Database database(QStringLiteral("Data_Base"));
    bench::abreBanco(database);
    // Loading is done once, before any clock starts, and both sides then work on the same rows.
    bench::executaScript(database, Dados);

    // The database's share of opening the screen. The fill goes first, and its parameters carry a
    // P_ prefix that the list statements don't use, which is why it is bound here and not through
    // abre().
    const auto bare = [&] {
        db::Query gera(&database);
        gera.setSql(sqlp::geraTempContagem());
        gera.paramByName(QStringLiteral("P_ID_INVENTARIO")).setAsFloat(990002);
        gera.paramByName(QStringLiteral("P_NUMERO_CONTAGEM")).setAsInteger(1);
        gera.execSQL();
        // The flag must agree with the statement: only the product list is given DIVERGENCIA.
        abre(database, sqlp::Q_Camaras(), false);
        abre(database, sqlp::Q_Contagem(), true);
    };
    // Each run pays for constructing, opening, painting and destroying a screen, so nothing is
    // carried over from the run before.
    const auto tela = [&] {
        TF_FechamentoInventarioProduto t(nullptr, 990002, nullptr);
        // Opened ahead of show(), so the first painting already has the inventory to work with.
        t.Q_InventarioProduto->open();
        t.resize(1280, 800);
        t.show();
        // Handles the queued show and paint events now; without it the grid's layout and painting
        // would escape the measurement.
        QCoreApplication::processEvents();
        t.hide();
    };
    bare(); // warm the server and the connection
    bench::report("fechamento_produto open (200k boxes, 200k lines)", bench::best(3, tela), bench::best(3, bare));

    // This screen stays open for the marking runs, and its own opening is left out of the figures.
    TF_FechamentoInventarioProduto t(nullptr, 990002, nullptr);
    t.Q_InventarioProduto->open();
    t.resize(1280, 800);
    t.show();
    QCoreApplication::processEvents();
    // Printed between the timings, to check that the list really has the 200,000 lines that the
    // labels claim.
    std::printf("  lines listed: %d\n", t.Q_Contagem->recordCount());
    // Alternating all / none, so that every run writes every row.
    bool todos = false;
    // The flag flips before the click, so the runs go all, none, all, none. An even number of runs
    // brings it back to false, and the bare update below then starts with all as well; an odd
    // number would give the two sides different sequences.
    const double marca = bench::best(4, [&] {
        todos = !todos;
        (todos ? t.b_SelecionarTodos : t.b_DesmarcarTodos)->click();
    });
    // Shares the flag with the clicks above and repeats their alternation with a single statement.
    const double update = bench::best(4, [&] {
        todos = !todos;
        // Here %1 becomes 1 or 0 by turns, while reenderecar is set to 0 both times. With only the
        // inventory in the WHERE, all its lines are written on every run.
        database.execute(
            QStringLiteral("UPDATE orvex_pcp.temp_contagem_endereco_pallet SET atualizar_conforme_contagem = %1,"
                           " reenderecar = 0 WHERE id_inventario = 990002")
                .arg(todos ? 1 : 0));
        // The screen reads its list again after marking, so the bare side must include the same
        // reread for the times to be comparable.
        abre(database, sqlp::Q_Contagem(), true);
    });
    bench::report("fechamento_produto mark all (200k lines, list reread)", marca, update);
    return 0;
}
