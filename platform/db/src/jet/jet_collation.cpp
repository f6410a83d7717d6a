// The text collation of the database files, JETTEXT: one source for the layer and for the
// loadable extension that lets every SQLite tool read the files (jettext_extension.cpp).
#include <array>
#include <cstdint>
#include <string_view>

#include "jet_internal.h"
#include "jet_sql.h"
#include "text/utf8.h"

namespace db::jet {
namespace detail {
namespace {

// Weights, in classes: 0x000-0x0FF blanks, controls and punctuation (by code), 0x100-0x109
// digits, 0x200-0x8FF letters (64 slots per base letter a..z, the plain letter first, then its
// accented forms; one more block for the other Latin letters), 0x10000 + code for the rest.
constexpr std::uint32_t kDigitBase = 0x100;
constexpr std::uint32_t kLetterBase = 0x200;
constexpr std::uint32_t kOtherBase = 0x10000;

constexpr std::array<std::uint16_t, 128> MakeAsciiWeights() {
    std::array<std::uint16_t, 128> w{};
    for (int c = 0; c < 128; ++c) {
        if (c >= '0' && c <= '9') {
            w[c] = static_cast<std::uint16_t>(kDigitBase + (c - '0'));
        } else if (c >= 'a' && c <= 'z') {
            w[c] = static_cast<std::uint16_t>(kLetterBase + 64 * (c - 'a'));
        } else if (c >= 'A' && c <= 'Z') {
            w[c] = static_cast<std::uint16_t>(kLetterBase + 64 * (c - 'A'));
        } else {
            w[c] = static_cast<std::uint16_t>(c);
        }
    }
    return w;
}
constexpr std::array<std::uint16_t, 128> kAscii = MakeAsciiWeights();

// U+00C0 .. U+024F: Latin-1 letters, Latin Extended-A and -B.
constexpr std::uint32_t kLatinFirst = 0xC0;
constexpr std::uint32_t kLatinEnd = 0x250;
constexpr std::uint32_t kLatin[kLatinEnd - kLatinFirst] = {
#include "jet_latin_weights.inc"
};

}  // namespace

std::uint32_t CharWeight(std::uint32_t cp) {
    if (cp < 128) return kAscii[cp];
    if (cp < kLatinFirst) return cp;  // C1 controls and Latin-1 punctuation: with the punctuation
    if (cp < kLatinEnd) {
        std::uint32_t w = kLatin[cp - kLatinFirst];
        return w != 0 ? w : kOtherBase + cp;
    }
    return kOtherBase + cp;
}

int Collate(void*, int n1, const void* p1, int n2, const void* p2) {
    return CompareText(std::string_view(static_cast<const char*>(p1), static_cast<std::size_t>(n1)),
                       std::string_view(static_cast<const char*>(p2), static_cast<std::size_t>(n2)));
}

}  // namespace detail

int CompareText(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    const std::size_t n = a.size(), m = b.size();
    while (i < n && j < m) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        std::uint32_t wa, wb;
        if ((ca | cb) < 0x80) {  // the common case: two ASCII characters
            if (ca == cb) {
                ++i, ++j;
                continue;
            }
            wa = detail::kAscii[ca];
            wb = detail::kAscii[cb];
            ++i, ++j;
        } else {
            wa = detail::CharWeight(utf8::Next(a, i));
            wb = detail::CharWeight(utf8::Next(b, j));
        }
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (i < n) return 1;
    if (j < m) return -1;
    return 0;
}

}  // namespace db::jet
