// Storage of the grid: rows holding only the cells written, in column order; colours and locks carry a stamp so that
// the latest write among cell, row, column and sheet wins; fonts and formats are interned.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/grid.h"

namespace ui {

struct Stamped {
    std::uint32_t value = 0;
    std::uint32_t stamp = 0;  // 0: never set
};

struct GridCell {
    std::string text;
    Stamped back, fore, lock;
    std::uint16_t font = 0;    // 0: none of its own
    std::uint16_t format = 0;  // 0: none of its own
};

// A row's cells: only those written are kept, in column order (a board row writes a few dozen of
// its hundreds of columns). A cell not kept reads as a cell never written.
class GridCells {
public:
    struct Slot {
        int col;
        GridCell cell;
    };
    // The cell being written (the last one kept) when it is the column's.
    GridCell* Last(int col) {
        return !slots_.empty() && slots_.back().col == col ? &slots_.back().cell : nullptr;
    }
    GridCell* Find(int col) {
        if (GridCell* last = Last(col)) return last;
        const auto it = Lower(col);
        return it != slots_.end() && it->col == col ? &it->cell : nullptr;
    }
    const GridCell* Find(int col) const { return const_cast<GridCells*>(this)->Find(col); }
    // The cell of the column, made when missing (writes mostly come left to right: appended).
    GridCell& At(int col) {
        if (GridCell* last = Last(col)) return *last;  // the cell being written
        if (slots_.empty() || slots_.back().col < col) {
            if (slots_.empty()) slots_.reserve(8);
            slots_.emplace_back().col = col;  // made in place, no cell moved in
            return slots_.back().cell;
        }
        auto it = Lower(col);
        if (it->col != col) {
            it = slots_.emplace(it);
            it->col = col;
        }
        return it->cell;
    }
    // Drops the cells right of the column.
    void Truncate(int last) { slots_.erase(Lower(last + 1), slots_.end()); }
    void Reserve(std::size_t n) { slots_.reserve(n); }
    std::vector<Slot>::iterator begin() { return slots_.begin(); }
    std::vector<Slot>::iterator end() { return slots_.end(); }

private:
    std::vector<Slot>::iterator Lower(int col) {
        return std::lower_bound(slots_.begin(), slots_.end(), col, [](const Slot& s, int c) { return s.col < c; });
    }
    std::vector<Slot> slots_;
};

// What few rows have: cells written, colours and locks of the row's own, the record as read.
struct GridRowExtra {
    GridCells cells;
    Stamped back, fore, lock;
    // Bound: the fingerprint of the record as it was read. A save goes only over a record that still
    // reads the same, and writes only the cells whose text is no longer what its values show.
    std::uint64_t read = 0;
    bool hasRead = false;
};

// A row owns nothing: what few rows have is kept in the grid's store of extras, so that a grid of
// a million rows is made, moved and let go as plain memory. Rows are moved, never copied (a copy
// would share its extra).
struct GridRow {
    GridRow() = default;
    GridRow(GridRow&&) = default;
    GridRow& operator=(GridRow&&) = default;
    GridRow(const GridRow&) = delete;
    GridRow& operator=(const GridRow&) = delete;

