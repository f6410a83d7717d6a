// Templates read, data read through the database layer into a compact row store, and the layout:
// one pass keeps, for every page, where to start again (the band cursor and the running sums), so
// a page is made only when it is shown or printed.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <span>
#include <sstream>
#include <unordered_map>

#include "formula.h"

namespace report {

using namespace detail;

namespace {

// Lengths are compared first, so std::equal never runs past b. The bytes go through unsigned char
// because std::tolower is undefined for negative values, which a plain char can hold.
bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
// The set holds '\r' so that lines of a file with CR LF ends lose the CR that std::getline leaves.
// A text of blanks alone gives an empty string; without that test, substr would throw on npos.
std::string TrimBlanks(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// Where a band can be drawn. Only the two group kinds carry a level; the others keep level 0,
// which FindBand relies on.
enum class BandKind { PageHeader, ReportHeader, GroupHeader, Detail, GroupFooter, ReportFooter, PageFooter };

// One thing to draw in a band. A single struct serves all six kinds, so which fields count depends
// on kind. It can be moved but not copied, since expr owns its tree; Run therefore copies it field
// by field.
struct Object {
    enum class Kind { Text, Field, Sum, Count, Line, Box } kind = Kind::Text;
    double left = 0, top = 0, width = 0, height = 0;
    TextObject text;                   // Text: its text and font; others: font
    // Null for Text, Line and Box. Code that walks all objects has to test it first, as Run does.
    std::unique_ptr<Node> expr;        // Field, Sum, Count
    std::string source;                // the expression as written
    ui::TextAlign align = ui::TextAlign::Left;
    std::string pattern;
    double thickness = 15;
    std::optional<ui::Color> fill;
    // Index into State::sums and State::counts, given out one by one by ObjectLine; -1 when the
    // object adds nothing up.
    int accumulator = -1;              // Sum, Count
    int line = 0;                      // in the template
};

// A horizontal strip of the report. Its height decides the page breaks; its objects are placed
// relative to its top and to the left margin and are not checked against that height.
struct Band {
    BandKind kind = BandKind::Detail;
    // 0 for every band that belongs to no group.
    int level = 0;  // groups: 1 outermost
    double height = 0;
    bool repeat = false;  // a group header: drawn again at the top of a page that continues its group
    std::vector<Object> objects;
};

struct Table {
    // alias is the name used in the template, source the table's name in its database, and
    // location the database's path, which stays empty until SetTableLocation gives it.
    std::string alias, source, location;
};
// A join of one table to an earlier one. LinkLine keeps leftTable below rightTable and lets a
// table be the right side once at most, so the links form a tree with table 0 at its root.
struct Link {
    // optional goes with a left join only: when the right table has no location, it is left out of
    // the query and its fields are Null, where another table in use would stop the run.
    bool inner = false, optional = false;
    int leftTable = 0, rightTable = 0;
    std::string leftField, rightField;
};
// A named formula. Its tree is null between the first and the second pass of Reader::Read, and a
// null tree evaluates to Null.
struct FormulaDef {
    std::string name, text;
    std::unique_ptr<Node> tree;
    int line = 0;  // in the template; 0 when the request gave the text
};

// Gathers the formulas this tree names directly, in the order met and with repeats. It does not go
// into the formulas named; SelfNaming does that.
void NamedFormulas(const Node& n, std::vector<int>& out) {
    if (n.op == Node::Op::FormulaRef) out.push_back(n.index);
    for (const auto& k : n.kids) NamedFormulas(*k, out);
}

// Row store: per column a kind byte and eight bytes (a double, or a text's place in the column's
// pool), in blocks of a fixed number of rows, so that the store grows by a block at a time and
// never holds twice its rows while it grows. Repeated texts are kept once.
class RowStore {
public:
    enum : std::uint8_t { Null = 0, Num = 1, Txt = 2, Dat = 3, Boo = 4 };
    // Row r lies in block r / 16384 at place r % 16384. Append, PopBack, Get and Reorder all count
    // on this split.
    static constexpr size_t kBlockRows = 16384;
    explicit RowStore(size_t columns = 0) : cols_(columns) {}
    size_t Rows() const { return rows_; }
    size_t Columns() const { return cols_.size(); }
    // vals must hold at least one value per column. The row is written at rows_ and counted last,
    // so Put always works in the last block.
    void Append(std::span<const db::Value> vals) {
        // Zero when the last block is full or none exists yet: row 16384 gives 0, and each column
        // gets its second block.
        const size_t at = rows_ % kBlockRows;
        if (at == 0)
            for (auto& c : cols_) c.blocks.push_back(std::unique_ptr<Block>(new Block));
        for (size_t c = 0; c < cols_.size(); ++c) Put(cols_[c], at, vals[c]);
        ++rows_;
    }
    // Takes back the row appended last (a row the selection leaves out), its new texts with it.
    void PopBack() {
        // Put keeps what is needed to undo one row only, so this is meant to follow the Append it
        // undoes.
        --rows_;
        for (auto& c : cols_) {
            if (c.added) {
                // The hash is erased only if this row entered it. Otherwise the entry belongs to
                // an earlier text with the same hash, which is still in use.
                if (c.addedSeen) c.seen.erase(c.addedHash);
                // A new text was put at the end of the pool, so cutting the pool back to its
                // former size removes just that text.
                c.pool.resize(c.poolBefore);
                c.added = false;
            }
            // rows_ is already lowered: going from 16385 to 16384 gives 0, which means the row
            // taken back was alone in its block, and the block goes too.
            if (rows_ % kBlockRows == 0) c.blocks.pop_back();
        }
    }
    // Builds the value from the kind byte and the eight data bytes. row and col are not checked,
    // so callers keep them in range and deal with column -1 themselves.
    FValue Get(size_t row, int col) const {
        const Column& c = cols_[static_cast<size_t>(col)];
        const Block& b = *c.blocks[row / kBlockRows];
        const size_t at = row % kBlockRows;
        double d = b.data[at];
        switch (b.kind[at]) {
        case Num: return FValue::Number(d);
        case Dat: return FValue::DateOf(d);
        case Boo: return FValue::Bool(d != 0);
        case Txt: {
            std::uint64_t bits;
            // For a text the eight bytes are not a number but a bit pattern. memcpy takes them
            // over unchanged, where a cast would convert the value.
            std::memcpy(&bits, &d, sizeof bits);
            // The upper 32 bits are the start in the pool, the lower 32 the length: a text of 3
            // bytes at place 10 is stored as (10 << 32) | 3. The result is a copy.
            return FValue::Text(c.pool.substr(bits >> 32, bits & 0xFFFFFFFF));
        }
        // Null, whose data bytes mean nothing.
        default: return FValue{};
        }
    }
    // Puts the rows in the order given (order[i]: the row that comes i-th), a column at a time.
    void Reorder(const std::vector<std::uint32_t>& order) {
        // New blocks are built beside the old ones for one column, then replace them, so at most
        // one column exists twice at a time. After this PopBack must not be called, because the
        // row appended last may have moved.
        for (auto& c : cols_) {
            std::vector<std::unique_ptr<Block>> blocks;
            for (size_t i = 0; i < order.size(); ++i) {
                if (i % kBlockRows == 0) blocks.push_back(std::unique_ptr<Block>(new Block));
                // Only the cell moves. A text cell carries its place in the pool, so the pool can
                // stay as it is.
                const Block& from = *c.blocks[order[i] / kBlockRows];
                blocks.back()->kind[i % kBlockRows] = from.kind[order[i] % kBlockRows];
                blocks.back()->data[i % kBlockRows] = from.data[order[i] % kBlockRows];
            }
            c.blocks = std::move(blocks);
        }
    }

private:
    // Made with plain new, which leaves the arrays unset; make_unique would first fill some 147 KB
    // with zeros. Every cell below rows_ has been written by Put, and no other cell is read.
    struct Block {
        std::uint8_t kind[kBlockRows];
        double data[kBlockRows];
    };
    // One column of the store. pool holds its distinct texts end to end, and seen finds a text
    // again by its hash.
    struct Column {
        std::vector<std::unique_ptr<Block>> blocks;
        std::string pool;
        std::unordered_map<std::uint64_t, std::uint64_t> seen;  // a text's hash: its place in the pool
        bool added = false;                                      // the last row added a text to the pool
        bool addedSeen = false;                                  // ... and to the texts seen
        std::uint64_t addedHash = 0;
        // The pool's size before the last row. Like addedHash, it has a meaning only while added
        // is true.
        size_t poolBefore = 0;
    };
    // Writes one value into the column's last block. Every kind is brought down to a double or to
    // a place in the pool, so all cells have the same size.
    void Put(Column& c, size_t at, const db::Value& v) {
        double d = 0;
        std::uint8_t k = Null;
        // Cleared for every kind of value. If it were left set, PopBack would cut off a text that
        // an earlier row still uses.
        c.added = false;
        switch (v.kind()) {
        case db::Value::Kind::Null: break;
        case db::Value::Kind::Boolean: k = Boo; d = v.AsBool() ? 1 : 0; break;
        case db::Value::Kind::Integer:
        // Integers and doubles share one kind, so an integer is exact only up to 2^53 in size.
        case db::Value::Kind::Double: k = Num; d = v.AsDouble(); break;
        case db::Value::Kind::Date: k = Dat; d = v.DateIf()->Serial(); break;
        case db::Value::Kind::Text: {
            k = Txt;
            const std::string& s = *v.TextIf();
            const std::uint64_t h = std::hash<std::string_view>{}(s);
            std::uint64_t bits = 0;
            auto it = c.seen.find(h);
            // Two texts can have the same hash, so length and bytes are compared as well. On a
            // mismatch the new text is stored by itself, and seen keeps the earlier one.
            if (it != c.seen.end() && (it->second & 0xFFFFFFFF) == s.size() &&
                std::string_view(c.pool).substr(it->second >> 32, s.size()) == s) {
                bits = it->second;
            } else {
                // Start and length each have 32 bits in the cell. Bounding the sum of the two
                // keeps both within range, so neither spills into the other half.
                if (c.pool.size() + s.size() > 0xFFFFFFFFu) throw ReportError("Trop de texte pour un état.");
                bits = (static_cast<std::uint64_t>(c.pool.size()) << 32) | static_cast<std::uint32_t>(s.size());
                c.added = true;
                // A text whose hash is taken, or that comes once 200000 texts are known, still
                // goes into the pool but not into seen, so its later repeats are stored again.
                // This bounds the size of the map.
                c.addedSeen = it == c.seen.end() && c.seen.size() < kSeenTexts;
                c.addedHash = h;
                // Taken before the text is appended, since this is the size PopBack goes back to.
                c.poolBefore = c.pool.size();
                if (c.addedSeen) c.seen.emplace(h, bits);
                c.pool += s;
            }
            std::memcpy(&d, &bits, sizeof d);
            break;
        }
        }
        c.blocks.back()->kind[at] = k;
        c.blocks.back()->data[at] = d;
    }
    static constexpr size_t kSeenTexts = 200000;
    std::vector<Column> cols_;
    size_t rows_ = 0;
};

}  // namespace

// The template as read, and also what the formula parser asks when it meets a name: through Names,
// a field or formula name becomes an index into fields or formulas, and the trees hold that index.
struct Report::Impl : Names {
    std::string file;
    ui::Paper paper = ui::Paper::A4();
    double marginL = 567, marginT = 567, marginR = 567, marginB = 567;
    ui::Font font{"Arial", 9};
    std::string title;
    std::vector<Table> tables;
    std::vector<Link> links;
    std::vector<FormulaDef> formulas;
    // Grows as expressions are parsed. Entries are only appended, so the indexes held in the trees
    // stay right. column is -1 until Run gives the field a place in the query.
    std::vector<FieldRef> fields;
    std::string selectionText;
    std::unique_ptr<Node> selection;
    int selectionLine = 0;
    // The template's own sort keys, in order of importance, with their lines kept at the same
    // positions in sortLines.
    std::vector<std::unique_ptr<Node>> sorts;
    std::vector<int> sortLines;
    // Table index from 0 and field name. A negative index means that the field may come from
    // whichever table read has it first.
    std::vector<std::pair<int, std::string>> requestSorts;
    std::vector<std::unique_ptr<Node>> groups;  // level i+1
    std::vector<int> groupLines;
    std::vector<Band> bands;
    // How many accumulators have been given out, which is also the next free index.
    int accumulators = 0;

