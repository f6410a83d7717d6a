// The way out to paper: the platform's default printer (no dialog), the one chosen in the set-up
// dialog, or a PDF file named by KORV_PRINT_TO_PDF. Everything printed comes as pages of the model
// (the line printer, grids, reports) and is drawn here, on a printer of the print module
// (print_module.h), loaded the first time it is needed.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cstdlib>

#include "internal.h"
#include "print_module.h"
#include "ui/grid.h"

namespace qtview {

namespace {

// The print module; throws Error(482) saying why when it cannot be loaded.
const print::Print_Support& PrintSupport(View::Impl& v) {
    std::string why;
    const print::Print_Support* support =
        print::Load_Print_Module(v.printModuleFiles.empty() ? print::Print_Module_Files() : v.printModuleFiles, &why);
    if (!support) throw ui::Error(482, why);
    return *support;
}

std::string PdfFile() {
    const char* pdf = std::getenv("KORV_PRINT_TO_PDF");
    return pdf ? pdf : "";
}

// The printer the program prints on: the PDF file of KORV_PRINT_TO_PDF, else the one chosen in the
// set-up dialog, else the platform's default printer. nullptr when there is none.
std::unique_ptr<print::Printer> MakePrinter(View::Impl& v) {
    return PrintSupport(v).Make_Printer(PdfFile(), v.printerName, v.printerOrientation);
}

}  // namespace

void SetPrintModuleFiles(View& view, std::vector<std::string> files) { view.impl().printModuleFiles = std::move(files); }

std::vector<std::string> PrinterNames(View& view) { return PrintSupport(view.impl()).Printer_Names(); }

std::string View::PrintToPdfFile() const { return PdfFile(); }

bool View::PrinterSetupDialog() {
    std::unique_ptr<print::Printer> printer;
    std::string fault = ui::kNoPrinterMessage;
    try {
        printer = MakePrinter(*impl_);
    } catch (const ui::Error& e) {
        fault = e.what();
    }
    if (!printer) {
        {
            ui::App::Box_Shown box(impl_->app);
            impl_->MsgBox(fault, ui::vbExclamation, impl_->app.Title());
        }
        return false;
    }
    std::unique_ptr<QDialog> dlg = printer->Page_Setup_Dialog(QApplication::activeWindow());
    if (impl_->ExecDialog(*dlg) != QDialog::Accepted) return false;
    if (std::string name = printer->Printer_Name(); !name.empty()) impl_->printerName = name;
    impl_->printerOrientation = printer->Device().pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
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
        auto printer = MakePrinter(view_);
        if (!printer) throw ui::Error(482, ui::kNoPrinterMessage);
        QPagedPaintDevice& device = printer->Device();
        // The paper of the document (A4, A3...), named when it is a standard size, then its orientation.
        if (job.paperWidth > 0 && job.paperHeight > 0) {
            const QSizeF points(std::min(job.paperWidth, job.paperHeight) / 20.0, std::max(job.paperWidth, job.paperHeight) / 20.0);
            device.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
        }
        device.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer->Set_Full_Page();
        printer->Set_Doc_Name(job.name.empty() ? view_.app.Title() : job.name);
        if (job.mode == ui::PrintMode::Dialogs) {
            std::unique_ptr<QDialog> setup = printer->Page_Setup_Dialog(QApplication::activeWindow());
            if (view_.ExecDialog(*setup) != QDialog::Accepted) return false;
        }
        if (job.mode != ui::PrintMode::Default) {
            std::unique_ptr<QDialog> dlg = printer->Print_Dialog(QApplication::activeWindow(), job.pageCount);
            if (view_.ExecDialog(*dlg) != QDialog::Accepted) return false;
            if (const auto [from, to] = printer->Page_Range(); from != 0 || to != 0) {
                job.fromPage = std::max(1, from);
                job.toPage = to;
            }
        }
        if (!painter_.begin(&device)) throw ui::Error(482, "Erreur d'imprimante");
        printer_ = std::move(printer);
        first_ = true;
        return true;
    }
    void PrintPage(const ui::Page& page) override {
        if (!printer_) throw ui::Error(482, "Erreur d'imprimante");
        if (!first_ && !printer_->Device().newPage()) throw ui::Error(482, "Erreur d'imprimante");
        first_ = false;
        double scale = printer_->Resolution() / 1440.0;
        QRect paper = printer_->Device().pageLayout().fullRectPixels(printer_->Resolution());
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
        printer_->Abort();
        if (painter_.isActive()) painter_.end();
        if (std::string pdf = printer_->Pdf_File(); !pdf.empty()) QFile::remove(QString::fromLocal8Bit(pdf.c_str()));
        printer_.reset();
    }
    View::Impl& view_;
    std::unique_ptr<print::Printer> printer_;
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
