/*
 * Converts texts between UTF-8 and other encodings. Windows-1252 is handled here with a small
 * table and cannot fail, while other charsets go through iconv and give no value when it does not
 * know the pair. In both ways a character that has no place in the target becomes one '?', so a
 * conversion once begun runs to the end of its input.
 */
#include "korvsys/encoding.h"

#include <iconv.h>

#include "text/utf8.h"

#include <array>
#include <cerrno>
#include <cstdint>

namespace sys {

namespace {

// 0x80..0x9F of Windows-1252; the unassigned bytes keep their C1 value.
constexpr std::array<std::uint16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<std::string> Iconv(std::string_view in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    // iconv takes a non-const pointer and moves it along, so it works on a copy.
    std::string input(in);
    char* src = input.data();
    std::size_t srcLeft = input.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (r == static_cast<std::size_t>(-1)) {
            // The buffer is full, not the input wrong: src already stands after what was
            // converted, and the next round goes on from there with an empty buffer.
            if (errno == E2BIG) continue;
            // A character the other side cannot hold, or a malformed input: one '?' for it.
            out += '?';
            std::size_t skip = 1;
            // In UTF-8 the whole character is passed over, so a three-byte "€" that does not fit
            // gives one '?' and not three. In other charsets the length is not known, and one byte
            // is passed over.
            if (std::string_view(from) == "UTF-8") {
                std::size_t i = static_cast<std::size_t>(src - input.data());
                std::size_t j = i;
                utf8::Next(input, j);
                skip = j - i;
            }
            src += skip;
            srcLeft -= skip;
            // Puts the converter back in its initial state before it goes on after the error.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        // Three ranges: ASCII is copied, 0x80 to 0x9F go through the table (0x80 gives U+20AC),
        // and from 0xA0 the byte is the code point itself (0xE9 gives U+00E9).
        if (b < 0x80) out += ch;
        else if (b < 0xA0) utf8::Append(out, kHigh[b - 0x80]);
        else utf8::Append(out, b);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = utf8::Next(text, i);
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        // Stays '?' when the table has no such character. A stray byte of malformed UTF-8 ends
        // here too, its value being beyond every table entry.
        char found = '?';
        for (std::size_t k = 0; k < kHigh.size(); ++k)
            if (kHigh[k] == c) found = static_cast<char>(0x80 + k);
        out += found;
    }
    return out;
}

std::optional<std::string> Utf8ToCharset(std::string_view text, const std::string& charset) {
    return Iconv(text, charset.c_str(), "UTF-8");
}

std::optional<std::string> CharsetToUtf8(std::string_view bytes, const std::string& charset) {
    return Iconv(bytes, "UTF-8", charset.c_str());
}

}  // namespace sys
