// FHEUAFF and FHEUOF: what the sibling products know of a job or an order, and the hours done on
// its number so far. Read once per opening; they write nothing.
#include "hours/bookings.h"
#include "hours/fheu.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "grid/grid_edit.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/runtime.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace hours {

namespace {

using namespace ui::design;

constexpr ui::Color kWindow = 0xFDAD7D;
const ui::Font kBold{"Arial", 8.25, true};
// The boxes are for reading: typing is locked out and Tab passes them by.
const Style kShown{.font = kBold, .props = {{"Locked", true}, {"TabStop", false}, {"BackColor", 0xFFFFFF}}};
const Style kCaption{.font = kBold, .props = {{"BackStyle", 0}, {"Alignment", 1}}};

// Strips blanks at both ends, not tabs. For " 12 " b is 1 and e is 2, which cuts out "12"; a text
// of blanks alone has no b and is answered before substr could be given a position that does not
// exist.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A number as the program writes decimal numbers: plain, with the user's separator.
std::string Plain_Number(double v) {
    // 7.5 becomes "7,5" for a user whose separator is the comma.
    std::string s = db::Value(v).AsText();
    if (core::Decimal_Is_Comma())
        for (char& c : s)
            if (c == '.') c = ',';
    return s;
}

// Null becomes an empty text. Doubles alone go through Plain_Number, so a point inside a text
// field, such as an article code, is not turned into a comma.
std::string Text_Of(const db::Value& v) {
    if (v.IsNull()) return {};
    if (v.kind() == db::Value::Kind::Double) return Plain_Number(v.AsDouble());
    return v.AsText();
}

// The record of a number and the time spent on it; a database that cannot be read is told with
// the engine's description and the window stays as it is, closable.
void Read_Detail(ui::Form& form, db::Database* source, const char* sql, const std::string& key,
                 const std::vector<std::pair<const char*, const char*>>& boxes, const std::string& sum_key) {
    // The record and the time spent are read in two separate attempts, so a failure in the first
    // still lets the second fill its box.
    try {
        // A null source means that the database is not configured: the record boxes keep what they
        // hold and no message appears.
        if (source && source->IsOpen()) {
            // The key travels as a parameter, so a quote inside a job number cannot break the
            // statement.
            db::Recordset rs = source->OpenRecordset(sql, db::RecordsetType::Snapshot, {db::Value(key)}, {.readOnly = true});
            source->ReleaseLocks();
            // A number without a record empties the boxes, so nothing of a number shown earlier
            // stays in them.
            for (const auto& [box, field] : boxes)
                form.Ctl<ui::TextBox>(box).SetText(rs.EOF() ? std::string() : Text_Of(rs.Get(field)));
        }
    } catch (const db::Error& e) {
        form.app().MsgBox(e.Description());
    }
    // The hours come from the main database for jobs and orders alike, whichever database held the
    // record. CTX_TempsPasse must therefore exist in both designs.
    try {
        db::Database& main = core::Declare().Main_Db;
        if (main.IsOpen()) {
            const std::optional<double> spent = Time_Spent(main, sum_key);
            // A number without any booking and one whose hours add up to 0 both show "0".
            form.Ctl<ui::TextBox>("CTX_TempsPasse").SetText(spent ? Plain_Number(*spent) : "0");
        }
    } catch (const db::Error& e) {
        form.app().MsgBox(e.Description());
    }
    // Reached after a database error too, as both attempts catch it, so the pointer does not stay
    // as it was during the wait.
    form.app().SetMousePointer(0);
}

// The folder name is added to the caption already there, so a second call on the same window would
// add it twice; Form_Load makes the one call.
void Place_And_Caption(ui::Form& form) {
    core::Child_Form_Position(form);
    form.SetCaption(form.Caption() + std::string(20, ' ') + core::Declare().Data_Folder_Name);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

const ui::FormDesign& FHEUAFF::Design() {
    // Built at the first call and shared by later windows. The control names are looked up as text
    // by the constructor and by Form_Activate, so a renamed box has to be renamed there too.
    static const ui::FormDesign design =
        Window("FHEUAFF", "Détail  de l'affaires", 6795, 3480)
            .Back(kWindow).Border(ui::BorderStyle::FixedDialog).NoControlBox().NoMinButton().NoMaxButton()
            .NotInTaskbar().Font(kBold)
            .Controls({
                Label("Label1", {120, 195, 1860, 255}, "N° d'affaire:").Like(kCaption),
                TextBox("CTX_AFF_Numaff", {2100, 150, 1300, 315}).Like(kShown),
                Label("Label2", {120, 570, 1860, 255}, "Nom usuel client:").Like(kCaption),
                TextBox("CTX_AFF_NomClient", {2100, 525, 4455, 315}).Like(kShown),
                Label("Label5", {120, 945, 1860, 255}, "Contremarque :").Like(kCaption),
                TextBox("Text1", {2100, 900, 4455, 315}).Like(kShown),
                Label("Label3", {120, 1320, 1860, 255}, "Objet resumé:").Like(kCaption),
                TextBox("CTX_AFF_LibOpe", {2100, 1275, 4455, 315}).Like(kShown),
                Label("Label4", {120, 1695, 1860, 255}, "Temps prévu:").Like(kCaption),
                TextBox("CTX_AFF_TmpsPrev", {2100, 1650, 1300, 315}).Like(kShown).Set("Alignment", 1),
                Label("Label6", {120, 2070, 1860, 255}, "Temps passé:").Like(kCaption),
                TextBox("CTX_TempsPasse", {2100, 2025, 1300, 315}).Like(kShown).Set("Alignment", 1),
                CommandButton("Cmd_Quitter", {5280, 2550, 1275, 420}, "&Fermer").Tip("Fermer la fenêtre").Tab(0),
            });
    return design;
}

FHEUAFF::FHEUAFF(ui::App& app) : Form(app, Design()) {
    for (const char* box : {"CTX_AFF_Numaff", "CTX_AFF_NomClient", "CTX_AFF_LibOpe", "CTX_AFF_TmpsPrev"})
        Ctl<ui::TextBox>(box).KeyPress = [](int& k) {
            // Return moves on like Tab; setting the key to 0 keeps the box from handling it as
            // well.
            if (k == ui::key::Return) {
                k = 0;
                core::Send_Keys("{TAB}");
            }
        };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] {
        // The row sources are released before Unload, while the window's controls are still there
        // to be walked.
        core::Clear_Row_Source(*this);
        Unload();
        this->app().SetMousePointer(0);
    };
}

void FHEUAFF::Form_Load() {
    Place_And_Caption(*this);
    core::Translate_Form(*this);
}

// The number arrives through the shared Current_Job_Number, which Show_Detail sets before it shows
// the window. It is read again at each activation, so the boxes follow the number current at that
// moment.
void FHEUAFF::Form_Activate() {
    core::Declare_State& s = core::Declare();
    const std::string number = Trim(s.Current_Job_Number);
    // Without a commercial folder the pointer is null: Read_Detail then leaves the job's boxes
    // alone and still shows the time spent.
    db::Database* commercial = s.Commercial_Db_Folder.empty() ? nullptr : &s.Commercial_Db;
    // The record and the hours are both sought by the trimmed number, unlike the order window,
    // which sums on the untrimmed one.
    Read_Detail(*this, commercial, "SELECT * FROM TAFF WHERE TAFF_NUMAFF = ?", number,
                {{"CTX_AFF_Numaff", "TAFF_Numaff"}, {"CTX_AFF_NomClient", "TAFF_NomClient"}, {"Text1", "TAFF_CM"},
                 {"CTX_AFF_LibOpe", "TAFF_LibOpe"}, {"CTX_AFF_TmpsPrev", "TAFF_TmpsPrev"}},
                number);
}

// ---------------------------------------------------------------------------------------------

const ui::FormDesign& FHEUOF::Design() {
    // The names here are matched as text by the pairs in Form_Activate, and CTX_TempsPasse by
    // Read_Detail.
    static const ui::FormDesign design =
        Window("FHEUOF", "Détail de l'OF", 6495, 3600)
            .Back(kWindow).Border(ui::BorderStyle::FixedDialog).NoControlBox().NoMinButton().NoMaxButton()
            .NotInTaskbar().Font(kBold)
            .Controls({
                Label("Label1", {120, 195, 2760, 255}, "N° d'ordre de fabrication").Like(kCaption),
                TextBox("CTX_NUMOF", {3000, 150, 1200, 315}).Like(kShown),
                Label("Label2", {4320, 195, 480, 255}, "Du").Like(kCaption),
                TextBox("CTX_DATE", {4920, 150, 1300, 315}).Like(kShown),
                Label("Label3", {120, 570, 2760, 255}, "Origine").Like(kCaption),
                TextBox("CTX_IMPUT", {3000, 525, 1800, 315}).Like(kShown),
                Label("Label4", {120, 945, 2760, 255}, "Article").Like(kCaption),
                TextBox("CTX_CODART", {3000, 900, 3220, 315}).Like(kShown),
                Label("Label5", {120, 1320, 2760, 255}, "Début de fabrication").Like(kCaption),
                TextBox("CTX_DEBPREV", {3000, 1275, 1300, 315}).Like(kShown),
                Label("Label6", {120, 1695, 2760, 255}, "Fin de fabrication").Like(kCaption),
                TextBox("CTX_FINPREV", {3000, 1650, 1300, 315}).Like(kShown),
                Label("Label7", {120, 2070, 2760, 255}, "Temps déjà consommé sur l'OF").Like(kCaption),
                TextBox("CTX_TempsPasse", {3000, 2025, 1300, 315}).Like(kShown).Set("Alignment", 1),
                CommandButton("Cmd_Quitter", {5010, 2640, 1275, 420}, "&Fermer").Tip("Fermer la fenêtre").Tab(0),
            });
    return design;
}

// The boxes get no key handler here; being locked and outside the Tab order, they leave the close
// button as the place where Tab stops.
FHEUOF::FHEUOF(ui::App& app) : Form(app, Design()) {
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] {
        core::Clear_Row_Source(*this);
        Unload();
    };
}

