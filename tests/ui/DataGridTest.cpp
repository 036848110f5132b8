// The data grid over real queries: columns and formats, check-box columns,
// footers and group footers, grouping, master-detail, header clicks, focus,
// keys, colours, editing and a large query.
#include "GridFixture.h"

#include "core/Abort.h"
#include "core/Convert.h"
#include "core/FormatFloat.h"

#include "ui/DataSource.h"

#include <QDialog>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

// These values index the grid's columns, so their order must match the addColumn calls in
// columns(). A column put in the middle of one list and not the other would shift the checks after
// it. The enum is unscoped because the grid takes plain int column numbers. Tests that add their
// own columns use literal numbers instead.
enum Col { Id, Camara, Codigo, Descricao, Volume, Peso, Atualizar, Marca, Data };

// A null QString becomes the bare word null, while an empty one that is not null becomes ''. The
// grouping test passes QString() to get a row whose camara is NULL in the table.
QString lit(const QString& s)
{
    return s.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace

// Base for the tests that share the t_item table. A test inserts rows with item(), wires the grid
// to items() and columns(), opens the query, and calls showForm() where it needs geometry,
// painting or input. Afterwards it compares what the grid says with the query's state and, through
// dbValue(), with what reached the table.
class DataGridTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // A temporary table is visible only in the session that made it, so exec, query and scalar
        // have to share one connection. The text column atualizar and the numeric column marca
        // give the check-box tests one field of each kind. The primary key is what lets a later
        // test provoke a refused update.
        exec("create temp table t_item (id int primary key, camara text, codigo text, descricao text,"
             " volume numeric, peso numeric, atualizar varchar(1), marca numeric, data date)");
    }

    // Inserts one row. The description is built from the code, so "P1" gives 'Produto P1', and the
    // date is the same for all rows. The defaults "0" and 0 leave both check-box fields unchecked.
    void item(int id, const QString& camara, const QString& codigo, double volume = 0, double peso = 0,
              const QString& atualizar = QStringLiteral("0"), int marca = 0)
    {
        // Each arg() call fills the lowest markers still left, so the calls must stay in the order
        // of the columns. The three texts go in by a single call, which keeps a percent sign in
        // one of them from being taken for the marker of the next.
        exec(QStringLiteral("insert into t_item values (%1, %2, %3, %4, %5, %6, %7, %8, date '2026-03-01')")
                 .arg(id)
                 .arg(lit(camara), lit(codigo), lit(QStringLiteral("Produto ") + codigo))
                 .arg(volume)
                 .arg(peso)
                 .arg(lit(atualizar))
                 .arg(marca));
    }

    // Tests name rows by their position in the result, so the order has to be fixed. With ids 1,
    // 2, 3... ordered by id, the record with id n is row n - 1. The caller opens the query itself,
    // usually after the grid has been set up.
    db::Query& items(const QString& orderBy = QStringLiteral("id"))
    {
        return query(QStringLiteral("select id, camara, codigo, descricao, volume, peso, atualizar, marca, data"
                                    " from t_item order by ")
                     + orderBy);
    }

    // The grid's columns in the query's order.
    void columns()
    {
        // The field names are upper case while PostgreSQL returns unquoted names in lower case, so
        // finding a field must not depend on case. Some of the widths matter: the band test
        // expects the 60 given to ATUALIZAR.
        grid->addColumn("ID", "Id", 40);
        grid->addColumn("CAMARA", "Câmara", 70);
        grid->addColumn("CODIGO", "Código", 60);
        grid->addColumn("DESCRICAO", "Descrição", 140);
        grid->addColumn("VOLUME", "Volumes", 70);
        grid->addColumn("PESO", "Peso", 80);
        grid->addColumn("ATUALIZAR", "Atualizar", 60);
        grid->addColumn("MARCA", "Marca", 50);
        grid->addColumn("DATA", "Data", 80);
    }

    // Clicks the middle of a cell in viewport coordinates, which needs a shown form and a row that
    // is scrolled into view and not inside a collapsed group.
    void clickCheck(int row, int column)
    {
        const QRect r = grid->cellRect(row, column);
        // A fatal assertion returns only from this helper. The test is marked as failed but
        // carries on after the call.
        ASSERT_FALSE(r.isEmpty()) << "row " << row << " column " << column << " is not on screen";
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Reads the table directly, past the query's own buffer, so a value that was edited but never
    // posted does not show up here.
    QVariant dbValue(const QString& column, int id)
    {
        return scalar(QStringLiteral("select %1 from t_item where id = %2").arg(column).arg(id));
    }
};

// ---------------------------------------------------------------- columns

TEST_F(DataGridTest, ColumnsShowFormattedFieldsAlignedByKindAndHiddenColumnsStayReadable)
{
    item(1, "A", "P1", 1234, 1234.5);
    db::Query& q = items();
    columns();
    // In the format the comma asks for thousands separators and the point marks the decimals. The
    // output uses the Brazilian signs, so 1234.5 becomes "1.234,500".
    grid->column(Peso).setDisplayFormat(",0.000");
    grid->column(Volume).setVisible(false);
    grid->setQuery(&q);
    q.open();
    // Set on the field once the query is open, and still honoured, so the grid has to look at the
    // field's format when it makes the text.
    q.fieldByName("DATA").displayFormat = "dd/mm/yy";
    showForm();

    EXPECT_EQ(grid->displayText(0, Peso), "1.234,500"); // the column's format
    EXPECT_EQ(grid->displayText(0, Data), "01/03/26");  // the field's format
    EXPECT_EQ(grid->displayText(0, Volume), "1234");    // no format
    EXPECT_TRUE(view()->isColumnHidden(Volume));
    EXPECT_EQ(grid->value(0, Volume), QVariant(1234.0)); // hidden but present
    EXPECT_EQ(grid->index(0, Peso).data(Qt::DisplayRole), QVariant("1.234,500"));
    // The role's value also carries vertical flags. The mask leaves the horizontal part, which is
    // what the expectations compare: numbers to the right and text to the left until a column sets
    // its own alignment.
    const auto align = [&](int c) {
        return grid->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(Peso), Qt::AlignRight);
    EXPECT_EQ(align(Id), Qt::AlignRight);
    EXPECT_EQ(align(Descricao), Qt::AlignLeft);
    grid->column(Descricao).setAlignment(Qt::AlignHCenter);
    EXPECT_EQ(align(Descricao), Qt::AlignHCenter);
    EXPECT_EQ(model()->headerData(Camara, Qt::Horizontal).toString(), "Câmara");
}

