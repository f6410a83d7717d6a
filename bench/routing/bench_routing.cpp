// The routing editor on the bench site, against the plain SQLite C API (journal in WAL, normal
// sync, the text collation registered, as the database layer opens its files) and plain Qt:
//   - open: the editor made and loaded headless (its section, article and supplier lists filled,
//     the control rights read) and a routing of 60 operations loaded, against opening the same
//     three files and reading the same columns of the same rows;
//   - save: that routing saved (the article's stock check, the stored routing compared in the
//     save's transaction with the one read before, so that a routing another program changed
//     meanwhile is refused, the stored rows replaced, the routing read back), against the same
//     statements, the plain side comparing every value read with the one it kept;
//   - print: its listing printed to a PDF file, against the same 71 lines (heading and operations,
//     each operation's section looked up) drawn with a bare QPainter on a PDF printer of the same
//     settings;
//   - draw: the editor with the routing shown drawn into an image, against 16 ms a frame.
// Prints the medians of the repetitions of both sides and their ratios.
#include "routing/routing.h"
#include "routing/rules.h"

#include "app/menu.h"
#include "make_site/make_site.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/stock.h"
#include "ui/ui.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plain.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kVariant = "BZ";  // a variant no order uses: the site's other benchmarks never see it
constexpr int kOperations = 60;

fs::path g_data;
std::string g_article;
std::string g_pdf;
std::unique_ptr<ui::App> g_headless;
std::unique_ptr<ui::App> g_shown;
std::unique_ptr<qtview::Application> g_qt;

using bench::Check;
using bench::Exec;

// As the layer opens the site's files.
sqlite3* Open(const fs::path& file) { return bench::Plain_Open(file, bench::kPlainShared); }

// Runs a query with text parameters and reads every value of every row, as a grid loads them.
long Read_All(sqlite3* h, const char* sql, const std::vector<std::string>& params = {}) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(h, sql, -1, &s, nullptr), h, sql);
    for (std::size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(s, static_cast<int>(i) + 1, params[i].c_str(), -1, SQLITE_TRANSIENT);
    long rows = 0;
    std::string value;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            const unsigned char* t = sqlite3_column_text(s, c);
            value.assign(t ? reinterpret_cast<const char*>(t) : "");
            benchmark::DoNotOptimize(value.data());
        }
        ++rows;
    }
    sqlite3_finalize(s);
    return rows;
}

