/*
 * Holds one sheet as sparse cells, column ranges and defined names, and hands them to
 * libxlsxwriter only when saving. The cell setters and the template reader all reach cells through
 * Make, which checks the sheet's bounds and gives a new cell its column's format, so a column
 * range has to be set before the cells meant to take it. Both ways of saving run Write_To on a
 * temporary name in the destination folder, then put the finished file in place by rename or by
 * hard link. Rows and columns count from 1 here and from 0 in the library; Write_To converts.
 */
#include "xlsx/book.h"

#include <unistd.h>
#include "lxw.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

namespace xlsx {

namespace fs = std::filesystem;

// Reads the letters, in either case, as a base-26 number whose digits run from 1 to 26, then the
// rest as the row: "AB10" gives 1 * 26 + 2 = 28, hence {10, 28}.
std::optional<Ref> Parse_Ref(std::string_view a1) {
    std::size_t i = 0;
    int col = 0;
    while (i < a1.size() && std::isalpha(static_cast<unsigned char>(a1[i]))) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(a1[i])) - 'A' + 1);
        // Tested at each letter, so that a long run of letters is refused before col can overflow;
        // 16384 is XFD, a sheet's last column.
        if (col > 16384) return std::nullopt;
        ++i;
    }
    if (i == 0 || i == a1.size()) return std::nullopt;
    int row = 0;
    auto [end, ec] = std::from_chars(a1.data() + i, a1.data() + a1.size(), row);
    // from_chars accepts a minus sign, which row < 1 then turns down; the test on end refuses
    // trailing characters, as in "G2x".
    if (ec != std::errc() || end != a1.data() + a1.size() || row < 1 || row > 1048576) return std::nullopt;
    return Ref{row, col};
}

std::string Column_Name(int col) {
    std::string s;
    // The digits have no zero, hence col - 1 at each step: 28 gives 27 % 26 = 1, "B", then 27 / 26
    // = 1, "A", so "AB". Zero or less gives an empty string.
    for (; col > 0; col = (col - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (col - 1) % 26));
    return s;
}

Book::Cell& Book::Make(int row, int col) {
    if (row < 1 || col < 1 || row > 1048576 || col > 16384)
        throw Error("Cellule hors de la feuille : ligne " + std::to_string(row) + ", colonne " + std::to_string(col) + ".");
    auto [it, added] = cells_.try_emplace(Ref{row, col});
    // A range set later does not reach cells already made. The search passes over ranges without a
    // format: after A:Z in bold, then C with a width alone, a new cell in C is still bold.
    if (added)  // the column's format, the last range that holds it
        for (auto c = columns_.rbegin(); c != columns_.rend(); ++c)
            if (col >= c->first && col <= c->last && c->format) {
                it->second.format = *c->format;
                break;
            }
    return it->second;
}

void Book::Set_Number(int row, int col, double value) {
    Cell& c = Make(row, col);
    c.number = true;
    c.value = value;
    c.text.clear();
    c.hasValue = true;
}

void Book::Set_Text(int row, int col, std::string text) {
    Cell& c = Make(row, col);
    c.number = false;
    c.text = std::move(text);
    c.hasValue = true;
}

// Replaces the whole format, what came from the column included, whereas Set_Fill changes the fill
// alone.
void Book::Set_Format(int row, int col, const Format& f) { Make(row, col).format = f; }

void Book::Set_Fill(int row, int col, std::uint32_t bgr) { Make(row, col).format.fill = bgr; }

void Book::Set_Columns(int first, int last, double width, const std::optional<Format>& f) {
    if (first < 1 || last < first || last > 16384) throw Error("Colonnes hors de la feuille.");
    // Ranges may overlap and stay in the order given, which Make needs to let the last one win.
    columns_.push_back({first, last, width, f});
}

void Book::Define_Name(const std::string& name, Ref at) { names_[name] = at; }

