// Pages on paper and on screen: a page is a sheet in twips holding text runs (each clipped to its
// box, with its font and alignment), lines and boxes. Everything the programs print goes out as
// such pages, through one way out to paper (PageOutput): the line printer, the grid print and
// the report engine lay their output on pages, and the view draws them on the printer, into a
// PDF file or in a page-view control.
//
//   ui::Page p = ui::Paper::A4(true).Blank();
//   p.texts.push_back({.left = 567, .top = 567, .width = 5000, .height = 300, .text = "Titre"});
//   ui::VectorPageSource doc({p}, "Essai");
//   bool printed = app.PrintPages(doc, ui::PrintMode::Default);   // false: a dialog cancelled
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

// Alignment of a text run inside its box.
enum class TextAlign { Left = 0, Right = 1, Center = 2 };

struct PageText {
    double left = 0, top = 0, width = 0, height = 0;  // twips; the text is clipped to this box
    std::string text;
    Font font{"Arial", 9};
    TextAlign align = TextAlign::Left;
    Color color = kBlack;
};

struct PageLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double thickness = 15;  // twips
};

struct PageBox {
    double left = 0, top = 0, width = 0, height = 0;
    double thickness = 15;        // 0: no border
    std::optional<Color> fill;    // none: not filled
};

// A picture on a page: an image file's bytes (PNG), drawn into its box.
struct PagePicture {
    double left = 0, top = 0, width = 0, height = 0;
    std::string png;
    std::string name;  // what it shows (a window's name), for tests and quick looks
};

struct Page {
    double width = 11906, height = 16838;  // twips: A4 portrait
    std::vector<PageText> texts;
    std::vector<PageLine> lines;
    std::vector<PageBox> boxes;
    std::vector<PagePicture> pictures;

    bool Landscape() const { return width > height; }
    // The texts as lines of reading: runs whose tops are within a few twips of each other make
    // one line, left to right, joined by " ". For tests and quick looks.
    std::vector<std::string> TextLines() const;
};

// Paper sizes, in twips.
struct Paper {
    double width = 11906, height = 16838;
    static Paper A4(bool landscape = false);
    static Paper A3(bool landscape = false);
    Page Blank() const { return Page{width, height, {}, {}, {}, {}}; }
};

// A document whose pages are made when asked for (page index from 0). Making a page must not
// depend on which pages were made before.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int PageCount() const = 0;
    virtual Page MakePage(int index) const = 0;
    virtual std::string DocName() const { return {}; }
};

// A document whose pages are all kept.
class VectorPageSource : public PageSource {
public:
    VectorPageSource() = default;
    explicit VectorPageSource(std::vector<Page> pages, std::string name = {})
        : pages_(std::move(pages)), name_(std::move(name)) {}
    int PageCount() const override { return static_cast<int>(pages_.size()); }
    Page MakePage(int index) const override { return pages_.at(static_cast<size_t>(index)); }
    std::string DocName() const override { return name_; }
    std::vector<Page>& Pages() { return pages_; }

private:
    std::vector<Page> pages_;
    std::string name_;
};

// How a document goes to paper.
enum class PrintMode {
    Default = 1,  // the default printer, no dialog
    Dialogs = 2,  // the printer set-up dialog, then the print dialog
    PrintDialog = 3,  // the print dialog alone (the page view's print button)
};

struct PrintJob {
    std::string name;
    PrintMode mode = PrintMode::Default;
    int pageCount = 0;       // 0 when not known ahead (the line printer)
    bool landscape = false;  // of the first page
    double paperWidth = 0, paperHeight = 0;  // twips, of the first page (A4, A3...); 0: the printer's own
    int fromPage = 1, toPage = 0;  // pages to print, from 1; toPage 0: to the end (a dialog may narrow)
};

// The one way out to paper. The view draws on the printer (or into the PDF file named by
// KORV_PRINT_TO_PDF); tests use the recording stand-in below.
class PageOutput {
public:
    virtual ~PageOutput() = default;
    // Starts a document. False when the user cancels a dialog. No printer: throws
    // Error(482, kNoPrinterMessage). A printer that refuses: Error(482, ...).
    virtual bool BeginDoc(PrintJob& job) = 0;
    virtual void PrintPage(const Page& page) = 0;
    virtual void EndDoc() = 0;
    // Abandons the document started: nothing of it comes out.
    virtual void KillDoc() = 0;
};

inline constexpr const char* kNoPrinterMessage = "Aucune imprimante n'est installée.";

// Keeps every document it is given (tests; programs without a view).
class RecordingPageOutput : public PageOutput {
public:
    struct Document {
        PrintJob job;
        std::vector<Page> pages;
        bool ended = false, killed = false;
    };
    bool BeginDoc(PrintJob& job) override;
    void PrintPage(const Page& page) override;
    void EndDoc() override;
    void KillDoc() override;

    // Settings of the stand-in.
    bool noPrinter = false;      // BeginDoc throws the no-printer error
    bool cancelDialogs = false;  // a document asked with dialogs is cancelled
    int dialogsShown = 0;        // set-up and print dialogs shown
    std::vector<Document> documents;  // in order; the last may be open
    // The printed (ended) documents only.
    std::vector<const Document*> Printed() const;
};

// Prints the pages of a document through an output: BeginDoc, the pages asked, EndDoc; a failure
// kills the document and goes on up. False when a dialog was cancelled.
bool PrintPages(PageOutput& out, const PageSource& doc, PrintMode mode);

// The page-view control: shows one page of a document at a time, with first, previous, next, last,
// "n / N", zoom (page width, whole page, a percentage) and printing with the print dialog.
class PageView : public Control {
public:
    PageView(Form& f, const ControlDesign& d);
    enum : int { ZoomPageWidth = 1, ZoomWholePage = 2 };  // any other value: percent

    void SetSource(std::shared_ptr<const PageSource> source);  // shows the first page
    const PageSource* Source() const { return source_.get(); }
    int PageCount() const { return count_; }
    int CurrentPage() const { return current_; }  // from 1; 0 when there is no page
    std::string PageLabel() const;                // "n / N"
    Page CurrentPageContent() const;              // an empty page when there is none
    void ShowFirstPage();
    void ShowPreviousPage();
    void ShowNextPage();
    void ShowLastPage();
    void ShowNthPage(int n);  // clamped to the document
    int Zoom() const { return zoom_; }
    void SetZoom(int z);
    // The print button: the print dialog, then the pages; a failure shows its description.
    // False when nothing was printed.
    bool PrintReport();
    // A page the document cannot make: the page shown stays, and the handler hears the failure's
    // description (without one, a message box shows it). Pages are made when the view moves to
    // them, never while it is drawn.
    std::function<void(const std::string& description)> PageFailed;

    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    void Go(int n);
    std::shared_ptr<const PageSource> source_;
    Page page_;  // the current page, made when the view moved to it
    int count_ = 0, current_ = 0, zoom_ = ZoomPageWidth;
};

// Lays a grid on pages as its print settings ask (PrintColHeaders, PrintRowHeaders, PrintGrid,
// PrintColor, PrintBorder, PrintShadows, PrintOrientation): every visible row and column, scaled to the page width when
// wider, headers repeated on each page.
VectorPageSource LayGridPages(const Grid& grid);

// Line height of a font on paper, twips.
double LineHeight(const Font& f);

}  // namespace ui
