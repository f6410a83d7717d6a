/*
 * Finds or makes the shared bench site, runs child processes and takes their times, and turns
 * benchmark runs into medians and ratios. Shared_Site takes a file lock, looks for a site already
 * made and otherwise has Make_Site start the make-site program through Run_Process. Run_Process
 * throws on failure, while the site functions print a message and exit. Medians_Reporter gathers
 * times as runs are reported and Print_Ratios reads them, so it has rows to print only after the
 * benchmarks have run.
 */
#include "support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "bench site: %s\n", message.c_str());
    std::exit(1);
}

// Names the make-site build: its program's size and time of last change.
std::string Make_Site_Key() {
    struct stat st {};
    if (::stat(KORV_MAKE_SITE_PROGRAM, &st) != 0) Fail(std::string("no make-site program at ") + KORV_MAKE_SITE_PROGRAM);
    char key[64];
    // Both numbers are in hexadecimal, the time in nanoseconds: a size of 4096 changed at 1 s and
    // 5 ns gives "1000-3b9aca05".
    std::snprintf(key, sizeof key, "%llx-%llx", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec));
    return key;
}

const char* kMadeMark = ".made";  // written last: a folder without it was left half made

void Make_Site(const fs::path& dir) {
    std::fprintf(stderr, "making the bench site in %s ...\n", dir.c_str());
    try {
        Run_Process(KORV_MAKE_SITE_PROGRAM, {dir.string(), "--size", "bench", "--language", "1", "--force"},
                    {std::string("KORV_TODAY=") + kBenchSiteDay});
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    // The mark stays empty, as only its presence is tested. It is reached only when Run_Process
    // has not thrown, so a failed run leaves no mark.
    if (FILE* f = std::fopen((dir / kMadeMark).c_str(), "w")) std::fclose(f);
    else Fail("cannot write in " + dir.string());
}

// Held while the site is looked for and made, so that benchmarks started together make it once.
class Folder_Lock {
public:
    // Close-on-exec keeps the descriptor out of the make-site child: an inherited copy would hold
    // the lock until the child closed it too.
    explicit Folder_Lock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) Fail("cannot lock " + file.string() + ": " + std::strerror(errno));
    }
    ~Folder_Lock() { ::close(fd_); }
    // A copy would close the same descriptor twice and drop the lock while the other object still
    // counts on it.
    Folder_Lock(const Folder_Lock&) = delete;
    Folder_Lock& operator=(const Folder_Lock&) = delete;

private:
    int fd_;
};

}  // namespace

fs::path Shared_Site() {
    // Worked out on the first call only; later calls return the same path without taking the lock
    // again.
    static const fs::path site = [] {
        std::error_code ec;
        // An empty variable counts as not set.
        if (const char* given = std::getenv("KORV_BENCH_SITE"); given && *given) {
            const fs::path dir = fs::absolute(given);
            fs::create_directories(dir, ec);
            // The lock file lies beside the folder, named after it: "site" is locked by
            // "site.lock" in the parent folder.
            Folder_Lock lock(dir.parent_path() / (dir.filename().string() + ".lock"));
            if (!fs::exists(dir / "DBPATH.MDB")) Make_Site(dir);
            return dir;
        }
        const fs::path root = KORV_BENCH_SITE_ROOT;
        fs::create_directories(root, ec);
        if (ec) Fail("cannot make " + root.string() + ": " + ec.message());
        // Taken before the mark is looked for: a benchmark that waited here then finds the
        // finished site and returns it.
        Folder_Lock lock(root / ".lock");
        const std::string key = Make_Site_Key();
        const fs::path dir = root / key;
        if (fs::exists(dir / kMadeMark)) return dir;
        // Sites of earlier make-site builds, and one left half made, go.
        for (const auto& entry : fs::directory_iterator(root))
            if (entry.is_directory()) fs::remove_all(entry.path(), ec);
        Make_Site(dir);
        return dir;
    }();
    return site;
}

// A folder that already exists is no error and keeps what it holds from earlier runs.
fs::path Working_Folder(const fs::path& site, const std::string& benchmark) {
    const fs::path dir = site / ("work-" + benchmark);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) Fail("cannot make " + dir.string() + ": " + ec.message());
    return dir;
}

