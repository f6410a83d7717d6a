// Pages, the recording output, the line printer and the grid laid on pages, the page-view control.
#include "ui/page.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "messages.h"
#include "ui/app.h"
#include "ui/form.h"
#include "ui/grid.h"

namespace ui {

// Collects the texts that are not empty, sorts them by top, cuts them into rows and joins each row
// from left to right with single spaces. The pointers lead into texts, so that list must not
// change while this runs.
std::vector<std::string> Page::TextLines() const {
    std::vector<const PageText*> runs;
    for (const auto& t : texts)
        if (!t.text.empty()) runs.push_back(&t);
    // Both sorts are stable: texts at the same position stay in the order they were added to the
    // page.
    std::stable_sort(runs.begin(), runs.end(), [](const PageText* a, const PageText* b) { return a->top < b->top; });
    std::vector<std::vector<const PageText*>> rows;
    for (const PageText* t : runs) {
        // The distance is taken from the first text of the row, not from the one before, so small
        // steps do not add up. Tops 0, 20 and 40 give two rows: 0 and 20 together, then 40.
        if (rows.empty() || t->top - rows.back().front()->top > 30) rows.emplace_back();
        rows.back().push_back(t);
    }
    std::vector<std::string> out;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const PageText* a, const PageText* b) { return a->left < b->left; });
        std::string line;
        for (const PageText* t : row) {
            if (!line.empty()) line += ' ';
            line += t->text;
        }
        out.push_back(std::move(line));
    }
    return out;
}

// Sides are in twips, 1440 to the inch; landscape swaps the two.
Paper Paper::A4(bool landscape) { return landscape ? Paper{16838, 11906} : Paper{11906, 16838}; }
Paper Paper::A3(bool landscape) { return landscape ? Paper{23811, 16838} : Paper{16838, 23811}; }

// Points times 20 gives twips, and 15% is added between lines: size 10 gives 230. A size of zero
// or less counts as 10.
double LineHeight(const Font& f) { return std::ceil((f.Size > 0 ? f.Size : 10) * 20 * 1.15); }

// ---------------------------------------------------------------------------------------------

bool RecordingPageOutput::BeginDoc(PrintJob& job) {
    // Comes before the dialogs are counted, so this failure leaves dialogsShown and documents as
    // they were.
    if (noPrinter) throw Error(482, kNoPrinterMessage);
    if (job.mode != PrintMode::Default) {
        dialogsShown += job.mode == PrintMode::Dialogs ? 2 : 1;
        // A cancel has already been counted in dialogsShown but adds no document. The false result
        // tells the caller that there is nothing to end or kill.
        if (cancelDialogs) return false;
    }
    documents.push_back(Document{job, {}, false, false});
    return true;
}

// Pages go to the last document, and only while it is neither ended nor killed; otherwise the
// printer error is raised.
void RecordingPageOutput::PrintPage(const Page& page) {
    if (documents.empty() || documents.back().ended || documents.back().killed)
        detail::Raise(detail::Msg::PrinterError);
    documents.back().pages.push_back(page);
}

void RecordingPageOutput::EndDoc() {
    if (!documents.empty()) documents.back().ended = true;
}

// A document that has ended keeps its pages. One killed earlier stays in the list, marked and
// emptied.
void RecordingPageOutput::KillDoc() {
    if (!documents.empty() && !documents.back().ended) {
        documents.back().killed = true;
        documents.back().pages.clear();
    }
}

// The pointers lead into documents, so use them before another document begins.
std::vector<const RecordingPageOutput::Document*> RecordingPageOutput::Printed() const {
    std::vector<const Document*> out;
    for (const auto& d : documents)
        if (d.ended && !d.killed) out.push_back(&d);
    return out;
}

