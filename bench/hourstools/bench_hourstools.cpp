// The hours tools on the bench site (about 960,000 hours rows, 200 operators), each against the
// plain SQLite C API doing the same work with the same transactions, interleaved at random, five
// runs each; the ratios are of the medians.
//
// - List: the hours list opened as the window opens it (its query over every hour, newest first,
//   the record count, the first screen of 30 rows with the operator's name and the section's label
//   looked up by key), then filtered to "Heures non productives" (query, count, first screen), then
//   searched for a row among the oldest (FindFirst). Plain: the same query's row ids in order (a
//   list that can be scrolled anywhere needs them), their count, the 30 rows read by id with the
//   two look-ups; the filter alike; the search as the ids that meet the condition, then the first
//   of them in the list's order.
// - Import: 100,000 records, half replacing rows of THEU, each looked up through THEU's key (first
//   match in key order), then updated or added; one transaction. Plain: the same statements.
// - Integration: 100,000 segments of 200 operators (overlapping, with presence rows) for a month,
//   into TMP_CAL then THEU. Plain: the segments read, one overlap query per segment on the
//   operator's index, the same pieces, the same inserts, the grouping and the keyed writes.
// - Archive and restore: the 960,000 rows copied into a new archive file, deleted, then inserted
//   back; plain: the same statements on an attached file.
//
// On the bench site the benchmarks share (support.h); each side works on copies made before its
// clock starts.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/db.h"
#include "hours_tools/rules.h"
#include "hours_tools/windows.h"
#include "jet_sql.h"
#include "make_site/make_site.h"
#include "plain.h"
#include "schema/schema.h"
#include "services/declare.h"
#include "support.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;

fs::path g_site;       // the shared site
fs::path g_work;       // this benchmark's copies
fs::path g_db;         // the production database of the site
std::string g_oldest;  // a job number found only among the oldest rows

using bench::Check;
using bench::Exec;
using bench::Plain_Open;
using bench::Stmt;

// ---- List --------------------------------------------------------------------------------------

constexpr int kScreen = 30;
// The window's own queries, so that the rows come in the same order: opened newest day first then
// by operator; the events newest day first; back to every hour newest day first, then as the
// engine reads them (no sort the window does not ask for).
const std::string kPlainOpening = "SELECT rowid FROM THEU ORDER BY THEU_Date DESC, THEU_CodOpe";
const std::string kPlainEvents = "SELECT rowid FROM THEU WHERE THEU_CodSec = '*' ORDER BY THEU_Date DESC";
const std::string kPlainList = "SELECT rowid FROM THEU ORDER BY THEU_Date DESC";

// The ids of a query, the first screen read by id with the two look-ups, every value read out.
long Plain_Screen(sqlite3* h, const std::string& idsQuery, std::vector<sqlite3_int64>& ids, int screen = kScreen) {
    ids.clear();
    {
        Stmt q(h, idsQuery);
        while (q.Step()) ids.push_back(sqlite3_column_int64(q.s, 0));
    }
    Stmt row(h, "SELECT * FROM THEU WHERE rowid = ?");
    Stmt ope(h, "SELECT TOPE_NomOpe FROM TOPE WHERE TOPE_CodOpe = ? COLLATE JETTEXT");
    Stmt sec(h, "SELECT TSEC_LibSec FROM TSEC WHERE TSEC_CodSec = ? COLLATE JETTEXT");
    long bytes = 0;
    for (std::size_t i = 0; i < ids.size() && i < static_cast<std::size_t>(screen); ++i) {
        row.Reset();
        sqlite3_bind_int64(row.s, 1, ids[i]);
        if (!row.Step()) continue;
        for (int c = 0; c < sqlite3_column_count(row.s); ++c) bytes += sqlite3_column_bytes(row.s, c);
        const std::string op = reinterpret_cast<const char*>(sqlite3_column_text(row.s, 1));
        const std::string sc = reinterpret_cast<const char*>(sqlite3_column_text(row.s, 3));
        ope.Reset();
        ope.Text(1, op);
        if (ope.Step()) bytes += sqlite3_column_bytes(ope.s, 0);
        sec.Reset();
        sec.Text(1, sc);
        if (sec.Step()) bytes += sqlite3_column_bytes(sec.s, 0);
    }
    return bytes + static_cast<long>(ids.size());
}

