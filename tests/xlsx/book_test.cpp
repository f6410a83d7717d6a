// Workbooks held in memory: cells in any order taking their column's format, fills, widths and
// names read back from the saved file; our text templates and their refusals; the file written
// whole under the first free name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/support.h"
#include "xlsx/book.h"
#include "zip_reader.h"

namespace {

namespace fs = std::filesystem;

// Never fails by itself: an unreadable file gives a fixed text and an absent part an empty one, so
// the caller's search misses and its own check reports it.
std::string Part(const fs::path& file, const std::string& name) {
    auto parts = testzip::Read_Parts(file);
    return parts ? (*parts)[name] : std::string("(not a workbook)");
}

TEST(Book, References) {
    // A reference holds the row first, then the column: G2 is row 2, column 7. Letters count in
    // base 26 without a zero, in either case, so aa is 1 * 26 + 1 = 27.
    EXPECT_EQ(xlsx::Parse_Ref("G2"), (xlsx::Ref{2, 7}));
    EXPECT_EQ(xlsx::Parse_Ref("aa10"), (xlsx::Ref{10, 27}));
    // XFE is column 24 * 676 + 6 * 26 + 5 = 16385, one past the last column of a sheet, XFD.
    for (const char* bad : {"", "G", "2", "G0", "G2x", "$G$2", "XFE1"}) EXPECT_FALSE(xlsx::Parse_Ref(bad)) << bad;
    EXPECT_EQ(xlsx::Column_Name(1), "A");
    EXPECT_EQ(xlsx::Column_Name(26), "Z");
    EXPECT_EQ(xlsx::Column_Name(27), "AA");
    // F is 6 and Z is 26: 6 * 26 + 26 = 182. Z as last letter is the edge case, as in column 26,
    // where a plain division by 26 would carry too early.
    EXPECT_EQ(xlsx::Column_Name(182), "FZ");
}

TEST(Book, CellsInAnyOrderTakeTheirColumnsFormat) {
    support::TempDir dir;
    // Parsed from a text in memory; the second argument is only the name to use for the template.
    // The comma inside the quoted title must not end the value, and C:E gives one format to three
    // columns.
    xlsx::Book b = xlsx::Book::Parse_Template(
        "[Sheet]\nName = Plan d'essai\n[Columns]\nA = 12, bold\nC:E = 7, pattern=\"0.00\", border=1\n"
        "[Cells]\nA1 = \"Titre, avec virgule\", font=\"Arial,14\"\nB2 = 3.5\n[Names]\nSEMAINES = C2\n",
        "essai.xlt");
    EXPECT_EQ(b.Sheet_Name(), "Plan d'essai");
    ASSERT_TRUE(b.Name("SEMAINES"));
    EXPECT_EQ(*b.Name("SEMAINES"), (xlsx::Ref{2, 3}));
    EXPECT_FALSE(b.Name("CLIENT"));
    ASSERT_NE(b.Get(1, 1), nullptr);
    EXPECT_EQ(b.Get(1, 1)->text, "Titre, avec virgule");
    EXPECT_EQ(b.Get(1, 1)->format.font, "Arial");
    EXPECT_TRUE(b.Get(1, 1)->format.bold);  // column A's format, then the cell's own options
    // Written from the bottom up; a new cell takes its column's format, a fill comes on top.
    b.Set_Number(9, 5, 7.13);
    // Red is the low byte: 0x00FFFF is blue 00, green FF, red FF. The saved colour puts alpha
    // first, then red, green and blue, hence FFFFFF00 below.
    b.Set_Fill(9, 5, 0x00FFFF);
    b.Set_Text(4, 4, "<&>");
    // Column B has no line under [Columns], so this cell must get the default format.
    b.Set_Number(4, 2, 1);
    EXPECT_EQ(b.Get(9, 5)->format.pattern, "0.00");
    EXPECT_EQ(b.Get(9, 5)->format.border, 1);
    EXPECT_EQ(b.Get(4, 2)->format, xlsx::Format{});
    b.Set_Number(9, 5, 8);  // a new value keeps the cell's format
    EXPECT_EQ(b.Get(9, 5)->format.fill, 0x00FFFFu);

    const fs::path file = dir / "essai.xlsx";
    b.Save(file);
    const std::string sheet = Part(file, "xl/worksheets/sheet1.xml");
    // The cells were set from row 9 upwards, but a worksheet lists its rows in ascending order, so
    // saving has to sort them.
    EXPECT_LT(sheet.find("<row r=\"1\""), sheet.find("<row r=\"4\""));
    EXPECT_LT(sheet.find("<row r=\"4\""), sheet.find("<row r=\"9\""));
    // The style index is left open, since its number depends on how the formats were gathered; the
    // styles themselves are checked in their own part.
    EXPECT_NE(sheet.find("<c r=\"E9\" s=\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<v>8</v>"), std::string::npos);
    // C:E stays one entry for columns 3 to 5. Only the start of the width is matched: a width of 7
    // is saved as slightly more than 7.
    EXPECT_NE(sheet.find("<col min=\"3\" max=\"5\" width=\"7.7"), std::string::npos) << sheet;
    const std::string styles = Part(file, "xl/styles.xml");
    EXPECT_NE(styles.find("<fgColor rgb=\"FFFFFF00\"/>"), std::string::npos) << styles;  // blue-green-red turned round
    EXPECT_NE(styles.find("formatCode=\"0.00\""), std::string::npos);
    EXPECT_NE(Part(file, "xl/sharedStrings.xml").find("&lt;&amp;&gt;"), std::string::npos);
    // Inside a quoted sheet name an apostrophe is doubled, and the reference is written as
    // absolute, C2 becoming $C$2.
    EXPECT_NE(Part(file, "xl/workbook.xml").find("<definedName name=\"SEMAINES\">'Plan d''essai'!$C$2</definedName>"),
              std::string::npos)
        << Part(file, "xl/workbook.xml");
}

TEST(Book, TemplatesAreRefusedWithTheLineAndTheFault) {
    struct Case { const char* text; const char* fault; };
    const Case cases[] = {
        {"[Feuille]\n", "essai.xlt, ligne 1 : section inconnue « Feuille »"},
        {"; note\n[Cells]\nA0 = 1\n", "essai.xlt, ligne 3 : cellule illisible « A0 »"},
        {"[Cells]\nA1 = \"x\", italic\n", "essai.xlt, ligne 2 : option inconnue « italic »"},
        {"[Cells]\nA1 = \"x\", fill=yellow\n", "essai.xlt, ligne 2 : couleur illisible"},
        {"[Columns]\nC:A = 7\n", "essai.xlt, ligne 2 : colonnes illisibles"},
        {"[Columns]\nA = large\n", "essai.xlt, ligne 2 : largeur illisible"},
        {"[Names]\nSEMAINES = G\n", "essai.xlt, ligne 2 : nom ou cellule illisible"},
        {"A1 = 1\n", "essai.xlt, ligne 1 : ligne illisible"},
    };
    for (const auto& c : cases) {
        try {
            xlsx::Book::Parse_Template(c.text, "essai.xlt");
            ADD_FAILURE() << c.text;
        } catch (const xlsx::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.fault);
        }
    }
    support::TempDir dir;
    EXPECT_THROW(xlsx::Book::Load_Template(dir / "absent.xlt"), xlsx::Error);
}

