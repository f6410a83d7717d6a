// Pieces shared by the translator and the functions of the dialect.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db::jet::detail {

// Weight of one character for the collation: equal weights mean equal characters once letter
// case is set aside. Blanks and punctuation < digits < letters < anything else.
std::uint32_t CharWeight(std::uint32_t codePoint);

// The collation as SQLite calls it (the layer's connections and the loadable extension).
int Collate(void*, int n1, const void* p1, int n2, const void* p2);

// Position (1-based, in characters) of `what` in `text` from character `start` (1-based),
// letter case ignored as the collation ignores it; 0 when absent.
std::int64_t FindText(std::string_view text, std::string_view what, std::int64_t start);

// Dates: whole days since 30/12/1899, and the layer's ISO text.
bool IsValidYmd(int year, int month, int day);
std::int64_t DaysFromYmd(int year, int month, int day);
void YmdFromDays(std::int64_t days, int& year, int& month, int& day);
std::string IsoFromParts(std::int64_t days, std::int64_t seconds);
// Reads "YYYY-MM-DD[ HH:MM[:SS]]" (the layer's stored form); nullopt otherwise.
struct DayTime {
    std::int64_t days;
    std::int64_t seconds;
};
std::optional<DayTime> ParseIsoDate(std::string_view text);

// The contents of a #...# literal as ISO text; nullopt when it is no valid date or time.
std::optional<std::string> ParseDateLiteral(std::string_view inside);

// Formats a double the way the dialect shows numbers: "." as separator, no trailing zeros.
std::string FormatNumber(double d);

}  // namespace db::jet::detail
