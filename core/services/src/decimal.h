// Exact decimal rounding of a double, on the shortest text that reads back as the same double
// (1.005 is 1.005, not 1.00499999999999989...).
#pragma once

#include <string>

namespace core::detail {

enum class Half { Up, AwayFromZero };

// The value rounded to `decimals` places (decimals >= 0) as a plain decimal text without sign:
// digits, then "." and exactly `decimals` digits when decimals > 0. `negative` tells the sign of
// the result (false for a result of zero).
std::string Round_Decimal(double value, int decimals, Half half, bool& negative);

}  // namespace core::detail
