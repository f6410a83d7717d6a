// The grid unbound: addressing, Action codes, colours read back, events of user edits only.
#include <gtest/gtest.h>

#include <map>

#include "ui/testing/driver.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace {

using ui::testing::Driver;

ui::FormDesign GridDesign(int cols) {
    using namespace ui::design;
    return Window("FGRID", "", 12000, 9000).Controls({
        Grid("SPR", {0, 0, 9000, 4000}).Set({{"MaxCols", cols}, {"MaxRows", 5}}),
        TextBox("CTX", {}),
    });
}

struct GridTest : ::testing::Test {
    ui::App app;
    Driver d{app};
    ui::Form& f = app.FormFromDesign(GridDesign(4));
    ui::Grid& g = f.Ctl<ui::Grid>("SPR");
    std::vector<std::string> events;
    void SetUp() override {
        g.Change = [this](int c, int r) { events.push_back("Change " + std::to_string(c) + "," + std::to_string(r)); };
        g.LeaveCell = [this](int c, int r, int nc, int nr, bool&) {
            events.push_back("Leave " + std::to_string(c) + "," + std::to_string(r) + ">" + std::to_string(nc) + "," +
                             std::to_string(nr));
        };
        f.Show();
    }
};

TEST_F(GridTest, AddressingIsDistinctFromTheActiveCell) {
    d.ClickCell("SPR", 2, 3);
    g.SetCol(4);
    g.SetRow(1);
    g.SetText("x");
    EXPECT_EQ(g.ActiveCol(), 2);
    EXPECT_EQ(g.ActiveRow(), 3);
    EXPECT_EQ(g.Text(4, 1), "x");
    g.SetAction(ui::action::ActiveCell);
    EXPECT_EQ(g.ActiveCol(), 4);
    EXPECT_EQ(g.ActiveRow(), 1);
    EXPECT_EQ(g.Text(), "x");
    g.SetText(9, 9, "beyond");  // writes beyond the grid are ignored
    EXPECT_EQ(g.Text(9, 9), "");
}

TEST_F(GridTest, ColoursReadBackExactlyWithTheLatestWriteWinning) {
    const ui::Color red = 0x0000FF, face = ui::kButtonFace, green = 0x00FF00, blue = 0xFF0000;
    g.SetCol(-1);
    g.SetRow(-1);
    g.SetCellBackColor(face);
    EXPECT_EQ(g.BackColorAt(3, 4), face);
    g.SetCol(2);
    g.SetRow(-1);
    g.SetCellBackColor(red);  // column 2
    g.SetCol(-1);
    g.SetRow(4);
    g.SetCellBackColor(green);  // row 4, later: wins at (2,4)
    g.SetCol(2);
    g.SetRow(5);
    g.SetCellBackColor(blue);  // one cell
    EXPECT_EQ(g.BackColorAt(2, 1), red);
    EXPECT_EQ(g.BackColorAt(2, 4), green);
    EXPECT_EQ(g.BackColorAt(3, 4), green);
    EXPECT_EQ(g.BackColorAt(2, 5), blue);
    EXPECT_EQ(g.BackColorAt(1, 1), face);
    g.SetCol(1);
    g.SetRow(1);
    g.SetCol2(3);
    g.SetRow2(2);
    g.SetBlockMode(true);
    g.SetCellForeColor(red);
    g.SetBlockMode(false);
    EXPECT_EQ(g.ForeColorAt(3, 2), red);
    EXPECT_EQ(g.ForeColorAt(4, 2), ui::kWindowText);
    g.SetCol(3);
    g.SetRow(0);
    g.SetCellFontItalic(true);
    EXPECT_TRUE(g.FontAt(3, 0).Italic);
    EXPECT_FALSE(g.FontAt(3, 1).Italic);
}

