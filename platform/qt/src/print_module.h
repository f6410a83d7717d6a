// Qt's print support (printers, the page set-up and print dialogs, the PDF writer) lives in a module
// of its own, libkorv_qtprint.so, that the view loads the first time something prints, opens a
// print dialog or lists the printers: the programs are not linked with libQt6PrintSupport, so that
// a start-up that prints nothing does not pay for loading it. The module and the view speak through
// the classes below, of standard, QtGui and QtWidgets types only: no type of the print support
// crosses over. The module exports one function, kPrintModuleEntry, giving its Print_Support.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QDialog;
class QPagedPaintDevice;
class QWidget;

namespace qtview::print {

// A printer being set up and printed on (a QPrinter inside the module).
class Printer {
public:
    virtual ~Printer() = default;
    // The page size, orientation and layout are set on it and read from it; a painter begins on it.
    virtual QPagedPaintDevice& Device() = 0;
    virtual int Resolution() const = 0;  // dots per inch
    // Drawing from the paper's corner rather than from inside the printer's margins.
    virtual void Set_Full_Page() = 0;
    virtual void Set_Doc_Name(const std::string& name) = 0;
    // The page set-up dialog, and the print dialog offering pages 1 to pageCount (none: 0), on this
    // printer; the caller runs them.
    virtual std::unique_ptr<QDialog> Page_Setup_Dialog(QWidget* parent) = 0;
    virtual std::unique_ptr<QDialog> Print_Dialog(QWidget* parent, int pageCount) = 0;
    // The pages chosen in the print dialog, from 1; {0, 0} when it was all of them.
    virtual std::pair<int, int> Page_Range() const = 0;
    // The printer's name (the one chosen in a dialog), empty when it writes a PDF file.
    virtual std::string Printer_Name() const = 0;
    // The PDF file written (in the system's encoding of file names), empty when it prints on a printer.
    virtual std::string Pdf_File() const = 0;
    // Abandons the document begun: nothing of it goes to the printer.
    virtual void Abort() = 0;
};

class Print_Support {
public:
    // The PDF file pdfFile (in the system's encoding of file names) when not empty, else the printer named (empty: the platform's default
    // printer) with orientation 1 portrait, 2 landscape, 0 its own. nullptr when there is no such
    // printer.
    virtual std::unique_ptr<Printer> Make_Printer(const std::string& pdfFile, const std::string& printerName,
                                                  int orientation) const = 0;
    // The names of the printers installed.
    virtual std::vector<std::string> Printer_Names() const = 0;

protected:
    ~Print_Support() = default;
};

// The module's entry: extern "C" const Print_Support* korv_qtprint_v1(). Its name changes with
// the classes above, so that a module left from an older build is refused rather than misread.
inline constexpr const char* kPrintModuleEntry = "korv_qtprint_v1";
using Print_Module_Entry = const Print_Support* (*)();

// The module loaded (the first time) from the first of `files` that exists; nullptr, with why in
// *why (French), when none exists or the one found cannot be loaded.
const Print_Support* Load_Print_Module(const std::vector<std::string>& files, std::string* why);
// Where the module is looked for: beside the program, then where the build made it.
std::vector<std::string> Print_Module_Files();

}  // namespace qtview::print
