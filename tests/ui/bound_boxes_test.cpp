// Text boxes bound to a data source beside a grid bound to the same source: adding a record through
// the boxes, the grid's row choosing the record the boxes show, decimal numbers, and the tool
// button that leaves the focus where it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/db.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

namespace {

using ui::Kind;
using ui::testing::Driver;

std::string g_file;

const ui::FormDesign& ListDesign() {
    static const ui::FormDesign d = [] {
        ui::FormDesign f;
        f.name = "FLIST";
        f.caption = "Liste";
        f.width = 8000;
        f.height = 5000;
        f.controls = {
            {.kind = Kind::DataSource, .name = "DBD_LST", .props = {{"RecordSource", "TLST"}, {"Visible", false}}},
            {.kind = Kind::Grid, .name = "DBG_LST", .width = 3000, .height = 4000, .tabIndex = 0,
             .props = {{"DataSource", "DBD_LST"}},
             .columns = {{.header = "Nom", .dataField = "TLST_Nom", .width = 20}}},
            {.kind = Kind::TextBox, .name = "CTX_NOM", .left = 3200, .width = 2000, .height = 285, .tabIndex = 1,
             .props = {{"DataSource", "DBD_LST"}, {"DataField", "TLST_Nom"}}},
            {.kind = Kind::TextBox, .name = "CTX_FORM", .left = 3200, .top = 400, .width = 2000, .height = 285,
             .tabIndex = 2, .props = {{"DataSource", "DBD_LST"}, {"DataField", "TLST_Form"}}},
            {.kind = Kind::TextBox, .name = "CTX_TAUX", .left = 3200, .top = 800, .width = 2000, .height = 285,
             .tabIndex = 3, .props = {{"DataSource", "DBD_LST"}, {"DataField", "TLST_Taux"}}},
            {.kind = Kind::PressButton, .name = "TLB_OUTIL", .left = 3200, .top = 1200, .width = 500, .height = 360,
             .caption = "Outil", .props = {{"FocusOnPress", false}}},
        };
        return f;
    }();
    return d;
}

class FLIST : public ui::Form {
public:
    explicit FLIST(ui::App& app) : Form(app, ListDesign()) {
        TLB_OUTIL.Click = [this] {
            focus_at_press = this->app().ActiveControl() ? this->app().ActiveControl()->Name() : "";
            this->app().SendKeys("x");
        };
    }
    void Form_Load() override {
        DBD_LST.SetDatabaseName(g_file);
        DBD_LST.Refresh();
    }
    ui::DataSource& DBD_LST = Ctl<ui::DataSource>("DBD_LST");
    ui::PressButton& TLB_OUTIL = Ctl<ui::PressButton>("TLB_OUTIL");
    std::string focus_at_press;
};

struct BoundBoxes : ::testing::Test {
    std::filesystem::path file;
    db::Database db;
    ui::App app;
    Driver d{app};
    void SetUp() override {
        file = std::filesystem::temp_directory_path() /
               ("ui_bound_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".mdb");
        std::filesystem::remove(file);
        db = db::Database::Create(file);
        db::TableDef t;
        t.name = "TLST";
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
        app.SetDecimalSeparator(',');
    }
    void TearDown() override {
        d.Verify();
        db.Close();
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    FLIST& Window() {
        auto& w = app.Get<FLIST>();
        w.Show();
        return w;
    }
    long Rows() { return db.OpenRecordset("select * from TLST").RecordCount(); }
};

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
    EXPECT_EQ(d.Cell("DBG_LST", 1, 3), "Trois");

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
    d.ExpectMsgBox("TLST_Nom");
    EXPECT_FALSE(w.DBD_LST.UpdateRecord());
    EXPECT_TRUE(w.DBD_LST.Adding());
    EXPECT_EQ(d.Text("CTX_FORM"), "FMACRO");
    EXPECT_EQ(Rows(), 2);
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
    d.ClickCell("DBG_LST", 1, 1);
    EXPECT_EQ(d.Text("CTX_NOM"), "Un");
    EXPECT_EQ(db.OpenRecordset("select TLST_Form from TLST where TLST_Nom = 'Deux'").Get(0).AsText(), "FGAMM");
    d.Press(ui::key::Down);
    EXPECT_EQ(d.Text("CTX_NOM"), "Deux");
}

TEST_F(BoundBoxes, AToolButtonLeavesTheFocusAndItsKeysWithTheControlThatHadIt) {
    FLIST& w = Window();
    d.Focus("CTX_FORM");
    d.Click("TLB_OUTIL");
    EXPECT_EQ(w.focus_at_press, "CTX_FORM");
    EXPECT_EQ(d.FocusName(), "CTX_FORM");
    EXPECT_EQ(d.Text("CTX_FORM"), "xFHEU");  // typed at the caret, which the focus put first
    EXPECT_FALSE(w.TLB_OUTIL.CanFocus());
}

}  // namespace
