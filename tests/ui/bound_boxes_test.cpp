// Text boxes bound to a data source beside a grid bound to the same source: adding a record through
// the boxes, the grid's row choosing the record the boxes show, decimal numbers, and the tool
// button that leaves the focus where it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/db.h"
#include "support/support.h"
#include "ui/design.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

namespace {

using ui::testing::Driver;

// Path of the test's database. The form is created from the App alone and cannot be handed a path,
// so SetUp stores it here before a test opens the window.
std::string g_file;

// Grid and boxes name the same data source, so they all follow its one current record. The design
// holds no database path, because the temporary folder is known only at run time.
const ui::FormDesign& ListDesign() {
    using namespace ui::design;
    static const ui::FormDesign d = Window("FLIST", "Liste", 8000, 5000).Controls({
        DataSource("DBD_LST", "TLST"),
        Grid("DBG_LST", {0, 0, 3000, 4000}).Tab(0).Bound("DBD_LST").Columns({Column("Nom", "TLST_Nom", 20)}),
        TextBox("CTX_NOM", {3200, 0, 2000, 285}).Tab(1).Bound("DBD_LST", "TLST_Nom"),
        TextBox("CTX_FORM", {3200, 400, 2000, 285}).Tab(2).Bound("DBD_LST", "TLST_Form"),
        TextBox("CTX_TAUX", {3200, 800, 2000, 285}).Tab(3).Bound("DBD_LST", "TLST_Taux"),
        PressButton("TLB_OUTIL", {3200, 1200, 500, 360}, "Outil").Set("FocusOnPress", false),
    });
    return d;
}

// The window under test: it opens its data when loaded and notes which control had the focus while
// the tool button was being pressed.
class FLIST : public ui::Form {
public:
    // The base class builds the controls from the design first; only then can the reference
    // members below find them by name, and this body use them.
    explicit FLIST(ui::App& app) : Form(app, ListDesign()) {
        TLB_OUTIL.Click = [this] {
            // Read inside the click, since a look afterwards would miss a focus that moved away
            // and came back. No active control gives an empty name.
            focus_at_press = this->app().ActiveControl() ? this->app().ActiveControl()->Name() : "";
            // The key goes to whichever control has the focus, so the text shows where it landed.
            this->app().SendKeys("x");
        };
    }
    void Form_Load() override {
        // The file has to be named before Refresh opens the table.
        DBD_LST.SetDatabaseName(g_file);
        DBD_LST.Refresh();
    }
    ui::DataSource& DBD_LST = Ctl<ui::DataSource>("DBD_LST");
    ui::PressButton& TLB_OUTIL = Ctl<ui::PressButton>("TLB_OUTIL");
    std::string focus_at_press;
};

// Members are destroyed in reverse order, so the driver, the application and the database go
// before the temporary folder that holds the file.
struct BoundBoxes : ::testing::Test {
    support::TempDir dir{"ui_bound"};
    std::filesystem::path file = dir / "LISTES.MDB";
    db::Database db;
    ui::App app;
    Driver d{app};
    void SetUp() override {
        db = db::Database::Create(file);
        db::TableDef t;
        t.name = "TLST";
        // The name is required and has no default, which lets a test provoke a refusal; the form
        // has a default, which shows up in the box of a new record.
        t.fields = {{.name = "TLST_Id", .type = db::FieldType::Long, .autoIncrement = true},
                    {.name = "TLST_Nom", .type = db::FieldType::Text, .size = 10, .required = true},
                    {.name = "TLST_Form", .type = db::FieldType::Text, .size = 10, .allowZeroLength = true,
                     .defaultValue = db::Value("*")},
                    {.name = "TLST_Taux", .type = db::FieldType::Double}};
        t.indexes = {{.name = "PrimaryKey", .fields = {"TLST_Id"}, .primary = true, .unique = true}};
        db.CreateTable(t);
        db.Execute("insert into TLST (TLST_Nom, TLST_Form, TLST_Taux) values ('Un', 'FHEU', 1.2)");
        db.Execute("insert into TLST (TLST_Nom, TLST_Form, TLST_Taux) values ('Deux', '*', 7.5)");
        g_file = file.string();
        // Set here so that the expected "1,2" does not depend on the machine's locale. SQL text
        // keeps the point.
        app.SetDecimalSeparator(',');
    }
    void TearDown() override {
        d.Verify();
        db.Close();
    }
    FLIST& Window() {
        auto& w = app.Get<FLIST>();
        w.Show();
        return w;
    }
    // Counts through the fixture's own connection with a fresh query, so it sees what was written
    // to the table and not what the form is still holding.
    long Rows() { return db.OpenRecordset("select * from TLST").RecordCount(); }
};

// AddNew only opens a blank record in the boxes; the table changes at UpdateRecord, and
// CancelUpdate returns to the record that was current before.
TEST_F(BoundBoxes, AddingThroughTheBoxesAppendsOnUpdateAndCancelDropsIt) {
    FLIST& w = Window();
    EXPECT_EQ(d.Text("CTX_NOM"), "Un");
    EXPECT_EQ(d.Text("CTX_TAUX"), "1,2");  // the user's separator

    w.DBD_LST.AddNew();
    EXPECT_TRUE(w.DBD_LST.Adding());
    EXPECT_EQ(d.Text("CTX_NOM"), "");
    EXPECT_EQ(d.Text("CTX_FORM"), "*");  // the field's default
    d.Type("CTX_NOM", "Trois").Type("CTX_TAUX", "2,5");
    EXPECT_EQ(Rows(), 2);  // nothing written while typing
    ASSERT_TRUE(w.DBD_LST.UpdateRecord());
    EXPECT_FALSE(w.DBD_LST.Adding());
    EXPECT_EQ(Rows(), 3);
    auto rs = db.OpenRecordset("select * from TLST where TLST_Nom = 'Trois'");
    ASSERT_FALSE(rs.EOF());
    EXPECT_EQ(rs.Get("TLST_Form").AsText(), "*");
    EXPECT_DOUBLE_EQ(rs.Get("TLST_Taux").AsDouble(), 2.5);
    // The new record is the current one, and the grid lists it.
    EXPECT_EQ(w.DBD_LST.Recordset().Get("TLST_Nom").AsText(), "Trois");
    // Cells are given as column, then row, both from 1: the third row is the added record.
    EXPECT_EQ(d.Cell("DBG_LST", 1, 3), "Trois");

    // Started from "Trois", so that cancelling is seen to return there and not to the first
    // record.
    w.DBD_LST.AddNew();
    d.Type("CTX_NOM", "Quatre");
    w.DBD_LST.CancelUpdate();
    EXPECT_FALSE(w.DBD_LST.Adding());
    EXPECT_EQ(d.Text("CTX_NOM"), "Trois");  // the current record again
    EXPECT_EQ(Rows(), 3);
}

TEST_F(BoundBoxes, ARefusedNewRecordKeepsTheTypingAndTheAddingState) {
    FLIST& w = Window();
    w.DBD_LST.AddNew();
    d.Type("CTX_FORM", "FMACRO").Type("CTX_TAUX", "3");  // no name: required
    // Announced beforehand because the message appears during UpdateRecord.
    d.ExpectMsgBox("TLST_Nom");
    EXPECT_FALSE(w.DBD_LST.UpdateRecord());
    EXPECT_TRUE(w.DBD_LST.Adding());
    EXPECT_EQ(d.Text("CTX_FORM"), "FMACRO");
    EXPECT_EQ(Rows(), 2);
    // Only the missing name is typed; the same pending record, with its earlier entries, is then
    // accepted.
    d.Type("CTX_NOM", "Cinq");
    EXPECT_TRUE(w.DBD_LST.UpdateRecord());
    EXPECT_EQ(Rows(), 3);
}

TEST_F(BoundBoxes, TheUserMovingTheGridsRowShowsItsRecordInTheBoxes) {
    FLIST& w = Window();
    d.ClickCell("DBG_LST", 1, 2);
    EXPECT_EQ(d.Text("CTX_NOM"), "Deux");
    EXPECT_EQ(d.Text("CTX_TAUX"), "7,5");
    EXPECT_EQ(w.DBD_LST.Recordset().Get("TLST_Nom").AsText(), "Deux");
    // A change typed in a box is written when the grid moves to another record.
    d.Type("CTX_FORM", "FGAMM");
    // Leaving the row saves the pending edit to "Deux", the record being left, before the boxes
    // show "Un".
    d.ClickCell("DBG_LST", 1, 1);
    EXPECT_EQ(d.Text("CTX_NOM"), "Un");
    EXPECT_EQ(db.OpenRecordset("select TLST_Form from TLST where TLST_Nom = 'Deux'").Get(0).AsText(), "FGAMM");
    // The click left the focus in the grid, so the arrow key moves its row, and the boxes follow
    // as they do for the mouse.
    d.Press(ui::key::Down);
    EXPECT_EQ(d.Text("CTX_NOM"), "Deux");
}

TEST_F(BoundBoxes, AToolButtonLeavesTheFocusAndItsKeysWithTheControlThatHadIt) {
    FLIST& w = Window();
    d.Focus("CTX_FORM");
    d.Click("TLB_OUTIL");
    EXPECT_EQ(w.focus_at_press, "CTX_FORM");
    EXPECT_EQ(d.FocusName(), "CTX_FORM");
    // The first record's form is "FHEU"; the button's "x" lands in front of it.
    EXPECT_EQ(d.Text("CTX_FORM"), "xFHEU");  // typed at the caret, which the focus put first
    EXPECT_FALSE(w.TLB_OUTIL.CanFocus());
}

}  // namespace
