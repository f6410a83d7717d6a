/*
 * Checks the reading of the two groups of settings from lines of text, without any file.
 * Parse_Params_Locaux fills a Settings_Vars given by the caller and returns an error text, empty
 * on success; Parse_Translation_Settings returns its own result and throws a Runtime_Error. In
 * both, key names may be in small letters and a later line replaces an earlier one.
 */
#include "services/settings.h"
#include "services/helpers.h"

#include <gtest/gtest.h>

using namespace core;

TEST(Params_Locaux, KeysAndValueRules) {
    Settings_Vars v;
    // One blank is allowed on either side of "=", and a line that matches no key is passed over
    // without error.
    std::string err = Parse_Params_Locaux(
        {
            "mire=off",
            "MIRETMPS = \"C:\\a b\\c.bmp\"",
            "MIRESTK=\"stock.bmp\"",
            "DEVCAL=EUR ",
            "SITE = Atelier Nord",
            "calendrier = 1",
            "LECTEUR_E = /mnt/partage e",
            "a comment line",
        },
        v);
    EXPECT_EQ(err, "");
    EXPECT_FALSE(v.Splash_Enabled);
    EXPECT_EQ(v.Splash_Picture(), "C:\\a b\\c.bmp");
    // MIRESTK fills the first picture, while Splash_Picture() gives the one set by MIRETMPS.
    EXPECT_EQ(v.Splash_Pictures[0], "stock.bmp");
    EXPECT_EQ(v.Devcal_Setting, "EUR");
    // The site name loses its inner blank, whereas the folder of a drive below keeps its own: the
    // values do not share one trimming rule.
    EXPECT_EQ(v.Site_Setting, "AtelierNord");
    EXPECT_EQ(v.Calendar_Style, 1);
    EXPECT_EQ(v.Drive_Folders.byDrive.at('E'), "/mnt/partage e");
}

TEST(Params_Locaux, SwitchesAndQuotedValues) {
    struct Case { std::vector<std::string> lines; bool splash; std::string picture; };
    // The picture is what lies between the first and the last quote, so "a"b" keeps its inner
    // quote. Without two quotes the line has no effect.
    const Case cases[] = {
        {{"MIRE = Off"}, false, ""},
        {{"MIRE=ON"}, true, ""},
        {{"MIRE  =OFF"}, true, ""},            // two blanks before "=": no match
        {{"MIRETMPS=C:\\x.bmp"}, true, ""},    // no quotes
        {{"MIRETMPS=C:\\x.bmp\""}, true, ""},  // one quote only, at the end
        {{"MIRETMPS=\"a\"b\""}, true, "a\"b"},
        {{"MIRETMPS=\"a\"", "MIRETMPS=\"b\""}, true, "b"},
    };
    for (const auto& c : cases) {
        Settings_Vars v;
        EXPECT_EQ(Parse_Params_Locaux(c.lines, v), "");
        EXPECT_EQ(v.Splash_Enabled, c.splash) << c.lines[0];
        EXPECT_EQ(v.Splash_Picture(), c.picture) << c.lines[0];
    }
}

TEST(Params_Locaux, BadCalendarStopsTheReading) {
    Settings_Vars v;
    std::string err = Parse_Params_Locaux({"CALENDRIER=abc", "MIRE=OFF"}, v);
    // The failure is told by the returned text; no exception is thrown, and the calendar style
    // keeps its initial value.
    EXPECT_NE(err, "");
    EXPECT_EQ(v.Calendar_Style, 0);
    EXPECT_TRUE(v.Splash_Enabled);  // the line after it is not read
    Settings_Vars w;
    EXPECT_EQ(Parse_Params_Locaux({"CALENDRIER=", "DEVCAL="}, w), "");  // "=" last: unchanged
    EXPECT_EQ(w.Calendar_Style, 0);
}