TEST_F(GridTest, ActionCodesDeleteInsertAndSelect) {
    for (int r = 1; r <= 5; ++r) g.SetText(1, r, "r" + std::to_string(r));
    const ui::Color red = 0x0000FF;
    g.SetCol(-1);
    for (int r : {2, 3}) {
        g.SetRow(r);
        g.SetCellForeColor(red);  // the whole row
    }
    g.SetRow(2);
    g.SetAction(ui::action::DeleteRow);  // the row count stays; an empty row comes in last
    EXPECT_EQ(g.MaxRows(), 5);
    EXPECT_EQ(g.Text(1, 2), "r3");
    EXPECT_EQ(g.ForeColorAt(1, 2), red);
    EXPECT_EQ(g.ForeColorAt(1, 3), ui::kWindowText);
    EXPECT_EQ(g.Text(1, 5), "");
    g.SetText(2, 5, "new");  // the new row's cells are its own, nothing of the row deleted
    EXPECT_EQ(g.Text(1, 5), "");
    EXPECT_EQ(g.Text(2, 5), "new");
    EXPECT_EQ(g.ForeColorAt(2, 5), ui::kWindowText);
    g.SetText(2, 5, "");
    g.SetActiveCell(1, 3);  // on r4
    g.SetRow(1);
    g.SetAction(ui::action::InsertRow);  // the last row falls off
    EXPECT_EQ(g.Text(1, 1), "");
    EXPECT_EQ(g.Text(1, 2), "r1");
    EXPECT_EQ(g.Text(1, 5), "r5");
    EXPECT_EQ(g.ActiveRow(), 4);  // a cursor below the insertion goes with its row
    g.SetActiveCell(1, 2);
    g.SetRow(2);
    g.SetAction(ui::action::InsertRow);
    EXPECT_EQ(g.ActiveRow(), 2);  // a cursor on the row inserted before is on the new empty row
    EXPECT_EQ(g.Text(1, 2), "");
    EXPECT_EQ(g.Text(1, 3), "r1");
    g.SetRow(2);
    g.SetAction(ui::action::DeleteRow);
    g.SetRow(3);
    g.SetCol(0);
    g.SetRow2(3);
    g.SetCol2(g.MaxCols());
    g.SetAction(ui::action::SelectBlock);
    EXPECT_TRUE(g.IsBlockSelected());
    g.SetAction(ui::action::DeselectBlock);
    EXPECT_FALSE(g.IsBlockSelected());
    g.SetMaxRows(2);
    EXPECT_EQ(g.Text(1, 3), "");
    g.SetMaxRows(3);
    EXPECT_EQ(g.Text(1, 3), "");  // a dropped row does not come back
}

TEST_F(GridTest, ChangeFiresForUserEditsOnlyAndLeaveCellCanCancel) {
    g.SetText(1, 1, "code");  // by code: no event, no changed mark
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(g.RowChanged(1));
    d.ClickCell("SPR", 1, 1).Type("ab").Press(ui::key::Return);
    EXPECT_EQ(g.Text(1, 1), "ab");  // typing replaced the cell
    EXPECT_EQ(events, (std::vector<std::string>{"Change 1,1", "Leave 1,1>2,1"}));
    EXPECT_TRUE(g.RowChanged(1));
    EXPECT_EQ(g.ActiveCol(), 2);
    g.LeaveCell = [](int, int, int, int, bool& cancel) { cancel = true; };
    d.Press(ui::key::Down);
    EXPECT_EQ(g.ActiveRow(), 1);
    d.Type("zz").Press(ui::key::Escape);  // Esc restores the cell
    EXPECT_EQ(g.Text(2, 1), "");
}

TEST_F(GridTest, CellTypesFilterTyping) {
    g.SetCol(2);
    g.SetRow(-1);
    g.SetCellType(ui::cell::Integer);
    g.SetCol(3);
    g.SetCellType(ui::cell::Edit);
    g.SetTypeEditCharCase(2);
    g.SetTypeMaxEditLen(3);
    g.SetCol(4);
    g.SetCellType(ui::cell::Float);
    g.SetTypeFloatDecimalChar(',');
    d.TypeInCell("SPR", 2, 1, "1a2").TypeInCell("SPR", 3, 1, "abcd").TypeInCell("SPR", 4, 1, "3.5");
    EXPECT_EQ(g.Text(2, 1), "12");
    EXPECT_EQ(g.Text(3, 1), "ABC");
    EXPECT_EQ(g.Text(4, 1), "3,5");
    g.SetCol(4);
    g.SetRow(1);
    EXPECT_EQ(g.Value(), "3.5");
    EXPECT_EQ(g.Format(2, 3).type, ui::cell::Integer);
    g.SetCol(1);
    g.SetRow(1);
    g.SetLock(true);
    d.TypeInCell("SPR", 1, 1, "no");
    EXPECT_EQ(g.Text(1, 1), "");  // locked under protection
}

TEST_F(GridTest, TopLeftChangeWhoeverMovesTheFirstVisibleCell) {
    g.SetMaxRows(50);
    std::vector<std::string> moves;
    g.TopLeftChange = [&](int ol, int ot, int nl, int nt) {
        moves.push_back(std::to_string(ol) + "," + std::to_string(ot) + ">" + std::to_string(nl) + "," + std::to_string(nt));
    };
    g.SetLeftCol(3);       // code (the view's scroll bar, wheel and cursor following use these)
    g.SetTopRow(20);
    g.SetTopRow(20);       // no move: no event
    g.SetActiveCell(2, 5); // the cursor above the first visible row
    g.SetTopRow(40);
    g.SetMaxRows(10);      // rows taken away under the first visible one
    EXPECT_EQ(moves, (std::vector<std::string>{"1,1>3,1", "3,1>3,20", "3,20>3,5", "3,5>3,40", "3,40>3,10"}));
}

