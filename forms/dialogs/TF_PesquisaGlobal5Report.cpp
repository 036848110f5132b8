/*
 * Extends the word-search dialog to return a list of values, from one row or from ticked rows,
 * with a filter on an active flag. Open copies the parameters into members first, because run
 * opens the query and queryOpened already needs them to find the flag and lay out the grid.
 * FormShow then starts a search at once, so the list first seen is filtered by the check boxes. On
 * OK, chosenValue gathers the values into m_resultado, which Open returns.
 */
#include "forms/dialogs/TF_PesquisaGlobal5Report.h"

#include "core/Convert.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "forms/dialogs/TF_PesquisaGlobal5.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor Selecionada(10, 36, 106);

// Falls back to padrao when the variant holds no number: an unset variant or "abc" gives padrao,
// while the text "3" gives 3.
int inteiro(const QVariant& v, int padrao)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : padrao;
}

} // namespace

WordSearchDialog::Options TF_PesquisaGlobal5Report::options()
{
    WordSearchDialog::Options o = TF_PesquisaGlobal5::options();
    o.objectName = QStringLiteral("F_PesquisaGlobal5Report");
    // With this off, run leaves a ROWID column in the column list; queryOpened likewise shows it
    // in the grid.
    o.hideRowId = false;
    return o;
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : WordSearchDialog(options(), parent)
{
    cxGrid1 = DBGrid1;
    B_Localiza = m_searchButton;

    // Ticks live only in the query's cache; nothing is ever written.
    m_semGravacao.insertSql = {QStringLiteral("/* somente em memória */")};
    m_semGravacao.modifySql = {QStringLiteral("/* somente em memória */")};
    m_semGravacao.deleteSql = {QStringLiteral("/* somente em memória */")};
    Query->setCachedUpdates(true);
    Query->setUpdateObject(&m_semGravacao);

    pnlAtivo = new QFrame(this);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto* ativo = new QHBoxLayout(pnlAtivo);
    ativo->setContentsMargins(4, 2, 4, 2);
    ativo->addWidget(chkAtivos);
    ativo->addWidget(chkInativos);
    ativo->addStretch(1);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    btnSelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), pnlMultiplasSelecao);
    btnSelecionarTodos->setObjectName(QStringLiteral("btnSelecionarTodos"));
    btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), pnlMultiplasSelecao);
    btnDesmarcarTodos->setObjectName(QStringLiteral("btnDesmarcarTodos"));
    btnInverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"), pnlMultiplasSelecao);
    btnInverterSelecao->setObjectName(QStringLiteral("btnInverterSelecao"));
    auto* multi = new QHBoxLayout(pnlMultiplasSelecao);
    multi->setContentsMargins(4, 2, 4, 2);
    for (QPushButton* b : {btnSelecionarTodos, btnDesmarcarTodos, btnInverterSelecao}) {
        // Push buttons in a QDialog are auto-default, so without this Return could press one of
        // them and change the ticks.
        b->setAutoDefault(false);
        multi->addWidget(b);
    }
    multi->addStretch(1);

    // Under the word-search panel, above the list.
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout())) {
        // Both panels go in at the grid's own position, so the one inserted last ends up on top.
        // With the grid at 2, the multi-select panel takes 2, then pnlAtivo takes 2 and pushes it
        // to 3, the grid to 4.
        const int at = outer->indexOf(DBGrid1);
        outer->insertWidget(at, pnlMultiplasSelecao);
        outer->insertWidget(at, pnlAtivo);
    }
    pnlAtivo->hide();
    pnlMultiplasSelecao->hide();

    ui::connectGuarded(chkAtivos, &QCheckBox::clicked, this, [this] { ativosClick(); });
    ui::connectGuarded(chkInativos, &QCheckBox::clicked, this, [this] { ativosClick(); });
    ui::connectGuarded(btnSelecionarTodos, &QPushButton::clicked, this, &TF_PesquisaGlobal5Report::SelecionarTodos);
    ui::connectGuarded(btnDesmarcarTodos, &QPushButton::clicked, this, &TF_PesquisaGlobal5Report::DesmarcarTodos);
    ui::connectGuarded(btnInverterSelecao, &QPushButton::clicked, this, &TF_PesquisaGlobal5Report::InverterSelecao);

    // The selection colours win over the flag, so an inactive row is not red while selected. Any
    // flag value whose text is not "1" counts as inactive here, a null included.
    DBGrid1->setRowStyler([this](int row, bool selected, ui::RowColors& colors) {
        if (selected) {
            colors.text = Qt::white;
            colors.background = Selecionada;
            return;
        }
        colors.text = Qt::black;
        if (!m_campoAtivo.isEmpty() && Query->isActive()) {
            const db::Field* f = Query->findField(m_campoAtivo);
            if (f && Query->valueAt(row, f->index()).toString() != QLatin1String("1"))
                colors.text = Qt::red;
        }
    });
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Each call sets its parameters again.
    const auto reset = qScopeGuard([this] { parametrosPesquisa = TParametrosPesquisa{}; });
    const TParametrosPesquisa p = parametrosPesquisa;
    m_multi = p.utilizaMultiplasSelecao;
    m_resultado.clear();
    m_campoAtivo.clear();
    QString ativo = p.nomeCampoAtivo.trimmed();
    // This is a loose test that also matches a name such as INATIVO. It does no harm, because
    // queryOpened shows the choice only when a field of exactly the requested name exists.
    if (ativo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        ativo = QStringLiteral("ATIVO");
    m_pedidoAtivo = ativo;
    pnlMultiplasSelecao->setVisible(m_multi);
    DBGrid1->setEditing(m_multi);

    std::optional<QStringList> out;
    // The list is assigned only after run has returned, so a failure inside leaves the result
    // empty. OK in multi-select mode with nothing ticked still returns a list, but one without
    // entries.
    ui::guard([&] {
        const QVariant ok = run(dialogs::searchLayout(p.Sql), inteiro(p.ResultField, 1), inteiro(p.DefaultField, 2),
                                inteiro(p.DefaultOperator, 3), dialogs::pgWordSearch);
        if (!ok.isNull())
            out = m_resultado;
    });
    return out;
}

