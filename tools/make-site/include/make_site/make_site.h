// Writes a complete sample site: the settings file, the paths database, the data folder with the
// production database and the other products' databases, and an empty working folder from which
// both programs are started.
//
//   DIR/MALTRESO.ini
//   DIR/DBPATH.MDB
//   DIR/DATA/DURVINAS.mdb       production (this system's tables and the orders)
//   DIR/DATA/PELSTRA.mdb        commercial (jobs, vehicle lines, standard jobs, job states ...)
//   DIR/DATA/FARNOLIS.mdb       stock (articles, families ...)
//   DIR/DATA/SUVELIAN.mdb       purchasing (suppliers)
//   DIR/DATA/BDTRAD.MDB         translations
//   DIR/DATA/IMPORT_TMPS.ASC    hours to import (fixed-width records, Windows code page)
//   DIR/MALTRESO/EvolutionV95.MDB  release notes, where the office program's fixed path
//                               "c:\MALTRESO\EvolutionV95.MDB" leads on this machine (drive C:
//                               stands for the site folder unless MALTRESO.ini says otherwise)
//   DIR/ARCHIVE_TMPS.MDB       demo: a month of hours archived before the period, where the
//                               archive window's first folder and name ("D:\", "ARCHIVE_TMPS") lead
//   DIR/work/
#pragma once

#include <db/db.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace make_site {

// Demo: a workshop of 12 people (and one who has left) over the last months and the next ones. Bench: 200 people over
// five years, about a million hours rows. Empty: every database with its tables and only the rows
// a fresh site needs (the parameters rows, "****", "*", the paths).
enum class Size { Demo, Bench, Empty };

struct Options {
    std::filesystem::path dir;
    Size size = Size::Demo;
    int language = 0;       // 0: no translation; 1 .. 9: BDTRAD.MDB gets column T_TRADn, LANGUE=n
    bool force = false;     // replace the files of an existing site
    bool profiles = true;   // demo size only: two profiles with their rights
    // The production database as the version before the structure upgrade made it (its version
    // number the program's own): the office program upgrades it at its first start.
    bool oldStructure = false;
    std::optional<db::Date> today;  // none: KORV_TODAY (YYYY-MM-DD) when set, else the clock
};

// What was written, with full paths.
struct Site {
    std::filesystem::path dir;
    std::filesystem::path settingsFile;
    std::filesystem::path pathsDb;
    std::filesystem::path dataDir;
    std::filesystem::path workDir;
    std::filesystem::path productionDb;
    std::filesystem::path commercialDb;
    std::filesystem::path stockDb;
    std::filesystem::path purchasingDb;
    std::filesystem::path translationDb;
    std::filesystem::path releaseNotesDb;
    std::filesystem::path importFile;
    std::filesystem::path archiveDb;  // empty unless the demo size
    db::Date today;
    long hoursRows = 0;  // rows written into THEU
};

// A refusal or failure, with a message for the user.
class SiteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the site. Same options (and same day) give the same data. Refuses to write over an
// existing site unless options.force.
Site MakeSite(const Options& options);

// The hours import file of the demo: the records of the hours of the last two working days.
inline constexpr const char* kImportFile = "IMPORT_TMPS.ASC";
// The archive of the demo.
inline constexpr const char* kArchiveFile = "ARCHIVE_TMPS.MDB";

// The production database alone, with the demo data but without the rest of a site: for tests
// that need hours, operators, sections ... and nothing else. The file must not exist.
void MakeDemoProductionDatabase(const std::filesystem::path& file, db::Date today, bool profiles = true);

// The day the data is built around: KORV_TODAY (YYYY-MM-DD) when set, else today's local date.
// Throws SiteError when KORV_TODAY is not a date.
db::Date Today();

// The demo site's profiles and their passwords (four capital letters, typed in any case).
// ADMIN has every right; ATELIER sees the restore of archived hours hidden, and the payroll-events
// editor, "Sécurité", the general settings and the macro editor read only.
inline constexpr const char* kDemoProfileAdmin = "ADMIN";
inline constexpr const char* kDemoPasswordAdmin = "CLEF";
inline constexpr const char* kDemoProfileWorkshop = "ATELIER";
inline constexpr const char* kDemoPasswordWorkshop = "TOUR";
// CONSULT sees every menu item read only: its windows change nothing.
inline constexpr const char* kDemoProfileConsult = "CONSULT";
inline constexpr const char* kDemoPasswordConsult = "VOIR";

// The file names of a site, as the paths database gives them.
inline constexpr const char* kProductionFile = "DURVINAS.mdb";
inline constexpr const char* kCommercialFile = "PELSTRA.mdb";
inline constexpr const char* kStockFile = "FARNOLIS.mdb";
inline constexpr const char* kPurchasingFile = "SUVELIAN.mdb";
inline constexpr const char* kTranslationFile = "BDTRAD.MDB";
inline constexpr const char* kReleaseNotesFile = "EvolutionV95.MDB";

// A small generator of our own, so that the data is the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();                 // splitmix64
    int Between(int lo, int hi);          // lo .. hi inclusive
    double Unit();                        // [0, 1)
    bool Chance(double p) { return Unit() < p; }
    template <class C>
    const auto& Pick(const C& c) { return c[static_cast<std::size_t>(Between(0, static_cast<int>(std::size(c)) - 1))]; }

private:
    std::uint64_t state_;
};

}  // namespace make_site
