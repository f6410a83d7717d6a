// The texts the search and the selection write, as tables of cases: cell type × mode or
// comparison × typed value → condition text; the query put back together and the sort query.
#include <gtest/gtest.h>

#include "grid/grid_sql.h"
#include "grid/toolbar.h"
#include "services/helpers.h"

namespace {

using core::Selection_Piece;
using S = Selection_Piece::Status;
namespace c = core;
// Cell type codes go to the functions under test as plain ints, and the tables below print them in
// failure messages. They are written out here, so renumbering the cell types elsewhere would not
// reach these cases by itself.
constexpr int Date = 0, Edit = 1, Float = 2, Integer = 3, Static = 5, Check = 10, Number = 13;

TEST(Grid_Sql, SearchConditions) {
    // An empty out means that no condition can be made, as for a check word that is neither yes
    // nor no. The mode matters for the text cells; dates, numbers and checks give an equality even
    // with Search_Anywhere. Dates are typed day first and written month first: 14/3/29 becomes
    // #03/14/2029#. "Ré" takes three bytes in UTF-8 but counts as two characters, hence Left(F,2).
    struct Case { int type, mode; const char* text; std::optional<std::string> out; };
    const Case cases[] = {
        {Edit, c::Search_Whole_Field, "O'Brien", "F ='O''Brien'"},
        {Edit, c::Search_Field_Start, "Ré", "Left(F,2) ='Ré'"},  // characters, not bytes
        {Static, c::Search_Anywhere, "WHERE x' and 'y", "inStr(1,F,'WHERE x'' and ''y') <> 0"},
        {Number, c::Search_Whole_Field, "13", "F ='13'"},  // number cells searched as text
        {Date, c::Search_Anywhere, "14/3/2030", "F =#03/14/2030# "},
        {Date, c::Search_Anywhere, "14/3/29", "F =#03/14/2029# "},
        {Date, c::Search_Anywhere, "01/02/2029", "F =#02/01/2029# "},
        {Float, c::Search_Anywhere, "2,5", "F =2.5 "},
        {Integer, c::Search_Anywhere, " -4 ", "F =-4 "},
        {Check, c::Search_Anywhere, "vrai", "F =True"},
        {Check, c::Search_Anywhere, "Non", "F =False"},
        {Check, c::Search_Anywhere, "peut-être", std::nullopt},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c::Search_Condition(k.type, k.mode, "F", k.text), k.out) << k.type << " " << k.text;
    // A date or number that cannot be read throws, where an unknown check word just gives no
    // condition. 31/02/2030 has the right shape but is no real day, and 1,5,2 has two separators.
    for (auto [type, text] : {std::pair{Date, "31/02/2030"}, {Float, "deux"}, {Integer, "1,5,2"}})
        EXPECT_THROW(c::Search_Condition(type, c::Search_Anywhere, "F", text), c::Runtime_Error) << text;
}

TEST(Grid_Sql, SelectionPieces) {
    // Every status but Piece comes with an empty text. The length in left(F,3) is that of the
    // value as typed, l'a, before its apostrophe is doubled. On a date column the words vide and
    // null, in either case, stand for an empty date: equality and "begins" give Is Null,
    // "different" gives Is Not Null.
    struct Case { int type, comparison; const char* value; S status; const char* text; };
    const Case cases[] = {
        {Edit, c::Select_Begins, "l'a", S::Piece, " left(F,3) = 'l''a' "},
        {Static, c::Select_Begins, "D1", S::Piece, " F= 'D1' "},  // not an edit column: equality
        {Edit, c::Select_Contains, "ORDER BY", S::Piece, " InStr(1, F, 'ORDER BY') <> 0 "},
        {Edit, c::Select_Different, "[x] \"y\"", S::Piece, " F<> '[x] \"y\"' "},
        {Date, c::Select_Equal, "vide", S::Piece, " F Is Null "},
        {Date, c::Select_Begins, "NULL", S::Piece, " F Is Null "},
        {Date, c::Select_Different, "Vide", S::Piece, " F Is Not Null "},
        {Date, c::Select_Greater, "null", S::Piece, " F> Null "},
        {Date, c::Select_Less, "1/3/2030", S::Piece, " F< #03/01/2030# "},  // four-digit years
        {Date, c::Select_Equal, "31/13/2030", S::Bad_Date, ""},
        {Date, c::Select_Contains, "1/3/2030", S::Refused, ""},
        {Check, c::Select_Greater, "OUI", S::Piece, " F"},
        {Check, c::Select_Equal, "FAUX", S::Piece, " not F"},
        {Check, c::Select_Equal, "BOF", S::Nothing, ""},
        {Check, c::Select_Contains, "OUI", S::Refused, ""},
        {Float, c::Select_Greater, "2,5", S::Piece, " F>2.5 "},  // the number read, with a point
        {Number, c::Select_Equal, "1.25", S::Piece, " F=1.25 "},
        {Integer, c::Select_Less, "12", S::Piece, " F<12 "},
        {Integer, c::Select_Equal, "12 h", S::Bad_Number, ""},
        {Number, c::Select_Contains, "1", S::Refused, ""},
    };
    for (const auto& k : cases) {
        Selection_Piece p = c::Make_Selection_Piece(k.type, k.comparison, "F", k.value);
        EXPECT_EQ(p.status, k.status) << k.type << " " << k.value;
        // The blanks around a piece are compared too, because joining relies on them.
        EXPECT_EQ(p.text, k.text) << k.type << " " << k.value;
    }
}

TEST(Grid_Sql, QueriesPutBackTogether) {
    // Selections join with " and", keeping each piece's own blanks.
    std::string w = c::Join_Condition("", " F= 'A' ");
    EXPECT_EQ(w, " F= 'A' ");
    // The join adds " and" with no blank after it, so the blank before G comes from the piece
    // itself. The left side arrives trimmed here, which is why the result no longer starts with a
    // blank.
    w = c::Join_Condition("F= 'A'", " G>2 ");  // as split: trimmed
    EXPECT_EQ(w, "F= 'A' and G>2 ");
    // The two blanks before Order are the one that ends the condition and the one that Build_Query
    // puts before its keyword.
    EXPECT_EQ(c::Build_Query("SELECT * FROM THEU", w, "THEU_DATE DESC"),
              "SELECT * FROM THEU Where F= 'A' and G>2  Order by THEU_DATE DESC;");
    // An empty condition or order drops its keyword as well, leaving just the closing semicolon.
    EXPECT_EQ(c::Build_Query("SELECT * FROM THEU", "", ""), "SELECT * FROM THEU;");

    // A query rebuilt from a split keeps a selected value holding the keywords whole.
    std::string sel, cond, order;
    // The words where and order by inside the quotes must not be taken for clauses. The split also
    // trims the condition and puts it in capitals, quoted value included, so the rebuilt query
    // finds the same rows because the dialect compares text without regard to case.
    core::Split_Sql(c::Build_Query("SELECT * FROM THEU", " THEU_NOTES= 'vu where x order by y' ", "THEU_DATE"), sel,
                    cond, order);
    EXPECT_EQ(cond, "THEU_NOTES= 'VU WHERE X ORDER BY Y'");
    EXPECT_EQ(order, "THEU_DATE");

    // The previous key is kept when refine is set and dropped otherwise, as the last case shows.
    // With nothing previous, refining adds no comma. The key handed back holds the new field and
    // its DESC, without the previous one: the third case sorts on THEU_CODOPE, THEU_CodSec DESC
    // but returns THEU_CodSec DESC.
    struct Case { const char* where; const char* previous; const char* field; bool desc, refine; const char* query, *key; };
    const Case sorts[] = {
        {"", "", "THEU_NbrHRea", false, false, "S Order by THEU_NbrHRea;", "THEU_NbrHRea"},
        {"A = 1", "", "THEU_NbrHRea", true, true, "S Where A = 1  Order by THEU_NbrHRea DESC;", "THEU_NbrHRea DESC"},
        {"A = 1", "THEU_CODOPE", "THEU_CodSec", true, true, "S Where A = 1  Order by THEU_CODOPE, THEU_CodSec DESC;",
         "THEU_CodSec DESC"},
        {"", "THEU_CODOPE", "THEU_CodSec", false, false, "S Order by THEU_CodSec;", "THEU_CodSec"},
    };
    for (const auto& k : sorts) {
        // Declared inside the loop so that a key left by one case cannot make the next one pass.
        std::string key;
        EXPECT_EQ(c::Sort_Query("S", k.where, k.previous, k.field, k.desc, k.refine, key), k.query);
        EXPECT_EQ(key, k.key);
    }
}

// Each slash or backslash becomes one underscore, so a title holding a date such as 01/03 cannot
// be read as a path into another folder. An empty title still gets the extension.
TEST(Grid_Sql, ExportFileNamesStayInTheWorkingFolder) {
    EXPECT_EQ(core::Export_File_Name("Liste des heures"), "Liste des heures.XLS");
    EXPECT_EQ(core::Export_File_Name("Heures 01/03\\2030"), "Heures 01_03_2030.XLS");
    EXPECT_EQ(core::Export_File_Name(""), ".XLS");
}

}  // namespace