void Timed(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& run) {
    for (auto _ : state) {
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

// ---- Ours ------------------------------------------------------------------------------------------

routing::FGAMM& Editor(ui::App& app) { return app.Get<routing::FGAMM>(); }

void Show_Routing(ui::App& app) {
    app.Dispatch([&] {
        auto& w = Editor(app);
        w.Show();
        w.Ctl<ui::TextBox>("CTX_CODART_PERE").SetText(g_article);
        w.Ctl<ui::TextBox>("CTX_TGAM_VarGam").SetText(kVariant);
        w.Affiche_Detail();
    });
    if (Editor(app).Ctl<ui::Grid>("DBG_SaisieGam").MaxRows() != kOperations) {
        std::cerr << "the routing was not loaded" << std::endl;
        std::exit(1);
    }
}

void Close_Editor(ui::App& app) {
    app.Dispatch([&] {
        if (Editor(app).IsLoaded()) Editor(app).Unload();
    });
}

void BM_Ours_Open(benchmark::State& state) {
    Timed(state, [] { Close_Editor(*g_headless); }, [] { Show_Routing(*g_headless); });
}

void BM_Ours_Save(benchmark::State& state) {
    Timed(state, [] {
        if (!Editor(*g_headless).IsLoaded()) Show_Routing(*g_headless);
        auto& grid = Editor(*g_headless).Ctl<ui::Grid>("DBG_SaisieGam");
        for (int r = 1; r <= grid.MaxRows(); ++r) grid.SetRowChanged(r, true);
    }, [] {
        g_headless->Dispatch([] { Editor(*g_headless).Ctl<ui::CommandButton>("Cmd_Update").Click(); });
    });
    if (Editor(*g_headless).Ctl<ui::Grid>("DBG_SaisieGam").ChangeMade()) std::exit(1);
}

void BM_Ours_Print(benchmark::State& state) {
    Timed(state, [] {
        if (!Editor(*g_shown).IsLoaded()) Show_Routing(*g_shown);
        fs::remove(g_pdf);
    }, [] {
        g_shown->Dispatch([] { Editor(*g_shown).Ctl<ui::CommandButton>("Cmd_Imprimer").Click(); });
    });
    if (!fs::exists(g_pdf)) std::exit(1);
}

void BM_Ours_Draw(benchmark::State& state) {
    if (!Editor(*g_shown).IsLoaded()) Show_Routing(*g_shown);
    g_qt->view().ProcessEvents();
    QWidget* window = qtview::WindowWidget(g_qt->view(), Editor(*g_shown));
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        window->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

// ---- The plain side ---------------------------------------------------------------------------------

void BM_Plain_Open(benchmark::State& state) {
    Timed(state, [] {}, [] {
        sqlite3* production = Open(g_data / make_site::kProductionFile);
        sqlite3* stock = Open(g_data / make_site::kStockFile);
        sqlite3* purchasing = Open(g_data / make_site::kPurchasingFile);
        Read_All(production, "SELECT * FROM TZCH2 WHERE TZCH_PROFIL = ?1 AND TZCH_FRMNOM = ?2", {"", "FGAMM"});
        Read_All(production, "SELECT TSEC_CodSec, TSEC_LibSec FROM TSEC ORDER BY TSEC_CodSec");
        Read_All(stock, "SELECT TARTI_CODART, TARTI_LIBART, TARTI_PMP, TARTI_PVU1, TARTI_QTEDISP, TARTI_UNST_LIB, "
                        "TARTI_TYPE, TARTI_SOUS_TYPE FROM TARTI WHERE TARTI_TYPE = 'F' ORDER BY TARTI_CODART");
        Read_All(purchasing, "SELECT TFOU_CodFourn, TFOU_RSFourn, TFOU_CmdeVille, TFOU_CorrTel1, TFOU_CorrFAX1 FROM TFOU "
                             "ORDER BY TFOU_CODFOURN");
        if (Read_All(production, "SELECT * FROM TGAM WHERE TGAM_CodArt = ?1 AND TGAM_VarGam = ?2 ORDER BY TGAM_NumOpe",
                     {g_article, kVariant}) != kOperations)
            std::exit(1);
        for (sqlite3* h : {production, stock, purchasing}) sqlite3_close(h);
    });
}

// The routing as the grid holds it: one row of the eleven fields per operation.
struct Operation {
    int number;
    std::string section, label, note, supplier;
    double prep, unit, cycle;
    int days;
};
std::vector<Operation> g_routing;

// A value of the stored routing as the plain side read it, kept to compare with the stored one.
struct Kept {
    int type = SQLITE_NULL;
    sqlite3_int64 whole = 0;
    double real = 0;
    std::string text;
};

void Keep(sqlite3_stmt* s, int c, Kept& k) {
    k.type = sqlite3_column_type(s, c);
    if (k.type == SQLITE_INTEGER) k.whole = sqlite3_column_int64(s, c);
    else if (k.type == SQLITE_FLOAT) k.real = sqlite3_column_double(s, c);
    else if (k.type != SQLITE_NULL)
        k.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                      static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
}

bool Same(sqlite3_stmt* s, int c, const Kept& k) {
    const int type = sqlite3_column_type(s, c);
    if (type != k.type) return false;
    if (type == SQLITE_INTEGER) return sqlite3_column_int64(s, c) == k.whole;
    if (type == SQLITE_FLOAT) return sqlite3_column_double(s, c) == k.real;
    if (type == SQLITE_NULL) return true;
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    return std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(s, c))) == k.text;
}

// The routing's stored rows through the statement that selects them, each value read as the grid
// shows it and kept as read (in the rows kept before, their room reused).
long Read_Routing(sqlite3_stmt* s, std::vector<std::vector<Kept>>& kept) {
    sqlite3_bind_text(s, 1, g_article.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, kVariant, -1, SQLITE_TRANSIENT);
    std::size_t rows = 0;
    std::string value;
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (rows == kept.size()) kept.emplace_back();
        auto& row = kept[rows++];
        row.resize(static_cast<std::size_t>(sqlite3_column_count(s)));
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            Keep(s, c, row[static_cast<std::size_t>(c)]);
            const unsigned char* t = sqlite3_column_text(s, c);
            value.assign(t ? reinterpret_cast<const char*>(t) : "");
            benchmark::DoNotOptimize(value.data());
        }
    }
    sqlite3_reset(s);
    kept.resize(rows);
    return static_cast<long>(rows);
}

