// The grid: a scroll area that paints only the cells in sight, straight from the model grid.
// Positions follow the model's own cell geometry (twips from the grid's top-left corner: column
// widths at 121.75 twips to the unit, row heights in points), so that the mouse positions the
// model receives and the cell positions it reports agree with what is drawn.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <cmath>

#include "internal.h"
#include "ui/grid.h"

namespace qtview {

namespace {

// A cell whose background equals this counts as having no colour of its own, and only such a cell
// can take the lock colour in PaintTo.
constexpr ui::Color kDefaultCellBack = 0x80000005;

// Cells of these types are set to the right when their format asks for neither right nor centre.
bool IsNumeric(int type) {
    return type == ui::cell::Float || type == ui::cell::Integer || type == ui::cell::Currency ||
           type == ui::cell::Number || type == ui::cell::Percent;
}

// An exact comparison: "TRUE", or a "1" with a space beside it, leaves the box empty.
bool Ticked(const std::string& t) { return t == "1" || t == "-1" || t == "True" || t == "true" || t == "VRAI"; }

// Counts in letters without a zero, hence the col - 1. For 28, 27 % 26 = 1 gives B and 27 / 26 = 1
// then gives A, so "AB"; 26 gives Z and stops, since 25 / 26 is 0. Column 0 gives an empty string.
QString ColumnLetters(int col) {
    QString s;
    while (col > 0) {
        int r = (col - 1) % 26;
        s.prepend(QChar(u'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

// The default applies only to a property that is not set; a stored 0 is returned as 0.
int PropInt(const ui::Control& c, std::string_view name, int def) {
    ui::PropValue v = c.GetProp(name);
    return v.IsEmpty() ? def : v.AsInt();
}

}  // namespace

GridView::GridView(ControlView& cv, ui::Grid& g, QWidget* parent) : QAbstractScrollArea(parent), cv_(cv), grid_(g) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Columns given by the design carry their own headers, blank ones included.
    for (const auto& d : g.Parent().Design().controls)
        if (ui::EqualsNoCase(d.name, g.Name()) && !d.columns.empty()) designedColumns_ = true;
    // Without tracking, moves would arrive only while a button is held, and the model's MouseMove
    // needs them all.
    viewport()->setMouseTracking(true);
    // The toolkit no longer clears the viewport before a paint, so PaintTo must cover every pixel
    // of the area it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The mouse meets the viewport, not the grid widget, so the viewport carries the address that
    // FormWindow::ControlAt looks for.
    viewport()->setProperty("korvControl", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&g)));
    setFocusPolicy(Qt::StrongFocus);
    // A click on a scroll bar must not take the focus away from the grid.
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
}

// The mouse, wheel and scroll handlers reach the model through here, so their calls run inside the
// view's own Enter.
void GridView::Enter(const std::function<void()>& fn) { cv_.window.view.Enter(fn); }

// Sizes in twips; edges become pixels only once added up, as the model adds them up.
double GridView::ColTw(int col) const {
    // A hidden column keeps its number but has no width, so loops that add widths pass over it
    // without a special case. RowTw does the same for rows.
    if (grid_.IsColHidden(col)) return 0;
    return grid_.ColWidth(col) * ui::kTwipsPerColumnUnit;
}
double GridView::RowTw(int row) const {
    if (grid_.IsRowHidden(row)) return 0;
    // Heights are in points, and a point is 20 twips.
    return grid_.RowHeight(row) * 20;
}
// Row 0 holds the column headers and column 0 the row headers. Switched off, they measure 0 and
// the cells start at the edge.
double GridView::HeaderHeightTw() const { return grid_.HeadersShown("DisplayColHeaders") ? RowTw(0) : 0; }
double GridView::HeaderWidthTw() const { return grid_.HeadersShown("DisplayRowHeaders") ? ColTw(0) : 0; }
int GridView::HeaderHeight() const { return Px(HeaderHeightTw()); }
int GridView::HeaderWidth() const { return Px(HeaderWidthTw()); }
int GridView::Frozen(bool cols) const { return PropInt(grid_, cols ? "ColsFrozen" : "RowsFrozen", 0); }

// How many rows, from `top` on, are fully in sight.
int GridView::VisibleRowsFrom(int top) const {
    double h = Twips(viewport()->height()) - HeaderHeightTw();
    int n = 0;
    // With room for 1000 twips and rows of 300, three fit and the fourth breaks off at 100. Hidden
    // rows fit at height 0 and are counted, so top + n is the number of the first row not wholly
    // in sight.
    for (int r = top; r <= grid_.MaxRows() && h > 0; ++r) {
        double rh = RowTw(r);
        if (rh > h) break;
        h -= rh;
        ++n;
    }
    // At least 1, so a row taller than the viewport still counts as shown and the page step is
    // never 0.
    return std::max(1, n);
}
int GridView::VisibleColsFrom(int left) const {
    double w = Twips(viewport()->width()) - HeaderWidthTw();
    int n = 0;
    for (int c = left; c <= grid_.MaxCols() && w > 0; ++c) {
        double cw = ColTw(c);
        if (cw > w) break;
        w -= cw;
        ++n;
    }
    return std::max(1, n);
}

void GridView::UpdateScrollBars() {
    // Setting ranges and values makes the scroll area call scrollContentsBy, which would otherwise
    // write half-updated positions into the model.
    updatingBars_ = true;
    // Bit 1 allows the horizontal bar and bit 2 the vertical one; unset means both.
    int sb = PropInt(grid_, "ScrollBars", 3);
    // The last top row that still shows the last row at the bottom; the same for columns.
    int lastTop = grid_.MaxRows();
    {
        double h = Twips(viewport()->height()) - HeaderHeightTw();
        // Walks up from the last row while rows still fit. With 50 rows of 300 twips and room for
        // 1000, rows 50, 49 and 48 fit, so lastTop is 48.
        for (int r = grid_.MaxRows(); r >= 1; --r) {
            h -= RowTw(r);
            if (h < 0) break;
            lastTop = r;
        }
    }
    int lastLeft = grid_.MaxCols();
    {
        double w = Twips(viewport()->width()) - HeaderWidthTw();
        for (int c = grid_.MaxCols(); c >= 1; --c) {
            w -= ColTw(c);
            if (w < 0) break;
            lastLeft = c;
        }
    }
    // The model may already stand further down than that; the range is stretched to its position,
    // or the bar would pull the value back.
    lastTop = std::max({1, lastTop, grid_.TopRow()});
    lastLeft = std::max({1, lastLeft, grid_.LeftCol()});
    setVerticalScrollBarPolicy((sb & 2) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy((sb & 1) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The bar counts rows, not pixels, so its value is the number of the top row. An empty grid
    // gets the range 1 to 1.
    verticalScrollBar()->setRange(1, grid_.MaxRows() > 0 ? lastTop : 1);
    verticalScrollBar()->setPageStep(VisibleRowsFrom(grid_.TopRow()));
    verticalScrollBar()->setValue(grid_.TopRow());
    horizontalScrollBar()->setRange(1, grid_.MaxCols() > 0 ? lastLeft : 1);
    horizontalScrollBar()->setPageStep(VisibleColsFrom(grid_.LeftCol()));
    horizontalScrollBar()->setValue(grid_.LeftCol());
    updatingBars_ = false;
}

void GridView::Refresh() {
    UpdateScrollBars();
    viewport()->update();
}

void GridView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The page step and the last useful top row depend on the viewport's size.
    UpdateScrollBars();
}

// The pixel offsets are ignored: the bars hold row and column numbers, which go to the model, and
// the cells are painted anew instead of shifted.
void GridView::scrollContentsBy(int, int) {
    if (updatingBars_ || cv_.window.dead) return;
    int top = verticalScrollBar()->value(), left = horizontalScrollBar()->value();
    // Nothing to report when the bars only repeat what the model holds.
    if (top == grid_.TopRow() && left == grid_.LeftCol()) return;
    Enter([this, top, left] {
        if (top != grid_.TopRow()) grid_.SetTopRow(top);
        if (left != grid_.LeftCol()) grid_.SetLeftCol(left);
    });
    viewport()->update();
}

void GridView::wheelEvent(QWheelEvent* e) {
    // A usual wheel notch is 120, so it moves three rows. A smaller turn, below 40, gives 0 and is
    // not acted on.
    int steps = e->angleDelta().y() / 40;
    if (steps == 0 || cv_.window.dead) return;
    // Turning up gives positive steps and a smaller row. From row 2, one notch up gives -1, which
    // is held at 1; the upper limit is the bar's maximum.
    int top = std::clamp(grid_.TopRow() - steps, 1, std::max(1, verticalScrollBar()->maximum()));
    if (top != grid_.TopRow()) Enter([this, top] { grid_.SetTopRow(top); });
    e->accept();
}

// Moves the model's top row and left column only as far as needed. An active cell already in full
// sight changes nothing, and one outside the grid's range is ignored.
void GridView::EnsureActiveVisible() {
    int row = grid_.ActiveRow(), col = grid_.ActiveCol();
    if (row >= 1 && row <= grid_.MaxRows()) {
        if (row < grid_.TopRow()) grid_.SetTopRow(row);
        else if (viewport()->height() > HeaderHeight() && row >= grid_.TopRow() + VisibleRowsFrom(grid_.TopRow())) {
            double h = Twips(viewport()->height()) - HeaderHeightTw();
            int top = row;
            // Going up from the active row finds the smallest top row that still shows it whole,
            // so it lands at the bottom edge. A row taller than the viewport becomes the top row
            // itself.
            for (int r = row; r >= 1; --r) {
                h -= RowTw(r);
                if (h < 0) break;
                top = r;
            }
            grid_.SetTopRow(top);
        }
    }
    if (col >= 1 && col <= grid_.MaxCols()) {
        if (col < grid_.LeftCol()) grid_.SetLeftCol(col);
        else if (viewport()->width() > HeaderWidth() && col >= grid_.LeftCol() + VisibleColsFrom(grid_.LeftCol())) {
            double w = Twips(viewport()->width()) - HeaderWidthTw();
            int left = col;
            // The same walk for columns: the active one ends at the right edge.
            for (int c = col; c >= 1; --c) {
                w -= ColTw(c);
                if (w < 0) break;
                left = c;
            }
            grid_.SetLeftCol(left);
        }
    }
}

// Gives the cell's place in viewport pixels, or an empty rectangle when it is hidden, scrolled out
// or outside the grid. Row or column 0 stands for a header and is empty when that header is not
// shown.
QRect GridView::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col > grid_.MaxCols() || row > grid_.MaxRows()) return {};
    double x = 0, y = 0;
    const double W = Twips(viewport()->width()), H = Twips(viewport()->height());
    if (col > 0) {
        if (col < grid_.LeftCol() || grid_.IsColHidden(col)) return {};
        x = HeaderWidthTw();
        // Stops once past the right edge: x is then at least W, and the final test against the
        // viewport turns the result into an empty rectangle. The loop thus stays short in a wide
        // grid.
        for (int c = grid_.LeftCol(); c < col && x < W; ++c) x += ColTw(c);
    } else if (HeaderWidth() == 0) {
        return {};
    }
    if (row > 0) {
        if (row < grid_.TopRow() || grid_.IsRowHidden(row)) return {};
        y = HeaderHeightTw();
        for (int r = grid_.TopRow(); r < row && y < H; ++r) y += RowTw(r);
    } else if (HeaderHeight() == 0) {
        return {};
    }
    double w = col == 0 ? HeaderWidthTw() : ColTw(col), h = row == 0 ? HeaderHeightTw() : RowTw(row);
    // Sizes are differences of rounded edges. The end of one cell and the start of the next come
    // from the same sum, so no gap or overlap can appear between them.
    QRect rc(Px(x), Px(y), Px(x + w) - Px(x), Px(y + h) - Px(y));
    return rc.intersects(viewport()->rect()) ? rc : QRect();
}

// The inverse of CellRect, adding up the same widths so that a click finds the cell that was drawn
// there. Returns false past the last column or row, where the index stays -1.
bool GridView::CellAt(QPoint p, int& col, int& row) const {
    col = row = -1;
    double hw = HeaderWidthTw(), hh = HeaderHeightTw();
    // A position left of the viewport, as in a drag that leaves it, also counts as column 0; the
    // rows treat positions above it in the same way.
    if (p.x() < Px(hw)) col = 0;
    else {
        double x = hw;
        for (int c = grid_.LeftCol(); c <= grid_.MaxCols(); ++c) {
            double w = ColTw(c);
            // A hidden column adds nothing to the edge, so the position cannot fall in it and the
            // search goes on.
            if (p.x() < Px(x + w)) {
                col = c;
                break;
            }
            x += w;
            if (Px(x) > viewport()->width()) break;
        }
    }
    if (p.y() < Px(hh)) row = 0;
    else {
        double y = hh;
        for (int r = grid_.TopRow(); r <= grid_.MaxRows(); ++r) {
            double h = RowTw(r);
            if (p.y() < Px(y + h)) {
                row = r;
                break;
            }
            y += h;
            if (Px(y) > viewport()->height()) break;
        }
    }
    return col >= 0 && row >= 0;
}

void GridView::CellsChanged(int col, int row, int col2, int row2) {
    if (!grid_.Redraw()) return;  // painting is held until Redraw is set back (a full repaint then)
    // A negative index, or a grid not painted yet (lastRow_ is 0), skips the test and repaints.
    if (col >= 0 && row >= 0 && col2 >= 0 && row2 >= 0 && lastRow_ > 0) {
        // Cells out of sight at the last paint need no paint (headers and frozen parts are row 0
        // and column 0, always in sight).
        bool rowsOut = std::max(row, row2) < grid_.TopRow() && std::min(row, row2) > 0;
        // If the last paint ended at row 30, a change to rows 40 to 45 is dropped here.
        bool rowsBelow = std::min(row, row2) > lastRow_;
        bool colsOut = std::max(col, col2) < grid_.LeftCol() && std::min(col, col2) > 0;
        bool colsRight = std::min(col, col2) > lastCol_;
        if (rowsOut || rowsBelow || colsOut || colsRight) return;
    }
    // Only requests a paint: the toolkit merges many such calls into one, so a loop that fills
    // cells does not paint for each of them.
    viewport()->update();
}

const QFont& GridView::FontFor(const ui::Font& f) {
    // The styles are packed into bits, so bold and underlined gives 5. Cells with the same name,
    // size and styles share one QFont, which is built at the first use only.
    auto key = std::make_tuple(f.Name, f.Size, (f.Bold ? 1 : 0) | (f.Italic ? 2 : 0) | (f.Underline ? 4 : 0) | (f.Strikethrough ? 8 : 0));
    auto it = fonts_.find(key);
    if (it == fonts_.end()) it = fonts_.emplace(key, ToQFont(f)).first;
    return it->second;
}

void GridView::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    PaintTo(p, e->rect());
}

