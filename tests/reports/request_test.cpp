// The report request applied to a template: translation, tables and formulas by name or position,
// sort fields, the template found without regard to letter case.
#include <gtest/gtest.h>

#include <fstream>

#include "support/support.h"
#include "reports/report_request.h"

namespace {

using reports::Report_Request_Block;

TEST(ReportRequest, LiteralsAndTheirTranslation) {
    EXPECT_EQ(reports::Formula_Literals(R"(  "Total" & " Heures  " & "sans fin)"), (std::vector<std::string>{"Total", "Heures  "}));
    auto trad = [](std::string_view s) {
        if (s == "Total") return std::string("Summe");
        if (s == "Nom") return std::string("Na\"me");
        return std::string(s);
    };
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {R"("Total" & {T.Total})", R"("Summe" & {T.Total})"},   // the literal only, not the field's name
        {R"('Total' & "Nom")", R"('Total' & "Na""me")"},        // apostrophe literals stay; '"' doubled
        {R"("Le ""Total""")", R"("Le ""Total""")"},             // "" belongs to the literal
        {R"("Total)", R"("Total)"},                             // unclosed: left alone
    };
    for (const auto& c : cases) EXPECT_EQ(reports::Translate_Formula(c.in, trad), c.out) << c.in;
}

class RequestOnTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace support;
        auto a = db::Database::Create(dir / "a.mdb");
        a.CreateTable({"T1", {Text("CODE", 4), Text("LIB", 20)}, {}});
        a.Execute("INSERT INTO T1 VALUES ('B', 'deux')");
        a.Execute("INSERT INTO T1 VALUES ('A', 'un')");
        auto b = db::Database::Create(dir / "b.mdb");
        b.CreateTable({"T1", {Text("CODE", 4), Text("LIB", 20)}, {}});
        b.Execute("INSERT INTO T1 VALUES ('Z', 'autre')");
        std::ofstream(dir / "IMPTEST.rpt")
            << "[Tables]\nT1 = T1\n[Formulas]\nTitre = \"Total\"\nSous = 'vide'\n"
               "[PageHeader]\nHeight = 300\nText 0 0 2000 300 \"Liste\"\nField 2000 0 2000 300 {@Titre}\nField 4000 0 2000 300 {@Sous}\n"
               "[Detail]\nHeight = 250\nField 0 0 1000 250 {T1.CODE}\nField 1000 0 1000 250 {T1.LIB}\n";
    }
    std::vector<std::string> Lines(const Report_Request_Block& q, const reports::Report_Translation& tr = {}) {
        auto r = reports::Open_Requested_Report(q, dir.path().string(), tr);
        return r.Run(report::PlainFormatting())->MakePage(0).TextLines();
    }
    support::TempDir dir;
};

TEST_F(RequestOnTemplate, ByPositionByNameAndSorted) {
    Report_Request_Block q;
    q.Report_File = "IMPTEST.RPT";  // the chooser's upper-case extension
    q.Report_Db_Paths[1] = (dir / "a.mdb").string();
    q.Report_Formula_Texts[2] = "'D''Almeida'";
    EXPECT_EQ(Lines(q), (std::vector<std::string>{"Liste Total D'Almeida", "B deux", "A un"}));

    q.Report_Sort_Fields[1] = "code";  // a lower-case name finds the field CODE
    q.Report_Formula_Texts[2].clear();
    q.Report_Formula_Texts[5] = "'cinq'";  // beyond the template's formulas: skipped
    q.Report_Formula_Texts[7] = "\"autre\"";
    q.Report_Formula_Names[7] = "{@Titre}";
    EXPECT_EQ(Lines(q), (std::vector<std::string>{"Liste autre vide", "A un", "B deux"}));

    // A table name relocates by name; an unknown name relocates nothing.
    q.Report_Db_Paths[2] = (dir / "b.mdb").string();
    q.Report_Table_Names[2] = "T1";
    EXPECT_EQ(Lines(q).at(1), "Z autre");
    q.Report_Table_Names[2] = "t1";  // exact letter case
    EXPECT_EQ(Lines(q).at(1), "A un");

    auto tr = reports::Report_Translation{[](std::string_view s) { return s == "Total" ? std::string("Summe") : s == "Liste" ? std::string("Liste DE") : std::string(s); }, "DejaVu Sans", 0};
    q.Report_Formula_Texts[7].clear();
    EXPECT_EQ(Lines(q, tr).at(0), "Liste DE Summe vide");

    q.Clear();
    EXPECT_TRUE(q.Report_File.empty() && q.Report_Db_Paths[2].empty() && q.Report_Formula_Names[7].empty());
}

TEST_F(RequestOnTemplate, RefusalsCarryTheirDescription) {
    Report_Request_Block q;
    q.Report_File = "IMPNONE.RPT";
    EXPECT_THROW(Lines(q), report::ReportError);
    q.Report_File = "IMPTEST.rpt";
    q.Report_Formula_Texts[1] = "1 +";
    EXPECT_THROW(Lines(q), report::ReportError);
    q.Report_Formula_Texts[1].clear();
    EXPECT_THROW(Lines(q), report::ReportError);  // T1 has no location
}

}  // namespace
