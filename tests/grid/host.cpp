/*
 * Builds the window on which the grid tools are tried, and the small database it reads. The design
 * names the controls, the constructor ties their events to the toolbar and date picker functions,
 * and loading connects the data source to the file named by Database(), so that path has to be set
 * before the window is shown. A toolbar click passes its button index, the grid and the data
 * source on to the shared code. Replacing the window's query also forgets the base condition
 * recorded from the old one.
 */
#include "host.h"

#include "datepicker/datepicker.h"
#include "grid/grid_edit.h"
#include "grid/toolbar.h"
#include "schema/schema.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace gridtest {

// The control names and button indexes here must match the Ctl lookups in the constructor, in
// Form_Load and in the members of the class, as well as the names the tests use.
const ui::FormDesign& FHOST::Design() {
    using namespace ui::design;
    namespace c = ui::cell;
    // Built once and shared by all windows of this class. Positions are relative to the container:
    // CTX_DATE1 lies 1440 into a frame that is 240 into a tab set at 120, so its left edge is at
    // 1800 in the window and its right edge at 3100. Tests address grid columns by number from 1,
    // so a column inserted in the middle shifts them. THEU_NbrHPlan appears twice to cover both
    // number types, and Nom has no field so that the toolbar can refuse it.
    static const ui::FormDesign design =
        Window("FHOST", "Heures", 12000, 9000)
            .Back(0xFDAD7D).Font(ui::Font{"Arial", 9})
            .Controls({
                CommandButton("Cmd_ToolBar", {120, 60, 1100, 360}, "Sélection").Index(0).Tip("Sélection"),
                CommandButton("Cmd_ToolBar", {1260, 60, 1100, 360}, "Recherche").Index(1).Tip("Recherche"),
                CommandButton("Cmd_ToolBar", {2400, 60, 1100, 360}, "Classer").Index(2).Tip("Classer"),
                CommandButton("Cmd_ToolBar", {3540, 60, 1100, 360}, "Imprimer").Index(3).Tip("Imprimer"),
                CommandButton("Cmd_ToolBar", {4680, 60, 1100, 360}, "Excel").Index(4).Tip("Excel"),
                DataSource("DBD_HEU", kHostQuery),
                Grid("DBG_HEU", {120, 480, 11640, 3500}).Bound("DBD_HEU").Tip("Liste des heures").Tab(0).Columns({
                        Column("Date", "THEU_Date", 10).Type(c::Date),
                        Column("Opérateur", "THEU_CodOpe", 8).Locked(),
                        Column("Affaire", "THEU_NumAff", 9).Type(c::StaticText),
                        Column("Heures", "THEU_NbrHRea", 7).Type(c::Float),
                        Column("Prévues", "THEU_NbrHPlan", 7).Type(c::Number),
                        Column("Prév. ent.", "THEU_NbrHPlan", 7).Type(c::Integer),
                        Column("Clos", "THEU_Cloture", 5).Type(c::CheckBox),
                        Column("Notes", "THEU_Notes", 18),
                        Column("Nom", "", 12),
                    }),
                TabSet("TAB_DATES", {120, 4100, 5400, 2000}).Set("Tabs", 2),
                Frame("FRA_DATES", {240, 500, 4900, 1300}, "Période").In("TAB_DATES"),
                Label("LBL_DATE1", {120, 360, 1200, 255}, "Du").In("FRA_DATES"),
                TextBox("CTX_DATE1", {1440, 300, 1300, 330}).In("FRA_DATES").Tab(1),
                CommandButton("Cmd_Cal1", {2760, 300, 330, 330}, "...").In("FRA_DATES").NoTabStop(),
                TextBox("CTX_DATE2", {10500, 4200, 1300, 330}).Tab(2),
                TextBox("CTX_DATE3", {6000, 8160, 1300, 330}).Tab(3),
                TextBox("CTX_AUTRE", {7500, 8160, 1300, 330}).Tab(4),
            });
    return design;
}

std::string& FHOST::Database() {
    // One path for the whole process, returned by reference so that callers assign to it. A window
    // reads it while loading, so a later assignment does not move one already loaded.
    static std::string path;
    return path;
}

FHOST::FHOST(ui::App& app) : Form(app, Design()) {
    // The index is captured by value, so each handler keeps its own operation number after the
    // loop ends.
    for (int i = 0; i <= 4; ++i)
        Ctl<ui::CommandButton>("Cmd_ToolBar", i).Click = [this, i] { core::Opération_liste(i, DBG_HEU, DBD_HEU); };
    DBG_HEU.Click = [this](int, int) { core::Grid_Mark_Column(DBG_HEU); };
    // The handler is not told which box it serves, so the picker has to work from the box that has
    // the focus. The key code goes by reference, which lets the handler change it.
    for (const char* box : {"CTX_DATE1", "CTX_DATE2", "CTX_DATE3"})
        Ctl<ui::TextBox>(box).KeyDown = [](int& k, int s) { core::Date_Box_KeyDown(k, s); };
    // The focus must move before the key is sent; otherwise F4 would go to the button just clicked
    // instead of the date box.
    Ctl<ui::CommandButton>("Cmd_Cal1").Click = [this] {
        Ctl<ui::TextBox>("CTX_DATE1").SetFocus();
        core::Send_Keys("{F4}");
    };
}

void FHOST::Form_Load() {
    auto& tabs = Ctl<ui::TabSet>("TAB_DATES");
    tabs.SetTabCaption(0, "Dates");
    tabs.SetTabCaption(1, "Autres");
    core::Set_Data_Controls(*this, Database());
    core::Init_Séparateur(*this);
}

void FHOST::Form_Unload(int&) { core::Clear_Row_Source(*this); }

// Clearing the recorded condition lets the next selection record the one of the new query. Without
// it, removing a selection would bring back the rows of the earlier query.
void FHOST::Set_Own_Query(const std::string& sql) {
    core::Clear_Base_Condition(*this);
    DBD_HEU.SetRecordSource(sql);
    DBD_HEU.Refresh();
}

// The rows are inserted in the order kHostQuery shows them, and tests count on their places:
// "l'aile" is in the notes of rows 1 and 5, the closed ones are rows 1 and 4. Changing a date, an
// operator or a note here moves those expectations.
void Make_Hours_Database(const std::filesystem::path& file) {
    db::Database d = db::Database::Create(file);
    d.CreateTable(*schema::FindProductionTable("THEU"));
    // The question marks are filled by position, so the values of each row below must follow this
    // column list, which puts THEU_Notes before THEU_Cloture.
    const std::string insert =
        "INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_NbrHPlan, "
        "THEU_Notes, THEU_Cloture) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    auto day = [](int y, int m, int dd) { return db::Value(db::Date::FromYmd(y, m, dd)); };
    d.BeginTrans();
    d.Execute(insert, {day(2030, 3, 14), "OP1", "D1000", "TOL", 2.5, 3.0, "Reprise de l'aile", true});
    d.Execute(insert, {day(2030, 3, 14), "OP2", "D1001", "PEI", 1.25, db::Value(), "vu WHERE x ORDER BY y", false});
    d.Execute(insert, {day(2030, 3, 13), "OP1", "D1000", "MEC", 4.0, 4.0, "Attente pièces", false});
    d.Execute(insert, {day(2024, 3, 12), "OP3", "F2000", "TOL", 7.5, 8.0, db::Value(), true});
    d.Execute(insert, {day(2024, 3, 11), "ÉLI", "D1002", "SEL", 0.5, db::Value(), "Élise : l'aile gauche", false});
    d.CommitTrans();
}

}  // namespace gridtest
