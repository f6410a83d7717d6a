// The start-up of the office program, run by the load handler of its first window, and the
// welcome window shown under the main menu.
#include "app/app_state.h"
#include "app/login.h"
#include "app/menu.h"
#include "app/scaling.h"
#include "app/version.h"
#include "services/databases.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/settings.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/winver.h"
#include "korvsys/files.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <cstring>
#include <fstream>

#ifndef KORV_APP_RESOURCES
#define KORV_APP_RESOURCES ""
#endif

namespace core {

namespace {

std::string Design_Picture(const char* name) {
    for (const std::string& folder : {sys::ProgramFolder(), std::string(KORV_APP_RESOURCES)}) {
        if (folder.empty()) continue;
        const std::string path = folder + "/" + name;
        if (sys::FileExists(path)) return path;
    }
    return {};
}

void Read_General_Parameters(ui::App& app) {
    Declare_State& s = Declare();
    db::Value version;
    {
        db::ReadTogether together(s.Main_Db);  // the table's structure and its row in one reading
        db::Recordset tpar = s.Main_Db.OpenRecordset("TPAR", db::RecordsetType::Table, {}, {.readOnly = true});
        tpar.MoveFirst();
        const db::Value title = tpar.Get("TPAR_TITRESOC");
        s.Company_Title = title.IsNull() ? std::string() : title.AsText();
        s.Show_Planned_Hours = tpar.Get("TPAR_PlanPrev").AsBool();
        const db::Value hours = tpar.Get("TPAR_HoraireTheo");
        s.Theoretical_Hours = hours.IsNull() ? 7.5 : hours.AsDouble();
        // An older database has no such field yet: the structure upgrade adds it at the end of the
        // start-up, and until then the lock is off.
        const int lock = tpar.FieldIndex("TPAR_VerrouTempsSaisi");
        App_Vars().Lock_Entered_Times = lock >= 0 && tpar.Get(lock).AsBool();
        version = tpar.Get("TPAR_Ver");
        tpar.Close();
    }
    s.Main_Db.ReleaseLocks();
    const Program_Version v = This_Version();
    if (!version.IsNull() && version.AsText() != Version_Text(v)) {
        app.MsgBox(TRAD("Ce programme est en version ") + Version_Text(v) +
                       TRAD(" et la base de données en version ") + version.AsText(),
                   ui::vbOKOnly);
        End_Program(Exit_Failed);
    }
}

}  // namespace

std::string Welcome_Design_Picture() { return Design_Picture("KORVATEL_ACCUEIL.jpg"); }
std::string Strip_Design_Picture() { return Design_Picture("KORVATEL_BANDEAU.png"); }

bool Is_Readable_Picture(const std::string& path) {
    if (path.empty()) return false;
    auto found = sys::ResolveNoCase(path);
    if (!found || !sys::FileExists(*found)) return false;
    std::ifstream in(*found, std::ios::binary);
    unsigned char head[8] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(head, png, 8) == 0) return true;
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return true;  // JPEG
    if (head[0] == 'B' && head[1] == 'M') return true;                      // BMP
    if (std::memcmp(head, "GIF8", 4) == 0) return true;
    return false;
}

namespace {

// The picture the welcome window will show: the settings' one when it can be read, else the design's;
// "" when the settings turn the picture off.
std::string Welcome_Picture() {
    Declare_State& s = Declare();
    if (!s.Splash_Enabled) return {};
    if (!s.Splash_Picture().empty()) {
        const std::string path = Local_Path(s.Splash_Picture());
        if (Is_Readable_Picture(path)) return sys::ResolveNoCase(path)->string();
    }
    return Welcome_Design_Picture();
}

}  // namespace

