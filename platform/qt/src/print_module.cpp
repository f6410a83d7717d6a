// The print module (libkorv_qtprint.so): Qt's print support behind the classes of print_module.h.
// Built on its own and loaded by the view when first needed; it holds nothing of the view.
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "print_module.h"

namespace qtview::print {
namespace {

// Puts a QPrinter behind virtual classes whose signatures name no print-support type. Control
// enters at the exported function at the end, whose support object makes printers. A printer's
// dialogs work on the QPrinter it owns, so the page range, printer name and PDF file are read from
// it after a dialog has run. Text crosses as UTF-8, but PDF paths use the local 8-bit encoding.
QString QStr(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Str(const QString& s) { return s.toStdString(); }

class Qt_Printer final : public Printer {
public:
    explicit Qt_Printer(std::unique_ptr<QPrinter> p) : printer_(std::move(p)) {}
    QPagedPaintDevice& Device() override { return *printer_; }
    int Resolution() const override { return printer_->resolution(); }
    void Set_Full_Page() override { printer_->setFullPage(true); }
    void Set_Doc_Name(const std::string& name) override { printer_->setDocName(QStr(name)); }
    // The dialog keeps a bare pointer to the QPrinter, so it must be gone before this object is.
    std::unique_ptr<QDialog> Page_Setup_Dialog(QWidget* parent) override {
        return std::make_unique<QPageSetupDialog>(printer_.get(), parent);
    }
    std::unique_ptr<QDialog> Print_Dialog(QWidget* parent, int pageCount) override {
        auto dialog = std::make_unique<QPrintDialog>(printer_.get(), parent);
        if (pageCount > 0) dialog->setMinMax(1, pageCount);
        // Qt offers a page range by default, so a pageCount of 0 has to switch it off here.
        dialog->setOption(QAbstractPrintDialog::PrintPageRange, pageCount > 0);
        return dialog;
    }
    std::pair<int, int> Page_Range() const override {
        // Other choices, such as a selection, also give {0, 0}; pages 2 to 4 give {2, 4}.
        if (printer_->printRange() != QPrinter::PageRange) return {0, 0};
        return {printer_->fromPage(), printer_->toPage()};
    }
    std::string Printer_Name() const override {
        return printer_->outputFormat() == QPrinter::NativeFormat ? Str(printer_->printerName()) : std::string();
    }
    std::string Pdf_File() const override {
        return printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName().toLocal8Bit().toStdString()
                                                               : std::string();
    }
    void Abort() override { printer_->abort(); }

private:
    std::unique_ptr<QPrinter> printer_;
};

class Qt_Print_Support final : public Print_Support {
public:
    std::unique_ptr<Printer> Make_Printer(const std::string& pdfFile, const std::string& printerName,
                                          int orientation) const override {
        // A PDF file wins: printerName and orientation are then ignored.
        if (!pdfFile.empty()) {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(QString::fromLocal8Bit(pdfFile.c_str()));
            return std::make_unique<Qt_Printer>(std::move(p));
        }
        QPrinterInfo info = printerName.empty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(QStr(printerName));
        // Also null when no name was given and the system has no default printer.
        if (info.isNull()) return nullptr;
        auto p = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        // 0 leaves the printer's own orientation; any other value but 2 means portrait.
        if (orientation) p->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        return std::make_unique<Qt_Printer>(std::move(p));
    }
    std::vector<std::string> Printer_Names() const override {
        std::vector<std::string> names;
        for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(Str(name));
        return names;
    }
};

}  // namespace
}  // namespace qtview::print

// Unmangled and exported so that dlsym finds it; the name must match kPrintModuleEntry.
extern "C" __attribute__((visibility("default"))) const qtview::print::Print_Support* korv_qtprint_v1() {
    // Built on the first call and shared by later ones; callers never delete it.
    static const qtview::print::Qt_Print_Support support;
    return &support;
}
