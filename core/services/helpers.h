// Text, number, date and SQL helpers that every window calls. They keep no state.
#pragma once

#include "db/db.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

// A run-time error in the manner of the platform: a number and a description the callers show.
class Runtime_Error : public std::runtime_error {
public:
    Runtime_Error(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int Number() const noexcept { return number_; }

private:
    int number_;
};
inline constexpr int Err_Type_Mismatch = 13;  // "Incompatibilité de type"
inline constexpr int Err_Overflow = 6;         // "Dépassement de capacité"

// Every apostrophe doubled, for a text put between apostrophes in SQL.
std::string Quote_Sql(std::string_view text);

// A number typed with "," or "." as decimal separator. Blank text gives 0; a text that is not a
// number ("inf" and "nan" included) throws Runtime_Error(Err_Type_Mismatch), a number too large
// for a double Runtime_Error(Err_Overflow).
double Text_To_Double(std::string_view text);

// True when the user's decimal separator is ",".
bool Decimal_Is_Comma();

// The larger of two values: b when a <= b holds, else a. A Null on either side: a.
db::Value Max_Value(const db::Value& a, const db::Value& b);

// Day of the week, Sunday = 1 ... Saturday = 7.
std::int16_t Week_Day(const db::Date& date);

// Cuts a query into its select part, condition and sort list, all in capital letters. "WHERE" and
// "ORDER BY" count only as whole words outside literals and bracketed names, so a typed value
// holding them stays in its place. An empty query leaves the three untouched.
void Split_Sql(std::string_view query, std::string& select, std::string& condition, std::string& sort);

// The key-press filter of numeric boxes, over the focused box's text and selection. Returns the
// key to keep, 0 to cancel it (with a beep when the key is refused). mode 0: whole numbers only.
std::int16_t Numeric_Key_Filter(std::int16_t key, std::string_view text, int selStart, int selLength,
                                int mode = 1);
// The rule alone, without the beep: whether the key is kept (Enter is not).
bool Numeric_Key_Allowed(std::int16_t key, std::string_view text, int selStart, int selLength, int mode);

// Int(value × 10^decimals + 0.5) / 10^decimals on the decimal value: 1.005 to 2 decimals is 1.01,
// -2.5 to 0 decimals is -2.
double Round_To(double value, std::int16_t decimals);

// Hours from (start date + start time) to (end date + end time), cut to four decimals downwards.
// Counted in whole seconds: 08:00 to 08:06 is 0.1.
double Hours_Between(const db::Date& startDate, const db::Date& startTime, const db::Date& endDate,
                     const db::Date& endTime);

// Capital letters, accented letters of the Latin-1 range (and œ, š, ž, ÿ) included.
std::string Upper_Text(std::string_view text);

}  // namespace core