void MENUTMPS::Form_Load() {
    ui::App& app = this->app();
    Declare_State& s = Declare();
    try {
        // 1-2: help file, settings file.
        Init_Help_File("KORVATEL");
        Init_Params_Locaux();
        // The pictures of the strip and of the welcome window are read while the databases open.
        app.PreloadPicture(Ctl<ui::Image>("Img_Fond").Picture());
        app.PreloadPicture(Welcome_Picture());

        // 3: the strip across the top of the screen, and the area under it.
        const ui::Screen& screen = app.GetScreen();
        SetWidth(screen.Width == 12000 ? screen.Width : screen.Width - 2445);
        ui::Control& macros = *Find("Pic_Boutons_Macro");
        macros.SetLeft(ScaleWidth() - macros.Width() - 75);  // inside the window's borders
        macros.SetVisible(static_cast<bool>(App_Vars().Run_Form_Macro));
        s.Child_Form_Top = screen.Height == 9000 ? 0 : static_cast<std::int32_t>(Height() + 1);
        laid_out_frame_ = FrameHeight();

        // 4: this program and the products whose databases it needs.
        s.App_Code = Code_Korvatel;
        s.Needed_Codes = {Code_Main, Code_Stock, Code_Commercial, Code_Purchasing, 0};
        // The key of the load analysis' scratch table, made with the scratch database (step 9).
        s.Scratch_Keys = {{"TMP_CHA", db::IndexDef{"PrimaryKey", {"TCHA_CodSec", "TCHA_date"}, true, true}}};

        // 5-6: the databases.
        Init_Path();
        if (!Ouverture_Bases()) End_Program(Exit_Failed);

        // 7: who is working.
        if (!Check_Login(s.Main_Db)) End_Program(Exit_Failed);

        // 8: caption.
        SetCaption(Compose_Caption(Design().caption, This_Version(), s.Data_Folder_Name));

        // 9: the key of the load analysis' scratch table, unless the scratch database was made or
        // copied with it.
        for (std::size_t k = s.Scratch_Keys_Made; k < s.Scratch_Keys.size(); ++k)
            s.Local_Db.CreateIndex(s.Scratch_Keys[k].first, s.Scratch_Keys[k].second);

        // 10: general parameters and the database's version.
        Read_General_Parameters(app);

        // 11-12: the strip at the top, the welcome window under it.
        SetTop(0);
        if (app.Forms().size() == 1) {
            app.Get<FAcceuil>().Show(ui::vbModeless);
            ui::Form& last = *app.Forms().back();
            last.Move(Left(), Top() + Height() + 1, Width(), screen.Height - Height());
            welcome_top_ = last.Top();
        }

        // 13: texts.
        Translate_Form(*this);

        // 14: the structure of the production database.
        if (const auto& upgrade = App_Vars().Update_Data_Structure; upgrade && upgrade()) End_Program(Exit_Done);
    } catch (const db::Error& e) {
        Msg_Box("Procédure MENUTMPS.Form_Load   Erreur : " + std::to_string(e.Number()) + " " + e.Description());
        End_Program(Exit_Failed);
    } catch (const ui::Error& e) {
        Msg_Box("Procédure MENUTMPS.Form_Load   Erreur : " + std::to_string(e.Number()) + " " + e.what());
        End_Program(Exit_Failed);
    } catch (const std::exception& e) {
        Msg_Box(std::string("Procédure MENUTMPS.Form_Load   Erreur : ") + e.what());
        End_Program(Exit_Failed);
    }
}

const ui::FormDesign& FAcceuil::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FAcceuil", "", 11970, 9000)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar().NoTitleBar()
            .Back(0x00301C0C)  // the dark blue at the foot of the picture
            .Controls({Image("Img_acceuil", {0, 0, 12000, 9030}, Welcome_Design_Picture()).Set("Stretch", true)});
    return design;
}

FAcceuil::FAcceuil(ui::App& app) : Form(app, Design()) {}

void FAcceuil::Form_Load() {
    Declare_State& s = Declare();
    auto& image = Ctl<ui::Image>("Img_acceuil");
    if (s.Splash_Enabled) {
        // A picture that cannot be read leaves the design picture in place.
        const std::string picture = Welcome_Picture();
        if (picture != Welcome_Design_Picture()) image.SetPicture(picture);
        image.SetVisible(true);
    } else {
        image.SetVisible(false);
    }
    calibre_ = true;
    Calibre_Ecran(*this, calibre_);
    const ui::Screen& screen = app().GetScreen();
    s.Child_Form_Height = screen.Height == 9000 ? 9000 : static_cast<std::int32_t>(Height());
}

}  // namespace core
