// The workbook export of the weekly plan: the week header for periods across a year's end, the
// job lines and their yellow hours read back from the saved file, the file's numbering, nothing
// left behind after a failure.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "planning_fixture.h"
#include "reports/planning.h"
#include "xlsx/book.h"
#include "zip_reader.h"

namespace {

namespace fs = std::filesystem;
using namespace reports;
using reports_test::Day;

TEST(ExportWeeks, HeaderRunsFromTheStartsWeekPastTheEnd) {
    struct Case { db::Date start, end; std::vector<int> weeks; };
    const Case cases[] = {
        {Day(2024, 6, 10), Day(2024, 6, 30), {24, 25, 26, 27}},
        {Day(2024, 12, 2), Day(2025, 1, 20), {49, 50, 51, 52, 53, 1, 2, 3, 4, 5}},
        // A Thursday start in January: its Monday is in December, week 53 of 2024 comes first.
        {Day(2025, 1, 2), Day(2025, 1, 10), {53, 1, 2, 3}},
        // A Sunday end: the fill runs to Thursday 02/01/2025, whose week 1 the header shows.
        {Day(2024, 12, 16), Day(2024, 12, 29), {51, 52, 53, 1}},
    };
    for (const auto& c : cases) {
        Week_Header h = Export_Weeks(Plan_Start(c.start), Plan_End(c.end), c.end);
        EXPECT_EQ(h.weeks, c.weeks) << c.start.Iso();
        // Every day of the fill lands under its own week.
        for (db::Date d = Plan_Start(c.start); d <= Plan_End(c.end); d = d.AddDays(1)) {
            int p = h.Position(d);
            ASSERT_GE(p, 0);
            ASSERT_LT(p, static_cast<int>(h.weeks.size()));
            EXPECT_EQ(h.weeks[static_cast<size_t>(p)], Semaine(d)) << d.Iso();
        }
    }
}

// A saved workbook's first sheet, its cells by reference with the shared texts resolved.
struct Saved {
    explicit Saved(const fs::path& file) {
        auto p = testzip::Read_Parts(file);
        if (!p) throw std::runtime_error("not a workbook: " + file.string());
        parts = *p;
        const std::string& sst = parts["xl/sharedStrings.xml"];
        for (size_t at = sst.find("<si>"); at != std::string::npos; at = sst.find("<si>", at + 1)) {
            size_t b = sst.find('>', sst.find("<t", at)) + 1;
            shared.push_back(sst.substr(b, sst.find("</t>", b) - b));
        }
    }
    std::string Element(const std::string& ref) const {
        const std::string& s = parts.at("xl/worksheets/sheet1.xml");
        size_t at = s.find("<c r=\"" + ref + "\"");
        if (at == std::string::npos) return {};
        size_t open = s.find('>', at);
        if (s[open - 1] == '/') return s.substr(at, open + 1 - at);
        return s.substr(at, s.find("</c>", at) + 4 - at);
    }
    std::string Attr(const std::string& e, const std::string& name) const {
        size_t at = e.find(" " + name + "=\"");
        if (at == std::string::npos) return {};
        at += name.size() + 3;
        return e.substr(at, e.find('"', at) - at);
    }
    // The value as text ("" for no cell or no value).
    std::string Value(const std::string& ref) const {
        std::string e = Element(ref);
        size_t v = e.find("<v>");
        if (v == std::string::npos) return {};
        std::string x = e.substr(v + 3, e.find("</v>") - v - 3);
        return Attr(e, "t") == "s" ? shared.at(std::stoul(x)) : x;
    }
    // The RGB of the cell's solid fill, "" without one.
    std::string Fill(const std::string& ref) const {
        std::string s = Attr(Element(ref), "s");
        if (s.empty()) return {};
        const std::string& st = parts.at("xl/styles.xml");
        size_t xf = st.find("<xf ", st.find("<cellXfs"));
        for (unsigned long i = 0; i < std::stoul(s); ++i) xf = st.find("<xf ", xf + 1);
        std::string fillId = Attr(st.substr(xf, st.find('>', xf) - xf), "fillId");
        size_t fill = st.find("<fill>", st.find("<fills"));
        for (unsigned long i = 0; i < std::stoul(fillId); ++i) fill = st.find("<fill>", fill + 1);
        std::string f = st.substr(fill, st.find("</fill>", fill) - fill);
        size_t rgb = f.find("<fgColor rgb=\"");
        return rgb == std::string::npos ? std::string() : f.substr(rgb + 14, 8);
    }
    std::map<std::string, std::string> parts;
    std::vector<std::string> shared;
};

class Export : public reports_test::Planning {
protected:
    fs::path out = dir / "work";
    fs::path tmpl = fs::path(KORV_TEMPLATES) / "PlaAffSem.xlt";
    void SetUp() override {
        Planning::SetUp();
        fs::create_directories(out);
        H(core::Declare().Main_Db, Day(2024, 1, 10), "OP1", "A9999", "MEC", 4, 0);  // a job not in TAFF
    }
    std::string Run(const fs::path& t, const db::Date& s = Day(2024, 1, 10), const db::Date& e = Day(2024, 1, 16)) {
        Plan_Fill f = Fill_Workload_Plan(Local(), Prod(), Comm(), Plan_Mode::Weekly, s, e);
        db::Database comm = db::Database::Open(Comm(), db::OpenOptions{.readOnly = true});
        return Export_Workload_Plan(Local(), comm, t.string(), out.string(), f.start, f.end, e);
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(out)) names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(Export, JobLinesAndYellowHoursUnderTheirWeeks) {
    const std::string file = Run(tmpl);
    EXPECT_EQ(fs::path(file).filename(), "PlaAffSem1.xlsx");
    Saved w(file);
    EXPECT_NE(w.parts["xl/workbook.xml"].find("name=\"Plan de charge\""), std::string::npos);
    EXPECT_NE(w.parts["xl/workbook.xml"].find("<definedName name=\"SEMAINES\">'Plan de charge'!$G$2</definedName>"),
              std::string::npos)
        << w.parts["xl/workbook.xml"];
    // The template's texts, the header of weeks 2 to 4 under SEMAINES.
    EXPECT_EQ(w.Value("A1"), "Plan de charge des affaires par semaine");
    EXPECT_EQ(w.Value("G2"), "SEMAINES");
    EXPECT_EQ(w.Value("A3"), "Affaire");
    EXPECT_EQ(w.Value("G3"), "2");
    EXPECT_EQ(w.Value("H3"), "3");
    EXPECT_EQ(w.Value("I3"), "4");
    EXPECT_EQ(w.Element("J3"), "");
    // A line per job found in TAFF, its details, hours rounded to two decimals and yellow.
    const std::vector<std::pair<std::string, std::string>> cells = {
        {"A4", "A1001"}, {"B4", "GARAGE"}, {"C4", "Renault"}, {"D4", "Caisse frigo"}, {"E4", "2"}, {"F4", "17.5"},
        {"G4", "11.5"}, {"H4", "6"}, {"I4", ""},
        {"A5", "A1002"}, {"B5", "CARROS"}, {"E5", ""}, {"F5", "10.38"}, {"G5", "3.25"}, {"H5", "7.13"},
        {"A6", ""},  // A9999 is not in TAFF: no line, no cell
    };
    for (const auto& [ref, v] : cells) EXPECT_EQ(w.Value(ref), v) << ref;
    for (const char* ref : {"G4", "H4", "G5", "H5"}) EXPECT_EQ(w.Fill(ref), "FFFFFF00") << ref;
    EXPECT_EQ(w.Element("I4"), "");
    EXPECT_EQ(w.Fill("F4"), "");
    EXPECT_NE(w.Fill("A3"), "FFFFFF00");
    EXPECT_EQ(w.parts["xl/worksheets/sheet1.xml"].find("A9999"), std::string::npos);
    EXPECT_EQ(w.parts["xl/sharedStrings.xml"].find("A9999"), std::string::npos);
}

TEST_F(Export, AcrossTheYearsEndEveryWeekUnderItsOwnHeader) {
    auto& prod = core::Declare().Main_Db;
    H(prod, Day(2024, 12, 30), "OP1", "A1001", "MEC", 2, 0);
    H(prod, Day(2025, 1, 2), "OP1", "A1001", "MEC", 3, 0);
    H(prod, Day(2025, 1, 8), "OP1", "A1001", "MEC", 4, 0);
    // Typed Thursday 02/01/2025: the Monday 30/12/2024 starts the fill, under week 53.
    Saved w(Run(tmpl, Day(2025, 1, 2), Day(2025, 1, 10)));
    EXPECT_EQ(w.Value("G3"), "53");
    EXPECT_EQ(w.Value("H3"), "1");
    EXPECT_EQ(w.Value("I3"), "2");
    EXPECT_EQ(w.Value("J3"), "3");
    EXPECT_EQ(w.Value("G4"), "2");  // Monday 30/12/2024, week 53
    EXPECT_EQ(w.Value("H4"), "3");  // Thursday 02/01/2025, week 1
    EXPECT_EQ(w.Value("I4"), "4");  // week 2
    EXPECT_EQ(w.Value("F4"), "9");
}

TEST_F(Export, ATemplateWithoutClientGivesLinesWithoutCustomers) {
    std::ifstream in(tmpl);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.erase(text.find("CLIENT = B3"), 11);
    std::ofstream(dir / "Sans client.xlt") << text;
    Saved w(Run(dir / "Sans client.xlt"));
    EXPECT_EQ(w.Value("A4"), "A1001");
    EXPECT_EQ(w.Value("B4"), "");
    EXPECT_EQ(w.Value("C4"), "Renault");
}

TEST_F(Export, EarlierFilesAreNeverOverwrittenAndFailuresLeaveNothing) {
    std::ofstream(out / "PlaAffSem1.xlsx") << "earlier";
    EXPECT_EQ(fs::path(Run(tmpl)).filename(), "PlaAffSem2.xlsx");
    EXPECT_EQ(fs::path(Run(tmpl)).filename(), "PlaAffSem3.xlsx");
    std::ifstream in(out / "PlaAffSem1.xlsx");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "earlier");
    const std::set<std::string> before = Files();

    // A template without SEMAINES, one without AFFAIRES, no template, a folder that is not there:
    // a French description each, and no file, whole or half, left behind.
    std::ifstream t(tmpl);
    std::string text((std::istreambuf_iterator<char>(t)), std::istreambuf_iterator<char>());
    for (const char* name : {"SEMAINES = G2", "AFFAIRES = A3"}) {
        std::string cut = text;
        cut.erase(cut.find(name), std::string(name).size());
        std::ofstream(dir / "cut.xlt") << cut;
        try {
            Run(dir / "cut.xlt");
            ADD_FAILURE() << name;
        } catch (const xlsx::Error& e) {
            EXPECT_NE(std::string(e.what()).find("n'a pas de nom"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Run(dir / "absent.xlt"), xlsx::Error);
    out = dir / "nowhere";
    EXPECT_THROW(Run(tmpl), xlsx::Error);
    out = dir / "work";
    EXPECT_EQ(Files(), before);
    EXPECT_FALSE(fs::exists(dir / "nowhere"));

    // Nothing planned in the period: no workbook, no failure.
    EXPECT_EQ(Run(tmpl, Day(2030, 1, 7), Day(2030, 1, 10)), "");
    EXPECT_EQ(Files(), before);
}

}  // namespace