std::optional<Ref> Book::Name(const std::string& name) const {
    auto it = names_.find(name);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

// Creates nothing, unlike the setters: null means no cell was made there, while a cell that only
// received a format comes back with hasValue false.
const Book::Cell* Book::Get(int row, int col) const {
    auto it = cells_.find(Ref{row, col});
    return it == cells_.end() ? nullptr : &it->second;
}

namespace {

// Swaps the outer bytes, the library's colours being 0xRRGGBB: 0x102030 becomes 0x302010.
std::uint32_t Rgb(std::uint32_t bgr) { return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF); }

// Makes one library format per distinct Format, so that cells that look alike share it. The
// library owns these formats and frees them in workbook_close, so an instance serves only while
// its book is open.
class Formats {
public:
    Formats(const detail::Lxw_Api& api, lxw_workbook* b) : lxw(api), book_(b) {}
    lxw_format* Get(const Format& f) {
        if (f == Format{}) return nullptr;
        for (auto& [k, v] : made_)
            if (k == f) return v;
        lxw_format* x = lxw.workbook_add_format(book_);
        if (!f.font.empty()) lxw.format_set_font_name(x, f.font.c_str());
        if (f.size > 0) lxw.format_set_font_size(x, f.size);
        if (f.bold) lxw.format_set_bold(x);
        if (!f.pattern.empty()) lxw.format_set_num_format(x, f.pattern.c_str());
        // 1 is thin and a larger number medium; zero or less sets no border.
        if (f.border > 0) lxw.format_set_border(x, static_cast<std::uint8_t>(f.border == 1 ? LXW_BORDER_THIN : LXW_BORDER_MEDIUM));
        if (f.fill) {
            lxw.format_set_pattern(x, LXW_PATTERN_SOLID);
            lxw.format_set_bg_color(x, static_cast<lxw_color_t>(Rgb(*f.fill)));
        }
        made_.emplace_back(f, x);
        return x;
    }

private:
    const detail::Lxw_Api& lxw;
    lxw_workbook* book_;
    std::vector<std::pair<Format, lxw_format*>> made_;
};

}  // namespace

void Book::Write_To(const fs::path& file) const {
    const std::string failed = "Le classeur " + file.filename().string() + " n'a pas pu être écrit";
    std::string why;
    const detail::Lxw_Api* api = detail::Lxw(&why);
    if (!api) throw Error(failed + " (" + why + ").");
    const detail::Lxw_Api& lxw = *api;
    lxw_workbook* book = lxw.workbook_new(file.c_str());
    if (!book) throw Error(failed + ".");
    lxw_worksheet* ws = lxw.workbook_add_worksheet(book, sheet_.empty() ? nullptr : sheet_.c_str());
    if (!ws) {
        lxw.workbook_close(book);
        throw Error(failed + " : nom de feuille refusé.");
    }
    Formats formats(lxw, book);
    lxw_error err = LXW_NO_ERROR;
    for (const Columns& c : columns_) {
        if (err) break;
        lxw_format* f = c.format ? formats.Get(*c.format) : nullptr;
        err = lxw.worksheet_set_column(ws, static_cast<lxw_col_t>(c.first - 1), static_cast<lxw_col_t>(c.last - 1),
                                   c.width > 0 ? c.width : LXW_DEF_COL_WIDTH, f);
    }
    // The map sorts by row, then column, so the sheet is filled row by row.
    for (const auto& [at, c] : cells_) {
        if (err) break;
        const auto row = static_cast<lxw_row_t>(at.row - 1);
        const auto col = static_cast<lxw_col_t>(at.col - 1);
        lxw_format* f = formats.Get(c.format);
        // A cell without a value is still written, so that its fill or borders appear.
        if (!c.hasValue) err = lxw.worksheet_write_blank(ws, row, col, f);
        else if (c.number) err = lxw.worksheet_write_number(ws, row, col, c.value, f);
        else err = lxw.worksheet_write_string(ws, row, col, c.text.c_str(), f);
    }
    // A formula puts the sheet's name between apostrophes and doubles those inside it: L'usine
    // becomes 'L''usine'.
    std::string quoted = "'";
    for (char ch : sheet_) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    quoted += "'";
    for (const auto& [name, at] : names_) {
        if (err) break;
        // For G2 on a sheet named Plan this gives ='Plan'!$G$2, absolute so that it does not shift
        // with the cell that uses the name.
        const std::string formula = "=" + quoted + "!$" + Column_Name(at.col) + "$" + std::to_string(at.row);
        err = lxw.workbook_define_name(book, name.c_str(), formula.c_str());
    }
    // Reached even after a failed write, because closing is what produces the file and frees the
    // book with its formats. The message prefers the earlier write error to the closing one.
    lxw_error closed = lxw.workbook_close(book);
    if (err || closed) {
        std::error_code ec;
        fs::remove(file, ec);
        throw Error(failed + " (" + lxw.lxw_strerror(err ? err : closed) + ").");
    }
}