TEST_F(GridTest, ADragSelectsNoBlockWhenTheGridSaysSo) {
    g.UserSelectBlock(1, 1, 3, 2);
    EXPECT_TRUE(g.IsBlockSelected());
    g.SetAction(ui::action::DeselectBlock);
    g.SetProp("DragSelectsBlock", false);
    EXPECT_FALSE(g.GetProp("DragSelectsBlock").AsBool());
    g.UserSelectBlock(1, 1, 3, 2);
    EXPECT_FALSE(g.IsBlockSelected());
}

TEST(GridSize, TheBoardSizeKeepsEveryCellsColourAndText) {
    ui::App app;
    Driver d(app);
    auto& f = app.FormFromDesign(GridDesign(500));
    auto& g = f.Ctl<ui::Grid>("SPR");
    g.SetMaxRows(300);
    for (int r = 1; r <= 300; ++r)
        for (int c = 1; c <= 500; ++c) {
            g.SetCol(c);
            g.SetRow(r);
            g.SetCellBackColor(static_cast<ui::Color>(r * 1000 + c));
            if (c % 7 == 0) g.SetText(c, r, std::to_string(c));
        }
    EXPECT_EQ(g.BackColorAt(500, 300), 300500u);
    EXPECT_EQ(g.BackColorAt(1, 1), 1001u);
    EXPECT_EQ(g.Text(497, 150), "497");
    g.SetCol(600);  // beyond the last column: ignored
    g.SetRow(1);
    g.SetCellBackColor(1);
    EXPECT_EQ(g.BackColorAt(500, 1), 1500u);
}

// A row keeps only the cells written: written in any column order, cut away by fewer columns and
// back empty when the columns come back; a cell's font set again to what it is stays as it is.
TEST(GridSize, CellsWrittenInAnyColumnOrderReadBackAsWritten) {
    ui::App app;
    Driver d(app);
    auto& f = app.FormFromDesign(GridDesign(10));
    auto& g = f.Ctl<ui::Grid>("SPR");
    const ui::Color plain = g.BackColorAt(4, 2);
    std::map<int, ui::Color> written;
    for (const auto& [c, colour] : std::vector<std::pair<int, ui::Color>>{{7, 70}, {2, 20}, {9, 90}, {2, 21}, {5, 50}, {1, 10}}) {
        g.SetCol(c);
        g.SetRow(2);
        g.SetCellBackColor(colour);
        g.SetText(c, 2, "c" + std::to_string(colour));
        written[c] = colour;
    }
    for (int c = 1; c <= 10; ++c) {
        SCOPED_TRACE(c);
        const auto w = written.find(c);
        EXPECT_EQ(g.BackColorAt(c, 2), w == written.end() ? plain : w->second);
        EXPECT_EQ(g.Text(c, 2), w == written.end() ? "" : "c" + std::to_string(w->second));
        EXPECT_EQ(g.Text(c, 1), "");
    }
    g.SetMaxCols(6);
    g.SetMaxCols(10);
    EXPECT_EQ(g.Text(5, 2), "c50");
    EXPECT_EQ(g.Text(7, 2), "");
    EXPECT_EQ(g.BackColorAt(9, 2), plain);
    g.SetCol(3);
    g.SetRow(2);
    g.SetCellFontBold(true);
    g.SetCellFontBold(true);
    EXPECT_TRUE(g.FontAt(3, 2).Bold);
    g.SetCellFontBold(false);
    EXPECT_FALSE(g.FontAt(3, 2).Bold);
    g.SetCellFontBold(true);
    EXPECT_TRUE(g.FontAt(3, 2).Bold);
    EXPECT_FALSE(g.FontAt(4, 2).Bold);
}

