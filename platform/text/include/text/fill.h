// The descriptions each layer gives with its errors: one table per layer of texts with %1, %2 ...
// standing for the names and values of a case, each beside the error number it is given with.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace text {

// The pattern with each %n (1 to 9) replaced by the n-th value; a %n without a value is dropped.
inline std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values = {}) {
    std::string out;
    out.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < values.size()) out += values.begin()[n];
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

// A line of a layer's table of messages.
template <class Id>
struct Message {
    Id id;
    int number;  // 0: a piece of another description, or a text that is not an error
    std::string_view text;
};

// True when the table holds every message from the first to `last` once, in the order of Id (so
// that a message is found at its own place).
template <class Id, std::size_t N>
constexpr bool In_Id_Order(const Message<Id> (&table)[N], Id last) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(table[i].id) != i) return false;
    return N == static_cast<std::size_t>(last) + 1;
}

}  // namespace text
