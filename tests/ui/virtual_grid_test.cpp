// A bound grid in virtual mode reads a row from its data source only when the row is drawn or read,
// and the row selection modes: one row, several rows, cleared by code.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/db.h"
#include "support/support.h"
#include "ui/design.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;

struct VirtualGrid : ::testing::Test {
    support::TempDir dir{"vgrid"};
    fs::path file = dir / "VGRID.MDB";
    ui::App app;
    ui::testing::Driver driver{app};
    std::unique_ptr<ui::Form> form;
    int fills = 0;

    void SetUp() override {
        db::Database d = db::Database::Create(file);
        d.CreateTable({"T", {{"K", db::FieldType::Long}, {"N", db::FieldType::Text, 10}}, {{"PrimaryKey", {"K"}, true, true}}});
        d.BeginTrans();
        for (int k = 1; k <= 500; ++k) d.Execute("insert into T (K, N) values (?, ?)", {k, "n" + std::to_string(k)});
        d.CommitTrans();
    }
    void TearDown() override { form.reset(); }
    ui::Grid& Open(bool virtualMode) {
        using namespace ui::design;
        static ui::FormDesign design;
        design = Window("FV", "Virtuel", 6000, 4000).Controls({
            DataSource("DBD_T", "select * from T order by K desc"),
            Grid("DBG_T", {0, 0, 5900, 3000}).Bound("DBD_T").Set("VirtualMode", virtualMode)
                .Columns({Column("Clé", "K", 6), Column("Nom", "N", 10), Column("Calcul", "", 10)}),
        });
        form = std::make_unique<ui::Form>(app, design);
        auto& g = form->Ctl<ui::Grid>("DBG_T");
        g.DataFill = [this, &g](int col, int row, int, bool, bool&) {
            ++fills;
            if (col == 3) g.SetText(3, row, g.Text(2, row) + "!");
        };
        auto& ds = form->Ctl<ui::DataSource>("DBD_T");
        ds.SetDatabaseName(file.string());
        app.Dispatch([&] { form->Show(); });
        fills = 0;
        ds.Refresh();
        return g;
    }
};

TEST_F(VirtualGrid, RowsAreReadWhenUsedAndTheCursorStays) {
    ui::Grid& g = Open(true);
    EXPECT_EQ(g.MaxRows(), 500);
    EXPECT_EQ(fills, 0);
    auto& ds = form->Ctl<ui::DataSource>("DBD_T");
    ds.Recordset().MoveLast();
    const db::Bookmark at = ds.Recordset().GetBookmark();
    EXPECT_EQ(g.Text(1, 250), "251");
    EXPECT_EQ(g.Text(3, 250), "n251!");
    EXPECT_EQ(fills, 3);  // that row's columns, once
    EXPECT_EQ(g.Text(2, 250), "n251");
    EXPECT_EQ(fills, 3);
    EXPECT_EQ(ds.Recordset().GetBookmark(), at);
    EXPECT_EQ(g.Text(2, 1), "n500");
    EXPECT_EQ(fills, 6);
    // A cap on the rows.
    g.SetVirtualMaxRows(10);
    ds.Refresh();
    EXPECT_EQ(g.MaxRows(), 10);
}

// A record found is shown by the row holding it, brought into view when it is out of it, also once
// a row was deleted from the grid alone (rows no longer follow the records one for one).
TEST_F(VirtualGrid, TheCursorGoesToTheRowOfTheRecordFound) {
    ui::Grid& g = Open(true);
    auto& ds = form->Ctl<ui::DataSource>("DBD_T");
    ds.FindFirst("K = 450");  // the 51st record
    EXPECT_EQ(g.ActiveRow(), 51);
    EXPECT_EQ(g.TopRow(), 51);
    g.SetDAutoSave(false);
    g.SetRow(2);
    g.SetAction(ui::action::DeleteRow);
    ASSERT_EQ(g.Text(1, 2), "498");
    struct Case {
        int key, row, top;
    };
    for (const Case& c : {Case{400, 100, 100}, Case{398, 102, 100} /* in view: no scroll */, Case{500, 1, 1},
                          Case{2, 498, 498}, Case{300, 200, 200}}) {
        ds.FindFirst("K = " + std::to_string(c.key));
        EXPECT_EQ(g.ActiveRow(), c.row) << c.key;
        EXPECT_EQ(g.TopRow(), c.top) << c.key;
        EXPECT_EQ(g.Text(1, g.ActiveRow()), std::to_string(c.key));
    }
    ds.FindFirst("K = 499");  // its row was deleted: the cursor stays
    EXPECT_EQ(g.ActiveRow(), 200);
}

TEST_F(VirtualGrid, WithoutVirtualModeEveryRowIsRead) {
    ui::Grid& g = Open(false);
    EXPECT_EQ(g.MaxRows(), 500);
    EXPECT_EQ(fills, 1500);
    EXPECT_EQ(g.Text(3, 500), "n1!");
}

TEST_F(VirtualGrid, RowSelectionModes) {
    ui::Grid& g = Open(true);
    g.SetOperationMode(ui::op_mode::SingleSelect);
    driver.ClickCell("DBG_T", 1, 3).ClickCell("DBG_T", 2, 5);
    EXPECT_EQ(g.SelModeSelCount(), 1);
    EXPECT_TRUE(g.SelModeSelected(5));
    EXPECT_FALSE(g.SelModeSelected(3));
    g.SetOperationMode(ui::op_mode::MultiSelect);
    driver.ClickCell("DBG_T", 0, 7).ClickCell("DBG_T", 0, 9).ClickCell("DBG_T", 0, 5);
    EXPECT_EQ(g.SelModeSelCount(), 2);  // 7 and 9; 5 toggled off
    EXPECT_TRUE(g.SelModeSelected(7) && g.SelModeSelected(9));
    g.SetMaxRows(8);
    EXPECT_EQ(g.SelModeSelCount(), 1);
    g.ClearRowSelection();
    EXPECT_EQ(g.SelModeSelCount(), 0);
    EXPECT_FALSE(g.SelModeSelected(7));
}

}  // namespace
