// The report engine: report templates of our own text format, their tables, formulas and
// selection, read through the database layer and laid out in pages of the window model.
//
// A template is UTF-8 text in sections, like a settings file. Blank lines and lines starting
// with ';' are ignored. Names of tables and fields are matched as written in [Tables].
//
//   [Report]
//   Paper = A4                      ; A4 or A3
//   Orientation = Landscape         ; Portrait or Landscape
//   Margins = 567, 567, 567, 567    ; left, top, right, bottom (twips)
//   Font = Arial, 9                 ; default font of the objects: name, size[, bold][, italic]
//   Title = Historique des temps    ; the document's name
//
//   [Tables]                        ; alias = source table, in request order (first table first)
//   TMP_HTMPS = TMP_HTMPS
//   TSEC = TSEC
//
//   [Links]                         ; Left|Inner [Optional] T1.F1 = T2.F2 (T2 joined to what is before it)
//   Left TMP_HTMPS.THEU_CodSec = TSEC.TSEC_CodSec
//   Left Optional TMP_HTMPS.THEU_NumAff = TAFF.TAFF_NumAff   ; left out when TAFF has no location
//
//   [Formulas]                      ; name = formula text to the end of the line, in request order
//   Titre = "Historique"
//   Total = {TMP_HTMPS.THEU_NbrHRea} * 2
//
//   [Selection]                     ; one formula: the rows for which it is true
//   {TMP_HTMPS.THEU_NbrHRea} > 0
//
//   [Sort]                          ; fields or formulas, one a line, ascending
//   {TMP_HTMPS.THEU_Date}
//
//   [Group1]                        ; group 1 (outermost) on a field or a formula; Group2 inside it...
//   {TMP_HTMPS.THEU_CodOpe}
//
//   [PageHeader] [ReportHeader] [Group1Header] [Detail] [Group1Footer] [ReportFooter] [PageFooter]
//   Height = 600                    ; fixed height of the band, twips
//   Repeat = Yes                    ; group headers: drawn again at the top of a page that continues the group
//   Text  0 0 4000 300 "Historique des temps" font="Arial,14,bold" align=center
//   Field 0 300 1200 250 {TMP_HTMPS.THEU_Date} pattern="dd/mm/yyyy"
//   Field 1300 300 900 250 {@Total} pattern="0.00" align=right
//   Sum   2300 300 900 250 {TMP_HTMPS.THEU_NbrHRea} pattern="0.00" align=right  ; group footers, report footer
//   Count 3300 300 900 250 {TMP_HTMPS.THEU_Date}
//   Line  0 580 15000 580 width=15
//   Box   0 0 15000 600 width=15 fill=0xEEEEEE
//
// Objects: left, top, width, height in twips inside the band; options font="name,size[,bold][,italic]",
// align=left|right|center, pattern="..." (numbers "0.00", "# ##0.00"; dates "dd/mm/yyyy", "dddd"
// for the day's name), width= (lines and boxes), fill=0xBBGGRR (boxes). A Sum or Count adds over
// the group of its footer band (the report in the report footer), Null values skipped.
//
// Formulas: 'text' and "text" (the delimiter doubled inside), numbers, date(y,m,d), {T.F},
// {@Name}, + - * / (a date plus days), = <> < <= > >=, and or not, & (joins as text),
// if c then a else b, ToNumber(x), ToText(x[, pattern]), IsNull(x), Trim(x), PageNumber,
// TotalPageCount, CurrentDate, True, False. Null counts as 0 or "" and prints empty; x / 0 gives
// Null. Anything else is refused by name. A formula may not name itself, directly or through others.
// Texts compare, sort and break groups in the database's text order (db::CompareText: letter case
// set aside, accents kept), as the rows the query orders do.
//
// A reader error (ReportError) names the file, the line and the fault; a formula that fails while
// the data is read or laid out names the file, the formula and its line.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/db.h"
#include "ui/page.h"

namespace report {

// A refusal of the engine: the description is shown as it stands.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the caller provides: number and date formats of the system, and the translation.
struct Formatting {
    // A number with a pattern ("" the default: two decimals), with the system's decimal separator.
    std::function<std::string(double, std::string_view)> number;
    // Day names ("dddd" in a date pattern) and month names pass through it; identity when empty.
    // Dates are written by the engine: dd, d, mm, m, yyyy, yy, dddd, anything else as it stands.
    std::function<std::string(std::string_view)> trad;
    db::Date today;                                      // CurrentDate
};
// Plain formats: "." decimal separator, dd/mm/yyyy, no translation.
Formatting PlainFormatting();

// A value of a formula: Null, a number, a text, a date or a Boolean.
struct FValue {
    enum class Kind { Null, Number, Text, Date, Bool } kind = Kind::Null;
    double num = 0;  // number, date serial (days), Boolean 0/1
    std::string text;
    static FValue Number(double d) { return {Kind::Number, d, {}}; }
    static FValue Text(std::string s) { return {Kind::Text, 0, std::move(s)}; }
    static FValue DateOf(double days) { return {Kind::Date, days, {}}; }
    static FValue Bool(bool b) { return {Kind::Bool, b ? 1.0 : 0.0, {}}; }
    bool IsNull() const { return kind == Kind::Null; }
};

// A parsed formula. Parse errors and unknown names throw ReportError.
class Formula;

// A text object of the template, for the viewer's translation of texts.
struct TextObject {
    std::string text;
    ui::Font font;
};

class Report {
public:
    // Reads a template. Throws ReportError("<file>, ligne <n> : <fault>").
    static Report Load(const std::filesystem::path& file);
    static Report Parse(std::string_view text, const std::string& fileName = "modèle");
    Report(Report&&) noexcept;
    Report& operator=(Report&&) noexcept;
    ~Report();

    // Tables, by position from 1 in request order: alias (the name requests use) and location.
    int TableCount() const;
    const std::string& TableName(int i) const;
    void SetTableLocation(int i, const std::string& path);
    const std::string& TableLocation(int i) const;

    // Formulas, by position from 1: name as requests give it ("{@Name}") and text.
    int FormulaCount() const;
    std::string FormulaName(int i) const;
    const std::string& FormulaText(int i) const;
    void SetFormulaText(int i, const std::string& text);  // throws when it does not parse

    // Record selection and added sort fields (table position from 1, field name as the table has it).
    const std::string& SelectionFormula() const;
    void SetSelectionFormula(const std::string& text);  // throws when it does not parse
    void AddSortField(int table, const std::string& field);

    // Text objects of every band, in band order, for translation (text and font may be changed).
    std::vector<TextObject*> TextObjects();

    // Reads the data and lays it out: a document whose pages are made when asked for. Throws
    // ReportError or db::Error (a used table without location, a file that cannot be opened...).
    std::shared_ptr<ui::PageSource> Run(const Formatting& fmt) const;

    // Database fields of a table (names as stored), read from its location; empty when unknown.
    std::vector<std::string> TableFields(int i) const;

    struct Impl;

private:
    explicit Report(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Evaluates a formula text alone (no tables), for tests and simple uses: fields are refused.
FValue Evaluate(std::string_view formula, const Formatting& fmt = PlainFormatting());
// The text a value prints as.
std::string Print(const FValue& v, std::string_view pattern, const Formatting& fmt);

}  // namespace report