void Plain_List(benchmark::State& state) {
    sqlite3* h = Plain_Open(g_db);
    std::vector<sqlite3_int64> ids;
    long seen = 0;
    for (auto _ : state) {
        seen += Plain_Screen(h, kPlainOpening, ids);
        seen += Plain_Screen(h, kPlainEvents, ids);
        // Back to every hour (its rows not drawn again), then the search: the ids meeting the
        // condition, then the first of them in the list's order.
        Plain_Screen(h, kPlainList, ids, 0);
        std::unordered_set<sqlite3_int64> found;
        {
            Stmt q(h, "SELECT rowid FROM THEU WHERE THEU_NumAff = ? COLLATE JETTEXT");
            q.Text(1, g_oldest);
            while (q.Step()) found.insert(sqlite3_column_int64(q.s, 0));
        }
        for (auto id : ids)
            if (found.count(id)) {
                ++seen;
                break;
            }
    }
    benchmark::DoNotOptimize(seen);
    sqlite3_close(h);
}

// The list window over the site, headless: its load, the first screen read as the view draws it.
long Read_Screen(ui::Grid& g) {
    long bytes = 0;
    for (int r = 1; r <= kScreen && r <= g.MaxRows(); ++r)
        for (int c = 1; c <= g.MaxCols(); ++c) bytes += static_cast<long>(g.Text(c, r).size());
    return bytes + g.MaxRows();
}

void Layer_List(benchmark::State& state) {
    core::Reset_Declare();
    core::Declare_State& s = core::Declare();
    s.Main_Db_Folder = g_db.parent_path().string() + "/";
    s.Main_Db_File = g_db.filename().string();
    s.Main_Db = db::Database::Open(g_db);
    long seen = 0;
    for (auto _ : state) {
        ui::App app("KORVATEL");
        app.Dispatch([&] { app.Get<timerec::FHEULISTE>().Open({"M_LISTHEU", false, ui::vbModeless}); });
        auto& w = app.Get<timerec::FHEULISTE>();
        auto& g = w.Ctl<ui::Grid>("DBG_Liste");
        seen += Read_Screen(g);
        app.Dispatch([&] { w.Ctl<ui::OptionButton>("OPT_TypeHeu", 1).SetValue(true); });
        seen += Read_Screen(g);
        app.Dispatch([&] { w.Ctl<ui::OptionButton>("OPT_Select").SetValue(true); });
        auto& ds = w.Ctl<ui::DataSource>("DBD_HEU");
        ds.FindFirst("THEU_NumAff = '" + g_oldest + "'");
        if (!ds.NoMatch()) ++seen;
        app.Dispatch([&] { w.Unload(); });
    }
    benchmark::DoNotOptimize(seen);
    core::Reset_Declare();
}

// ---- Shared set-up of the writing cases ---------------------------------------------------------

fs::path g_copy;       // a copy of the production database both writing sides work on
std::string g_import;  // the import file's content: 100,000 records
db::Date g_segFirst, g_segLast;  // the month of the integration's segments
constexpr const char* kFuture = "2090-";

// The SQLite text our layer runs for a statement without other files: the same statement on both sides.
std::string Same(const std::string& jet) { return db::jet::Translate(jet).parts.at(0); }

// Puts the copy back where each run starts: the rows a run added removed, the segments kept.
void Reset_Copy() {
    sqlite3* h = Plain_Open(g_copy);
    Exec(h, "DELETE FROM THEU WHERE THEU_Date >= '2090-01-01'");
    sqlite3_close(h);
}

// ---- Import --------------------------------------------------------------------------------------

void Layer_Import(benchmark::State& state) {
    long booked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset_Copy();
        state.ResumeTiming();
        db::Database d = db::Database::Open(g_copy);
        const timerec::Import_Result r = timerec::Import_Hours(d, g_import);
        if (!r.error.empty()) {
            std::cerr << r.error << std::endl;
            std::exit(1);
        }
        booked += r.booked;
    }
    benchmark::DoNotOptimize(booked);
}

