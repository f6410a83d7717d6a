// What the benchmarks share.
//
// The bench site: the benchmarks that need one share it, made once by this build's make-site
// program in the build tree (bench-site/<key>, the key naming the make-site build that wrote it)
// and made again only when make-site changed. It is "make-site --size bench --language 1": the
// start-up then loads the translations too, as at a site that uses them. KORV_BENCH_SITE names
// another folder to use (made there when it holds no site).
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The day the bench site's data is built around: the same data on every run.
inline constexpr const char* kBenchSiteDay = "2024-03-12";

// The shared bench site, made when missing. Exits the program with a message when it cannot be made.
std::filesystem::path Shared_Site();

// A working folder of the site of its own for one benchmark (the programs are started from a
// working folder, where each keeps its scratch database), made when missing.
std::filesystem::path Working_Folder(const std::filesystem::path& site, const std::string& benchmark);

// A child process run to its end, without a shell: its real time and the processor time it and its
// threads used (user and system). Throws when it cannot be started or does not end with status 0.
struct Process_Times {
    double wall = 0, cpu = 0;  // seconds
};
Process_Times Run_Process(const std::string& program, const std::vector<std::string>& arguments = {},
                          const std::vector<std::string>& extra_environment = {});

double Median(std::vector<double> values);

// The spread of a set of figures, printed beside a median: "min .. max".
std::string Spread(const std::vector<double>& values, double scale, const char* unit);

// Keeps, for each benchmark function, its real and processor time per iteration: the median of its
// repetitions when it was repeated, else its one run; the runs are printed as usual.
class Medians_Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    struct Times {
        double real = 0, cpu = 0;
        bool median = false;
    };
    std::map<std::string, Times> times;  // by function name
    // Prints "work  ratio  cpu ratio  target" for each pair "<ours><work>" / "<baseline><work>".
    void Print_Ratios(const std::string& ours, const std::string& baseline,
                      const std::vector<std::pair<std::string, double>>& works) const;
};

// The arguments given, with the defaults of our benchmarks for those not given: five repetitions
// of each case, the cases interleaved at random, the aggregates reported, so that the ratios are
// those of medians taken while the machine's load weighs on both sides alike.
class Arguments {
public:
    Arguments(int argc, char** argv, bool add_defaults = true);
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};

}  // namespace bench