// One property of a cell's font set, cell after cell as a drawing sets them: each cell takes the
// font it shows (its own, its column's or the grid's, as it is now) with that property changed;
// a header cell given a format of its own stays static text.
TEST(GridSize, ACellsFontChangesFromTheFontItShows) {
    ui::App app;
    Driver d(app);
    auto& f = app.FormFromDesign(GridDesign(10));
    auto& g = f.Ctl<ui::Grid>("SPR");
    auto with = [](ui::Font font, auto change) {
        change(font);
        return font;
    };
    auto at = [&](int c, int r) -> ui::Grid& {
        g.SetCol(c);
        g.SetRow(r);
        return g;
    };
    const ui::Font small = g.GetFont();
    const ui::Font small_bold = with(small, [](ui::Font& x) { x.Bold = true; });
    at(1, 1).SetCellFontBold(true);
    at(2, 1).SetCellFontBold(true);
    g.SetFontSize(12);  // the grid's own font changes: cells without a font of their own follow it
    const ui::Font large = g.GetFont();
    at(3, 1).SetCellFontBold(true);
    at(5, 1).SetCellFontItalic(true);
    at(6, 1).SetCellFontItalic(false);  // as it is: the same font
    at(4, -1).SetCellFontItalic(true);  // column 4
    at(4, 2).SetCellFontBold(true);
    at(2, 1).SetCellFontBold(false);
    const std::vector<std::tuple<int, int, ui::Font>> cases{
        {1, 1, small_bold},
        {2, 1, small},
        {3, 1, with(large, [](ui::Font& x) { x.Bold = true; })},
        {5, 1, with(large, [](ui::Font& x) { x.Italic = true; })},
        {6, 1, large},
        {7, 1, large},
        {4, 1, with(large, [](ui::Font& x) { x.Italic = true; })},
        {4, 2, with(large, [](ui::Font& x) { x.Italic = x.Bold = true; })},
    };
    for (const auto& [c, r, font] : cases) {
        SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
        const ui::Font got = g.FontAt(c, r);
        EXPECT_EQ(got.Size, font.Size);
        EXPECT_EQ(got.Bold, font.Bold);
        EXPECT_EQ(got.Italic, font.Italic);
    }
    at(0, 2).SetTypeHAlign(1);
    at(0, 3).SetTypeHAlign(0);
    at(2, 3).SetTypeHAlign(2);
    EXPECT_EQ(g.Format(0, 2).type, ui::cell::StaticText);
    EXPECT_EQ(g.Format(0, 2).hAlign, 1);
    EXPECT_EQ(g.Format(0, 3).type, ui::cell::StaticText);
    EXPECT_EQ(g.Format(0, 3).hAlign, 0);
    EXPECT_EQ(g.Format(2, 3).hAlign, 2);
    EXPECT_EQ(g.Format(2, 3).type, g.Format(3, 3).type);
    EXPECT_EQ(g.Format(3, 3).hAlign, 0);
}

}  // namespace

namespace {

// A number beyond its column's minimum and maximum is refused when the cell is left: a beep, the
// grid's message with the limits written as the cell writes numbers, the cell's text as before and
// the cursor still in it. Within the limits, and in a text column, the typing is taken.
TEST_F(GridTest, NumbersBeyondTheColumnsLimitsAreRefusedWhenTheCellIsLeft) {
    g.SetRow(-1);
    g.SetCol(1);
    g.SetCellType(ui::cell::Float);
    g.SetTypeFloatDecimalChar(44);
    g.SetCol(2);
    g.SetCellType(ui::cell::Integer);
    g.SetTypeFloatMin(0);
    g.SetTypeFloatMax(255);
    g.SetCol(3);
    g.SetCellType(ui::cell::Number);
    g.SetTypeNumberDecPlaces(4);
    const std::string hours = "La valeur doit être comprise entre -99999999,99 et 99999999,99.";
    const struct {
        int col;
        const char* typed;
        std::string message;  // "" taken
    } cases[] = {
        {1, "999999999999", hours}, {1, "-100000000", hours},  {1, "99999999,99", ""}, {1, "-99999999,99", ""},
        {2, "256", "La valeur doit être comprise entre 0 et 255."}, {2, "-1", "La valeur doit être comprise entre 0 et 255."},
        {2, "255", ""},
        {3, "100000000", "La valeur doit être comprise entre -99999999.9900 et 99999999.9900."},
        {4, "999999999999", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.col));
        g.SetText(c.col, 1, "7");
        g.SetRowChanged(1, false);
        d.ClickCell("SPR", c.col, 1).Type(c.typed);
        const int beeps = d.Beeps();
        if (!c.message.empty()) d.ExpectMsgBox(c.message);
        d.Press(ui::key::Down);
        d.Verify();
        if (c.message.empty()) {
            EXPECT_EQ(g.Text(c.col, 1), c.typed);
            EXPECT_EQ(g.ActiveRow(), 2);
            EXPECT_TRUE(g.RowChanged(1));
        } else {
            EXPECT_EQ(d.Beeps() - beeps, 1);
            EXPECT_EQ(g.Text(c.col, 1), "7");
            EXPECT_EQ(g.ActiveRow(), 1);
            EXPECT_EQ(g.ActiveCol(), c.col);
            EXPECT_FALSE(g.RowChanged(1));
        }
    }
}

}  // namespace
