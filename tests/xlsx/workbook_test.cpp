// Grid exports: one sheet, the header row then every shown row, each cell in its kind; failures
// come back with their description and leave what was there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/support.h"
#include "ui/design.h"
#include "ui/ui.h"
#include "xlsx/workbook.h"
#include "zip_reader.h"

namespace {

namespace fs = std::filesystem;

struct Workbook : ::testing::Test {
    support::TempDir temp{"xlsx"};
    fs::path dir = temp.path();
    ui::App app;
    ui::Form* f = nullptr;
    ui::Grid* g = nullptr;
    void SetUp() override {
        using namespace ui::design;
        f = &app.FormFromDesign(
            Window("FEXP", "", 12000, 9000).Controls({Grid("SPR", {0, 0, 9000, 3000}).Set({{"MaxCols", 7}, {"MaxRows", 3}})}));
        g = &f->Ctl<ui::Grid>("SPR");
        const int types[] = {ui::cell::Date, ui::cell::Edit, ui::cell::Float, ui::cell::Number,
                             ui::cell::Integer, ui::cell::CheckBox, ui::cell::Edit};
        const char* heads[] = {"Date", "Affaire", "Heures", "N°", "Qté", "Clos", "Caché"};
        for (int c = 1; c <= 7; ++c) {
            g->SetCol(c);
            g->SetRow(-1);
            g->SetCellType(types[c - 1]);
            g->SetText(c, 0, heads[c - 1]);
        }
        g->SetCol(7);
        g->SetColHidden(true);
        auto row = [&](int r, std::vector<std::string> t) {
            for (int c = 1; c <= 7; ++c) g->SetText(c, r, t[static_cast<std::size_t>(c - 1)]);
        };
        row(1, {"14/03/2030", "Reprise de l'aile <&>", "2,5", "13", "3", "1", "x"});
        row(2, {"01/01/1999 08:30:00", "", "n/a", "", "-4", "0", "y"});
        row(3, {"", "B0001", "0.25", "7,5", "", "0", "z"});
    }
    std::string Sheet(const fs::path& file) {
        auto parts = testzip::Read_Parts(file);
        if (!parts) return "(not a workbook)";
        EXPECT_NE((*parts)["xl/workbook.xml"].find("name=\"Feuille1\""), std::string::npos);
        return (*parts)["xl/worksheets/sheet1.xml"];
    }
};

TEST_F(Workbook, CellsKeepTheirKindAndHiddenColumnsStayOut) {
    const fs::path file = dir / "Liste des heures.XLS";
    ASSERT_TRUE(xlsx::Write_Grid(*g, file.string(), "Feuille1").Ok());
    std::string s = Sheet(file);
    auto has = [&](const std::string& piece) { return s.find(piece) != std::string::npos; };
    // Headers as texts, in the first row.
    EXPECT_TRUE(has("<c r=\"A1\"")) << s;
    EXPECT_TRUE(has("Heures"));
    EXPECT_FALSE(has("Caché"));
    EXPECT_FALSE(has("<c r=\"G"));
    // A date is its serial day with a date format; a date with a time keeps its fraction.
    EXPECT_TRUE(has("<v>47556</v>")) << s;
    EXPECT_TRUE(has("<v>36161.354166")) << s;
    // Numbers as numbers whatever their separator; a float cell that is no number stays text.
    EXPECT_TRUE(has("<c r=\"C2\"><v>2.5</v>")) << s;
    EXPECT_TRUE(has("<c r=\"A2\" s=\"2\"><v>47556</v>")) << s;
    EXPECT_TRUE(has("<v>7.5</v>"));
    EXPECT_TRUE(has("<v>-4</v>"));
    EXPECT_TRUE(has("n/a"));
    // Check boxes as true/false; texts escaped, apostrophe kept.
    EXPECT_TRUE(has("<c r=\"F2\" t=\"b\"><v>1</v>")) << s;
    EXPECT_TRUE(has("<c r=\"F3\" t=\"b\"><v>0</v>")) << s;
    EXPECT_TRUE(has("Reprise de l'aile &lt;&amp;&gt;")) << s;
    // Three rows under the header, no fifth.
    EXPECT_TRUE(has("<row r=\"4\""));
    EXPECT_FALSE(has("<row r=\"5\""));
}

TEST_F(Workbook, AnExistingFileIsReplacedAndAFailureLeavesItAlone) {
    const fs::path file = dir / "X.XLS";
    std::ofstream(file) << "old";
    ASSERT_TRUE(xlsx::Write_Grid(*g, file.string(), "Feuille1").Ok());
    EXPECT_NE(Sheet(file).find("B0001"), std::string::npos);

    // A folder where the file should go cannot be replaced: the description says so, in French.
    fs::create_directories(dir / "Y.XLS" / "inside");
    ui::OutputResult r = xlsx::Write_Grid(*g, (dir / "Y.XLS").string(), "Feuille1");
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.error.find("n'a pas pu être écrit"), std::string::npos) << r.error;
    EXPECT_TRUE(fs::is_directory(dir / "Y.XLS" / "inside"));
    // A folder that does not exist.
    r = xlsx::Write_Grid(*g, (dir / "nowhere" / "Z.XLS").string(), "Feuille1");
    EXPECT_FALSE(r.Ok());
    for (const auto& e : fs::directory_iterator(dir))  // no half-written file left behind
        EXPECT_EQ(e.path().string().find("korv-tmp"), std::string::npos) << e.path();
}

TEST_F(Workbook, TheGridExportGoesThroughTheProgramsOutput) {
    EXPECT_FALSE(g->ExportToExcel((dir / "A.XLS").string(), "Feuille1", "").Ok());  // no output installed
    xlsx::Workbook_Output out;
    app.SetGridOutput(&out);
    EXPECT_TRUE(g->ExportToExcel((dir / "A.XLS").string(), "Feuille1", "").Ok());
    EXPECT_NE(Sheet(dir / "A.XLS").find("B0001"), std::string::npos);
    app.SetGridOutput(nullptr);
}

}  // namespace