TEST(Params_Locaux, DefaultPasswordIsFourCapitalLettersElseQuoz) {
    struct Case { std::vector<std::string> lines; std::string password; };
    const Case cases[] = {
        {{}, "QUOZ"},
        {{"MDP_DEFAUT=ABCD"}, "ABCD"},
        {{"mdp_defaut = WXYZ "}, "WXYZ"},
        {{"MDP_DEFAUT=abcd"}, "QUOZ"},   // small letters
        {{"MDP_DEFAUT=ABC"}, "QUOZ"},
        {{"MDP_DEFAUT=ABCDE"}, "QUOZ"},
        {{"MDP_DEFAUT=AB1D"}, "QUOZ"},
        {{"MDP_DEFAUT=ÉCLA"}, "QUOZ"},   // an accented capital is not A to Z
        {{"MDP_DEFAUT="}, "QUOZ"},
        {{"MDP_DEFAUT  =ABCD"}, "QUOZ"},  // two blanks before "=": not the key
        {{"MDP_DEFAUT=ABCD", "MDP_DEFAUT=EFGH"}, "EFGH"},
    };
    for (const auto& c : cases) {
        Settings_Vars v;
        // Preset so that a password left untouched would show: even without any line, the parser
        // writes the fallback over it.
        v.Default_Password = "KEPT";
        EXPECT_EQ(Parse_Params_Locaux(c.lines, v), "");
        EXPECT_EQ(v.Default_Password, c.password) << (c.lines.empty() ? "" : c.lines[0]);
    }
}

TEST(Translation_Settings, LanguageDecidesTheRest) {
    // Language 0 wins over the rest: the charset and font lines present here are dropped.
    auto t = Parse_Translation_Settings({"LANGUE=0", "CHARSET=238", "FONT=Arial"});
    EXPECT_EQ(t.language, 0);
    EXPECT_EQ(t.charset, 0);
    EXPECT_EQ(t.font, "");
    t = Parse_Translation_Settings({"langue = 2", "CHARSET = 238", "font=Arial Narrow"});
    EXPECT_EQ(t.language, 2);
    EXPECT_EQ(t.charset, 238);
    EXPECT_EQ(t.font, "Arial Narrow");
    // Two rules at once: the last LANGUE line counts, and 3,7 is cut to 3, not rounded to 4.
    t = Parse_Translation_Settings({"LANGUE=1", "LANGUE=3,7"});
    EXPECT_EQ(t.language, 3);  // the later line, whole part
    t = Parse_Translation_Settings({});
    EXPECT_EQ(t.language, 0);
    EXPECT_THROW(Parse_Translation_Settings({"LANGUE=deux"}), Runtime_Error);
    EXPECT_THROW(Parse_Translation_Settings({"LANGUE=1", "CHARSET=x"}), Runtime_Error);
}

TEST(Translation_Settings, AnEmptyOrWordValueIsNoNumber) {
    struct Case { std::vector<std::string> lines; int error; };
    // Blank values are errors here, although Text_To_Double by itself reads blank text as 0. A
    // word such as "inf" is a type mismatch, while a number too large is an overflow.
    const Case cases[] = {
        {{"LANGUE="}, Err_Type_Mismatch},
        {{"LANGUE =   "}, Err_Type_Mismatch},
        {{"LANGUE=1", "CHARSET="}, Err_Type_Mismatch},
        {{"LANGUE=inf"}, Err_Type_Mismatch},
        {{"LANGUE=nan"}, Err_Type_Mismatch},
        {{"LANGUE=1e400"}, Err_Overflow},
    };
    for (const auto& c : cases) {
        try {
            const auto t = Parse_Translation_Settings(c.lines);
            ADD_FAILURE() << c.lines.back() << " read as language " << t.language;
        } catch (const Runtime_Error& e) {
            EXPECT_EQ(e.Number(), c.error) << c.lines.back();
        }
    }
    // A CHARSET line, even empty, counts only with a language.
    EXPECT_EQ(Parse_Translation_Settings({"LANGUE=0", "CHARSET="}).charset, 0);
}
