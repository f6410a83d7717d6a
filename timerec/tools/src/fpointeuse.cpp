// FPOINTEUSE, "Opérations en cours (pointeuse)": the rows of TPALUSK with the operator's name,
// refreshed every 10 seconds, a clock with a blinking dot, and the close of the day that books the
// terminal's operations as the terminal itself does.
#include "hours_tools/windows.h"

#include "record/operation_close.h"
#include "services/declare.h"
#include "services/paths.h"
#include "services/runtime.h"
#include "services/translate_form.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace timerec {

namespace {

using namespace ui::design;

constexpr ui::Color kBack = 0xFFFFC0;
const ui::Font kBold{"MS Sans Serif", 9.75, true};

// The grid's columns all go through this helper, so a new column added with it is locked like the
// others.
ColumnLine Shown(std::string header, std::string field, double width) {
    return Column(std::move(header), std::move(field), width).Locked();
}

// The constructor and the data binding find controls by the names given here, so a name changed
// here must be changed there too. Positions of controls placed in PIC_Bas count from that strip: a
// button at 90 with height 435 ends at 525, within its 615.
ui::FormDesign Make() {
    return Window("FPOINTEUSE", "Opérations en cours (pointeuse)", 12030, 7980)
        .Back(kBack).Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton()
        .StartUp(ui::StartUpPosition::CenterScreen).Font(kBold)
        .Controls({
            DataSource("DBD_SAI"),
            Grid("DBG_SAI", {0, 0, 11940, 6840}).Font(kBold).Bound("DBD_SAI").Tab(0)
                .Set({{"HeaderFontName", kBold.Name}, {"HeaderFontSize", kBold.Size}, {"HeaderFontBold", true}})
                .Columns({Shown("Code", "CODOPE", 7), Shown("Nom", "TOPE_NOMOPE", 18), Shown("Prénom", "TOPE_PRENOM", 15),
                          Shown("Date début", "DATDEB", 12).Type(ui::cell::Date), Shown("Heure début", "HEUDEB", 11),
                          Shown("Aff./OF", "AFFOF", 11), Shown("Code MO", "CODSEC", 9)}),
            PictureBox("PIC_Bas", {0, 6900, 12030, 615}).Back(kBack).Set("BorderStyle", 0),
            Shape("SHP_Bip", {180, 195, 225, 225}).In("PIC_Bas").Hidden()
                .Set({{"Shape", 3}, {"FillStyle", 0}, {"FillColor", 0x00FF00}, {"BackColor", 0x00FF00}}),
            Label("CTL_Time", {480, 150, 1500, 330}).In("PIC_Bas").Font({"MS Sans Serif", 12, true}).Set("BackStyle", 0),
            CommandButton("CMD_REFRESH", {5160, 90, 1500, 435}, "Ac&tualiser").In("PIC_Bas").Tip("Actualiser l'affichage").Tab(1),
            CommandButton("Cmd_Cloturer", {6780, 90, 2700, 435}, "Clôturer la journée").In("PIC_Bas")
                .Tip("Clôturer toutes les opérations en cours").Tab(2),
            CommandButton("Cmd_Close", {10560, 90, 1350, 435}, "&Quit").In("PIC_Bas").Tab(3),
            Timer("Timer1", 10000),
            Timer("Timer2", 1000),
            Timer("Timer3", 500),
        });
}

}  // namespace

// The design is built at the first call and kept for the whole run, so each window gets a
// reference to the same one.
const ui::FormDesign& FPOINTEUSE::Design() {
    static const ui::FormDesign design = Make();
    return design;
}

FPOINTEUSE::FPOINTEUSE(ui::App& app) : Form(app, Design()) {
    Ctl<ui::CommandButton>("Cmd_Close").Click = [this] { Unload(); };
    Ctl<ui::CommandButton>("CMD_REFRESH").Click = [this] { Refresh_List(); };
    Ctl<ui::CommandButton>("Cmd_Cloturer").Click = [this] { Cmd_Cloturer_Click(); };
    Ctl<ui::Timer>("Timer1").Tick = [this] {
        Refresh_List();
        this->app().DoEvents();
    };
    Ctl<ui::Timer>("Timer2").Tick = [this] { Timer2_Tick(); };
    Ctl<ui::Timer>("Timer3").Tick = [this] {
        SHP_Bip.SetVisible(!SHP_Bip.Visible());
        this->app().DoEvents();
    };
}

void FPOINTEUSE::Open(const core::Menu_Request& request) {
    // Set before Show, because Form_Load and the closing methods test it.
    read_only_ = request.read_only;
    Show(request.mode);
}

