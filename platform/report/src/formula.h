// Formulas inside the engine: the parsed tree, the fields it reads, evaluation on a row.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/report.h"

namespace report::detail {

// A field of a table of the report, as formulas name it.
struct FieldRef {
    int table = 0;       // 0-based position in [Tables]
    std::string field;   // as written
    int column = -1;     // column in the row store once the data is read
};

struct Node {
    enum class Op {
        Const, Field, FormulaRef, Neg, Not, Add, Sub, Mul, Div, Concat, Eq, Ne, Lt, Le, Gt, Ge, And, Or,
        If, DateFn, ToNumber, ToText, IsNull, Trim, PageNumber, TotalPageCount, CurrentDate,
    };
    Op op = Op::Const;
    FValue value;      // Const
    int index = -1;    // Field: index in the field list; FormulaRef: formula position
    std::vector<std::unique_ptr<Node>> kids;
};

// What a formula needs while it is parsed: the tables and formulas of the report.
class Names {
public:
    virtual ~Names() = default;
    virtual int FieldIndex(std::string_view table, std::string_view field) = 0;  // -1 unknown table
    virtual int FormulaIndex(std::string_view name) = 0;                         // -1 unknown
};

// Parses a formula text; throws ReportError naming the fault.
std::unique_ptr<Node> ParseFormula(std::string_view text, Names& names);

// What evaluation reads: a field's value on the current row, a formula, the page.
class Scope {
public:
    virtual ~Scope() = default;
    virtual FValue FieldValue(int field) const = 0;
    virtual FValue FormulaValue(int formula) const = 0;
    virtual int PageNumber() const { return 1; }
    virtual int TotalPageCount() const { return 1; }
};

FValue Eval(const Node& n, const Scope& s, const Formatting& fmt);
bool Truth(const FValue& v);
std::string FormatDate(double days, std::string_view pattern, const Formatting& fmt);
// Ordering of two values (-1, 0, 1) as comparisons and sorting see them.
int Compare(const FValue& a, const FValue& b, const Formatting& fmt);

// Fields read by a tree (following formula references through a callback).
void CollectFields(const Node& n, std::vector<int>& fields, const std::function<void(int)>& formula);

}  // namespace report::detail
