// Start-up of the office program (the program itself, with every library it is linked with), from
// process start to its main menu and welcome window drawn offscreen on the bench site and the
// process ended (KORV_EXIT_AFTER_PAINT), against a process that shows one empty window of the
// toolkit and ends once it is drawn. Both are whole processes, started the same way, taking turns;
// each is measured in real time and in processor time (its own and its threads', user and system).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;

std::string g_probe, g_empty;
std::vector<double> g_wall[2], g_cpu[2];  // [0] empty window, [1] main menu

// The programs are started as installed: each program's folder (the program and the files it reads
// beside it) copied into a folder of the bench's own. A program file the linker has just written is
// kept by the system in small pieces, and such a file started some 5% slower on this machine than
// the same file once copied as an installation writes it (one binary, taking turns: 1.66 against
// 1.57 of the empty window). Both programs are installed the same way, and each is started once
// before the measure (the office program's first start makes its scratch database's copy). Other
// programs built into the same folder (this bench beside the empty window) are left where they are.
std::string Install(const fs::path& program, const fs::path& into) {
    std::error_code ec;
    fs::remove_all(into, ec);
    fs::create_directories(into);
    for (const auto& entry : fs::directory_iterator(program.parent_path())) {
        if (!entry.is_regular_file()) continue;
        const bool runnable = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
        if (!runnable || entry.path() == program) fs::copy_file(entry.path(), into / entry.path().filename());
    }
    return (into / program.filename()).string();
}

void Measure(int which, const std::string& program) {
    const bench::Process_Times t = bench::Run_Process(program, {}, {"KORV_EXIT_AFTER_PAINT=1"});
    g_wall[which].push_back(t.wall);
    g_cpu[which].push_back(t.cpu);
}

// One iteration starts both programs, one after the other, the first of the two alternating, so
// that both meet the same machine load.
void BM_Start_To_Main_Menu_And_Empty_Window(benchmark::State& state) {
    bool menuFirst = false;
    for (auto _ : state) {
        menuFirst = !menuFirst;
        if (menuFirst) {
            Measure(1, g_probe);
            Measure(0, g_empty);
        } else {
            Measure(0, g_empty);
            Measure(1, g_probe);
        }
        state.SetIterationTime(g_wall[1].back());
    }
}

BENCHMARK(BM_Start_To_Main_Menu_And_Empty_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void Print(const char* what, const std::vector<double> (&times)[2]) {
    const double empty = bench::Median(times[0]), menu = bench::Median(times[1]);
    if (empty <= 0) return;
    std::printf("%-15s main menu %6.1f ms (%s), empty window %6.1f ms (%s): ratio %.2f (target <= 1.6)\n", what,
                menu * 1000, bench::Spread(times[1], 1000, "ms").c_str(), empty * 1000,
                bench::Spread(times[0], 1000, "ms").c_str(), menu / empty);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path site = bench::Shared_Site();
    const fs::path programs = bench::Working_Folder(site, "app-programs");
    g_probe = Install(KORV_PROGRAM, programs / "office");
    g_empty = Install(KORV_EMPTY_WINDOW, programs / "empty");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KORV_SCREEN_TWIPS", "15360x11520", 1);
    fs::current_path(bench::Working_Folder(site, "app"));
    Measure(1, g_probe);
    Measure(0, g_empty);
    for (auto& times : g_wall) times.clear();
    for (auto& times : g_cpu) times.clear();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("start-up, medians of %zu runs of each:\n", g_wall[1].size());
    Print("real time", g_wall);
    Print("processor time", g_cpu);
    return 0;
}