void GridView::PaintTo(QPainter& p, const QRect& area) {
    const int W = viewport()->width(), H = viewport()->height();
    const int hw = HeaderWidth(), hh = HeaderHeight();
    const int maxRows = grid_.MaxRows(), maxCols = grid_.MaxCols();
    QColor gray = ToQColor(grid_.GetProp("GrayAreaBackColor").IsEmpty() ? ui::kButtonFace
                                                                        : grid_.GetProp("GrayAreaBackColor").AsColor());
    // Covers the whole area first; whatever the cells leave free stays in this colour.
    p.fillRect(area, gray);

    // Visible columns and rows with their pixel edges.
    struct Span {
        int index, start, size;
    };
    std::vector<Span> cols, rows;
    if (hw > 0) cols.push_back({0, 0, hw});
    double xt = HeaderWidthTw();
    // Walks from the first scrolled column until the edge, so the cost depends on what is in sight
    // and not on the size of the grid. The header, when shown, is always the first span.
    for (int c = grid_.LeftCol(); c <= maxCols && Px(xt) < W; ++c) {
        double w = ColTw(c);
        if (w <= 0) continue;
        cols.push_back({c, Px(xt), Px(xt + w) - Px(xt)});
        xt += w;
    }
    // Remembered for CellsChanged, which drops changes beyond the last cell painted. At least 1
    // when only the header fitted, and 0 when there was nothing.
    lastCol_ = cols.empty() ? 0 : std::max(1, cols.back().index);
    if (hh > 0) rows.push_back({0, 0, hh});
    double yt = HeaderHeightTw();
    for (int r = grid_.TopRow(); r <= maxRows && Px(yt) < H; ++r) {
        double h = RowTw(r);
        if (h <= 0) continue;
        rows.push_back({r, Px(yt), Px(yt + h) - Px(yt)});
        yt += h;
    }

    lastRow_ = rows.empty() ? 0 : std::max(1, rows.back().index);
    const bool protect = grid_.Protect();
    const ui::Color lockBack = grid_.LockBackColor();
    const bool block = grid_.IsBlockSelected();
    // A block dragged up or to the left has its second corner before the first, so the corners are
    // put in order.
    const int s1c = std::min(grid_.SelBlockCol(), grid_.SelBlockCol2()), s2c = std::max(grid_.SelBlockCol(), grid_.SelBlockCol2());
    const int s1r = std::min(grid_.SelBlockRow(), grid_.SelBlockRow2()), s2r = std::max(grid_.SelBlockRow(), grid_.SelBlockRow2());
    const int activeRow = grid_.ActiveRow(), activeCol = grid_.ActiveCol();
    const int opMode = PropInt(grid_, "OperationMode", 0);
    // In these modes the whole active row is highlighted, and the frame round the active cell is
    // left out.
    const bool rowMode = opMode >= 2;
    const QColor highlight = ToQColor(0x80000000 | 13);
    const QColor lineColor = grid_.GetProp("GridColor").IsEmpty() ? QColor(0xC0, 0xC0, 0xC0) : ToQColor(grid_.GetProp("GridColor").AsColor());
    const bool showH = PropInt(grid_, "GridShowHoriz", 1) != 0, showV = PropInt(grid_, "GridShowVert", 1) != 0;
    // 2 writes letters and 1 writes numbers over a column whose header is blank. Columns from the
    // design default to 0, so their blank headers stay blank.
    const int colHeaderDisplay = PropInt(grid_, "ColHeaderDisplay", designedColumns_ ? 0 : 2), rowHeaderDisplay = PropInt(grid_, "RowHeaderDisplay", 1);
    const QColor shadow(0xA0, 0xA0, 0xA0);
    // Collected and drawn after all the cells, so that no cell's background covers a neighbour's
    // line.
    std::vector<QLine> lines;
    lines.reserve(cols.size() * rows.size() * 2);

    for (const Span& rs : rows) {
        // Only cells that touch the area to repaint are drawn; the spans still cover all that is
        // in sight.
        if (rs.start > area.bottom() || rs.start + rs.size <= area.top()) continue;
        for (const Span& cs : cols) {
            if (cs.start > area.right() || cs.start + cs.size <= area.left()) continue;
            const int c = cs.index, r = rs.index;
            QRect cell(cs.start, rs.start, cs.size, rs.size);
            std::string text = grid_.Text(c, r);
            if (r == 0 || c == 0) {
                // Headers: flat, in the colour the grid holds for the cell (the button face when
                // none), with a shadow edge.
                p.fillRect(cell, ToQColor(grid_.BackColorAt(c, r)));
                p.setPen(shadow);
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
                p.drawLine(cell.topRight(), cell.bottomRight());
                p.setPen(Qt::white);
                p.drawLine(cell.topLeft(), cell.topRight());
                p.drawLine(cell.topLeft(), cell.bottomLeft());
                QString t = QStr(text);
                // Only a blank header gets a generated text, and the corner cell, row 0 and column
                // 0, gets none.
                if (t.isEmpty() && r == 0 && c > 0)
                    t = colHeaderDisplay == 2 ? ColumnLetters(c) : colHeaderDisplay == 1 ? QString::number(c) : QString();
                if (t.isEmpty() && c == 0 && r > 0 && rowHeaderDisplay == 1) t = QString::number(r);
                if (!t.isEmpty()) {
                    p.setFont(FontFor(grid_.FontAt(c, r)));
                    p.setPen(ToQColor(grid_.ForeColorAt(c, r)));
                    if (c == 0 && r > 0 && !text.empty()) {
                        // A row header's own text: its cell's alignment, on as many lines as
                        // the row has room for, its first line alone in a lower row.
                        const int hAlign = grid_.Format(0, r).hAlign;
                        const int h = hAlign == 2 ? Qt::AlignHCenter : hAlign == 1 ? Qt::AlignRight : Qt::AlignLeft;
                        // Each line end becomes one character, so the count of lines below is
                        // right.
                        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                        const int count = static_cast<int>(t.count(QChar('\n'))) + 1;
                        // Three lines of 15 pixels need 45; in a row 40 high only the first is
                        // drawn, centred vertically.
                        if (count == 1 || cell.height() < count * p.fontMetrics().height())
                            p.drawText(cell.adjusted(2, 0, -2, 0), h | Qt::AlignVCenter | Qt::TextSingleLine,
                                       t.section(QChar('\n'), 0, 0));
                        else
                            p.drawText(cell.adjusted(2, 0, -2, 0), h | Qt::AlignTop, t);
                        continue;
                    }
                    // A header row made taller than one line takes its texts on several lines.
                    const bool lines = r == 0 && cell.height() >= 2 * p.fontMetrics().height();
                    p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter | (lines ? Qt::TextWordWrap : Qt::TextSingleLine),
                               t);
                }
                // Headers have their own edges and take no selection colour, format or grid line.
                continue;
            }
            ui::Color back = grid_.BackColorAt(c, r);
            // The lock colour shows only on a protected sheet, and a colour given to the cell
            // itself wins over it.
            if (protect && lockBack != kDefaultCellBack && back == kDefaultCellBack && grid_.IsLocked(c, r)) back = lockBack;
            bool editing = grid_.EditMode() && r == activeRow && c == activeCol;
            QColor bg = editing ? QColor(Qt::white) : ToQColor(back);
            // Three ways to be selected: inside the block, on the active row in a row mode, or
            // marked one by one in the model.
            bool selected = (block && c >= s1c && c <= s2c && r >= s1r && r <= s2r) || (rowMode && r == activeRow) ||
                            (r >= 1 && grid_.SelModeSelected(r));
            // One part of the cell's colour to two of the highlight: a channel of 255 over a
            // highlight of 0 becomes 85. Cells of different colours thus stay distinct under a
            // selection.
            if (selected && !editing) bg = QColor((bg.red() + highlight.red() * 2) / 3, (bg.green() + highlight.green() * 2) / 3,
                                                 (bg.blue() + highlight.blue() * 2) / 3);
            p.fillRect(cell, bg);
            const ui::CellFormat& fmt = grid_.Format(c, r);
            QRect inner = cell.adjusted(2, 0, -2, -1);
            if (fmt.type == ui::cell::CheckBox) {
                // At most 13 pixels, and less in a small cell: a row 12 high gives a box of 10.
                int s = std::min(13, std::min(cell.width(), cell.height()) - 2);
                QRect box(cell.center().x() - s / 2, cell.center().y() - s / 2, s, s);
                p.fillRect(box, Qt::white);
                p.setPen(QColor(0x80, 0x80, 0x80));
                p.drawRect(box.adjusted(0, 0, -1, -1));
                if (Ticked(text)) {
                    p.setPen(QPen(Qt::black, 2));
                    p.drawLine(box.left() + 3, box.center().y(), box.left() + s / 2 - 1, box.bottom() - 3);
                    p.drawLine(box.left() + s / 2 - 1, box.bottom() - 3, box.right() - 3, box.top() + 3);
                }
            } else if (fmt.type == ui::cell::Button) {
                // Drawn by the style as a picture of a button; there is no widget in the cell, and
                // the press comes through UserClickCell.
                QStyleOptionButton o;
                o.rect = cell.adjusted(1, 1, -1, -1);
                o.state = QStyle::State_Enabled | QStyle::State_Raised;
                o.text = QStr(fmt.buttonText.empty() ? text : fmt.buttonText);
                o.fontMetrics = QFontMetrics(FontFor(grid_.FontAt(c, r)));
                p.setFont(FontFor(grid_.FontAt(c, r)));
                style()->drawControl(QStyle::CE_PushButton, &o, &p, this);
            } else if (!text.empty() || editing) {
                int al = Qt::AlignVCenter | Qt::TextSingleLine;
                // While editing, the text is always on the left, where the caret's position is
                // measured from. Otherwise the format's own choice goes first, then the right side
                // for numbers.
                if (editing) al |= Qt::AlignLeft;
                else if (fmt.hAlign == 2) al |= Qt::AlignHCenter;
                else if (fmt.hAlign == 1 || IsNumeric(fmt.type)) al |= Qt::AlignRight;
                else al |= Qt::AlignLeft;
                const QFont& f = FontFor(grid_.FontAt(c, r));
                p.setFont(f);
                p.setPen(selected && !editing ? QColor(Qt::white) : ToQColor(grid_.ForeColorAt(c, r)));
                // A password cell shows one "*" a character, never its text.
                QString t = fmt.type == ui::cell::Edit && fmt.editPassword
                                ? QString(static_cast<int>(ui::Utf32(text).size()), QChar('*'))
                                : QStr(text);
                p.drawText(inner, al, t);
                if (editing) {
                    // The caret stands after the last character, and at the right edge when the
                    // text is wider than the cell.
                    int x = inner.left() + QFontMetrics(f).horizontalAdvance(t);
                    p.setPen(Qt::black);
                    p.drawLine(std::min(x, inner.right()), inner.top() + 2, std::min(x, inner.right()), inner.bottom() - 2);
                }
            }
            if (showV) lines.emplace_back(cell.right(), cell.top(), cell.right(), cell.bottom());
            if (showH) lines.emplace_back(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        }
    }
    p.setPen(lineColor);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));

    // The active cell: a frame round it, solid while the grid has the focus.
    if (activeRow >= 1 && activeCol >= 1 && !rowMode) {
        // Empty when the active cell is scrolled out of sight, and then no frame is drawn.
        QRect a = CellRect(activeCol, activeRow);
        if (!a.isEmpty()) {
            bool focused = hasFocus();
            QPen pen(QColor(0x20, 0x20, 0x20), focused ? 2 : 1, focused ? Qt::SolidLine : Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The pen of 2 pixels spreads to both sides of its line, so the focused frame is drawn
            // one pixel further in to stay inside the cell.
            p.drawRect(a.adjusted(focused ? 1 : 0, focused ? 1 : 0, -1, -1));
        }
    }
}

