// UTF-8, the one encoding of texts inside the programs: reading characters out of a text and
// writing them back. Files in other encodings are converted at the edge (korvsys/encoding.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// What Next gives for a byte that does not begin a well-formed sequence: kStray + the byte.
// Beyond every character, so it can never be taken for one.
inline constexpr char32_t kStray = 0x110000;
constexpr bool IsStray(char32_t c) { return c >= kStray; }
inline constexpr char32_t kReplacement = 0xFFFD;

// The character that begins at s[i] (i < s.size()); i moves past it. Overlong forms, surrogates
// and values beyond U+10FFFF are not characters: their first byte is a stray, passed over alone.
constexpr char32_t Next(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    const auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    const auto bits = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    char32_t c = 0;
    std::size_t len = 0;
    if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
        c = (char32_t(b0 & 0x1F) << 6) | bits(1);
        len = 2;
    } else if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
        c = (char32_t(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
        len = (c < 0x800 || (c >= 0xD800 && c < 0xE000)) ? 0 : 3;
    } else if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
        c = (char32_t(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
        len = (c < 0x10000 || c > 0x10FFFF) ? 0 : 4;
    }
    if (len == 0) {
        ++i;
        return kStray + b0;
    }
    i += len;
    return c;
}

// Appends a character; a value that is no character (a stray, a surrogate) is written as U+FFFD.
inline void Append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline std::string Encode(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) Append(out, c);
    return out;
}

// The characters of a text. A stray byte is read as the Latin-1 character of its value, so that
// a text that came in a single-byte code page keeps its letters.
inline std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = Next(s, i);
        out += IsStray(c) ? c - kStray : c;
    }
    return out;
}

// Number of characters (a stray byte counts as one).
constexpr std::size_t Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) Next(s, i);
    return n;
}

// The first n characters of a text (the whole text when it is shorter).
constexpr std::string_view Left(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < s.size(); ++k) Next(s, i);
    return s.substr(0, i);
}

}  // namespace utf8
