/*
 * Provides the modal search dialog that its derived classes configure through Options and adapt
 * through virtual hooks. The run method opens the statement, fills the column and operator lists,
 * shows the dialog and reads the chosen value before the query closes. Search and
 * DBGrid1TitleClick both take the query's current lines, change them and reopen. An open leads
 * through QueryAfterOpen, which refreshes m_columns, the list of names and kinds that Search
 * accepts, and then lets queryOpened lay out the grid.
 */
#include "forms/dialogs/WordSearchDialog.h"

#include "core/Abort.h"
#include "db/Query.h"
#include "session/SessaoBanco.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"
#include "ui/ToolButton.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using dialogs::CaseMode;

namespace {

// Column widths from the titles and the first rows' texts, within bounds.
constexpr int MaxColumnWidth = 420;
constexpr int MinColumnWidth = 48;
// Limits the measuring work on a long result; a wider text further down does not widen its column.
constexpr int SampledRows = 200;
// Serves as the opening width and also as the lower bound in fitWidth.
constexpr int UsualWidth = 640;
constexpr int UsualHeight = 440;

} // namespace

WordSearchDialog::WordSearchDialog(const Options& options, QWidget* parent)
    : QDialog(parent)
    , m_options(options)
{
    setObjectName(options.objectName);
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(UsualWidth, UsualHeight);

    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(AliasSessao);
    // The hook reaches the virtual queryOpened, so a derived class sees its own version; no open
    // happens during construction.
    Query->afterOpen = [this] { QueryAfterOpen(); };

    // Tool bar.
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFrameShape(QFrame::StyledPanel);
    B_OK = ui::ToolButton::create(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), {}, QStringLiteral("ok"));
    B_Cancela = ui::ToolButton::create(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {},
                                       QStringLiteral("cancel"));
    m_searchButton = ui::ToolButton::create(ToolBar1, options.searchName, options.searchCaption, options.searchHint,
                                            QStringLiteral("find"));
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    bar->addWidget(B_OK);
    bar->addWidget(B_Cancela);
    bar->addWidget(m_searchButton);
    bar->addStretch(1);

    // Word-search panel.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox1->setMinimumContentsLength(14);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(options.operators);
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    auto* cases = new QButtonGroup(Panel1);
    cases->addButton(RadioMaiuscula);
    cases->addButton(RadioMinuscula);
    cases->addButton(RadioIdentico);

    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->setSpacing(4);
    panel->addWidget(Word_Search);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(6);
    choices->addWidget(ComboBox1);
    choices->addWidget(ComboBox2);
    choices->addSpacing(8);
    choices->addWidget(RadioMaiuscula);
    choices->addWidget(RadioMinuscula);
    choices->addWidget(RadioIdentico);
    choices->addStretch(1);
    panel->addLayout(choices);

    // The list.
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

    setTabOrder(Word_Search, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1->view());

    // Menus.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Localizar1 = PopupMenu1->addAction(options.searchCaption);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_F3));
    Localizar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Localizar1);
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Return is bound twice, here to OK within the grid and further down to the search within
    // Word_Search. The narrow contexts keep the two from clashing; a window-wide one would make
    // the key ambiguous.
    OK1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGrid1->addAction(OK1);
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    Cancela1->setShortcutContext(Qt::WindowShortcut);
    addAction(Cancela1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar2 = PopupMenu2->addAction(QString(options.searchCaption).remove(QLatin1Char('&')));
    Localizar2->setObjectName(QStringLiteral("Localizar2"));
    Localizar2->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Localizar2->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->addAction(Localizar2);

    ui::connectGuarded(B_OK, &QToolButton::clicked, this, &WordSearchDialog::B_OKClick);
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, &WordSearchDialog::B_CancelaClick);
    ui::connectGuarded(m_searchButton, &QToolButton::clicked, this, &WordSearchDialog::Search);
    ui::connectGuarded(Localizar1, &QAction::triggered, this, &WordSearchDialog::Localizar1Click);
    ui::connectGuarded(Localizar2, &QAction::triggered, this, &WordSearchDialog::Localizar1Click);
    ui::connectGuarded(OK1, &QAction::triggered, this, &WordSearchDialog::B_OKClick);
    ui::connectGuarded(Cancela1, &QAction::triggered, this, &WordSearchDialog::B_CancelaClick);
    ui::connectGuarded(Word_Search, &QLineEdit::textChanged, this, &WordSearchDialog::Word_SearchChange);
    // Goes through the virtual method, so that a derived class can act on the row before OK.
    ui::connectGuarded(DBGrid1, &ui::DataGrid::doubleClicked, this, [this](int) { DBGrid1DblClick(); });
    // After the grid's own handler, which flips the header's indicator.
    ui::connectGuarded(DBGrid1->view()->header(), &QHeaderView::sectionClicked, this,
                       &WordSearchDialog::DBGrid1TitleClick);
    ui::connectGuarded(DBGrid1->view(), &QWidget::customContextMenuRequested, this,
                       [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->view()->viewport()->mapToGlobal(p)); });
    ui::connectGuarded(Word_Search, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The search on top of the usual editing commands.
        QMenu* menu = Word_Search->createStandardContextMenu();
        // The caller owns the menu that Qt creates here, so it has to delete itself on closing.
        // Localizar2 belongs to PopupMenu2 and outlives it.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Inserted before the first command, the search becomes entry 0 and the old first command
        // entry 1, which is where the separator goes.
        menu->insertAction(menu->actions().value(0), Localizar2);
        menu->insertSeparator(menu->actions().value(1));
        menu->popup(Word_Search->mapToGlobal(p));
    });
    // Sets the button's first state, as an empty box has sent no textChanged yet.
    Word_SearchChange();
}