    double height = -1;  // -1: the default
    std::int64_t bookmark = -1;  // bound: the record shown; -1 none (a new row)
    std::uint32_t extra = 0;  // its extra in Grid::Impl::extras, plus one; 0: none
    bool hidden = false;
    bool changed = false;
    bool selected = false;  // row selection of the select modes
    bool pending = false;   // virtual mode: the record's values not read yet
};
static_assert(std::is_trivially_destructible_v<GridRow> && sizeof(GridRow) <= 24);

struct GridCol {
    Stamped back, fore, lock;
    std::uint16_t font = 0, format = 0;
    double width = 8.0;
    bool hidden = false;
    std::string dataField;
};

struct Grid::Impl {
    std::vector<GridRow> rows{1};  // 0..MaxRows
    // The extras of the rows that have one, each named by its row; slots let go are used again.
    std::vector<GridRowExtra> extras;
    std::vector<std::uint32_t> freeExtras;
    GridRowExtra* Extra(int row) {
        const std::uint32_t k = rows[static_cast<std::size_t>(row)].extra;
        return k ? &extras[k - 1] : nullptr;
    }
    GridCells* Cells(int row) {
        GridRowExtra* x = Extra(row);
        return x ? &x->cells : nullptr;
    }
    GridRowExtra& MakeExtra(int row);  // the row's extra, made when it has none
    GridCells& MakeCells(int row) { return MakeExtra(row).cells; }
    void DropExtra(GridRow& r);        // the row's extra let go
    void DropExtras(int from, int to);  // those of the rows from..to
    // Every row's extra let go but the header row's (the rows are about to be made anew).
    void KeepHeaderExtra();
    std::vector<GridCol> cols{1};  // 0..MaxCols
    Stamped sheetBack{kWindowBackground, 0}, sheetFore{kWindowText, 0}, sheetLock{0, 0};
    std::uint16_t sheetFont = 0, sheetFormat = 0;
    std::vector<Font> fonts{Font{}};             // [0] unused placeholder
    std::vector<CellFormat> formats{CellFormat{}};  // [0] the default format
    std::uint16_t lastFont = 0, lastFormat = 0;     // the font and format Intern found last
    std::uint16_t gridFont = 0;  // the grid's own font among the kept ones, once asked for
    std::uint16_t GridFont(const Font& f) {
        if (!gridFont || !(fonts[gridFont] == f)) gridFont = Intern(f);
        return gridFont;
    }
    // The last change of one property of a kept font (a drawing sets cell after cell the same
    // weight): the font it gave. Fonts are kept for the grid's life, never taken out or moved.
    struct FontChange {
        std::uint16_t from = 0, to = 0;
        int what = 0;  // 0: none
        long long value = 0;
    } lastFontChange;
    std::uint32_t clock = 0;
    double defaultRowHeight = 12.75;

    // Virtual mode: reads a pending row from the data source before anything of it is used.
    std::function<void(int)> fetch;
    std::vector<int> fieldIdx;  // the bound columns' fields in the data source, by column
    void Touch(int row) {
        if (row > 0 && row < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(row)].pending && fetch)
            fetch(row);
    }

    std::uint32_t Tick() { return ++clock; }
    std::uint16_t Intern(const Font& f);
    std::uint16_t Intern(const CellFormat& f);
    // nullptr when outside or not kept.
    GridCell* CellPtr(int col, int row) {
        if (row < 0 || row >= static_cast<int>(rows.size()) || col < 0) return nullptr;
        const GridRow& r = rows[static_cast<std::size_t>(row)];
        if (r.pending) [[unlikely]] return PendingCellPtr(col, row);
        return r.extra ? extras[r.extra - 1].cells.Find(col) : nullptr;
    }
    const GridCell* CellPtr(int col, int row) const {
        return const_cast<Impl*>(this)->CellPtr(col, row);
    }
    GridCell* PendingCellPtr(int col, int row);  // the row read from the data source first
    // Grows the row's cells. A drawing writes a cell several times over (colours, font, text):
    // the cell being written is found inline, the rest out of line.
    GridCell& CellRef(int col, int row) {
        const GridRow& r = rows[static_cast<std::size_t>(row)];
        if (r.extra && !r.pending) [[likely]]
            if (GridCell* c = extras[r.extra - 1].cells.Last(col)) return *c;
        return MakeCell(col, row);
    }
    GridCell& MakeCell(int col, int row);
    // The format of a header cell (row or column 0) given one of its own: static text.
    std::uint16_t headerFormat = 0;  // interned on first need; formats are never taken out
    std::uint16_t HeaderFormat();
    // The format a cell of the rows shows (`cell` may be null): its own, else its column's, else
    // the sheet's.
    const CellFormat& RowFormat(const GridCell* cell, int col) const {
        if (cell && cell->format) return formats[cell->format];
        if (col >= 0 && col < static_cast<int>(cols.size()) && cols[static_cast<std::size_t>(col)].format)
            return formats[cols[static_cast<std::size_t>(col)].format];
        return formats[sheetFormat];
    }
};

}  // namespace ui
