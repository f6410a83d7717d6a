// The keystroke notation of Send_Keys.
#include <map>
#include <stdexcept>

#include "ui/app.h"

namespace ui {

// Letters share the code of their capital, and a capital adds Shift: 'a' gives 65 without Shift,
// 'A' gives 65 with it. A character with no entry here gets code 0 and keeps its character.
KeyStroke KeyForChar(char32_t ch) {
    if (ch >= 'a' && ch <= 'z') return {static_cast<int>(ch - 'a' + 'A'), 0, ch};
    if (ch >= 'A' && ch <= 'Z') return {static_cast<int>(ch), kShiftMask, ch};
    if (ch >= '0' && ch <= '9') return {static_cast<int>(ch), 0, ch};
    switch (ch) {
    case ' ': return {key::Space, 0, ch};
    // Both line ends become the Enter key with character 13.
    case '\r': case '\n': return {key::Return, 0, 13};
    case '\t': return {key::Tab, 0, 9};
    case 8: return {key::Back, 0, 8};
    case 27: return {key::Escape, 0, 27};
    case '.': return {190, 0, ch};
    case ',': return {188, 0, ch};
    case '-': return {189, 0, ch};
    case '=': return {187, 0, ch};
    case ';': return {186, 0, ch};
    case '/': return {191, 0, ch};
    case '\'': return {222, 0, ch};
    default: return {0, 0, ch};
    }
}

namespace {

// ch is 0 for a key that types no character.
struct Named {
    int code;
    char32_t ch;
};

// Built once, at the first call. The names are in capitals, and ParseSendKeys raises what it read
// to match.
const std::map<std::string, Named>& Names() {
    static const std::map<std::string, Named> names = [] {
        std::map<std::string, Named> m = {
            {"ENTER", {key::Return, 13}}, {"TAB", {key::Tab, 9}}, {"ESC", {key::Escape, 27}},
            {"ESCAPE", {key::Escape, 27}}, {"BACKSPACE", {key::Back, 8}}, {"BS", {key::Back, 8}},
            {"BKSP", {key::Back, 8}}, {"DEL", {key::Delete, 0}}, {"DELETE", {key::Delete, 0}},
            {"INS", {key::Insert, 0}}, {"INSERT", {key::Insert, 0}}, {"HOME", {key::Home, 0}},
            {"END", {key::End, 0}}, {"LEFT", {key::Left, 0}}, {"RIGHT", {key::Right, 0}},
            {"UP", {key::Up, 0}}, {"DOWN", {key::Down, 0}}, {"PGUP", {key::PageUp, 0}},
            {"PGDN", {key::PageDown, 0}}, {"CAPSLOCK", {key::Capital, 0}},
            {"NUMLOCK", {key::NumLock, 0}}, {"SCROLLLOCK", {key::ScrollLock, 0}},
            {"BREAK", {key::Pause, 0}}, {"HELP", {key::Help, 0}}, {"PRTSC", {key::Snapshot, 0}},
            {"ADD", {key::Add, '+'}}, {"SUBTRACT", {key::Subtract, '-'}},
            {"MULTIPLY", {key::Multiply, '*'}}, {"DIVIDE", {key::Divide, '/'}},
        };
        // The function keys have consecutive codes: F3 is key::F1 + 2.
        for (int i = 1; i <= 16; ++i) m.emplace("F" + std::to_string(i), Named{key::F1 + i - 1, 0});
        return m;
    }();
    return names;
}

// Adds the modifiers and works out the character they leave. The order matters: Shift first, then
// Ctrl, then Alt, which clears the character whatever came before.
KeyStroke WithMods(KeyStroke k, int mods) {
    k.shift |= mods;
    if (mods & kShiftMask) {
        if (k.ch >= 'a' && k.ch <= 'z') k.ch = k.ch - 'a' + 'A';
    }
    if (mods & kCtrlMask) {
        // Ctrl turns a letter into its control character, 1 to 26, in either case: Ctrl with 'c'
        // gives 3. Enter, Backspace and Escape keep theirs; other characters become 0.
        if (k.ch >= 'a' && k.ch <= 'z') k.ch = k.ch - 'a' + 1;
        else if (k.ch >= 'A' && k.ch <= 'Z') k.ch = k.ch - 'A' + 1;
        else if (k.ch != 13 && k.ch != 8 && k.ch != 27) k.ch = 0;
    }
    if (mods & kAltMask) k.ch = 0;
    return k;
}

// Does not return, so callers need no break or return after it.
[[noreturn]] void Bad(std::string_view text, const std::string& why) {
    throw std::invalid_argument(why + " dans \"" + std::string(text) + "\"");
}

}  // namespace

// Reads the whole notation before returning, so a mistake at the end throws and no stroke is
// handed out. "+(ab)c" gives A and B with Shift, then a plain c.
std::vector<KeyStroke> ParseSendKeys(std::string_view text) {
    std::u32string s = Utf32(text);
    std::vector<KeyStroke> out;
    int mods = 0;          // modifiers waiting for the next key or group
    int groupMods = -1;    // modifiers of the open group; -1 when none is open
    auto emit = [&](KeyStroke k, int count = 1) {
        // A stroke takes the modifiers waiting for it and those of the open group. The waiting
        // ones are then used up, so "+ab" shifts the a alone; with a repeat count they hold for
        // each repetition.
        int m = mods | (groupMods > 0 ? groupMods : 0);
        for (int i = 0; i < count; ++i) out.push_back(WithMods(k, m));
        mods = 0;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        switch (c) {
        case '+': mods |= kShiftMask; continue;
        case '^': mods |= kCtrlMask; continue;
        case '%': mods |= kAltMask; continue;
        case '~': emit({key::Return, 0, 13}); continue;
        case '(':
            if (groupMods >= 0) Bad(text, "parenthèses imbriquées");
            // The group takes over the waiting modifiers, which must be cleared or the first key
            // would use them up as its own.
            groupMods = mods;
            mods = 0;
            continue;
        case ')':
            if (groupMods < 0) Bad(text, "\")\" sans \"(\"");
            if (mods) Bad(text, "touche de contrôle sans touche avant \")\"");
            groupMods = -1;
            continue;
        case '}': Bad(text, "\"}\" sans \"{\"");
        case '{': {
            // "{}}" and "{{}" name the braces themselves.
            size_t close = i + 1;
            // "{}}" looks one place further for its closing brace. A plain "{}" stops at the first
            // one, leaving an empty name that is refused below.
            if (i + 1 < s.size() && s[i + 1] == '}' && i + 2 < s.size() && s[i + 2] == '}') close = i + 2;
            else if (i + 1 < s.size() && s[i + 1] != '}') close = s.find('}', i + 1);
            if (close == std::u32string::npos) Bad(text, "\"{\" sans \"}\"");
            std::u32string inner = s.substr(i + 1, close - i - 1);
            i = close;
            int count = 1;
            // "{LEFT 3}" splits into the name LEFT and the count 3. A space in first place is the
            // key itself, so "{ }" is the space bar.
            if (auto sp = inner.find(' '); sp != std::u32string::npos && sp > 0) {
                std::string n = Utf8(inner.substr(sp + 1));
                if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos)
                    Bad(text, "nombre de répétitions incorrect");
                count = std::stoi(n);
                inner = inner.substr(0, sp);
            }
            if (inner.empty()) Bad(text, "nom de touche vide");
            // A single character in braces is taken literally: "{+}" is a plus sign, not Shift.
            if (inner.size() == 1) {
                emit(KeyForChar(inner[0]), count);
                continue;
            }
            std::string name = Utf8(inner);
            for (auto& ch : name)
                if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            auto it = Names().find(name);
            if (it == Names().end()) Bad(text, "touche inconnue {" + Utf8(inner) + "}");
            emit(KeyStroke{it->second.code, 0, it->second.ch}, count);
            continue;
        }
        default:
            emit(KeyForChar(c));
        }
    }
    // Reached at the end of the text: an open group or a modifier with no key after it is refused.
    if (groupMods >= 0) Bad(text, "\"(\" sans \")\"");
    if (mods) Bad(text, "touche de contrôle (+, ^ ou %) sans touche après");
    return out;
}

}  // namespace ui