CaseMode WordSearchDialog::caseMode() const
{
    if (RadioMinuscula->isChecked())
        return CaseMode::Minusculas;
    if (RadioIdentico->isChecked())
        return CaseMode::Identico;
    return CaseMode::Maiusculas;
}

// Opens before touching the lists, because ComboBox1 is filled from m_columns and those are set
// during the open. The typed text and the letter-case choice are not reset, so they carry over
// from the last call on the same object.
QVariant WordSearchDialog::run(const QStringList& lines, int resultField, int defaultField, int defaultOperator,
                               dialogs::pgStyle style)
{
    // The query is closed between calls, whatever happens.
    struct Closer {
        // The returned value is built before this object is destroyed, so chosenValue still reads
        // an open query. The destructor swallows exceptions because one leaving it, above all
        // while another is under way, would end the program.
        db::Query* query;
        ~Closer()
        {
            try {
                query->close();
            } catch (...) {
            }
        }
    } closer{Query};

    Query->close();
    Query->setSql(lines);
    Query->open();

    const bool wordSearch = style == dialogs::pgWordSearch;
    m_searchButton->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    // The shortcuts have to go as well as the panel, or F3 would still search in a dialog that
    // offers no word search.
    Localizar1->setEnabled(wordSearch);
    Localizar2->setEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        for (const Column& c : m_columns)
            ComboBox1->addItem(c.name);
        // Positions count from 1: with three columns, 2 selects index 1, while 5 or 0 selects
        // nothing, and Search then aborts until the user picks a column.
        ComboBox1->setCurrentIndex(defaultField - 1 < ComboBox1->count() ? defaultField - 1 : -1);
        if (m_options.hideRowId) {
            // The preselected column stays selected when ROWID goes before it.
            const QString chosen = ComboBox1->currentText();
            for (int i = ComboBox1->count() - 1; i >= 0; --i)
                if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID"))
                    ComboBox1->removeItem(i);
            // If ROWID itself was the preselected column, findText gives -1 and the first
            // remaining column is taken.
            if (ComboBox1->currentIndex() >= 0 && ComboBox1->currentText() != chosen)
                ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findText(chosen)));
        }
        // Comes last for this list, so an override can drop items and set the selection anew.
        columnListFilled(defaultField);
        ComboBox2->setCurrentIndex(defaultOperator - 1 < ComboBox2->count() ? defaultOperator - 1 : -1);
    }
    // FormShow reads this while showModal runs, so it must be set before.
    m_tag = wordSearch ? 1 : 0;
    Word_SearchChange();
    fitWidth(*this, *DBGrid1);

    const int result = ui::interaction().showModal(this);
    // A search that failed may have left the query closed, and OK on an empty list has no row;
    // both end as null, just like a cancel.
    if (result != ui::mrOk || !Query->isActive() || Query->isEmpty())
        return {};
    return chosenValue(resultField);
}

