// The printer: the platform's default printer (no dialog), the one chosen in the set-up dialog,
// or a PDF file named by KORV_PRINT_TO_PDF. Lines of text for the program's printer object, and
// grids printed page by page.
#include <QApplication>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <cstdlib>

#include "internal.h"
#include "ui/grid.h"

namespace qtview {

const char* const kNoPrinterMessage = "Aucune imprimante n'est installée.";

std::unique_ptr<QPrinter> MakePrinterImpl(View::Impl& v) {
    if (const char* pdf = std::getenv("KORV_PRINT_TO_PDF"); pdf && *pdf) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromLocal8Bit(pdf));
        return p;
    }
    QPrinterInfo info = v.printerName.empty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(QStr(v.printerName));
    if (info.isNull()) return nullptr;
    auto p = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (v.printerOrientation) p->setPageOrientation(v.printerOrientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    return p;
}

std::unique_ptr<QPrinter> MakePrinter(View& view) { return MakePrinterImpl(view.impl()); }

std::string View::PrintToPdfFile() const {
    const char* pdf = std::getenv("KORV_PRINT_TO_PDF");
    return pdf ? pdf : "";
}

bool View::PrinterSetupDialog() {
    auto printer = MakePrinterImpl(*impl_);
    if (!printer) {
        impl_->MsgBox(kNoPrinterMessage, ui::vbExclamation, impl_->app.Title());
        return false;
    }
    QPageSetupDialog dlg(printer.get(), QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return false;
    if (printer->outputFormat() == QPrinter::NativeFormat) impl_->printerName = Str(printer->printerName());
    impl_->printerOrientation = printer->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    return true;
}

namespace {

// The program's printer object: font, orientation, lines, new page, end of document. The document
// starts with the first line; a full page goes on to the next by itself.
class QtPrinter : public ui::Printer {
public:
    explicit QtPrinter(View::Impl& v) : view_(v) {}
    ~QtPrinter() override {
        if (painter_.isActive()) painter_.end();
    }
    void SetFont(const ui::Font& f) override {
        font_ = f;
        if (painter_.isActive()) ApplyFont();
    }
    void SetOrientation(int o) override {
        orientation_ = o;
        if (printer_ && !painter_.isActive())
            printer_->setPageOrientation(o == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    void Print(const std::string& line) override {
        Begin();
        QFontMetrics fm(painter_.font(), printer_.get());
        if (y_ + fm.height() > page_.height() && y_ > 0) {
            printer_->newPage();
            y_ = 0;
        }
        painter_.drawText(QPointF(0, y_ + fm.ascent()), QStr(line));
        y_ += fm.height();
    }
    void NewPage() override {
        Begin();
        printer_->newPage();
        y_ = 0;
    }
    void EndDoc() override {
        if (painter_.isActive()) painter_.end();
        printer_.reset();
        y_ = 0;
    }

private:
    void Begin() {
        if (painter_.isActive()) return;
        printer_ = MakePrinterImpl(view_);
        if (!printer_) throw ui::Error(482, kNoPrinterMessage);
        printer_->setPageOrientation(orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer_->setDocName(QStr(view_.app.Title()));
        if (!painter_.begin(printer_.get())) {
            printer_.reset();
            throw ui::Error(482, "Erreur d'imprimante");
        }
        page_ = printer_->pageLayout().paintRectPixels(printer_->resolution());
        page_.moveTo(0, 0);
        y_ = 0;
        ApplyFont();
    }
    void ApplyFont() {
        QFont f = ToQFont(font_);
        f.setPointSizeF(font_.Size > 0 ? font_.Size : 10);
        painter_.setFont(f);
    }
    View::Impl& view_;
    ui::Font font_{"Courier New", 10};
    int orientation_ = 1;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    QRect page_;
    double y_ = 0;
};

// Grids on paper: every row and column (headers as the grid's print settings ask), scaled to the
// page width when wider, continued on as many pages as needed.
class QtGridOutput : public ui::GridOutput {
public:
    explicit QtGridOutput(View::Impl& v) : view_(v) {}
    ui::OutputResult PrintSheet(const ui::Grid& g, int) override {
        auto printer = MakePrinterImpl(view_);
        if (!printer) return {kNoPrinterMessage};
        auto prop = [&](const char* n, int def) {
            ui::PropValue v = g.GetProp(n);
            return v.IsEmpty() ? def : v.AsInt();
        };
        printer->setPageOrientation(prop("PrintOrientation", 1) == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer->setDocName(QStr(g.ToolTipText().empty() ? g.Name() : g.ToolTipText()));
        QPainter p;
        if (!p.begin(printer.get())) return {"Erreur d'imprimante"};
        QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        page.moveTo(0, 0);
        bool colHeaders = prop("PrintColHeaders", 1) != 0, rowHeaders = prop("PrintRowHeaders", 1) != 0;
        bool gridLines = prop("PrintGrid", 1) != 0, color = prop("PrintColor", 0) != 0;
        bool border = prop("PrintBorder", 1) != 0, shadows = prop("PrintShadows", 1) != 0;
        std::vector<int> cols;
        if (rowHeaders) cols.push_back(0);
        for (int c = 1; c <= g.MaxCols(); ++c)
            if (!g.IsColHidden(c)) cols.push_back(c);
        double res = printer->resolution() / 1440.0;  // device pixels per twip
        double total = 0;
        for (int c : cols) total += g.ColWidth(c) * ui::kTwipsPerColumnUnit;
        double scale = total * res > page.width() ? page.width() / (total * res) : 1.0;
        auto colW = [&](int c) { return g.ColWidth(c) * ui::kTwipsPerColumnUnit * res * scale; };
        auto rowH = [&](int r) { return g.RowHeight(r) * 20 * res * scale; };
        double y = 0, width = 0;
        for (int c : cols) width += colW(c);
        auto frame = [&] {  // around what the page holds
            if (!border || y <= 0) return;
            p.setPen(QPen(QColor(Qt::black), std::max(1.0, res * 15)));
            p.drawRect(QRectF(0, 0, width, y));
        };
        auto drawRow = [&](int r) {
            double x = 0, h = rowH(r);
            for (int c : cols) {
                QRectF cell(x, y, colW(c), h);
                if (color && r > 0 && c > 0) p.fillRect(cell, ToQColor(g.BackColorAt(c, r)));
                if ((r == 0 || c == 0) && shadows) p.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
                QFont f = ToQFont(g.FontAt(c, r));
                f.setPointSizeF(std::max(4.0, g.FontAt(c, r).Size * scale));
                p.setFont(f);
                p.setPen(color ? ToQColor(g.ForeColorAt(c, r)) : QColor(Qt::black));
                const ui::CellFormat& fmt = g.Format(c, r);
                int al = Qt::AlignVCenter | Qt::TextSingleLine;
                al |= (r == 0 || c == 0 || fmt.hAlign == 2) ? Qt::AlignHCenter
                      : (fmt.hAlign == 1 || fmt.type == ui::cell::Float || fmt.type == ui::cell::Integer ||
                         fmt.type == ui::cell::Number || fmt.type == ui::cell::Currency)
                          ? Qt::AlignRight
                          : Qt::AlignLeft;
                p.drawText(cell.adjusted(3, 0, -3, 0), al, QStr(g.Text(c, r)));
                if (gridLines) {
                    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0));
                    p.drawRect(cell);
                }
                x += colW(c);
            }
            y += h;
        };
        for (int r = 1; r <= g.MaxRows(); ++r) {
            if (g.IsRowHidden(r)) continue;
            if (y == 0 && colHeaders) drawRow(0);
            if (y + rowH(r) > page.height() && y > 0) {
                frame();
                printer->newPage();
                y = 0;
                if (colHeaders) drawRow(0);
            }
            drawRow(r);
        }
        if (g.MaxRows() == 0 && colHeaders) drawRow(0);
        frame();
        p.end();
        return {};
    }
    ui::OutputResult ExportToExcel(const ui::Grid& g, const std::string& file, const std::string& sheet,
                                   const std::string& log) override {
        if (view_.nextGridOutput) return view_.nextGridOutput->ExportToExcel(g, file, sheet, log);
        return {"L'export vers Excel n'est pas disponible."};
    }

private:
    View::Impl& view_;
};

}  // namespace

std::unique_ptr<ui::Printer> MakeQtPrinter(View::Impl& v) { return std::make_unique<QtPrinter>(v); }
std::unique_ptr<ui::GridOutput> MakeQtGridOutput(View::Impl& v) { return std::make_unique<QtGridOutput>(v); }

}  // namespace qtview
