// FSAI drawn through the Qt view on the offscreen platform, as the operator sees it: an operator
// typed, the day total shown, the list of operations in progress filled. The picture is written to
// $KORV_SNAPSHOT_DIR (or the temporary folder) as FSAI.png for a person to look at.
#include "terminal/fsai.h"
#include "terminal/terminal_state.h"

#include "korvsys/clock.h"
#include "make_site/make_site.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(Terminal_View, DrawsTheWindowReadably) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path root = fs::temp_directory_path() / ("korv_fsai_view_" + std::to_string(::getpid()));
    fs::remove_all(root);
    make_site::Options o;
    o.dir = root;
    o.today = db::Date::FromYmd(2024, 3, 12);
    o.profiles = false;
    make_site::MakeSite(o);
    const fs::path saved = fs::current_path();
    fs::current_path(root / "work");
    sys::FixedClock clock({2024, 3, 12, 15, 10, 0});
    sys::SetCurrentClock(&clock);
    {
        ui::App app("PALUSK");
        int argc = 1;
        char name[] = "palusk";
        char* argv[] = {name, nullptr};
        qtview::Application qt(argc, argv, app);
        core::Connect_Host_To_App();
        app.Dispatch([&] { app.Get<terminal::FSAI>().Show(); });
        ASSERT_FALSE(app.Ended());
        auto& w = app.Get<terminal::FSAI>();
        // The first operator of the list, typed as at the terminal.
        auto& ops = w.Ctl<ui::DataSource>("DBD_OPE");
        ASSERT_GT(ops.RecordCount(), 0);
        ops.Recordset().MoveFirst();
        const std::string code = ops.Recordset().Get("TOPE_CodOpe").AsText();
        app.Dispatch([&] {
            auto& box = w.Ctl<ui::TextBox>("CTX_CODOPE");
            box.SetText(code);
            int key = ui::key::Return;
            box.KeyDown(key, 0);
        });
        qt.view().ProcessEvents();
        const char* dir = std::getenv("KORV_SNAPSHOT_DIR");
        const fs::path png = fs::path(dir && *dir ? dir : fs::temp_directory_path().string()) / "FSAI.png";
        EXPECT_TRUE(qt.view().Snapshot(w, png.string()));
        EXPECT_TRUE(fs::exists(png));
    }
    sys::SetCurrentClock(nullptr);
    terminal::Reset_Terminal();
    core::Reset_Declare();
    core::Host() = core::Host_Services{};
    fs::current_path(saved);
    fs::remove_all(root);
}
