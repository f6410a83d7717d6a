// make-site DIR [--size demo|bench|empty] [--language N] [--force] [--no-profiles] [--old-structure]
#include "make_site/make_site.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {

// Returns the exit code 2, so that a bad argument can be refused in one statement. With a null
// message only the usage text is printed.
int Usage(const char* message) {
    if (message) std::fprintf(stderr, "make-site: %s\n", message);
    std::fprintf(stderr,
                 "usage: make-site DIR [--size demo|bench] [--language N] [--force] [--no-profiles] [--old-structure]\n"
                 "  Writes a sample site into DIR: MALTRESO.ini, DBPATH.MDB, DATA/ with the databases and\n"
                 "  the hours import file IMPORT_TMPS.ASC, MALTRESO/EvolutionV95.MDB (the release notes,\n"
                 "  read at c:\\MALTRESO\\), and the empty working folder DIR/work/. KORV_TODAY=YYYY-MM-DD\n"
                 "  fixes the day the data is built around. --old-structure writes the production database\n"
                 "  as the version before the structure upgrade made it.\n");
    return 2;
}

}  // namespace

// Exit codes: 0 for a written site or a request for help, 1 when writing fails, 2 for bad
// arguments.
int main(int argc, char** argv) {
    make_site::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // The comma drops Usage's 2: help that was asked for is no error.
        if (a == "--help" || a == "-h") return Usage(nullptr), 0;
        if (a == "--force") {
            options.force = true;
        } else if (a == "--no-profiles") {
            options.profiles = false;
        } else if (a == "--old-structure") {
            options.oldStructure = true;
        } else if (a == "--size") {
            // The value is the next argument; moving i past it keeps the loop from taking it for
            // the folder.
            if (++i >= argc) return Usage("--size needs demo or bench");
            const std::string_view v = argv[i];
            if (v == "demo") options.size = make_site::Size::Demo;
            else if (v == "bench") options.size = make_site::Size::Bench;
            else if (v == "empty") options.size = make_site::Size::Empty;
            else return Usage("--size takes demo, bench or empty");
        } else if (a == "--language") {
            if (++i >= argc) return Usage("--language needs a number from 1 to 9");
            const std::string v = argv[i];
            // One digit exactly, so that v[0] - '0' is the whole number: "10" is refused, and 0
            // means no translation.
            if (v.size() != 1 || v[0] < '0' || v[0] > '9') return Usage("--language takes a number from 0 to 9");
            options.language = v[0] - '0';
        } else if (!a.empty() && a[0] == '-') {
            // The temporary string lives until Usage returns, so the pointer stays valid. A folder
            // whose name begins with a dash also ends here; "./-x" gets through.
            return Usage(("unknown option " + std::string(a)).c_str());
        } else if (options.dir.empty()) {
            options.dir = std::string(a);
        } else {
            return Usage("only one folder may be given");
        }
    }
    // An empty argument also ends here, since it leaves dir empty.
    if (options.dir.empty()) return Usage("no folder given");
    try {
        const auto start = std::chrono::steady_clock::now();
        const auto site = make_site::MakeSite(options);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::printf("Site written in %s (%ld hours rows, %lld ms). Start the programs from %s\n",
                    site.dir.string().c_str(), site.hoursRows, static_cast<long long>(ms.count()),
                    site.workDir.string().c_str());
        // profiles is true by default whatever the size, so the size is tested too before names
        // are announced that only the demo has.
        if (options.profiles && options.size == make_site::Size::Demo)
            std::printf("Profiles %s (password %s), %s (password %s) and %s (password %s).\n",
                        make_site::kDemoProfileAdmin, make_site::kDemoPasswordAdmin, make_site::kDemoProfileWorkshop,
                        make_site::kDemoPasswordWorkshop, make_site::kDemoProfileConsult, make_site::kDemoPasswordConsult);
        return 0;
    } catch (const std::exception& e) {
        // SiteError arrives here too, being a std::runtime_error, and its text is meant for the
        // user.
        std::fprintf(stderr, "make-site: %s\n", e.what());
        return 1;
    }
}