void Book::Save(const fs::path& file) const {
    fs::path temp = file;
    // Added to the full path, so the temporary file is in the target's folder and the rename stays
    // within one file system.
    temp += ".korv-tmp";
    Write_To(temp);
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw Error("Le classeur " + file.filename().string() + " n'a pas pu être écrit : le fichier existant ne peut pas être remplacé.");
    }
}

fs::path Book::Save_New(const fs::path& folder, const std::string& stem, const std::string& extension) const {
    // Written whole under a name of its own, then linked under the first free name: the link is
    // refused when the name is taken, so that no earlier file is replaced and no half file seen.
    fs::path temp = folder / ("." + stem + ".korv-tmp-" + std::to_string(::getpid()));
    Write_To(temp);
    // Declared once the file is written, so it cleans up on each way out below, return or throw.
    // After a successful link the data lives on under its new name and only the temporary name
    // goes.
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code ec;
            fs::remove(p, ec);
        }
    } remove{temp};
    // With Plan1 and Plan3 taken, the link fails on 1 and succeeds on 2. Linking straight away,
    // without first testing whether the name exists, leaves no moment in which another program
    // could take it.
    for (int n = 1; n < 100000; ++n) {
        fs::path file = folder / (stem + std::to_string(n) + extension);
        if (::link(temp.c_str(), file.c_str()) == 0) return file;
        // Only a taken name is worth trying the next number; another error ends the search.
        if (errno == EEXIST) continue;
        throw Error("Le classeur ne peut pas être créé dans " + folder.string() + " : " +
                    std::generic_category().message(errno) + ".");
    }
    throw Error("Le classeur ne peut pas être créé dans " + folder.string() + " : trop de fichiers " + stem + ".");
}

namespace {

std::string_view Trim(std::string_view s) {
    // The carriage return is trimmed too, so templates with Windows line ends read the same. The
    // result is a view into s and must not outlive its text.
    std::size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string_view::npos ? std::string_view() : s.substr(b, e - b + 1);
}

// Splits "a, b, key="x, y"" at the commas outside double quotes.
std::vector<std::string> Split(std::string_view s) {
    // The quotes stay in the pieces for Unquote to check and remove. Empty input still gives one
    // empty piece, which is why callers read the first without testing.
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : s) {
        // A doubled quote flips the flag twice, so "a""b, c" stays in one piece.
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            out.emplace_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.emplace_back(Trim(cur));
    return out;
}

// A nullopt tells the template reader that the value is not a quoted text. A doubled quote inside
// stands for one: "a""b" gives a"b.
std::optional<std::string> Unquote(std::string_view v) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        out += v[i];
        if (v[i] == '"' && v[i + 1] == '"') ++i;
    }
    return out;
}

}  // namespace

