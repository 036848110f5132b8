/*
 * Runs the count closing report of one inventory: the user picks the synthetic or analytic form
 * and then views, prints or exports it. View, print and export all pass through abreEscolhido(),
 * which binds the inventory, prepares the stock balance on the session and only then opens the
 * query that belongs to the chosen form. Two queries and two report layouts are made once in the
 * constructor and used again for each request. Just before printing, the header labels are filled
 * from the current row of the inventory query passed in, which must therefore stay open on that
 * row.
 */
#include "inventory/closing_report/TF_RelFechamentoContagemInventario.h"

#include "core/Convert.h"
#include "db/Query.h"
#include "forms/report/ReportViewer.h"
#include "forms/report/TF_Preview.h"
#include "inventory/closing_report/RelFechamentoContagemSql.h"
#include "inventory/closing_report/RelatorioFechamentoContagem.h"
#include "inventory/common/SaldoEstoque.h"
#include "inventory/common/Traducoes.h"
#include "report/Render.h"
#include "session/ServerRoutines.h"
#include "session/SessaoBanco.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace sql = inventario::sql::relfechamento;

namespace {

QImage logotipo(double codigoEmpresa)
{
    db::Query q;
    q.setDatabaseName(AliasSessao);
    q.setSql(sql::logotipoEmpresa());
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.open();
    QImage image;
    // With no row, a null logo or bytes that are no readable picture, the image stays null and is
    // returned that way.
    if (!q.isEmpty() && !q.fieldByName(QStringLiteral("LOGOTIPO")).isNull())
        image.loadFromData(q.fieldByName(QStringLiteral("LOGOTIPO")).asBytes());
    return image;
}

// The session's stock balance of the inventory's storeroom at its date, as the
// report compares with: prepared here, as another screen (a finish) may have
// left another balance on the connection.
void preparaSaldo(const db::Query& cabecalho)
{
    // Uses the same session alias as the report queries, because the balance it prepares belongs
    // to the session that reads it.
    db::Query q;
    q.setDatabaseName(AliasSessao);
    q.setSql(inventario::sql::preparaDados());
    inventario::preparaSaldo(q, cabecalho.fieldByName(QStringLiteral("DATA")).asDate(),
                             cabecalho.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat(),
                             cabecalho.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
}

// Makes a query without opening it. It belongs to dono and is deleted along with it.
db::Query* consulta(QObject* dono, const QString& nome, const QString& texto)
{
    auto* q = new db::Query(dono);
    q->setObjectName(nome);
    q->setDatabaseName(AliasSessao);
    q->setSql(texto);
    return q;
}

} // namespace

TF_RelFechamentoContagemInventario::TF_RelFechamentoContagemInventario(QWidget* owner, db::Query* inventario)
    : TF_Print_Form5(owner)
    , m_inventario(inventario)
{
    setObjectName(QStringLiteral("F_RelFechamentoContagemInventario"));
    setWindowTitle(QStringLiteral("Fechamento Inventário"));
    // Kept as a replaceable function; the default reads the logo from the database.
    LogotipoEmpresa = logotipo;

    rdgTipoRel = new QGroupBox(QStringLiteral("Tipo"), clientArea());
    rdgTipoRel->setObjectName(QStringLiteral("rdgTipoRel"));
    rdgTipoRelSintetico = new QRadioButton(QStringLiteral("Sintético"), rdgTipoRel);
    rdgTipoRelAnalitico = new QRadioButton(QStringLiteral("Analítico"), rdgTipoRel);
    rdgTipoRelItens = new QButtonGroup(rdgTipoRel);
    // The ids matter: TipoRel() returns them, and abreEscolhido() takes 1 as the analytic form.
    rdgTipoRelItens->addButton(rdgTipoRelSintetico, 0);
    rdgTipoRelItens->addButton(rdgTipoRelAnalitico, 1);
    rdgTipoRelSintetico->setChecked(true);
    auto* itens = new QHBoxLayout(rdgTipoRel);
    itens->addWidget(rdgTipoRelSintetico);
    itens->addWidget(rdgTipoRelAnalitico);
    itens->addStretch();
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(rdgTipoRel);
    layout->addStretch();

    B_Exportar->show();
    ui::connectGuarded(B_Exportar, &QToolButton::clicked, this, [this] { B_ExportarClick(); });

    qryRelFechamento = consulta(this, QStringLiteral("qryRelFechamento"), sql::qryRelFechamento());
    qryRelFechamentoSint = consulta(this, QStringLiteral("qryRelFechamentoSint"), sql::qryRelFechamentoSint());
    // Each report holds a plain pointer to its query. The queries are children of the window and
    // go in its base class destructor, after the reports, which are members, are already gone.
    ppReport1 = std::make_unique<RelatorioFechamentoContagem>(true, qryRelFechamento);
    ppReport2 = std::make_unique<RelatorioFechamentoContagem>(false, qryRelFechamentoSint);
    ppReport1->beforePrint = [this] { ppReport1BeforePrint(); };
    ppReport2->beforePrint = [this] { ppReport2BeforePrint(); };

    setClientSize(340, 130);
    // Comes last so that the widgets and captions created above are there to be translated.
    inventario::traduzJanela(this);
}

// Defined here, where the report class is complete, because the unique_ptr members need the full
// type to delete it.
TF_RelFechamentoContagemInventario::~TF_RelFechamentoContagemInventario() = default;

int TF_RelFechamentoContagemInventario::TipoRel() const
{
    return rdgTipoRelItens->checkedId();
}

// View and print share one path; Relatorio() tells them apart by the button passed on.
void TF_RelFechamentoContagemInventario::B_VisualizaClick(QObject* Sender)
{
    Relatorio(Sender);
}

void TF_RelFechamentoContagemInventario::B_ImprimeClick(QObject* Sender)
{
    Relatorio(Sender);
}

void TF_RelFechamentoContagemInventario::formatos(db::Query& q)
{
    // The export shows the report's columns under the report's captions; the
    // query's other fields (keys, case numbers) stay out.
    for (int c = 0; c < q.fieldCount(); ++c)
        q.field(c).visible = false;
    // Comparing with qryRelFechamento tells which form is being exported. Each field listed for
    // that form must exist in its query, as fieldByName is used without a test.
    for (const auto& [campo, titulo] : RelatorioFechamentoContagem::colunas(&q == qryRelFechamento)) {
        db::Field& f = q.fieldByName(campo);
        f.visible = true;
        f.displayLabel = titulo;
    }
    // The difference fields are formatted for both queries: the analytic one selects them too,
    // though its columns leave them hidden.
    for (const char* f : {"QUANTIDADE_CONTAGEM", "QUANTIDADE_DIFERENCA", "QUANTIDADE_SALDO"})
        q.fieldByName(QString::fromLatin1(f)).displayFormat = QStringLiteral(",00");
    for (const char* f : {"PESO_CONTAGEM", "PESO_DIFERENCA", "PESO_SALDO"})
        q.fieldByName(QString::fromLatin1(f)).displayFormat = QStringLiteral(",#0.00");
    // Looked up with findField because only the synthetic query returns the count number.
    if (db::Field* contagem = q.findField(QStringLiteral("NUMERO_CONTAGEM")))
        contagem->displayFormat = QStringLiteral("0");
}

// Returns the chosen query, open, with its report. The query is closed first, so each request
// reads the data anew, even when the form has not changed.
std::pair<db::Query*, RelatorioFechamentoContagem*> TF_RelFechamentoContagemInventario::abreEscolhido()
{
    const bool analitico = TipoRel() == 1;
    db::Query* q = analitico ? qryRelFechamento : qryRelFechamentoSint;
    RelatorioFechamentoContagem* r = analitico ? ppReport1.get() : ppReport2.get();
    q->close();
    q->paramByName(QStringLiteral("ID_INVENTARIO"))
        .setAsFloat(m_inventario->fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat());
    {
        ui::BusyCursor busy;
        // Must come before the open: the statement takes its balances from what was last prepared
        // on this session.
        preparaSaldo(*m_inventario);
        q->open();
    }
    formatos(*q);
    return {q, r};
}

void TF_RelFechamentoContagemInventario::Relatorio(QObject* botao)
{
    TF_Print_Form5::B_VisualizaClick(botao);
    const auto [q, r] = abreEscolhido();
    F_Preview = nullptr;
    std::unique_ptr<TF_Preview> preview;
    // Declared after preview and so run before it is destroyed: F_Preview is cleared on each way
    // out, including a cancelled printer choice or an exception, and is not left pointing to a
    // deleted window.
    const auto libera = qScopeGuard([&] { F_Preview = nullptr; });
    if (botao == B_Imprime) {
        std::shared_ptr<const report::Document> documento;
        {
            // The busy cursor ends with this block, before the printer dialog waits for the user.
            ui::BusyCursor busy;
            documento = r->generate();
        }
        QPrinter printer(QPrinter::HighResolution);
        // The pages are generated before the dialog opens because their number gives the range
        // offered; it is kept at 1 or more so that the range stays valid.
        printer.setFromTo(1, std::max(1, documento->pageCount()));
        if (!forms::escolheImpressora()(printer, this))
            return;
        ui::BusyCursor busy;
        report::print(*r, *documento, printer);
    } else {
        preview = std::make_unique<TF_Preview>(this);
        F_Preview = preview.get();
        F_Preview->Execute(r);
    }
}

void TF_RelFechamentoContagemInventario::B_ExportarClick()
{
    // Opened the same way as for printing, so the export has the same rows and the captions that
    // formatos() has just set.
    const auto [q, r] = abreEscolhido();
    exportar_relatorio(q, r, 0);
}

void TF_RelFechamentoContagemInventario::antesDeImprimir(RelatorioFechamentoContagem& relatorio)
{
    // The logo is asked for once per report object. The tag is set before the attempt, so a logo
    // that failed to load is not requested again on later prints.
    if (relatorio.ppImage1->visible && relatorio.ppImage1Tag == 0) {
        relatorio.ppImage1Tag = 1;
        try {
            if (LogotipoEmpresa)
                relatorio.ppImage1->image =
                    LogotipoEmpresa(m_inventario->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
        } catch (...) {
            relatorio.ppImage1->image = QImage(); // printed without the logo
        }
    }
    // The user name is kept for the window's life once it is known, and both reports share it. The
    // labels below are written anew on each print.
    if (m_usuario.isEmpty())
        m_usuario = UsuarioOracle();
    relatorio.ppLblUsuario->caption = m_usuario;
    relatorio.ppLblAlmoxarifado->caption = m_inventario->fieldByName(QStringLiteral("ALMOXARIFADO")).asString();
    relatorio.ppLblInventario->caption = m_inventario->fieldByName(QStringLiteral("ID_INVENTARIO")).asString();
    relatorio.ppLblDataInventario->caption = m_inventario->fieldByName(QStringLiteral("DATA")).asString();
}