    // Finds the field or enters it at its first mention, so one field has one entry whatever the
    // letter case. An unknown table gives -1; the field's name is checked only in Run, where the
    // table's definition is at hand.
    int FieldIndex(std::string_view table, std::string_view field) override {
        int t = -1;
        for (size_t i = 0; i < tables.size(); ++i)
            if (SameNoCase(tables[i].alias, table)) t = static_cast<int>(i);
        if (t < 0) return -1;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].table == t && SameNoCase(fields[i].field, field)) return static_cast<int>(i);
        fields.push_back(FieldRef{t, std::string(field), -1});
        return static_cast<int>(fields.size()) - 1;
    }
    // Finds formulas by name alone, with or without a tree, so a formula can name one whose text
    // has not been parsed yet.
    int FormulaIndex(std::string_view name) override {
        for (size_t i = 0; i < formulas.size(); ++i)
            if (SameNoCase(formulas[i].name, name)) return static_cast<int>(i);
        return -1;
    }
    // A formula that names itself, directly or through others: the fault and the formula (its
    // position) where the round starts; an empty fault when there is none.
    std::pair<std::string, int> SelfNaming() const {
        // A depth-first walk over the formulas, where way holds the chain from the starting
        // formula to the present one.
        const size_t n = formulas.size();
        std::vector<char> state(n, 0);  // 0 not seen, 1 on the way, 2 done
        std::vector<int> way;
        std::function<int(int)> visit = [&](int f) -> int {
            state[static_cast<size_t>(f)] = 1;
            way.push_back(f);
            std::vector<int> named;
            if (const auto& t = formulas[static_cast<size_t>(f)].tree) NamedFormulas(*t, named);
            for (int g : named) {
                // g is still on the way, so the chain has come back to it. A formula already done
                // (2) is skipped, as it was found to lead into no round.
                if (state[static_cast<size_t>(g)] == 1) return g;
                if (state[static_cast<size_t>(g)] == 0)
                    if (int c = visit(g); c >= 0) return c;
            }
            // Reached only when no round was found below f. On a round, way is left as it stands,
            // because the message is built from it.
            way.pop_back();
            state[static_cast<size_t>(f)] = 2;
            return -1;
        };
        auto name = [&](int f) { return "{@" + formulas[static_cast<size_t>(f)].name + "}"; };
        for (size_t f = 0; f < n; ++f) {
            if (state[f] != 0) continue;
            way.clear();
            int c = visit(static_cast<int>(f));
            if (c < 0) continue;
            // Drops the formulas that merely lead into the round: if A names B, B names C and C
            // names B, way is A, B, C and c is B, so the message reads {@B} → {@C} → {@B}.
            auto from = std::find(way.begin(), way.end(), c);
            if (way.end() - from == 1) return {"formule qui se cite elle-même : " + name(c), c};
            std::string round;
            for (auto it = from; it != way.end(); ++it) round += name(*it) + " → ";
            return {"formule qui se cite elle-même par d'autres : " + round + name(c), c};
        }
        return {};
    }
    // A failure while the data is read or laid out, named with the formula and its line.
    [[noreturn]] void Failed(const std::string& formula, int line, const std::exception& e) const {
        // Call this from a catch block only: the bare throw passes on the exception being handled.
        // A message that already starts with the file and a comma was located closer to its cause
        // and is not wrapped again.
        if (dynamic_cast<const ReportError*>(&e) && std::string_view(e.what()).starts_with(file + ", ")) throw;
        throw ReportError(file + (line > 0 ? ", ligne " + std::to_string(line) : std::string()) + " : la formule " + formula +
                          " a échoué : " + e.what());
    }
    // Returns the first match, or null when the template has no such band. The pointer holds as
    // long as bands is not changed.
    const Band* FindBand(BandKind k, int level = 0) const {
        for (const auto& b : bands)
            if (b.kind == k && b.level == level) return &b;
        return nullptr;
    }
};

// ---------------------------------------------------------------------------------------------
// Reading a template

namespace {

// Fills an Impl from the template's text. line is the place that Fail reports, so whoever handles
// a line set aside must set line again first.
struct Reader {
    Report::Impl& r;
    int line = 0;

    [[noreturn]] void Fail(const std::string& what) const {
        throw ReportError(r.file + ", ligne " + std::to_string(line) + " : " + what);
    }
    template <class F>
    auto Guard(F&& f) -> decltype(f()) {
        // The formula parser knows nothing of files or lines. Its message is kept and gets both
        // here; exceptions of other types pass through.
        try {
            return f();
        } catch (const ReportError& e) {
            Fail(e.what());
        }
    }

