/*
 * Holds one shared request block describing a report to print and turns such a block into a loaded
 * report. Open_Requested_Report loads the file, translates its texts, then applies table paths,
 * formula texts, the selection formula and sort fields. Translation runs first, so formula texts
 * given by the request go in as written, without passing through the translator. Slots count from
 * 1, and an empty path, text or field means the report keeps what it has.
 */
#include "reports/report_request.h"

#include <algorithm>
#include <filesystem>

#include "db/db.h"

namespace reports {

// Element 0 of the arrays is left alone, since the slots in use start at 1.
void Report_Request_Block::Clear() {
    Report_File.clear();
    Report_Selection_Formula.clear();
    for (int i = 1; i <= 6; ++i) {
        Report_Db_Paths[static_cast<size_t>(i)].clear();
        Report_Table_Names[static_cast<size_t>(i)].clear();
        Report_Sort_Fields[static_cast<size_t>(i)].clear();
    }
    for (int i = 1; i <= 60; ++i) {
        Report_Formula_Texts[static_cast<size_t>(i)].clear();
        Report_Formula_Names[static_cast<size_t>(i)].clear();
    }
}

// Built on the first call and shared by the whole program. Values stay from one report to the next
// until they are overwritten or Clear() is called.
Report_Request_Block& Report_Request() {
    static Report_Request_Block block;
    return block;
}

namespace {

// Trims spaces but not tabs. The result points into the caller's text, which must outlive it.
std::string_view TrimView(std::string_view s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string_view() : s.substr(b, e - b + 1);
}

}  // namespace

// Each turn skips to an opening quote, trims, and takes what stands before the next quote. Leading
// spaces of a literal are dropped and trailing ones kept: `" a " + "b"` gives `a ` and `b`. A
// literal with no closing quote is not returned.
std::vector<std::string> Formula_Literals(std::string_view formula) {
    std::vector<std::string> out;
    std::string_view r = TrimView(formula);
    while (!r.empty()) {
        size_t q = r.find('"');
        if (q == std::string_view::npos) break;
        r = TrimView(r.substr(q + 1));
        size_t e = r.find('"');
        if (e == std::string_view::npos) break;
        out.emplace_back(r.substr(0, e));
        r = TrimView(r.substr(e + 1));
    }
    return out;
}

// `"Say ""hi"""` reaches trad as `Say "hi"`, and quotes in the answer are doubled again on the way
// out. Text outside the literals is copied unchanged.
std::string Translate_Formula(const std::string& formula, const std::function<std::string(std::string_view)>& trad) {
    // Walk the literals as the formula language reads them ("" inside one belongs to it).
    std::string out;
    size_t i = 0;
    while (i < formula.size()) {
        char c = formula[i];
        if (c == '\'') {  // apostrophe literals are copied as they stand
            size_t j = i + 1;
            while (j < formula.size()) {
                if (formula[j] == '\'' && j + 1 < formula.size() && formula[j + 1] == '\'') j += 2;
                else if (formula[j] == '\'') break;
                else ++j;
            }
            // Without a closing apostrophe j stops at the size, so j + 1 would pass the end: for
            // `'ab`, j is 3 and end stays 3.
            size_t end = std::min(formula.size(), j + 1);
            out.append(formula, i, end - i);
            i = end;
            continue;
        }
        if (c != '"') {
            out += c;
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::string literal;
        bool closed = false;
        while (j < formula.size()) {
            if (formula[j] == '"') {
                if (j + 1 < formula.size() && formula[j + 1] == '"') {
                    literal += '"';
                    j += 2;
                    continue;
                }
                closed = true;
                break;
            }
            literal += formula[j++];
        }
        if (!closed) {  // an unclosed literal is left alone
            out.append(formula, i, std::string::npos);
            break;
        }
        // An empty literal is written back as "" without asking trad.
        std::string translated = literal.empty() ? literal : trad(literal);
        out += '"';
        for (char t : translated) {
            out += t;
            if (t == '"') out += '"';
        }
        out += '"';
        i = j + 1;
    }
    return out;
}

report::Report Open_Requested_Report(const Report_Request_Block& q, const std::string& programFolder,
                                     const Report_Translation& tr) {
    std::filesystem::path wanted = std::filesystem::path(programFolder) / q.Report_File;
    // The lookup ignores letter case. When nothing matches, Load still gets the wanted path and
    // deals with the absence itself.
    auto found = db::ResolveFileNoCase(wanted);
    report::Report rpt = report::Report::Load(found ? *found : wanted);
    // Texts: the translation's font when a language is chosen, then each text through TRAD.
    if (tr.trad) {
        for (report::TextObject* t : rpt.TextObjects()) {
            t->font.Name = tr.font;
            t->font.Charset = tr.charset;
            t->text = tr.trad(t->text);
        }
        for (int i = 1; i <= rpt.FormulaCount(); ++i) {
            const std::string& text = rpt.FormulaText(i);
            if (text.find('"') == std::string::npos) continue;
            std::string changed = Translate_Formula(text, tr.trad);
            if (changed != text) rpt.SetFormulaText(i, changed);
        }
    }
    // Tables: by name (every table of that name, exact case) or by position.
    for (int i = 1; i <= 6; ++i) {
        const std::string& path = q.Report_Db_Paths[static_cast<size_t>(i)];
        if (path.empty()) continue;
        const std::string& name = q.Report_Table_Names[static_cast<size_t>(i)];
        if (!name.empty()) {
            for (int t = 1; t <= rpt.TableCount(); ++t)
                if (rpt.TableName(t) == name) rpt.SetTableLocation(t, path);
        } else if (rpt.TableCount() >= i) {
            // The slot number is the table number here: slot 3 has no effect on a report with two
            // tables.
            rpt.SetTableLocation(i, path);
        }
    }
    // Formulas: by name (the first of that name) or by position.
    for (int i = 1; i <= 60; ++i) {
        const std::string& text = q.Report_Formula_Texts[static_cast<size_t>(i)];
        if (text.empty()) continue;
        const std::string& name = q.Report_Formula_Names[static_cast<size_t>(i)];
        if (!name.empty()) {
            for (int f = 1; f <= rpt.FormulaCount(); ++f)
                if (rpt.FormulaName(f) == name) {
                    rpt.SetFormulaText(f, text);
                    break;
                }
        } else if (rpt.FormulaCount() >= i) {
            rpt.SetFormulaText(i, text);
        }
    }
    if (!q.Report_Selection_Formula.empty()) rpt.SetSelectionFormula(q.Report_Selection_Formula);
    // Sort: in each table, the first field of that name, letter case ignored.
    for (int i = 1; i <= 6; ++i) {
        const std::string& field = q.Report_Sort_Fields[static_cast<size_t>(i)];
        if (field.empty()) continue;
        for (int t = 1; t <= rpt.TableCount(); ++t)
            for (const std::string& f : rpt.TableFields(t))
                if (f.size() == field.size() && std::equal(f.begin(), f.end(), field.begin(), [](char a, char b) {
                        // The lengths were compared first, so std::equal stays inside both texts.
                        // The casts are needed because tolower is undefined for negative char
                        // values.
                        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    })) {
                    // The report's own spelling is used, not the request's. The break ends the
                    // search in this table only: a field found in two tables adds two sort fields.
                    rpt.AddSortField(t, f);
                    break;
                }
    }
    return rpt;
}

}  // namespace reports
