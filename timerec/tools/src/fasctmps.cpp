// FASCTMPS, "Importation des temps": books the records of a fixed-width text file into THEU, each
// replacing the done hours of its row or adding the row, and shows how many were processed.
#include "hours_tools/windows.h"

#include "common.h"
#include "grid/grid_edit.h"
#include "services/declare.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace timerec {

namespace {

using namespace ui::design;
namespace fs = std::filesystem;

const ui::Font kArial{"Arial", 9.75, true};

ui::FormDesign Make() {
    ui::FormDesign d =
        Window("FASCTMPS", "Importation des temps", 8970, 6165)
            .Back(0xDEDEDE).Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton()
            .NotInTaskbar().Help(640).Font({"MS Sans Serif", 8.25, true})
            .Controls({
                Label("LBL_NomFic", {360, 360, 5000, 285}, "Nom du fichier ASCII d'import").Set("BackStyle", 0),
                TextBox("CTX_NomFic", {360, 660, 3600, 360}, "IMPORT_TMPS.ASC").Font(kArial).Tab(0),
                Label("LBL_PathFic", {360, 1260, 5000, 285}, "Chemin d'accès au fichier ASCII d'import").Set("BackStyle", 0),
                TextBox("CTX_PATHFIC", {360, 1560, 6600, 405}).Font({"Arial", 11.25, true}).Tab(1),
                Label("LBL_CTR", {360, 3360, 3000, 285}, "Nombre de lignes traitées").Set("BackStyle", 0),
                TextBox("CTX_CTR", {3480, 3300, 1320, 360}).Font(kArial).NoTabStop().Set("Locked", true),
                PictureBox("PIC_Bas", {0, 5040, 8970, 660}).Back(0xC0C0C0).Set("BorderStyle", 0),
                CommandButton("Cmd_OK", {120, 120, 1400, 420}, "E&xécuter").In("PIC_Bas").Tab(3),
                CommandButton("Cmd_Quitter", {7380, 120, 1400, 420}, "&Quit").In("PIC_Bas").Tab(4),
            });
    // The panel ends at 120 + 4560 = 4680, above PIC_Bas at 5040, so the run and quit buttons stay
    // in reach while it is shown.
    detail::Add_Explorer(d, {240, 120, 8400, 4560}, {7080, 1560, 1620, 405}, 0xC1C1C1);
    return d;
}

// Spares callers the null case: a null column reads as empty text.
std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

}  // namespace

// Works record by record and stops at the first one that cannot be parsed or written, keeping
// those before it. If the third of five fails, count is 3 and booked is 2, and the two are
// committed. A caller therefore has to look at `error` as well as the counts.
Import_Result Import_Hours(db::Database& main, std::string_view content) {
    Import_Result result;
    const std::vector<std::string_view> records = Import_Records(content);
    // Nothing to book: returns zero counts and no error without opening a transaction.
    if (records.empty()) return result;
    main.BeginTrans();
    try {
        for (std::string_view bytes : records) {
            // Raised before parsing, so the failing record is included and messages number records
            // from 1.
            ++result.count;
            const Import_Parse p = Parse_Import_Record(bytes, result.count);
            if (!p.record) {
                result.error = p.error;
                // Leaves the loop, not the function: the commit below must still run to keep the
                // records already booked and end the transaction.
                break;
            }
            const Import_Record& r = *p.record;
            // An absent event is stored as null. It serves the insert only; the update changes the
            // hours and leaves the row's event as it is.
            const db::Value event = r.event ? db::Value(*r.event) : db::Value();
            try {
                // The first row of the day, operator and section whose number, trimmed, is the
                // record's: found through the key, in key order.
                db::Recordset found = main.OpenRecordset(
                    "select THEU_NumAff from THEU where THEU_Date = ? and THEU_CodOpe = ? and THEU_CodSec = ? "
                    "and Trim(THEU_NumAff) = ? order by THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec",
                    db::RecordsetType::Snapshot, {r.date, r.operator_code, r.section, r.number}, {.readOnly = true});
                if (!found.EOF()) {
                    // The search ignores blanks around the number but the update compares it
                    // exactly, so the text as stored is needed: a row holding "A12 " is found by
                    // the record's "A12" and updated through "A12 ". The snapshot is closed before
                    // the table is written.
                    const std::string stored = Text_Of(found.Get(0));
                    found.Close();
                    main.Execute("update THEU set THEU_NbrHRea = ? where THEU_Date = ? and THEU_CodOpe = ? and "
                                 "THEU_NumAff = ? and THEU_CodSec = ?",
                                 {r.hours, r.date, r.operator_code, stored, r.section});
                } else {
                    found.Close();
                    main.Execute("insert into THEU (THEU_Date, THEU_CodOpe, THEU_CodSec, THEU_NumAff, THEU_EvenPaye, "
                                 "THEU_NbrHRea) values (?, ?, ?, ?, ?, ?)",
                                 {r.date, r.operator_code, r.section, r.number, event, r.hours});
                }
            } catch (const db::Error& e) {
                // One failed statement ends the import but not the transaction, so control still
                // goes on to the commit.
                result.error = "Enregistrement " + std::to_string(result.count) + " : " + e.Description();
                break;
            }
            ++result.booked;
        }
        main.CommitTrans();  // the records before a failing one stay booked
    } catch (const db::Error& e) {
        // The commit failed; it ended the transaction all the same (the engine may have rolled it
        // back after the failing record: nothing is booked then, and the commit says so).
        result.booked = 0;
        // When a record had failed before the commit did, both descriptions are kept, the record's
        // first.
        result.error = result.error.empty() ? e.Description() : result.error + "\r" + e.Description();
    }
    return result;
}