    // Splits at blanks, except inside quotes and braces, so font="Arial, 9" stays one word. Quotes
    // remain in the words, since ObjectLine tells a text by its first character and Unquote
    // removes them later.
    static std::vector<std::string> Words(std::string_view s, bool& bad) {
        std::vector<std::string> out;
        size_t i = 0;
        bad = false;
        while (i < s.size()) {
            if (std::isspace(static_cast<unsigned char>(s[i]))) {
                ++i;
                continue;
            }
            // A semicolon at the start of a word begins a remark and ends the line. Within a word,
            // in quotes or in braces it is an ordinary character.
            if (s[i] == ';') break;
            std::string w;
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) {
                char c = s[i];
                if (c == '"') {
                    w += c;
                    ++i;
                    for (;;) {
                        if (i >= s.size()) {
                            // No closing quote: the words so far go back with bad set, and the one
                            // in progress is dropped.
                            bad = true;
                            return out;
                        }
                        // A doubled quote stands for one quote in the text. It is copied double,
                        // so that Unquote can tell it from the closing one.
                        if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') {
                            w += "\"\"";
                            i += 2;
                        } else if (s[i] == '"') {
                            w += '"';
                            ++i;
                            break;
                        } else {
                            w += s[i++];
                        }
                    }
                } else if (c == '{') {
                    // Runs to the first closing brace, blanks included; braces do not nest.
                    size_t e = s.find('}', i);
                    if (e == std::string_view::npos) {
                        bad = true;
                        return out;
                    }
                    w += s.substr(i, e - i + 1);
                    i = e + 1;
                } else {
                    w += c;
                    ++i;
                }
            }
            out.push_back(w);
        }
        return out;
    }
    // Takes off the outer quotes and halves the doubled ones: "a""b" in quotes becomes a"b. A word
    // not enclosed in quotes comes back unchanged.
    static std::string Unquote(const std::string& w) {
        if (w.size() >= 2 && w.front() == '"' && w.back() == '"') {
            std::string o;
            for (size_t i = 1; i + 1 < w.size(); ++i) {
                o += w[i];
                // Steps over the second quote of a pair. The loop stops before the last character,
                // so i + 1 is always inside the word.
                if (w[i] == '"' && w[i + 1] == '"') ++i;
            }
            return o;
        }
        return w;
    }
    double Number(const std::string& w) const {
        try {
            size_t used = 0;
            double d = std::stod(w, &used);
            // The whole word must be a number: stod reads 12 from "12cm" but reports two
            // characters used, so the word is refused. What stod throws ends at the same failure
            // below.
            if (used == w.size()) return d;
        } catch (...) {
        }
        Fail("nombre attendu : " + w);
    }
    // Takes a name, a size and then any number of styles, as in "Arial, 9, bold". It starts from a
    // new font, so nothing is inherited from the report's font.
    ui::Font FontOf(const std::string& spec) const {
        std::vector<std::string> parts;
        std::stringstream ss(spec);
        std::string p;
        while (std::getline(ss, p, ',')) parts.push_back(TrimBlanks(p));
        if (parts.size() < 2 || parts[0].empty()) Fail("police attendue « nom, taille » : " + spec);
        ui::Font f{parts[0], Number(parts[1])};
        for (size_t i = 2; i < parts.size(); ++i) {
            if (SameNoCase(parts[i], "bold")) f.Bold = true;
            else if (SameNoCase(parts[i], "italic")) f.Italic = true;
            else Fail("style de police inconnu : " + parts[i]);
        }
        return f;
    }

    void ReportKey(const std::string& key, const std::string& value) {
        // The new paper takes the orientation in force, so Paper and Orientation can come in
        // either order.
        if (SameNoCase(key, "Paper")) {
            if (SameNoCase(value, "A4")) r.paper = ui::Paper::A4(r.paper.width > r.paper.height);
            else if (SameNoCase(value, "A3")) r.paper = ui::Paper::A3(r.paper.width > r.paper.height);
            else Fail("papier inconnu : " + value);
        } else if (SameNoCase(key, "Orientation")) {
            bool land = SameNoCase(value, "Landscape");
            if (!land && !SameNoCase(value, "Portrait")) Fail("orientation inconnue : " + value);
            // Swaps only when the paper lies the other way, so a repeated Orientation = Landscape
            // changes nothing.
            if ((r.paper.width > r.paper.height) != land) std::swap(r.paper.width, r.paper.height);
        } else if (SameNoCase(key, "Margins")) {
            std::vector<double> m;
            std::stringstream ss(value);
            std::string p;
            while (std::getline(ss, p, ',')) m.push_back(Number(TrimBlanks(p)));
            if (m.size() != 4) Fail("quatre marges attendues : " + value);
            // The order in the template is left, top, right, bottom.
            r.marginL = m[0], r.marginT = m[1], r.marginR = m[2], r.marginB = m[3];
        } else if (SameNoCase(key, "Font")) {
            // Objects are read in the second pass of Read, so this is the default font of all of
            // them, even when [Report] stands below the bands.
            r.font = FontOf(value);
        } else if (SameNoCase(key, "Title")) {
            r.title = value;
        } else {
            Fail("clé inconnue : " + key);
        }
    }

    // Links are read in the first pass, so a table must be declared above the links that name it.
    int TableOf(const std::string& name) const {
        for (size_t i = 0; i < r.tables.size(); ++i)
            if (SameNoCase(r.tables[i].alias, name)) return static_cast<int>(i);
        Fail("table inconnue : " + name);
    }

    // Reads lines such as: Left Optional T1.Field = T2.Field. The equals sign has to be a word of
    // its own, with blanks around it.
    void LinkLine(const std::string& text) {
        bool bad = false;
        auto w = Words(text, bad);
        Link l;
        size_t i = 0;
        if (w.empty()) Fail("lien vide");
        if (SameNoCase(w[i], "Left")) l.inner = false;
        else if (SameNoCase(w[i], "Inner")) l.inner = true;
        else Fail("« Left » ou « Inner » attendu : " + w[i]);
        ++i;
        if (i < w.size() && SameNoCase(w[i], "Optional")) {
            if (l.inner) Fail("un lien « Inner » ne peut être facultatif");
            l.optional = true;
            ++i;
        }
        // Exactly three words must remain. The size is tested first, so w[i + 1] exists when it is
        // read.
        if (w.size() != i + 3 || w[i + 1] != "=") Fail("lien attendu « T1.Champ = T2.Champ »");
        auto split = [&](const std::string& s, int& t, std::string& f) {
            // Cuts at the first dot, so a field name may hold dots and a table alias may not.
            auto dot = s.find('.');
            if (dot == std::string::npos) Fail("champ sans table : " + s);
            t = TableOf(s.substr(0, dot));
            f = s.substr(dot + 1);
        };
        split(w[i], l.leftTable, l.leftField);
        split(w[i + 2], l.rightTable, l.rightField);
        // Table 0 starts the query and cannot be joined to anything. Asking for a lower index on
        // the left also rules out a circle of links.
        if (l.rightTable == 0 || l.leftTable >= l.rightTable) Fail("un lien joint une table à celles qui la précèdent");
        for (const auto& o : r.links)
            if (o.rightTable == l.rightTable) Fail("table déjà liée : " + r.tables[static_cast<size_t>(l.rightTable)].alias);
        r.links.push_back(l);
    }

    // Adds the band a section names. Null means the name is not a band's, and Read goes on to try
    // a plain group section; a band met twice fails. The pointer holds until the next band is
    // added.
    Band* BandOf(const std::string& section) {
        static const std::pair<const char*, BandKind> fixed[] = {
            {"PageHeader", BandKind::PageHeader}, {"ReportHeader", BandKind::ReportHeader}, {"Detail", BandKind::Detail},
            {"ReportFooter", BandKind::ReportFooter}, {"PageFooter", BandKind::PageFooter}};
        Band b;
        bool found = false;
        for (auto [n, k] : fixed)
            if (SameNoCase(section, n)) b.kind = k, found = true;
        // The shortest group band has 12 characters: 5 for Group, one digit, and 6 for Header or
        // Footer. Group2Header gives the digits 2 and the tail Header.
        if (!found && section.size() > 11 && SameNoCase(section.substr(0, 5), "Group")) {
            std::string rest = section.substr(5);
            size_t digits = 0;
            while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
            std::string tail = rest.substr(digits);
            if (digits > 0 && (SameNoCase(tail, "Header") || SameNoCase(tail, "Footer"))) {
                b.kind = SameNoCase(tail, "Header") ? BandKind::GroupHeader : BandKind::GroupFooter;
                b.level = std::stoi(rest.substr(0, digits));
                found = true;
            }
        }
        if (!found) return nullptr;
        // The fixed bands have level 0, so each of them can occur once, and each group has at most
        // one header and one footer.
        for (const auto& o : r.bands)
            if (o.kind == b.kind && o.level == b.level) Fail("section en double : " + section);
        r.bands.push_back(std::move(b));
        return &r.bands.back();
    }

    // Reads one line of a band: a setting, or an object as kind, left, top, width, height, content
    // and options. It runs in the second pass, when the formulas an object may name are known.
    void ObjectLine(Band& band, const std::string& text) {
        bool bad = false;
        auto w = Words(text, bad);
        if (bad) Fail("guillemets ou accolade sans fin");
        if (w.empty()) return;
        if (SameNoCase(w[0], "Height")) {
            if (w.size() != 3 || w[1] != "=") Fail("« Height = n » attendu");
            band.height = Number(w[2]);
            return;
        }
        if (SameNoCase(w[0], "Repeat")) {
            if (w.size() != 3 || w[1] != "=" || !(SameNoCase(w[2], "Yes") || SameNoCase(w[2], "No")))
                Fail("« Repeat = Yes » ou « Repeat = No » attendu");
            if (band.kind != BandKind::GroupHeader) Fail("Repeat va dans un en-tête de groupe");
            band.repeat = SameNoCase(w[2], "Yes");
            return;
        }
        Object o;
        // A copy of the report's font; a font= option further on replaces it whole.
        o.text.font = r.font;
        o.line = line;
        static const std::pair<const char*, Object::Kind> kinds[] = {
            {"Text", Object::Kind::Text}, {"Field", Object::Kind::Field}, {"Sum", Object::Kind::Sum},
            {"Count", Object::Kind::Count}, {"Line", Object::Kind::Line}, {"Box", Object::Kind::Box}};
        bool known = false;
        for (auto [n, k] : kinds)
            if (SameNoCase(w[0], n)) o.kind = k, known = true;
        if (!known) Fail("objet inconnu : " + w[0]);
        if (w.size() < 5) Fail("position et taille attendues");
        o.left = Number(w[1]), o.top = Number(w[2]), o.width = Number(w[3]), o.height = Number(w[4]);
        size_t i = 5;
        if (o.kind == Object::Kind::Text) {
            if (i >= w.size() || w[i].empty() || w[i][0] != '"') Fail("texte entre guillemets attendu");
            o.text.text = Unquote(w[i++]);
        } else if (o.kind == Object::Kind::Field || o.kind == Object::Kind::Sum || o.kind == Object::Kind::Count) {
            if (i >= w.size() || w[i].empty() || w[i][0] != '{') Fail("champ ou formule entre accolades attendu");
            o.source = w[i++];
            o.expr = Guard([&] { return ParseFormula(o.source, r); });
            if (o.kind != Object::Kind::Field) {
                // A total makes sense only where its rows have gone by: Apply adds at each detail
                // row, and a footer is drawn after the details it covers.
                if (band.kind != BandKind::GroupFooter && band.kind != BandKind::ReportFooter)
                    Fail(w[0] + " va dans un pied de groupe ou le pied du rapport");
                // Each Sum or Count has its own accumulator, even when two of them show the same
                // expression.
                o.accumulator = r.accumulators++;
            }
        }
        for (; i < w.size(); ++i) {
            // Cut at the first equals sign, so a value may contain others, as a pattern can.
            auto eq = w[i].find('=');
            if (eq == std::string::npos) Fail("option attendue « nom=valeur » : " + w[i]);
            std::string key = w[i].substr(0, eq), value = Unquote(w[i].substr(eq + 1));
            if (SameNoCase(key, "font")) o.text.font = FontOf(value);
            else if (SameNoCase(key, "align")) {
                if (SameNoCase(value, "left")) o.align = ui::TextAlign::Left;
                else if (SameNoCase(value, "right")) o.align = ui::TextAlign::Right;
                else if (SameNoCase(value, "center")) o.align = ui::TextAlign::Center;
                else Fail("alignement inconnu : " + value);
            } else if (SameNoCase(key, "pattern")) o.pattern = value;
            else if (SameNoCase(key, "width")) o.thickness = Number(value);
            else if (SameNoCase(key, "fill")) {
                try {
                    // Base 0 lets the number be written as decimal, as 0x hexadecimal, or as octal
                    // with a leading 0.
                    o.fill = static_cast<ui::Color>(std::stoul(value, nullptr, 0));
                } catch (...) {
                    Fail("couleur incorrecte : " + value);
                }
            } else Fail("option inconnue : " + key);
        }
        band.objects.push_back(std::move(o));
    }

    // Works in two passes. The first reads sections, tables and links, notes formula names, and
    // sets aside each line with an expression. The second parses those lines, so an expression may
    // name a table or formula declared further down.
    void Read(std::string_view text) {
        std::string section;
        Band* band = nullptr;
        enum class Sec { None, Report, Tables, Links, Formulas, Selection, Sort, Group, Band } sec = Sec::None;
        int groupLevel = 0;
        std::istringstream in{std::string(text)};
        std::string raw;
        // level depends on sec: the formula's index for Formulas, the group's number for Group,
        // the band's index for Band. Selection and Sort do not use it.
        struct Later { int line; Sec sec; int level; std::string text; };
        std::vector<Later> later;
        while (std::getline(in, raw)) {
            ++line;
            std::string l = TrimBlanks(raw);
            // A UTF-8 byte order mark can stand before the first line. Left there, it would keep a
            // [ from being seen as the start of a section.
            if (line == 1 && l.rfind("\xEF\xBB\xBF", 0) == 0) l = TrimBlanks(l.substr(3));
            if (l.empty() || l[0] == ';') continue;
            if (l.front() == '[') {
                if (l.back() != ']') Fail("section mal fermée : " + l);
                section = TrimBlanks(l.substr(1, l.size() - 2));
                band = nullptr;
                if (SameNoCase(section, "Report")) sec = Sec::Report;
                else if (SameNoCase(section, "Tables")) sec = Sec::Tables;
                else if (SameNoCase(section, "Links")) sec = Sec::Links;
                else if (SameNoCase(section, "Formulas")) sec = Sec::Formulas;
                else if (SameNoCase(section, "Selection")) sec = Sec::Selection;
                else if (SameNoCase(section, "Sort")) sec = Sec::Sort;
                else if ((band = BandOf(section))) sec = Sec::Band;
                else if (section.size() > 5 && SameNoCase(section.substr(0, 5), "Group") &&
                         std::all_of(section.begin() + 5, section.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
                    // A group's own section holds digits alone after the word Group, so it cannot
                    // be mistaken for its header or footer band, which was tried first.
                    sec = Sec::Group;
                    groupLevel = std::stoi(section.substr(5));
                } else {
                    Fail("section inconnue : " + section);
                }
                continue;
            }
            auto keyValue = [&](std::string& k, std::string& v) {
                // The first equals sign divides the line, so a formula's text may contain others.
                // The value may be empty, the name may not.
                auto eq = l.find('=');
                if (eq == std::string::npos) Fail("« nom = valeur » attendu");
                k = TrimBlanks(l.substr(0, eq));
                v = TrimBlanks(l.substr(eq + 1));
                if (k.empty()) Fail("nom attendu avant « = »");
            };
            std::string k, v;
            switch (sec) {
            // Fail does not return, so control never falls into the next case.
            case Sec::None: Fail("ligne hors section");
            case Sec::Report: keyValue(k, v); ReportKey(k, v); break;
            case Sec::Tables:
                keyValue(k, v);
                for (const auto& t : r.tables)
                    if (SameNoCase(t.alias, k)) Fail("table en double : " + k);
                r.tables.push_back(Table{k, v, {}});
                break;
            case Sec::Links: LinkLine(l); break;
            case Sec::Formulas:
                keyValue(k, v);
                if (r.FormulaIndex(k) >= 0) Fail("formule en double : " + k);
                // The name is entered at once and the tree comes in the second pass, which lets
                // formulas name each other in any order.
                r.formulas.push_back(FormulaDef{k, v, nullptr, line});
                later.push_back({line, sec, static_cast<int>(r.formulas.size()) - 1, v});
                break;
            case Sec::Selection:
            case Sec::Sort:
            case Sec::Group: later.push_back({line, sec, groupLevel, l}); break;
            // An index and not the pointer is kept, because bands may move in memory when further
            // sections are added.
            case Sec::Band: later.push_back({line, sec, static_cast<int>(band - r.bands.data()), l}); break;
            }
        }
        if (r.tables.empty()) {
            line = 0;
            Fail("aucune table dans [Tables]");
        }
        for (auto& item : later) {
            // Puts the line set aside back in force, so that a failure in its expression is
            // reported where it was written.
            line = item.line;
            switch (item.sec) {
            case Sec::Formulas:
                r.formulas[static_cast<size_t>(item.level)].tree = Guard([&] { return ParseFormula(item.text, r); });
                break;
            case Sec::Selection:
                // The selection is one line; a second line with text in the section fails here.
                if (r.selection) Fail("une seule formule de sélection");
                r.selectionText = item.text;
                r.selection = Guard([&] { return ParseFormula(item.text, r); });
                r.selectionLine = line;
                break;
            case Sec::Sort:
                r.sorts.push_back(Guard([&] { return ParseFormula(item.text, r); }));
                r.sortLines.push_back(line);
                break;
            case Sec::Group: {
                // Groups come in the order 1, 2, 3, one expression each. A second expression under
                // [Group1] fails too, as the level expected is by then 2.
                if (item.level != static_cast<int>(r.groups.size()) + 1) Fail("groupes numérotés de 1 en 1");
                r.groups.push_back(Guard([&] { return ParseFormula(item.text, r); }));
                r.groupLines.push_back(line);
                break;
            }
            case Sec::Band: ObjectLine(r.bands[static_cast<size_t>(item.level)], item.text); break;
            default: break;
            }
        }
        // Possible only now that every formula has its tree.
        if (auto [fault, f] = r.SelfNaming(); !fault.empty()) {
            line = r.formulas[static_cast<size_t>(f)].line;
            Fail(fault);
        }
        line = 0;
        for (const auto& b : r.bands) {
            // Checked at the end, since a group's bands may stand above its own section in the
            // template.
            if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) &&
                (b.level < 1 || b.level > static_cast<int>(r.groups.size())))
                Fail("bande d'un groupe absent : Group" + std::to_string(b.level));
        }
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

