// The formula language: tokens, a recursive-descent parser, evaluation with Null as 0 or "".
#include "formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace report {

// Turns formula text into a tree of nodes, then computes that tree's value for a row and prints it
// as text. ParseFormula runs a Parser, which pulls tokens one at a time from a Lexer and swaps
// table and formula names for indexes obtained from Names. Eval later walks the tree and asks the
// Scope for field values, other formulas and page numbers, so a tree can be evaluated repeatedly
// without its text. Faults in the text are thrown as ReportError during parsing, while the
// evaluator itself answers values it cannot use with Null or 0.
Formatting PlainFormatting() {
    Formatting f;
    f.number = [](double v, std::string_view pattern) {
        int decimals = 2;
        if (!pattern.empty()) {
            // Only the characters after the point count: "# ##0.00" has its point at 5 and length
            // 8, so 8 - 5 - 1 = 2 decimals. A pattern without a point gives 0.
            auto dot = pattern.find('.');
            decimals = dot == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - dot - 1);
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        return std::string(buf);
    };
    // A fixed day keeps CurrentDate the same on every run unless the caller sets today.
    f.today = db::Date::FromYmd(2000, 1, 1);
    return f;
}

namespace detail {

namespace {

// Works byte by byte, for keywords and function names. The cast matters because tolower is
// undefined for negative char values, which UTF-8 bytes can be.
std::string Lower(std::string_view s) {
    std::string o(s);
    for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

// A number keeps its source text beside its value for error messages. The End token has an empty
// text.
struct Token {
    enum class T { End, Number, String, Field, FormulaRef, Ident, Sym } t = T::End;
    std::string text;  // string value, identifier, symbol, "T.F" or formula name
    double num = 0;
};

// Holds a view, so the formula text must outlive the lexer. Each Next call continues from i_, and
// once the end is reached it keeps returning End.
class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}
    Token Next() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
        Token t;
        if (i_ >= s_.size()) return t;
        char c = s_[i_];
        // A leading point needs a digit after it, so ".5" is a number but a lone "." is refused.
        // Signs are left to the parser's Unary.
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
            size_t st = i_;
            while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) ++i_;
            t.t = Token::T::Number;
            t.text = std::string(s_.substr(st, i_ - st));
            // stod also throws on a value out of range; every failure becomes a ReportError
            // quoting the digits.
            try {
                t.num = std::stod(t.text);
            } catch (...) {
                throw ReportError("nombre incorrect : " + t.text);
            }
            return t;
        }
        if (c == '"' || c == '\'') {
            ++i_;
            t.t = Token::T::String;
            for (;;) {
                if (i_ >= s_.size()) throw ReportError(std::string("texte sans fin : ") + c + t.text);
                if (s_[i_] == c) {
                    // A doubled delimiter stands for one: 'l''an' gives l'an. The other kind of
                    // quote needs no doubling.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == c) {
                        t.text += c;
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                t.text += s_[i_++];
            }
            return t;
        }
        if (c == '{') {
            // The first closing brace ends the name, so a name cannot contain one. Spaces inside
            // the braces are kept.
            size_t end = s_.find('}', i_);
            if (end == std::string_view::npos) throw ReportError("accolade sans fin : " + std::string(s_.substr(i_)));
            std::string inner(s_.substr(i_ + 1, end - i_ - 1));
            i_ = end + 1;
            if (!inner.empty() && inner[0] == '@') {
                t.t = Token::T::FormulaRef;
                t.text = inner.substr(1);
            } else {
                t.t = Token::T::Field;
                t.text = inner;
            }
            return t;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t st = i_;
            while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
            t.t = Token::T::Ident;
            t.text = std::string(s_.substr(st, i_ - st));
            return t;
        }
        // Tried before the single characters, otherwise "<=" would come out as "<" followed by
        // "=".
        static const char* two[] = {"<>", "<=", ">="};
        for (const char* op : two)
            if (s_.substr(i_, 2) == op) {
                i_ += 2;
                return Token{Token::T::Sym, op, 0};
            }
        if (std::string_view("+-*/=<>&(),").find(c) != std::string_view::npos) {
            ++i_;
            return Token{Token::T::Sym, std::string(1, c), 0};
        }
        throw ReportError(std::string("caractère inattendu : ") + c);
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

using Op = Node::Op;

// Each precedence level has its own method, from the loosest (if) to the tightest (Primary). Each
// one starts with tok_ on its first token and leaves tok_ on the first token it did not use. Thus
// 1 + 2 * 3 becomes Add(1, Mul(2, 3)), because Add asks Mul for its operands.
class Parser {
public:
    // Reads the first token ahead, as the other methods expect tok_ to be filled. This can already
    // throw on a bad character.
    Parser(std::string_view text, Names& names) : lex_(text), names_(names) { Advance(); }
    std::unique_ptr<Node> Whole() {
        auto n = Expr();
        // A complete expression followed by anything else is refused: "1 2" parses 1, then fails
        // on 2.
        if (tok_.t != Token::T::End) throw ReportError("en trop : " + tok_.text);
        return n;
    }

private:
    void Advance() { tok_ = lex_.Next(); }
    bool IsSym(const char* s) const { return tok_.t == Token::T::Sym && tok_.text == s; }
    // Only identifiers match, so a quoted "then" is no keyword. The word given must be lower case.
    bool IsWord(const char* w) const { return tok_.t == Token::T::Ident && Lower(tok_.text) == w; }
    void Expect(const char* s) {
        if (!IsSym(s)) throw ReportError(std::string("« ") + s + " » attendu" + (tok_.text.empty() ? "" : " avant " + tok_.text));
        Advance();
    }
    // Absent children are skipped, so leaves have no kids. Eval reads kids by position, which
    // makes the left, right order significant.
    static std::unique_ptr<Node> Make(Op op, std::unique_ptr<Node> a = nullptr, std::unique_ptr<Node> b = nullptr) {
        auto n = std::make_unique<Node>();
        n->op = op;
        if (a) n->kids.push_back(std::move(a));
        if (b) n->kids.push_back(std::move(b));
        return n;
    }
    // The kids are stored as condition, then, else, the order Eval relies on, and the else part is
    // mandatory. An if is recognised only here, so as an operand of an operator it needs
    // parentheses. The else part extends as far as it can: "else 2 + 3" yields 5.
    std::unique_ptr<Node> Expr() {
        if (IsWord("if")) {
            Advance();
            auto c = Expr();
            if (!IsWord("then")) throw ReportError("« then » attendu");
            Advance();
            auto a = Expr();
            if (!IsWord("else")) throw ReportError("« else » attendu");
            Advance();
            auto b = Expr();
            auto n = Make(Op::If, std::move(c), std::move(a));
            n->kids.push_back(std::move(b));
            return n;
        }
        return OrE();
    }
    std::unique_ptr<Node> OrE() {
        auto a = AndE();
        while (IsWord("or")) {
            Advance();
            a = Make(Op::Or, std::move(a), AndE());
        }
        return a;
    }
    std::unique_ptr<Node> AndE() {
        auto a = NotE();
        while (IsWord("and")) {
            Advance();
            a = Make(Op::And, std::move(a), NotE());
        }
        return a;
    }
    // Binds looser than comparisons: not a = b means not (a = b).
    std::unique_ptr<Node> NotE() {
        if (IsWord("not")) {
            Advance();
            return Make(Op::Not, NotE());
        }
        return Cmp();
    }
    // Accepts one comparison at most. In 1 < 2 < 3 the second "<" is left over and Whole refuses
    // it.
    std::unique_ptr<Node> Cmp() {
        auto a = Cat();
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt},
                                                          {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}};
        for (auto [s, op] : ops)
            if (IsSym(s)) {
                Advance();
                return Make(op, std::move(a), Cat());
            }
        return a;
    }
    // Joining is looser than arithmetic: "a" & 1 + 2 adds first and gives "a3".
    std::unique_ptr<Node> Cat() {
        auto a = Add();
        while (IsSym("&")) {
            Advance();
            a = Make(Op::Concat, std::move(a), Add());
        }
        return a;
    }
    std::unique_ptr<Node> Add() {
        auto a = Mul();
        // The loop groups from the left: 10 - 3 - 2 is (10 - 3) - 2 = 5, where recursion on the
        // right would give 9.
        while (IsSym("+") || IsSym("-")) {
            Op op = IsSym("+") ? Op::Add : Op::Sub;
            Advance();
            a = Make(op, std::move(a), Mul());
        }
        return a;
    }
    std::unique_ptr<Node> Mul() {
        auto a = Unary();
        while (IsSym("*") || IsSym("/")) {
            Op op = IsSym("*") ? Op::Mul : Op::Div;
            Advance();
            a = Make(op, std::move(a), Unary());
        }
        return a;
    }
    // Signs may be repeated. A minus makes a node whose result is a number, while a plus leaves no
    // node and so does not convert a text.
    std::unique_ptr<Node> Unary() {
        if (IsSym("-")) {
            Advance();
            return Make(Op::Neg, Unary());
        }
        if (IsSym("+")) {
            Advance();
            return Unary();
        }
        return Primary();
    }
    // An empty pair of parentheses gives an empty list; the caller checks the count.
    std::vector<std::unique_ptr<Node>> Args() {
        Expect("(");
        std::vector<std::unique_ptr<Node>> args;
        if (!IsSym(")")) {
            args.push_back(Expr());
            while (IsSym(",")) {
                Advance();
                args.push_back(Expr());
            }
        }
        Expect(")");
        return args;
    }
    std::unique_ptr<Node> Primary() {
        // A copy, because Advance overwrites tok_ while the text is still needed below.
        Token t = tok_;
        switch (t.t) {
        case Token::T::End: throw ReportError("formule incomplète");
        case Token::T::Number: {
            Advance();
            auto n = Make(Op::Const);
            n->value = FValue::Number(t.num);
            return n;
        }
        case Token::T::String: {
            Advance();
            auto n = Make(Op::Const);
            n->value = FValue::Text(t.text);
            return n;
        }
        case Token::T::Field: {
            Advance();
            // Splits at the first point, so any later point belongs to the field name.
            auto dot = t.text.find('.');
            if (dot == std::string::npos) throw ReportError("champ sans table : {" + t.text + "}");
            int idx = names_.FieldIndex(t.text.substr(0, dot), t.text.substr(dot + 1));
            if (idx < 0) throw ReportError("table inconnue : {" + t.text + "}");
            auto n = Make(Op::Field);
            n->index = idx;
            return n;
        }
        case Token::T::FormulaRef: {
            Advance();
            // Only the position is stored, not the other formula's tree; its value is asked of the
            // Scope at evaluation.
            int idx = names_.FormulaIndex(t.text);
            if (idx < 0) throw ReportError("formule inconnue : {@" + t.text + "}");
            auto n = Make(Op::FormulaRef);
            n->index = idx;
            return n;
        }
        case Token::T::Sym:
            if (t.text == "(") {
                Advance();
                auto n = Expr();
                Expect(")");
                return n;
            }
            throw ReportError("symbole inattendu : " + t.text);
        case Token::T::Ident: break;
        }
        std::string w = Lower(t.text);
        Advance();
        if (w == "true" || w == "false") {
            auto n = Make(Op::Const);
            n->value = FValue::Bool(w == "true");
            return n;
        }
        // These three words take no parentheses: after PageNumber, a "(" is refused as left over.
        if (w == "pagenumber") return Make(Op::PageNumber);
        if (w == "totalpagecount") return Make(Op::TotalPageCount);
        if (w == "currentdate") return Make(Op::CurrentDate);
        // Names are lower case because w is. A new function needs a row here, an Op and a case in
        // Eval.
        struct Fn { const char* name; Op op; size_t minArgs, maxArgs; };
        static const Fn fns[] = {{"date", Op::DateFn, 3, 3}, {"tonumber", Op::ToNumber, 1, 1},
                                 {"totext", Op::ToText, 1, 2}, {"isnull", Op::IsNull, 1, 1}, {"trim", Op::Trim, 1, 1}};
        for (const Fn& f : fns) {
            if (w != f.name) continue;
            auto n = Make(f.op);
            n->kids = Args();
            if (n->kids.size() < f.minArgs || n->kids.size() > f.maxArgs)
                throw ReportError("nombre d'arguments incorrect : " + t.text);
            return n;
        }
        throw ReportError("nom inconnu : " + t.text);
    }

    Lexer lex_;
    Names& names_;
    Token tok_;
};

