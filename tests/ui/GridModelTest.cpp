// The grid's model under QAbstractItemModelTester (the fixture attaches it
// and fails the test on any complaint) in every layout of rows, through the
// changes that reshape it.
#include "GridFixture.h"

namespace {

struct Layout {
    const char* name;
    bool grouped;
    bool groupFooter;
    bool detail;
    bool bands;
};

// GoogleTest finds this by argument-dependent lookup and prints the layout's name in messages
// instead of the struct's bytes.
void PrintTo(const Layout& l, std::ostream* os)
{
    *os << l.name;
}

} // namespace

class GridModelTest : public GridFixture, public ::testing::WithParamInterface<Layout> {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        exec("create temp table t_m (id int, grupo text, codigo text, valor numeric)");
        // The rows cover the awkward cases: a null group, C1 in two master rows and two detail
        // rows, C2 with one detail, C3 and C9 with none, and C8 only in t_d.
        exec("insert into t_m values (1,'B','C1',1), (2,'A','C2',2), (3,'B','C3',3), (4,null,'C1',4), (5,'A','C9',5)");
        exec("create temp table t_d (id int, codigo text, info text)");
        exec("insert into t_d values (1,'C1','um'), (2,'C2','dois'), (3,'C1','tres'), (4,'C8','oito')");
    }

    // Every query row is reached from the top exactly once, at the index the
    // grid gives for it, when its group is open.
    void expectEveryRowReachable(db::Query& q)
    {
        for (int r = 0; r < q.recordCount(); ++r) {
            const QModelIndex i = grid->index(r, 0);
            // On failure ASSERT_TRUE leaves only this helper; the calling test goes on.
            ASSERT_TRUE(i.isValid()) << "row " << r;
            // A round trip: the index the grid gives for a query row must equal the one the model
            // builds from that row number and parent.
            EXPECT_EQ(model()->index(i.row(), 0, i.parent()), i) << "row " << r;
            EXPECT_TRUE(model()->flags(i) & Qt::ItemIsSelectable);
            if (i.parent().isValid()) {
                // A parent here must itself be at top level, so a query row sits at most one level
                // down.
                EXPECT_EQ(i.parent().parent(), QModelIndex());
            }
        }
    }
};

// Takes one layout through opening, row changes, relayout and reopening, checking reachability
// after each stage. The tester listens throughout, so steps without an assertion of their own are
// checked as well.
TEST_P(GridModelTest, StaysConsistentThroughEditsInsertsDeletesReopensAndRelayouts)
{
    const Layout& l = GetParam();
    db::Query& master = query("select id, grupo, codigo, valor from t_m order by id");
    db::Query& detail = query("select id, codigo, info from t_d order by id");
    grid->addColumn("ID", "Id");
    grid->addColumn("GRUPO", "Grupo");
    grid->addColumn("CODIGO", "Código");
    grid->addColumn("VALOR", "Valor")
        .setFooterSummary(ui::SummaryKind::Sum)
        .setGroupSummary(ui::SummaryKind::Sum, ",0.00");
    grid->setFooterVisible(true);
    if (l.bands) {
        grid->addBand("Chave");
        grid->addBand("Dados", 200);
        grid->column(0).setBand(0);
        grid->column(3).setBand(1);
    }
    if (l.grouped)
        grid->setGroupColumn(1);
    grid->setGroupFooterVisible(l.groupFooter);
    if (l.detail) {
        ui::GridLevel& d = grid->setDetail(&detail, {"CODIGO"}, {"CODIGO"});
        d.addColumn("INFO", "Info");
        if (l.bands)
            d.addBand("Leitura");
    }
    grid->setQuery(&master);
    master.open();
    detail.open();
    showForm();
    grid->expandAll();
    for (int r = 0; r < master.recordCount(); ++r)
        grid->setMasterExpanded(r, true);
    expectEveryRowReachable(master);
    if (l.grouped && l.groupFooter) {
        const QModelIndex first = model()->index(0, 0);
        // The footer comes after the group's rows, which makes it the last child.
        const QModelIndex footer = model()->index(model()->rowCount(first) - 1, 0, first);
        EXPECT_FALSE(model()->flags(footer) & (Qt::ItemIsSelectable | Qt::ItemIsEditable));
    }
    if (l.detail) {
        // Query row 0 is id 1 with code C1, which matches detail ids 1 and 3, so it must have
        // children and the last one is a detail row.
        const QModelIndex withReads = grid->index(0, 0);
        ASSERT_GT(model()->rowCount(withReads), 0);
        const QModelIndex read = model()->index(model()->rowCount(withReads) - 1, 0, withReads);
        EXPECT_FALSE(model()->flags(read) & Qt::ItemIsEditable);
        EXPECT_FALSE(model()->hasChildren(read));
    }

    // Edits inside a group and across groups.
    master.setRow(1);
    // Row 1 is id 2 in group A. Its value goes from 2 to 9, so with id 5 the group's sum goes from
    // 7 to 14 and no row changes group.
    master.edit();
    master.fieldByName("VALOR").setValue(9);
    master.post();
    master.setRow(2);
    master.edit();
    // Id 3 leaves B for Z, a group that did not exist until now, and B is left with id 1 alone.
    master.fieldByName("GRUPO").setAsString("Z");
    master.post();
    // Rows added, dropped and removed.
    master.append();
    master.fieldByName("ID").setValue(99);
    master.fieldByName("GRUPO").setAsString("A");
    master.fieldByName("CODIGO").setAsString("C1");
    master.post();
    // A cancelled append has to take its provisional row out of the model again.
    master.append();
    master.cancel();
    master.setRow(0);
    // Row 0 is id 1, the last row in B, so in a grouped layout the group itself has to disappear
    // with it.
    master.deleteRecord();
    grid->expandAll();
    expectEveryRowReachable(master);

    // The detail read again, the layout changed, the master read again.
    detail.close();
    detail.open();
    grid->column(3).setVisible(false);
    grid->addColumn("ID", "Id outra vez");
    grid->setGroupFooterVisible(!l.groupFooter);
    // Grouping and footers are both flipped: Flat becomes grouped by GRUPO with footers, while
    // GroupFooters loses both. Column -1 turns grouping off.
    grid->setGroupColumn(l.grouped ? -1 : 1);
    grid->collapseAll();
    master.close();
    master.open();
    grid->expandAll();
    expectEveryRowReachable(master);
    master.close();
    // Closing must leave no top-level row of any kind, group rows included.
    EXPECT_EQ(model()->rowCount(), 0);
}

// The flags follow the order of Layout's fields: grouped, groupFooter, detail, bands. The lambda
// puts the layout's name into the test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GridModelTest,
    ::testing::Values(Layout{"Flat", false, false, false, false}, Layout{"Banded", false, false, false, true},
                      Layout{"Grouped", true, false, false, false}, Layout{"GroupFooters", true, true, false, true},
                      Layout{"MasterDetail", false, false, true, true},
                      Layout{"GroupedMasterDetail", true, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });
