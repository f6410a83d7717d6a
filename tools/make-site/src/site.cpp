/*
 * Builds a whole site folder on disk: settings, paths table, production database, import file and
 * the databases of the other products. MakeSite checks the options, derives every path from the
 * folder, refuses or deletes an earlier site, and creates the folders before it writes. The World
 * is built once and then only read, by the calling thread for the production database and by a
 * second thread for the others. Database errors of either thread during the writing reach the
 * caller as SiteError. MakeDemoProductionDatabase takes a short way and writes one demo production
 * database alone.
 */
#include "make_site/make_site.h"

#include "world.h"
#include "writer.h"

#include <fixtures/fixtures.h>
#include <korvsys/encoding.h>
#include <schema/schema.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <optional>
#include <system_error>

namespace make_site {

namespace fs = std::filesystem;

// KORV_TODAY, when set and not empty, replaces the clock, so a site can be made again with the
// same dates. A value that carries a time of day is refused, not cut.
db::Date Today() {
    if (const char* env = std::getenv("KORV_TODAY"); env && *env) {
        const auto d = db::Date::ParseIso(env);
        if (!d || d->seconds != 0)
            throw SiteError(std::string("KORV_TODAY must be a date written YYYY-MM-DD, not \"") + env + "\"");
        return *d;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return db::Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

namespace {

// Every file of a site is new and written in one go, without waiting for the disk: a site cut
// short by a crash is made again with --force.
const db::CreateOptions kFilling = [] {
    db::CreateOptions o;
    o.bulk = true;
    return o;
}();

// A folder as the paths table holds it: absolute, ending with the separator.
std::string FolderText(const fs::path& folder) {
    // "/srv/site/DATA" becomes "/srv/site/DATA/", and a path that already ends with the separator
    // is left alone. Nothing here makes the path absolute; MakeSite has done that with s.dir.
    std::string s = folder.string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

// The files of a site, found without regard to letter case.
std::vector<fs::path> ExistingSiteFiles(const Site& s) {
    // The settings file comes first, so MakeSite names it in its refusal when it exists. The
    // archive path is put together here because s.archiveDb is set only later and only for a demo:
    // a demo's archive is thus found whatever size the new site has.
    std::vector<fs::path> found;
    for (const auto& f : {s.settingsFile, s.pathsDb, s.productionDb, s.commercialDb, s.stockDb, s.purchasingDb,
                          s.translationDb, s.releaseNotesDb, s.importFile, s.dir / kArchiveFile})
        if (auto p = db::ResolveFileNoCase(f)) found.push_back(*p);
    return found;
}

void WriteSettings(const Site& s, int language) {
    // Binary mode keeps each "\r\n" as written.
    std::ofstream out(s.settingsFile, std::ios::binary);
    if (!out) throw SiteError("cannot write " + s.settingsFile.string());
    // Read up to the first empty line: no empty line here.
    out << "LANGUE=" << language << "\r\n";
    out << "CHARSET=0\r\n";
    out << "FONT=Arial\r\n";
    out << "CALENDRIER=0\r\n";
    out << "MIRE=ON\r\n";
    out << "SITE=Atelier Tours\r\n";
    // The flush brings out a write error while it can still be reported; the stream's destructor
    // would say nothing.
    if (!out.flush()) throw SiteError("cannot write " + s.settingsFile.string());
}

// The import file is read in the Windows code page.
void WriteImportFile(const fs::path& file, const std::string& records) {
    // An accented letter such as "é" is two bytes in UTF-8 and one in this code page, so the size
    // to write is taken after the conversion.
    const std::string bytes = sys::Utf8ToCp1252(records);
    std::ofstream out(file, std::ios::binary);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
        throw SiteError("cannot write " + file.string());
}

void WritePaths(const Site& s) {
    auto database = fixtures::CreateDatabase(s.pathsDb, fixtures::PathsTables(), kFilling);
    Inserter out(database, "TPATH", {"TPATH_CODE", "TPATH_NOMMDB", "TPATH_path"});
    const std::string folder = FolderText(s.dataDir);
    out.Add({fixtures::Stock, kStockFile, folder});
    out.Add({fixtures::Commercial, kCommercialFile, folder});
    out.Add({fixtures::Production, kProductionFile, folder});
    out.Add({fixtures::Purchasing, kPurchasingFile, folder});
    // Production and Korvatel are two codes for one file; a change to the production entry must be
    // made in both rows.
    out.Add({fixtures::Korvatel, kProductionFile, folder});
    out.Commit();
}

}  // namespace

void MakeDemoProductionDatabase(const fs::path& file, db::Date today, bool profiles) {
    const World world = BuildWorld(Size::Demo, today);
    auto database = schema::CreateProductionDatabase(file);
    WriteProductionData(database, world, profiles);
}

Site MakeSite(const Options& options) {
    if (options.dir.empty()) throw SiteError("no folder given for the site");
    if (options.language < 0 || options.language > fixtures::kTranslationLanguages)
        throw SiteError("--language takes a number from 0 to " + std::to_string(fixtures::kTranslationLanguages));

    std::error_code ec;
    Site s;
    s.dir = fs::absolute(options.dir, ec).lexically_normal();
    if (ec) throw SiteError("cannot use the folder " + options.dir.string() + ": " + ec.message());
    // A path given as "/tmp/site/" still ends with a separator after lexically_normal and has no
    // file name; its parent path is "/tmp/site", the same folder without the separator.
    if (s.dir.has_filename() == false && s.dir.has_parent_path()) s.dir = s.dir.parent_path();
    s.settingsFile = s.dir / "MALTRESO.ini";
    s.pathsDb = s.dir / "DBPATH.MDB";
    s.dataDir = s.dir / "DATA";
    s.workDir = s.dir / "work";
    s.productionDb = s.dataDir / kProductionFile;
    s.commercialDb = s.dataDir / kCommercialFile;
    s.stockDb = s.dataDir / kStockFile;
    s.purchasingDb = s.dataDir / kPurchasingFile;
    s.translationDb = s.dataDir / kTranslationFile;
    s.releaseNotesDb = s.dir / "MALTRESO" / kReleaseNotesFile;
    s.importFile = s.dataDir / kImportFile;
    s.today = options.today ? options.today->DayOnly() : Today();

    if (fs::exists(s.dir) && !fs::is_directory(s.dir))
        throw SiteError(s.dir.string() + " exists and is not a folder");
    const auto existing = ExistingSiteFiles(s);
    if (!existing.empty()) {
        if (!options.force)
            throw SiteError(s.dir.string() + " already holds a site (" + existing.front().filename().string() +
                            "); give --force to replace it");
        for (const auto& f : existing) {
            try {
                // The settings and the import file are plain files and are simply removed; the
                // others go through the database library. The paths are resolved again because f
                // holds the name as found on disk, whose letter case may differ. A file not found
                // gives an empty optional, which equals no path.
                if (db::ResolveFileNoCase(s.settingsFile) == f || db::ResolveFileNoCase(s.importFile) == f)
                    fs::remove(f);
                else
                    db::DeleteDatabaseFile(f);  // refused while a program has it open
            } catch (const db::Error& e) {
                throw SiteError("cannot replace " + f.string() + " (" + e.Description() +
                                "): close the programs that use the site first");
            } catch (const fs::filesystem_error& e) {
                throw SiteError("cannot replace " + f.string() + ": " + e.code().message());
            }
        }
    }
    fs::create_directories(s.dataDir, ec);
    // Each step runs only if the one before succeeded, so ec still holds the first failure when it
    // is reported.
    if (!ec) fs::create_directories(s.workDir, ec);
    if (!ec) fs::create_directories(s.releaseNotesDb.parent_path(), ec);
    if (ec) throw SiteError("cannot create the folders of " + s.dir.string() + ": " + ec.message());

    const bool empty = options.size == Size::Empty;
    const World world = empty ? World{} : BuildWorld(options.size, s.today);
    // The other products' databases are written by a thread of their own while the production
    // database, by far the largest, is written here.
    auto writeOthers = [&s, &world, &options, empty] {
        {
            auto database = fixtures::CreateDatabase(s.commercialDb, fixtures::CommercialTables(), kFilling);
            if (empty)
                database.Execute("INSERT INTO TPAR (TPAR_AFFUSER1_LIB) VALUES (NULL)");
            else
                WriteCommercialData(database, world);
        }
        {
            auto database = fixtures::CreateDatabase(s.stockDb, fixtures::StockTables(), kFilling);
            if (empty)
                database.Execute("INSERT INTO TPARA (TPARA_NBRDEC) VALUES (3)");
            else
                WriteStockData(database, world);
        }
        {
            auto database = fixtures::CreateDatabase(s.purchasingDb, fixtures::PurchasingTables(), kFilling);
            if (!empty) WritePurchasingData(database, world);
        }
        {
            auto database = fixtures::CreateDatabase(s.translationDb, fixtures::TranslationTables(), kFilling);
            // Translations are written for an empty site too; language 0 still creates the file.
            WriteTranslationData(database, options.language);
        }
        {
            auto database = fixtures::CreateDatabase(s.releaseNotesDb, fixtures::ReleaseNotesTables(), kFilling);
            if (!empty) WriteReleaseNotesData(database, world);
        }
    };
    try {
        WriteSettings(s, options.language);
        WritePaths(s);
        // The lambda holds s, world and options by reference. If the work below throws, the
        // destructor of this future waits for the thread to end, so those objects outlive it.
        std::future<void> others = std::async(std::launch::async, writeOthers);
        {
            auto database = schema::CreateProductionDatabaseForFilling(s.productionDb, kFilling, options.oldStructure);
            std::string records;
            std::optional<db::Database> archive;
            if (options.size == Size::Demo) {
                // The other thread is reading s at this moment. Setting archiveDb here, and
                // hoursRows below, is sound because writeOthers touches neither member.
                s.archiveDb = s.dir / kArchiveFile;
                archive = fixtures::CreateDatabase(s.archiveDb, {schema::ArchiveHoursTable()}, kFilling);
            }
            if (!empty)
                s.hoursRows = WriteProductionData(database, world, options.profiles, &records, archive ? &*archive : nullptr);
            if (!empty) WriteImportFile(s.importFile, records);
            // The key is added once the hours rows are in, so this call must stay after
            // WriteProductionData; an empty site gets it as well.
            schema::AddHoursKey(database);
        }
        // Waits for the other databases and rethrows here what their thread threw, inside the try,
        // so that a db::Error from there is also turned into a SiteError.
        others.get();
    } catch (const db::Error& e) {
        throw SiteError("writing the site in " + s.dir.string() + " failed: " + std::to_string(e.Number()) + " " +
                        e.Description());
    }
    return s;
}

}  // namespace make_site
