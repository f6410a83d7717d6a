// FARCHIVE, "KORVATEL: Archivage des heures", and FRESTAURE, "KORVATEL: Restauration d'archive
// (heures)": the hours of a period copied into an archive file and, when the user agrees, deleted;
// an archive written back. Both take the production database for themselves and end the program.
#include "hours_tools/windows.h"

#include "app/menu.h"
#include "common.h"
#include "datepicker/datepicker.h"
#include "grid/grid_edit.h"
#include "services/databases.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

namespace timerec {

namespace {

using namespace ui::design;

const Style kBox{.font = ui::Font{"Arial", 9.75, true}};
const Style kCaption{.props = {{"BackStyle", 0}}};
constexpr ui::Color kBack = 0xDEDEDE;

const char* const kUsersMustLeave = "Tous les utilisateurs de KORVATEL doivent sortir du programme";
const char* const kProgramEnds = "KORVATEL va maintenant s'arrêter, vous devrez redémarrer l'application.";

ui::FormDesign Make_Archive() {
    ui::FormDesign d =
        Window("FARCHIVE", "KORVATEL: Archivage des heures", 8100, 4800)
            .Back(kBack).Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton()
            .Font({"MS Sans Serif", 8.25, true})
            .Controls({
                Label("LBL_DateDeb", {240, 330, 3000, 285}, "Archiver pour la période du :").Like(kCaption),
                TextBox("CTX_DateDeb", {3300, 270, 1380, 360}).Like(kBox).Tab(0),
                CommandButton("Cmd_Cal_DatDeb", {4710, 270, 360, 360}, "...").Tip("Appel calendrier").NoTabStop(),
                Label("LBL_DateFin", {5280, 330, 600, 285}, "au :").Like(kCaption),
                TextBox("CTX_DateFin", {5880, 270, 1380, 360}).Like(kBox).Tab(1),
                CommandButton("Cmd_Cal_DatFin", {7290, 270, 360, 360}, "...").Tip("Appel calendrier").NoTabStop(),
                Label("LBL_Nom", {240, 1050, 3000, 285}, "Nom du fichier archive :").Like(kCaption),
                TextBox("CTX_NomArchive", {3300, 990, 3000, 360}, "ARCHIVE_TMPS").Like(kBox).Tab(2),
                Label("LBL_Path", {240, 1770, 4000, 285}, "Destination du fichier archive (chemin) :").Like(kCaption),
                TextBox("CTX_PathArchive", {240, 2100, 5900, 360}, "D:\\").Like(kBox).Tab(3),
                PictureBox("PIC_Bas", {0, 3720, 8100, 660}).Back(0xC0C0C0).Set("BorderStyle", 0),
                CommandButton("Cmd_OK", {120, 120, 1400, 420}, "E&xécuter").In("PIC_Bas").Tip("Exécuter l'archivage").Tab(4),
                CommandButton("Cmd_Quitter", {6540, 120, 1400, 420}, "&Quit").In("PIC_Bas").Tab(5),
            });
    // The panel ends at 120 + 3480 = 3600, above PIC_Bas at 3720: once shown it covers the boxes
    // but leaves the run and quit buttons in reach.
    detail::Add_Explorer(d, {240, 120, 7560, 3480}, {6240, 2100, 1620, 360}, 0xC1C1C1);
    return d;
}

ui::FormDesign Make_Restore() {
    ui::FormDesign d =
        Window("FRESTAURE", "KORVATEL: Restauration d'archive (heures)", 8100, 3900)
            .Back(kBack).Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton()
            .Font({"MS Sans Serif", 8.25, true})
            .Controls({
                Label("LBL_Path", {240, 330, 4000, 285}, "Chemin d'accès au fichier d'archive").Like(kCaption),
                TextBox("CTX_PathArchive", {240, 660, 5900, 360}, "D:\\").Like(kBox).Tab(0),
                Label("LBL_Nom", {240, 1350, 3000, 285}, "Nom du fichier archive").Like(kCaption),
                TextBox("CTX_NomArchive", {240, 1680, 3000, 360}, "ARCHIVE_TMPS").Like(kBox).Tab(1),
                PictureBox("PIC_Bas", {0, 2820, 8100, 660}).Back(0xC0C0C0).Set("BorderStyle", 0),
                CommandButton("Cmd_OK", {120, 120, 1400, 420}, "E&xécuter").In("PIC_Bas").Tip("Exécuter l'archivage").Tab(2),
                CommandButton("Cmd_Quitter", {6540, 120, 1400, 420}, "&Quit").In("PIC_Bas").Tab(3),
            });
    // Same layout rule as in the archive window: 120 + 2580 = 2700 stays above PIC_Bas at 2820.
    detail::Add_Explorer(d, {240, 120, 7560, 2580}, {6240, 660, 1620, 360}, 0xC1C1C1);
    return d;
}

// Enter is swallowed by zeroing the key and replaced by a Tab, so the focus leaves the box and its
// LostFocus handler gets to complete or check the text.
void Enter_Moves_On(ui::TextBox& box) {
    box.KeyPress = [](int& k) {
        if (k != ui::key::Return) return;
        k = 0;
        core::Send_Keys("{TAB}");
    };
}

// The name and folder boxes complete themselves when left.
void Wire_Name_Boxes(ui::Form& f) {
    auto& name = f.Ctl<ui::TextBox>("CTX_NomArchive");
    auto& folder = f.Ctl<ui::TextBox>("CTX_PathArchive");
    name.LostFocus = [&name] {
        // A dot anywhere in the name counts as an extension: "ARCHIVE_TMPS" becomes
        // "ARCHIVE_TMPS.MDB", while "HEURES.2" stays as typed.
        if (name.Text().find('.') == std::string::npos) name.SetText(name.Text() + ".MDB");
    };
    folder.LostFocus = [&folder] {
        const std::string t = folder.Text();
        if (t.empty() || (t.back() != '\\' && t.back() != '/')) folder.SetText(t + "\\");
    };
    for (auto* box : {&name, &folder}) {
        box->GotFocus = [] { core::Select_Active_Text(); };
        Enter_Moves_On(*box);
    }
}

// The head must bring its own opening parenthesis, which is closed here after the number: "Cmd_Ok
// (ERR. " with 13 gives "Cmd_Ok (ERR. 13): " followed by the description on a new line.
std::string Error_Line(const std::string& head, int number, const std::string& description) {
    return head + std::to_string(number) + "): \n\r" + description;
}

// The production database for this window alone: the other windows are unloaded as on quitting
// (what they hold is written), then the program's connection is closed.
db::Database Take_Production(ui::Form& self) {
    core::Unload_Other_Windows(&self);
    core::Declare_State& s = core::Declare();
    // The program's own connection has to be closed before the exclusive open, which cannot be had
    // while another connection holds the file. It is not reopened here: even when the open below
    // throws, the rest of the program has lost its database, which is why both callers finish with
    // End_After_Run.
    s.Main_Db.Close();
    return db::Database::Open(core::Join_Path(s.Main_Db_Folder, s.Main_Db_File), {.exclusive = true});
}

// Last step of both windows once Take_Production has been called, on success and on failure alike.
// Nothing placed after a call to it runs.
[[noreturn]] void End_After_Run(ui::App& app) {
    app.SetMousePointer(ui::vbDefault);
    app.MsgBox(core::TRAD(kProgramEnds));
    core::End_Program(core::Exit_Done);
}

// Tells an archive by its content: exactly one table, named THEU in whatever case. A database
// holding THEU among other tables does not pass.
bool Only_Hours(const db::Database& d) {
    const auto names = d.TableNames();
    return names.size() == 1 && ui::EqualsNoCase(names.front(), "THEU");
}

}  // namespace

// ---- FARCHIVE ----------------------------------------------------------------------------------

const ui::FormDesign& FARCHIVE::Design() {
    static const ui::FormDesign design = Make_Archive();
    return design;
}

FARCHIVE::FARCHIVE(ui::App& app) : Form(app, Design()) {
    for (const char* box : {"CTX_DateDeb", "CTX_DateFin"}) {
        auto& b = Ctl<ui::TextBox>(box);
        b.KeyDown = [](int& k, int s) { core::Date_Box_KeyDown(k, s); };
        b.GotFocus = [] { core::Select_Active_Text(); };
    }
    Enter_Moves_On(Ctl<ui::TextBox>("CTX_DateFin"));
    Ctl<ui::TextBox>("CTX_DateDeb").LostFocus = [this] {
        Date_LostFocus("CTX_DateDeb", "Saisie d'une date attendue (JJ/MM/AA).");
    };
    Ctl<ui::TextBox>("CTX_DateFin").LostFocus = [this] {
        Date_LostFocus("CTX_DateFin", "Saisie d'une date attendue (jj/mm/aa).");
    };
    // The button has no calendar code of its own: it puts the focus in the date box and sends F4,
    // which arrives through that box's KeyDown handler. The focus must move first, or the key
    // would go to the button.
    Ctl<ui::CommandButton>("Cmd_Cal_DatDeb").Click = [this] {
        Ctl<ui::TextBox>("CTX_DateDeb").SetFocus();
        core::Send_Keys("{F4}");
    };
    Ctl<ui::CommandButton>("Cmd_Cal_DatFin").Click = [this] {
        Ctl<ui::TextBox>("CTX_DateFin").SetFocus();
        core::Send_Keys("{F4}");
    };
    Wire_Name_Boxes(*this);
    detail::Wire_Explorer(*this, "CTX_PathArchive", true);
    Ctl<ui::CommandButton>("Cmd_OK").Click = [this] { Cmd_OK_Click(); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] {
        core::Clear_Row_Source(*this);
        Unload();
    };
}

void FARCHIVE::Open(const core::Menu_Request& request) {
    // Set before Show, because Form_Load reads it to mark the window.
    read_only_ = request.read_only;
    Show(request.mode);
}

void FARCHIVE::Form_Load() {
    core::Translate_Form(*this);
    detail::Place_Child(*this);
    if (read_only_) detail::Mark_Read_Only(*this, "Cmd_OK");
    app().MsgBox(core::TRAD(kUsersMustLeave));
}

// Checks a date box when it is left. Empty text is let through here, unreadable text brings a
// message and the focus back, and a date that can be read is rewritten with a four-digit year.
void FARCHIVE::Date_LostFocus(const char* box, const char* message) {
    // While the calendar flag is up, the text is neither checked nor rewritten, so no message
    // comes between the box and the calendar.
    if (core::Calendar_Request_Flag()) return;
    auto& b = Ctl<ui::TextBox>(box);
    if (b.Text().empty()) return;
    const auto d = core::Text_To_Date(b.Text());
    if (!d) {
        app().MsgBox(core::TRAD(message));
        b.SetFocus();
        return;
    }
    b.SetText(core::Format(*d, "dd/mm/yyyy"));
}

// Creates nothing in spite of its name: it decides whether name.path may become the archive. True
// means a free name, or an existing archive the user agreed to replace, `replace` telling the two
// apart. False means the user has already been answered and the run must stop.
bool FARCHIVE::Crea_MDBArchive(const Archive_Name& name, bool& replace) {
    replace = false;
    // Never a file the programs work on, nor a database that is not an archive.
    bool refused = core::Is_Program_Database(name.path);
    if (!refused && db::ResolveFileNoCase(name.path)) {
        // An existing file is opened read only, so looking at it changes nothing. One that cannot
        // be opened counts as refused: its content is unknown, and it might be something other
        // than an archive.
        try {
            db::Database existing = db::Database::Open(name.path, {.readOnly = true});
            refused = !Only_Hours(existing);
        } catch (const db::Error&) {
            refused = true;
        }
        if (!refused) {
            if (app().MsgBox(core::TRAD("La base archive [") + name.shown + core::TRAD("] existe déjà."), ui::vbOKCancel) !=
                ui::vbOK)
                return false;
            replace = true;
        }
    }
    if (refused) {
        app().MsgBox(core::TRAD("La base archive [") + name.shown + core::TRAD("] ne peut pas être remplacée."));
        return false;
    }
    return true;
}

// Called twice in a run. The first call passes an empty file name and serves only to prove that
// both date boxes convert; the second, in Run, passes the attached file and its statements are the
// ones executed. A conversion error is shown here, so callers only have to give up.
bool FARCHIVE::Crea_Requetes(const std::string& attached, Archive_Statements& statements) {
    try {
        statements = Make_Archive_Statements(attached, Archive_Bound(Ctl<ui::TextBox>("CTX_DateDeb").Text()),
                                             Archive_Bound(Ctl<ui::TextBox>("CTX_DateFin").Text()));
        return true;
    } catch (const core::Runtime_Error& e) {
        app().MsgBox("Crea_Requetes ERR. " + std::to_string(e.Number()) + " : " + e.what());
        return false;
    }
}

void FARCHIVE::Cmd_OK_Click() {
    if (read_only_) return;
    auto& nameBox = Ctl<ui::TextBox>("CTX_NomArchive");
    if (nameBox.Text().empty()) {
        app().Beep();
        nameBox.SetFocus();
        return;
    }
    const Archive_Name name = Archive_File_Name(Ctl<ui::TextBox>("CTX_PathArchive").Text(), nameBox.Text(), "");
    // The dates are checked before any file is touched.
    Archive_Statements check;
    if (!Crea_Requetes("", check)) {
        app().MsgBox(core::TRAD("Abandon de l'archivage."));
        return;
    }
    bool replace = false;
    if (!Crea_MDBArchive(name, replace)) {
        app().SetMousePointer(ui::vbDefault);
        return;
    }
    Run(name, replace);
}

// Does the work in an order that protects both sides: a new empty file, the exclusive hold on
// production, the copy, the renaming, and only then the deletion if the user wants it. Until the
// renaming, a previous archive of the same name is untouched.
void FARCHIVE::Run(const Archive_Name& name, bool replace) {
    (void)replace;
    app().SetMousePointer(ui::vbHourglass);
    // The copy goes to a new file beside the archive; it takes the archive's name once complete.
    const std::string fresh = name.path + ".nouvelle";
    try {
        try {
            // Clears a copy left behind by an interrupted run. A failure to delete is ignored on
            // purpose and left for Create to report if it matters.
            db::DeleteDatabaseFile(fresh);
        } catch (const db::Error&) {
        }
        db::CreateOptions create;
        db::Database::Create(fresh, create).Close();
    } catch (const db::Error& e) {
        // The production connection has not been touched yet, so this failure can return to the
        // window instead of ending the program.
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox("Crea_MDBArchive (ERR. " + std::to_string(e.Number()) + "): " + e.Description());
        return;
    }
    bool copied = false;
    try {
        db::Database production = Take_Production(*this);
        // Attaching the new file lets one statement run on the production database write into it;
        // the returned name is what the statement has to mention.
        const std::string attached = production.Attach(fresh);
        Archive_Statements statements;
        // Crea_Requetes has already shown its message, but returning is no longer possible with
        // the program's connection closed. Throwing joins the common path: the new file is
        // deleted, the error shown and the program ended.
        if (!Crea_Requetes(attached, statements)) throw db::Error(13, "Incompatibilité de type");
        production.Execute(statements.copy, statements.params, {.failOnError = true});
        // The file is let go before it is renamed, since a file still attached is in use. The new
        // name then replaces the working one, for example ARCHIVE_TMPS.MDB.nouvelle becoming
        // ARCHIVE_TMPS.MDB.
        production.Detach(attached);
        db::RenameDatabaseFile(fresh, name.path);
        // From here on the archive is complete under its own name, so the catch block must no
        // longer clean up: a later failure concerns the deletion or the closing, not the copy.
        copied = true;
        app().SetMousePointer(ui::vbDefault);
        // No is the default button, so a stray Enter deletes nothing. The deletion takes the same
        // parameters as the copy, which keeps both on the same period.
        if (app().MsgBox(core::TRAD("Supprimer les heures archivées."), ui::vbYesNo + ui::vbDefaultButton2) == ui::vbYes) {
            app().SetMousePointer(ui::vbHourglass);
            production.Execute(statements.remove, statements.params, {.failOnError = true});
        }
        production.Close();
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(core::TRAD("Archivage des heures terminé."));
    } catch (const db::Error& e) {
        if (!copied) {
            try {
                db::DeleteDatabaseFile(fresh);  // the old archive stays as it was
            } catch (const db::Error&) {
            }
        }
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(Error_Line("Cmd_Ok (ERR. ", e.Number(), e.Description()));
    }
    // Reached after success and after a caught error. `production` belongs to the try block, so
    // its exclusive hold is already released when the program ends.
    End_After_Run(app());
}

// ---- FRESTAURE ---------------------------------------------------------------------------------

const ui::FormDesign& FRESTAURE::Design() {
    static const ui::FormDesign design = Make_Restore();
    return design;
}

FRESTAURE::FRESTAURE(ui::App& app) : Form(app, Design()) {
    Wire_Name_Boxes(*this);
    detail::Wire_Explorer(*this, "CTX_PathArchive", true);
    Ctl<ui::CommandButton>("Cmd_OK").Click = [this] { Cmd_OK_Click(); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] {
        core::Clear_Row_Source(*this);
        Unload();
    };
}

void FRESTAURE::Open(const core::Menu_Request& request) {
    read_only_ = request.read_only;
    Show(request.mode);
}

void FRESTAURE::Form_Load() {
    core::Translate_Form(*this);
    detail::Place_Child(*this);
    if (read_only_) detail::Mark_Read_Only(*this, "Cmd_OK");
    app().MsgBox(core::TRAD(kUsersMustLeave));
}

// Runs before Take_Production, so a mistyped name or folder leaves the window open for another
// try. It also fills archive_, which the later steps and messages use.
bool FRESTAURE::Check_Archive_File() {
    archive_ = Archive_File_Name(Ctl<ui::TextBox>("CTX_PathArchive").Text(), Ctl<ui::TextBox>("CTX_NomArchive").Text(),
                                 "ARCHIVE.MDB");
    if (!db::ResolveFileNoCase(archive_.path)) {
        app().MsgBox(core::TRAD("La base archive <") + archive_.shown + core::TRAD("> non trouvée."));
        return false;
    }
    return true;
}

// Looks for signs that the archive is already back. It takes one date from the archive and
// searches production for it; a single row of that day is enough to refuse. An empty archive is
// refused too. Either way the user has been told when false comes back.
bool FRESTAURE::Check_Archive_Content(db::Database& exclusive, const std::string& attached) {
    db::Date first, last;
    {
        db::Recordset rows = exclusive.OpenRecordset("SELECT DISTINCTROW THEU.* FROM THEU IN '" + attached + "';",
                                                     db::RecordsetType::Snapshot, {}, {.readOnly = true});
        if (rows.EOF()) {
            app().MsgBox(core::TRAD("L'archive est vide."));
            return false;
        }
        first = rows.Get("THEU_DATE").AsDate();
        rows.MoveLast();
        last = rows.Get("THEU_DATE").AsDate();
    }
    // The later of the two dates is kept, without its time: day numbers 45000 and 45030 give
    // 45030, and equal days keep the first. The search below compares for equality, so a time part
    // left in would miss rows stored as plain days.
    check_date_ = (last.days > first.days ? last : first).DayOnly();
    db::Recordset found = exclusive.OpenRecordset("select THEU_Date from THEU where THEU_DATE = ?",
                                                  db::RecordsetType::Snapshot, {check_date_}, {.readOnly = true});
    if (!found.EOF()) {
        app().MsgBox(core::TRAD("L'archive [") + archive_.shown + core::TRAD("] a déjà été restaurée."));
        return false;
    }
    return true;
}

void FRESTAURE::Cmd_OK_Click() {
    if (read_only_) return;
    if (!Check_Archive_File()) return;
    // Opens each message so that the user can say how far the run got: 0 while production is taken
    // and the archive checked, 3 once the writing starts. The lambda captures it by reference and
    // so reads its value at the time of the failure.
    int phase = 0;
    const auto failure = [&](int number, const std::string& description) {
        return std::to_string(phase) + core::TRAD(" - RESTAURATION D'ARCHIVE (") + std::to_string(number) + "): \n\r" +
               description;
    };
    try {
        db::Database production = Take_Production(*this);
        const std::string attached = production.Attach(archive_.path);
        if (Check_Archive_Content(production, attached)) {
            phase = 3;
            app().SetMousePointer(ui::vbHourglass);
            long refused = 0;
            // The count and the insert share one transaction, so both see the same sections and
            // operators, and a failed insert leaves no part of the archive in THEU.
            production.BeginTrans();
            try {
                {
                    // The count is taken before the insert, and the inner block closes the
                    // snapshot before THEU is written.
                    db::Recordset n = production.OpenRecordset(Restore_Refused_Count(attached), db::RecordsetType::Snapshot,
                                                               {}, {.readOnly = true});
                    refused = n.EOF() ? 0 : static_cast<long>(n.Get(0).AsInt());
                }
                production.Execute(Restore_Insert(attached), {}, {.failOnError = true});
                production.CommitTrans();
            } catch (...) {
                // Catches everything, not only db::Error, so that no exception leaves the
                // transaction open; the rethrow lets the outer handler show database errors.
                production.Rollback();
                throw;
            }
            if (refused > 0) {
                app().SetMousePointer(ui::vbDefault);
                // Not a failure of the run: the insert is committed by now. The message only
                // borrows the error layout, with phase 3, to say that some rows were left out.
                app().MsgBox(failure(db::err::RelatedRecordRequired,
                                     core::TRAD("Seuls les mouvements correspondants à des sections et opérateurs "
                                                "existants ont été restaurés (règles d'intégrité référentielle).")));
            }
            app().SetMousePointer(ui::vbDefault);
            production.Close();
            app().MsgBox(core::TRAD("Restauration Terminée."));
        }
    } catch (const db::Error& e) {
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(failure(e.Number(), e.Description()));
    }
    // Also reached when the archive was empty or already restored: Take_Production has closed the
    // program's connection by then, so the program cannot go on.
    End_After_Run(app());
}

}  // namespace timerec
