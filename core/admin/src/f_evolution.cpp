/*
 * Shows the revisions of one module as a single read-only text, read from a separate notes
 * database. Loading settles the module number, from the command line or the application's own
 * code, then opens the database and sets the queries; the first activation composes the text.
 * Choosing another module in the combo runs the notes query again and composes anew. Both paths
 * share Module_Number and module_known_, and Compose reads the recordset the last query left, so
 * the query has to come first.
 */
#include "admin/release_notes.h"

#include "services/declare.h"
#include "services/paths.h"
#include "services/runtime.h"
#include "korvsys/files.h"
#include "korvsys/system.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <algorithm>

namespace core {

namespace {

// Strips blanks only, not tabs or line ends; a text of nothing but blanks gives an empty string.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

const std::string Dashes(72, '-');

}  // namespace

// Slashes go wherever they stand, then the outer blanks: "/12" and " 1/2 " both give 12, while
// "12a", "-3" and "/" give nullopt.
std::optional<long> Module_Of_Command_Line(const std::string& commandLine) {
    std::string number;
    for (char c : commandLine)
        if (c != '/') number += c;
    number = Trim(number);
    // Nine digits at most keep the number within a 32-bit long (999999999), so stol below cannot
    // throw for range.
    if (number.empty() || number.size() > 9 || !std::all_of(number.begin(), number.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    return std::stol(number);
}

std::string Compose_Release_Notes(const std::vector<Release_Note>& notes) {
    std::string text;
    long previous = -1;
    bool first = true;
    for (const Release_Note& n : notes) {
        // Only neighbours are compared: revisions 5, 5, 4 give two headers, but 5, 4, 5 would give
        // three, so the notes must come sorted by revision.
        if (first || n.revision != previous) {
            text += Dashes + "\r\nRévision " + std::to_string(n.revision) + "\t(" + Format(n.date, "dd/mm/yyyy") + ")\r\n" +
                    Dashes + "\r\n";
            previous = n.revision;
            first = false;
        }
        text += Trim(n.detail) + "\r\n\r\n";
    }
    return text;
}

const ui::FormDesign& F_EVOLUTION::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("F_EVOLUTION", "Evolutions", 9405, 5970).StartUp(ui::StartUpPosition::CenterScreen).NoMaxButton()
            .Controls({
                DataSource("DBD_Modules").Set({{"ReadOnly", true}, {"RecordsetType", ui::vbRSTypeSnaspShot}}),
                DataSource("DBD_evolution").Set({{"ReadOnly", true}, {"RecordsetType", ui::vbRSTypeSnaspShot}}),
                Frame("FRM_Choix", {0, 0, 9300, 495}).Back(0xFDAD7D).Set("BorderStyle", 0),
                Label("CTL_Choix", {120, 135, 1575, 255}, "Module MALTRESO").In("FRM_Choix").Set("BackStyle", 0),
                DataCombo("DBC_Choix", {1740, 90, 3975, 315}).In("FRM_Choix").Tab(0)
                    .Set({{"RowSource", "DBD_Modules"}, {"ListField", "MODULE"}, {"BoundColumn", "NUMAPPLI"}}),
                TextBox("CTX_Choix", {5820, 90, 735, 315}).In("FRM_Choix").NoTabStop().Set("Locked", true),
                TextBox("CTX_EVOLUTION", {0, 495, 9300, 4980}).Tab(1).Back(0xC0FFFF)
                    .Font({"Courier New", 9})
                    .Set({{"MultiLine", true}, {"ScrollBars", 2}, {"Locked", true}}),
            });
    return design;
}

F_EVOLUTION::F_EVOLUTION(ui::App& app) : Form(app, Design()) {
    DBC_Choix.Click = [this] { DBC_Choix_Click(); };
}

std::string F_EVOLUTION::Repert_Pere(const std::string& path) { return core::Repert_Pere(path); }

void F_EVOLUTION::Form_Load() {
    // The window is not translated: the notes are written in French.
    const std::string commandLine = sys::CommandLine();
    if (!commandLine.empty()) {
        Show_Chooser = false;
        const auto module = Module_Of_Command_Line(commandLine);
        // An unreadable number leaves this false: the module list is still loaded, but no notes
        // query runs.
        module_known_ = module.has_value();
        if (module) Module_Number = *module;
        else app().MsgBox("Le numéro de module \"" + commandLine + "\" donné au programme n'est pas un nombre entier :"
                          " aucune évolution n'est affichée.", ui::vbOKOnly | ui::vbExclamation);
    } else {
        Module_Number = Declare().App_Code;
        module_known_ = true;
        // Without a command line, the chooser appears only when the application's own code is 99.
        Show_Chooser = Module_Number == 99;
    }
    FRM_Choix.SetVisible(Show_Chooser);
    // The top of the text box depends on Show_Chooser, which has just been settled.
    Form_Resize();

    const std::string stored = Release_Notes_Path;
    const auto file = sys::ResolveNoCase(Local_Path(stored));
    if (!file || !sys::FileExists(*file)) {
        app().MsgBox("Le fichier des évolutions " + Local_Path(stored) + " est introuvable.", ui::vbOKOnly | ui::vbExclamation);
        // Leaving here sets no query, which is why Compose tests for a recordset before it reads.
        return;
    }
    DBD_Modules.SetDatabaseName(file->string());
    DBD_evolution.SetDatabaseName(file->string());
    try {
        DBD_Modules.SetRecordSource(std::string("SELECT * ") + "From TNUMAPPLI " + "ORDER BY NUMAPPLI;");
        DBD_Modules.Refresh();
        if (module_known_) Set_Notes_Query();
    } catch (const ui::Error& e) {
        app().MsgBox("Le fichier des évolutions " + file->string() + " n'a pas pu être lu : " + e.what(),
                     ui::vbOKOnly | ui::vbExclamation);
        // Both queries are emptied together, so a failure does not leave one of them loaded
        // without the other.
        DBD_Modules.SetRecordSource("");
        DBD_evolution.SetRecordSource("");
    }
}

// The notes of the module shown, the number bound as a value.
void F_EVOLUTION::Set_Notes_Query() {
    // The descending order puts the newest revision first and keeps the changes of one revision
    // together, as Compose_Release_Notes needs.
    DBD_evolution.SetRecordSource(
        "SELECT NUMAPPLI, REVISION, [DATE], DETAIL FROM TEVOLUTION WHERE NUMAPPLI = ? ORDER BY NUMAPPLI, REVISION DESC",
        {db::Value(static_cast<long long>(Module_Number))});
    DBD_evolution.Refresh();
}

void F_EVOLUTION::Form_Activate() {
    // Activation can come again while the window is open; the text is composed at the first one
    // only.
    if (composed_) return;
    composed_ = true;
    Compose();
}

void F_EVOLUTION::Compose() {
    if (!DBD_Modules.HasRecordset()) return;
    db::Recordset& modules = DBD_Modules.Recordset();
    if (modules.RecordCount() > 0) {
        db::Bookmark at = modules.GetBookmark();
        for (modules.MoveFirst(); !modules.EOF(); modules.MoveNext())
            if (modules.Get("NUMAPPLI").AsInt() == Module_Number) {
                at = modules.GetBookmark();
                break;
            }
        // A search without a match ends at EOF, where there is no MODULE to read, so the recordset
        // is put back on a real row first.
        modules.SetBookmark(at);
        SetCaption("Evolutions " + modules.Get("MODULE").AsText());
    }
    std::vector<Release_Note> notes;
    if (module_known_ && DBD_evolution.HasRecordset()) {
        db::Recordset& rs = DBD_evolution.Recordset();
        if (rs.RecordCount() > 0)
            for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
                const db::Value date = rs.Get("DATE");
                // A null date becomes a default db::Date, so a change without a date is still
                // listed.
                notes.push_back({static_cast<long>(rs.Get("REVISION").AsInt()), date.IsNull() ? db::Date{} : date.AsDate(),
                                 rs.Get("DETAIL").AsText()});
            }
    }
    CTX_EVOLUTION.SetText(Compose_Release_Notes(notes));
}

void F_EVOLUTION::DBC_Choix_Click() {
    CTX_Choix.SetText("");
    // Without a selected row there may be no bound number, and stol would throw on an empty
    // string.
    if (DBC_Choix.Text().empty() || DBC_Choix.SelectedRow() < 0) return;
    const std::string number = DBC_Choix.BoundText();
    CTX_Choix.SetText(number);
    Module_Number = std::stol(number);
    module_known_ = true;
    try {
        Set_Notes_Query();
    } catch (const ui::Error& e) {
        app().MsgBox(e.what(), ui::vbOKOnly | ui::vbExclamation);
    }
    // Compose leaves the text alone when the modules have no recordset; clearing first keeps the
    // former module's notes from staying under the new number.
    CTX_EVOLUTION.SetText("");
    Compose();
}

void F_EVOLUTION::Form_Resize() {
    const double width = ScaleWidth(), height = ScaleHeight();
    FRM_Choix.Move(0, 0, width, FRM_Choix.Height());
    // With the chooser hidden the text starts at 0. The lower bound counts in a very small window:
    // a height of 300 under a chooser of 495 would give -195.
    const double top = Show_Chooser ? FRM_Choix.Height() : 0;
    CTX_EVOLUTION.Move(0, top, width, std::max(0.0, height - top));
}

}  // namespace core