void FHEUOF::Form_Load() {
    Place_And_Caption(*this);
    core::Translate_Form(*this);
}

// Takes the same path as the job window, but the record comes from TOFA in the main database, the
// one that also holds the hours.
void FHEUOF::Form_Activate() {
    core::Declare_State& s = core::Declare();
    // The order is looked up trimmed; the hours are summed on the number as handed over.
    Read_Detail(*this, s.Main_Db_File.empty() ? nullptr : &s.Main_Db, "SELECT * FROM TOFA WHERE TOFA_NUMOF = ?",
                Trim(s.Current_Job_Number),
                {{"CTX_NUMOF", "TOFA_NumOF"}, {"CTX_DATE", "TOFA_Date"}, {"CTX_IMPUT", "TOFA_IMPUT"},
                 {"CTX_CODART", "TOFA_CodArt"}, {"CTX_DEBPREV", "TOFA_DebPrev"}, {"CTX_FINPREV", "TOFA_FinPrev"}},
                s.Current_Job_Number);
}

// ---------------------------------------------------------------------------------------------

void Show_Detail(ui::App& app, const std::string& number) {
    // Has to be set before Show, because the window's Form_Activate reads the number from there.
    core::Declare().Current_Job_Number = number;
    // "000042" starts with a digit and opens the order window, "A1234" the job window. The test
    // for an empty number comes first because front() needs at least one character.
    if (!number.empty() && number.front() >= '0' && number.front() <= '9') app.Get<FHEUOF>().Show(ui::vbModal);
    else app.Get<FHEUAFF>().Show(ui::vbModal);
}

// Registers the handler and opens nothing itself; the window is fetched when the menu item is
// used. It is shown without vbModal, unlike the detail windows.
void Wire_Hours_Entry() {
    core::Wire_Menu_Item("M_TMPS_MAN", [](ui::App& app, const core::Menu_Request&) {
        FHEU& window = app.Get<FHEU>();
        window.Show();
    });
}

}  // namespace hours