// The record's fields as the plain program would cut them.
std::string Cut(std::string_view rec, std::size_t from, std::size_t width) {
    std::string t(rec.substr(from - 1, width));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

void Plain_Import(benchmark::State& state) {
    const std::string find = Same(
        "select THEU_NumAff from THEU where THEU_Date = ? and THEU_CodOpe = ? and THEU_CodSec = ? "
        "and Trim(THEU_NumAff) = ? order by THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec");
    const std::string update = Same("update THEU set THEU_NbrHRea = ? where THEU_Date = ? and THEU_CodOpe = ? and "
                                    "THEU_NumAff = ? and THEU_CodSec = ?");
    const std::string insert = Same("insert into THEU (THEU_Date, THEU_CodOpe, THEU_CodSec, THEU_NumAff, THEU_EvenPaye, "
                                    "THEU_NbrHRea) values (?, ?, ?, ?, ?, ?)");
    long booked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset_Copy();
        state.ResumeTiming();
        sqlite3* h = Plain_Open(g_copy);
        {
            Stmt f(h, find), u(h, update), i(h, insert);
            Exec(h, "BEGIN");
            for (std::size_t at = 0; at + 30 <= g_import.size(); at += 30) {
                const std::string_view rec(g_import.data() + at, 30);
                const std::string date = std::string(rec.substr(6, 4)) + "-" + std::string(rec.substr(3, 2)) + "-" +
                                         std::string(rec.substr(0, 2)) + " 00:00:00";
                const std::string op = Cut(rec, 11, 4), number = Cut(rec, 15, 6);
                std::string section = Cut(rec, 21, 3);
                if (section.empty()) section = "*";
                const double hours = std::atof((std::string(rec.substr(23, 2)) + "." + std::string(rec.substr(26, 2))).c_str());
                f.Reset();
                f.Text(1, date).Text(2, op).Text(3, section).Text(4, number);
                if (f.Step()) {
                    const std::string stored = reinterpret_cast<const char*>(sqlite3_column_text(f.s, 0));
                    f.Reset();
                    u.Reset();
                    u.Real(1, hours).Text(2, date).Text(3, op).Text(4, stored).Text(5, section);
                    u.Step();
                } else {
                    i.Reset();
                    i.Text(1, date).Text(2, op).Text(3, section).Text(4, number).Real(6, hours);
                    if (rec[14] == '*') i.Text(5, Cut(rec, 16, 4));
                    i.Step();
                }
                ++booked;
            }
            Exec(h, "COMMIT");
        }
        sqlite3_close(h);
    }
    benchmark::DoNotOptimize(booked);
}

// ---- Integration ---------------------------------------------------------------------------------

fs::path g_local;  // a scratch database with TMP_CAL

void Layer_Integration(benchmark::State& state) {
    long written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset_Copy();
        state.ResumeTiming();
        db::Database main = db::Database::Open(g_copy);
        db::Database local = db::Database::Open(g_local);
        const timerec::Integration_Result r = timerec::Integrate_Clockings(main, local, g_segFirst, g_segLast, "");
        if (r.status != timerec::Integration_Result::Status::Done) {
            std::cerr << "integration: " << r.error << std::endl;
            std::exit(1);
        }
        written += r.written;
    }
    benchmark::DoNotOptimize(written);
}

db::Date Date_Of(sqlite3_stmt* s, int col) {
    return *db::Date::ParseIso(reinterpret_cast<const char*>(sqlite3_column_text(s, col)));
}

timerec::Clock_Row Plain_Row(sqlite3_stmt* s) {
    timerec::Clock_Row r;
    r.operator_code = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    r.number = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    const unsigned char* sec = sqlite3_column_text(s, 2);
    r.section = sec ? reinterpret_cast<const char*>(sec) : "";
    r.start = {Date_Of(s, 3).DayOnly(), Date_Of(s, 4).TimeOnly()};
    if (sqlite3_column_type(s, 5) != SQLITE_NULL) r.end = timerec::Instant{Date_Of(s, 5).DayOnly(), Date_Of(s, 6).TimeOnly()};
    return r;
}