void FPOINTEUSE::Form_Load() {
    CTL_Time.SetCaption(core::Format(core::Now(), "hh:mm"));
    core::Declare_State& s = core::Declare();
    DBD_SAI.SetDatabaseName(core::Join_Path(s.Main_Db_Folder, s.Main_Db_File));
    DBD_SAI.SetRecordSource(record::Operations_List_Query);
    // THEU stays open on its primary key as long as the window does, because Close_All_Operations
    // hands it to the booking. A database error is shown and loading goes on with the list.
    try {
        Hours_Table = s.Main_Db.OpenRecordset("THEU", db::RecordsetType::Table);
        Hours_Table.SetIndex("PrimaryKey");
        s.Main_Db.ReleaseLocks();
    } catch (const db::Error& e) {
        app().MsgBox(e.Description());
    }
    DBG_SAI.SetRowHeight(-1, 15);
    // The translations loaded at start-up serve: reloading them here would add them a second time.
    core::Translate_Form(*this);
    // The closing methods test read_only_ again, so the disabled button is not the only bar.
    if (read_only_) Ctl<ui::CommandButton>("Cmd_Cloturer").SetEnabled(false);
    DBD_SAI.RefreshReporting();
}

void FPOINTEUSE::Form_Unload(int&) { Hours_Table.Close(); }

// The 10-second timer, the button and the closing run all reload through here. An error is shown
// and not passed on, and the row height is set again after each try, as in Form_Load.
void FPOINTEUSE::Refresh_List() {
    try {
        DBD_SAI.Refresh();
    } catch (const ui::Error& e) {
        app().MsgBox(e.what());
    }
    DBG_SAI.SetRowHeight(-1, 15);
}

void FPOINTEUSE::Timer2_Tick() {
    CTL_Time.SetCaption(core::Format(core::Now(), "hh:mm:ss"));
    // Timer3 inverts the same dot every half second; both handlers start from its present state.
    SHP_Bip.SetVisible(!SHP_Bip.Visible());
    app().DoEvents();
}

// Closing takes three steps: this check for rows, the confirmation, then Close_All_Operations,
// which offers everyone at once or one operator at a time.
void FPOINTEUSE::Cmd_Cloturer_Click() {
    if (read_only_) return;
    if (DBD_SAI.RecordCount() == 0) {
        app().MsgBox("Aucune opération en cours ...");
        return;
    }
    Confirm_Close_All();
}

void FPOINTEUSE::Confirm_Close_All() {
    if (app().MsgBox("Toutes les opérations en cours vont être clôturées !\r\nConfirmer cette fermeture ?",
                     ui::vbOKCancel + ui::vbQuestion) == ui::vbOK)
        Close_All_Operations();
}

void FPOINTEUSE::Close_All_Operations() {
    if (read_only_) return;
    // Answering No does not cancel: it sets the ask hook below, which puts the question for one
    // operation's operator at a time.
    const bool all = app().MsgBox("Cloturer tous les opérateurs", ui::vbYesNo + ui::vbQuestion) == ui::vbYes;
    // The keys are gathered before anything is booked, because the booked hook reloads DBD_SAI
    // during the run; walking the recordset itself would mean reading it while it changes.
    std::vector<record::Operation_Key> keys;
    try {
        // Without a recordset keys stays empty, and the run ends at the message below.
        if (DBD_SAI.HasRecordset()) keys = record::Terminal_Operations(DBD_SAI.Recordset());
    } catch (const db::Error& e) {
        app().MsgBox(e.Description());
        return;
    }
    if (keys.empty()) {
        app().MsgBox("Aucune opération en cours ...");
        return;
    }
    record::Close_All_Hooks hooks;
    if (!all)
        hooks.ask = [this](const record::Operation_Key& key) {
            return app().MsgBox("Cloturer l'opérateur " + key.operator_code, ui::vbYesNo + ui::vbQuestion) == ui::vbYes;
        };
    hooks.gone = [this](const record::Operation_Key&) { app().MsgBox("Cette opération a déjà été clôturée"); };
    hooks.refused = [this](const record::Close_Result& r) { app().MsgBox(r.message); };
    hooks.booked = [this](const record::Close_Result&) {
        DBG_SAI.SetMaxRows(0);
        Refresh_List();
    };
    // A function and not a fixed time, so each call reads the clock at that moment, even if a
    // question has kept the run waiting.
    hooks.now = [] { return core::Now(); };
    record::Close_Operations(core::Declare().Main_Db, Hours_Table, keys, hooks);
    // Needed when nothing was booked, for then the booked hook has not reloaded the list.
    Refresh_List();
}

}  // namespace timerec
