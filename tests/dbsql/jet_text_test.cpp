// The dialect's text collation as a plain function.
#include <gtest/gtest.h>

#include <algorithm>

#include "jet_sql.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(JetText, CompareText) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const std::vector<Case> cases = {
        {"abc", "ABC", 0},
        {"é", "É", 0},
        {"ç", "Ç", 0},
        {"àâäéèêëîïôöùûüÿæœ", "ÀÂÄÉÈÊËÎÏÔÖÙÛÜŸÆŒ", 0},
        {"straße", "STRAßE", 0},
        {"e", "é", -1},          // accents kept distinct, just after the plain letter
        {"é", "f", -1},
        {"ez", "éa", -1},
        {"a", "a ", -1},         // trailing blanks count
        {"a ", "a", 1},
        {"", "", 0},
        {"", "a", -1},
        {" ", "*", -1},          // blanks and punctuation before digits
        {"*", "0", -1},
        {"-", "9", -1},
        {"9", "A", -1},          // digits before letters
        {":", "0", -1},          // punctuation after '9' in ASCII still sorts before digits
        {"_", "a", -1},
        {"Z", "é", 1},
        {"J300", "j300 ", -1},
        {"\xff", "\xfe", 1},     // bytes that are not UTF-8 still compare, consistently
        {"a\xc3", "a\xc3\xa9", 1},  // a stray byte sorts after every character
        {"日本", "日本", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(db::jet::CompareText(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(db::jet::CompareText(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(JetText, IsATotalOrderOnMixedTexts) {
    std::vector<std::string> v = {"b", "B", "é", "É", "e", "E", "ç", "1", "*", " ", "", "ab", "Ab", "aB ", "z",
                                  "Ω", "ω", "\xc3", "€", "a\xe2\x82"};
    for (const auto& x : v) {
        for (const auto& y : v) {
            for (const auto& z : v) {
                const int xy = Sign(db::jet::CompareText(x, y));
                const int yz = Sign(db::jet::CompareText(y, z));
                if (xy <= 0 && yz <= 0) {
                    EXPECT_LE(db::jet::CompareText(x, z), 0) << x << " " << y << " " << z;
                }
            }
        }
    }
}

}  // namespace