TEST_F(DataGridTest, AHiddenBandHidesItsColumnsAndABandWidthIsSpreadOverThem)
{
    item(1, "A", "P1");
    db::Query& q = items();
    columns();
    grid->addBand("Estoque", 300);
    grid->addBand("Contagem");
    // The two columns ask for 100 and 50, together 150, in a band 300 wide. Each is stretched by
    // 300 / 150, which gives the 200 and 100 expected below.
    grid->column(Volume).setBand(0).setWidth(100);
    grid->column(Peso).setBand(0).setWidth(50);
    grid->column(Atualizar).setBand(1);
    grid->setQuery(&q);
    q.open();
    showForm();

    EXPECT_EQ(view()->header()->sectionSize(Volume), 200);
    EXPECT_EQ(view()->header()->sectionSize(Peso), 100);
    // Hiding a band must touch its own columns only, so Atualizar disappears while Peso, in the
    // other band, stays.
    grid->master().band(1).setVisible(false);
    EXPECT_TRUE(view()->isColumnHidden(Atualizar));
    EXPECT_FALSE(view()->isColumnHidden(Peso));
    grid->master().band(1).setVisible(true);
    EXPECT_FALSE(view()->isColumnHidden(Atualizar));
    // QHeaderView reports size 0 for a hidden section. If the column took that over as its width,
    // it would come back invisible, so both the section and the column must still say 60. This
    // band has no width of its own and stretches nothing.
    EXPECT_EQ(view()->header()->sectionSize(Atualizar), 60);
    EXPECT_EQ(grid->column(Atualizar).width(), 60);

    // The widths stay through a reopen; a user's drag is kept by the column.
    q.close();
    q.open();
    EXPECT_EQ(view()->header()->sectionSize(Volume), 200);
    EXPECT_EQ(view()->header()->sectionSize(Atualizar), 60);
    view()->header()->resizeSection(Descricao, 170);
    EXPECT_EQ(grid->column(Descricao).width(), 170);
    // Volume stays at 200 and Peso becomes 120, so the band takes the new sum of 320. Had it
    // stayed at 300, the next layout would scale the columns down again and lose the drag, which
    // is what the refresh below checks.
    view()->header()->resizeSection(Peso, 120); // inside a band with a width
    EXPECT_EQ(grid->master().band(0).width(), 320);
    q.refresh();
    EXPECT_EQ(view()->header()->sectionSize(Descricao), 170);
    EXPECT_EQ(view()->header()->sectionSize(Peso), 120);
}

// ---------------------------------------------------------------- check boxes

