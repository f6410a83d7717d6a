/*
 * Table-driven checks of ui::ParseSendKeys, which turns a text in key notation into a list of
 * strokes. The first test pairs accepted texts with the exact list expected, order included; the
 * second gives malformed texts that must throw std::invalid_argument. No form or app is created.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/app.h"

using ui::KeyStroke;
namespace key = ui::key;

namespace {

struct Case {
    const char* text;
    std::vector<KeyStroke> keys;
};

TEST(SendKeysNotation, ParsesTheScriptHostNotation) {
    const int S = ui::kShiftMask, C = ui::kCtrlMask, A = ui::kAltMask;
    // A stroke reads as key code, modifier mask, character. Characters escaped in braces, and é,
    // have key code 0 and are carried by their character alone; keys such as F4 have character 0.
    // Ctrl gives the control character, so ^c yields 3, c being the third letter, while Alt with f
    // gives 0.
    const Case cases[] = {
        {"{TAB}", {{key::Tab, 0, 9}}},
        {"{tab}", {{key::Tab, 0, 9}}},
        {"{ENTER}", {{key::Return, 0, 13}}},
        {"{Enter}", {{key::Return, 0, 13}}},
        {"~", {{key::Return, 0, 13}}},
        {"{ESC}", {{key::Escape, 0, 27}}},
        {"{DEL}", {{key::Delete, 0, 0}}},
        {"{BKSP}{BS}{BACKSPACE}", {{key::Back, 0, 8}, {key::Back, 0, 8}, {key::Back, 0, 8}}},
        {"{HOME}{END}{LEFT}{RIGHT}{UP}{DOWN}",
         {{key::Home, 0, 0}, {key::End, 0, 0}, {key::Left, 0, 0}, {key::Right, 0, 0}, {key::Up, 0, 0},
          {key::Down, 0, 0}}},
        {"{CAPSLOCK}{PRTSC}", {{key::Capital, 0, 0}, {key::Snapshot, 0, 0}}},
        {"{F2}{F4}{F12}", {{key::F2, 0, 0}, {key::F4, 0, 0}, {key::F12, 0, 0}}},
        {"+{F4}", {{key::F4, S, 0}}},
        {"ab", {{'A', 0, 'a'}, {'B', 0, 'b'}}},
        {"A", {{'A', S, 'A'}}},
        {"+a", {{'A', S, 'A'}}},
        {"^c", {{'C', C, 3}}},
        {"%f", {{'F', A, 0}}},
        {"+(ab)c", {{'A', S, 'A'}, {'B', S, 'B'}, {'C', 0, 'c'}}},
        {"{LEFT 3}", {{key::Left, 0, 0}, {key::Left, 0, 0}, {key::Left, 0, 0}}},
        {"{+}{^}{%}{~}{(}{)}", {{0, 0, '+'}, {0, 0, '^'}, {0, 0, '%'}, {0, 0, '~'}, {0, 0, '('}, {0, 0, ')'}}},
        {"{{}{}}", {{0, 0, '{'}, {0, 0, '}'}}},
        {"é1", {{0, 0, U'é'}, {'1', 0, '1'}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::ParseSendKeys(c.text), c.keys) << c.text;
}

TEST(SendKeysNotation, RefusesMalformedTexts) {
    for (const char* bad : {"{TAB", "TAB}", "{NOSUCHKEY}", "{}", "+", "(ab", "ab)", "{LEFT x}"}) {
        EXPECT_THROW(ui::ParseSendKeys(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
