// Run-time value helpers in the manner of the platform the program code was written for:
// reading a date typed day first, Format, Str, Val, CInt, Int, Weekday, day arithmetic.
#pragma once

#include "db/db.h"
#include "korvsys/clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Dates without the database layer's help.
db::Date Make_Date(int year, int month, int day);   // no check
bool Valid_Date(int year, int month, int day);
void Date_Parts(const db::Date& date, int& year, int& month, int& day);
db::Date To_Date(const sys::DateTime& t);            // date and time of a clock reading
db::Date Today();                                    // the program clock's day
db::Date Now();                                      // the program clock's day and time
db::Date Time_Now();                                 // the time of day (on 30/12/1899)

// Reads a date typed day first: "d/m/y", "d-m-y", "d.m.y" or "d m y"; day and month alone are
// in the current year; one- and two-digit years fall in 1930-2029; "yyyy-mm-dd" is read as such;
// an optional time "h:m[:s]" may follow. An impossible date (31/02/2024) gives nullopt.
std::optional<db::Date> Text_To_Date(std::string_view text, const sys::Clock& clock = sys::CurrentClock());

// Format of a date: "dd/mm/yyyy", "mm/dd/yyyy", "m/d/yyyy", "m/d/yy", "hh:mm", "hh:mm:ss" and
// compositions of d, dd, m, mm, yy, yyyy, hh, nn/mm (after hh), ss with separators.
std::string Format(const db::Date& date, std::string_view pattern);
// Format of a number: "0.00", "# ### ##0.00", "##0.0000" and the like ("0" a digit always shown,
// "#" a digit shown when significant, "." the decimal separator (the user's), other characters
// kept between digits). Halves are rounded away from zero.
std::string Format(double value, std::string_view pattern);

// A number as text with a leading blank when not negative, "." as separator, up to 15 digits:
// Str(1.5) = " 1.5", Str(-2) = "-2", Str(0.5) = " .5".
std::string Str(double value);

// The number at the start of a text, "." as separator, blanks ignored; 0 when there is none.
double Val(std::string_view text);

// Rounded to a 16-bit whole number, halves to even; throws Runtime_Error(Err_Overflow) outside.
std::int16_t CInt(double value);
// Rounded to a 32-bit whole number, halves to even.
std::int32_t CLng(double value);

// The greatest whole number not above the value.
double Int(double value);

// Day of the week with Sunday = 1.
int Weekday(const db::Date& date);

}  // namespace core