// The kind of file is settled from its status before anything is opened, because opening a pipe
// could block. `content` is assigned only on success, so a caller's string is left alone on
// failure.
std::string Read_Import_File(const std::string& file, std::string& content) {
    const std::string access = "Erreur d'accès au chemin/fichier : '" + file + "' ";
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    // Tested before `ec`, since a missing file can set the error code too and would otherwise get
    // the vaguer message.
    if (st.type() == fs::file_type::not_found) return "Fichier introuvable : " + file;
    if (st.type() == fs::file_type::directory) return access + "est un dossier, pas un fichier.";
    if (ec || st.type() != fs::file_type::regular) return access + "n'est pas un fichier ordinaire.";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    if (in) all << in.rdbuf();
    // The input stream is tested, not `all`: an empty file makes the insertion set the fail bit on
    // `all` although nothing went wrong. Such a file is accepted and gives empty content.
    if (!in || in.bad()) return access + "ne peut pas être lu.";
    content = all.str();
    return {};
}

const ui::FormDesign& FASCTMPS::Design() {
    static const ui::FormDesign design = Make();
    return design;
}

FASCTMPS::FASCTMPS(ui::App& app) : Form(app, Design()) {
    Ctl<ui::CommandButton>("Cmd_OK").Click = [this] { Cmd_OK_Click(); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] { Unload(); };
    Ctl<ui::TextBox>("CTX_NomFic").KeyPress = [](int& k) {
        if (k != ui::key::Return) return;
        k = 0;
        core::Send_Keys("{TAB}");
    };
    // No closing separator is asked for here: the folder goes into the box as chosen, and
    // Import_File_Path joins it to the file name at run time.
    detail::Wire_Explorer(*this, "CTX_PATHFIC", false);
}

void FASCTMPS::Open(const core::Menu_Request& request) {
    read_only_ = request.read_only;
    Show(request.mode);
}

void FASCTMPS::Form_Load() {
    core::Translate_Form(*this);
    app().SetMousePointer(ui::vbDefault);
    detail::Place_Child(*this);
    if (read_only_) detail::Mark_Read_Only(*this, "Cmd_OK");
}

void FASCTMPS::Form_Unload(int&) {
    app().SetMousePointer(ui::vbDefault);
    core::Clear_Row_Source(*this);
}

void FASCTMPS::Cmd_OK_Click() {
    if (read_only_) return;
    const std::string file = Import_File_Path(Ctl<ui::TextBox>("CTX_PATHFIC").Text(), Ctl<ui::TextBox>("CTX_NomFic").Text());
    std::string content;
    // A non-empty string is the reason for the refusal. It is shown before the database is
    // touched, and the window stays open for another name.
    if (const std::string refused = Read_Import_File(file, content); !refused.empty()) {
        app().MsgBox(refused);
        return;
    }
    app().SetMousePointer(ui::vbHourglass);
    const Import_Result r = Import_Hours(core::Declare().Main_Db, content);
    app().SetMousePointer(ui::vbDefault);
    if (!r.error.empty()) {
        // The count box is filled only by a run without error. After a failure it keeps its
        // earlier text, even though the records before the failing one may have been booked.
        app().MsgBox(r.error);
        return;
    }
    Ctl<ui::TextBox>("CTX_CTR").SetText(std::to_string(r.count));
    Ctl<ui::CommandButton>("Cmd_Quitter").SetFocus();
}

}  // namespace timerec