// Applies each line as it is read, under the section in force. Sections may repeat or come in
// another order, but a cell takes its column's format only from [Columns] lines above it. The
// first unreadable line throws, and the book built so far is dropped.
Book Book::Parse_Template(std::string_view text, const std::string& fileName) {
    Book b;
    std::string section;
    int line = 0;
    auto fail = [&](const std::string& what) -> Error { return Error(fileName + ", ligne " + std::to_string(line) + " : " + what); };
    // True only when stod uses the whole trimmed text, so "12px" is refused; stod throws on empty
    // or out-of-range text, which becomes false.
    auto number = [&](std::string_view v, double& out) {
        std::string t(Trim(v));
        try {
            std::size_t used = 0;
            out = std::stod(t, &used);
            return used == t.size();
        } catch (...) {
            return false;
        }
    };
    // Adds the options to what f already holds: a bold column and a cell with border=1 give a bold
    // cell with a border.
    auto format = [&](const std::vector<std::string>& opts, std::size_t from, Format& f) {
        for (std::size_t i = from; i < opts.size(); ++i) {
            const std::string& o = opts[i];
            auto eq = o.find('=');
            std::string key(Trim(std::string_view(o).substr(0, eq)));
            std::string_view val = eq == std::string::npos ? std::string_view() : Trim(std::string_view(o).substr(eq + 1));
            // Takes no value: bold=1 ends as an unknown option, as does the empty piece after a
            // trailing comma.
            if (key == "bold" && eq == std::string::npos) {
                f.bold = true;
            } else if (key == "font") {
                auto q = Unquote(val);
                if (!q) throw fail("police illisible");
                auto parts = Split(*q);
                f.font = parts[0];
                if (parts.size() > 1 && !number(parts[1], f.size)) throw fail("taille de police illisible");
            } else if (key == "pattern") {
                auto q = Unquote(val);
                if (!q) throw fail("format de nombre illisible");
                f.pattern = *q;
            } else if (key == "border") {
                double d = 0;
                if (!number(val, d)) throw fail("bordure illisible");
                f.border = static_cast<int>(d);
            } else if (key == "fill") {
                std::string v(val);
                if (v.rfind("0x", 0) != 0 && v.rfind("0X", 0) != 0) throw fail("couleur illisible");
                try {
                    std::size_t used = 0;
                    unsigned long c = std::stoul(v.substr(2), &used, 16);
                    if (used != v.size() - 2 || c > 0xFFFFFF) throw fail("couleur illisible");
                    f.fill = static_cast<std::uint32_t>(c);
                } catch (const Error&) {
                    throw;
                } catch (...) {
                    throw fail("couleur illisible");
                }
            } else {
                throw fail("option inconnue « " + key + " »");
            }
        }
    };
    std::size_t pos = 0;
    // The last line sets pos to size + 1, which ends the loop; <= lets empty text pass through
    // once.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++line;
        std::string_view l = Trim(raw);
        if (l.empty() || l.front() == ';') continue;
        if (l.front() == '[') {
            if (l.back() != ']') throw fail("section illisible");
            section = std::string(l.substr(1, l.size() - 2));
            if (section != "Sheet" && section != "Columns" && section != "Cells" && section != "Names")
                throw fail("section inconnue « " + section + " »");
            continue;
        }
        // Only the first '=' splits the line; those of the format options stay in the value.
        auto eq = l.find('=');
        if (eq == std::string_view::npos || section.empty()) throw fail("ligne illisible");
        std::string key(Trim(l.substr(0, eq)));
        std::string_view value = Trim(l.substr(eq + 1));
        if (section == "Sheet") {
            if (key != "Name" || value.empty()) throw fail("clé inconnue « " + key + " »");
            b.sheet_ = std::string(value);
        } else if (section == "Names") {
            auto r = Parse_Ref(value);
            if (!r || key.empty()) throw fail("nom ou cellule illisible");
            b.names_[key] = *r;
        } else if (section == "Columns") {
            auto colon = key.find(':');
            // The added "1" makes a column name readable by Parse_Ref: G:CZ is read as G1 and CZ1,
            // columns 7 and 104.
            auto first = Parse_Ref(key.substr(0, colon) + "1");
            auto last = colon == std::string::npos ? first : Parse_Ref(key.substr(colon + 1) + "1");
            if (!first || !last || last->col < first->col) throw fail("colonnes illisibles");
            auto opts = Split(value);
            double width = 0;
            if (!number(opts[0], width)) throw fail("largeur illisible");
            Format f;
            format(opts, 1, f);
            // Without options the range gets nullopt and not a default Format, so Make can go on
            // to an earlier range that has one.
            b.Set_Columns(first->col, last->col, width, opts.size() > 1 ? std::optional<Format>(f) : std::nullopt);
        } else {
            auto r = Parse_Ref(key);
            if (!r) throw fail("cellule illisible « " + key + " »");
            auto opts = Split(value);
            Cell& c = b.Make(r->row, r->col);
            // An empty first piece, as in B2 = , bold, leaves a new cell with a format and no
            // value.
            if (auto t = Unquote(opts[0])) {
                c.text = *t;
                c.hasValue = true;
            } else if (!opts[0].empty()) {
                if (!number(opts[0], c.value)) throw fail("valeur illisible");
                c.number = c.hasValue = true;
            }
            format(opts, 1, c.format);
        }
    }
    return b;
}

Book Book::Load_Template(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("Le modèle de classeur " + file.string() + " ne peut pas être lu.");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Error("Le modèle de classeur " + file.string() + " ne peut pas être lu.");
    return Parse_Template(text, file.filename().string());
}

}  // namespace xlsx
