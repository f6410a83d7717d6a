// The report request: what a print hands to the report viewer (the template, the databases of its
// tables, formula texts, the print mode), and how the viewer applies it to a template.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "report/report.h"

namespace reports {

struct Report_Request_Block {
    std::string Report_File;                        // relative to the program folder
    std::array<std::string, 7> Report_Db_Paths;     // 1..6
    std::array<std::string, 7> Report_Table_Names;  // 1..6
    std::string Report_Selection_Formula;
    std::array<std::string, 7> Report_Sort_Fields;  // 0..6, the viewer reads 1..6
    std::array<std::string, 61> Report_Formula_Texts;  // 1..60
    std::int16_t Report_Print_Mode = 0;             // 0 preview, 1 print, 2 print after the dialogs
    std::array<std::string, 61> Report_Formula_Names;  // 1..60, as "{@Name}"

    // Empties everything but the print mode (the viewer does so when it closes).
    void Clear();
};

// The program-wide request.
Report_Request_Block& Report_Request();

// The translation the viewer applies: none when trad is empty.
struct Report_Translation {
    std::function<std::string(std::string_view)> trad;
    std::string font;  // Translation_Font
    int charset = 0;   // Translation_Charset
};

// The literals between double quotes of a formula text, as the viewer scans them: each loses its
// leading blanks and keeps its trailing ones; an unclosed quote ends the scan.
std::vector<std::string> Formula_Literals(std::string_view formula);

// A formula text with each translated literal replaced inside its own quotes only, any '"' of the
// translation doubled; the text outside the literals is left as it stands.
std::string Translate_Formula(const std::string& formula, const std::function<std::string(std::string_view)>& trad);

// Opens the request's template in the program folder (its name found without regard to letter
// case) and applies texts, translation, table locations, formulas, selection and sort. Throws
// report::ReportError or db::Error with the description to show.
report::Report Open_Requested_Report(const Report_Request_Block& request, const std::string& programFolder,
                                     const Report_Translation& translation);

}  // namespace reports
