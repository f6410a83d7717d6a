/*
 * Keeps a spreadsheet-like control whose row 0 and column 0 are headers and whose cells inherit
 * what they don't set themselves. Program calls choose an address first (col_, row_, with col2_,
 * row2_ for a block), and the setters for text, format, font, colour and lock then act on it.
 * Fonts and formats live once each in shared lists, while colours and locks carry stamps. Typed
 * characters go straight into the cell, with the earlier text held in editOriginal_ until
 * CommitEdit or CancelEdit. Moves by key, click or SetActiveCell pass through MoveCursor, which
 * can refuse them.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "db/db.h"
#include "grid_impl.h"
#include "messages.h"
#include "ui/app.h"
#include "ui/data.h"
#include "ui/form.h"

namespace ui {

// Returns the index of the font in the shared list and appends it only when no equal one is there.
// Index 0 is skipped by both searches because a cell, column or sheet holding 0 has no font of its
// own; returning it would turn a set font into an inherited one.
std::uint16_t Grid::Impl::Intern(const Font& f) {
    // A drawing gives cell after cell the same font: the last one found is tried first.
    if (lastFont > 0 && lastFont < fonts.size() && fonts[lastFont] == f) return lastFont;
    for (size_t i = 1; i < fonts.size(); ++i)
        if (fonts[i] == f) return lastFont = static_cast<std::uint16_t>(i);
    fonts.push_back(f);
    return lastFont = static_cast<std::uint16_t>(fonts.size() - 1);
}
// Works as the font version does, except that slot 0 is searched too: it is a real format, which
// the sheet can hold.
std::uint16_t Grid::Impl::Intern(const CellFormat& f) {
    if (lastFormat < formats.size() && formats[lastFormat] == f) return lastFormat;
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == f) return lastFormat = static_cast<std::uint16_t>(i);
    formats.push_back(f);
    return lastFormat = static_cast<std::uint16_t>(formats.size() - 1);
}
// Gives the row its extra record, making one if needed. GridRow::extra is the slot plus one, so 0
// can mean none: the first record made is slot 0 and gets number 1.
GridRowExtra& Grid::Impl::MakeExtra(int row) {
    GridRow& r = rows[static_cast<std::size_t>(row)];
    if (r.extra) return extras[r.extra - 1];
    // Slots given back by DropExtra are used again before the list grows. They were blanked there,
    // so the row starts with no cells or colours of the former owner.
    if (!freeExtras.empty()) {
        r.extra = freeExtras.back();
        freeExtras.pop_back();
    } else {
        extras.emplace_back();
        r.extra = static_cast<std::uint32_t>(extras.size());
    }
    return extras[r.extra - 1];
}
void Grid::Impl::DropExtra(GridRow& r) {
    if (!r.extra) return;
    // The slot is blanked before it is listed as free, since MakeExtra hands it out as it is. The
    // row's number must go to 0 as well, or two rows would later share one record.
    extras[r.extra - 1] = GridRowExtra{};
    freeExtras.push_back(r.extra);
    r.extra = 0;
}
// Frees the records of rows from..to, both included. Either end may lie outside the rows; the loop
// clamps them.
void Grid::Impl::DropExtras(int from, int to) {
    if (extras.size() == freeExtras.size()) return;  // no row has one
    for (int r = std::max(from, 0); r <= to && r < static_cast<int>(rows.size()); ++r)
        DropExtra(rows[static_cast<std::size_t>(r)]);
}
// Empties the extras but saves the header row's, which comes back as number 1. The numbers held by
// the other rows are not reset here, so the caller must replace or reset those rows before they
// are read.
void Grid::Impl::KeepHeaderExtra() {
    GridRowExtra header;
    if (rows[0].extra) header = std::move(extras[rows[0].extra - 1]);
    extras.clear();
    freeExtras.clear();
    if (rows[0].extra) {
        extras.push_back(std::move(header));
        rows[0].extra = 1;
    }
}
// Looks a cell up without making it: null when the row has no cells or none in this column.
// MakeCell is the counterpart that makes what is missing.
GridCell* Grid::Impl::PendingCellPtr(int col, int row) {
    Touch(row);
    GridCells* cells = Cells(row);
    return cells ? cells->Find(col) : nullptr;
}
GridCell& Grid::Impl::MakeCell(int col, int row) {
    Touch(row);
    // Read after Touch, so that a record Touch may have given the row is used instead of a second
    // one.
    const std::uint32_t k = rows[static_cast<std::size_t>(row)].extra;
    return (k ? extras[k - 1] : MakeExtra(row)).cells.At(col);
}
// The header format is interned at first need and its index kept; 0 stands for not made yet.
std::uint16_t Grid::Impl::HeaderFormat() {
    if (!headerFormat) {
        CellFormat h;
        h.type = cell::StaticText;
        headerFormat = Intern(h);
    }
    return headerFormat;
}

namespace {
// On equal stamps the first argument stays, so in ReadAttr's chain a later candidate must be
// strictly newer to win.
const Stamped& Latest(const Stamped& a, const Stamped& b) { return b.stamp > a.stamp ? b : a; }
}  // namespace

Grid::Grid(Form& f, const ControlDesign& d) : Control(f, Kind::Grid, d), impl_(std::make_unique<Impl>()) {
    // Slot 0 is filled with the grid's font, and the searches in Intern begin after it.
    impl_->fonts[0] = GetFont();
    if (!d.columns.empty()) {
        // The columns must exist before the loop indexes them. Design columns count from 0 and
        // grid columns from 1, so d.columns[0] describes column 1.
        SetMaxCols(static_cast<int>(d.columns.size()));
        for (int c = 1; c <= maxCols_; ++c) {
            const auto& cd = d.columns[c - 1];
            auto& col = impl_->cols[c];
            col.width = cd.width;
            col.hidden = cd.hidden;
            col.dataField = cd.dataField;
            CellFormat fmt;
            fmt.type = cd.cellType;
            fmt.maxEditLen = cd.maxEditLen;
            fmt.editCharCase = cd.editCharCase;
            fmt.editCharSet = cd.editCharSet;
            fmt.decimalPlaces = cd.decimalPlaces;
            fmt.buttonText = cd.buttonText;
            fmt.hAlign = cd.hAlign;
            col.format = impl_->Intern(fmt);
            // A locked column gets a stamp of its own, so it counts as newer than whatever was
            // stamped before it and older than a later SetLock.
            if (cd.locked) col.lock = {1, impl_->Tick()};
            // The column's title is simply the text of its cell in row 0.
            impl_->CellRef(c, 0).text = cd.header;
        }
    }
}

Grid::~Grid() = default;

void Grid::NotifyCells(int c1, int r1, int c2, int r2) { Parent().NotifyCells(*this, c1, r1, c2, r2); }

// --- size ---

void Grid::SetMaxRows(int n) {
    n = std::max(0, n);
    if (n == maxRows_) return;
    // The edit is cancelled while the row still exists, because CancelEdit writes the old text
    // back into it. With 10 rows and the cursor on row 10, a count of 9 puts the cursor on row 9;
    // a count of 0 leaves it at -1. MoveCursor reads activeRowDropped_ to learn that this happened
    // inside a LeaveCell handler.
    if (activeRow_ > n) {
        if (editMode_) CancelEdit();
        activeRow_ = n > 0 ? n : -1;  // the active column stays: the toolbar acts on it
        activeRowDropped_ = true;
    }
    // This must come before the resize: DropExtras stops at the end of the rows, so records of
    // rows already cut off would stay taken for good.
    impl_->DropExtras(n + 1, maxRows_);
    // One more than the count, since row 0 is the header.
    impl_->rows.resize(n + 1);
    maxRows_ = n;
    // Selected rows may have been among those cut, so the count is taken afresh from the flags
    // that remain.
    if (selectedRows_ > 0) {
        selectedRows_ = 0;
        for (const auto& r : impl_->rows) selectedRows_ += r.selected ? 1 : 0;
    }
    // The view can't start below the last row. The old top is kept so that Scrolled can report the
    // move.
    if (topRow_ > std::max(1, n)) {
        const int old = topRow_;
        topRow_ = std::max(1, n);
        Scrolled(leftCol_, old);
    }
    Notify(Prop::Layout);
}

void Grid::SetMaxCols(int n) {
    n = std::max(0, n);
    if (n == maxCols_) return;
    impl_->cols.resize(n + 1);
    // Cells are stored by row, so each record drops its cells beyond the new last column;
    // otherwise they would reappear when the columns grow again.
    for (auto& x : impl_->extras) x.cells.Truncate(n);
    maxCols_ = n;
    if (activeCol_ > n) activeCol_ = n > 0 ? n : -1;
    Notify(Prop::Layout);
}

// --- addressing ---

Grid::Range Grid::AddressedRange() const {
    // Turns the address into a rectangle. An address of -1 stands for the whole axis: column 3 and
    // row -1 with 20 rows give columns 3 to 3, rows 1 to 20 and allRows set. Without block mode,
    // col2_ and row2_ are ignored.
    Range r{col_, row_, col_, row_, row_ == -1, col_ == -1};
    if (blockMode_) {
        r.c2 = col2_;
        r.r2 = row2_;
        // Either end at -1 makes the whole axis addressed, whatever the other end says.
        r.allRows = row_ == -1 || row2_ == -1;
        r.allCols = col_ == -1 || col2_ == -1;
    }
    if (r.c1 > r.c2) std::swap(r.c1, r.c2);
    if (r.r1 > r.r2) std::swap(r.r1, r.r2);
    // A whole axis starts at 1, so headers are left out; they are reached only by addressing 0.
    if (r.allCols) {
        r.c1 = 1;
        r.c2 = maxCols_;
    }
    if (r.allRows) {
        r.r1 = 1;
        r.r2 = maxRows_;
    }
    r.c1 = std::max(r.c1, 0);
    r.r1 = std::max(r.r1, 0);
    // Only the far end is cut to the grid, so an address beyond it gives an empty range: row 25 of
    // 20 becomes 25 to 20, and loops over it do nothing.
    r.c2 = std::min(r.c2, maxCols_);
    r.r2 = std::min(r.r2, maxRows_);
    return r;
}

// A move by the program: LeaveCell and LeaveRow are not raised and a refused edit doesn't stop it,
// but a row left under DAutoSave is still saved.
void Grid::SetActiveCell(int col, int row) { MoveCursor(col, row, false); }

// --- texts ---

std::string Grid::Text(int col, int row) const {
    // A cell that was never made reads as an empty text, and reading doesn't make it.
    const GridCell* c = impl_->CellPtr(col, row);
    return c ? c->text : std::string();
}

void Grid::SetText(int col, int row, const std::string& v) {
    if (row < 0 || row > maxRows_ || col < 0 || col > maxCols_) return;  // beyond: ignored
    GridCell& c = impl_->CellRef(col, row);
    // An equal text is not written and raises no notification, so setting the same value again
    // costs no repaint.
    if (c.text == v) return;
    c.text = v;
    NotifyCells(col, row, col, row);
}

// The same as above for a text the caller gives up; it is moved only once it is known to differ.
void Grid::SetText(int col, int row, std::string&& v) {
    if (row < 0 || row > maxRows_ || col < 0 || col > maxCols_) return;  // beyond: ignored
    GridCell& c = impl_->CellRef(col, row);
    if (c.text == v) return;
    c.text = std::move(v);
    NotifyCells(col, row, col, row);
}

// An address of -1 reads the first data row or column, so a whole-sheet address returns the text
// of cell (1, 1).
std::string Grid::Text() const { return Text(col_ < 0 ? 1 : col_, row_ < 0 ? 1 : row_); }

// Writes the text to each addressed cell and notifies once for the whole range, not once per cell.
// Unlike the two setters above it doesn't compare first.
void Grid::SetText(const std::string& v) {
    Range r = Addressed();
    for (int row = r.r1; row <= r.r2; ++row)
        for (int col = r.c1; col <= r.c2; ++col) {
            if (col < 0 || row < 0) continue;
            impl_->CellRef(col, row).text = v;
        }
    NotifyCells(r.c1, r.r1, r.c2, r.r2);
}

// The text with a decimal comma turned into a dot for the types Float, Number and Currency: "12,5"
// is returned as "12.5". Other types return their text unchanged.
std::string Grid::Value() const {
    std::string t = Text();
    const CellFormat& f = Format(col_ < 0 ? 1 : col_, row_ < 0 ? 1 : row_);
    if (f.type == cell::Float || f.type == cell::Number || f.type == cell::Currency)
        for (auto& ch : t)
            if (ch == ',') ch = '.';
    return t;
}

// Turns dots into commas only for a Float cell whose decimal character is a comma. The format of
// the one cell at col_, row_ decides, even when SetText then writes a whole block.
void Grid::SetValue(const std::string& v) {
    std::string t = v;
    const CellFormat& f = Format(col_ < 0 ? 1 : col_, row_ < 0 ? 1 : row_);
    if (f.type == cell::Float && f.floatDecimalChar == ',')
        for (auto& ch : t)
            if (ch == '.') ch = ',';
    SetText(t);
}

// Each comma is read as a decimal point, whatever the cell's type, so "1,5" gives 1.5.
double Grid::NumberValue(int col, int row) const {
    std::string t = Text(col, row);
    for (auto& ch : t)
        if (ch == ',') ch = '.';
    return PropValue(t).AsDouble();
}

// Empties the texts of cells that exist and makes none. Formats, fonts, colours and locks stay as
// they are.
void Grid::ClearRange(int col, int row, int col2, int row2) {
    for (int r = std::max(0, row); r <= std::min(row2, maxRows_); ++r)
        for (int c = std::max(0, col); c <= std::min(col2, maxCols_); ++c)
            if (GridCell* p = impl_->CellPtr(c, r)) p->text.clear();
    NotifyCells(col, row, col2, row2);
}

// --- formats ---

const CellFormat& Grid::Format(int col, int row) const {
    // Headers without a format of their own share this one static-text format. They don't inherit
    // from their column or from the sheet.
    static const CellFormat header = [] {
        CellFormat f;
        f.type = cell::StaticText;
        return f;
    }();
    if (row == 0 || col == 0) {
        const GridCell* c = impl_->CellPtr(col, row);
        return c && c->format ? impl_->formats[c->format] : header;
    }
    return impl_->RowFormat(impl_->CellPtr(col, row), col);
}

namespace {
// `same` tells a format the change leaves as it is, without a copy of it.
template <class Same, class Fn>
void ForFormats(Grid::Impl& im, int c1, int r1, int c2, int r2, bool allRows, bool allCols, int maxCols,
                Same&& same, Fn&& change) {
    // Changes what an index stands for by pointing it at another shared format. The entry itself
    // is never edited, because other cells may hold the same index.
    auto apply = [&](std::uint16_t& idx) {
        if (same(im.formats[idx])) return;
        CellFormat f = im.formats[idx];
        change(f);
        if (f == im.formats[idx]) return;  // unchanged: the formats are kept once each
        idx = im.Intern(f);
    };
    // Changing the sheet's format reaches whatever inherits it. Columns and cells with a format of
    // their own must be changed one by one, and each keeps its other settings. Header cells are
    // passed over.
    if (allRows && allCols) {
        apply(im.sheetFormat);
        for (int c = 1; c <= maxCols; ++c)
            if (im.cols[c].format) apply(im.cols[c].format);
        for (int r = 1; r < static_cast<int>(im.rows.size()); ++r)
            if (GridCells* cells = im.Cells(r))
                for (auto& [c, cell] : *cells)
                    if (c >= 1 && cell.format) apply(cell.format);
        return;
    }
    if (allRows) {
        for (int c = c1; c <= c2; ++c) {
            if (c < 1) continue;
            // A column without a format starts from the sheet's, so that only the one field
            // changes and the rest stays as shown.
            if (!im.cols[c].format) im.cols[c].format = im.sheetFormat;
            apply(im.cols[c].format);
            // Cells with their own format hide the column's, so they need the change too; the
            // others follow the column.
            for (int r = 1; r < static_cast<int>(im.rows.size()); ++r)
                if (GridCells* cells = im.Cells(r))
                    if (GridCell* cell = cells->Find(c); cell && cell->format) apply(cell->format);
        }
        return;
    }
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            if (r < 0 || c < 0) continue;
            GridCell& cell = im.CellRef(c, r);
            // A cell that inherits first takes the index it shows now, then gets the change. If
            // column 3 is Float with 2 decimals, setting 4 decimals on one cell gives that cell
            // Float with 4, and the column keeps 2. The cell no longer follows its column
            // afterwards.
            if (!cell.format)
                cell.format = (c >= 1 && r >= 1) ? (im.cols[c].format ? im.cols[c].format : im.sheetFormat)
                                                 : im.HeaderFormat();
            apply(cell.format);
        }
}
}  // namespace

// Makes a setter that changes one field of the format over the addressed range and leaves the
// other fields as they were. FIELD needs an == that fits TYPE, since the comparison spares cells
// that already have the value.
#define GRID_FORMAT_SETTER(NAME, TYPE, FIELD)                                                   \
    void Grid::NAME(TYPE v) {                                                                   \
        Range r = Addressed();                                                              \
        ForFormats(*impl_, r.c1, r.r1, r.c2, r.r2, r.allRows, r.allCols, maxCols_,             \
                   [&](const CellFormat& f) { return f.FIELD == v; },                           \
                   [&](CellFormat& f) { f.FIELD = v; });                                        \
        NotifyCells(r.c1, r.r1, r.c2, r.r2);                                                    \
    }

// The Float and Number decimal-places setters write the same field, decimalPlaces, so the later
// call counts for both.
GRID_FORMAT_SETTER(SetCellType, int, type)
GRID_FORMAT_SETTER(SetTypeMaxEditLen, int, maxEditLen)
GRID_FORMAT_SETTER(SetTypeEditCharCase, int, editCharCase)
GRID_FORMAT_SETTER(SetTypeEditCharSet, int, editCharSet)
GRID_FORMAT_SETTER(SetTypeEditPassword, bool, editPassword)
GRID_FORMAT_SETTER(SetTypeFloatDecimalChar, int, floatDecimalChar)
GRID_FORMAT_SETTER(SetTypeFloatDecimalPlaces, int, decimalPlaces)
GRID_FORMAT_SETTER(SetTypeFloatMin, double, minValue)
GRID_FORMAT_SETTER(SetTypeFloatMax, double, maxValue)
GRID_FORMAT_SETTER(SetTypeNumberDecimal, const std::string&, numberDecimal)
GRID_FORMAT_SETTER(SetTypeNumberDecPlaces, int, decimalPlaces)
GRID_FORMAT_SETTER(SetTypeButtonText, const std::string&, buttonText)
GRID_FORMAT_SETTER(SetTypeHAlign, int, hAlign)
#undef GRID_FORMAT_SETTER

int Grid::CellType() const { return Format(col_ < 0 ? 1 : col_, row_ < 0 ? 1 : row_).type; }
int Grid::TypeFloatDecimalChar() const { return Format(col_ < 0 ? 1 : col_, row_ < 0 ? 1 : row_).floatDecimalChar; }
std::string Grid::TypeNumberDecimal() const { return Format(col_ < 0 ? 1 : col_, row_ < 0 ? 1 : row_).numberDecimal; }

// --- stamped attributes: colours and locks ---

namespace {
enum class Attr { Back, Fore, Lock };
// One choice written for cells, rows and columns, so that ReadAttr and WriteAttr can treat the
// three alike.
Stamped& Pick(GridCell& c, Attr a) { return a == Attr::Back ? c.back : a == Attr::Fore ? c.fore : c.lock; }
Stamped& Pick(GridRowExtra& c, Attr a) { return a == Attr::Back ? c.back : a == Attr::Fore ? c.fore : c.lock; }
Stamped& Pick(GridCol& c, Attr a) { return a == Attr::Back ? c.back : a == Attr::Fore ? c.fore : c.lock; }
}  // namespace

// The newest write wins, not the narrowest. With column 2 stamped 5 and row 7 stamped 9, cell (2,
// 7) shows the row's colour; colouring the column again at stamp 12 makes it win, even over a
// colour the cell got in between.
static std::uint32_t ReadAttr(const Grid::Impl& im, int col, int row, Attr a, std::uint32_t headerDefault) {
    // Pick takes non-const references; nothing is written through them here.
    auto& m = const_cast<Grid::Impl&>(im);
    const GridCell* c = im.CellPtr(col, row);
    if (row == 0 || col == 0) {
        // A header knows only its own value. Stamp 0 means never set, and the caller's default is
        // then used.
        return c && Pick(const_cast<GridCell&>(*c), a).stamp ? Pick(const_cast<GridCell&>(*c), a).value : headerDefault;
    }
    // The sheet's value is the starting point, so it also answers when no column, row or cell has
    // a newer stamp.
    Stamped best = a == Attr::Back ? m.sheetBack : a == Attr::Fore ? m.sheetFore : m.sheetLock;
    if (col < static_cast<int>(im.cols.size())) best = Latest(best, Pick(m.cols[col], a));
    if (row < static_cast<int>(im.rows.size()))
        if (GridRowExtra* x = m.Extra(row)) best = Latest(best, Pick(*x, a));
    if (c) best = Latest(best, Pick(const_cast<GridCell&>(*c), a));
    return best.value;
}

static void WriteAttr(Grid::Impl& im, int c1, int r1, int c2, int r2, bool allRows, bool allCols, Attr a,
                      std::uint32_t v) {
    // One stamp serves the whole write. The whole sheet, whole columns and whole rows are stored
    // at their own level and need no visit to the cells, because the newer stamp outranks older
    // cell values.
    Stamped s{v, im.Tick()};
    if (allRows && allCols) {
        (a == Attr::Back ? im.sheetBack : a == Attr::Fore ? im.sheetFore : im.sheetLock) = s;
        return;
    }
    if (allRows) {
        for (int c = std::max(c1, 1); c <= c2; ++c) Pick(im.cols[c], a) = s;
        return;
    }
    if (allCols) {
        // Colouring a whole row gives it an extra record, where its stamps are kept.
        for (int r = std::max(r1, 1); r <= r2; ++r) Pick(im.MakeExtra(r), a) = s;
        return;
    }
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) Pick(im.CellRef(c, r), a) = s;
}

Color Grid::BackColorAt(int col, int row) const { return ReadAttr(*impl_, col, row, Attr::Back, kButtonFace); }
Color Grid::ForeColorAt(int col, int row) const { return ReadAttr(*impl_, col, row, Attr::Fore, kWindowText); }
// These getters read both -1 and 0 as 1, so they answer for a data cell even when a header is
// addressed.
Color Grid::CellBackColor() const { return BackColorAt(std::max(col_, 1), std::max(row_, 1)); }
Color Grid::CellForeColor() const { return ForeColorAt(std::max(col_, 1), std::max(row_, 1)); }
void Grid::SetCellBackColor(Color c) {
    Range r = Addressed();
    WriteAttr(*impl_, r.c1, r.r1, r.c2, r.r2, r.allRows, r.allCols, Attr::Back, c);
    NotifyCells(r.c1, r.r1, r.c2, r.r2);
}
void Grid::SetCellForeColor(Color c) {
    Range r = Addressed();
    WriteAttr(*impl_, r.c1, r.r1, r.c2, r.r2, r.allRows, r.allCols, Attr::Fore, c);
    NotifyCells(r.c1, r.r1, r.c2, r.r2);
}
// Writes cell by cell, even if the range covers the grid, and takes its bounds from the arguments
// instead of the address. They are cut to the grid first because WriteAttr doesn't check them; a
// negative start becomes 0 and so includes the headers.
void Grid::SetBackColorRange(int col, int row, int col2, int row2, Color c) {
    col2 = std::min(col2, maxCols_);
    row2 = std::min(row2, maxRows_);
    WriteAttr(*impl_, std::max(col, 0), std::max(row, 0), col2, row2, false, false, Attr::Back, c);
    NotifyCells(col, row, col2, row2);
}
void Grid::SetForeColorRange(int col, int row, int col2, int row2, Color c) {
    col2 = std::min(col2, maxCols_);
    row2 = std::min(row2, maxRows_);
    WriteAttr(*impl_, std::max(col, 0), std::max(row, 0), col2, row2, false, false, Attr::Fore, c);
    NotifyCells(col, row, col2, row2);
}

// Headers count as locked unless their own cell says otherwise.
bool Grid::IsLocked(int col, int row) const { return ReadAttr(*impl_, col, row, Attr::Lock, 1) != 0; }
bool Grid::Lock() const { return IsLocked(std::max(col_, 1), std::max(row_, 1)); }
void Grid::SetLock(bool v) {
    Range r = Addressed();
    WriteAttr(*impl_, r.c1, r.r1, r.c2, r.r2, r.allRows, r.allCols, Attr::Lock, v ? 1 : 0);
    NotifyCells(r.c1, r.r1, r.c2, r.r2);
}
void Grid::SetProtect(bool v) {
    protect_ = v;
    NotifyCells(-1, -1, -1, -1);
}
void Grid::SetLockBackColor(Color c) {
    lockBackColor_ = c;
    NotifyCells(-1, -1, -1, -1);
}
// Locks matter only while protect_ is on. Headers and the display-only types refuse edits in
// either case.
bool Grid::CellEditable(int col, int row) const {
    if (col < 1 || row < 1 || col > maxCols_ || row > maxRows_) return false;
    if (protect_ && IsLocked(col, row)) return false;
    int t = Format(col, row).type;
    return t != cell::StaticText && t != cell::Pic && t != cell::Picture && t != cell::OwnerDrawn;
}

// --- fonts ---

Font Grid::FontAt(int col, int row) const {
    const GridCell* c = impl_->CellPtr(col, row);
    if (c && c->font) return impl_->fonts[c->font];
    if (row == 0 || col == 0) return HeaderFont();
    if (col <= maxCols_ && impl_->cols[col].font) return impl_->fonts[impl_->cols[col].font];
    if (impl_->sheetFont) return impl_->fonts[impl_->sheetFont];
    return GetFont();
}
Font Grid::HeaderFont() const {
    // Starts from the grid's font and replaces just the parts that are set: a name that isn't
    // empty, a size above 0, a bold flag that has a value.
    Font f = GetFont();
    if (PropValue v = Control::GetProp("HeaderFontName"); v.IsText() && !v.AsText().empty()) f.Name = v.AsText();
    if (PropValue v = Control::GetProp("HeaderFontSize"); v.IsNumber() && v.AsDouble() > 0) f.Size = v.AsDouble();
    if (PropValue v = Control::GetProp("HeaderFontBold"); !v.IsEmpty()) f.Bold = v.AsBool();
    return f;
}
Font Grid::CellFont() const { return FontAt(std::max(col_, 0), std::max(row_, 0)); }

namespace {
// `same` tells a font the change leaves as it is, without a copy of it; `what` names the property
// changed to `value` (0: a change not remembered).
template <class Same, class Fn>
void ForFonts(Grid& g, Grid::Impl& im, int c1, int r1, int c2, int r2, bool allRows, bool allCols, int maxCols,
              int what, long long value, Same&& same, Fn&& change) {
    // Like apply in ForFormats, but index 0 means no font, so the change is then made to `base`,
    // the font shown in its place.
    auto apply = [&](std::uint16_t& idx, const Font& base) {
        if (idx && same(im.fonts[idx])) return;
        Font f = idx ? im.fonts[idx] : base;
        change(f);
        if (idx && f == im.fonts[idx]) return;  // unchanged: the fonts are kept once each
        idx = im.Intern(f);
    };
    if (allRows && allCols) {
        const Font base = g.GetFont();
        apply(im.sheetFont, base);
        for (int c = 1; c <= maxCols; ++c)
            if (im.cols[c].font) apply(im.cols[c].font, base);
        for (int r = 1; r < static_cast<int>(im.rows.size()); ++r)
            if (GridCells* cells = im.Cells(r))
                for (auto& [c, cell] : *cells)
                    if (c >= 1 && cell.font) apply(cell.font, base);
        return;
    }
    if (allRows) {
        const Font base = g.GetFont();
        for (int c = std::max(c1, 1); c <= c2; ++c) {
            // A column without a font starts from the sheet's font if there is one, so a change of
            // size keeps, for example, the sheet's bold.
            apply(im.cols[c].font, im.sheetFont ? im.fonts[im.sheetFont] : base);
            for (int r = 1; r < static_cast<int>(im.rows.size()); ++r)
                if (GridCells* cells = im.Cells(r))
                    if (GridCell* cell = cells->Find(c); cell && cell->font) apply(cell->font, base);
        }
        return;
    }
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            GridCell& cell = im.CellRef(c, r);
            // Header cells start from the header font and must not pick up their column's or the
            // sheet's.
            if (!cell.font && (r == 0 || c == 0)) {
                apply(cell.font, g.FontAt(c, r));
                continue;
            }
            // The font the cell shows: its own, its column's, the sheet's or the grid's.
            std::uint16_t from = cell.font;
            if (!from) {
                from = c <= maxCols && im.cols[c].font ? im.cols[c].font : im.sheetFont;
                // The grid's own font needs an index too, because the steps below compare and
                // remember fonts by index.
                if (!from) from = im.GridFont(g.GetFont());
            }
            if (same(im.fonts[from])) {
                cell.font = from;
                continue;
            }
            // Remembers the last change as from, property and value leading to a new index. Making
            // 500 cells bold that all start from one font builds and looks up the bold font once;
            // the other 499 take the index. This holds because Intern only appends, so an index
            // keeps its font.
            auto& last = im.lastFontChange;
            if (!what || last.what != what || last.from != from || last.value != value) {
                Font f = im.fonts[from];
                change(f);
                last = {from, im.Intern(f), what, value};
            }
            cell.font = last.to;
        }
}
}  // namespace

// WHAT must differ for each remembered property: bold true and italic true both have the value 1,
// and with a shared number the second would get the font of the first. 0 turns the memory off
// where the value doesn't fit a whole number, as with a name or a size of 8.25.
#define GRID_FONT_SETTER(NAME, TYPE, WHAT, VALUE, SAME, STMT)                                  \
    void Grid::NAME(TYPE v) {                                                                   \
        Range r = Addressed();                                                              \
        ForFonts(*this, *impl_, r.c1, r.r1, r.c2, r.r2, r.allRows, r.allCols, maxCols_,        \
                 WHAT, VALUE, [&](const Font& f) { return SAME; }, [&](Font& f) { STMT; });     \
        NotifyCells(r.c1, r.r1, r.c2, r.r2);                                                    \
    }
GRID_FONT_SETTER(SetCellFont, const Font&, 0, 0, f == v, f = v)
GRID_FONT_SETTER(SetCellFontName, const std::string&, 0, 0, f.Name == v, f.Name = v)
GRID_FONT_SETTER(SetCellFontSize, double, 0, 0, f.Size == v, f.Size = v)
GRID_FONT_SETTER(SetCellFontBold, bool, 1, v, f.Bold == v, f.Bold = v)
GRID_FONT_SETTER(SetCellFontItalic, bool, 2, v, f.Italic == v, f.Italic = v)
GRID_FONT_SETTER(SetCellFontCharset, int, 3, v, f.Charset == v, f.Charset = v)
#undef GRID_FONT_SETTER

// --- geometry ---

double Grid::ColWidth(int col) const {
    if (col < 0 || col > maxCols_) return 0;
    return impl_->cols[col].width;
}
void Grid::SetColWidth(int col, double units) {
    // -1 sets all columns, the row-header column 0 included.
    if (col == -1) {
        for (auto& c : impl_->cols) c.width = units;
    } else if (col >= 0 && col <= maxCols_) {
        impl_->cols[col].width = units;
    }
    Notify(Prop::Layout);
}
double Grid::RowHeight(int row) const {
    if (row < 0 || row > maxRows_) return impl_->defaultRowHeight;
    double h = impl_->rows[row].height;
    // A negative height means that the row follows the default.
    return h < 0 ? impl_->defaultRowHeight : h;
}
void Grid::SetRowHeight(int row, double v) {
    // Sets the default and puts every row back to following it, the header row too, so heights set
    // earlier are lost.
    if (row == -1) {
        impl_->defaultRowHeight = v;
        for (auto& r : impl_->rows) r.height = -1;
    } else if (row >= 0 && row <= maxRows_) {
        impl_->rows[row].height = v;
    }
    Notify(Prop::Layout);
}
bool Grid::IsRowHidden(int row) const { return row >= 0 && row <= maxRows_ && impl_->rows[row].hidden; }
bool Grid::IsColHidden(int col) const { return col >= 0 && col <= maxCols_ && impl_->cols[col].hidden; }
bool Grid::RowHidden() const { return IsRowHidden(row_); }
bool Grid::ColHidden() const { return IsColHidden(col_); }
void Grid::SetRowHidden(bool v) {
    Range r = Addressed();
    for (int row = r.r1; row <= r.r2; ++row)
        if (row >= 0) impl_->rows[row].hidden = v;
    Notify(Prop::Layout);
}
void Grid::SetColHidden(bool v) {
    Range r = Addressed();
    for (int c = r.c1; c <= r.c2; ++c)
        if (c >= 0) impl_->cols[c].hidden = v;
    Notify(Prop::Layout);
}
// The selected block is kept apart from the address, so a drag doesn't change which cells the
// setters act on.
void Grid::UserSelectBlock(int col, int row, int col2, int row2) {
    if (!dragSelectsBlock_) return;
    selCol_ = col;
    selRow_ = row;
    selCol2_ = col2;
    selRow2_ = row2;
    blockSelected_ = true;
    Notify(Prop::Selection);
}

// A property that was never set counts as shown.
bool Grid::HeadersShown(std::string_view prop) const {
    PropValue v = Control::GetProp(prop);
    return v.IsEmpty() || v.AsBool();
}

CellRect Grid::CellPosition(int col, int row) const { return Place(col, row, true); }

// Finds a cell by adding up visible sizes from the scroll position. With a header of 15, rows of
// 12 and topRow_ at 3, row 5 lies at (15 + 12 + 12) * 20 = 780. With `whole` false the sum stops
// at the bottom edge, so y is then only known to be at or past it, which spares walking a long
// sheet.
CellRect Grid::Place(int col, int row, bool whole) const {
    CellRect rc;
    if (col < 0 || row < 0 || col > maxCols_ || row > maxRows_) return rc;
    double x = impl_->cols[0].hidden || !HeadersShown("DisplayRowHeaders") ? 0 : impl_->cols[0].width * kTwipsPerColumnUnit;
    if (col == 0) x = 0;
    else {
        for (int c = leftCol_; c < col; ++c)
            if (!impl_->cols[c].hidden) x += impl_->cols[c].width * kTwipsPerColumnUnit;
        // A column scrolled off to the left has no computed place; -1 marks it and makes it not
        // visible below.
        if (col < leftCol_) x = -1;
    }
    double y = impl_->rows[0].hidden || !HeadersShown("DisplayColHeaders") ? 0 : RowHeight(0) * 20;
    if (row == 0) y = 0;
    else {
        // Rows are never of negative height unless the default is: past the bottom, a cell stays there.
        const double bottom = whole || impl_->defaultRowHeight < 0 ? std::numeric_limits<double>::infinity() : Height();
        for (int r = topRow_; r < row && y < bottom; ++r)
            if (!impl_->rows[r].hidden) y += RowHeight(r) * 20;
        if (row < topRow_) y = -1;
    }
    rc.x = x;
    rc.y = y;
    rc.width = impl_->cols[col].width * kTwipsPerColumnUnit;
    rc.height = RowHeight(row) * 20;
    // A hidden column or row still reports its own size in the rectangle, so callers must go by
    // `visible`. A cell that is only partly inside counts as visible.
    rc.visible = x >= 0 && y >= 0 && !impl_->cols[col].hidden && !impl_->rows[row].hidden &&
                 x < Width() && y < Height();
    return rc;
}
// Keeps the top between 1 and the last row, and at 1 in an empty grid. Layout listeners are told
// each time, but TopLeftChange is raised only if the position really changed.
void Grid::SetTopRow(int v) {
    const int old = topRow_;
    topRow_ = std::clamp(v, 1, std::max(1, maxRows_));
    Notify(Prop::Scroll);
    Scrolled(leftCol_, old);
}
void Grid::SetLeftCol(int v) {
    const int old = leftCol_;
    leftCol_ = std::clamp(v, 1, std::max(1, maxCols_));
    Notify(Prop::Scroll);
    Scrolled(old, topRow_);
}
void Grid::Scrolled(int oldLeft, int oldTop) {
    if (oldLeft != leftCol_ || oldTop != topRow_) TopLeftChange(oldLeft, oldTop, leftCol_, topRow_);
}

// --- state ---

void Grid::SetRedraw(bool v) {
    redraw_ = v;
    // Turning redraw back on asks for the whole grid, since changes may have gone undrawn
    // meanwhile.
    if (v) NotifyCells(-1, -1, -1, -1);
}
void Grid::SetEditMode(bool v) {
    if (v == editMode_) return;
    // Starting an edit stores the text to go back to. If the cell can't be edited, the call does
    // nothing and edit mode stays off, so check the mode afterwards.
    if (v) {
        EnsureActive();
        if (!CellEditable(activeCol_, activeRow_)) return;
        editOriginal_ = Text(activeCol_, activeRow_);
        editMode_ = true;
    } else {
        CommitEdit();
    }
}
bool Grid::RowChanged(int row) const { return row >= 0 && row <= maxRows_ && impl_->rows[row].changed; }
// changeMade_ is raised even for a row outside the range, and clearing a row's flag doesn't lower
// it.
void Grid::SetRowChanged(int row, bool v) {
    if (row >= 1 && row <= maxRows_) impl_->rows[row].changed = v;
    if (v) changeMade_ = true;
}
bool Grid::RowHasRecord(int row) const { return row >= 1 && row <= maxRows_ && impl_->rows[row].bookmark >= 0; }
std::string Grid::ColDataField(int col) const {
    return col >= 0 && col <= maxCols_ ? impl_->cols[col].dataField : std::string();
}
void Grid::SetColDataField(int col, const std::string& field) {
    if (col >= 0 && col <= maxCols_) impl_->cols[col].dataField = field;
}

// --- actions ---

void Grid::SetAction(int code) {
    // Recorded before the action runs, so handlers raised by it already see the new code, and
    // unknown codes are recorded too.
    lastAction_ = code;
    switch (code) {
    case action::ActiveCell:
        SetActiveCell(col_, row_);
        break;
    case action::GotoCell:
        // An axis addressed by -1 or 0 isn't scrolled.
        if (row_ >= 1) SetTopRow(row_);
        if (col_ >= 1) SetLeftCol(col_);
        break;
    case action::SelectBlock: {
        selCol_ = col_;
        selRow_ = row_;
        selCol2_ = col2_;
        selRow2_ = row2_;
        blockSelected_ = true;
        Notify(Prop::Selection);
        break;
    }
    case action::Clear: {
        Range r = Addressed();
        // Clear uses both corners even without block mode, and -1 at either one takes the whole
        // axis. Columns 2 and 4 with both rows at -1 in a grid of 50 rows clear (2, 1) to (4, 50).
        r = Range{std::min(col_, col2_) < 0 ? 1 : std::min(col_, col2_), std::min(row_, row2_) < 0 ? 1 : std::min(row_, row2_),
                  col_ < 0 || col2_ < 0 ? maxCols_ : std::max(col_, col2_),
                  row_ < 0 || row2_ < 0 ? maxRows_ : std::max(row_, row2_), false, false};
        ClearRange(r.c1, r.r1, r.c2, r.r2);
        break;
    }
    case action::DeleteRow:
        if (row_ >= 1 && row_ <= maxRows_) DoDeleteRow(row_);
        break;
    case action::InsertRow:
        if (row_ >= 1 && row_ <= maxRows_) DoInsertRow(row_);
        break;
    case action::DeselectBlock:
        if (blockSelected_) {
            blockSelected_ = false;
            Notify(Prop::Selection);
        }
        break;
    case action::Print:
        PrintSheet(0);
        break;
    default:
        break;
    }
}

// The caller checks that the row lies in 1..maxRows_. In a grid of 5 rows, inserting at 2 moves
// rows 2 to 4 down to 3 to 5, and the old row 5 is lost. Rows carry only the number of their extra
// record, so their cells move with them.
void Grid::DoInsertRow(int row) {
    // The edit belongs to a row number, which may mean another row after the insertion.
    if (editMode_) CommitEdit();
    auto& rows = impl_->rows;
    rows.insert(rows.begin() + row, GridRow{});
    // The record of the row falling off is freed while its number can still be read.
    impl_->DropExtra(rows.back());
    rows.pop_back();  // the row count stays: the last row falls off
    // A cursor on the row inserted before stays in its place, which the new empty row now takes:
    // what is typed next goes into it, and the rows pushed down keep their records. A cursor further
    // down goes with its row.
    if (activeRow_ > row && activeRow_ < maxRows_) ++activeRow_;
    NotifyCells(0, row, maxCols_, maxRows_);
}

// --- editing by the user ---

void Grid::EnsureActive() {
    // Places the cursor when there is none: the row is kept if valid, the column becomes the first
    // visible one. If all are hidden the last column is taken. An empty grid leaves the cursor
    // unset, and CellEditable then refuses it.
    if (activeRow_ >= 1 && activeCol_ >= 1) return;
    if (maxRows_ < 1 || maxCols_ < 1) return;
    activeRow_ = std::max(activeRow_, 1);
    activeCol_ = 1;
    while (activeCol_ < maxCols_ && IsColHidden(activeCol_)) ++activeCol_;
    Notify(Prop::ActiveCell);
}

namespace {

// A number typed in a cell of a numeric type that lies outside the cell's minimum and maximum.
bool Beyond_Range(const std::string& text, const CellFormat& f) {
    if (f.type != cell::Float && f.type != cell::Integer && f.type != cell::Number && f.type != cell::Currency)
        return false;
    // Spaces are dropped and commas become dots, so "1 250,5" is compared as 1250.5. An empty cell
    // is never out of range.
    std::string t;
    for (char ch : text)
        if (ch != ' ') t += ch == ',' ? '.' : ch;
    if (t.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return false;  // not a number: the other checks say so
    // Written as a negated test so that a NaN, which fails both comparisons, counts as out of
    // range.
    return !(v >= f.minValue && v <= f.maxValue);
}

// A limit as the cell shows numbers: its decimals and its decimal character.
std::string Limit_Text(double v, const CellFormat& f) {
    const int decimals = f.type == cell::Integer ? 0 : std::max(0, f.decimalPlaces);
    // Cut, not rounded, so that the message doesn't name a limit the cell would refuse: a maximum
    // of 99.9 is shown as 99, where rounding would say 100.
    if (decimals == 0) v = std::trunc(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string t = buf;
    const char dec = f.type == cell::Float ? static_cast<char>(f.floatDecimalChar)
                     : f.numberDecimal.empty() ? '.'
                                               : f.numberDecimal[0];
    for (char& ch : t)
        if (ch == '.') ch = dec;
    return t;
}

}  // namespace

// Ends the edit in every case. False means that the value was refused and the old text put back;
// true means accepted, unchanged or no edit open. A second call after a refusal therefore returns
// true.
bool Grid::CommitEdit() {
    if (!editMode_) return true;
    // Cleared first, so that code run by the message box or the Change handler finds no edit open
    // and can't commit it twice.
    editMode_ = false;
    // Copied because the Change handler may move the cursor; the cell must stay the one edited.
    int c = activeCol_, r = activeRow_;
    std::string now = Text(c, r);
    if (now == editOriginal_) return true;
    if (const CellFormat& f = Format(c, r); Beyond_Range(now, f)) {
        // Refused: the cell holds what it held before the typing, and the grid says why.
        SetText(c, r, editOriginal_);
        App& app = Parent().app();
        app.Beep();
        app.MsgBox(detail::Describe(detail::Msg::OutOfRange, {Limit_Text(f.minValue, f), Limit_Text(f.maxValue, f)}),
                   vbExclamation);
        return false;
    }
    // The row is marked before Change is raised, so the handler sees it as changed.
    SetRowChanged(r, true);
    Change(c, r);
    return true;
}

void Grid::CancelEdit() {
    if (!editMode_) return;
    // The typed text is already in the cell, so cancelling means writing the old one back. The row
    // isn't marked as changed and Change isn't raised.
    editMode_ = false;
    SetText(activeCol_, activeRow_, editOriginal_);
}

// Filters the character by cell type, opens an edit if none is open, then appends. The filter
// comes first so that a refused key doesn't empty the cell.
void Grid::TypeChar(char32_t ch) {
    EnsureActive();
    int c = activeCol_, r = activeRow_;
    if (!CellEditable(c, r)) {
        Parent().app().Beep();
        return;
    }
    const CellFormat& f = Format(c, r);
    if (f.type == cell::CheckBox || f.type == cell::Button) {
        if (ch == ' ') UserToggleCell(c, r);
        return;
    }
    bool digit = ch >= '0' && ch <= '9';
    bool ok = true;
    switch (f.type) {
    case cell::Integer: ok = digit || ch == '-'; break;
    case cell::Float: case cell::Number: case cell::Currency: case cell::Percent:
        ok = digit || ch == '-' || ch == '.' || ch == ',';
        // Either separator may be typed; the cell gets its own. A dot typed in a Float cell whose
        // decimal character is a comma is stored as a comma.
        if (ch == '.' || ch == ',') {
            char32_t dec = f.type == cell::Float ? static_cast<char32_t>(f.floatDecimalChar)
                                                  : (f.numberDecimal.empty() ? U'.' : Utf32(f.numberDecimal)[0]);
            ch = dec;
        }
        break;
    case cell::Date: case cell::Time: ok = digit || ch == '/' || ch == ':' || ch == '.'; break;
    case cell::Edit:
        if (f.editCharSet == 3) ok = digit;
        else if (f.editCharSet == 1) ok = !digit;
        if (f.editCharCase == 2) {
            // In Latin-1 the accented capitals lie 32 below their small letters, as do the plain
            // ones: 0xE9 becomes 0xC9. 0xF7 is the division sign and is left alone, as is 0xD7,
            // the multiplication sign, in the other direction.
            if ((ch >= 'a' && ch <= 'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7)) ch -= 32;
        } else if (f.editCharCase == 0) {
            if ((ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7)) ch += 32;
        }
        break;
    default: break;
    }
    if (!ok) {
        Parent().app().Beep();
        return;
    }
    // The first character replaces what the cell held. The old text must be saved before it is
    // emptied, or Escape would bring back nothing.
    if (!editMode_) {
        editOriginal_ = Text(c, r);
        editMode_ = true;
        SetText(c, r, "");
    }
    // Counted and extended in code points, so an accented letter takes one place of maxEditLen and
    // not its two UTF-8 bytes.
    auto u = Utf32(Text(c, r));
    if (f.type == cell::Edit && f.maxEditLen > 0 && static_cast<int>(u.size()) >= f.maxEditLen) {
        Parent().app().Beep();
        return;
    }
    u += ch;
    SetText(c, r, Utf8(u));
}

// The order is commit, LeaveCell, LeaveRow, save, data source, and only then the new position. A
// false return from any of them leaves the new position unset. A move refused by the data source
// comes after the save, so the row may already be written.
bool Grid::MoveCursor(int col, int row, bool byUser) {
    if (col == activeCol_ && row == activeRow_) return CommitEdit();
    // A value the cell refuses keeps the user's cursor where it is.
    if (!CommitEdit() && byUser) return false;
    int oldCol = activeCol_, oldRow = activeRow_;
    bool leftRowDropped = false;
    if (byUser && oldRow >= 1) {
        bool cancel = false;
        // Lowered just before the handler, so that it tells only of rows dropped by this
        // LeaveCell.
        activeRowDropped_ = false;
        LeaveCell(oldCol, oldRow, col, row, cancel);
        if (cancel) return false;
        // The handler dropped the row left from the count (an empty last row): the move goes on
        // from nowhere. Any other change of the active cell is the handler's own move.
        leftRowDropped = activeRowDropped_ && oldRow > maxRows_ && activeCol_ == oldCol;
        if (!leftRowDropped && (activeCol_ != oldCol || activeRow_ != oldRow)) return false;
    }
    // Clamped after LeaveCell because the handler may have changed the size. Column 0 is let
    // through; row 0 is not.
    row = std::min(row, maxRows_);
    col = std::min(col, maxCols_);
    if (row < 1 || col < 0) return false;
    // A row that was dropped can be neither left nor saved, so both steps are skipped for it.
    if (!leftRowDropped && row != activeRow_ && activeRow_ >= 1 && activeRow_ <= maxRows_) {
        if (byUser) {
            bool cancel = false;
            LeaveRow(activeRow_, row, cancel);
            if (cancel) return false;
        }
        // Without DAutoSave the grid keeps the row: the window writes it with its own save.
        if (dAutoSave_ && !writing_ && !SaveRow(activeRow_)) return false;  // refused: the cursor stays
    }
    // The user moving to another row makes its record the data source's current one, and the
    // controls bound to the data source show it.
    if (byUser && row != activeRow_ && dataSource_ && dataSource_->HasRecordset() && impl_->rows[row].bookmark >= 0 &&
        !dataSource_->MoveTo(db::Bookmark{impl_->rows[row].bookmark}))
        return false;
    activeCol_ = col;
    activeRow_ = row;
    // Scrolls up only when the new row lies above the view; nothing here scrolls down or sideways.
    if (activeRow_ < topRow_) {
        const int old = topRow_;
        topRow_ = activeRow_;
        Scrolled(leftCol_, old);
    }
    Notify(Prop::ActiveCell);
    // With permanent edit mode, arriving opens the edit with the text kept, unlike TypeChar, which
    // empties it first.
    if (editModePermanent_ && byUser && CellEditable(col, row)) {
        editOriginal_ = Text(col, row);
        editMode_ = true;
    }
    return true;
}

bool Grid::UserMoveTo(int col, int row) {
    if (!HasFocus()) SetFocus();
    return MoveCursor(col, row, true);
}

namespace {
// Searches from the neighbour of `from`, so 0 with step 1 finds the first visible column and
// MaxCols() + 1 with step -1 the last. -1 means none.
int NextVisibleCol(const Grid& g, int from, int step) {
    for (int c = from + step; c >= 1 && c <= g.MaxCols(); c += step)
        if (!g.IsColHidden(c)) return c;
    return -1;
}
int NextVisibleRow(const Grid& g, int from, int step) {
    for (int r = from + step; r >= 1 && r <= g.MaxRows(); r += step)
        if (!g.IsRowHidden(r)) return r;
    return -1;
}
}  // namespace

// Returns true when the key is used up, which includes keys that have no effect here, such as an
// arrow at the edge. False leaves it to the caller.
bool Grid::DefaultKey(KeyStroke& k) {
    if (k.ch >= 32 && (k.shift & (kCtrlMask | kAltMask)) == 0) {
        TypeChar(k.ch);
        return true;
    }
    if (k.ch == 8) {
        EnsureActive();
        if (!CellEditable(activeCol_, activeRow_)) return true;
        // Backspace outside an edit empties the whole cell and opens an edit, so Escape can still
        // restore it. Within an edit it takes off the last character.
        if (!editMode_) {
            editOriginal_ = Text(activeCol_, activeRow_);
            editMode_ = true;
            SetText(activeCol_, activeRow_, "");
        } else {
            auto u = Utf32(Text(activeCol_, activeRow_));
            if (!u.empty()) u.pop_back();
            SetText(activeCol_, activeRow_, Utf8(u));
        }
        return true;
    }
    int code = k.keyCode;
    if (code == 0) return false;
    if (maxRows_ < 1 || maxCols_ < 1) return false;
    EnsureActive();
    int c = activeCol_, r = activeRow_;
    // Steps to the next visible column, and at the end of the row to the first visible column of
    // the next row. With 4 columns, Tab on (4, 2) goes to (1, 3); backwards, (1, 3) goes to (4,
    // 2). False means that there was nowhere to go or the move was refused.
    auto next = [&](bool backward) {
        int nc = NextVisibleCol(*this, c, backward ? -1 : 1);
        if (nc > 0) return MoveCursor(nc, r, true);
        int nr = NextVisibleRow(*this, r, backward ? -1 : 1);
        if (nr < 0) return false;
        int edge = backward ? NextVisibleCol(*this, maxCols_ + 1, -1) : NextVisibleCol(*this, 0, 1);
        return MoveCursor(edge, nr, true);
    };
    switch (code) {
    case key::Return:
        // Return acts only on the stroke that carries the character; one with just the key code is
        // passed on.
        if (k.ch != 13) return false;
        switch (editEnterAction_) {
        case 0: CommitEdit(); return true;
        case 2: if (int nr = NextVisibleRow(*this, r, 1); nr > 0) MoveCursor(c, nr, true); else CommitEdit(); return true;
        case 4: if (int nc = NextVisibleCol(*this, c, 1); nc > 0) MoveCursor(nc, r, true); else CommitEdit(); return true;
        default: if (!next(false)) CommitEdit(); return true;
        }
    case key::Tab:
        // MoveCursor commits on its way. On the last cell there is no move, so the edit is ended
        // here.
        if (!next((k.shift & kShiftMask) != 0)) CommitEdit();
        return true;
    case key::Escape:
        // Escape is used up only by an edit; otherwise the form may act on it.
        if (editMode_) {
            CancelEdit();
            return true;
        }
        return false;
    case key::F2:
        SetEditMode(true);
        return true;
    case key::Left:
        if (int nc = NextVisibleCol(*this, c, -1); nc > 0) MoveCursor(nc, r, true);
        return true;
    case key::Right:
        if (int nc = NextVisibleCol(*this, c, 1); nc > 0) MoveCursor(nc, r, true);
        return true;
    case key::Up:
        if (int nr = NextVisibleRow(*this, r, -1); nr > 0) MoveCursor(c, nr, true);
        return true;
    case key::Down:
        if (int nr = NextVisibleRow(*this, r, 1); nr > 0) MoveCursor(c, nr, true);
        return true;
    case key::Home:
        if (int nc = NextVisibleCol(*this, 0, 1); nc > 0) MoveCursor(nc, r, true);
        return true;
    case key::End:
        if (int nc = NextVisibleCol(*this, maxCols_ + 1, -1); nc > 0) MoveCursor(nc, r, true);
        return true;
    case key::Delete:
        // Delete opens no edit, so it marks the row and raises Change itself, as CommitEdit would.
        // On an empty cell nothing is raised.
        if (editMode_ || !CellEditable(c, r)) return true;
        if (!Text(c, r).empty()) {
            SetText(c, r, "");
            SetRowChanged(r, true);
            Change(c, r);
        }
        return true;
    default:
        return false;
    }
}

void Grid::UserToggleCell(int col, int row) {
    if (!CellEditable(col, row)) return;
    const CellFormat& f = Format(col, row);
    if (f.type == cell::CheckBox) {
        // Any number but 0 counts as checked, and an empty text as unchecked if it converts to 0;
        // the cell is then written as "0" or "1".
        bool on = NumberValue(col, row) != 0;
        SetText(col, row, on ? "0" : "1");
        SetRowChanged(row, true);
        ButtonClicked(col, row, on ? 0 : 1);
        Change(col, row);
    } else if (f.type == cell::Button) {
        // A button has no value, so the row isn't marked and Change isn't raised.
        ButtonClicked(col, row, 0);
    }
}

void Grid::SetOperationMode(int v) {
    if (operationMode_ == v) return;
    operationMode_ = v;
    NotifyCells(-1, -1, -1, -1);
}

bool Grid::SelModeSelected(int row) const {
    return row >= 1 && row <= maxRows_ && impl_->rows[static_cast<std::size_t>(row)].selected;
}

void Grid::SetSelModeSelected(int row, bool v) {
    if (row < 1 || row > maxRows_) return;
    bool& sel = impl_->rows[static_cast<std::size_t>(row)].selected;
    // The early return keeps selectedRows_ right: selecting a selected row again must not count it
    // twice.
    if (sel == v) return;
    sel = v;
    selectedRows_ += v ? 1 : -1;
    NotifyCells(0, row, maxCols_, row);
}

void Grid::ClearRowSelection() {
    if (selectedRows_ == 0) return;
    for (auto& r : impl_->rows) r.selected = false;
    selectedRows_ = 0;
    NotifyCells(-1, -1, -1, -1);
}

void Grid::UserClickCell(int col, int row, int shift) {
    // Holds the shift state for the handlers raised during this click; it is set back to 0 at the
    // end.
    clickShift_ = shift;
    if (!HasFocus()) SetFocus();
    if (row >= 1 && row <= maxRows_ && col >= 0) {
        // Row selection changes before the cursor moves, so it stands even if the move is refused.
        // Single mode keeps one row; multiple mode switches the clicked one.
        if (operationMode_ == op_mode::SingleSelect) {
            ClearRowSelection();
            SetSelModeSelected(row, true);
        } else if (operationMode_ == op_mode::MultiSelect) {
            SetSelModeSelected(row, !SelModeSelected(row));
        }
    }
    bool moved = true;
    // A click on a row header moves to that row in the current column. A click on the column
    // headers moves nothing.
    if (row >= 1 && col >= 1) moved = MoveCursor(col, row, true);
    else if (row >= 1 && col == 0) moved = MoveCursor(activeCol_ >= 1 ? activeCol_ : 1, row, true);
    // A check box or button works only if the cursor could get there. Click is raised in either
    // case.
    if (moved && row >= 1 && col >= 1) {
        int t = Format(col, row).type;
        if (t == cell::CheckBox || t == cell::Button) UserToggleCell(col, row);
    }
    Click(col, row);
    clickShift_ = 0;
}

void Grid::UserDblClickCell(int col, int row) {
    UserClickCell(col, row);
    DblClick(col, row);
    // The first click may have been refused or a handler may have moved the cursor, so the edit
    // opens only if the cursor is on this cell.
    if (row >= 1 && col >= 1 && activeCol_ == col && activeRow_ == row) SetEditMode(true);
}

void Grid::UserRightClickCell(int col, int row, double x, double y) { RightClick(1, col, row, x, y); }

void Grid::UserTypeInCell(int col, int row, const std::string& text) {
    if (!UserMoveTo(col, row)) return;
    if (!CellEditable(col, row)) return;
    // Replace what the cell holds, as typing over it does.
    for (char32_t ch : Utf32(text)) Parent().app().DeliverKey(KeyForChar(ch));
    // An empty text delivers no keys, so the cell is emptied here with the same flag and event as
    // the Delete key.
    if (text.empty() && !Text(col, row).empty()) {
        SetText(col, row, "");
        SetRowChanged(row, true);
        Change(col, row);
    }
}

void Grid::FocusLeaving() {
    CommitEdit();
    if (activeRow_ >= 1) {
        bool cancel = false;
        // The target -1, -1 says that the cursor goes to no cell. The handler's cancel is not
        // looked at, and neither LeaveRow nor a save is run.
        LeaveCell(activeCol_, activeRow_, -1, -1, cancel);
    }
}

void Grid::FocusEntering() {}

// --- output ---

OutputResult Grid::PrintSheet(int flags) {
    // The app may have no output set; the caller then gets a result built from a message instead
    // of a printout.
    GridOutput* out = Parent().app().GetGridOutput();
    return out ? out->PrintSheet(*this, flags) : OutputResult{"Aucune imprimante n'est installée."};
}
OutputResult Grid::ExportToExcel(const std::string& file, const std::string& sheet, const std::string& log) {
    GridOutput* out = Parent().app().GetGridOutput();
    return out ? out->ExportToExcel(*this, file, sheet, log)
               : OutputResult{"L'export vers Excel n'est pas disponible."};
}

// --- properties by name ---

PropValue Grid::GetProp(std::string_view n) const {
    auto is = [&](std::string_view x) { return EqualsNoCase(n, x); };
    if (is("MaxRows")) return maxRows_;
    if (is("MaxCols")) return maxCols_;
    if (is("Row")) return row_;
    if (is("Col")) return col_;
    if (is("Row2")) return row2_;
    if (is("Col2")) return col2_;
    if (is("ActiveRow")) return activeRow_;
    if (is("ActiveCol")) return activeCol_;
    if (is("Text")) return Text();
    if (is("Value")) return Value();
    if (is("CellType")) return CellType();
    if (is("Lock")) return Lock();
    if (is("Protect")) return protect_;
    if (is("ProcessTab")) return processTab_;
    if (is("EditEnterAction")) return editEnterAction_;
    if (is("EditMode")) return editMode_;
    if (is("EditModePermanent")) return editModePermanent_;
    if (is("IsBlockSelected")) return blockSelected_;
    if (is("DAutoSave")) return dAutoSave_;
    if (is("ChangeMade")) return changeMade_;
    if (is("OperationMode")) return operationMode_;
    if (is("SelModeSelCount")) return selectedRows_;
    if (is("VirtualMode")) return virtualMode_;
    if (is("VirtualMaxRows")) return virtualMaxRows_;
    if (is("Redraw")) return redraw_;
    if (is("TopRow")) return topRow_;
    if (is("LeftCol")) return leftCol_;
    if (is("DragSelectsBlock")) return dragSelectsBlock_;
    if (is("RowHidden")) return RowHidden();
    if (is("ColHidden")) return ColHidden();
    return Control::GetProp(n);
}

// Order between calls matters: Row, Col and their second corners decide what a later Text, Lock or
// CellType acts on. Action runs its command at once. Names that GetProp answers but this chain
// doesn't take, such as ActiveRow or SelModeSelCount, are passed on to Control.
void Grid::SetProp(std::string_view n, const PropValue& v) {
    auto is = [&](std::string_view x) { return EqualsNoCase(n, x); };
    if (is("MaxRows")) SetMaxRows(v.AsInt());
    else if (is("MaxCols")) SetMaxCols(v.AsInt());
    else if (is("Row")) SetRow(v.AsInt());
    else if (is("Col")) SetCol(v.AsInt());
    else if (is("Row2")) SetRow2(v.AsInt());
    else if (is("Col2")) SetCol2(v.AsInt());
    else if (is("TypeEditPassword")) SetTypeEditPassword(v.AsBool());
    else if (is("Text")) SetText(v.AsText());
    else if (is("Value")) SetValue(v.AsText());
    else if (is("CellType")) SetCellType(v.AsInt());
    else if (is("Lock")) SetLock(v.AsBool());
    else if (is("Protect")) SetProtect(v.AsBool());
    else if (is("ProcessTab")) SetProcessTab(v.AsBool());
    else if (is("EditEnterAction")) SetEditEnterAction(v.AsInt());
    else if (is("EditModePermanent")) SetEditModePermanent(v.AsBool());
    else if (is("DAutoSave")) SetDAutoSave(v.AsBool());
    else if (is("OperationMode")) SetOperationMode(v.AsInt());
    else if (is("VirtualMode")) SetVirtualMode(v.AsBool());
    else if (is("VirtualMaxRows")) SetVirtualMaxRows(v.AsInt());
    else if (is("Redraw")) SetRedraw(v.AsBool());
    else if (is("DragSelectsBlock")) SetDragSelectsBlock(v.AsBool());
    else if (is("Action")) SetAction(v.AsInt());
    else if (is("RowHidden")) SetRowHidden(v.AsBool());
    else if (is("ColHidden")) SetColHidden(v.AsBool());
    else Control::SetProp(n, v);
}

}  // namespace ui
