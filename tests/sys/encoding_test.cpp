#include "korvsys/encoding.h"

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
