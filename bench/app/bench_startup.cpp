// Start-up of the office program, from process start to its main menu shown offscreen on the bench
// site, against a process that shows one empty window of the view. Both are whole processes.
#include "make_site/make_site.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string g_probe, g_empty;
fs::path g_site;
std::vector<double> g_times[2];  // [0] empty window, [1] main menu

double Run_Process(const std::string& program) {
    std::vector<std::string> args{program};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(program + " failed");
    return s;
}

// One iteration starts both programs, one after the other, so that both meet the same machine load.
void BM_Start_To_Main_Menu_And_Empty_Window(benchmark::State& state) {
    bool menuFirst = false;
    for (auto _ : state) {
        menuFirst = !menuFirst;
        double menu = 0, empty = 0;
        if (menuFirst) {
            menu = Run_Process(g_probe);
            empty = Run_Process(g_empty);
        } else {
            empty = Run_Process(g_empty);
            menu = Run_Process(g_probe);
        }
        g_times[0].push_back(empty);
        g_times[1].push_back(menu);
        state.SetIterationTime(menu);
    }
}

BENCHMARK(BM_Start_To_Main_Menu_And_Empty_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    g_probe = (here / "korv_start_probe").string();
    g_empty = (here / "korv_empty_window").string();
    g_site = fs::temp_directory_path() / ("korv_bench_site_" + std::to_string(::getpid()));
    make_site::Options options;
    options.dir = g_site;
    options.size = make_site::Size::Bench;
    make_site::MakeSite(options);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KORV_SCREEN_TWIPS", "15360x11520", 1);
    fs::current_path(g_site / "work");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double empty = Median(g_times[0]), menu = Median(g_times[1]);
    if (empty > 0)
        std::printf("start-up to the main menu / empty window (medians): %.2f (%.1f ms against %.1f ms; target 2)\n",
                    menu / empty, menu * 1000, empty * 1000);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(g_site);
    return 0;
}