// Runs after each open and rebuilds the grid every time, whether or not the fields changed, since
// the tick column and the extra flag column are added on top of the plain layout.
void TF_PesquisaGlobal5Report::queryOpened(bool)
{
    // The flag is a column of the result, whatever case the server gave it.
    m_campoAtivo.clear();
    if (!m_pedidoAtivo.isEmpty())
        for (int i = 0; i < Query->fieldCount(); ++i)
            if (Query->field(i).name().compare(m_pedidoAtivo, Qt::CaseInsensitive) == 0)
                m_campoAtivo = Query->field(i).name();
    pnlAtivo->setVisible(!m_campoAtivo.isEmpty());

    buildGridColumns(*DBGrid1, *Query, false);
    grdColunSelecionado = -1;
    // In multi-select mode column 0 is the tick column, so the data columns start at 1. The limit
    // of MaxDataColumns then shows columns 1 to 9 and hides the rest; without ticks it shows 0 to
    // 8.
    const int primeira = m_multi && DBGrid1->columnCount() > 0 ? 1 : 0;
    if (primeira == 1) {
        grdColunSelecionado = 0;
        DBGrid1->column(0).setCheckBox(QStringLiteral("1"), QStringLiteral("0")).setTitle(QStringLiteral(""));
        DBGrid1->column(0).setReadOnly(false).setWidth(28);
    }
    int listadas = 0;
    for (int i = primeira; i < DBGrid1->columnCount(); ++i) {
        if (i - primeira >= MaxDataColumns)
            DBGrid1->column(i).setVisible(false);
        if (DBGrid1->column(i).fieldName() != m_campoAtivo)
            ++listadas;
    }
    grdAtivo = -1;
    if (!m_campoAtivo.isEmpty()) {
        // The index is taken before the column is added, so it is the index of the new hidden
        // column at the end.
        grdAtivo = DBGrid1->columnCount();
        DBGrid1->addColumn(m_campoAtivo, m_campoAtivo).setVisible(false).setReadOnly(true);
    }
    // Replaces the setting made by buildGridColumns, because the tick column and the flag do not
    // count here as listed columns.
    DBGrid1->setAutoWidth(listadas <= 3);
}

