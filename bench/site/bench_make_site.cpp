// "make-site DIR --size bench --language 1" (the site the other benchmarks share) written into a
// fresh folder of $TMPDIR, five times, as a whole process: the median of its real time beside the
// target, its processor time (its own and its threads') beside it. There is no baseline: the
// target is a time. Asserts nothing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "korv_bench_make_site";
    std::vector<double> wall, cpu;
    for (int i = 0; i < 5; ++i) {
        fs::remove_all(dir);
        const bench::Process_Times t =
            bench::Run_Process(KORV_MAKE_SITE, {dir.string(), "--size", "bench", "--language", "1"});
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    fs::remove_all(dir);
    std::printf("make-site --size bench, medians of %zu runs: real %.2f s (%s), processor %.2f s (%s)   target <= 2.5 s\n",
                wall.size(), bench::Median(wall), bench::Spread(wall, 1, "s").c_str(), bench::Median(cpu),
                bench::Spread(cpu, 1, "s").c_str());
    return 0;
}
