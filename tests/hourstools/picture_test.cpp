// The six hours tools and the list's detail frame drawn through the Qt view on the offscreen
// platform, over a small site; each picture is kept in the build folder to be looked at.
#include "hours_tools/windows.h"

#include "qtview/view.h"
#include "schema/schema.h"
#include "support/program.h"
#include "support/support.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <QImage>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(HoursToolsPictures, EachWindowAsTheScreenShowsIt) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    support::TempDir root("htpic");
    fs::create_directories(root / "DATA");
    const std::string out = std::string(KORV_TEST_OUTPUT) + "/";
    core::Reset_Declare();
    {
        db::Database p = schema::CreateProductionDatabase(root / "DATA" / "DURVINAS.mdb");
        p.Execute("insert into TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom, TOPE_Actif) values ('OP1', 'Martin', 'Paul', true)");
        p.Execute("insert into TSEC (TSEC_CodSec, TSEC_LibSec) values ('MEC', 'Mécanique')");
        const char* ins = "insert into THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_EvenPaye, "
                          "THEU_Notes) values (?, ?, ?, ?, ?, ?, ?)";
        p.Execute(ins, {db::Date::FromYmd(2026, 3, 12), "OP1", "A1001", "MEC", 2.5, db::Value(), "Reprise de l'aile"});
        p.Execute(ins, {db::Date::FromYmd(2026, 3, 11), "OP1", "*CP", "*", 7.5, "CP", db::Value()});
        p.Execute("insert into TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB) values ('OP1', 'A1001', 'MEC', ?, ?)",
                  {db::Date::FromYmd(2026, 3, 12), db::Date::FromTime(8, 15, 0)});
    }
    support::Open_Main_Db(root / "DATA");
    core::Declare_State& s = core::Declare();
    s.Child_Form_Top = 0;
    s.Child_Form_Height = 9000;
    {
        ui::App app("KORVATEL");
        int argc = 1;
        char name[] = "hourstools_pictures";
        char* argv[] = {name, nullptr};
        qtview::Application qt(argc, argv, app);
        ui::testing::Driver d(app);
        core::Connect_Host_To_App();
        qtview::View& view = qt.view();
        const core::Menu_Request modeless{"", false, ui::vbModeless};
        const auto shot = [&](ui::Form& f, const std::string& file) {
            EXPECT_TRUE(view.Snapshot(f, out + file)) << file;
            QImage img(QString::fromStdString(out + file));
            EXPECT_FALSE(img.isNull()) << file;
            return img;
        };

        app.Dispatch([&] { app.Get<timerec::FHEULISTE>().Open(modeless); });
        auto& list = app.Get<timerec::FHEULISTE>();
        const QImage before = shot(list, "hourstools_FHEULISTE.png");
        d.DoubleClickCell("DBG_Liste", 2, 1);
        const QImage detail = shot(list, "hourstools_FHEULISTE_detail.png");
        // The frame's light green covers a good part of the window once the frame is open.
        const auto green = [](const QImage& img) {
            long n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == 0x80FF80u ? 1 : 0;
            return n;
        };
        EXPECT_EQ(green(before), 0);
        EXPECT_GT(green(detail), 300 * 150);
        d.Click("CMD_Fermer").Click("Cmd_Quitter");

        app.Dispatch([&] { app.Get<timerec::FPOINTEUSE>().Open(modeless); });
        shot(app.Get<timerec::FPOINTEUSE>(), "hourstools_FPOINTEUSE.png");
        d.Click("Cmd_Close");
        app.Dispatch([&] { app.Get<timerec::FASCTMPS>().Open(modeless); });
        shot(app.Get<timerec::FASCTMPS>(), "hourstools_FASCTMPS.png");
        d.Click("Cmd_Explore");
        shot(app.Get<timerec::FASCTMPS>(), "hourstools_FASCTMPS_explorer.png");
        d.Click("Cmd_Fermer").Click("Cmd_Quitter");
        app.Dispatch([&] { app.Get<timerec::FBARTMPS>().Open(modeless); });
        shot(app.Get<timerec::FBARTMPS>(), "hourstools_FBARTMPS.png");
        d.Click("Cmd_Quitter");
        d.ExpectMsgBox("Tous les utilisateurs");
        app.Dispatch([&] { app.Get<timerec::FARCHIVE>().Open(modeless); });
        shot(app.Get<timerec::FARCHIVE>(), "hourstools_FARCHIVE.png");
        d.Click("Cmd_Quitter");
        d.ExpectMsgBox("Tous les utilisateurs");
        app.Dispatch([&] { app.Get<timerec::FRESTAURE>().Open(modeless); });
        shot(app.Get<timerec::FRESTAURE>(), "hourstools_FRESTAURE.png");
        d.Click("Cmd_Quitter");
    }
    core::Reset_Declare();
    core::Host() = core::Host_Services{};
}

}  // namespace

// fontconfig keeps the patterns it has read until the process ends, past the leak check.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