TEST(Book, SavedWholeUnderTheFirstFreeNameAndNeverOverAnEarlierFile) {
    support::TempDir dir;
    xlsx::Book b;
    b.Set_Text(1, 1, "x");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // first save. Plan1 is then free; the second save finds 1 and 2 taken and goes on to Plan3.
    std::ofstream(dir / "Plan2.xlsx") << "earlier";
    EXPECT_EQ(b.Save_New(dir.path(), "Plan", ".xlsx"), dir / "Plan1.xlsx");
    EXPECT_EQ(b.Save_New(dir.path(), "Plan", ".xlsx"), dir / "Plan3.xlsx");
    std::ifstream in(dir / "Plan2.xlsx");
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "earlier");
    EXPECT_NE(Part(dir / "Plan3.xlsx", "xl/worksheets/sheet1.xml").find("<c r=\"A1\""), std::string::npos);
    // A folder that is not there: a French description, nothing left anywhere.
    try {
        b.Save_New(dir / "absent", "Plan", ".xlsx");
        ADD_FAILURE();
    } catch (const xlsx::Error& e) {
        EXPECT_NE(std::string(e.what()).find("n'a pas pu être écrit"), std::string::npos) << e.what();
    }
    // A cell outside the sheet is refused before anything is written.
    EXPECT_THROW(b.Set_Number(1, 16385, 1), xlsx::Error);
    // Plan1, Plan2 and Plan3 make three; a file left by the failed save into the absent folder
    // would raise the count or show its temporary name.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        ++files;
        EXPECT_EQ(e.path().filename().string().find("korv-tmp"), std::string::npos) << e.path();
    }
    EXPECT_EQ(files, 3);
}

}  // namespace