// --- mouse: positions in twips from the grid's corner ---

void GridView::mousePressEvent(QMouseEvent* e) {
    if (cv_.window.dead) return;
    QPoint pos = e->position().toPoint();
    int col, row;
    // CellAt sets both numbers, to -1 where it finds nothing, so they may be used only when onCell
    // is true.
    bool onCell = CellAt(pos, col, row);
    int button = ButtonOf(e->button()), shift = ShiftMask(e->modifiers());
    double x = Twips(pos.x()), y = Twips(pos.y());
    // The local values are taken by reference, so this relies on Enter running the function before
    // it returns. The model hears of the plain MouseDown first and of the cell click after it.
    Enter([&] {
        grid_.MouseDown(button, shift, x, y);
        if (!onCell) return;
        if (button == ui::kRightButton) {
            grid_.UserRightClickCell(col, row, x, y);
            return;
        }
        if (button != ui::kLeftButton) return;
        grid_.UserClickCell(col, row, shift);  // which ticks a check box or presses a button cell
    });
    // Only a press on a real cell can start a block; a press on a header cannot.
    selecting_ = onCell && button == ui::kLeftButton && row >= 1 && col >= 1;
    // Dragged from a row number: whole rows, from the row pressed to the row under the pointer.
    rowsDrag_ = onCell && button == ui::kLeftButton && row >= 1 && col == 0 && !(shift & ui::kShiftMask);
    // The pressed cell stays the fixed corner of the block for the whole drag.
    pressCol_ = col;
    pressRow_ = row;
}