// Every statement is prepared once, as the layer keeps its statements and the program its open
// table of articles.
void BM_Plain_Save(benchmark::State& state) {
    sqlite3* production = Open(g_data / make_site::kProductionFile);
    sqlite3* stock = Open(g_data / make_site::kStockFile);
    sqlite3_stmt* sub_type = nullptr;
    Check(sqlite3_prepare_v2(stock, "SELECT TARTI_SOUS_TYPE FROM TARTI WHERE TARTI_CODART = ?1", -1, &sub_type, nullptr),
          stock, "sub-type");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(production,
                             "INSERT INTO TGAM (TGAM_CodArt, TGAM_VarGam, TGAM_NumOpe, TGAM_CodSec, TGAM_LibOpe, "
                             "TGAM_TmpPrep, TGAM_TmpPie, TGAM_Note, TGAM_DureeCycle, TGAM_JoursCycle, TGAM_CodFourn) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                             -1, &insert, nullptr),
          production, "insert");
    sqlite3_stmt* remove = nullptr;
    Check(sqlite3_prepare_v2(production, "DELETE FROM TGAM WHERE TGAM_CodArt = ?1 AND TGAM_VarGam = ?2", -1, &remove,
                             nullptr),
          production, "delete");
    sqlite3_stmt* stored = nullptr;
    Check(sqlite3_prepare_v2(production,
                             "SELECT * FROM TGAM WHERE TGAM_CodArt = ?1 AND TGAM_VarGam = ?2 ORDER BY TGAM_NumOpe", -1,
                             &stored, nullptr),
          production, "stored");
    auto text = [](sqlite3_stmt* s, int i, const std::string& v) {
        if (v.empty()) sqlite3_bind_null(s, i);
        else sqlite3_bind_text(s, i, v.c_str(), -1, SQLITE_TRANSIENT);
    };
    std::vector<std::vector<Kept>> kept;  // the routing as read
    if (Read_Routing(stored, kept) != kOperations) std::exit(1);
    Timed(state, [] {}, [&] {
        text(sub_type, 1, g_article);
        if (sqlite3_step(sub_type) != SQLITE_ROW) std::exit(1);
        std::string sub(sqlite3_column_type(sub_type, 0) == SQLITE_NULL
                            ? ""
                            : reinterpret_cast<const char*>(sqlite3_column_text(sub_type, 0)));
        sqlite3_reset(sub_type);
        if (sub == "FOR") std::exit(1);
        Exec(production, "BEGIN IMMEDIATE");
        // The stored routing is still the one read: every row, every value.
        text(stored, 1, g_article);
        text(stored, 2, kVariant);
        std::size_t row = 0;
        bool same = true;
        while (same && sqlite3_step(stored) == SQLITE_ROW) {
            same = row < kept.size() && sqlite3_column_count(stored) == static_cast<int>(kept[row].size());
            for (int c = 0; same && c < sqlite3_column_count(stored); ++c)
                same = Same(stored, c, kept[row][static_cast<std::size_t>(c)]);
            ++row;
        }
        sqlite3_reset(stored);
        if (!same || row != kept.size()) std::exit(1);
        text(remove, 1, g_article);
        text(remove, 2, kVariant);
        Check(sqlite3_step(remove), production, "delete");
        sqlite3_reset(remove);
        for (const Operation& o : g_routing) {
            text(insert, 1, g_article);
            text(insert, 2, kVariant);
            sqlite3_bind_int(insert, 3, o.number);
            text(insert, 4, o.section);
            text(insert, 5, o.label);
            sqlite3_bind_double(insert, 6, o.prep);
            sqlite3_bind_double(insert, 7, o.unit);
            text(insert, 8, o.note);
            sqlite3_bind_double(insert, 9, o.cycle);
            sqlite3_bind_int(insert, 10, o.days);
            text(insert, 11, o.supplier);
            Check(sqlite3_step(insert), production, "insert");
            sqlite3_reset(insert);
        }
        Exec(production, "COMMIT");
        if (Read_Routing(stored, kept) != kOperations) std::exit(1);
    });
    sqlite3_finalize(sub_type);
    sqlite3_finalize(stored);
    sqlite3_finalize(insert);
    sqlite3_finalize(remove);
    sqlite3_close(production);
    sqlite3_close(stock);
}