// Returns false when BeginDoc refuses, with nothing sent. An exception while pages are made or
// sent kills the document and goes on to the caller.
bool PrintPages(PageOutput& out, const PageSource& doc, PrintMode mode) {
    PrintJob job;
    job.name = doc.DocName();
    job.mode = mode;
    job.pageCount = doc.PageCount();
    // The first page sets the paper for the whole job. A source with no pages keeps the job's
    // default paper.
    if (job.pageCount > 0) {
        const Page first = doc.MakePage(0);
        job.landscape = first.Landscape();
        job.paperWidth = first.width;
        job.paperHeight = first.height;
    }
    if (!out.BeginDoc(job)) return false;
    try {
        // Read after BeginDoc, which gets the job by reference and can change the range. Page
        // numbers count from 1 and MakePage from 0: from 2 to 9 in a document of 5 pages sends
        // indexes 1 to 4. A toPage of zero or less means up to the end.
        int last = job.toPage > 0 ? std::min(job.toPage, job.pageCount) : job.pageCount;
        for (int i = std::max(1, job.fromPage); i <= last; ++i) out.PrintPage(doc.MakePage(i - 1));
        out.EndDoc();
    } catch (...) {
        out.KillDoc();
        throw;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The line printer

PagePrinter::~PagePrinter() {
    // A document still open is dropped, not printed. Exceptions stop here because one leaving a
    // destructor would end the program.
    if (open_) {
        try {
            open_->KillDoc();
        } catch (...) {
        }
    }
}

// The page under way keeps its shape while a document is open; the new orientation shows from the
// next blank page.
void PagePrinter::SetOrientation(int o) {
    orientation_ = o;
    if (!open_) page_ = Paper::A4(o == 2).Blank();
}

// Opens the document at the first Print or NewPage and does nothing when one is open. open_ is set
// after BeginDoc has accepted, so a cancelled job leaves nothing for EndDoc or the destructor to
// close.
void PagePrinter::Begin() {
    if (open_) return;
    PageOutput& out = output_();
    page_ = Paper::A4(orientation_ == 2).Blank();
    PrintJob job;
    job.name = "KORVATEL";
    if (App* a = App::CurrentOrNull()) job.name = a->Title();
    job.landscape = orientation_ == 2;
    job.paperWidth = page_.width;
    job.paperHeight = page_.height;
    if (!out.BeginDoc(job)) detail::Raise(detail::Msg::PrintCancelled);
    open_ = &out;
    y_ = kMargin;
}

// Needs an open document: Print calls it after Begin.
void PagePrinter::Flush() {
    open_->PrintPage(page_);
    page_ = Paper::A4(orientation_ == 2).Blank();
    y_ = kMargin;
}

void PagePrinter::Print(const std::string& line) {
    Begin();
    if (newPage_) {
        newPage_ = false;
        Flush();
    }
    double h = LineHeight(font_);
    // Starts a new page when the line would pass the bottom margin. The second test lets a line
    // too tall for any page print at the top instead of sending out a blank page first.
    if (y_ + h > page_.height - kMargin && y_ > kMargin) Flush();
    page_.texts.push_back(PageText{kMargin, y_, page_.width - 2 * kMargin, h, line, font_, TextAlign::Left, kBlack});
    y_ += h;
}

// The new page starts with the next line: a NewPage right before EndDoc adds no blank page.
void PagePrinter::NewPage() {
    Begin();
    // Being a flag, it makes several NewPage calls in a row count as one break.
    newPage_ = true;
}

void PagePrinter::EndDoc() {
    if (!open_) return;
    PageOutput* out = open_;
    // Drops a break still waiting, which would otherwise put a blank page into the next document.
    newPage_ = false;
    try {
        out->PrintPage(page_);
        // open_ is cleared on both paths, so after a failure the next Print begins a new document
        // and the destructor does not kill this one again.
        open_ = nullptr;
        out->EndDoc();
    } catch (...) {
        open_ = nullptr;
        out->KillDoc();
        throw;
    }
    page_ = Paper::A4(orientation_ == 2).Blank();
}

void PagePrinter::KillDoc() {
    if (!open_) return;
    PageOutput* out = open_;
    // The state is reset before the call, so the printer is ready for a new document even if
    // KillDoc throws.
    open_ = nullptr;
    newPage_ = false;
    page_ = Paper::A4(orientation_ == 2).Blank();
    out->KillDoc();
}

void PagePrinter::PrintForm(Form& form) {
    EndDoc();  // a document of lines under way goes out first
    Page page = Paper::A4(orientation_ == 2).Blank();
    // The window at its size on the screen, made smaller to fit inside the margins.
    double width = form.Width(), height = form.Height();
    const double room_w = page.width - 2 * kMargin, room_h = page.height - 2 * kMargin;
    // One factor for both sides keeps the proportions, and 1.0 as the upper limit keeps small
    // windows from growing. A window twice as wide as the room gets 0.5. The inner max avoids a
    // division by zero.
    const double scale = std::min({1.0, room_w / std::max(1.0, width), room_h / std::max(1.0, height)});
    page.pictures.push_back(PagePicture{kMargin, kMargin, width * scale, height * scale, form.app().WindowPicture(form),
                                        form.Name()});
    PrintJob job;
    job.name = form.Caption().empty() ? form.Name() : form.Caption();
    job.pageCount = 1;
    job.landscape = orientation_ == 2;
    job.paperWidth = page.width;
    job.paperHeight = page.height;
    PageOutput& out = output_();
    // Unlike Begin, a cancelled job returns quietly here.
    if (!out.BeginDoc(job)) return;
    try {
        out.PrintPage(page);
        out.EndDoc();
    } catch (...) {
        out.KillDoc();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Grids on paper

VectorPageSource LayGridPages(const Grid& g) {
    // A property the grid gives as empty takes the default.
    auto prop = [&](const char* n, int def) {
        PropValue v = g.GetProp(n);
        return v.IsEmpty() ? def : v.AsInt();
    };
    Paper paper = Paper::A4(prop("PrintOrientation", 1) == 2);
    const double margin = PagePrinter::kMargin;
    const double areaW = paper.width - 2 * margin, areaH = paper.height - 2 * margin;
    bool colHeaders = prop("PrintColHeaders", 1) != 0, rowHeaders = prop("PrintRowHeaders", 1) != 0;
    bool gridLines = prop("PrintGrid", 1) != 0, color = prop("PrintColor", 0) != 0;
    bool border = prop("PrintBorder", 1) != 0, shadows = prop("PrintShadows", 1) != 0;
    std::vector<int> cols;
    if (rowHeaders) cols.push_back(0);
    for (int c = 1; c <= g.MaxCols(); ++c)
        if (!g.IsColHidden(c)) cols.push_back(c);
    double total = 0;
    for (int c : cols) total += g.ColWidth(c) * kTwipsPerColumnUnit;
    // Shrinks wide grids to the printable width and leaves narrow ones alone: columns totalling
    // twice the width give 0.5. Row heights and fonts use the same factor.
    double scale = total > areaW ? areaW / total : 1.0;
    auto colW = [&](int c) { return g.ColWidth(c) * kTwipsPerColumnUnit * scale; };
    auto rowH = [&](int r) { return g.RowHeight(r) * 20 * scale; };

    double width = 0;
    for (int c : cols) width += colW(c);
    std::vector<Page> pages;
    pages.push_back(paper.Blank());
    double y = 0;
    auto frame = [&] {  // around what the page holds
        // Uses y as the height of what has been drawn, so it must run before y is reset. A page
        // with nothing on it gets no frame.
        if (border && y > 0) pages.back().boxes.push_back(PageBox{margin, margin, width, y, 15, std::nullopt});
    };
    // Draws one row at y on the last page and moves y down. Row 0 and column 0 are the headers.
    auto drawRow = [&](int r) {
        Page& p = pages.back();
        double x = 0, h = rowH(r);
        for (int c : cols) {
            double w = colW(c);
            double left = margin + x, top = margin + y;
            if ((r == 0 || c == 0) && shadows) p.boxes.push_back(PageBox{left, top, w, h, 0, RGB(0xE8, 0xE8, 0xE8)});
            else if (color) p.boxes.push_back(PageBox{left, top, w, h, 0, g.BackColorAt(c, r)});
            Font f = g.FontAt(c, r);
            // Text shrinks with its cell, but not below 4 points.
            f.Size = std::max(4.0, f.Size * scale);
            const CellFormat& fmt = g.Format(c, r);
            TextAlign al = (r == 0 || c == 0 || fmt.hAlign == 2) ? TextAlign::Center
                           : (fmt.hAlign == 1 || fmt.type == cell::Float || fmt.type == cell::Integer ||
                              fmt.type == cell::Number || fmt.type == cell::Currency)
                               ? TextAlign::Right
                               : TextAlign::Left;
            // A password cell prints one "*" a character, never its text.
            std::string text = g.Text(c, r);
            // Counted in code points: an accented letter of two bytes gives one star.
            if (r > 0 && c > 0 && fmt.type == cell::Edit && fmt.editPassword) text.assign(Utf32(text).size(), '*');
            // Leaves 45 twips free on each side; the max keeps a very narrow cell from getting a
            // negative width.
            p.texts.push_back(PageText{left + 45, top, std::max(0.0, w - 90), h, std::move(text), f, al,
                                       color ? g.ForeColorAt(c, r) : kBlack});
            if (gridLines) p.boxes.push_back(PageBox{left, top, w, h, 1, std::nullopt});
            x += w;
        }
        y += h;
    };
    for (int r = 1; r <= g.MaxRows(); ++r) {
        if (g.IsRowHidden(r)) continue;
        if (y == 0 && colHeaders) drawRow(0);
        // A row that does not fit moves whole to a new page, which repeats the column headers.
        if (y + rowH(r) > areaH && y > 0) {
            frame();
            pages.push_back(paper.Blank());
            y = 0;
            if (colHeaders) drawRow(0);
        }
        drawRow(r);
    }
    // A grid without rows still prints its column headers.
    if (g.MaxRows() == 0 && colHeaders) drawRow(0);
    frame();
    return VectorPageSource(std::move(pages), g.ToolTipText().empty() ? g.Name() : g.ToolTipText());
}

// ---------------------------------------------------------------------------------------------
// The page-view control

PageView::PageView(Form& f, const ControlDesign& d) : Control(f, Kind::PageView, d) {
    for (const auto& [name, v] : d.props)
        if (EqualsNoCase(name, "Zoom")) zoom_ = v.AsInt();
}

// Resetting current_ to 0 makes Go(1) build the page even when page 1 of the old source was
// showing. A null source leaves a count of 0, and Go then does nothing.
void PageView::SetSource(std::shared_ptr<const PageSource> source) {
    source_ = std::move(source);
    count_ = source_ ? source_->PageCount() : 0;
    current_ = 0;
    page_ = Page{};
    Parent().NotifyControl(*this, Prop::List);
    Go(1);
}

std::string PageView::PageLabel() const {
    return std::to_string(current_) + " / " + std::to_string(count_);
}

Page PageView::CurrentPageContent() const { return source_ && current_ >= 1 ? page_ : Page{}; }

// Clamps the number, so the next page after 5 of 5 is 5 again and nothing is rebuilt. current_
// changes after MakePage has succeeded: a page that fails leaves the previous one showing.
void PageView::Go(int n) {
    if (count_ == 0) return;
    n = std::clamp(n, 1, count_);
    if (n == current_) return;
    try {
        page_ = source_->MakePage(n - 1);
    } catch (const std::exception& e) {
        // The handler may close the window that holds this view: nothing of it is used after.
        if (PageFailed) PageFailed(e.what());
        else Parent().app().MsgBox(e.what(), vbOKOnly | vbExclamation);
        return;
    }
    current_ = n;
    Parent().NotifyControl(*this, Prop::Value);
}

void PageView::ShowFirstPage() { Go(1); }
void PageView::ShowPreviousPage() { Go(current_ - 1); }
void PageView::ShowNextPage() { Go(current_ + 1); }
void PageView::ShowLastPage() { Go(count_); }
void PageView::ShowNthPage(int n) { Go(n); }

void PageView::SetZoom(int z) {
    if (z <= 0 || z == zoom_) return;
    zoom_ = z;
    Parent().NotifyControl(*this, Prop::Layout);
}

PropValue PageView::GetProp(std::string_view name) const {
    if (EqualsNoCase(name, "Zoom")) return zoom_;
    return Control::GetProp(name);
}

void PageView::SetProp(std::string_view name, const PropValue& value) {
    if (EqualsNoCase(name, "Zoom")) SetZoom(value.AsInt());
    else Control::SetProp(name, value);
}

// Having no source gives false, and so does an error, which is first shown in a box.
bool PageView::PrintReport() {
    if (!source_) return false;
    try {
        return Parent().app().PrintPages(*source_, PrintMode::PrintDialog);
    } catch (const std::exception& e) {
        Parent().app().MsgBox(e.what(), vbOKOnly | vbExclamation);
        return false;
    }
}

}  // namespace ui