void TF_PesquisaGlobal5Report::columnListFilled(int defaultField)
{
    // Goes backwards so that a removal does not shift the items still to be checked.
    for (int i = ComboBox1->count() - 1; i >= 0; --i) {
        const QString nome = ComboBox1->itemText(i);
        if ((m_multi && i == 0 && grdColunSelecionado == 0) || (!m_campoAtivo.isEmpty() && nome == m_campoAtivo))
            ComboBox1->removeItem(i);
    }
    // The default counts in the shortened list. With SEL, A and B in multi-select mode, SEL is
    // gone and a default of 2 selects B; a default out of range selects nothing.
    ComboBox1->setCurrentIndex(defaultField >= 1 && defaultField <= ComboBox1->count() ? defaultField - 1 : -1);
}

void TF_PesquisaGlobal5Report::FormShow()
{
    WordSearchDialog::FormShow();
    {
        // The boxes are reset on showing without sending signals; the one Search below then covers
        // both changes.
        const QSignalBlocker a(chkAtivos);
        const QSignalBlocker i(chkInativos);
        chkAtivos->setChecked(true);
        chkInativos->setChecked(false);
    }
    Search();
}

bool TF_PesquisaGlobal5Report::searchAllowed()
{
    // isHidden tells whether the panel itself was hidden, even while the dialog is not on screen
    // yet, which isVisible would not.
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::interaction().messageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                                     ui::DlgType::Information, ui::mbOk, this);
        return false;
    }
    return true;
}

QStringList TF_PesquisaGlobal5Report::extraConditions() const
{
    // Both boxes ticked means no restriction, so a condition is added only when exactly one is. It
    // starts with AND because it follows the WHERE line built by Search.
    if (pnlAtivo->isHidden() || m_campoAtivo.isEmpty() || chkAtivos->isChecked() == chkInativos->isChecked())
        return {};
    return {QStringLiteral("AND ") + db::quoteIdentifier(m_campoAtivo)
            + (chkAtivos->isChecked() ? QStringLiteral(" = 1") : QStringLiteral(" = 0"))};
}

// The returned true only tells Open that a choice was made; the values travel in m_resultado.
QVariant TF_PesquisaGlobal5Report::chosenValue(int resultField)
{
    m_resultado.clear();
    if (!m_multi) {
        // Without ticks the result column counts from the first field, so 1 reads field 0.
        m_resultado << core::varToStr(Query->field(resultField - 1).value());
    } else if (Query->recordCount() == 1) {
        // A single row is the choice, ticked or not.
        m_resultado << core::varToStr(Query->valueAt(0, resultField));
    } else {
        for (int row : DBGrid1->displayedRows())
            if (DBGrid1->isChecked(row, grdColunSelecionado))
                m_resultado << core::varToStr(Query->valueAt(row, resultField));
    }
    return true;
}

void TF_PesquisaGlobal5Report::DBGrid1DblClick()
{
    // OK collects ticked rows only, so the double-clicked row is ticked first; other ticks stay
    // and are returned with it.
    if (m_multi && grdColunSelecionado >= 0 && DBGrid1->focusedRecord() >= 0)
        DBGrid1->setChecked(DBGrid1->focusedRecord(), grdColunSelecionado, true);
    B_OKClick();
}

void TF_PesquisaGlobal5Report::marca(int modo)
{
    if (!m_multi || grdColunSelecionado < 0 || !Query->isActive() || Query->isEmpty())
        return;
    // Noted before the loop and focused again after it, so that ticking many rows leaves the user
    // on the same one.
    const int atual = Query->row();
    for (int row : DBGrid1->displayedRows())
        DBGrid1->setChecked(row, grdColunSelecionado,
                            modo == 2 ? !DBGrid1->isChecked(row, grdColunSelecionado) : modo == 1);
    if (atual >= 0)
        DBGrid1->setFocusedRecord(atual);
}

void TF_PesquisaGlobal5Report::SelecionarTodos()
{
    marca(1);
}

void TF_PesquisaGlobal5Report::DesmarcarTodos()
{
    marca(0);
}

void TF_PesquisaGlobal5Report::InverterSelecao()
{
    marca(2);
}

void TF_PesquisaGlobal5Report::ativosClick()
{
    Search();
}