void GridView::mouseMoveEvent(QMouseEvent* e) {
    if (cv_.window.dead) return;
    QPoint pos = e->position().toPoint();
    int buttons = ButtonMask(e->buttons()), shift = ShiftMask(e->modifiers());
    double x = Twips(pos.x()), y = Twips(pos.y());
    Enter([&] { grid_.MouseMove(buttons, shift, x, y); });
    if (rowsDrag_ && (e->buttons() & Qt::LeftButton)) {
        int col, row;
        if (!CellAt(pos, col, row) || row < 1 || row > grid_.MaxRows()) return;
        // The mouse moves many times within one row; the same block is not sent to the model
        // again.
        if (grid_.IsBlockSelected() && grid_.SelBlockRow() == pressRow_ && grid_.SelBlockRow2() == row) return;
        // From column 0 to the last column, which makes the block cover whole rows.
        const int first = pressRow_, last = grid_.MaxCols();
        Enter([&] { grid_.UserSelectBlock(0, first, last, row); });
        viewport()->update();
        return;
    }
    if (!selecting_ || !(e->buttons() & Qt::LeftButton)) return;
    int col, row;
    if (!CellAt(pos, col, row) || row < 1 || col < 1) return;
    // A small movement inside the pressed cell is still a click. Once a block exists this no
    // longer applies, so dragging back shrinks the block to that one cell.
    if (col == pressCol_ && row == pressRow_ && !grid_.IsBlockSelected()) return;
    if (grid_.IsBlockSelected() && grid_.SelBlockCol() == pressCol_ && grid_.SelBlockRow() == pressRow_ &&
        grid_.SelBlockCol2() == col && grid_.SelBlockRow2() == row)
        return;
    int c1 = pressCol_, r1 = pressRow_;
    Enter([&] {
        grid_.UserSelectBlock(c1, r1, col, row);
    });
    viewport()->update();
}

void GridView::mouseReleaseEvent(QMouseEvent* e) {
    if (cv_.window.dead) return;
    QPoint pos = e->position().toPoint();
    int button = ButtonOf(e->button()), shift = ShiftMask(e->modifiers());
    double x = Twips(pos.x()), y = Twips(pos.y());
    // Cleared before the model is told, so a handler it runs finds no drag in progress.
    selecting_ = false;
    rowsDrag_ = false;
    Enter([&] { grid_.MouseUp(button, shift, x, y); });
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (cv_.window.dead) return;
    QPoint pos = e->position().toPoint();
    int col, row;
    bool onCell = CellAt(pos, col, row);
    int button = ButtonOf(e->button()), shift = ShiftMask(e->modifiers());
    double x = Twips(pos.x()), y = Twips(pos.y());
    // The toolkit sends the second press of a double click here instead of to mousePressEvent, so
    // MouseDown is reported here too. No drag is started by it.
    Enter([&] {
        grid_.MouseDown(button, shift, x, y);
        if (onCell && button == ui::kLeftButton) grid_.UserDblClickCell(col, row);
    });
}

}  // namespace qtview