Process_Times Run_Process(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extra_environment) {
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of args, which must neither grow nor change until the
    // child is started.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The extra variables go before the inherited ones, so that a lookup taking the first match,
    // as getenv commonly does, finds the extra value.
    std::vector<std::string> env_storage(extra_environment);
    std::vector<char*> envp;
    for (auto& e : env_storage) envp.push_back(e.data());
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);

    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn returns the error number itself, hence rc and not errno in the message. The
    // program is taken as a path; PATH is not searched.
    if (const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()); rc != 0)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    int status = 0;
    rusage usage{};
    // A signal can interrupt the wait while the child still runs, so EINTR means waiting again.
    while (::wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) throw std::runtime_error("cannot wait for " + program + ": " + std::strerror(errno));
    Process_Times t;
    // Read after the wait, so the real time includes starting the process and its exit.
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    auto seconds = [](const timeval& v) { return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) / 1e6; };
    t.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " ended with status " +
                                 (WIFEXITED(status) ? std::to_string(WEXITSTATUS(status))
                                                    : "signal " + std::to_string(WTERMSIG(status))));
    return t;
}

// Takes a copy because it sorts. {3, 1, 2} gives 2, {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, and no
// values give 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The scale turns the values into the unit printed: 0.0012 and 0.0015 with scale 1000 and "ms"
// give "1.20 .. 1.50 ms".
std::string Spread(const std::vector<double>& values, double scale, const char* unit) {
    if (values.empty()) return "-";
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.2f .. %.2f %s", *lo * scale, *hi * scale, unit);
    return buf;
}

void Medians_Reporter::ReportRuns(const std::vector<Run>& runs) {
    for (const auto& r : runs) {
        if (r.error_occurred) continue;
        Times& t = times[r.run_name.function_name];
        // A single run counts only until a median is stored; after that, single runs no longer
        // overwrite it. The adjusted times are in the benchmark's own time unit, so both sides of
        // a ratio need the same unit.
        if (r.run_type == Run::RT_Iteration && !t.median) {
            t.real = r.GetAdjustedRealTime();
            t.cpu = r.GetAdjustedCPUTime();
        }
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
            t.real = r.GetAdjustedRealTime();
            t.cpu = r.GetAdjustedCPUTime();
            t.median = true;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void Medians_Reporter::Print_Ratios(const std::string& ours, const std::string& baseline,
                                    const std::vector<std::pair<std::string, double>>& works) const {
    std::printf("\n%-16s %10s %10s %8s\n", "work", "ratio", "cpu ratio", "target");
    for (const auto& [work, target] : works) {
        const auto o = times.find(ours + work), b = times.find(baseline + work);
        // A pair with a side that did not run, for instance because a filter left it out, gets no
        // row; nor does one whose baseline time is zero, which could not be divided by.
        if (o == times.end() || b == times.end() || b->second.real <= 0) continue;
        // With 30 for ours and 12 for the baseline the ratio is 2.50, so above 1 means ours is
        // slower. The target is printed beside it, not compared.
        std::printf("%-16s %10.2f %10.2f %8.2f%s\n", work.c_str(), o->second.real / b->second.real,
                    b->second.cpu > 0 ? o->second.cpu / b->second.cpu : 0.0, target,
                    o->second.median && b->second.median ? "" : "   (single runs, not medians)");
    }
}

Arguments::Arguments(int argc, char** argv, bool add_defaults) {
    auto given = [&](const char* option) {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]).rfind(option, 0) == 0) return true;
        return false;
    };
    for (int i = 0; i < argc; ++i) storage_.emplace_back(argv[i]);
    if (add_defaults)
        for (const char* d : {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true"}) {
            // Keeps the "=" in the option, so "--benchmark_repetitions=20" on the command line
            // matches "--benchmark_repetitions=" and the default of 5 is left out.
            const std::string d_option(d, std::strchr(d, '=') + 1);
            if (!given(d_option.c_str())) storage_.emplace_back(d);
        }
    // Pointers are taken only once storage_ is complete, since a growing vector moves its strings
    // and would leave them dangling.
    for (auto& s : storage_) pointers_.push_back(s.data());
    argc_ = static_cast<int>(storage_.size());
    // The closing null follows argv's convention and is not counted in argc_.
    pointers_.push_back(nullptr);
}

}  // namespace bench