Report::Report(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Report::Report(Report&&) noexcept = default;
Report& Report::operator=(Report&&) noexcept = default;
Report::~Report() = default;

Report Report::Parse(std::string_view text, const std::string& fileName) {
    auto impl = std::make_unique<Impl>();
    impl->file = fileName;
    // A starting size, not a limit. Read keeps band indexes for its second pass, so growing beyond
    // it is allowed.
    impl->bands.reserve(64);
    Reader{*impl}.Read(text);
    return Report(std::move(impl));
}

Report Report::Load(const std::filesystem::path& file) {
    // Opened as binary so that the text arrives byte for byte; CR characters are trimmed line by
    // line in Read.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ReportError(file.string() + " : fichier introuvable ou illisible");
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), file.string());
}

int Report::TableCount() const { return static_cast<int>(impl_->tables.size()); }
// Tables and formulas are numbered from 1 for callers. An index of 0 turns into a huge size_t, so
// at() throws std::out_of_range as it does for one too high.
const std::string& Report::TableName(int i) const { return impl_->tables.at(static_cast<size_t>(i - 1)).alias; }
void Report::SetTableLocation(int i, const std::string& path) { impl_->tables.at(static_cast<size_t>(i - 1)).location = path; }
const std::string& Report::TableLocation(int i) const { return impl_->tables.at(static_cast<size_t>(i - 1)).location; }
int Report::FormulaCount() const { return static_cast<int>(impl_->formulas.size()); }
// Gives the name in the form in which formulas cite it, braces and @ included.
std::string Report::FormulaName(int i) const { return "{@" + impl_->formulas.at(static_cast<size_t>(i - 1)).name + "}"; }
const std::string& Report::FormulaText(int i) const { return impl_->formulas.at(static_cast<size_t>(i - 1)).text; }
// Changes the formula wholly or not at all. Fields named by a refused text may remain in fields;
// this has no effect on a run, which reads only those the trees in use refer to.
void Report::SetFormulaText(int i, const std::string& text) {
    auto& f = impl_->formulas.at(static_cast<size_t>(i - 1));
    std::unique_ptr<Node> tree;
    try {
        tree = ParseFormula(text, *impl_);
    } catch (const ReportError& e) {
        throw ReportError("Formule " + FormulaName(i) + " : " + e.what());
    }
    // The new tree has to be in place for SelfNaming to follow it. If it closes a round, the
    // second swap puts the old tree back before the failure is reported.
    std::swap(f.tree, tree);
    if (auto [fault, at] = impl_->SelfNaming(); !fault.empty()) {
        std::swap(f.tree, tree);
        throw ReportError("Formule " + FormulaName(i) + " : " + fault);
    }
    f.text = text;
    f.line = 0;
}
const std::string& Report::SelectionFormula() const { return impl_->selectionText; }
void Report::SetSelectionFormula(const std::string& text) {
    try {
        // The assignment happens only once parsing has succeeded, so a faulty text leaves the
        // former selection and its text in force.
        impl_->selection = ParseFormula(text, *impl_);
    } catch (const ReportError& e) {
        throw ReportError(std::string("Formule de sélection : ") + e.what());
    }
    impl_->selectionText = text;
}
// table counts from 1, and 0 leaves the table open. The name is looked up in Run, where one found
// in no table read adds no sort key.
void Report::AddSortField(int table, const std::string& field) { impl_->requestSorts.emplace_back(table - 1, field); }