void Plain_Integration(benchmark::State& state) {
    const std::string fields = "select CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB, DATFIN, HEUFIN from TPALUSK ";
    const std::string segments = Same(fields + "where AFFOF <> '/S/' and AFFOF <> '/E/' and DATFIN >= ? and DATDEB <= ?");
    const std::string overlap = Same(fields + "where CODOPE = ? and DATDEB <= ? and DATFIN >= ?");
    const std::string piece = Same("insert into TMP_CAL (TMPCAL_CODOPE, TMPCAL_AFFOF, TMPCAL_CODSEC, TMPCAL_Date, "
                                   "TMPCAL_DUREE) values (?, ?, ?, ?, ?)");
    const std::string groups = Same(timerec::kPiecesGroupingQuery);
    const std::string find = Same("select THEU_NbrHRea from THEU where THEU_Date = ? and THEU_CodOpe = ? and "
                                  "THEU_NumAff = ? and THEU_CodSec = ?");
    const std::string update = Same("update THEU set THEU_EvenPaye = ?, THEU_NbrHPlan = 0, THEU_NbrHRea = ? where "
                                    "THEU_Date = ? and THEU_CodOpe = ? and THEU_NumAff = ? and THEU_CodSec = ?");
    const std::string insert = Same("insert into THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_EvenPaye, "
                                    "THEU_NbrHPlan, THEU_NbrHRea) values (?, ?, ?, ?, ?, 0, ?)");
    long written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset_Copy();
        state.ResumeTiming();
        sqlite3* h = Plain_Open(g_copy);
        sqlite3* l = Plain_Open(g_local);
        {
            Exec(l, "DELETE FROM TMP_CAL");
            std::vector<timerec::Clock_Row> segs;
            {
                Stmt q(h, segments);
                q.Text(1, g_segFirst.Iso()).Text(2, g_segLast.Iso());
                while (q.Step()) segs.push_back(Plain_Row(q.s));
            }
            Stmt o(h, overlap), p(l, piece);
            Exec(l, "BEGIN");
            for (const auto& seg : segs) {
                if (timerec::Ends_Before_Start(seg)) continue;
                const auto start = timerec::Clipped_Start(seg.start, g_segFirst);
                const auto end = timerec::Clipped_End(*seg.end, g_segLast);
                std::vector<timerec::Clock_Row> rows;
                o.Reset();
                o.Text(1, seg.operator_code).Text(2, end.day.Iso()).Text(3, start.day.Iso());
                while (o.Step()) rows.push_back(Plain_Row(o.s));
                const auto pieces = timerec::Segment_Pieces(start, end, rows);
                std::string section = seg.section.substr(0, 3);
                while (!section.empty() && section.back() == ' ') section.pop_back();
                for (const auto& pc : pieces.pieces) {
                    p.Reset();
                    p.Text(1, seg.operator_code).Text(2, seg.number).Text(3, section).Text(4, pc.day.Iso()).Real(5, pc.hours);
                    p.Step();
                }
            }
            Exec(l, "COMMIT");
            Stmt g(l, groups), f(h, find), u(h, update), i(h, insert);
            Exec(h, "BEGIN");
            while (g.Step()) {
                const auto text = [&](int c) {
                    const unsigned char* t = sqlite3_column_text(g.s, c);
                    return std::string(t ? reinterpret_cast<const char*>(t) : "");
                };
                const std::string day = text(0), op = text(1), number = text(2), section = text(3), event = text(5);
                const double hours = sqlite3_column_double(g.s, 4);
                f.Reset();
                f.Text(1, day).Text(2, op).Text(3, number).Text(4, section);
                const bool found = f.Step();
                f.Reset();
                if (found) {
                    u.Reset();
                    u.Text(1, event).Real(2, hours).Text(3, day).Text(4, op).Text(5, number).Text(6, section);
                    u.Step();
                } else {
                    i.Reset();
                    i.Text(1, day).Text(2, op).Text(3, number).Text(4, section).Text(5, event).Real(6, hours);
                    i.Step();
                }
                ++written;
            }
            Exec(h, "COMMIT");
        }
        sqlite3_close(l);
        sqlite3_close(h);
    }
    benchmark::DoNotOptimize(written);
}

// ---- Archive and restore --------------------------------------------------------------------------

fs::path g_archive;

void Layer_Archive(benchmark::State& state) {
    long moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset_Copy();
        std::error_code ec;
        fs::remove(g_archive, ec);
        state.ResumeTiming();
        db::Database::Create(g_archive).Close();
        {
            db::Database d = db::Database::Open(g_copy, {.exclusive = true});
            const std::string a = d.Attach(g_archive);
            const auto st = timerec::Make_Archive_Statements(a, std::nullopt, std::nullopt);
            moved += d.Execute(st.copy, st.params, {.failOnError = true});
            d.Execute(st.remove, st.params, {.failOnError = true});
            d.Detach(a);
        }
        {
            db::Database d = db::Database::Open(g_copy, {.exclusive = true});
            const std::string a = d.Attach(g_archive);
            d.BeginTrans();
            db::Recordset n = d.OpenRecordset(timerec::Restore_Refused_Count(a), db::RecordsetType::Snapshot, {}, {.readOnly = true});
            moved += n.Get(0).AsInt();
            n.Close();
            moved += d.Execute(timerec::Restore_Insert(a), {}, {.failOnError = true});
            d.CommitTrans();
        }
    }
    benchmark::DoNotOptimize(moved);
}

