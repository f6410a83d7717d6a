// Start-up of the office program, from process start to its main menu shown offscreen on the bench
// site, against a process that shows one empty window of the view. Both are whole processes.
#include "make_site/make_site.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::string g_probe;
fs::path g_site;
double g_mean[2] = {0, 0};

void Run_Probe(bool empty) {
    std::vector<std::string> args{g_probe};
    if (empty) args.push_back("--empty");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, g_probe.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + g_probe);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the probe failed");
}

void Measure(benchmark::State& state, bool empty) {
    double total = 0;
    long n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Run_Probe(empty);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ++n;
    }
    g_mean[empty ? 0 : 1] = n ? total / n : 0;
}

void BM_Empty_Window_Process(benchmark::State& state) { Measure(state, true); }
void BM_Korvatel_Start_To_Main_Menu(benchmark::State& state) { Measure(state, false); }

BENCHMARK(BM_Empty_Window_Process)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Korvatel_Start_To_Main_Menu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    g_probe = (fs::canonical("/proc/self/exe").parent_path() / "korv_start_probe").string();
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
    if (g_mean[0] > 0)
        std::printf("start-up to the main menu / empty window: %.2f (%.1f ms against %.1f ms)\n",
                    g_mean[1] / g_mean[0], g_mean[1] * 1000, g_mean[0] * 1000);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(g_site);
    return 0;
}