// Gives access to the template's own texts, so that a caller can change them before Run. Documents
// already made have their own copy and do not change. The pointers last as long as this template.
std::vector<TextObject*> Report::TextObjects() {
    std::vector<TextObject*> out;
    for (auto& b : impl_->bands)
        for (auto& o : b.objects)
            if (o.kind == Object::Kind::Text) out.push_back(&o.text);
    return out;
}

std::vector<std::string> Report::TableFields(int i) const {
    const Table& t = impl_->tables.at(static_cast<size_t>(i - 1));
    // No location and a database error both give an empty list; an index out of range throws
    // instead.
    if (t.location.empty()) return {};
    try {
        db::Database d = db::Database::Open(t.location, db::OpenOptions{.readOnly = true});
        std::vector<std::string> out;
        for (const auto& f : d.GetTableDef(t.source).fields) out.push_back(f.name);
        return out;
    } catch (const db::Error&) {
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// The document: data read once, pages made on demand

namespace {

// Lays out the rows once, then draws any page by itself. It refers to the template without owning
// it, which is why Owned holds both.
class Document : public ui::PageSource {
public:
    Document(const Report::Impl& r, Formatting fmt, RowStore rows) : r_(r), fmt_(std::move(fmt)), rows_(std::move(rows)) {
        for (int l = 1; l <= static_cast<int>(r_.groups.size()); ++l) {
            // A group without a header or footer gets a null entry, so that level l is always at
            // place l - 1.
            headers_.push_back(r_.FindBand(BandKind::GroupHeader, l));
            footers_.push_back(r_.FindBand(BandKind::GroupFooter, l));
        }
        detail_ = r_.FindBand(BandKind::Detail);
        pageHeader_ = r_.FindBand(BandKind::PageHeader);
        pageFooter_ = r_.FindBand(BandKind::PageFooter);
        reportHeader_ = r_.FindBand(BandKind::ReportHeader);
        reportFooter_ = r_.FindBand(BandKind::ReportFooter);
        // The space between page header and page footer has to be known before Paginate, which
        // breaks the pages by it.
        bodyTop_ = r_.marginT + (pageHeader_ ? pageHeader_->height : 0);
        bodyBottom_ = r_.paper.height - r_.marginB - (pageFooter_ ? pageFooter_->height : 0);
        Paginate();
    }
    // While Paginate runs, this is the number of pages begun so far. Drawing starts only
    // afterwards, with the final number.
    int PageCount() const override { return static_cast<int>(restarts_.size()); }
    std::string DocName() const override { return r_.title; }
    ui::Page MakePage(int index) const override {
        ui::Page page = r_.paper.Blank();
        if (index < 0 || index >= PageCount()) return page;
        // A copy: RunPage moves it on while the saved state stays, so pages can be made in any
        // order and more than once.
        State st = restarts_[static_cast<size_t>(index)];
        // Set to the row the page starts with. Page header and page footer both use it, so a field
        // in the footer shows the page's first row, not its last.
        Scope scope(*this, st.cur.row, index + 1);
        if (pageHeader_) Draw(page, *pageHeader_, r_.marginT, scope, st);
        RunPage(st, index + 1, &page);
        if (pageFooter_) Draw(page, *pageFooter_, bodyBottom_, scope, st);
        return page;
    }

private:
    // A place in the sequence of events. level counts up through the headers still to come in
    // stage 0, and down through the footers in stage 2.
    struct Cursor {
        long row = 0;
        int stage = -1;  // -1 report header, 0 group headers, 1 detail, 2 group footers, 3 report footer, 4 end
        int level = 0;
    };
    // All that is needed to go on from a page break. Paginate saves one per page, so its size
    // counts once for each page.
    struct State {
        Cursor cur;
        std::vector<double> sums;
        std::vector<long> counts;
        std::vector<long> starts;  // per group level: the row its group began with
    };
    // One step of the report. Steps without a band still count, because a group start resets
    // totals and a detail row adds to them even when nothing is drawn.
    struct Event {
        const Band* band = nullptr;  // nullptr: a step with nothing drawn
        long row = 0;
        int resetLevel = 0;          // a group header: accumulators of that level start again
        bool detail = false;
    };

    // What a formula sees while it is evaluated: one row, one page number, and the document's page
    // count.
    class Scope : public detail::Scope {
    public:
        Scope(const Document& d, long row, int page) : d_(d), row_(row), page_(page) {}
        void SetRow(long r) { row_ = r; }
        FValue FieldValue(int field) const override {
            int col = d_.r_.fields[static_cast<size_t>(field)].column;
            // Column -1 means that the field's table was not read; such a field is Null on every
            // row. An empty store is treated likewise, as the report's header and footer are drawn
            // even then.
            if (col < 0 || d_.rows_.Rows() == 0) return FValue{};
            long r = std::clamp<long>(row_, 0, static_cast<long>(d_.rows_.Rows()) - 1);
            return d_.rows_.Get(static_cast<size_t>(r), col);
        }
        FValue FormulaValue(int formula) const override {
            // Allows 64 formulas nested in one another and fails at the next.
            if (++depth_ > 64) throw ReportError("formule qui se cite elle-même");
            // Lowers the count on leaving, also when Eval throws, so one Scope can serve many
            // evaluations.
            struct Down { int& d; ~Down() { --d; } } down{depth_};
            const auto& f = d_.r_.formulas[static_cast<size_t>(formula)];
            return f.tree ? Eval(*f.tree, *this, d_.fmt_) : FValue{};
        }
        int PageNumber() const override { return page_; }
        int TotalPageCount() const override { return d_.PageCount(); }

    private:
        const Document& d_;
        long row_;
        int page_;
        mutable int depth_ = 0;
    };

    long Rows() const { return static_cast<long>(rows_.Rows()); }
    int Groups() const { return static_cast<int>(r_.groups.size()); }

    // The outermost group level whose value changes from row r-1 to row r (Groups()+1: none).
    int FirstChanged(long r) const {
        // The first row opens every group and the end closes every group, hence level 1. With no
        // groups at all, 1 is also Groups() + 1, which means none.
        if (r <= 0 || r >= Rows()) return 1;
        Scope a(*this, r - 1, 1), b(*this, r, 1);
        // Runs from the outside in and stops at the first difference, so a new outer group starts
        // its inner groups afresh even when their own values are the same.
        for (int l = 1; l <= Groups(); ++l) {
            const Node& key = *r_.groups[static_cast<size_t>(l - 1)];
            try {
                if (Compare(Eval(key, a, fmt_), Eval(key, b, fmt_), fmt_) != 0) return l;
            } catch (const std::exception& e) {
                r_.Failed("du groupe " + std::to_string(l), r_.groupLines[static_cast<size_t>(l - 1)], e);
            }
        }
        return Groups() + 1;
    }

    // The next event after the cursor; false at the end. Moves the cursor past it.
    bool Next(Cursor& c, Event& e) const {
        // A state machine that goes round until there is an event to hand over. With two groups
        // and one row it gives report header, header 1, header 2, detail, footer 2, footer 1,
        // report footer.
        for (;;) {
            switch (c.stage) {
            case -1:
                // Without rows there are no groups or details, and the report footer comes
                // straight after the report header.
                c.stage = Rows() == 0 ? 3 : 0;
                c.row = 0;
                c.level = 1;
                if (reportHeader_) {
                    e = Event{reportHeader_, 0, 0, false};
                    return true;
                }
                continue;
            case 0:
                if (c.level > Groups()) {
                    c.stage = 1;
                    continue;
                }
                // Handed over even when the group has no header band, because resetLevel has to
                // reach Apply.
                e = Event{headers_[static_cast<size_t>(c.level - 1)], c.row, c.level, false};
                ++c.level;
                return true;
            case 1:
                e = Event{detail_, c.row, 0, true};
                c.stage = 2;
                // Footers start with the innermost group.
                c.level = Groups();
                return true;
            case 2: {
                // stop is the outermost group that ends here. With three groups and a change in
                // the second, footers 3 and 2 come out, then headers 2 and 3 for the next row.
                int stop = c.row + 1 >= Rows() ? 1 : FirstChanged(c.row + 1);
                if (c.level >= stop && c.level >= 1) {
                    e = Event{footers_[static_cast<size_t>(c.level - 1)], c.row, 0, false};
                    --c.level;
                    return true;
                }
                if (c.row + 1 >= Rows()) {
                    c.stage = 3;
                } else {
                    ++c.row;
                    c.stage = 0;
                    // When no group changes, this is Groups() + 1, and stage 0 goes straight on to
                    // the detail.
                    c.level = FirstChanged(c.row);
                }
                continue;
            }
            case 3:
                c.stage = 4;
                if (reportFooter_) {
                    // The footer is evaluated on the last row; max keeps the row at 0 when there
                    // are none.
                    e = Event{reportFooter_, std::max(0L, Rows() - 1), 0, false};
                    return true;
                }
                continue;
            default: return false;
            }
        }
    }

    double Height(const Event& e) const { return e.band ? e.band->height : 0; }

    // Room an event needs: a group header keeps with the headers after it and the first detail.
    double Needed(const Cursor& after, const Event& e) const {
        // Looks ahead on a copy of the cursor until the first event that is not a header. Headers
        // of 20 and 15 before a detail of 10 need 45, so a page does not end on a header that has
        // room but whose detail has not.
        double h = Height(e);
        if (e.resetLevel == 0) return h;
        Cursor c = after;
        Event n;
        while (Next(c, n)) {
            h += Height(n);
            if (n.resetLevel == 0) break;
        }
        return h;
    }

    // Brings the sums up to date for one event. It must run once for each event placed and in
    // order, both when paginating and when drawing, or the totals on a page would differ.
    void Apply(const Event& e, State& st) const {
        if (e.resetLevel > 0) {
            // Kept for RepeatHeaders, which draws the header again with its group's first row.
            st.starts[static_cast<size_t>(e.resetLevel - 1)] = e.row;
            for (const auto& b : r_.bands)
                if (b.kind == BandKind::GroupFooter && b.level >= e.resetLevel)
                    for (const auto& o : b.objects)
                        if (o.accumulator >= 0) {
                            // Footers of this level and of those inside it start from zero.
                            // Accumulators in the report footer are not touched, so they run over
                            // the whole report.
                            st.sums[static_cast<size_t>(o.accumulator)] = 0;
                            st.counts[static_cast<size_t>(o.accumulator)] = 0;
                        }
        }
        if (e.detail && !sumObjects_.empty()) {
            // The page number given is 1 in both passes, so a total cannot depend on where the
            // page breaks fall.
            Scope s(*this, e.row, 1);
            for (const Object* o : sumObjects_) {
                FValue v;
                try {
                    v = Eval(*o->expr, s, fmt_);
                } catch (const std::exception& ex) {
                    r_.Failed(o->source, o->line, ex);
                }
                // A Null is neither added nor counted, so Count gives the number of rows where the
                // expression has a value.
                if (v.IsNull()) continue;
                // A text adds 0 to the sum but is still counted below.
                st.sums[static_cast<size_t>(o->accumulator)] += v.kind == FValue::Kind::Text ? 0 : v.num;
                ++st.counts[static_cast<size_t>(o->accumulator)];
            }
        }
    }

    // Lays events from st on one page; draws them when page is given. Leaves st at the next page.
    void RunPage(State& st, int pageNo, ui::Page* page) const {
        // Paginate and MakePage share this routine, with and without a page to draw on, so the
        // breaks found first are the breaks drawn later.
        double y = bodyTop_;
        // Stays true until a band with some height is placed. The first such band goes on the page
        // even if it is too tall; otherwise no page could take it and Paginate would not end.
        bool first = true;
        RepeatHeaders(st, pageNo, page, y);
        for (;;) {
            Cursor after = st.cur;
            Event e;
            if (!Next(after, e)) {
                st.cur = after;
                return;
            }
            // The event is neither applied nor passed, so st.cur still points to it and the next
            // page begins with it. The half unit absorbs rounding in the added heights.
            if (!first && y + Needed(after, e) > bodyBottom_ + 0.5) return;
            // Comes before drawing, so a group header is drawn with its totals at zero and a
            // footer with the last detail counted.
            Apply(e, st);
            if (e.band) {
                if (page) {
                    Scope s(*this, e.row, pageNo);
                    Draw(*page, *e.band, y, s, st);
                }
                y += e.band->height;
                if (e.band->height > 0) first = false;
            }
            st.cur = after;
        }
    }

    // At the top of a page that continues groups, the headers of those groups that ask for it, as
    // they were drawn at the group's start (on its first row); the sums go on.
    void RepeatHeaders(const State& st, int pageNo, ui::Page* page, double& y) const {
        // Looks at the next event on a copy of the cursor, because what comes first on the page
        // tells which groups are still open.
        Cursor c = st.cur;
        Event e;
        if (st.cur.stage < 0 || !Next(c, e) || !e.band) return;
        int open = 0;  // the groups going on at this point: 1..open
        // Before a detail all groups are open. Before the header of group 2 only group 1 is,
        // before the footer of group 2 groups 1 and 2 are, and before the report footer none.
        if (e.detail) open = Groups();
        else if (e.band->kind == BandKind::GroupHeader) open = e.band->level - 1;
        else if (e.band->kind == BandKind::GroupFooter) open = e.band->level;
        for (int l = 1; l <= open; ++l) {
            const Band* h = headers_[static_cast<size_t>(l - 1)];
            if (!h || !h->repeat) continue;
            // y moves on whether or not a page is given, so that paginating reserves the same room
            // as drawing takes.
            if (page) Draw(*page, *h, y, Scope(*this, st.starts[static_cast<size_t>(l - 1)], pageNo), st);
            y += h->height;
        }
    }

    void Paginate() {
        for (const auto& b : r_.bands)
            if (b.kind != BandKind::ReportFooter)
                for (const auto& o : b.objects)
                    if (o.accumulator >= 0) sumObjects_.push_back(&o);
        for (const auto& b : r_.bands)
            if (b.kind == BandKind::ReportFooter)
                for (const auto& o : b.objects)
                    if (o.accumulator >= 0) sumObjects_.push_back(&o);
        // Collecting the accumulating objects comes first, as Apply goes through sumObjects_ from
        // the first page on.
        State st;
        st.sums.assign(static_cast<size_t>(r_.accumulators), 0);
        st.counts.assign(static_cast<size_t>(r_.accumulators), 0);
        st.starts.assign(static_cast<size_t>(Groups()), 0);
        for (;;) {
            // Saved before the page is laid out, as its starting point. The list's new size is
            // then the page's number, counted from 1, and even a report without rows gets one
            // page.
            restarts_.push_back(st);
            RunPage(st, static_cast<int>(restarts_.size()), nullptr);
            // Stage 4 is reached only after the report footer is placed or found missing. A footer
            // that did not fit leaves the cursor at stage 3, and one more page follows.
            if (st.cur.stage >= 4) {
                Cursor c = st.cur;
                Event e;
                if (!Next(c, e)) break;
            }
        }
    }

    // Turns a band's objects into page items. st must already include the band's own event, since
    // Sum and Count show its totals as they stand.
    void Draw(ui::Page& page, const Band& band, double top, const Scope& s, const State& st) const {
        double x0 = r_.marginL;
        for (const Object& o : band.objects) {
            double left = x0 + o.left, y = top + o.top;
            switch (o.kind) {
            // For a line, width and height are the far end point, measured from the left margin
            // and the band's top: a level line at 10 from 0 to 500 is written 0 10 500 10.
            case Object::Kind::Line: page.lines.push_back(ui::PageLine{left, y, x0 + o.width, top + o.height, o.thickness}); break;
            case Object::Kind::Box: page.boxes.push_back(ui::PageBox{left, y, o.width, o.height, o.thickness, o.fill}); break;
            case Object::Kind::Text:
                page.texts.push_back(ui::PageText{left, y, o.width, o.height, o.text.text, o.text.font, o.align, ui::kBlack});
                break;
            case Object::Kind::Field: {
                std::string text;
                try {
                    text = Print(Eval(*o.expr, s, fmt_), o.pattern, fmt_);
                } catch (const std::exception& e) {
                    r_.Failed(o.source, o.line, e);
                }
                page.texts.push_back(ui::PageText{left, y, o.width, o.height, std::move(text), o.text.font, o.align, ui::kBlack});
                break;
            }
            case Object::Kind::Sum:
            case Object::Kind::Count: {
                size_t a = static_cast<size_t>(o.accumulator);
                FValue v = o.kind == Object::Kind::Sum ? FValue::Number(st.sums[a]) : FValue::Number(static_cast<double>(st.counts[a]));
                std::string text;
                try {
                    // A count without a pattern is printed with "0", as a whole number. A sum
                    // without one is passed to Print with the empty pattern.
                    text = Print(v, o.kind == Object::Kind::Count && o.pattern.empty() ? "0" : o.pattern, fmt_);
                } catch (const std::exception& e) {
                    r_.Failed(o.source, o.line, e);
                }
                page.texts.push_back(ui::PageText{left, y, o.width, o.height, std::move(text), o.text.font, o.align, ui::kBlack});
                break;
            }
            }
        }
    }

    const Report::Impl& r_;
    Formatting fmt_;
    RowStore rows_;
    std::vector<const Band*> headers_, footers_;
    const Band *detail_ = nullptr, *pageHeader_ = nullptr, *pageFooter_ = nullptr, *reportHeader_ = nullptr,
               *reportFooter_ = nullptr;
    double bodyTop_ = 0, bodyBottom_ = 0;
    // Points into the bands of r_, which therefore must not change while the document exists.
    std::vector<const Object*> sumObjects_;
    // Entry i is where page i + 1 starts.
    std::vector<State> restarts_;
};

// The document keeps the template it lays out alive.
struct Owned : ui::PageSource {
    // Declared before doc because members are destroyed in reverse order: the document goes first,
    // then the template it refers to.
    std::shared_ptr<const Report::Impl> keep;
    std::unique_ptr<Document> doc;
    int PageCount() const override { return doc->PageCount(); }
    ui::Page MakePage(int i) const override { return doc->MakePage(i); }
    std::string DocName() const override { return doc->DocName(); }
};

// Lets names with blanks or reserved words stand in the query.
std::string Bracket(std::string_view name) { return "[" + std::string(name) + "]"; }

}  // namespace

std::shared_ptr<ui::PageSource> Report::Run(const Formatting& fmt) const {
    // A copy of the template goes with the document, so that the document outlives changes.
    auto copy = std::make_shared<Impl>();
    {
        // Copied member by member, because the trees are held by unique_ptr. A member added to
        // Impl, Band or Object has to be added here, or the document will run with its default.
        Impl& c = *copy;
        c.file = impl_->file, c.paper = impl_->paper, c.marginL = impl_->marginL, c.marginT = impl_->marginT;
        c.marginR = impl_->marginR, c.marginB = impl_->marginB, c.font = impl_->font, c.title = impl_->title;
        c.tables = impl_->tables, c.links = impl_->links, c.requestSorts = impl_->requestSorts;
        c.accumulators = impl_->accumulators, c.selectionText = impl_->selectionText;
        c.selectionLine = impl_->selectionLine, c.sortLines = impl_->sortLines, c.groupLines = impl_->groupLines;
        // Run writes the column numbers into this copy, so the template keeps its -1 and can be
        // run again.
        c.fields = impl_->fields;
        // Copies a tree node by node; what is not listed here is lost in the document's trees.
        std::function<std::unique_ptr<Node>(const Node&)> rec = [&](const Node& x) {
            auto y = std::make_unique<Node>();
            y->op = x.op, y->value = x.value, y->index = x.index;
            for (const auto& k : x.kids) y->kids.push_back(rec(*k));
            return y;
        };
        auto clone = [&](const std::unique_ptr<Node>& n) -> std::unique_ptr<Node> { return n ? rec(*n) : nullptr; };
        for (const auto& f : impl_->formulas) c.formulas.push_back(FormulaDef{f.name, f.text, clone(f.tree), f.line});
        if (impl_->selection) c.selection = clone(impl_->selection);
        for (const auto& s : impl_->sorts) c.sorts.push_back(clone(s));
        for (const auto& g : impl_->groups) c.groups.push_back(clone(g));
        c.bands.reserve(impl_->bands.size());
        for (const auto& b : impl_->bands) {
            Band nb{b.kind, b.level, b.height, b.repeat, {}};
            for (const auto& o : b.objects) {
                Object no;
                no.kind = o.kind, no.left = o.left, no.top = o.top, no.width = o.width, no.height = o.height;
                no.text = o.text, no.expr = clone(o.expr), no.source = o.source, no.align = o.align;
                no.pattern = o.pattern, no.thickness = o.thickness, no.fill = o.fill, no.accumulator = o.accumulator;
                no.line = o.line;
                nb.objects.push_back(std::move(no));
            }
            c.bands.push_back(std::move(nb));
        }
    }
    // From here on only the copy is used and changed.
    Impl& r = *copy;

    // Fields in use: those of the bands, the selection, the sort and the groups, through formulas.
    std::vector<char> formulaSeen(r.formulas.size(), 0);
    std::vector<int> used;
    std::function<void(const Node&)> visit = [&](const Node& n) {
        CollectFields(n, used, [&](int f) {
            // Each formula is walked once however often it is named.
            if (formulaSeen[static_cast<size_t>(f)]) return;
            formulaSeen[static_cast<size_t>(f)] = 1;
            if (r.formulas[static_cast<size_t>(f)].tree) visit(*r.formulas[static_cast<size_t>(f)].tree);
        });
    };
    for (const auto& b : r.bands)
        for (const auto& o : b.objects)
            if (o.expr) visit(*o.expr);
    if (r.selection) visit(*r.selection);
    for (const auto& s : r.sorts) visit(*s);
    for (const auto& g : r.groups) visit(*g);
    std::sort(used.begin(), used.end());
    // One column for each field, even when several objects show it.
    used.erase(std::unique(used.begin(), used.end()), used.end());

    size_t nt = r.tables.size();
    std::vector<char> tableUsed(nt, 0);
    // Table 0 is the start of the join and is read even if no field of it is used.
    tableUsed[0] = 1;
    for (int f : used) tableUsed[static_cast<size_t>(r.fields[static_cast<size_t>(f)].table)] = 1;
    for (const auto& [t, name] : r.requestSorts)
        if (t >= 0 && static_cast<size_t>(t) < nt) tableUsed[static_cast<size_t>(t)] = 1;
    // A table is read when it is used, or joined inner, or needed to reach one that is.
    for (size_t pass = 0; pass < nt; ++pass)
        for (const auto& l : r.links)
            if (tableUsed[static_cast<size_t>(l.rightTable)] || l.inner) {
                // One pass may go up a single link only, hence one pass per table. With links 0-1
                // and 1-2 and only table 2 used, the first pass marks table 1 and the second marks
                // table 0.
                tableUsed[static_cast<size_t>(l.rightTable)] = 1;
                tableUsed[static_cast<size_t>(l.leftTable)] = 1;
            }
    // tableUsed says what the report would like to have, tableRead what the query will really
    // contain.
    std::vector<char> tableRead = tableUsed;
    for (const auto& l : r.links)
        if (l.optional && r.tables[static_cast<size_t>(l.rightTable)].location.empty()) tableRead[static_cast<size_t>(l.rightTable)] = 0;
    for (size_t t = 0; t < nt; ++t) {
        if (!tableRead[t]) continue;
        // Optional tables without a location are already out of tableRead, so this stops only for
        // a table the report needs.
        if (r.tables[t].location.empty()) throw ReportError("La table " + r.tables[t].alias + " n'a pas d'emplacement.");
        if (t > 0) {
            bool linked = false;
            for (const auto& l : r.links) linked |= static_cast<size_t>(l.rightTable) == t;
            if (!linked) throw ReportError("La table " + r.tables[t].alias + " n'est liée à aucune autre.");
        }
    }
    // Tables not read leave their fields Null; a link through one reaches nothing further.
    for (const auto& l : r.links)
        if (tableRead[static_cast<size_t>(l.rightTable)] && !tableRead[static_cast<size_t>(l.leftTable)])
            tableRead[static_cast<size_t>(l.rightTable)] = 0;

    db::Database base = db::Database::Open(r.tables[0].location, db::OpenOptions{.readOnly = true});
    std::vector<std::string> attached;
    // Detaches the files when Run ends, also by an exception. It is declared after base and
    // attached, so it is destroyed while both still exist, and it swallows failures because a
    // destructor must not throw.
    struct Detach {
        db::Database& d;
        std::vector<std::string>& names;
        ~Detach() {
            for (const auto& n : names) try {
                    d.Detach(n);
                } catch (...) {
                }
        }
    } detach{base, attached};
    std::vector<std::string> sourceOf(nt);
    std::vector<db::TableDef> defs(nt);
    std::map<std::string, std::string> attachedByPath;
    std::error_code ec;
    auto canonical = [&](const std::string& p) {
        // Brings different spellings of a path to one form, so that a file is attached once. If
        // that fails, the path is used as given.
        auto c = std::filesystem::weakly_canonical(p, ec);
        return ec ? p : c.string();
    };
    std::string basePath = canonical(r.tables[0].location);
    for (size_t t = 0; t < nt; ++t) {
        if (!tableRead[t]) continue;
        std::string path = canonical(r.tables[t].location);
        // A table in the main file is read directly, with nothing to attach.
        if (t == 0 || path == basePath) {
            defs[t] = base.GetTableDef(r.tables[t].source);
            sourceOf[t] = Bracket(defs[t].name);
            continue;
        }
        auto it = attachedByPath.find(path);
        if (it == attachedByPath.end()) {
            std::string name = base.Attach(r.tables[t].location);
            attached.push_back(name);
            it = attachedByPath.emplace(path, name).first;
        }
        // The file is opened by itself as well, to read the table's definition and with it the
        // table's name as the database spells it.
        db::Database other = db::Database::Open(r.tables[t].location, db::OpenOptions{.readOnly = true});
        defs[t] = other.GetTableDef(r.tables[t].source);
        sourceOf[t] = Bracket(it->second) + "." + Bracket(defs[t].name);
    }
    // Takes a field's name from the template to the one in the table's definition, and fails with
    // alias and field when there is none.
    auto realField = [&](size_t t, std::string_view f) -> std::string {
        const db::FieldDef* fd = defs[t].FindField(f);
        if (!fd) throw ReportError("Champ inconnu : " + r.tables[t].alias + "." + std::string(f));
        return fd->name;
    };
    // Tables go by t0, t1 and so on in the query, so the same source table can appear under two
    // aliases of the template.
    auto alias = [](size_t t) { return "t" + std::to_string(t); };

    // Columns: the used fields of the tables read.
    std::vector<std::string> select;
    for (int f : used) {
        FieldRef& fr = r.fields[static_cast<size_t>(f)];
        size_t t = static_cast<size_t>(fr.table);
        if (!tableRead[t]) continue;
        // The field's position in the SELECT list is also its column in the row store. The two
        // stay equal because the list only grows at its end.
        fr.column = static_cast<int>(select.size());
        select.push_back(alias(t) + "." + Bracket(realField(t, fr.field)));
    }
    std::string from = sourceOf[0] + " AS " + alias(0);
    for (const auto& l : r.links) {
        size_t t = static_cast<size_t>(l.rightTable);
        if (!tableRead[t]) continue;
        // Each join wraps what came before in parentheses: ([A] AS t0) LEFT JOIN [B] AS t1 ON
        // t0.[x] = t1.[y], and the next one encloses all of that.
        from = "(" + from + ") " + (l.inner ? "INNER" : "LEFT") + " JOIN " + sourceOf[t] + " AS " + alias(t) + " ON " +
               alias(static_cast<size_t>(l.leftTable)) + "." + Bracket(realField(static_cast<size_t>(l.leftTable), l.leftField)) +
               " = " + alias(t) + "." + Bracket(realField(t, l.rightField));
    }
    // Order: groups, the template's sort, the request's sort fields. Field keys go to the query;
    // when any group or sort key is a formula, the rows are sorted once read.
    std::vector<const Node*> keys;
    // The groups have to come first: FirstChanged compares neighbouring rows, so the rows of a
    // group must lie together.
    for (const auto& g : r.groups) keys.push_back(g.get());
    for (const auto& s : r.sorts) keys.push_back(s.get());
    bool inMemory = false;
    std::vector<std::string> order;
    for (const Node* k : keys) {
        if (k->op != Node::Op::Field) {
            inMemory = true;
            continue;
        }
        const FieldRef& fr = r.fields[static_cast<size_t>(k->index)];
        // A key without a column comes from a table not read. It is Null on every row and cannot
        // affect the order.
        if (fr.column >= 0) order.push_back(select[static_cast<size_t>(fr.column)]);
    }
    // Request sort fields: the first field of that name, table by table, letter case ignored.
    std::vector<int> requestColumns;
    for (const auto& [t, name] : r.requestSorts) {
        for (size_t tt = 0; tt < nt; ++tt) {
            if (!tableRead[tt]) continue;
            if (t >= 0 && static_cast<size_t>(t) != tt) continue;
            if (const db::FieldDef* fd = defs[tt].FindField(name)) {
                std::string col = alias(tt) + "." + Bracket(fd->name);
                order.push_back(col);
                // Added to the list even if the field is there already, so that a sort in memory
                // finds the key by its own column number.
                select.push_back(col);
                requestColumns.push_back(static_cast<int>(select.size()) - 1);
                break;
            }
        }
    }
    // A report that uses no field still needs one detail for each row. The store then has one
    // column and takes the first value of each row.
    if (select.empty()) select.push_back(alias(0) + ".*");
    std::string sql = "SELECT ";
    for (size_t i = 0; i < select.size(); ++i) sql += (i ? ", " : "") + select[i];
    sql += " FROM " + from;
    // An ORDER BY on the field keys alone would be undone by the sort in memory, which goes
    // through all keys again.
    if (!order.empty() && !inMemory) {
        sql += " ORDER BY ";
        for (size_t i = 0; i < order.size(); ++i) sql += (i ? ", " : "") + order[i];
    }
    RowStore rows(select.size());
    // Evaluates formulas on the rows of the store before there is a Document; row has to be set
    // before each use.
    struct SelScope : detail::Scope {
        const Impl& r;
        const RowStore& rows;
        const Formatting& fmt;
        size_t row = 0;
        SelScope(const Impl& i, const RowStore& s, const Formatting& f) : r(i), rows(s), fmt(f) {}
        FValue FieldValue(int field) const override {
            int col = r.fields[static_cast<size_t>(field)].column;
            return col < 0 ? FValue{} : rows.Get(row, col);
        }
        FValue FormulaValue(int f) const override {
            const auto& t = r.formulas[static_cast<size_t>(f)].tree;
            // Has no limit on depth, because Read and SetFormulaText both refuse formulas that
            // lead back to themselves.
            return t ? Eval(*t, *this, fmt) : FValue{};
        }
    } sel(r, rows, fmt);
    // The rows go from the query into the store as they are read: they are kept once.
    base.ReadRows(sql, {}, [&](std::span<const db::Value> row) {
        // The row is stored first because the selection reads its fields from the store. A row
        // that fails the selection is then taken back.
        rows.Append(row);
        if (r.selection) {
            sel.row = rows.Rows() - 1;
            bool keep = false;
            try {
                keep = Truth(Eval(*r.selection, sel, fmt));
            } catch (const std::exception& e) {
                r.Failed("de sélection", r.selectionLine, e);
            }
            if (!keep) rows.PopBack();
        }
    });
    if (inMemory && rows.Rows() > 1) {
        std::vector<std::uint32_t> idx(rows.Rows());
        std::iota(idx.begin(), idx.end(), 0u);
        // Two scopes, since a comparison needs two rows at once.
        SelScope a(r, rows, fmt), b(r, rows, fmt);
        std::vector<int> keyLines = r.groupLines;
        keyLines.insert(keyLines.end(), r.sortLines.begin(), r.sortLines.end());
        try {
            // Compares by groups, then the template's sort, then the request's fields. Being
            // stable, it leaves rows that are equal on all of them in the order the query gave.
            std::stable_sort(idx.begin(), idx.end(), [&](std::uint32_t x, std::uint32_t y) {
                a.row = x, b.row = y;
                for (const Node* k : keys) {
                    int c = Compare(Eval(*k, a, fmt), Eval(*k, b, fmt), fmt);
                    if (c) return c < 0;
                }
                for (int col : requestColumns) {
                    int c = Compare(rows.Get(x, col), rows.Get(y, col), fmt);
                    if (c) return c < 0;
                }
                return false;
            });
        } catch (const std::exception& e) {
            r.Failed("de tri", keyLines.empty() ? 0 : keyLines.front(), e);
        }
        // The rows move only now, so the row numbers used by the comparisons stayed valid during
        // the sort.
        rows.Reorder(idx);
    }
    auto owned = std::make_shared<Owned>();
    owned->doc = std::make_unique<Document>(r, fmt, std::move(rows));
    // Moving the shared_ptr does not move the template itself, so the reference the document took
    // just above stays good.
    owned->keep = std::move(copy);
    return owned;
}

FValue Evaluate(std::string_view formula, const Formatting& fmt) {
    struct NoNames : Names {
        // -1 is the answer Impl gives for an unknown name, so here every field and formula counts
        // as unknown and only an expression that needs neither has its names settled.
        int FieldIndex(std::string_view, std::string_view) override { return -1; }
        int FormulaIndex(std::string_view) override { return -1; }
    } names;
    struct NoScope : detail::Scope {
        FValue FieldValue(int) const override { return {}; }
        FValue FormulaValue(int) const override { return {}; }
    } scope;
    auto tree = ParseFormula(formula, names);
    return Eval(*tree, scope, fmt);
}

}  // namespace report
