#include "korvsys/encoding.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

TEST(Encoding, Cp1252RoundTrip) {
    struct Case { std::string cp1252; std::string utf8; };
    const Case cases[] = {
        {"abc", "abc"},
        {"Contr\xF4le", "Contrôle"},
        {"\x80 \x9C \x8A", "€ œ Š"},
        {"donn\xE9" "es", "données"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sys::Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(sys::Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Encoding, UnmappableAndMalformedBecomeQuestionMarks) {
    EXPECT_EQ(sys::Utf8ToCp1252("a\xE2\x98\x83z"), "a?z");   // snowman
    EXPECT_EQ(sys::Utf8ToCp1252("\xC0\xA9"), "??");            // overlong form of ©
    EXPECT_EQ(sys::Utf8ToCp1252("a\xC3"), "a?");             // cut sequence
    EXPECT_EQ(sys::Utf8ToCp1252("\xFF" "b"), "?b");
}

TEST(Encoding, SingleByteCharsetThroughIconv) {
    // ł (U+0142) is 0xB3 in windows-1250; € is 0x80.
    auto bytes = sys::Utf8ToCharset("ł€a", "windows-1250");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "\xB3\x80" "a");
    auto back = sys::CharsetToUtf8(*bytes, "windows-1250");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "ł€a");
    EXPECT_EQ(sys::Utf8ToCharset("a☃b", "windows-1250").value(), "a?b");
    EXPECT_FALSE(sys::Utf8ToCharset("x", "no-such-charset"));
}

// Reading characters out of a text: every well-formed length, and each way a sequence can be
// malformed (the first byte then stands alone, the rest is read afresh).
TEST(Utf8, ReadsCharactersAndPassesOverStrayBytesOneAtATime) {
    struct Case { std::string text; std::u32string chars; };
    const char32_t S = utf8::kStray;
    const Case cases[] = {
        {"aé€𝄞", {U'a', U'é', U'€', U'𝄞'}},
        {"\xC3", {S + 0xC3}},                              // cut at the end
        {"\xE2\x82" "a", {S + 0xE2, S + 0x82, U'a'}},       // cut before another character
        {"\xC0\xA9", {S + 0xC0, S + 0xA9}},                 // overlong
        {"\xE0\x80\xA9", {S + 0xE0, S + 0x80, S + 0xA9}},    // overlong on three bytes
        {"\xED\xA0\x80", {S + 0xED, S + 0xA0, S + 0x80}},    // a surrogate
        {"\xF4\x90\x80\x80", {S + 0xF4, S + 0x90, S + 0x80, S + 0x80}},  // beyond U+10FFFF
        {"\xE9t\xE9", {S + 0xE9, U't', S + 0xE9}},            // Latin-1 bytes
    };
    for (const auto& c : cases) {
        std::u32string got;
        for (std::size_t i = 0; i < c.text.size();) got += utf8::Next(c.text, i);
        EXPECT_EQ(got, c.chars) << c.text;
        EXPECT_EQ(utf8::Length(c.text), c.chars.size()) << c.text;
    }
}

TEST(Utf8, DecodeKeepsStrayBytesAsLatin1AndEncodeWritesOnlyCharacters) {
    EXPECT_EQ(utf8::Decode("\xE9t\xE9 €"), U"été €");
    EXPECT_EQ(utf8::Encode(U"été €𝄞"), "été €𝄞");
    EXPECT_EQ(utf8::Encode(std::u32string{0xD800, U'a', utf8::kStray + 0x41}), "\uFFFD" "a" "\uFFFD");
    EXPECT_EQ(utf8::Left("éà€x", 3), "éà€");
    EXPECT_EQ(utf8::Left("éa", 5), "éa");
    EXPECT_EQ(utf8::Left("\xC3" "a", 1), "\xC3");
}