void Plain_Archive(benchmark::State& state) {
    // Our statements as the layer hands them to the engine, the archive attached as "a".
    const auto assembled = [](const std::string& jet) {
        const auto& st = db::jet::Translate(jet);
        std::vector<std::string> schemas(st.files.size(), "\"a\"");
        return st.Assemble(schemas);
    };
    const auto& copyStatement = db::jet::Translate("SELECT DISTINCTROW THEU.* INTO THEU IN 'x' FROM THEU ;");
    const std::string copySelect = copyStatement.parts.at(0);
    const std::string remove = Same("DELETE DISTINCTROW THEU.*, THEU.THEU_DATE From THEU ;");
    const std::string refused = assembled(timerec::Restore_Refused_Count("x"));
    const std::string restore = assembled(timerec::Restore_Insert("x"));
    long moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset_Copy();
        std::error_code ec;
        fs::remove(g_archive, ec);
        state.ResumeTiming();
        {
            sqlite3* a = nullptr;
            Check(sqlite3_open_v2(g_archive.c_str(), &a, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), a);
            sqlite3_close(a);
        }
        sqlite3* h = Plain_Open(g_copy);
        Exec(h, "PRAGMA locking_mode = EXCLUSIVE");
        Exec(h, "ATTACH DATABASE '" + g_archive.string() + "' AS a");
        Exec(h, "BEGIN");
        Exec(h, "CREATE TABLE a.THEU (THEU_Date DATETIME, THEU_CodOpe TEXT COLLATE JETTEXT, THEU_NumAff TEXT COLLATE JETTEXT, "
                "THEU_CodSec TEXT COLLATE JETTEXT, THEU_NbrHRea REAL, THEU_NbrHPlan REAL, THEU_EvenPaye TEXT COLLATE JETTEXT, "
                "THEU_Notes TEXT COLLATE JETTEXT, THEU_Cloture INTEGER)");
        Exec(h, "INSERT INTO a.THEU " + copySelect);
        moved += sqlite3_changes(h);
        Exec(h, "COMMIT");
        Exec(h, remove);
        Exec(h, "BEGIN");
        {
            Stmt n(h, refused);
            if (n.Step()) moved += sqlite3_column_int64(n.s, 0);
        }
        Exec(h, restore);
        moved += sqlite3_changes(h);
        Exec(h, "COMMIT");
        Exec(h, "DETACH DATABASE a");
        sqlite3_close(h);
    }
    benchmark::DoNotOptimize(moved);
}

