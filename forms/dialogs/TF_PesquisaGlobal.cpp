/*
 * Runs a modal search over a statement the caller has already put into Query and hands back one
 * column of the picked row. Open binds the word parameter, opens the query, shows the dialog and
 * copies the chosen row into Results before closing, so GetResults still answers afterwards. A
 * word search rebinds the parameter and reopens the same text, while a title click rewrites the
 * text itself. After an open, QueryAfterOpen keeps the grid's columns in step with the result.
 */
#include "forms/dialogs/TF_PesquisaGlobal.h"

#include "core/Abort.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "forms/dialogs/WordSearchDialog.h"
#include "session/SessaoBanco.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"
#include "ui/ToolButton.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString WordSearchName = QStringLiteral("WordSearch");
// The SQL comment in the suffix is a marker for this code: orderedStatement looks for the column
// followed by AscSuffix to see that the last click sorted ascending, and DBGrid1TitleClick reads
// the direction from the end of the text. The two suffixes must stay different.
const QString AscSuffix = QStringLiteral(" ASC /* ORDER ASC */");
const QString DescSuffix = QStringLiteral(" DESC /* ORDER DESC */");

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(640, 440);

    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(AliasSessao);
    Query->afterOpen = [this] { QueryAfterOpen(); };

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFrameShape(QFrame::StyledPanel);
    B_OK = ui::ToolButton::create(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), {}, QStringLiteral("ok"));
    B_Cancela = ui::ToolButton::create(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {},
                                       QStringLiteral("cancel"));
    B_Pesquisa = ui::ToolButton::create(ToolBar1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), {},
                                        QStringLiteral("find"));
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    bar->addWidget(B_OK);
    bar->addWidget(B_Cancela);
    bar->addWidget(B_Pesquisa);
    bar->addStretch(1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioConteudo = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioConteudo->setObjectName(QStringLiteral("RadioConteudo"));
    RadioConteudo->setChecked(true);
    RadioIniciado = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioIniciado->setObjectName(QStringLiteral("RadioIniciado"));
    RadioFinalizado = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioFinalizado->setObjectName(QStringLiteral("RadioFinalizado"));
    auto* modes = new QButtonGroup(Panel1);
    modes->addButton(RadioConteudo);
    modes->addButton(RadioIniciado);
    modes->addButton(RadioFinalizado);
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->setSpacing(6);
    panel->addWidget(Word_Search, 1);
    panel->addWidget(RadioConteudo);
    panel->addWidget(RadioIniciado);
    panel->addWidget(RadioFinalizado);

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Query);
    DBGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(ToolBar1);
    outer->addWidget(Panel1);
    outer->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Pesquisar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    Pesquisar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Pesquisar1);
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Return means OK inside the grid only; in Word_Search it stays free for returnPressed, which
    // starts a search instead.
    OK1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGrid1->addAction(OK1);
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    Cancela1->setShortcutContext(Qt::WindowShortcut);
    addAction(Cancela1);

    ui::connectGuarded(B_OK, &QToolButton::clicked, this, &TF_PesquisaGlobal::B_OKClick);
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, &TF_PesquisaGlobal::B_CancelaClick);
    ui::connectGuarded(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaGlobal::B_PesquisaClick);
    // F3 also moves the focus to the list, so the arrow keys and Return work on the rows at once;
    // the button and Return in Word_Search do not.
    ui::connectGuarded(Pesquisar1, &QAction::triggered, this, [this] {
        B_PesquisaClick();
        DBGrid1->setFocus();
    });
    ui::connectGuarded(OK1, &QAction::triggered, this, &TF_PesquisaGlobal::B_OKClick);
    ui::connectGuarded(Cancela1, &QAction::triggered, this, &TF_PesquisaGlobal::B_CancelaClick);
    ui::connectGuarded(Word_Search, &QLineEdit::returnPressed, this, &TF_PesquisaGlobal::B_PesquisaClick);
    ui::connectGuarded(DBGrid1, &ui::DataGrid::doubleClicked, this, &TF_PesquisaGlobal::B_OKClick);
    // After the grid's own handler, which flips the header's indicator.
    ui::connectGuarded(DBGrid1->view()->header(), &QHeaderView::sectionClicked, this,
                       &TF_PesquisaGlobal::DBGrid1TitleClick);
    ui::connectGuarded(DBGrid1->view(), &QWidget::customContextMenuRequested, this,
                       [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->view()->viewport()->mapToGlobal(p)); });
}

QVariant TF_PesquisaGlobal::Open()
{
    Results.clear();
    // F3 is switched off along with the button, since B_PesquisaClick binds a parameter that a
    // statement without the word search need not have.
    Pesquisar1->setEnabled(WordSearch);
    B_Pesquisa->setVisible(WordSearch);
    Panel1->setVisible(WordSearch);
    // The box is emptied, but the checked mode stays from the last call. With "Conteúdo" the bound
    // value is then "%%", with the other two modes "%"; in a LIKE both match every text that is
    // not null.
    Word_Search->clear();
    if (WordSearch)
        Query->paramByName(WordSearchName).setAsString(wordSearchValue(Word_Search->text()));
    reopen();
    WordSearchDialog::fitWidth(*this, *DBGrid1);

    const int result = ui::interaction().showModal(this);
    QVariant chosen;
    // OK on an empty list, or on a query left closed, ends like a cancel: the result is null and
    // Results stays empty.
    if (result == ui::mrOk && Query->isActive() && !Query->isEmpty()) {
        for (int i = 0; i < Query->fieldCount(); ++i)
            Results << Query->field(i).value();
        // ResultField counts from 1 and fields from 0, so 3 reads field(2). It must lie within the
        // statement's columns, as it is not checked here.
        chosen = Query->field(ResultField - 1).value();
    }
    Query->close();
    return chosen;
}

