/*
 * Rounds a double by working on its decimal digits as text instead of by binary arithmetic. The
 * digits are cut into a kept and a dropped part at the requested place, the dropped part is
 * compared with one half, and the carry is propagated by hand through the kept digits. The sign is
 * left out of the text and returned apart.
 */
#include "decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace core::detail {

std::string Round_Decimal(double value, int decimals, Half half, bool& negative) {
    negative = false;
    if (!std::isfinite(value)) value = 0;
    // Shortest round-trip text in scientific form: d.ddddde±x
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    auto e = sci.find('e');
    std::string mant = sci.substr(0, e);
    int exp = std::atoi(sci.c_str() + e + 1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    // value = 0.digits × 10^(exp+1); the integer part holds the first exp+1 digits.
    int intLen = exp + 1;
    // Digits of value × 10^decimals as a whole number part `kept` and the dropped part `rest`.
    int keepLen = intLen + decimals;
    std::string kept, rest;
    // The cut falls before the first digit, so leading zeros keep the scale of the dropped part:
    // 0.0006 at 2 decimals has keepLen -1 and rest "06", which is below one half.
    if (keepLen <= 0) {
        rest = std::string(static_cast<std::size_t>(-keepLen), '0') + digits;
    } else if (keepLen >= static_cast<int>(digits.size())) {
        kept = digits + std::string(static_cast<std::size_t>(keepLen) - digits.size(), '0');
    } else {
        kept = digits.substr(0, static_cast<std::size_t>(keepLen));
        rest = digits.substr(static_cast<std::size_t>(keepLen));
    }
    // Compare rest with one half (".5000...").
    int cmp = -1;
    if (!rest.empty()) {
        if (rest[0] > '5') cmp = 1;
        else if (rest[0] == '5') cmp = rest.find_first_not_of('0', 1) == std::string::npos ? 0 : 1;
    }
    bool neg = value < 0;
    bool up;
    // At 0 decimals, -2.5 becomes 3 with `negative` set for AwayFromZero, but 2 for Up.
    if (half == Half::AwayFromZero) up = cmp >= 0;
    else up = neg ? cmp > 0 : cmp >= 0;  // halves go toward plus infinity
    if (kept.empty()) kept = "0";
    if (up) {
        // Nines turn to zeros until a digit can take the carry: 9.995 at 2 decimals keeps "999",
        // which becomes "1000" and then "10.00".
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) kept.insert(kept.begin(), '1');
        else ++kept[static_cast<std::size_t>(i)];
    }
    // Guarantees one digit before the point: 0.05 at 2 decimals has kept "5", padded to "005".
    if (static_cast<int>(kept.size()) < decimals + 1)
        kept.insert(0, static_cast<std::size_t>(decimals + 1) - kept.size(), '0');
    std::string intPart = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
    auto nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    std::string text = intPart;
    if (decimals > 0) text += "." + kept.substr(kept.size() - static_cast<std::size_t>(decimals));
    negative = neg && text.find_first_not_of("0.") != std::string::npos;
    return text;
}

}  // namespace core::detail