// Writes the copy, the import file, the segments and the scratch database.
void Prepare_Writes() {
    g_copy = g_work / "DURVINAS.mdb";
    fs::copy_file(g_db, g_copy, fs::copy_options::overwrite_existing);
    g_archive = g_work / "ARCHIVE_TMPS.MDB";
    g_local = g_work / "BDLOC.MDB";
    {
        db::Database l = db::Database::Create(g_local);
        for (const auto& t : schema::TemplateTables())
            if (t.name == "TMP_CAL") l.CreateTable(t);
    }
    sqlite3* h = Plain_Open(g_copy);
    // Half the records name rows of THEU (numbers of 6 characters at most), half new rows in 2090.
    std::string out;
    char rec[40];
    {
        Stmt q(h, "SELECT THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec FROM THEU WHERE length(THEU_NumAff) <= 6 "
                  "AND length(THEU_CodOpe) <= 4 ORDER BY rowid LIMIT 50000");
        int k = 0;
        while (q.Step()) {
            const std::string d = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
            std::snprintf(rec, sizeof rec, "%s/%s/%s%-4.4s%-6.6s%-3.3s%02d.%02d\r\n", d.substr(8, 2).c_str(),
                          d.substr(5, 2).c_str(), d.substr(0, 4).c_str(), sqlite3_column_text(q.s, 1),
                          sqlite3_column_text(q.s, 2), sqlite3_column_text(q.s, 3), 1 + k % 8, (k * 25) % 100);
            out += rec;
            ++k;
        }
    }
    std::vector<std::string> ops;
    {
        Stmt q(h, "SELECT TOPE_CodOpe FROM TOPE WHERE TOPE_CodOpe <> '****' ORDER BY TOPE_CodOpe");
        while (q.Step()) ops.push_back(reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0)));
    }
    for (int k = 0; k < 50000; ++k) {
        std::snprintf(rec, sizeof rec, "%02d/%02d/2090%-4.4s%-6.6s%-3.3s%02d.%02d\r\n", 1 + k % 28, 1 + k / 28 % 12,
                      ops[static_cast<std::size_t>(k) % ops.size()].c_str(), ("A" + std::to_string(10000 + k / 336)).c_str(),
                      k % 10 == 0 ? "" : "MEC", 1 + k % 8, 50);
        out += rec;
    }
    g_import = out;
    // 100,000 segments of February 2090 for 200 operators: 25 days of 4 segments each, two of
    // them overlapping, an entry and an exit around them.
    g_segFirst = db::Date::FromYmd(2090, 2, 1);
    g_segLast = db::Date::FromYmd(2090, 2, 28);
    Exec(h, "DELETE FROM TPALUSK");
    Exec(h, "BEGIN");
    {
        Stmt ins(h, "INSERT INTO TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB, DATFIN, HEUFIN) VALUES (?, ?, ?, ?, ?, ?, ?)");
        const auto add = [&](const std::string& op, const std::string& number, const std::string& section, int day,
                             int h1, int m1, int h2, int m2) {
            const std::string d = "2090-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 00:00:00";
            char t1[32], t2[32];
            std::snprintf(t1, sizeof t1, "1899-12-30 %02d:%02d:00", h1, m1);
            std::snprintf(t2, sizeof t2, "1899-12-30 %02d:%02d:00", h2, m2);
            ins.Reset();
            ins.Text(1, op).Text(2, number).Text(3, section).Text(4, d).Text(5, t1).Text(6, d).Text(7, t2);
            ins.Step();
        };
        long segs = 0;
        for (int day = 1; day <= 28 && segs < 100000; ++day)
            for (std::size_t o = 0; o < ops.size() && o < 200 && segs < 100000; ++o) {
                const std::string& op = ops[o];
                add(op, "/E/", "", day, 7, 55, 7, 55);
                add(op, "A" + std::to_string(20000 + (day + o) % 300), "MEC", day, 8, 0, 12, 0);
                add(op, std::to_string(300000 + (day * 7 + o) % 500), "TOL", day, 9, 0, 10, 30);
                add(op, "FOR", "", day, 13, 30, 15, 0);
                add(op, "A" + std::to_string(20000 + (day + o + 1) % 300), "PEI", day, 15, 0, 17, 0);
                add(op, "/S/", "", day, 17, 5, 17, 5);
                segs += 4;
            }
    }
    Exec(h, "COMMIT");
    sqlite3_close(h);
}

void Prepare() {
    sqlite3* h = Plain_Open(g_db);
    // A number whose rows are all among the oldest.
    Stmt q(h, "SELECT THEU_NumAff FROM THEU GROUP BY THEU_NumAff ORDER BY max(THEU_Date) LIMIT 1");
    if (!q.Step()) {
        std::cerr << "no hours on the bench site" << std::endl;
        std::exit(1);
    }
    g_oldest = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
    std::cerr << "search for " << g_oldest << std::endl;
    sqlite3_close(h);
}

}  // namespace

int main(int argc, char** argv) {
    g_site = bench::Shared_Site();
    g_db = g_site / "DATA" / make_site::kProductionFile;
    g_work = fs::temp_directory_path() / ("korv_bench_hourstools_" + std::to_string(::getpid()));
    fs::create_directories(g_work);
    Prepare();
    Prepare_Writes();
    for (auto [name, fn] : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"Layer_List", Layer_List}, {"Plain_List", Plain_List},
             {"Layer_Import", Layer_Import}, {"Plain_Import", Plain_Import},
             {"Layer_Integration", Layer_Integration}, {"Plain_Integration", Plain_Integration},
             {"Layer_Archive", Layer_Archive}, {"Plain_Archive", Plain_Archive}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
    bench::Arguments arguments(argc, argv);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print_Ratios("Layer_", "Plain_", {{"List", 1.5}, {"Import", 1.5}, {"Integration", 1.5}, {"Archive", 1.5}});
    benchmark::Shutdown();
    fs::remove_all(g_work);
    return 0;
}