// Reads the copy made by Open, not the query, which is closed by then. Index 1 is the first
// column; 0 or an index past the last column gives null.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= Results.size() ? Results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guard([this] { FormShow(); });
}

void TF_PesquisaGlobal::FormShow()
{
    if (WordSearch && Word_Search->isVisibleTo(this))
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal::B_OKClick()
{
    done(ui::mrOk);
}

void TF_PesquisaGlobal::B_CancelaClick()
{
    done(ui::mrCancel);
}

// Typing " abc " binds "ABC%" for "Iniciado por", "%ABC" for "Finalizado por" and "%ABC%"
// otherwise. As the value is upper case, the caller's statement has to compare it with upper-case
// data. A % typed by the user is passed on as it stands.
QString TF_PesquisaGlobal::wordSearchValue(const QString& text) const
{
    const QString v = text.trimmed().toUpper();
    if (RadioIniciado->isChecked())
        return v + QLatin1Char('%');
    if (RadioFinalizado->isChecked())
        return QLatin1Char('%') + v;
    return QLatin1Char('%') + v + QLatin1Char('%');
}

// Only the parameter value changes here, so an order chosen by a title click survives a new
// search.
void TF_PesquisaGlobal::B_PesquisaClick()
{
    ui::BusyCursor busy;
    Query->paramByName(WordSearchName).setAsString(wordSearchValue(Word_Search->text()));
    reopen();
}

void TF_PesquisaGlobal::reopen()
{
    Query->close();
    Query->open();
}

// Cuts the old ordering off and appends a new one. For "select A, B from T where A > 1 order by
// A", a click on B keeps the text up to "A > 1" and adds an order by B with AscSuffix; a second
// click on B finds that mark and adds DescSuffix instead.
QString TF_PesquisaGlobal::orderedStatement(const QString& statement, const QString& fieldName)
{
    static const QRegularExpression whereWord(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderWords(QStringLiteral("\\border\\s+by\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch where = whereWord.match(statement);
    const qsizetype whereAt = where.hasMatch() ? where.capturedStart() : -1;
    // The search for "order by" starts at the first where, or at the beginning when there is none,
    // so orderAt can never lie before whereAt and the length taken below is not negative.
    const QRegularExpressionMatch order = orderWords.match(statement, std::max<qsizetype>(whereAt, 0));
    const qsizetype orderAt = order.hasMatch() ? order.capturedStart() : statement.size();

    QString next = statement.left(whereAt >= 0 ? whereAt : orderAt).trimmed();
    if (whereAt >= 0)
        next += QStringLiteral(" where ") + statement.mid(where.capturedEnd(), orderAt - where.capturedEnd()).trimmed();
    const QString column = db::quoteIdentifier(fieldName);
    // Only an ascending mark on this same column leads to descending. Another column, or a
    // descending mark, starts again at ascending.
    const bool ascending = statement.contains(column + AscSuffix, Qt::CaseInsensitive);
    return next + QStringLiteral(" order by ") + column + (ascending ? DescSuffix : AscSuffix);
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column)
{
    if (column < 0 || column >= DBGrid1->columnCount())
        return;
    ui::BusyCursor busy;
    // Kept before anything is changed, so that a statement the server rejects can be replaced by
    // the one that last worked.
    const QStringList previous = Query->sql();
    const QString next = orderedStatement(Query->sqlText(), DBGrid1->column(column).fieldName());
    try {
        Query->close();
        Query->setSql(next);
        Query->open();
    } catch (const core::Abort&) {
        throw;
    } catch (const std::exception&) {
        ui::interaction().messageBox(QStringLiteral("Erro no filtro!"), QStringLiteral(".:: Advertência ::."),
                                     ui::MsgIcon::Warning, ui::MsgButtons::Ok, this);
        Query->close();
        Query->setSql(previous);
        Query->open();
        // The old list is back by now; aborting skips setSortOrder, which would otherwise mark the
        // column as sorted although the order failed.
        core::abort();
    }
    // The direction comes from the suffix that orderedStatement puts last. This runs after the
    // open because QueryAfterOpen may rebuild the columns.
    DBGrid1->setSortOrder(column, next.endsWith(AscSuffix) ? ui::SortOrder::Ascending : ui::SortOrder::Descending);
}

void TF_PesquisaGlobal::QueryAfterOpen()
{
    const QStringList names = Query->fieldNames();
    // A search or a new order returns the same fields, so the columns and their widths are kept; a
    // different statement in the next call gives other names and a rebuild.
    if (names != m_columns || DBGrid1->columnCount() != names.size()) {
        WordSearchDialog::buildGridColumns(*DBGrid1, *Query, false);
        m_columns = names;
    }
}
