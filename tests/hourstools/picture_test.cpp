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

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The toolkit takes the user's locale for the C library as the program starts; numbers are still
// read with a point (a French locale made "3.5" days read as 3), the rest stays the user's.
TEST(ViewLocale, TheCLibraryReadsNumbersWithAPointWhateverTheUsersLocale) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ui::App app("KORVATEL");
    int argc = 1;
    char name[] = "view_locale";
    char* argv[] = {name, nullptr};
    qtview::Application qt(argc, argv, app);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
}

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
        // The colour of a point of the window's client area (twips) in its picture, frame and
        // title bar set aside; and a colour of the design as the picture holds it.
        const auto at = [](const QImage& img, ui::Form& f, double x, double y) {
            const int border = (img.width() - int(f.ScaleWidth() / 15)) / 2;
            const int title = img.height() - int(f.ScaleHeight() / 15) - 2 * border;
            return img.pixel(border + int(x / 15), border + title + int(y / 15)) & 0xFFFFFFu;
        };
        const auto rgb = [](ui::Color c) { return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu); };
        // Inside a box of the window, near its right end (its text is on the left).
        const auto box = [&](const QImage& img, ui::Form& f, const char* name) {
            const ui::TextBox& b = f.Ctl<ui::TextBox>(name);
            return at(img, f, b.Left() + b.Width() - 75, b.Top() + b.Height() / 2);
        };
        // The window's own colours where the design puts them: its back, the white boxes, the
        // button bar, the title bar drawn active; a window drawn wrong or not at all fails.
        const auto looks = [&](const QImage& img, ui::Form& f, ui::Color back, QPoint freeBack,
                               std::vector<const char*> whiteBoxes, int barFree) {
            SCOPED_TRACE(f.Name());
            EXPECT_EQ(img.width(), int(f.Width() / 15));
            EXPECT_EQ(at(img, f, freeBack.x(), freeBack.y()), rgb(back));
            for (const char* b : whiteBoxes) EXPECT_EQ(box(img, f, b), 0xFFFFFFu) << b;
            const ui::PictureBox& bar = f.Ctl<ui::PictureBox>("PIC_Bas");
            EXPECT_EQ(at(img, f, barFree, bar.Top() + bar.Height() / 2), rgb(bar.BackColor()));
            EXPECT_EQ(img.pixel(4, 4) & 0xFFFFFFu, 0x0A246Au);  // the title bar's dark end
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
        // The first row deleted from the frame: the event row below comes up in its own red, the
        // empty row that comes in last has no colour of the row that went.
        const ui::Grid& hours = list.Ctl<ui::Grid>("DBG_Liste");
        const auto reds = [&](const QImage& img, int row) {
            const ui::CellRect first = hours.CellPosition(1, row);
            long n = 0;
            for (double x = first.x; x < hours.Width() - 300; x += 15)
                for (double y = first.y; y < first.y + first.height; y += 15)
                    n += at(img, list, hours.Left() + x, hours.Top() + y) == rgb(0x0000FF) ? 1 : 0;
            return n;
        };
        EXPECT_EQ(reds(before, 1), 0);
        EXPECT_GT(reds(before, 2), 50);
        d.ExpectMsgBox("Supprimer cette saisie de temps ?", ui::vbOK).Click("CMD_Suppr");
        d.ClickCell("DBG_Liste", 2, 2);  // the cursor off the first row, drawn as it is
        const QImage deleted = shot(list, "hourstools_FHEULISTE_deleted.png");
        EXPECT_EQ(hours.Text(7, 1), "*CP");
        EXPECT_GT(reds(deleted, 1), 50);
        EXPECT_EQ(hours.Text(7, 2), "");
        EXPECT_EQ(hours.ForeColorAt(2, 2), ui::kWindowText);
        d.Click("Cmd_Quitter");

        app.Dispatch([&] { app.Get<timerec::FPOINTEUSE>().Open(modeless); });
        auto& monitor = app.Get<timerec::FPOINTEUSE>();
        const QImage running = shot(monitor, "hourstools_FPOINTEUSE.png");
        {
            // The operation in progress on a white row, the grid's empty part below it not.
            const ui::Grid& g = monitor.Ctl<ui::Grid>("DBG_SAI");
            EXPECT_EQ(d.GridRow("DBG_SAI", 1).at(0), "OP1");
            const ui::CellRect name = g.CellPosition(2, 1);
            const double x = g.Left() + name.x + name.width - 45;
            EXPECT_EQ(at(running, monitor, x, g.Top() + name.y + name.height / 2), 0xFFFFFFu);
            EXPECT_NE(at(running, monitor, x, g.Top() + name.y + 4 * name.height), 0xFFFFFFu);
            const ui::PictureBox& bar = monitor.Ctl<ui::PictureBox>("PIC_Bas");
            EXPECT_EQ(at(running, monitor, 3000, bar.Top() + bar.Height() / 2), rgb(bar.BackColor()));
            EXPECT_EQ(running.width(), int(monitor.Width() / 15));
        }
        d.Click("Cmd_Close");
        app.Dispatch([&] { app.Get<timerec::FASCTMPS>().Open(modeless); });
        auto& import = app.Get<timerec::FASCTMPS>();
        const QImage closed = shot(import, "hourstools_FASCTMPS.png");
        looks(closed, import, 0xDEDEDE, {6000, 2700}, {"CTX_NomFic", "CTX_PATHFIC", "CTX_CTR"}, 4485);
        d.Click("Cmd_Explore");
        const QImage explorer = shot(import, "hourstools_FASCTMPS_explorer.png");
        // The folder chooser over the upper part of the window.
        EXPECT_EQ(at(explorer, import, 3000, 4350), 0xC1C1C1u);
        EXPECT_EQ(at(closed, import, 3000, 4350), 0xDEDEDEu);
        d.Click("Cmd_Fermer").Click("Cmd_Quitter");
        app.Dispatch([&] { app.Get<timerec::FBARTMPS>().Open(modeless); });
        auto& integration = app.Get<timerec::FBARTMPS>();
        const QImage bar = shot(integration, "hourstools_FBARTMPS.png");
        looks(bar, integration, 0xDEDEDE, {6200, 2300}, {}, 3510);
        EXPECT_EQ(box(bar, integration, "CTX_CTRLIG"), 0xC0C0C0u);  // the count, grey
        EXPECT_EQ(box(bar, integration, "CTX_DATDEB"), 0xEEEEEEu);
        d.Click("Cmd_Quitter");
        d.ExpectMsgBox("Tous les utilisateurs");
        app.Dispatch([&] { app.Get<timerec::FARCHIVE>().Open(modeless); });
        looks(shot(app.Get<timerec::FARCHIVE>(), "hourstools_FARCHIVE.png"), app.Get<timerec::FARCHIVE>(), 0xDEDEDE, {4000, 3300},
              {"CTX_DateDeb", "CTX_NomArchive", "CTX_PathArchive"}, 4050);
        d.Click("Cmd_Quitter");
        d.ExpectMsgBox("Tous les utilisateurs");
        app.Dispatch([&] { app.Get<timerec::FRESTAURE>().Open(modeless); });
        looks(shot(app.Get<timerec::FRESTAURE>(), "hourstools_FRESTAURE.png"), app.Get<timerec::FRESTAURE>(),
              0xDEDEDE, {4000, 2500}, {"CTX_PathArchive", "CTX_NomArchive"}, 4050);
        d.Click("Cmd_Quitter");
    }
    core::Reset_Declare();
    core::Host() = core::Host_Services{};
}

}  // namespace

// fontconfig keeps the patterns it has read until the process ends, past the leak check.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