// Kinds that carry their value in num. Null is excluded, so callers that accept it test for it
// separately.
bool Numeric(const FValue& v) {
    return v.kind == FValue::Kind::Number || v.kind == FValue::Kind::Date || v.kind == FValue::Kind::Bool;
}
// Null yields 0 because its num stays 0. A text gives its leading number, or 0 when there is none:
// "12abc" counts as 12, unlike in ParseNumber.
double Num(const FValue& v) {
    if (v.kind == FValue::Kind::Text) {
        try {
            return std::stod(v.text);
        } catch (...) {
            return 0;
        }
    }
    return v.num;
}

std::string AsText(const FValue& v, const Formatting& fmt) { return Print(v, "", fmt); }

// Spaces and tabs are dropped and a comma becomes a point: "1 234,5" is read as 1234.5. The whole
// text must be used, so "12abc" and a blank text give no value.
std::optional<double> ParseNumber(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        s += c == ',' ? '.' : c;
    }
    if (s.empty()) return std::nullopt;
    try {
        size_t used = 0;
        double d = std::stod(s, &used);
        if (used != s.size()) return std::nullopt;
        return d;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

std::unique_ptr<Node> ParseFormula(std::string_view text, Names& names) { return Parser(text, names).Whole(); }

// Null is false. A text is true as soon as it is not empty, even "0".
bool Truth(const FValue& v) {
    if (v.kind == FValue::Kind::Text) return !v.text.empty();
    return v.num != 0;
}

int Compare(const FValue& a, const FValue& b, const Formatting& fmt) {
    if (a.IsNull() && b.IsNull()) return 0;
    // Null joins the numeric side with its num of 0, so Null equals 0 and is less than 3.
    bool numeric = (Numeric(a) || a.IsNull()) && (Numeric(b) || b.IsNull());
    if (numeric) {
        double x = a.num, y = b.num;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Texts in the database's order: letter case set aside, accents kept.
    if (a.kind == FValue::Kind::Text && b.kind == FValue::Kind::Text) {
        int c = db::CompareText(a.text, b.text);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Mixed kinds are compared as printed: the number 10 against the text "9" is a comparison of
    // "10" with "9", not of sizes. Null becomes an empty text here.
    std::string x = a.IsNull() ? std::string() : AsText(a, fmt), y = b.IsNull() ? std::string() : AsText(b, fmt);
    int c = db::CompareText(x, y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string FormatDate(double days, std::string_view pattern, const Formatting& fmt) {
    // Rounds down to the day, also before day 0: -0.5 belongs to day -1.
    db::Date d{static_cast<std::int32_t>(std::floor(days)), 0};
    if (pattern.empty()) pattern = "dd/mm/yyyy";
    static const char* names[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    std::string out;
    char buf[8];
    for (size_t i = 0; i < pattern.size();) {
        auto is = [&](std::string_view w) {
            if (pattern.size() - i < w.size()) return false;
            for (size_t k = 0; k < w.size(); ++k)
                if (std::tolower(static_cast<unsigned char>(pattern[i + k])) != w[k]) return false;
            return true;
        };
        // Longer codes must be tested before their own beginnings, otherwise "yyyy" would print as
        // two two-digit years. With "dd/mm/yyyy", 5 March 2024 gives 05/03/2024.
        if (is("dddd")) {
            std::string n = names[d.Weekday() - 1];
            out += fmt.trad ? fmt.trad(n) : n;
            i += 4;
        } else if (is("yyyy")) {
            std::snprintf(buf, sizeof buf, "%04d", d.Year());
            out += buf;
            i += 4;
        } else if (is("yy")) {
            std::snprintf(buf, sizeof buf, "%02d", d.Year() % 100);
            out += buf;
            i += 2;
        } else if (is("dd")) {
            std::snprintf(buf, sizeof buf, "%02d", d.Day());
            out += buf;
            i += 2;
        } else if (is("mm")) {
            std::snprintf(buf, sizeof buf, "%02d", d.Month());
            out += buf;
            i += 2;
        } else if (is("d")) {
            out += std::to_string(d.Day());
            i += 1;
        } else if (is("m")) {
            out += std::to_string(d.Month());
            i += 1;
        } else {
            // Copied byte by byte, so separators and UTF-8 characters pass through unchanged.
            out += pattern[i++];
        }
    }
    return out;
}

// Children are evaluated only when k is called, and again at each call. This lets If, And and Or
// leave alone a branch they do not need.
FValue Eval(const Node& n, const Scope& s, const Formatting& fmt) {
    auto k = [&](size_t i) { return Eval(*n.kids[i], s, fmt); };
    switch (n.op) {
    case Op::Const: return n.value;
    case Op::Field: return s.FieldValue(n.index);
    case Op::FormulaRef: return s.FormulaValue(n.index);
    case Op::Neg: {
        FValue a = k(0);
        return FValue::Number(-Num(a));
    }
    case Op::Not: return FValue::Bool(!Truth(k(0)));
    case Op::And: return FValue::Bool(Truth(k(0)) && Truth(k(1)));
    case Op::Or: return FValue::Bool(Truth(k(0)) || Truth(k(1)));
    case Op::If: return Truth(k(0)) ? k(1) : k(2);
    case Op::Concat: {
        FValue a = k(0), b = k(1);
        return FValue::Text(AsText(a, fmt) + AsText(b, fmt));
    }
    case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: {
        FValue a = k(0), b = k(1);
        // Plus joins only when one side is a text and the other is a text or Null. "5" + 2
        // therefore goes on to the arithmetic and gives 7.
        if (n.op == Op::Add && (a.kind == FValue::Kind::Text || b.kind == FValue::Kind::Text) && !Numeric(a) && !Numeric(b))
            return FValue::Text(AsText(a, fmt) + AsText(b, fmt));
        double x = Num(a), y = Num(b);
        bool da = a.kind == FValue::Kind::Date, db_ = b.kind == FValue::Kind::Date;
        switch (n.op) {
        case Op::Add: return da || db_ ? FValue::DateOf(x + y) : FValue::Number(x + y);
        case Op::Sub:
            // The difference of two dates is a number of days, whereas a date minus a number stays
            // a date.
            if (da && db_) return FValue::Number(x - y);
            return da ? FValue::DateOf(x - y) : FValue::Number(x - y);
        case Op::Mul: return FValue::Number(x * y);
        // The Null from a division by zero counts as 0 in a surrounding sum: 1 / 0 + 5 gives 5.
        default: return y == 0 ? FValue{} : FValue::Number(x / y);
        }
    }
    case Op::Eq: return FValue::Bool(Compare(k(0), k(1), fmt) == 0);
    case Op::Ne: return FValue::Bool(Compare(k(0), k(1), fmt) != 0);
    case Op::Lt: return FValue::Bool(Compare(k(0), k(1), fmt) < 0);
    case Op::Le: return FValue::Bool(Compare(k(0), k(1), fmt) <= 0);
    case Op::Gt: return FValue::Bool(Compare(k(0), k(1), fmt) > 0);
    case Op::Ge: return FValue::Bool(Compare(k(0), k(1), fmt) >= 0);
    case Op::DateFn: {
        // Fractions are cut toward zero before the check. An impossible day such as 30 February
        // gives Null.
        int y = static_cast<int>(Num(k(0))), m = static_cast<int>(Num(k(1))), d = static_cast<int>(Num(k(2)));
        if (!db::Date::IsValidYmd(y, m, d)) return FValue{};
        return FValue::DateOf(db::Date::FromYmd(y, m, d).days);
    }
    case Op::ToNumber: {
        FValue a = k(0);
        // Null becomes 0, but a text that is not a number becomes Null, so IsNull can tell the two
        // apart.
        if (a.IsNull()) return FValue::Number(0);
        if (a.kind != FValue::Kind::Text) return FValue::Number(a.num);
        auto v = ParseNumber(a.text);
        return v ? FValue::Number(*v) : FValue{};
    }
    case Op::ToText: {
        FValue a = k(0);
        std::string pattern = n.kids.size() > 1 ? AsText(k(1), fmt) : std::string();
        // The result is an empty text, not Null, so IsNull(ToText(x)) is false even for a Null x.
        if (a.IsNull()) return FValue::Text("");
        return FValue::Text(Print(a, pattern, fmt));
    }
    case Op::IsNull: return FValue::Bool(k(0).IsNull());
    case Op::Trim: {
        std::string t = AsText(k(0), fmt);
        // Removes spaces only, at both ends. For "  a b " b is 2 and e is 4, so three characters
        // remain: "a b". A blank text finds no position and gives "".
        size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
        return FValue::Text(b == std::string::npos ? std::string() : t.substr(b, e - b + 1));
    }
    case Op::PageNumber: return FValue::Number(s.PageNumber());
    case Op::TotalPageCount: return FValue::Number(s.TotalPageCount());
    case Op::CurrentDate: return FValue::DateOf(fmt.today.days);
    }
    return FValue{};
}

// Visits the whole tree, including both branches of an if, whatever evaluation would choose. A
// field named twice is listed twice, and the callback decides whether to go into a referenced
// formula.
void CollectFields(const Node& n, std::vector<int>& fields, const std::function<void(int)>& formula) {
    if (n.op == Op::Field) fields.push_back(n.index);
    if (n.op == Op::FormulaRef) formula(n.index);
    for (const auto& k : n.kids) CollectFields(*k, fields, formula);
}

}  // namespace detail

// The pattern affects only dates and numbers; texts and Booleans ignore it.
std::string Print(const FValue& v, std::string_view pattern, const Formatting& fmt) {
    switch (v.kind) {
    case FValue::Kind::Null: return {};
    case FValue::Kind::Text: return v.text;
    case FValue::Kind::Bool: return v.num != 0 ? "Vrai" : "Faux";
    case FValue::Kind::Date: return detail::FormatDate(v.num, pattern, fmt);
    case FValue::Kind::Number:
        // With no pattern 12 prints as "12", while 12.5 goes on to the formatter with "0.00". The
        // 1e15 limit also keeps the digits well within buf.
        if (pattern.empty() && v.num == std::floor(v.num) && std::fabs(v.num) < 1e15) {
            // Whole numbers from formulas (page numbers, counts) print without decimals.
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.0f", v.num);
            return buf;
        }
        // Without a formatter the pattern is ignored and to_string writes six decimals.
        return fmt.number ? fmt.number(v.num, pattern.empty() ? "0.00" : pattern) : std::to_string(v.num);
    }
    return {};
}

}  // namespace report
