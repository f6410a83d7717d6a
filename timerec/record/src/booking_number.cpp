/*
 * Turns raw number text into a kind and the keys that go with it. Text is trimmed first; a stored
 * number is then judged by its first character, a typed one by its length in capitals. The two
 * meet at payroll events: a typed "CP" is looked up as "CP" but stored as "*CP", which
 * Kind_Of_Number reads back as an event.
 */
#include "record/booking_number.h"

#include "services/helpers.h"
#include "text/utf8.h"

namespace record {

namespace {

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string Normal_Code(std::string_view code) { return core::Upper_Text(Trim(code)); }

Booking_Kind Kind_Of_Number(std::string_view number) {
    number = Trim(number);
    if (number.empty()) return Booking_Kind::None;
    const char first = number.front();
    if (first == '*') return Booking_Kind::Event;
    if (first >= '0' && first <= '9') return Booking_Kind::Order;
    return Booking_Kind::Job;
}

Typed_Number Classify_Typed_Number(std::string_view typed) {
    Typed_Number t;
    t.text = Normal_Code(typed);
    t.stored = t.text;
    // Counted in characters, not bytes: "CODÉ" is 4 characters in 5 bytes and so stays an event
    // code.
    const std::size_t n = utf8::Length(t.text);
    if (n == 0) {
        t.kind = Typed_Kind::Empty;
    } else if (n <= 4) {
        t.kind = Typed_Kind::Event;
        t.lookup = t.text;
        t.stored = "*" + t.text;
    } else if (n == 5) {
        const char first = t.text.front();
        t.kind = first >= 'A' && first <= 'Z' ? Typed_Kind::Job : Typed_Kind::Not_A_Job;
        if (t.kind == Typed_Kind::Job) t.lookup = t.text;
    } else if (n == 6) {
        t.kind = Typed_Kind::Order;
        t.lookup = t.text;
    } else if (n == 8) {
        t.kind = Typed_Kind::Job_Vehicle;
        t.lookup = t.text.substr(0, 5);
    } else {
        t.kind = Typed_Kind::Wrong_Length;
    }
    // Rejected input leaves with lookup and stored both empty; text still holds what was typed.
    if (t.kind == Typed_Kind::Not_A_Job || t.kind == Typed_Kind::Wrong_Length) t.stored.clear();
    return t;
}

}  // namespace record