void BM_Plain_Print(benchmark::State& state) {
    sqlite3* production = Open(g_data / make_site::kProductionFile);
    sqlite3_stmt* section = nullptr;
    Check(sqlite3_prepare_v2(production, "SELECT TSEC_LibSec FROM TSEC WHERE TSEC_CodSec = ?1", -1, &section, nullptr),
          production, "section");
    Timed(state, [] { fs::remove(g_pdf); }, [&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(g_pdf));
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setFullPage(true);
        QPainter p(&printer);
        const double scale = printer.resolution() / 1440.0;
        const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
        const double margin = 567 * scale;
        ui::Font plain{"Courier New", 10};
        QFont font = qtview::ToQFont(plain);
        font.setPixelSize(static_cast<int>(std::lround(10 * 20 * scale)));
        const double line = ui::LineHeight(plain) * scale;
        double y = margin;
        auto print = [&](const std::string& text, bool bold, bool underline) {
            if (y + line > paper.height() - margin) {
                printer.newPage();
                y = margin;
            }
            font.setBold(bold);
            font.setUnderline(underline);
            p.setFont(font);
            if (!text.empty())
                p.drawText(QRectF(margin, y, paper.width() - 2 * margin, line), Qt::AlignVCenter | Qt::TextSingleLine,
                           QString::fromStdString(text));
            y += line;
        };
        print("  Date 12/03/2024", false, false);
        print("", false, false);
        print("", false, false);
        print("LISTE DES ELEMENTS DE GAMME", true, true);
        print("", true, true);
        print("", true, true);
        print("ARTICLE : " + g_article + " - article", true, false);
        print(std::string("INDICE  : ") + kVariant, true, false);
        print("", true, false);
        print(routing::Listing_Heading(), true, true);
        print(" ", false, false);
        char buffer[256];
        for (const Operation& o : g_routing) {
            sqlite3_bind_text(section, 1, o.section.c_str(), -1, SQLITE_TRANSIENT);
            std::string label = "?? section inconnue";
            if (sqlite3_step(section) == SQLITE_ROW) label = reinterpret_cast<const char*>(sqlite3_column_text(section, 0));
            sqlite3_reset(section);
            std::snprintf(buffer, sizeof buffer, "%6d  %-27.27s %-30.30s %15.4f %15.4f %6.2f %s", o.number,
                          (o.section + "-" + label).c_str(), o.label.c_str(), o.prep, o.unit, o.cycle, o.note.c_str());
            print(buffer, false, false);
        }
        p.end();
    });
    sqlite3_finalize(section);
    sqlite3_close(production);
    if (!fs::exists(g_pdf)) std::exit(1);
}

BENCHMARK(BM_Ours_Open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Plain_Open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Ours_Save)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_Plain_Save)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_Ours_Print)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Plain_Print)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Ours_Draw)->Unit(benchmark::kMillisecond)->Iterations(50);

