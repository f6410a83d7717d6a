// The translator: Jet SQL text -> tokens -> a small tree for expressions -> SQLite text.
// Statements are written out while they are read, clause by clause, in their own order, so that
// the "?" of the caller's values keep their order; expressions are read into a tree first, since
// how they are written depends on where they stand (a condition or a value).
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "db/db.h"
#include "jet_internal.h"
#include "jet_lexer.h"
#include "jet_sql.h"
#include "../messages.h"

namespace db::jet {
namespace detail {
namespace {

using db::detail::Describe;
using db::detail::Msg;
using db::detail::Raise;

// Limits both the parser's recursion (depth_) and the height that expression nodes carry. Reading
// nested text, writing a tree and freeing it all use the call stack, so raising this number raises
// the stack needed by each of the three.
constexpr int kMaxDepth = 200;

// Folds ASCII letters only, by arithmetic and not by locale, so keywords compare the same on every
// machine. Bytes outside a-z must match exactly: two file names that differ in the case of an
// accented letter count as different.
bool IEq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::string Upper(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

// Words that are never names when written bare.
bool IsReserved(std::string_view w) {
    // AtName relies on this list to tell where a name ends. In "FROM A LEFT JOIN B" the word LEFT
    // would be read as the alias of A if it were not here. The reverse holds too: a word added
    // here can no longer be a bare table, field or alias name, and statements using it so must
    // bracket it.
    static constexpr std::string_view kWords[] = {
        "SELECT", "FROM",   "WHERE",  "AND",      "OR",          "NOT",   "IS",        "NULL",
        "TRUE",   "FALSE",  "AS",     "ON",       "JOIN",        "LEFT",  "RIGHT",     "INNER",
        "OUTER",  "FULL",   "GROUP",  "BY",       "HAVING",      "ORDER", "ASC",       "DESC",
        "DISTINCT", "DISTINCTROW", "INTO", "IN",  "INSERT",      "VALUES", "UPDATE",   "SET",
        "DELETE", "ALL",    "TOP",    "LIKE",     "BETWEEN",     "UNION", "TRANSFORM", "PIVOT",
        "PARAMETERS", "MOD", "EXISTS", "WITH",    "CROSS",       "NATURAL", "USING",   "LIMIT",
        "OFFSET", "EXCEPT", "INTERSECT", "CREATE", "DROP",       "ALTER", "SOME",      "ANY"};
    for (auto k : kWords)
        if (IEq(w, k)) return true;
    return false;
}

// Doubles an inner quote, so a"b becomes "a""b". Names taken from the statement pass through here
// before they reach the output, which also lets bracketed names with spaces or keywords work in
// SQLite.
std::string QuoteName(std::string_view name) {
    std::string r = "\"";
    for (char c : name) {
        if (c == '"') r += '"';
        r += c;
    }
    r += '"';
    return r;
}

// The lexer's text arrives without its delimiters and leaves as an SQLite literal: O'Brien becomes
// 'O''Brien'. Without the doubling the literal would end at the inner quote and the rest would be
// read as SQL.
std::string QuoteText(std::string_view text) {
    std::string r = "'";
    for (char c : text) {
        if (c == '\'') r += '\'';
        r += c;
    }
    r += '\'';
    return r;
}

// Starts with a space because it is appended straight after an expression. SQLite binds COLLATE
// tighter than the binary operators, so it applies to the operand it follows.
constexpr const char* kCollate = " COLLATE \"JETTEXT\"";

// ---- expression tree -------------------------------------------------------------------------

enum class EK {
    Literal,  // text: SQLite literal
    Param,
    Column,   // text: the SQLite reference
    Neg,
    Not,
    Logic,    // text: AND / OR
    Compare,  // text: = <> < > <= >=
    Arith,    // text: * or /
    Concat,   // &
    Plus,     // +
    Minus,    // -
    Call,     // text: SQLite function
    Agg,      // text: SQLite aggregate; flag: count(*)
    IsNull,   // flag: IS NOT NULL
    IIf,
};

// A node owns its operands through args, in the order they are written out. Since the operands are
// emitted left to right as they were read, the "?" marks inside one expression keep the order of
// the source text.
struct Expr {
    EK k;
    std::string text;
    bool flag = false;
    int height = 1;  // of the tree below: bounded, since writing and freeing it recurse
    std::vector<std::unique_ptr<Expr>> args;
};
using ExprP = std::unique_ptr<Expr>;

ExprP Make(EK k, std::string text = {}) {
    auto e = std::make_unique<Expr>();
    e->k = k;
    e->text = std::move(text);
    return e;
}

// Lists the nodes that SQLite evaluates to 1 or 0 and that EmitValue must therefore negate. A TRUE
// literal is not among them since it is already stored as -1, and neither is IIf, whose branches
// are each written as values.
bool IsBoolean(const Expr& e) {
    return e.k == EK::Not || e.k == EK::Logic || e.k == EK::Compare || e.k == EK::IsNull;
}

std::string EmitValue(const Expr& e);
std::string EmitCond(const Expr& e);

// Writes a node as SQLite computes it, without turning 1 into -1; callers choose EmitValue or
// EmitCond for that. Compound forms come out in their own parentheses or as a function call, so
// the shape of the tree decides the grouping and not SQLite's precedence.
std::string EmitRaw(const Expr& e) {
    switch (e.k) {
        case EK::Literal:
        case EK::Column:
            return e.text;
        case EK::Param:
            return "?";
        case EK::Neg:
            // The space after the minus matters: for -TRUE the operand is the literal -1, and
            // "--1" would start an SQL comment that swallows the rest of the line.
            return "(- " + EmitValue(*e.args[0]) + ")";
        case EK::Not:
            return "(NOT " + EmitCond(*e.args[0]) + ")";
        case EK::Logic:
            return "(" + EmitCond(*e.args[0]) + " " + e.text + " " + EmitCond(*e.args[1]) + ")";
        case EK::Compare: {
            const Expr& l = *e.args[0];
            const Expr& r = *e.args[1];
            // Against a column SQLite takes the column's own collation (and can use its index);
            // between two expressions it would compare bytes: name the dialect's collation.
            const bool column = l.k == EK::Column || r.k == EK::Column;
            // Both sides are written as values so that a nested condition meets True as -1. (a =
            // b) = True becomes ((- ("a" = "b")) COLLATE "JETTEXT" = -1); with the raw 1 on the
            // left it would not match.
            return "(" + EmitValue(l) + (column ? "" : kCollate) + " " + e.text + " " +
                   EmitValue(r) + ")";
        }
        case EK::Arith:
            // SQLite divides two integers to an integer, so 7 / 2 would give 3. Casting the left
            // operand to REAL makes it 3.5; one real operand is enough.
            if (e.text == "/")
                return "(CAST(" + EmitValue(*e.args[0]) + " AS REAL) / " + EmitValue(*e.args[1]) + ")";
            return "(" + EmitValue(*e.args[0]) + " " + e.text + " " + EmitValue(*e.args[1]) + ")";
        case EK::Concat:
            return "jet_concat(" + EmitValue(*e.args[0]) + ", " + EmitValue(*e.args[1]) + ")";
        case EK::Plus:
            return "jet_add(" + EmitValue(*e.args[0]) + ", " + EmitValue(*e.args[1]) + ")";
        case EK::Minus:
            return "jet_sub(" + EmitValue(*e.args[0]) + ", " + EmitValue(*e.args[1]) + ")";
        case EK::Call: {
            std::string r = e.text + "(";
            for (std::size_t i = 0; i < e.args.size(); ++i) {
                if (i) r += ", ";
                r += EmitValue(*e.args[i]);
            }
            return r + ")";
        }
        case EK::Agg: {
            // count(*) has no argument node, so this test must come before args[0] is touched.
            if (e.flag) return e.text + "(*)";
            std::string a = EmitValue(*e.args[0]);
            // min and max compare texts with the collation of their argument.
            if ((e.text == "max" || e.text == "min") && e.args[0]->k != EK::Column) a += kCollate;
            return e.text + "(" + a + ")";
        }
        case EK::IsNull:
            return "(" + EmitValue(*e.args[0]) + (e.flag ? " IS NOT NULL)" : " IS NULL)");
        case EK::IIf:
            return "(CASE WHEN " + EmitCond(*e.args[0]) + " THEN " + EmitValue(*e.args[1]) +
                   " ELSE " + EmitValue(*e.args[2]) + " END)";
    }
    return "NULL";
}

// A value: conditions give the dialect's True (-1) and False (0).
std::string EmitValue(const Expr& e) {
    // SQLite's 1 and 0 become -1 and 0, and a Null condition stays Null because negating Null
    // gives Null.
    if (IsBoolean(e)) return "(- " + EmitRaw(e) + ")";
    return EmitRaw(e);
}

// A condition: any value does (non-zero is true, Null is not true).
std::string EmitCond(const Expr& e) { return EmitRaw(e); }

// ---- output with cuts at the schema names of other files -----------------------------------

struct Out {
    std::string cur;
    std::vector<std::string> parts;
    std::vector<int> partFiles;
    Out& operator<<(std::string_view s) {
        cur += s;
        return *this;
    }
    void Schema(int file) {
        parts.push_back(std::move(cur));
        // A moved-from string has an unspecified value, so it is cleared before more text is
        // appended.
        cur.clear();
        partFiles.push_back(file);
    }
};

struct TableRef {
    std::string name;
    // An index into the parser's files_, or -1 when the table names no file.
    int file = -1;
    std::string alias;
};

// ---- the parser --------------------------------------------------------------------------------

class Parser {
public:
    // The parser keeps a view of sql for its error messages, so the text must outlive it. An
    // instance reads one statement: counters and output are not reset, and Finish moves the
    // results out.
    Parser(std::string_view sql, bool criteria) : sql_(sql), criteria_(criteria), t_(Tokenize(sql)) {}

    Statement ParseStatement();
    Statement ParseCriteria();

private:
    std::string_view sql_;
    bool criteria_;
    std::vector<Token> t_;
    std::size_t p_ = 0;
    // Shared by parenthesised expressions, NOT, unary signs and nested joins. Each raises it on
    // the way in and lowers it on the way out, so it measures current nesting and not the length
    // of the statement.
    int depth_ = 0;
    int params_ = 0;
    // Counts only the result columns that were given a generated name.
    int exprNames_ = 0;
    // Set by ParseCall when it meets an aggregate and read once the whole SELECT has been parsed.
    bool aggregate_ = false;
    Out out_;
    std::vector<std::string> files_;

    // tokens
    const Token& Peek(std::size_t ahead = 0) const {
        const std::size_t i = p_ + ahead;
        return i < t_.size() ? t_[i] : t_.back();
    }
    const Token& Next() {
        const Token& t = Peek();
        // Stays on the last token instead of running off the list, so repeated calls at the end
        // are harmless. The returned reference remains valid after the step because t_ does not
        // change once it is built.
        if (p_ < t_.size() - 1) ++p_;
        return t;
    }
    // Matches bare words only. A bracketed [Select] has another token kind and is therefore a
    // name, not a keyword.
    bool IsKw(std::string_view kw, std::size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == Tok::Word && IEq(t.text, kw);
    }
    bool IsSym(std::string_view s, std::size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == Tok::Symbol && t.text == s;
    }
    bool AcceptKw(std::string_view kw) {
        if (!IsKw(kw)) return false;
        Next();
        return true;
    }
    bool AcceptSym(std::string_view s) {
        if (!IsSym(s)) return false;
        Next();
        return true;
    }
    void ExpectKw(std::string_view kw) {
        if (!AcceptKw(kw)) Fail(Describe(Msg::ExpectedWord, {kw}));
    }
    void ExpectSym(std::string_view s) {
        if (!AcceptSym(s)) Fail(Describe(Msg::ExpectedSymbol, {s}));
    }

    // Puts the delimiters back that the token text lacks, so the message shows the token in a form
    // the user can find in the statement.
    std::string Near() const {
        const Token& t = Peek();
        if (t.kind == Tok::End) return Describe(Msg::AtTheEnd);
        std::string shown = t.kind == Tok::Bracket ? "[" + t.text + "]"
                            : t.kind == Tok::Text ? "'" + t.text + "'"
                            : t.kind == Tok::Date ? "#" + t.text + "#"
                                                  : t.text;
        if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
        return Describe(Msg::NearToken, {shown});
    }
    std::string Query() const {
        // Limits the statement text in a message to 300 bytes, with "..." added when something was
        // cut.
        std::string q(sql_.substr(0, 300));
        if (sql_.size() > 300) q += "...";
        return q;
    }
    [[noreturn]] void Fail(const std::string& what) const { Raise(Msg::SyntaxIn, {what, Near(), Query()}); }
    [[noreturn]] void Fail(Msg what) const { Fail(Describe(what)); }
    [[noreturn]] void Refuse(const std::string& construct) const { Raise(Msg::NotSupportedIn, {construct, Query()}); }
    [[noreturn]] void Refuse(Msg construct) const { Refuse(Describe(construct)); }

    // Checks a word ahead for the constructs the dialect refuses, with their name.
    void RefuseKeywords() const {
        const Token& t = Peek();
        if (t.kind != Tok::Word) return;
        // Each of these words is also in IsReserved. One that was missing there could be taken as
        // a name or an alias before this check is reached.
        static constexpr std::string_view kRefused[] = {"LIKE", "BETWEEN", "UNION", "TOP", "TRANSFORM",
                                                        "PIVOT", "PARAMETERS", "EXISTS", "MOD", "INTERSECT",
                                                        "EXCEPT", "LIMIT", "WITH"};
        for (auto k : kRefused)
            if (IEq(t.text, k)) Refuse(Upper(k));
    }

    // names
    bool AtName(std::size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == Tok::Bracket || (t.kind == Tok::Word && !IsReserved(t.text));
    }
    std::string ReadName(Msg what) {
        if (!AtName()) {
            // Gives a refused construct its own message before the general "name expected" one.
            RefuseKeywords();
            Fail(Describe(Msg::ExpectedName, {Describe(what)}));
        }
        return Next().text;
    }

    // Returns the same index for the same file whatever its ASCII case, and keeps the spelling
    // seen first. Indexes follow the order of first mention; Assemble expects its schema list in
    // that order.
    int FileIndex(const std::string& file) {
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (IEq(files_[i], file)) return static_cast<int>(i);
        files_.push_back(file);
        return static_cast<int>(files_.size()) - 1;
    }

    // expressions
    ExprP ParseExpr() {
        // Nothing lowers depth_ when parsing fails, which is fine because a failure raises and the
        // parser is given up.
        if (++depth_ > kMaxDepth) Fail(Msg::NestedTooDeeply);
        auto e = ParseOr();
        --depth_;
        return e;
    }
    ExprP Binary(EK k, std::string op, ExprP l, ExprP r) {
        auto e = Make(k, std::move(op));
        // Chains such as a + b + c are read by loops, so depth_ does not grow with them, yet they
        // build a tree that leans left and gains one level per operator. With plain operands 200
        // terms give height 200 and pass; the 201st is refused.
        e->height = std::max(l->height, r->height) + 1;
        if (e->height > kMaxDepth) Fail(Msg::ExpressionTooLong);
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return e;
    }
    // The parse functions form a ladder from loosest to tightest: OR, AND, NOT, comparison, &, +
    // and -, * and /, sign, primary. Each reads its operands with the next one down, and the
    // binary levels loop so that equal operators group from the left.
    ExprP ParseOr() {
        auto l = ParseAnd();
        while (AcceptKw("OR")) l = Binary(EK::Logic, "OR", std::move(l), ParseAnd());
        return l;
    }
    ExprP ParseAnd() {
        auto l = ParseNot();
        while (AcceptKw("AND")) l = Binary(EK::Logic, "AND", std::move(l), ParseNot());
        return l;
    }
    ExprP ParseNot() {
        if (AcceptKw("NOT")) {
            if (++depth_ > kMaxDepth) Fail(Msg::NestedTooDeeply);
            auto e = Make(EK::Not);
            // Calls itself so that NOT NOT a is accepted. The operand reaches through comparisons,
            // so NOT a = b means NOT (a = b), but it stops before AND.
            e->args.push_back(ParseNot());
            e->height = e->args[0]->height + 1;
            --depth_;
            return e;
        }
        return ParseCompare();
    }
    ExprP ParseCompare() {
        auto l = ParseConcat();
        // Comparisons and IS NULL share one level and group from the left: a = b IS NULL is read
        // as (a = b) IS NULL.
        for (;;) {
            const Token& t = Peek();
            if (t.kind == Tok::Symbol &&
                (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" ||
                 t.text == ">=")) {
                std::string op = Next().text;
                l = Binary(EK::Compare, op, std::move(l), ParseConcat());
            } else if (IsKw("IS")) {
                Next();
                const bool negated = AcceptKw("NOT");
                ExpectKw("NULL");
                auto e = Make(EK::IsNull);
                e->flag = negated;
                e->height = l->height + 1;
                if (e->height > kMaxDepth) Fail(Msg::ExpressionTooLong);
                e->args.push_back(std::move(l));
                l = std::move(e);
            } else if (IsKw("NOT") && (IsKw("LIKE", 1) || IsKw("BETWEEN", 1) || IsKw("IN", 1))) {
                // NOT is consumed first so that RefuseKeywords sees the word after it. LIKE and
                // BETWEEN are refused there by name; IN is not in that list, so it comes through
                // to the next line.
                Next();
                RefuseKeywords();
                Refuse(Msg::RefusedInList);
            } else if (IsKw("IN")) {
                Refuse(Msg::RefusedInList);
            } else {
                // The operand is complete. A refused word standing here, such as LIKE or UNION, is
                // reported now, by name, and not later as stray text; other words are left for the
                // caller.
                RefuseKeywords();
                return l;
            }
        }
    }
    // & binds looser than + and -, so 'n' & 1 + 2 joins 'n' with the sum 3.
    ExprP ParseConcat() {
        auto l = ParseAdd();
        while (AcceptSym("&")) l = Binary(EK::Concat, "&", std::move(l), ParseAdd());
        return l;
    }
    ExprP ParseAdd() {
        auto l = ParseMul();
        for (;;) {
            if (AcceptSym("+")) {
                l = Binary(EK::Plus, "+", std::move(l), ParseMul());
            } else if (AcceptSym("-")) {
                l = Binary(EK::Minus, "-", std::move(l), ParseMul());
            } else {
                if (IsKw("MOD")) Refuse("MOD");
                if (IsSym("\\")) Refuse(Msg::RefusedIntegerDivision);
                return l;
            }
        }
    }
    ExprP ParseMul() {
        auto l = ParseUnary();
        for (;;) {
            if (IsSym("*") || IsSym("/")) {
                std::string op = Next().text;
                l = Binary(EK::Arith, op, std::move(l), ParseUnary());
            } else {
                return l;
            }
        }
    }
    ExprP ParseUnary() {
        if (IsSym("-") || IsSym("+")) {
            // A unary plus is dropped from the tree. The operand is read by this function again,
            // so - -5 becomes (- (- 5)), and since the sign takes just the next unary, -a * b is
            // (-a) * b.
            const bool neg = Next().text == "-";
            if (++depth_ > kMaxDepth) Fail(Msg::NestedTooDeeply);
            auto operand = ParseUnary();
            --depth_;
            if (!neg) return operand;
            auto e = Make(EK::Neg);
            e->height = operand->height + 1;
            e->args.push_back(std::move(operand));
            return e;
        }
        auto e = ParsePrimary();
        if (IsSym("^")) Refuse(Msg::RefusedPower);
        return e;
    }

    ExprP ParsePrimary();
    ExprP ParseCall(const std::string& name);
    ExprP ParseColumn();

    // statements
    TableRef lastTable_;
    void EmitExpr(const Expr& e, bool condition) { out_ << (condition ? EmitCond(e) : EmitValue(e)); }
    TableRef ParseTableName();
    void EmitTable(const TableRef& t, bool alias);
    void ParseFrom(Statement& s);
    int ParseJoinExpr(bool flattenLeft);
    int ParseJoinPrimary(bool flatten);
    void ParseSelectBody(Statement& s, bool allowInto);
    void ParseSelectList();
    void ParseTail(Statement& s);
    void ParseInsert(Statement& s);
    void ParseUpdate(Statement& s);
    void ParseDelete(Statement& s);
    void Finish(Statement& s);
};

ExprP Parser::ParsePrimary() {
    const Token& t = Peek();
    switch (t.kind) {
        case Tok::Number: {
            std::string n = Next().text;
            // Rewrites .5 as 0.5; the other digits pass through as they were read.
            if (n[0] == '.') n.insert(n.begin(), '0');
            return Make(EK::Literal, n);
        }
        case Tok::Text:
            return Make(EK::Literal, QuoteText(Next().text));
        case Tok::Date: {
            // The date is checked before the token is consumed, so the error message still points
            // at the literal. On success it goes out as a quoted text in the form ParseDateLiteral
            // returns.
            auto iso = ParseDateLiteral(t.text);
            if (!iso) Fail(Describe(Msg::InvalidDateLiteral, {t.text}));
            Next();
            return Make(EK::Literal, QuoteText(*iso));
        }
        case Tok::Param:
            Next();
            // The count becomes Statement::paramCount, so each parameter token read here must lead
            // to exactly one "?" in the output.
            ++params_;
            return Make(EK::Param);
        case Tok::Symbol:
            if (t.text == "(") {
                Next();
                if (IsKw("SELECT")) Refuse(Msg::RefusedSubQuery);
                auto e = ParseExpr();
                ExpectSym(")");
                return e;
            }
            if (t.text == "!") Refuse(Msg::RefusedBangReference);
            Fail(Msg::ExpectedExpression);
        case Tok::Word:
            if (IsKw("TRUE") || IsKw("FALSE") || IsKw("NULL")) {
                const std::string w = Upper(Next().text);
                return Make(EK::Literal, w == "TRUE" ? "-1" : w == "FALSE" ? "0" : "NULL");
            }
            // LEFT and RIGHT are reserved for joins, but with "(" behind them inside an expression
            // they are read as functions. ParseCall knows LEFT; RIGHT goes the same way in order
            // to be refused there as a function, by name.
            if (IsSym("(", 1) && (!IsReserved(t.text) || IsKw("LEFT") || IsKw("RIGHT"))) {
                std::string name = Next().text;
                return ParseCall(name);
            }
            if (IsReserved(t.text)) {
                RefuseKeywords();
                Fail(Msg::ExpectedExpression);
            }
            return ParseColumn();
        case Tok::Bracket:
            return ParseColumn();
        case Tok::End:
            Fail(Msg::ExpectedExpression);
    }
    Fail(Msg::ExpectedExpression);
}

ExprP Parser::ParseColumn() {
    // Takes the first token without checking it; ParsePrimary has already made sure it is a bare
    // name or a bracketed one.
    std::vector<std::string> names{Next().text};
    while (IsSym(".")) {
        if (IsSym("*", 1)) Fail(Msg::StarOnlyInSelect);
        Next();
        names.push_back(ReadName(Msg::NameAfterDot));
    }
    if (IsSym("!")) Refuse(Msg::RefusedBangReference);
    if (names.size() > 2) Fail(Msg::ColumnNamedTooDeep);
    std::string ref;
    // In a criteria text the table qualifier is dropped: T.F gives "F", whereas in a statement it
    // gives "T"."F".
    if (names.size() == 2 && !criteria_) ref = QuoteName(names[0]) + ".";
    ref += QuoteName(names.back());
    return Make(EK::Column, ref);
}

ExprP Parser::ParseCall(const std::string& name) {
    const std::string fn = Upper(name);
    ExpectSym("(");
    auto e = std::make_unique<Expr>();
    // Reads the arguments up to and including the closing parenthesis, then checks their number
    // against lo and hi. An empty list is accepted by the loop and left to the count check. The
    // height is worked out here since calls do not go through Binary.
    auto args = [&](std::size_t lo, std::size_t hi) {
        if (!IsSym(")")) {
            do {
                e->args.push_back(ParseExpr());
            } while (AcceptSym(","));
        }
        ExpectSym(")");
        if (e->args.size() < lo || e->args.size() > hi)
            Fail(Describe(Msg::WrongArgumentCount, {name}));
        for (const auto& a : e->args) e->height = std::max(e->height, a->height + 1);
        if (e->height > kMaxDepth) Fail(Msg::ExpressionTooLong);
    };
    if (fn == "SUM" || fn == "MAX" || fn == "MIN" || fn == "FIRST" || fn == "LAST" || fn == "AVG" ||
        fn == "COUNT") {
        if (IsKw("DISTINCT") || IsKw("ALL")) Refuse(Describe(Msg::RefusedAggregateDistinct, {fn}));
        e->k = EK::Agg;
        e->text = fn == "FIRST" ? "jet_first" : fn == "LAST" ? "jet_last" : [&] {
            std::string l = fn;
            for (auto& c : l) c = static_cast<char>(c - 'A' + 'a');
            return l;
        }();
        // Recorded for the whole parser, so ParseSelectBody can mark the statement as grouped even
        // when the aggregate sits deep inside an expression or in a later clause.
        aggregate_ = true;
        // Looks for the closing parenthesis as well before consuming anything, then takes both
        // tokens; args is skipped because * is not an expression.
        if (fn == "COUNT" && IsSym("*") && IsSym(")", 1)) {
            Next();
            Next();
            e->flag = true;
            return e;
        }
        args(1, 1);
        return e;
    }
    if (fn == "LEFT") {
        e->k = EK::Call, e->text = "jet_left";
        args(2, 2);
    } else if (fn == "LEN") {
        e->k = EK::Call, e->text = "jet_len";
        args(1, 1);
    } else if (fn == "TRIM") {
        e->k = EK::Call, e->text = "jet_trim";
        args(1, 1);
    } else if (fn == "INSTR") {
        e->k = EK::Call, e->text = "jet_instr";
        args(2, 3);
        // The start position is optional and comes first. InStr(a, b) is completed to jet_instr(1,
        // a, b), so the SQLite function receives three arguments in either case.
        if (e->args.size() == 2) e->args.insert(e->args.begin(), Make(EK::Literal, "1"));
    } else if (fn == "IIF") {
        e->k = EK::IIf;
        args(3, 3);
    } else if (fn == "ISNULL") {
        // flag stays false, so IsNull(x) becomes the same node as x IS NULL and, as a value, also
        // gives -1 or 0.
        e->k = EK::IsNull;
        args(1, 1);
    } else {
        Refuse(Describe(Msg::RefusedFunction, {name}));
    }
    return e;
}

// ---- tables ----------------------------------------------------------------------------------

// name | [path].name | name IN 'file'
TableRef Parser::ParseTableName() {
    TableRef t;
    if (IsKw("SELECT") || (IsSym("(") && IsKw("SELECT", 1))) Refuse(Msg::RefusedSubQueryInFrom);
    std::string first = ReadName(Msg::TableName);
    // The first name turns out to be a file only when a dot follows; until then it may be the
    // table itself.
    if (AcceptSym(".")) {
        t.name = ReadName(Msg::TableNameAfterDot);
        t.file = FileIndex(first);
        if (IsSym(".")) Fail(Msg::TableNamedTooDeep);
    } else {
        t.name = first;
    }
    if (IsKw("IN")) {
        Next();
        if (Peek().kind != Tok::Text) Fail(Msg::ExpectedFileAfterIn);
        // [path].T IN 'file' names two files for one table, so it is refused instead of letting
        // one win.
        if (t.file >= 0) Fail(Msg::FileGivenTwice);
        t.file = FileIndex(Next().text);
        // Because a bracketed name is refused here, an alias after IN 'file' has to be a bare word
        // or follow AS.
        if (Peek().kind == Tok::Text || Peek().kind == Tok::Bracket) Refuse(Msg::RefusedConnection);
    }
    return t;
}

void Parser::EmitTable(const TableRef& t, bool alias) {
    if (t.file >= 0) {
        // Cuts the output where the schema name will go. For T in the first file, "SELECT * FROM "
        // ends one part and the next begins with ."T" AS "T". The dot belongs to the later part,
        // so the inserted schema name stands alone.
        out_.Schema(t.file);
        out_ << "." << QuoteName(t.name);
        if (alias) out_ << " AS " << QuoteName(t.alias.empty() ? t.name : t.alias);
    } else {
        out_ << QuoteName(t.name);
        if (alias && !t.alias.empty()) out_ << " AS " << QuoteName(t.alias);
    }
}

// Returns the number of tables read.
int Parser::ParseJoinPrimary(bool flatten) {
    if (IsSym("(") && !IsKw("SELECT", 1)) {
        Next();
        if (++depth_ > kMaxDepth) Fail(Msg::JoinsTooDeep);
        if (!flatten) out_ << "(";
        const int n = ParseJoinExpr(true);
        --depth_;
        ExpectSym(")");
        if (!flatten) out_ << ")";
        return n;
    }
    TableRef t = ParseTableName();
    if (AcceptKw("AS")) {
        t.alias = ReadName(Msg::AnAlias);
    } else if (AtName()) {
        t.alias = Next().text;
    }
    // The second place where a file can be named, after the alias. It is tried only when
    // ParseTableName found none.
    if (IsKw("IN") && t.file < 0) {  // name AS alias IN 'file'
        Next();
        if (Peek().kind != Tok::Text) Fail(Msg::ExpectedFileAfterIn);
        t.file = FileIndex(Next().text);
    }
    EmitTable(t, true);
    // ParseFrom uses this when the whole FROM clause turns out to hold one table; with more it is
    // just the last one read.
    lastTable_ = t;
    return 1;
}

// Joins read left to right; a parenthesised join on the left of another is the same join
// without its parentheses, and is written so.
int Parser::ParseJoinExpr(bool flattenLeft) {
    int n = ParseJoinPrimary(flattenLeft);
    for (;;) {
        std::string kind;
        if (IsKw("LEFT") || IsKw("RIGHT")) {
            kind = Upper(Next().text);
            AcceptKw("OUTER");
        } else if (IsKw("INNER")) {
            Next();
            kind = "INNER";
        } else if (IsKw("JOIN")) {
            Fail(Msg::JoinWithoutKind);
        } else if (IsKw("FULL") || IsKw("CROSS") || IsKw("NATURAL")) {
            Refuse(Describe(Msg::RefusedJoinKind, {Upper(Peek().text)}));
        } else {
            // Any other word or symbol ends the join chain and stays unread: a comma, a closing
            // parenthesis, WHERE or the end of the text.
            return n;
        }
        ExpectKw("JOIN");
        out_ << " " << kind << " JOIN ";
        n += ParseJoinPrimary(false);
        if (!IsKw("ON")) Fail(Msg::JoinWithoutOn);
        Next();
        out_ << " ON ";
        // The condition is written as soon as it is read, after both tables and before the next
        // join, which keeps its parameters in their place.
        EmitExpr(*ParseExpr(), true);
    }
}

void Parser::ParseFrom(Statement& s) {
    out_ << " FROM ";
    int tables = ParseJoinExpr(true);
    while (AcceptSym(",")) {
        out_ << ", ";
        tables += ParseJoinExpr(true);
    }
    // table and tableFile are filled in for a single-table source only. With joins or a comma list
    // they keep their initial values, as no one table stands for the result.
    if (tables == 1) {
        s.table = lastTable_.name;
        s.tableFile = lastTable_.file;
    }
}

// ---- SELECT ------------------------------------------------------------------------------------

void Parser::ParseSelectList() {
    bool first = true;
    do {
        if (!first) out_ << ", ";
        first = false;
        if (IsSym("*")) {
            Next();
            out_ << "*";
            // In a do-while loop, continue goes to the condition, so the comma after * is still
            // consumed and the list goes on.
            continue;
        }
        if (AtName() && IsSym(".", 1) && IsSym("*", 2)) {
            std::string t = Next().text;
            Next();
            Next();
            out_ << QuoteName(t) << ".*";
            continue;
        }
        // Caught ahead of ParseExpr so that file.table.* gets a message of its own; the general
        // path would complain about the star.
        if (AtName() && IsSym(".", 1) && AtName(2) && IsSym(".", 3) && IsSym("*", 4))
            Fail(Msg::FileStarInSelect);
        auto e = ParseExpr();
        std::string alias;
        if (AcceptKw("AS")) {
            alias = ReadName(Msg::AnAliasAfterAs);
        } else if (AtName()) {
            Fail(Msg::AliasNeedsAs);
        }
        EmitExpr(*e, false);
        if (e->k != EK::Column) {
            // Results of expressions sort, group and compare as the dialect's text.
            out_ << kCollate;
            // Unnamed expressions are numbered from 1000 and named ones do not use up a number: A
            // + 1, B + 1 AS N, C + 1 come out as Expr1000, N and Expr1001. Plain columns get no
            // generated name.
            if (alias.empty()) alias = "Expr" + std::to_string(1000 + exprNames_++);
        }
        if (!alias.empty()) out_ << " AS " << QuoteName(alias);
    } while (AcceptSym(","));
}

// Each clause is optional but their order is fixed. A clause out of order is not consumed here and
// ends up as leftover text, which Finish rejects.
void Parser::ParseTail(Statement& s) {
    if (AcceptKw("WHERE")) {
        out_ << " WHERE ";
        EmitExpr(*ParseExpr(), true);
    }
    if (IsKw("GROUP")) {
        Next();
        ExpectKw("BY");
        out_ << " GROUP BY ";
        s.grouped = true;
        bool first = true;
        do {
            if (!first) out_ << ", ";
            first = false;
            auto e = ParseExpr();
            EmitExpr(*e, false);
            // Grouping by an expression needs the collation spelled out, or texts that differ only
            // in ways JETTEXT ignores could form separate groups. A column brings its own
            // collation.
            if (e->k != EK::Column) out_ << kCollate;
        } while (AcceptSym(","));
    }
    if (AcceptKw("HAVING")) {
        out_ << " HAVING ";
        EmitExpr(*ParseExpr(), true);
    }
    if (IsKw("ORDER")) {
        Next();
        ExpectKw("BY");
        out_ << " ORDER BY ";
        bool first = true;
        do {
            if (!first) out_ << ", ";
            first = false;
            auto e = ParseExpr();
            EmitExpr(*e, false);
            if (e->k != EK::Column) out_ << kCollate;
            if (AcceptKw("DESC")) {
                out_ << " DESC";
            } else {
                // ASC is consumed but not written, as ascending is SQLite's default.
                AcceptKw("ASC");
            }
        } while (AcceptSym(","));
    }
}

void Parser::ParseSelectBody(Statement& s, bool allowInto) {
    ExpectKw("SELECT");
    out_ << "SELECT ";
    // Run both before and after DISTINCT so that TOP is refused by name in either position.
    RefuseKeywords();
    if (AcceptKw("DISTINCTROW")) {
        // Whole rows of the tables: with one table, or joins on keys, the rows are distinct
        // already; dropped.
    } else if (AcceptKw("DISTINCT")) {
        out_ << "DISTINCT ";
        s.grouped = true;
    } else {
        AcceptKw("ALL");
    }
    RefuseKeywords();
    ParseSelectList();
    if (IsKw("INTO")) {
        if (!allowInto) Fail(Msg::IntoInInsert);
        Next();
        // The target is kept in the statement's fields and is not written to the output, so the
        // assembled text is a plain SELECT. A file named here still takes an index in files even
        // though no cut refers to it.
        TableRef into = ParseTableName();
        s.kind = Statement::Kind::SelectInto;
        s.intoTable = into.name;
        s.intoFile = into.file;
    }
    if (AcceptKw("FROM")) ParseFrom(s);
    RefuseKeywords();
    ParseTail(s);
    // Must come after ParseTail, since HAVING and ORDER BY can contain aggregates too.
    if (aggregate_) s.grouped = true;
    RefuseKeywords();
}

// ---- INSERT, UPDATE, DELETE -----------------------------------------------------------------

void Parser::ParseInsert(Statement& s) {
    ExpectKw("INSERT");
    ExpectKw("INTO");
    s.kind = Statement::Kind::Insert;
    TableRef t = ParseTableName();
    s.table = t.name;
    s.tableFile = t.file;
    out_ << "INSERT INTO ";
    EmitTable(t, false);
    if (AcceptSym("(")) {
        out_ << " (";
        bool first = true;
        do {
            if (!first) out_ << ", ";
            first = false;
            // A qualified field name is reduced to its last part, T.F to "F", because SQLite's
            // column list takes bare names. The loop accepts any number of qualifiers.
            std::string name = ReadName(Msg::AFieldName);
            while (AcceptSym(".")) name = ReadName(Msg::AFieldName);
            out_ << QuoteName(name);
        } while (AcceptSym(","));
        ExpectSym(")");
        out_ << ")";
    }
    if (AcceptKw("VALUES")) {
        ExpectSym("(");
        out_ << " VALUES (";
        bool first = true;
        do {
            if (!first) out_ << ", ";
            first = false;
            EmitExpr(*ParseExpr(), false);
        } while (AcceptSym(","));
        // One list of values is read. A second one after a comma is left over and rejected by
        // Finish.
        ExpectSym(")");
        out_ << ")";
        return;
    }
    if (!IsKw("SELECT")) Fail(Msg::ExpectedSelectOrValues);
    out_ << " ";
    // A throwaway statement: ParseSelectBody sets table, tableFile and grouped on what it is
    // given, and here that would overwrite the INSERT's target with the source table. The text,
    // parameters and files still reach the result, since they are collected in the parser itself.
    Statement sel;
    ParseSelectBody(sel, false);
}

void Parser::ParseUpdate(Statement& s) {
    ExpectKw("UPDATE");
    s.kind = Statement::Kind::Update;
    if (IsKw("DISTINCTROW")) Next();
    TableRef t = ParseTableName();
    if (AcceptKw("AS")) t.alias = ReadName(Msg::AnAlias);
    else if (AtName()) t.alias = Next().text;
    // The joined forms are detected right after the first table and its alias, before anything is
    // written.
    if (IsKw("INNER") || IsKw("LEFT") || IsKw("RIGHT") || IsSym(",")) Refuse(Msg::RefusedUpdateJoin);
    s.table = t.name;
    s.tableFile = t.file;
    out_ << "UPDATE ";
    EmitTable(t, true);
    ExpectKw("SET");
    out_ << " SET ";
    bool first = true;
    do {
        if (!first) out_ << ", ";
        first = false;
        // As in an INSERT list, qualifiers are dropped: SET T.F = 1 becomes "F" = 1, since SQLite
        // does not take a table name on the left of SET.
        std::string name = ReadName(Msg::AFieldName);
        while (AcceptSym(".")) name = ReadName(Msg::AFieldName);
        ExpectSym("=");
        out_ << QuoteName(name) << " = ";
        EmitExpr(*ParseExpr(), false);
    } while (AcceptSym(","));
    if (AcceptKw("WHERE")) {
        out_ << " WHERE ";
        EmitExpr(*ParseExpr(), true);
    }
}

void Parser::ParseDelete(Statement& s) {
    ExpectKw("DELETE");
    s.kind = Statement::Kind::Delete;
    AcceptKw("DISTINCTROW");
    // The field list (*, T.*, T.F, ...) says nothing: whole rows go.
    if (!IsKw("FROM")) {
        do {
            // The jump goes to the comma test at the end of the loop, so "*, T.F" is read in full.
            // Nothing of the list reaches the output.
            if (AcceptSym("*")) continue;
            ReadName(Msg::AFieldListOrFrom);
            while (AcceptSym(".")) {
                if (!AcceptSym("*")) ReadName(Msg::AFieldName);
            }
        } while (AcceptSym(","));
    }
    ExpectKw("FROM");
    TableRef t = ParseTableName();
    if (AcceptKw("AS")) t.alias = ReadName(Msg::AnAlias);
    else if (AtName()) t.alias = Next().text;
    if (IsKw("INNER") || IsKw("LEFT") || IsKw("RIGHT") || IsSym(",")) Refuse(Msg::RefusedDeleteJoin);
    s.table = t.name;
    s.tableFile = t.file;
    out_ << "DELETE FROM ";
    EmitTable(t, t.file >= 0 || !t.alias.empty());
    if (AcceptKw("WHERE")) {
        out_ << " WHERE ";
        EmitExpr(*ParseExpr(), true);
    }
}

// One closing semicolon is accepted and left out of the result. Text after it counts as a second
// statement and is refused; without a semicolon, leftover text is a syntax error.
void Parser::Finish(Statement& s) {
    const bool semicolon = AcceptSym(";");
    if (Peek().kind != Tok::End) {
        if (semicolon || IsSym(";")) Refuse(Msg::RefusedSeveralStatements);
        RefuseKeywords();
        Fail(Msg::TextAfterStatement);
    }
    // Adds the text after the last cut, even when it is empty. This is what makes parts one longer
    // than partFiles, which Assemble checks. The moves that follow leave the parser spent.
    out_.parts.push_back(std::move(out_.cur));
    s.parts = std::move(out_.parts);
    s.partFiles = std::move(out_.partFiles);
    s.files = std::move(files_);
    s.paramCount = params_;
}

Statement Parser::ParseStatement() {
    Statement s;
    // Catches statements that open with a refused word, such as TRANSFORM, PARAMETERS or WITH,
    // before the general "statement expected" message can apply.
    RefuseKeywords();
    if (IsKw("SELECT")) {
        s.kind = Statement::Kind::Select;
        ParseSelectBody(s, true);
    } else if (IsKw("INSERT")) {
        ParseInsert(s);
    } else if (IsKw("UPDATE")) {
        ParseUpdate(s);
    } else if (IsKw("DELETE")) {
        ParseDelete(s);
    } else if (IsKw("CREATE") || IsKw("DROP") || IsKw("ALTER")) {
        Refuse(Describe(Msg::RefusedDefinition, {Upper(Peek().text)}));
    } else if (Peek().kind == Tok::End) {
        Fail(Describe(Msg::EmptyStatement));
    } else {
        Fail(Msg::ExpectedStatement);
    }
    if (IsKw("UNION")) Refuse("UNION");
    Finish(s);
    return s;
}

// The whole text must be one expression, written as a condition without WHERE. Finish rejects
// whatever follows it.
Statement Parser::ParseCriteria() {
    Statement s;
    s.kind = Statement::Kind::Other;
    if (Peek().kind == Tok::End) Fail(Msg::EmptyCriteria);
    EmitExpr(*ParseExpr(), true);
    Finish(s);
    return s;
}

// ---- the caches --------------------------------------------------------------------------------

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Translations by exact text. The map is bounded (it is emptied when full: a program that writes
// values into its statements makes new texts without end); a translation handed out stays alive
// in a small ring of the calling thread's last ones, whatever happens to the map meanwhile.
class Cache {
public:
    template <class Make>
    const Statement& Get(std::string_view text, Make&& make) {
        std::shared_ptr<const Statement> found;
        {
            std::shared_lock lock(m_);
            auto it = map_.find(text);
            if (it != map_.end()) found = it->second;
        }
        if (!found) {
            // Translates without holding the lock, so a long statement does not block other
            // threads. Two threads may therefore translate the same new text at once; try_emplace
            // keeps the first result and the later thread gets that one too.
            auto made = std::make_shared<const Statement>(make());
            std::unique_lock lock(m_);
            // Dropping the entries does not free a translation that a ring still holds, because
            // both own it through shared_ptr.
            if (map_.size() >= kLimit) map_.clear();
            found = map_.try_emplace(std::string(text), std::move(made)).first->second;
        }
        return Hold(std::move(found));
    }

private:
    static constexpr std::size_t kLimit = 20000;

    // The ring belongs to the function, not to a Cache object, so Translate and TranslateCriteria
    // share it on each thread. Every call takes a slot, hits included, and a reference goes stale
    // when the kHeldPerThread-th later call reuses its slot, or when the thread ends.
    static const Statement& Hold(std::shared_ptr<const Statement> s) {
        thread_local std::array<std::shared_ptr<const Statement>, kHeldPerThread> ring;
        thread_local std::size_t next = 0;
        auto& slot = ring[next++ % ring.size()];
        slot = std::move(s);
        return *slot;
    }

    std::shared_mutex m_;
    std::unordered_map<std::string, std::shared_ptr<const Statement>, TextHash, std::equal_to<>> map_;
};

}  // namespace
}  // namespace detail

// Joins the parts with the schema names of the files. The parts "SELECT * FROM " and ."T" AS "T"
// with the schema x1 give SELECT * FROM x1."T" AS "T". schemaOfFile must follow the order of
// files; its names are inserted as they are, so any quoting they need has to be in them already.
std::string Statement::Assemble(const std::vector<std::string>& schemaOfFile) const {
    if (partFiles.size() + 1 != parts.size())
        db::detail::Raise(db::detail::Msg::MalformedTranslation);
    std::string r = parts.empty() ? std::string() : parts[0];
    for (std::size_t i = 0; i < partFiles.size(); ++i) {
        const int f = partFiles[i];
        // A list longer than needed is accepted; a file without an entry raises an error, naming
        // the file when its index is known.
        if (f < 0 || static_cast<std::size_t>(f) >= schemaOfFile.size())
            db::detail::Raise(db::detail::Msg::NoSchemaForFile,
                              {f >= 0 && static_cast<std::size_t>(f) < files.size() ? files[f] : std::string("?")});
        r += schemaOfFile[f];
        r += parts[i + 1];
    }
    return r;
}

const Statement& Translate(std::string_view jetSql) {
    static detail::Cache cache;
    // The lambda runs inside Get, while the caller's text is still there, so capturing the view by
    // reference is enough. It is not run at all on a hit.
    return cache.Get(jetSql, [&] { return detail::Parser(jetSql, false).ParseStatement(); });
}

const Statement& TranslateCriteria(std::string_view jetCriteria) {
    // Kept apart from the cache in Translate because the key is just the text, and the same text
    // gives a different result when read as a criteria.
    static detail::Cache cache;
    return cache.Get(jetCriteria, [&] { return detail::Parser(jetCriteria, true).ParseCriteria(); });
}

}  // namespace db::jet
