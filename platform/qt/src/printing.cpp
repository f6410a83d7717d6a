// The way out to paper: the platform's default printer (no dialog), the one chosen in the set-up
// dialog, or a PDF file named by KORV_PRINT_TO_PDF. Everything printed comes as pages of the model
// (the line printer, grids, reports) and is drawn here.
#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <cstdlib>

#include "internal.h"
#include "ui/grid.h"

namespace qtview {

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
        {
            ui::App::Box_Shown box(impl_->app);
            impl_->MsgBox(ui::kNoPrinterMessage, ui::vbExclamation, impl_->app.Title());
        }
        return false;
    }
    QPageSetupDialog dlg(printer.get(), QApplication::activeWindow());
    if (impl_->ExecDialog(dlg) != QDialog::Accepted) return false;
    if (printer->outputFormat() == QPrinter::NativeFormat) impl_->printerName = Str(printer->printerName());
    impl_->printerOrientation = printer->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    return true;
}

int View::Impl::ExecDialog(QDialog& dialog) {
    int result = QDialog::Rejected;
    {
        ui::App::Box_Shown box(app);
        result = dialog.exec();
    }
    GiveBackActivation();
    EndIfEnded();
    return result;
}

void DrawPage(QPainter& p, const ui::Page& page, QPointF origin, double scale) {
    p.save();
    p.translate(origin);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& b : page.boxes)
        if (b.fill) p.fillRect(QRectF(b.left, b.top, b.width, b.height), ToQColor(*b.fill));
    for (const auto& l : page.lines) {
        p.setPen(QPen(Qt::black, std::max(1.0, l.thickness)));
        p.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    }
    for (const auto& b : page.boxes) {
        if (b.thickness <= 0) continue;
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), std::max(1.0, b.thickness)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(b.left, b.top, b.width, b.height));
    }
    for (const auto& pic : page.pictures) {
        QImage image = QImage::fromData(reinterpret_cast<const uchar*>(pic.png.data()), static_cast<int>(pic.png.size()));
        if (!image.isNull()) p.drawImage(QRectF(pic.left, pic.top, pic.width, pic.height), image);
    }
    // Fonts are sized in twips here, so that text scales with the page.
    ui::Font last;
    bool haveFont = false;
    QColor lastColor;
    for (const auto& t : page.texts) {
        if (t.text.empty()) continue;
        if (!haveFont || !(t.font == last)) {
            QFont f = ToQFont(t.font);
            f.setPixelSize(std::max(1, static_cast<int>(std::lround((t.font.Size > 0 ? t.font.Size : 9) * 20))));
            f.setHintingPreference(QFont::PreferNoHinting);
            p.setFont(f);
            last = t.font;
            haveFont = true;
        }
        QColor c = ToQColor(t.color);
        if (c != lastColor) {
            p.setPen(c);
            lastColor = c;
        }
        int al = Qt::AlignVCenter | Qt::TextSingleLine |
                 (t.align == ui::TextAlign::Right ? Qt::AlignRight
                  : t.align == ui::TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft);
        p.drawText(QRectF(t.left, t.top, t.width, t.height), al, QStr(t.text));
    }
    p.restore();
}

namespace {

// The way out to paper: the printer chosen in the set-up dialog, the default printer, or the PDF
// file of KORV_PRINT_TO_PDF. Pages are drawn as they come.
class QtPageOutput : public ui::PageOutput {
public:
    explicit QtPageOutput(View::Impl& v) : view_(v) {}
    ~QtPageOutput() override { Abandon(); }
    bool BeginDoc(ui::PrintJob& job) override {
        Abandon();
        auto printer = MakePrinterImpl(view_);
        if (!printer) throw ui::Error(482, ui::kNoPrinterMessage);
        // The paper of the document (A4, A3...), named when it is a standard size, then its orientation.
        if (job.paperWidth > 0 && job.paperHeight > 0) {
            const QSizeF points(std::min(job.paperWidth, job.paperHeight) / 20.0, std::max(job.paperWidth, job.paperHeight) / 20.0);
            printer->setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
        }
        printer->setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer->setFullPage(true);
        printer->setDocName(QStr(job.name.empty() ? view_.app.Title() : job.name));
        if (job.mode == ui::PrintMode::Dialogs) {
            QPageSetupDialog setup(printer.get(), QApplication::activeWindow());
            if (view_.ExecDialog(setup) != QDialog::Accepted) return false;
        }
        if (job.mode != ui::PrintMode::Default) {
            QPrintDialog dlg(printer.get(), QApplication::activeWindow());
            if (job.pageCount > 0) dlg.setMinMax(1, job.pageCount);
            dlg.setOption(QAbstractPrintDialog::PrintPageRange, job.pageCount > 0);
            if (view_.ExecDialog(dlg) != QDialog::Accepted) return false;
            if (printer->printRange() == QPrinter::PageRange) {
                job.fromPage = std::max(1, printer->fromPage());
                job.toPage = printer->toPage();
            }
        }
        if (!painter_.begin(printer.get())) throw ui::Error(482, "Erreur d'imprimante");
        printer_ = std::move(printer);
        first_ = true;
        return true;
    }
    void PrintPage(const ui::Page& page) override {
        if (!printer_) throw ui::Error(482, "Erreur d'imprimante");
        if (!first_ && !printer_->newPage()) throw ui::Error(482, "Erreur d'imprimante");
        first_ = false;
        double scale = printer_->resolution() / 1440.0;
        QRect paper = printer_->pageLayout().fullRectPixels(printer_->resolution());
        // A page laid for the other orientation is turned to fit the sheet.
        if ((page.width > page.height) != (paper.width() > paper.height())) {
            painter_.save();
            painter_.translate(paper.width(), 0);
            painter_.rotate(90);
            DrawPage(painter_, page, QPointF(0, 0), scale);
            painter_.restore();
        } else {
            DrawPage(painter_, page, QPointF(0, 0), scale);
        }
    }
    void EndDoc() override {
        if (painter_.isActive()) painter_.end();
        printer_.reset();
    }
    void KillDoc() override { Abandon(); }

private:
    void Abandon() {
        if (!printer_) return;
        printer_->abort();
        if (painter_.isActive()) painter_.end();
        if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty())
            QFile::remove(printer_->outputFileName());
        printer_.reset();
    }
    View::Impl& view_;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    bool first_ = true;
};

// Grids on paper, laid on pages by the model, out through the page output.
class QtGridOutput : public ui::GridOutput {
public:
    explicit QtGridOutput(View::Impl& v) : view_(v) {}
    ui::OutputResult PrintSheet(const ui::Grid& g, int) override {
        try {
            view_.app.PrintPages(ui::LayGridPages(g), ui::PrintMode::Default);
        } catch (const std::exception& e) {
            return {e.what()};
        }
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

std::unique_ptr<ui::PageOutput> MakeQtPageOutput(View::Impl& v) { return std::make_unique<QtPageOutput>(v); }
std::unique_ptr<ui::GridOutput> MakeQtGridOutput(View::Impl& v) { return std::make_unique<QtGridOutput>(v); }

}  // namespace qtview
