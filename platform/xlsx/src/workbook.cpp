/*
 * Exports a ui::Grid to a one-sheet workbook through the functions Lxw() supplies. Write_Grid
 * opens a temporary file beside the target, writes the header and then the visible rows in a
 * single pass, and renames the file once the library has closed it without error. The helpers
 * before it turn the text shown in the grid back into dates and numbers; text they refuse is
 * written as it stands. Failures come back as a message in the result.
 */
#include "xlsx/workbook.h"

#include "lxw.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "db/db.h"

namespace xlsx {

namespace {

// A cell's text as the grid shows a date ("dd/mm/yyyy", a time may follow), as a serial day.
bool Date_Serial(const std::string& text, double& serial) {
    int d = 0, m = 0, y = 0, hh = 0, mm = 0, ss = 0, used = 0;
    // used holds the date's length until a complete time overwrites it: 10 for "05/03/2024", 19
    // for "05/03/2024 14:30:00", the whole text both times. "05/03/2024 14:30" never reaches the
    // second %n, so 10 is compared with 16 and the text refused.
    int n = std::sscanf(text.c_str(), "%d/%d/%d%n %d:%d:%d%n", &d, &m, &y, &used, &hh, &mm, &ss, &used);
    if (n < 3 || static_cast<std::size_t>(used) != text.size() || !db::Date::IsValidYmd(y, m, d)) return false;
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return false;
    serial = db::Date::FromYmdHms(y, m, d, hh, mm, ss).Serial();
    return true;
}

// A cell's text as a number: either decimal separator, blanks around, nothing else.
bool Number(const std::string& text, double& value) {
    // Spaces are dropped wherever they stand and commas become points: "1 234,5" is read as
    // 1234.5. "1.234,5" becomes "1.234.5", where stod stops early, and is refused.
    std::string t;
    for (char c : text)
        if (c != ' ') t += c == ',' ? '.' : c;
    if (t.empty()) return false;
    std::size_t used = 0;
    try {
        value = std::stod(t, &used);
    } catch (...) {
        return false;
    }
    return used == t.size();
}

bool Is_Number_Type(int type) {
    namespace c = ui::cell;
    return type == c::Float || type == c::Integer || type == c::Number || type == c::Currency || type == c::Percent;
}

}  // namespace

ui::OutputResult Write_Grid(const ui::Grid& grid, const std::string& file, const std::string& sheet) {
    namespace fs = std::filesystem;
    const std::string failed = "Le fichier Excel " + file + " n'a pas pu être écrit";
    fs::path target(file);
    fs::path temp = target;
    temp += ".korv-tmp";
    std::string why;
    const detail::Lxw_Api* api = detail::Lxw(&why);
    if (!api) return {failed + " (" + why + ")."};
    const detail::Lxw_Api& lxw = *api;
    lxw_workbook_options options{};
    // In this mode a row cannot be revisited once a later one is begun, so the header goes first
    // and the rows follow in order.
    options.constant_memory = LXW_TRUE;  // rows go out as they are written
    lxw_workbook* book = lxw.workbook_new_opt(temp.c_str(), &options);
    if (!book) return {failed + "."};
    std::error_code ec;
    lxw_worksheet* ws = lxw.workbook_add_worksheet(book, sheet.empty() ? nullptr : sheet.c_str());
    if (!ws) {
        // Closing frees the book and can itself write the file, so the removal comes after it.
        lxw.workbook_close(book);
        fs::remove(temp, ec);
        return {failed + " : nom de feuille refusé."};
    }
    lxw_format* header = lxw.workbook_add_format(book);
    lxw.format_set_bold(header);
    lxw_format* date = lxw.workbook_add_format(book);
    lxw.format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = lxw.workbook_add_format(book);
    lxw.format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");

    // Maps sheet columns to grid columns: with column 2 of 3 hidden it holds 1 and 3, which go to
    // sheet columns 0 and 1 without a gap.
    std::vector<int> cols;
    for (int c = 1; c <= grid.MaxCols(); ++c)
        if (!grid.IsColHidden(c)) cols.push_back(c);
    lxw_error err = LXW_NO_ERROR;
    for (std::size_t k = 0; k < cols.size() && !err; ++k) {
        const std::string h = grid.Text(cols[k], 0);
        if (!h.empty()) err = lxw.worksheet_write_string(ws, 0, static_cast<lxw_col_t>(k), h.c_str(), header);
        double units = grid.ColWidth(cols[k]);
        if (!err && units > 0) lxw.worksheet_set_column(ws, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k), units, nullptr);
    }
    // Advances only for rows that are shown, so hidden ones leave no gap either.
    lxw_row_t out = 1;
    for (int r = 1; r <= grid.MaxRows() && !err; ++r) {
        if (grid.IsRowHidden(r)) continue;
        for (std::size_t k = 0; k < cols.size() && !err; ++k) {
            const int c = cols[k];
            const std::string text = grid.Text(c, r);
            // An empty check box therefore gives no cell, not a false one.
            if (text.empty()) continue;
            const auto col = static_cast<lxw_col_t>(k);
            const int type = grid.Format(c, r).type;
            double v = 0;
            // A serial without a fraction gets the date format, so a time of 00:00:00 is not
            // displayed. A date or number that cannot be read falls through to the text branch.
            if (type == ui::cell::Date && Date_Serial(text, v))
                err = lxw.worksheet_write_number(ws, out, col, v, v == static_cast<long long>(v) ? date : dateTime);
            else if (type == ui::cell::CheckBox)
                err = lxw.worksheet_write_boolean(ws, out, col, text != "0", nullptr);
            else if (Is_Number_Type(type) && Number(text, v))
                err = lxw.worksheet_write_number(ws, out, col, v, nullptr);
            else
                err = lxw.worksheet_write_string(ws, out, col, text.c_str(), nullptr);
        }
        ++out;
    }
    // Done even after an error, to free the book; the rename needs the file complete.
    lxw_error closed = lxw.workbook_close(book);
    if (err || closed) {
        fs::remove(temp, ec);
        return {failed + "."};
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return {failed + " : le fichier existant ne peut pas être remplacé."};
    }
    return {};
}

ui::OutputResult Workbook_Output::PrintSheet(const ui::Grid&, int) {
    return {"Aucune imprimante n'est installée."};
}

ui::OutputResult Workbook_Output::ExportToExcel(const ui::Grid& grid, const std::string& file,
                                                const std::string& sheet, const std::string&) {
    return Write_Grid(grid, file, sheet);
}

}  // namespace xlsx
