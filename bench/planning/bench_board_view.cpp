// The planning board drawn by the Qt view on the offscreen platform, on the bench site, the screen
// 1920 x 1080 pixels: a full repaint of the week row, the day header and the board grid together,
// with the window as it opens, maximised (F12), and maximised after a week's scroll (">"). Prints
// each median beside the target (16 ms). Asserts nothing.
#include "app/app_state.h"
#include "app/menu.h"
#include "korvsys/clock.h"
#include "planning/fheuplan.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/ui.h"

#include "support.h"

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Measures how long the Qt view takes to paint the planning board in three window states. Board
// builds the whole program in one go: the view is attached to the application, the host and the
// planning module are wired, the menu is shown, and the planning window is opened through it. main
// then changes the state of that one window and times Repaint after each change, so every state
// builds on the one before. The medians are gathered as the runs finish and printed together at
// the end.
struct Board {
    ui::App app{"KORVATEL"};
    std::unique_ptr<qtview::View> view;
    planning::FHEUPLAN* w = nullptr;
    Board() {
        view = std::make_unique<qtview::View>(app);
        core::Connect_Host_To_App();
        // Messages raised by the program go to stderr, apart from the table printed on stdout.
        core::Host().Message = [](const std::string& text, const std::string&) { std::cerr << text << std::endl; };
        planning::Wire_Planning();
        app.Dispatch([&] { app.Get<core::MENUTMPS>().Show(); });
        if (app.Ended()) {
            std::cerr << "the program did not start on the bench site" << std::endl;
            std::exit(1);
        }
        app.Dispatch([&] { app.Get<core::MENUTMPS>().Choose("M_PLAN_MAN"); });
        w = &app.Get<planning::FHEUPLAN>();
        view->ProcessEvents();
    }
    void Repaint() {
        for (const char* name : {"DBG_SEM", "DBG_Entete_Graph", "DBG_PLANGRAPH"}) {
            // The viewport is the widget the cells are painted on. repaint() paints before it
            // returns, whereas update() would only queue the work and leave nothing to time.
            auto* area = qobject_cast<QAbstractScrollArea*>(qtview::ControlWidget(*view, w->Ctl<ui::Grid>(name)));
            area->viewport()->repaint();
        }
    }
};
std::unique_ptr<Board> g_board;

void Repaint(benchmark::State& state) {
    for (auto _ : state) g_board->Repaint();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // At 15 twips to the pixel, 28800 x 16200 is 1920 x 1080. The last argument 0 keeps a value
    // already set in the environment.
    setenv("KORV_SCREEN_TWIPS", "28800x16200", 0);
    const fs::path site = bench::Shared_Site();
    fs::current_path(bench::Working_Folder(site, "planning_view"));
    const db::Date day = *db::Date::ParseIso(bench::kBenchSiteDay);
    sys::FixedClock clock{{day.Year(), day.Month(), day.Day(), 9, 0, 0}};
    sys::SetCurrentClock(&clock);
    QApplication qt(argc, argv);
    g_board = std::make_unique<Board>();
    bench::Arguments arguments(argc, argv, false);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    std::vector<std::pair<std::string, double>> figures;
    // Clearing the registered cases first makes each call run its own case alone, in the window
    // state of that moment. A name the reporter has no time for is listed as 0.
    auto run = [&](const char* name) {
        benchmark::ClearRegisteredBenchmarks();
        benchmark::RegisterBenchmark(name, Repaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto it = reporter.times.find(name);
        figures.emplace_back(name, it == reporter.times.end() ? 0 : it->second.real);
    };
    run("Repaint_As_Opened");
    g_board->app.Dispatch([&] { g_board->w->SetWindowState(ui::vbMaximized); });
    // The resize and its pending paints are handled here, so that they do not fall into the timed
    // runs.
    g_board->view->ProcessEvents();
    run("Repaint_Maximised");
    g_board->app.Dispatch([&] { g_board->w->Ctl<ui::CommandButton>("Cmd_sem_fwd").Click(); });
    g_board->view->ProcessEvents();
    run("Repaint_After_Week");
    for (const auto& [name, ms] : figures) std::printf("%-20s %7.2f ms   target 16 ms\n", name.c_str(), ms);
    // The widgets must go before the QApplication, which is destroyed when main returns.
    g_board.reset();
    sys::SetCurrentClock(nullptr);
    return 0;
}