QVariant WordSearchDialog::chosenValue(int resultField)
{
    // Reads the query's current row; resultField counts from 1, so 2 reads field(1).
    return Query->field(resultField - 1).value();
}

void WordSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt does not support exceptions passing through its event delivery, so the call is wrapped.
    ui::guard([this] { FormShow(); });
}

void WordSearchDialog::FormShow()
{
    if (m_tag == 1 && Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) {
        Word_Search->setFocus();
        // Text left from the previous call is selected, so typing replaces it.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void WordSearchDialog::B_OKClick()
{
    done(ui::mrOk);
}

void WordSearchDialog::B_CancelaClick()
{
    done(ui::mrCancel);
}

void WordSearchDialog::Word_SearchChange()
{
    m_searchButton->setEnabled(!m_options.searchNeedsText || !Word_Search->text().isEmpty());
}

// Matches the name exactly, case included, and gives null when nothing is selected. The pointer
// leads into m_columns, which the next open replaces, so it must not be used after that.
const WordSearchDialog::Column* WordSearchDialog::findColumn(const QString& name) const
{
    for (const Column& c : m_columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Rebuilds the statement around one condition and reopens it. Column and operator become part of
// the SQL text, whereas the typed text goes in as a parameter value.
void WordSearchDialog::Search()
{
    ui::BusyCursor busy;
    // Only a column of the statement and a known operator reach the SQL.
    const Column* column = findColumn(ComboBox1->currentText());
    const QString op = ComboBox2->currentText();
    if (!column || !dialogs::isSearchOperator(op))
        core::abort();
    // A refusal returns quietly and leaves the statement and the list as they were.
    if (!searchAllowed())
        return;
    const CaseMode mode = caseMode();
    const dialogs::SearchPredicate predicate =
        dialogs::searchPredicate(op, dialogs::searchValue(Word_Search->text(), mode));
    const QString condition = QStringLiteral("WHERE ") + dialogs::searchColumn(column->name, column->kind, mode)
        + QLatin1Char(' ') + predicate.sql;
    // Starts from the query's present lines, not from those given to run, so withCondition may
    // receive a statement that already carries the last search's condition and a title click's
    // order.
    const QStringList lines = dialogs::withCondition(Query->sql(), QStringList{condition} + extraConditions());
    Query->close();
    Query->setSql(lines);
    // The parameter belongs to the new statement, so it is bound after setSql and before open.
    Query->paramByName(dialogs::WordSearchParam).setAsString(predicate.value);
    Query->open();
    // Going through the button takes the same path as a user's OK. The dialog may therefore be
    // closed when Search returns, and callers must allow for that.
    if (m_options.singleRowShortcut && Query->recordCount() == 1) {
        B_OK->click();
        return;
    }
    if (Query->recordCount() > 1)
        Query->first();
}

void WordSearchDialog::Localizar1Click()
{
    Search();
    // A single hit may have closed the dialog inside Search, and then there is no list to focus.
    if (isVisible())
        DBGrid1->setFocus();
}

void WordSearchDialog::DBGrid1TitleClick(int column)
{
    if (column < 0 || column >= DBGrid1->columnCount())
        return;
    ui::BusyCursor busy;
    const QString field = DBGrid1->column(column).fieldName();
    const QStringList lines = dialogs::withOrder(Query->sql(), field);
    Query->close();
    Query->setSql(lines);
    Query->open();
    // The click has already flipped the header's indicator, so the ascending mark is set
    // explicitly, and only after the open, which may have rebuilt the columns.
    DBGrid1->setSortOrder(column, ui::SortOrder::Ascending);
}

void WordSearchDialog::QueryAfterOpen()
{
    std::vector<Column> columns;
    columns.reserve(static_cast<size_t>(Query->fieldCount()));
    for (int i = 0; i < Query->fieldCount(); ++i)
        columns.push_back({Query->field(i).name(), Query->field(i).kind()});
    // The four-iterator form also compares the lengths, so a result with an added or missing field
    // counts as changed. A field whose kind alone differs does too.
    const bool same = std::equal(columns.begin(), columns.end(), m_columns.begin(), m_columns.end(),
                                 [](const Column& a, const Column& b) { return a.name == b.name && a.kind == b.kind; });
    // Replaced before the hook is called, because queryOpened compares the grid with the new list.
    m_columns = std::move(columns);
    queryOpened(!same);
}

void WordSearchDialog::queryOpened(bool fieldsChanged)
{
    // An unchanged result keeps its columns, so a search or a new order does not reset widths.
    if (fieldsChanged || DBGrid1->columnCount() != static_cast<int>(m_columns.size()))
        buildGridColumns(*DBGrid1, *Query, m_options.hideRowId);
}

void WordSearchDialog::fitWidth(QDialog& dialog, const ui::DataGrid& grid)
{
    int columns = 0;
    for (int i = 0; i < grid.columnCount(); ++i)
        if (grid.column(i).isVisible())
            columns += grid.column(i).width();
    const QTreeView* view = grid.view();
    // Room for the scroll bar and both frame edges, plus a small margin, so that the columns fit
    // without scrolling sideways.
    const int chrome = view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth() + 8;
    int widest = UsualWidth;
    // On a screen 1920 wide the limit is 1728. The max keeps it from falling below UsualWidth on a
    // small screen, since std::clamp needs its lower bound not to exceed the upper one.
    if (const QScreen* screen = dialog.screen())
        widest = std::max(UsualWidth, screen->availableGeometry().width() * 9 / 10);
    const int width = grid.autoWidth() ? UsualWidth : std::clamp(columns + chrome, UsualWidth, widest);
    dialog.resize(width, dialog.height());
}

void WordSearchDialog::buildGridColumns(ui::DataGrid& grid, const db::Query& query, bool hideRowId)
{
    // The old columns go first, so that the new ones are not appended to those of an earlier
    // result.
    grid.master().clear();
    const QFontMetrics cells(grid.view()->font());
    const QFontMetrics titles(grid.view()->header()->font());
    const int rows = std::min(query.recordCount(), SampledRows);
    int shown = 0;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const db::Field& f = query.field(i);
        // A title 50 wide asks for 78 and a widest sampled text of 120 for 136, so the column gets
        // 136. A text of 600 asks for 616 and is cut to MaxColumnWidth, 420.
        int width = titles.horizontalAdvance(f.name()) + 28;
        for (int r = 0; r < rows; ++r)
            width = std::max(width, cells.horizontalAdvance(f.formatValue(query.valueAt(r, i))) + 16);
        ui::GridColumn& c = grid.addColumn(f.name(), f.name(), std::clamp(width, MinColumnWidth, MaxColumnWidth));
        c.setReadOnly(true);
        // The hidden column stays in the grid, so grid and field indexes still agree, but it does
        // not count as shown.
        if (hideRowId && f.name().toUpper() == QLatin1String("ROWID"))
            c.setVisible(false);
        else
            ++shown;
    }
    // A short list fills the width; a wide one keeps its content widths.
    grid.setAutoWidth(shown <= 3);
}