struct CheckCase {
    // Also becomes the suffix of the test's name in INSTANTIATE_TEST_SUITE_P, so it may hold only
    // letters, digits and underscores.
    const char* name;
    int column;
    QVariant checked;
    QVariant unchecked;
    // What the table is expected to hold after a checking click. It is compared as text.
    QVariant storedChecked;
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter. Without it a
// failure would print the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds a CheckCase to the common fixture, so one test body runs for a text field and for a numeric
// one.
class DataGridCheckTest : public DataGridTest, public ::testing::WithParamInterface<CheckCase> {};

// The first click must check the box, post and raise the signal, and the second must undo it in
// the same way. Row 0 is there to show that its neighbour is left alone.
TEST_P(DataGridCheckTest, AClickPostsTheValueAtOnceAndRaisesValueChanged)
{
    const CheckCase& c = GetParam();
    item(1, "A", "P1");
    item(2, "A", "P2");
    db::Query& q = items();
    db::UpdateSql upd;
    // Writes both check-box fields, so the same statement serves either case. The field that was
    // not clicked is written back with the value it had.
    upd.modifySql = {"update t_item set atualizar = :ATUALIZAR, marca = :MARCA where id = :OLD_ID"};
    q.setUpdateObject(&upd);
    columns();
    grid->column(c.column).setCheckBox(c.checked, c.unchecked);
    grid->setEditing(true);
    grid->setQuery(&q);
    q.open();
    showForm();
    // Created once the form is shown, so the count covers the clicks alone.
    QSignalSpy changed(grid, &ui::DataGrid::valueChanged);

    clickCheck(1, c.column);

    // Browse state right after the click means that the edit was also posted. The query has moved
    // to row 1 too, because the click focuses the record it lands on.
    EXPECT_EQ(q.state(), db::Query::State::Browse);
    EXPECT_EQ(q.row(), 1);
    EXPECT_TRUE(grid->isChecked(1, c.column));
    EXPECT_FALSE(grid->isChecked(0, c.column));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0], (QVariantList{c.column, 1}));
    // Row 1 is the record with id 2. Both sides are turned into text since the type the driver
    // returns for a numeric need not be the int given in the case.
    EXPECT_EQ(core::varToStr(dbValue(grid->column(c.column).fieldName(), 2)), core::varToStr(c.storedChecked));

    clickCheck(1, c.column);
    EXPECT_FALSE(grid->isChecked(1, c.column));
    EXPECT_EQ(core::varToStr(dbValue(grid->column(c.column).fieldName(), 2)), core::varToStr(c.unchecked));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(errors, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Values, DataGridCheckTest,
                         ::testing::Values(CheckCase{"Text", Atualizar, "1", "0", "1"},
                                           CheckCase{"Number", Marca, 1, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A post can be refused silently by a handler or loudly by the server. In both cases the grid has
// to cancel the edit, show the old value again and raise no valueChanged. Only the server's
// refusal may add to errors.
TEST_F(DataGridTest, ARefusedCheckPostIsCancelledAndRaisesNothing)
{
    item(1, "A", "P1");
    db::Query& q = items();
    db::UpdateSql upd;
    upd.modifySql = {"update t_item set id = null where id = :OLD_ID"}; // violates the key
    q.setUpdateObject(&upd);
    columns();
    grid->column(Atualizar).setCheckBox("1", "0");
    grid->setEditing(true);
    grid->setQuery(&q);
    q.open();
    showForm();
    QSignalSpy changed(grid, &ui::DataGrid::valueChanged);

    // The refusal comes before any SQL is sent, and abort() must not be reported as an error, so
    // the list stays empty.
    q.beforePost = [] { core::abort(); }; // a silent refusal
    clickCheck(0, Atualizar);
    EXPECT_FALSE(grid->isChecked(0, Atualizar));
    EXPECT_EQ(q.state(), db::Query::State::Browse);
    EXPECT_EQ(errors, QStringList());

    // With the handler gone the post reaches the server, which rejects a null in the primary key.
    // This time one error is expected, and the box must still fall back to unchecked.
    q.beforePost = nullptr; // a database failure
    clickCheck(0, Atualizar);
    EXPECT_FALSE(grid->isChecked(0, Atualizar));
    EXPECT_EQ(q.state(), db::Query::State::Browse);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(dbValue("atualizar", 1), QVariant("0"));
}

TEST_F(DataGridTest, SpaceTogglesTheFocusedCheckBoxAndEditingOffOrReadOnlyLeavesItAlone)
{
    item(1, "A", "P1");
    item(2, "A", "P2");
    db::Query& q = items();
    // With cached updates a post stays in the query's memory, so no update statement is needed
    // here and the change shows as a pending update.
    q.setCachedUpdates(true);
    columns();
    grid->column(Atualizar).setCheckBox();
    grid->setEditing(true);
    grid->setQuery(&q);
    q.open();
    showForm();
    view()->setFocus();
    grid->setFocusedRecord(1);
    grid->setFocusedColumn(Atualizar);

    QTest::keyClick(view(), Qt::Key_Space);
    EXPECT_TRUE(grid->isChecked(1, Atualizar));
    EXPECT_TRUE(q.updatesPending());

    grid->setEditing(false);
    clickCheck(0, Atualizar);
    QTest::keyClick(view(), Qt::Key_Space);
    EXPECT_FALSE(grid->isChecked(0, Atualizar));

    grid->setEditing(true);
    grid->column(Atualizar).setReadOnly(true);
    clickCheck(0, Atualizar);
    EXPECT_FALSE(grid->isChecked(0, Atualizar));
    // The same click now works, which shows that the one before was held back by the read-only
    // setting and did not simply miss the box.
    grid->column(Atualizar).setReadOnly(false);
    clickCheck(0, Atualizar);
    EXPECT_TRUE(grid->isChecked(0, Atualizar));
}

// ---------------------------------------------------------------- summaries

TEST_F(DataGridTest, FooterAndGroupFootersSumAndCountWithTheirFormatsAndFollowChanges)
{
    // Group A adds up to 10 + 5 = 15 volumes and 1.5 + 0.25 = 1.75 of weight, group B to 1001 and
    // 1235.5. The whole grid gives 1016 and 1237.25.
    item(1, "A", "P1", 10, 1.5);
    item(2, "B", "P2", 1000, 1234.5);
    item(3, "A", "P3", 5, 0.25);
    item(4, "B", "P4", 1, 1);
    db::Query& q = items();
    columns();
    for (int c : {Volume})
        grid->column(c).setFooterSummary(ui::SummaryKind::Sum, ",0").setGroupSummary(ui::SummaryKind::Sum, ",0");
    grid->column(Peso).setFooterSummary(ui::SummaryKind::Sum, ",0.000").setGroupSummary(ui::SummaryKind::Sum, ",0.000");
    // The text in front of the number pattern is kept as it is, so four records come out as
    // "Total:4".
    grid->column(Codigo)
        .setFooterSummary(ui::SummaryKind::Count, "Total:,0")
        .setGroupSummary(ui::SummaryKind::Count, "Total:,0");
    grid->setFooterVisible(true);
    grid->setGroupFooterVisible(true);
    grid->setGroupColumn(Camara);
    grid->setQuery(&q);
    q.open();
    grid->expandAll();
    showForm();

    EXPECT_EQ(grid->footerText(Volume), "1.016");
    EXPECT_EQ(grid->footerText(Peso), "1.237,250");
    EXPECT_EQ(grid->footerText(Codigo), "Total:4");
    EXPECT_EQ(grid->footerText(Descricao), "");
    // A group is addressed by its value and not by its position.
    EXPECT_EQ(grid->groupFooterText("A", Volume), "15");
    EXPECT_EQ(grid->groupFooterText("A", Peso), "1,750");
    EXPECT_EQ(grid->groupFooterText("A", Codigo), "Total:2");
    EXPECT_EQ(grid->groupFooterText("B", Volume), "1.001");
    EXPECT_EQ(grid->groupFooterText("B", Peso), "1.235,500");

    // The group footer row closes each group, as the view shows it.
    const QModelIndex groupA = model()->index(0, 0);
    // Two data rows and the footer row. The footer is the last child, hence index 2 in the lines
    // below.
    ASSERT_EQ(model()->rowCount(groupA), 3);
    EXPECT_EQ(model()->index(2, Peso, groupA).data().toString(), "1,750");
    EXPECT_EQ(model()->index(2, Codigo, groupA).data().toString(), "Total:2");

    // Row 0 is in group A. Its weight goes from 1.5 to 2.5, so the total and the footer of A must
    // each rise by exactly 1 once the row is posted.
    q.setRow(0);
    q.edit();
    q.fieldByName("PESO").setValue(2.5);
    q.post();
    EXPECT_EQ(grid->footerText(Peso), "1.238,250");
    EXPECT_EQ(grid->groupFooterText("A", Peso), "2,750");
    // groupA was fetched before the post. Using it again relies on a post that moves no row
    // between groups leaving the group rows in place.
    EXPECT_EQ(model()->index(2, Peso, groupA).data().toString(), "2,750");
}

// Separates three kinds of nothing. An open query without rows has a sum and a count of zero, its
// maximum has no value and stays blank, and a closed query shows no footer text at all, not even
// "Total:0".
TEST_F(DataGridTest, AnEmptyQuerySumsToZeroAndCountsNothing)
{
    db::Query& q = items();
    columns();
    grid->column(Peso).setFooterSummary(ui::SummaryKind::Sum, ",0.000");
    grid->column(Codigo).setFooterSummary(ui::SummaryKind::Count, "Total:,0");
    grid->column(Volume).setFooterSummary(ui::SummaryKind::Max);
    grid->setFooterVisible(true);
    grid->setQuery(&q);
    q.open();
    EXPECT_EQ(grid->footerText(Peso), "0,000");
    EXPECT_EQ(grid->footerText(Codigo), "Total:0");
    EXPECT_EQ(grid->footerText(Volume), "");
    q.close();
    EXPECT_EQ(grid->footerText(Codigo), "");
}

// ---------------------------------------------------------------- grouping

TEST_F(DataGridTest, GroupsComeInValueOrderRowsInQueryOrderAndCollapsedGroupsAreNotDisplayed)
{
    item(1, "B", "P1");
    // The null camara makes a group of its own, which comes before the groups with text.
    item(2, QString(), "P2");
    item(3, "A", "P3");
    item(4, "B", "P4");
    item(5, "A", "P5");
    db::Query& q = items();
    columns();
    grid->setQuery(&q);
    q.open();
    EXPECT_EQ(grid->displayedRows(), (QList<int>{0, 1, 2, 3, 4}));

    grid->setGroupColumn(Camara);
    // From here on displayedRows() still gives row numbers of the query, but in the order in which
    // the groups show them.
    EXPECT_EQ(grid->groupValues(), (QVariantList{QVariant(), "A", "B"}));
    EXPECT_EQ(model()->index(1, 0).data().toString(), "Câmara: A");
    EXPECT_EQ(grid->displayedRows(), QList<int>()); // new groups start collapsed

    grid->expandAll();
    // The null group holds row 1, A holds rows 2 and 4, and B holds rows 0 and 3. Inside a group
    // the rows keep the query's order.
    EXPECT_EQ(grid->displayedRows(), (QList<int>{1, 2, 4, 0, 3}));
    grid->setGroupExpanded("A", false);
    EXPECT_EQ(grid->displayedRows(), (QList<int>{1, 0, 3}));

    // A negative column takes the grouping away, and the rows are shown flat again whatever was
    // collapsed.
    grid->setGroupColumn(-1);
    EXPECT_EQ(grid->displayedRows(), (QList<int>{0, 1, 2, 3, 4}));
}

// Remembering open groups by position would fail here, since a new group may sort in front of the
// old ones. The test opens B, closes A, and then lets the set of groups and the order of rows
// change around them.
TEST_F(DataGridTest, ExpansionIsKeptAcrossReopenByGroupValue)
{
    item(1, "A", "P1");
    item(2, "B", "P2");
    db::Query& q = items();
    columns();
    grid->setGroupColumn(Camara);
    grid->setQuery(&q);
    q.open();
    showForm();
    grid->expandAll();
    grid->setGroupExpanded("A", false);

    // "0" sorts before "A" and "C" after "B", so A and B move from positions 0 and 1 to 1 and 2.
    // The two new groups have no remembered state and start collapsed.
    item(3, "C", "P3");
    item(4, "0", "P4");
    q.close();
    q.open();
    EXPECT_EQ(grid->groupValues(), (QVariantList{"0", "A", "B", "C"}));
    EXPECT_FALSE(grid->isGroupExpanded("A"));
    EXPECT_TRUE(grid->isGroupExpanded("B"));
    EXPECT_FALSE(grid->isGroupExpanded("C"));
    // B is the one open group, and its single record, id 2, is row 1.
    EXPECT_EQ(grid->displayedRows(), (QList<int>{1}));

    q.refresh();
    EXPECT_TRUE(grid->isGroupExpanded("B"));
    EXPECT_EQ(grid->displayedRows(), (QList<int>{1}));

    // Another order of rows: the same groups stay open.
    q.setSql(q.sqlText().replace("order by id", "order by id desc"));
    // The ids now come as 4, 3, 2, 1, so the record of group B sits at row 2 instead of 1.
    q.open();
    EXPECT_TRUE(grid->isGroupExpanded("B"));
    EXPECT_EQ(grid->displayedRows(), (QList<int>{2}));
}

// Groups are built from posted values. Regrouping during the edit would pull the row away from
// under the user, so the move waits for the post.
TEST_F(DataGridTest, APostThatMovesARowToAnotherGroupRegroupsTheView)
{
    item(1, "A", "P1");
    item(2, "B", "P2");
    db::Query& q = items();
    columns();
    grid->setGroupColumn(Camara);
    grid->setQuery(&q);
    q.open();
    grid->expandAll();
    q.setRow(0);
    q.edit();
    q.fieldByName("CAMARA").setAsString("B");
    EXPECT_EQ(grid->groupValues(), (QVariantList{"A", "B"})); // not while editing
    q.post();
    // The moved row was the only one in A, so that group disappears with it.
    EXPECT_EQ(grid->groupValues(), (QVariantList{"B"}));
    EXPECT_EQ(grid->displayedRows(), (QList<int>{0, 1}));
    // The focus follows the record into its new group instead of staying at the old place in the
    // tree.
    EXPECT_EQ(grid->focusedRecord(), 0);
}

// ---------------------------------------------------------------- master-detail

TEST_F(DataGridTest, DetailRowsAreLinkedOnEveryKeyFieldAndNullMatchesNull)
{
    exec("create temp table t_prod (codigo text, camara text, descricao text)");
    exec("insert into t_prod values ('P1','A','Um'), ('P1','B','Um em B'), ('P2',null,'Dois'), ('P3','A','Tres')");
    exec("create temp table t_leitura (id int, codigo text, camara text, codbar text, peso numeric)");
    exec("insert into t_leitura values (1,'P1','A','111',1), (2,'P1','B','222',2), (3,'P1','A','333',3),"
         " (4,'P2',null,'444',4), (5,'P9','A','999',9)");
    // Sorted by both fields, the masters are row 0 (P1, A), row 1 (P1, B), row 2 (P2, null) and
    // row 3 (P3, A). P1 occurs twice, so a link on codigo alone would mix the reads of the first
    // two.
    db::Query& master = query("select codigo, camara, descricao from t_prod order by codigo, camara");
    db::Query& detail = query("select id, codigo, camara, codbar, peso from t_leitura order by id");
    grid->addColumn("CODIGO", "Produto");
    grid->addColumn("CAMARA", "Câmara");
    grid->addColumn("DESCRICAO", "Descrição");
    // The two lists pair up by position: the first master field with the first detail field, and
    // so on. The returned level has bands and columns of its own, so setBand(0) below means the
    // band "Leitura" and not one of the master's.
    ui::GridLevel& reads = grid->setDetail(&detail, {"CODIGO", "CAMARA"}, {"codigo", "camara"});
    reads.addBand("Leitura");
    reads.addColumn("CODBAR", "CodBar").setBand(0);
    reads.addColumn("PESO", "Peso").setDisplayFormat(",#0.00").setBand(0);
    grid->setQuery(&master);
    master.open();
    detail.open();
    showForm();

    // The numbers are rows of the detail query, where the read with id n is row n - 1. Reads 1 and
    // 3 carry P1 and A, hence 0 and 2.
    EXPECT_EQ(grid->detailRows(0), (QList<int>{0, 2})); // P1 A
    EXPECT_EQ(grid->detailRows(1), (QList<int>{1}));    // P1 B
    // In SQL null = null is not true, but here a null key has to find a null key. The read of P9
    // has no master and appears under none.
    EXPECT_EQ(grid->detailRows(2), (QList<int>{3}));    // P2 null
    EXPECT_EQ(grid->detailRows(3), QList<int>());       // P3 A: none
    // A master without reads must report no children, or the view would offer to open an empty
    // branch.
    EXPECT_FALSE(model()->hasChildren(grid->index(3, 0)));

    grid->setMasterExpanded(0, true);
    EXPECT_TRUE(grid->isMasterExpanded(0));
    const QModelIndex p1 = grid->index(0, 0);
    // Children 0 and 1 repeat the level's bands and titles, so the reads start at child 2. Child 3
    // is therefore the second read, the one with bar code 333.
    ASSERT_EQ(model()->rowCount(p1), 4); // bands, titles, two reads
    EXPECT_EQ(model()->index(0, 0, p1).data().toString(), "Leitura");
    EXPECT_EQ(model()->index(1, 0, p1).data().toString(), "CodBar");
    EXPECT_EQ(model()->index(3, 0, p1).data().toString(), "333");
    EXPECT_EQ(model()->index(3, 1, p1).data().toString(), "3,00");

    // New reads: the links are made again and the open master stays open.
    exec("insert into t_leitura values (6,'P3','A','666',6)");
    // Only the detail is reopened, so the links have to be renewed without any event from the
    // master. The new read with id 6 is row 5.
    detail.close();
    detail.open();
    EXPECT_EQ(grid->detailRows(3), (QList<int>{5}));
    EXPECT_TRUE(grid->isMasterExpanded(0));
}

// ---------------------------------------------------------------- header

TEST_F(DataGridTest, AHeaderClickRaisesTheSortStateBeforeTheClickAndTogglesIt)
{
    item(1, "A", "P1");
    db::Query& q = items();
    columns();
    // One band is enough to split the header into a band row above and a title row below.
    grid->addBand("Produto");
    grid->column(Codigo).setBand(0);
    grid->setQuery(&q);
    q.open();
    showForm();
    QSignalSpy clicked(grid, &ui::DataGrid::headerClicked);
    QHeaderView* header = view()->header();
    const auto click = [&](int c, int y) {
        // The middle of the section keeps the click away from the edges, where a press would start
        // a resize. The caller's y chooses between the band row and the title row.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, y));
    };
    // Four pixels above the lower edge, which falls into the title row.
    const int titles = header->height() - 4;

    click(Codigo, titles);
    click(Codigo, titles);
    click(Codigo, titles);
    click(Peso, titles);
    click(Codigo, 3); // the band row does nothing
    ASSERT_EQ(clicked.size(), 4);
    // The signal carries the column and the order in force before the click, so a handler that
    // sorts has to work out the new order itself.
    const auto state = [&](int i) { return clicked[i][1].value<ui::SortOrder>(); };
    EXPECT_EQ(clicked[0][0].toInt(), Codigo);
    // Three clicks on Codigo report None, Ascending and Descending, each one being the state that
    // the click before had left.
    EXPECT_EQ(state(0), ui::SortOrder::None);
    EXPECT_EQ(state(1), ui::SortOrder::Ascending);
    EXPECT_EQ(state(2), ui::SortOrder::Descending);
    EXPECT_EQ(clicked[3][0].toInt(), Peso);
    EXPECT_EQ(state(3), ui::SortOrder::None);
    // The click on Peso reported None but leaves Ascending behind. One column is sorted at a time,
    // so Codigo falls back to None.
    EXPECT_EQ(grid->sortOrder(Peso), ui::SortOrder::Ascending);
    EXPECT_EQ(grid->sortOrder(Codigo), ui::SortOrder::None);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), Peso);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

// ---------------------------------------------------------------- focus and keys

TEST_F(DataGridTest, TheFocusedRecordFollowsTheQueryAndMovesIt)
{
    // Odd ids go to A and even ids to B, so A has rows 0, 2 and 4 and B has rows 1 and 3.
    for (int i = 1; i <= 5; ++i)
        item(i, i % 2 ? "A" : "B", QStringLiteral("P%1").arg(i));
    db::Query& q = items();
    columns();
    grid->setQuery(&q);
    q.open();
    showForm();
    QSignalSpy focused(grid, &ui::DataGrid::focusedRecordChanged);

    // The focus is driven from three sides in turn: the grid moves the query, the query moves the
    // grid, and the view's current index moves both.
    grid->setFocusedRecord(2);
    EXPECT_EQ(q.row(), 2);
    ASSERT_FALSE(focused.isEmpty());
    // Looks at the last signal and not at the number of them, so extra signals on the way do not
    // matter.
    EXPECT_EQ(focused.last()[0].toInt(), 2);
    q.setRow(4);
    EXPECT_EQ(grid->focusedRecord(), 4);
    view()->setCurrentIndex(grid->index(1, Descricao)); // a click does this
    EXPECT_EQ(q.row(), 1);
    EXPECT_EQ(grid->focusedColumn(), Descricao);

    // A record in a collapsed group is stood for by its group row.
    grid->setGroupColumn(Camara);
    grid->collapseAll();
    // Moving the query does not open a collapsed group. While the group row stands in for the
    // record, focusedRecord() is -1.
    q.setRow(0);
    EXPECT_EQ(grid->focusedRecord(), -1);
    EXPECT_FALSE(grid->isGroupExpanded("A"));
    // Asking the grid itself for a record does open its group. Row 3 is in B, which has to be
    // expanded before the record can take the focus.
    grid->setFocusedRecord(3);
    EXPECT_EQ(grid->focusedRecord(), 3);
    EXPECT_EQ(q.row(), 3);
    EXPECT_TRUE(grid->isGroupExpanded("B"));
}

TEST_F(DataGridTest, AQueryThatRefusesToMoveKeepsTheFocusOnItsRow)
{
    item(1, "A", "P1");
    item(2, "A", "P2");
    db::Query& q = items();
    columns();
    grid->setQuery(&q);
    q.open();
    showForm();
    // Installed after the query is open and shown, so nothing but the move below can meet the
    // refusal.
    q.beforeScroll = [] { core::abort(); };
    view()->setCurrentIndex(grid->index(1, Codigo));
    // Gives queued work a chance to run, so the focus is read after the view has settled.
    QCoreApplication::processEvents();
    EXPECT_EQ(q.row(), 0);
    EXPECT_EQ(grid->focusedRecord(), 0);
}

TEST_F(DataGridTest, NextColumnSkipsHiddenColumnsAndWraps)
{
    item(1, "A", "P1");
    db::Query& q = items();
    // Four columns of this test's own, with index 2 hidden.
    grid->addColumn("ID");
    grid->addColumn("CODIGO");
    grid->addColumn("CAMARA").setVisible(false);
    grid->addColumn("PESO");
    grid->setQuery(&q);
    q.open();
    showForm();
    grid->setFocusedColumn(1);
    // From 1 the hidden 2 is passed over and the focus lands on 3. The next step wraps to 0, and
    // one step back from there wraps to 3 again.
    grid->focusNextColumn();
    EXPECT_EQ(grid->focusedColumn(), 3);
    grid->focusNextColumn();
    EXPECT_EQ(grid->focusedColumn(), 0);
    EXPECT_EQ(view()->currentIndex().column(), 0);
    grid->focusPriorColumn();
    EXPECT_EQ(grid->focusedColumn(), 3);
}

// The same two keys have two meanings, depending on whether a group row or a data row is current.
// On a data row Left must move the column and leave the group open.
TEST_F(DataGridTest, LeftCollapsesAndRightExpandsTheFocusedGroupWhileOnDataRowsTheyMoveTheColumn)
{
    item(1, "A", "P1");
    item(2, "B", "P2");
    db::Query& q = items();
    columns();
    grid->setGroupColumn(Camara);
    grid->setQuery(&q);
    q.open();
    showForm();
    view()->setFocus();
    view()->setCurrentIndex(model()->index(1, 0)); // group "B"

    QTest::keyClick(view(), Qt::Key_Right);
    EXPECT_TRUE(grid->isGroupExpanded("B"));
    QTest::keyClick(view(), Qt::Key_Left);
    EXPECT_FALSE(grid->isGroupExpanded("B"));
    EXPECT_FALSE(grid->isGroupExpanded("A"));

    // Row 1 belongs to B, which was collapsed just above. Focusing the record opens the group
    // again, so the keys below act on a data row.
    grid->setFocusedRecord(1);
    grid->setFocusedColumn(Codigo);
    QTest::keyClick(view(), Qt::Key_Right);
    EXPECT_EQ(grid->focusedColumn(), Descricao);
    QTest::keyClick(view(), Qt::Key_Left);
    EXPECT_EQ(grid->focusedColumn(), Codigo);
    EXPECT_TRUE(grid->isGroupExpanded("B"));
}

TEST_F(DataGridTest, ADoubleClickOnADataRowIsRaisedWithItsRowAndOnAGroupRowOpensTheGroup)
{
    item(1, "A", "P1");
    item(2, "B", "P2");
    db::Query& q = items();
    columns();
    grid->setQuery(&q);
    q.open();
    showForm();
    QSignalSpy doubleClicked(grid, &ui::DataGrid::doubleClicked);
    // What the window system sends for a double click.
    const auto doubleClick = [&](const QPoint& at) {
        // A real double click reaches the viewport as press, release, double click and release.
        // The first click also makes the row current, which is why the query is expected on row 1.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(grid->cellRect(1, Descricao).center());
    ASSERT_EQ(doubleClicked.size(), 1);
    EXPECT_EQ(doubleClicked[0][0].toInt(), 1);
    EXPECT_EQ(q.row(), 1);

    grid->setGroupColumn(Camara);
    const QRect groupB = view()->visualRect(model()->index(1, 0));
    doubleClick(QPoint(groupB.center().x() + 40, groupB.center().y()));
    // The count is still the one from the data row: a double click on a group row opens the group
    // and is not raised as a record's double click.
    EXPECT_EQ(doubleClicked.size(), 1);
    EXPECT_TRUE(grid->isGroupExpanded("B"));
}

// Leaving the grid for another control of the same form counts as an exit. Losing the focus to
// another window does not, because the user has not moved on within the form.
TEST_F(DataGridTest, ExitedIsRaisedWhenTheFocusGoesToAnotherControlOfTheWindow)
{
    item(1, "A", "P1");
    db::Query& q = items();
    columns();
    grid->setQuery(&q);
    q.open();
    showForm();
    QSignalSpy exited(grid, &ui::DataGrid::exited);
    view()->setFocus();
    elsewhere->setFocus();
    EXPECT_EQ(exited.size(), 1);

    view()->setFocus();
    QDialog other;
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    EXPECT_EQ(exited.size(), 1);
}

// ---------------------------------------------------------------- colours

TEST_F(DataGridTest, RowAndSelectionColoursComeFromTheStyler)
{
    item(1, "A", "P1");
    item(2, "A", "P2");
    db::Query& q = items();
    columns();
    // Called with the row, whether it is selected, and the colours to fill in. The selection is
    // tested first, so a selected row 1 would be blue and not red.
    grid->setRowStyler([](int row, bool selected, ui::RowColors& c) {
        if (selected) {
            c.background = QColor(10, 36, 106);
            c.text = Qt::white;
        } else if (row == 1) {
            c.background = Qt::red;
        }
    });
    grid->setQuery(&q);
    q.open();
    showForm();
    grid->setFocusedRecord(0);
    // Puts the focused cell in the first column, so that its focus frame cannot reach the pixel
    // sampled in Descricao.
    grid->setFocusedColumn(Id);
    const QImage image = view()->viewport()->grab().toImage();
    const auto pixel = [&](int row) {
        const QRect r = grid->cellRect(row, Descricao);
        // The text is short and starts on the left, so a point four pixels from the right edge
        // shows the background and not a letter.
        return QColor(image.pixel(r.right() - 4, r.center().y()));
    };
    EXPECT_EQ(pixel(1), QColor(Qt::red));
    EXPECT_EQ(pixel(0), QColor(10, 36, 106));
}

// ---------------------------------------------------------------- editing

TEST_F(DataGridTest, TypedTextGoesThroughValidateIntoTheFieldAndIsPostedWhenImmediate)
{
    item(1, "A", "p1");
    item(2, "A", "p2");
    db::Query& q = items();
    db::UpdateSql upd;
    upd.modifySql = {"update t_item set codigo = :CODIGO, peso = :PESO where id = :OLD_ID"};
    q.setUpdateObject(&upd);
    columns();
    QString seen;
    // The handler gets the typed text by reference, and what it leaves there goes into the field.
    // The test types "p9" and expects "P9" in the grid and in the table.
    grid->column(Codigo).setValidate([&](QString& text) {
        seen = text;
        text = text.toUpper();
    });
    grid->setEditing(true);
    grid->setImmediatePost(true);
    grid->setQuery(&q);
    q.open();
    showForm();
    QSignalSpy changed(grid, &ui::DataGrid::valueChanged);
    // Types into a cell the way a user would. The editor takes the focus as it opens, which is how
    // it is found, and a failed assertion leaves only the lambda.
    const auto type = [&](int row, int col, const QString& text) {
        view()->setCurrentIndex(grid->index(row, col));
        view()->edit(grid->index(row, col));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits after the editor saw the key
    };

    type(1, Codigo, "p9");
    EXPECT_EQ(seen, "p9");
    EXPECT_EQ(q.state(), db::Query::State::Browse);
    EXPECT_EQ(grid->displayText(1, Codigo), "P9");
    EXPECT_EQ(dbValue("codigo", 2), QVariant("P9"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0], (QVariantList{Codigo, 1}));

    // The comma is read as the decimal sign, so the table receives 12.5.
    type(1, Peso, "12,5");
    EXPECT_EQ(dbValue("peso", 2).toDouble(), 12.5);

    type(1, Peso, "doze"); // not a number: the field keeps its value
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(grid->value(1, Peso), QVariant(12.5));

    grid->setEditing(false);
    EXPECT_FALSE(model()->flags(grid->index(1, Codigo)) & Qt::ItemIsEditable);
}

// The text is set without pressing Return, so switching editing off is the only thing that can
// carry it into the field.
TEST_F(DataGridTest, TurningEditingOffEndsTheEditInProgress)
{
    item(1, "A", "p1");
    db::Query& q = items();
    columns();
    grid->setEditing(true);
    grid->setQuery(&q);
    q.open();
    showForm();
    view()->setCurrentIndex(grid->index(0, Codigo));
    view()->edit(grid->index(0, Codigo));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("x1");
    grid->setEditing(false);
    EXPECT_EQ(q.state(), db::Query::State::Edit); // no immediate post: written, not posted
    EXPECT_EQ(q.fieldByName("CODIGO").asString(), "x1");
}

// The handler can be reached by F3 on the focused cell, by F3 inside the open editor and by the
// editor's button. Each route must run it exactly once, which the running count shows.
TEST_F(DataGridTest, F3AndTheEditorButtonRunTheColumnsButtonHandler)
{
    item(1, "A", "p1");
    db::Query& q = items();
    columns();
    int clicks = 0;
    grid->column(Codigo).setButtonClick([&] { ++clicks; });
    grid->setEditing(true);
    grid->setQuery(&q);
    q.open();
    showForm();
    view()->setFocus();
    grid->setFocusedColumn(Codigo);

    QTest::keyClick(view(), Qt::Key_F3);
    EXPECT_EQ(clicks, 1);

    view()->edit(grid->index(0, Codigo));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_F3);
    EXPECT_EQ(clicks, 2);

    view()->edit(grid->index(0, Codigo));
    // Looked up afresh, since the editor of the previous step need not exist any more.
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->actions().isEmpty());
    // The button is a QAction on the line edit, so triggering the action stands for clicking it.
    editor->actions().first()->trigger();
    EXPECT_EQ(clicks, 3);

    grid->setFocusedColumn(Descricao);
    QTest::keyClick(view(), Qt::Key_F3); // no button on this column
    EXPECT_EQ(clicks, 3);
}

TEST_F(DataGridTest, AppendedAndCancelledRowsComeAndGoWithTheFocus)
{
    item(1, "A", "p1");
    item(2, "A", "p2");
    db::Query& q = items();
    columns();
    grid->setQuery(&q);
    q.open();
    showForm();
    q.append();
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(grid->focusedRecord(), 2);
    // Cancelling removes the appended row 2, and the focus falls back to row 1, the last one left.
    q.cancel();
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(grid->focusedRecord(), 1);
    q.setRow(0);
    // With the first record gone the second moves up to row 0, so the text must be read from the
    // new position.
    q.deleteRecord();
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(grid->displayText(0, Codigo), "p2");
}

// Disabling the source empties the grid although the query stays open. The expanded groups have to
// be remembered meanwhile, or enabling it would show them all collapsed.
TEST_F(DataGridTest, ADisabledDataSourceShowsNothingUntilEnabledAgain)
{
    item(1, "A", "p1");
    item(2, "B", "p2");
    db::Query& q = items();
    ui::DataSource source(&q);
    columns();
    grid->setGroupColumn(Camara);
    grid->setDataSource(&source);
    q.open();
    grid->expandAll();
    EXPECT_EQ(grid->displayedRows(), (QList<int>{0, 1}));
    source.setEnabled(false);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(grid->displayedRows(), QList<int>());
    source.setEnabled(true);
    EXPECT_EQ(grid->displayedRows(), (QList<int>{0, 1})); // and the groups open as before
}

// A new record has no camara yet, so it belongs to the null group. That group must appear and open
// by itself, or the user would be typing into a row that cannot be seen.
TEST_F(DataGridTest, ARecordBeingInsertedIntoAGroupedGridIsShownAndFocused)
{
    item(1, "A", "p1");
    db::Query& q = items();
    columns();
    grid->setGroupColumn(Camara);
    grid->setEditing(true);
    grid->setQuery(&q);
    q.open();
    showForm();
    q.append();
    EXPECT_EQ(grid->focusedRecord(), 1);
    EXPECT_TRUE(grid->isGroupExpanded(QVariant()));
    // Only the group of the new record opens. A keeps the collapsed state it started with.
    EXPECT_FALSE(grid->isGroupExpanded("A"));
    EXPECT_TRUE(model()->flags(grid->index(1, Codigo)) & Qt::ItemIsEditable);
    // Posting with "A" moves the record out of the null group, which is then empty and goes away.
    q.fieldByName("CAMARA").setAsString("A");
    q.post();
    EXPECT_EQ(grid->groupValues(), (QVariantList{"A"}));
}

// Between disableControls() and enableControls() the grid hears nothing of the query, so it must
// live on what it already knew, even when rows and fields it refers to no longer exist.
TEST_F(DataGridTest, AQueryChangedWhileItsControlsAreDisabledIsShownOnlyWhenEnabled)
{
    for (int i = 1; i <= 4; ++i)
        item(i, i % 2 ? "A" : "B", QStringLiteral("p%1").arg(i), i, i);
    db::Query& q = items();
    columns();
    grid->column(Peso).setFooterSummary(ui::SummaryKind::Sum);
    grid->setFooterVisible(true);
    grid->setGroupColumn(Camara);
    grid->setQuery(&q);
    q.open();
    grid->expandAll();
    showForm();

    q.disableControls();
    q.close();
    q.setSql("select 7 as id"); // fewer rows and fields than the grid knows
    q.open();
    grid->grab(); // paints what it knew, reading nothing that is gone
    // The old four rows are still listed, although the query now has one.
    EXPECT_EQ(grid->displayedRows().size(), 4);
    q.enableControls();
    // Camara has no field in the new result, so there are no groups and the single row is shown
    // flat. The ID column still finds its field by name and shows 7.
    EXPECT_EQ(grid->groupValues(), QVariantList()); // no field to group by any more
    EXPECT_EQ(grid->displayedRows(), QList<int>{0});
    EXPECT_EQ(grid->displayText(0, Id), "7");
    // A sum over a field that is gone counts as zero, and without a format it is written as plain
    // "0".
    EXPECT_EQ(grid->footerText(Peso), "0");
    // Painting again covers the columns whose fields have disappeared.
    grid->grab();
}

// ---------------------------------------------------------------- size

class DataGridLargeTest : public GridFixture {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp(), so the base sees the
    // choice in time.
    DataGridLargeTest() { withTester = false; } // the tester walks every row
};

TEST_F(DataGridLargeTest, AHundredThousandRowsAreShownAndScrolledWithoutAWidgetPerRow)
{
    // The cast to numeric keeps the division by 8 from cutting off the fraction. g % 50 gives the
    // 50 groups used further down.
    db::Query& q = query("select g as id, 'Produto ' || g as descricao, g % 50 as camara,"
                         " (g % 1000)::numeric / 8 as peso from generate_series(1, 100000) g");
    grid->addColumn("ID");
    grid->addColumn("DESCRICAO");
    grid->addColumn("CAMARA");
    grid->addColumn("PESO").setFooterSummary(ui::SummaryKind::Sum, ",0.000");
    grid->setFooterVisible(true);
    grid->setQuery(&q);
    q.open();
    showForm();
    EXPECT_EQ(model()->rowCount(), 100000);
    view()->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view()->viewport()->rect().contains(grid->cellRect(99999, 1).center()));
    // Cells have to be painted and not built from child widgets, or the cost would grow with the
    // number of rows.
    EXPECT_TRUE(view()->viewport()->findChildren<QWidget*>().isEmpty());
    // g % 1000 runs through 0 to 999 exactly 100 times in 100000 rows. One run adds up to 499500,
    // so the total is 100 * 499500 / 8 = 6243750.
    EXPECT_EQ(grid->footerText(3), core::formatFloat(",0.000", 100 * 499500.0 / 8));

    grid->setGroupColumn(2);
    grid->expandAll();
    EXPECT_EQ(grid->groupValues().size(), 50);
    EXPECT_EQ(grid->displayedRows().size(), 100000);
    // The last record has id 100000, and 100000 % 50 is 0, so it lies in the first group. The
    // focus must still reach it by its row number in the query, 99999.
    q.last();
    EXPECT_EQ(grid->focusedRecord(), 99999);
    EXPECT_TRUE(view()->viewport()->findChildren<QWidget*>().isEmpty());
}