// The routing of 60 operations under the bench variant of the site's first routed article.
void Make_Routing() {
    db::Database& m = core::Declare().Main_Db;
    {
        db::Recordset first = m.OpenRecordset("SELECT TGAM_CodArt FROM TGAM ORDER BY TGAM_CodArt", db::RecordsetType::Snapshot);
        if (first.EOF()) {
            std::cerr << "the bench site has no routing" << std::endl;
            std::exit(1);
        }
        g_article = first.Get(0).AsText();
    }
    std::vector<std::string> sections;
    for (auto rs = m.OpenRecordset("SELECT TSEC_CodSec FROM TSEC WHERE TSEC_CodSec <> '*'", db::RecordsetType::Snapshot);
         !rs.EOF(); rs.MoveNext())
        sections.push_back(rs.Get(0).AsText());
    m.Execute("DELETE FROM TGAM WHERE TGAM_CodArt = ? AND TGAM_VarGam = ?", {g_article, kVariant});
    m.BeginTrans();
    for (int k = 1; k <= kOperations; ++k) {
        Operation o{k * 10, sections[static_cast<std::size_t>(k) % sections.size()], "Opération " + std::to_string(k),
                    k % 4 == 0 ? "voir plan" : "", "", 0.25 + k % 7 * 0.125, 0.05 + k % 5 * 0.25, 1.5, k % 5 + 1};
        g_routing.push_back(o);
        m.Execute("INSERT INTO TGAM (TGAM_CodArt, TGAM_VarGam, TGAM_NumOpe, TGAM_CodSec, TGAM_LibOpe, TGAM_TmpPrep, "
                  "TGAM_TmpPie, TGAM_Note, TGAM_DureeCycle, TGAM_JoursCycle) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {g_article, kVariant, o.number, o.section, o.label, o.prep, o.unit,
                   o.note.empty() ? db::Value() : db::Value(o.note), o.cycle, o.days});
    }
    m.CommitTrans();
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const fs::path site = bench::Shared_Site();
    g_data = site / "DATA";
    g_pdf = (bench::Working_Folder(site, "routing") / "listing.pdf").string();
    ::setenv("KORV_PRINT_TO_PDF", g_pdf.c_str(), 1);
    core::Host().Message = [](const std::string& text, const std::string&) {
        std::cerr << "message: " << text << std::endl;
    };
    core::Declare_State& s = core::Declare();
    const std::string data = g_data.string() + "/";
    s.Main_Db_Folder = s.Stock_Db_Folder = s.Purchasing_Db_Folder = data;
    s.Main_Db_File = make_site::kProductionFile;
    s.Stock_Db_File = make_site::kStockFile;
    s.Purchasing_Db_File = make_site::kPurchasingFile;
    s.Main_Db = db::Database::Open(g_data / make_site::kProductionFile);
    s.Stock_Db = db::Database::Open(g_data / make_site::kStockFile);
    s.Purchasing_Db = db::Database::Open(g_data / make_site::kPurchasingFile);
    s.Data_Folder_Name = "DATA";
    Make_Routing();
    int status = 0;
    {
        // A program without view for the opening and the save; one drawn by Qt for the print and
        // the picture. Each has the main menu's strip, where the editor shows its task button.
        g_headless = std::make_unique<ui::App>("KORVATEL");
        g_headless->FormFromDesign(core::MENUTMPS::Design()).Load();
        g_shown = std::make_unique<ui::App>("KORVATEL");
        int qt_argc = 1;
        static char name[] = "bench_routing";
        static char* qt_argv[] = {name, nullptr};
        g_qt = std::make_unique<qtview::Application>(qt_argc, qt_argv, *g_shown);
        g_shown->FormFromDesign(core::MENUTMPS::Design()).Load();
        if (!core::Ouvre_Stock()) return 1;  // once per program, before either side's clock

        bench::Arguments args(argc, argv);
        benchmark::Initialize(&args.argc(), args.argv());
        bench::Medians_Reporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        reporter.Print_Ratios("BM_Ours_", "BM_Plain_", {{"Open", 2}, {"Save", 1.5}, {"Print", 1.5}});
        if (const auto draw = reporter.times.find("BM_Ours_Draw"); draw != reporter.times.end())
            std::printf("%-16s %10.2f ms a frame, target 16 ms\n", "Draw", draw->second.real);
        Close_Editor(*g_headless);
        Close_Editor(*g_shown);
        g_qt.reset();
        g_shown.reset();
        g_headless.reset();
    }
    s.Main_Db.Execute("DELETE FROM TGAM WHERE TGAM_CodArt = ? AND TGAM_VarGam = ?", {g_article, kVariant});
    core::Reset_Declare();
    return status;
}
