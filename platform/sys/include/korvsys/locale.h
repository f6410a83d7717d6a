// The user's regional settings, from the system locale (LC_NUMERIC, LC_TIME and LC_ALL / LANG).
// Where the locale gives none (C/POSIX) the answers are those of a French workshop.
#pragma once

#include <string>

namespace sys {

// The decimal separator: ',' under C/POSIX.
char DecimalSeparator();

// The short date format in the platform's notation ("dd/mm/yyyy", "MM/dd/yyyy", ...):
// "dd/mm/yyyy" under C/POSIX.
std::string ShortDateFormat();

// The long time format ("HH:mm:ss" under C/POSIX).
std::string LongTimeFormat();

// Turns a strftime format ("%d/%m/%Y") into the platform's notation ("dd/mm/yyyy"); empty when
// the format holds something else than day, month, year, hour, minute, second and separators.
std::string DateFormatFromStrftime(const std::string& format);
std::string TimeFormatFromStrftime(const std::string& format);

}  // namespace sys
