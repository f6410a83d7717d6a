/*
 * Cuts a statement into tokens in one pass from left to right. Tokenize first refuses a zero byte
 * or broken UTF-8 anywhere in the text, so its loop can then work byte by byte and copy pieces out
 * whole. The first byte of a token picks the branch, and each branch leaves i just past what it
 * took. Errors leave through Fail, which throws, so a caller gets the full list or nothing.
 */
#include "jet_lexer.h"

#include "db/db.h"
#include "text/utf8.h"
#include "../messages.h"

namespace db::jet::detail {
namespace {

// Bytes from 0x80 up count as letters, so a character of several bytes is never split: "é" is two
// such bytes and both join the name.
bool IsNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

using db::detail::Describe;
using db::detail::Msg;

// pos is a byte offset from 0; the message counts from 1, still in bytes, so an accented letter
// before the spot counts as two.
[[noreturn]] void Fail(const std::string& what, std::size_t pos) {
    db::detail::Raise(Msg::SyntaxAt, {what, std::to_string(pos + 1)});
}

// Where the text stops being UTF-8; npos when it is UTF-8 throughout.
std::size_t InvalidUtf8At(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // Next moves i past the character, so its start is kept for the error position.
        const std::size_t at = i;
        if (utf8::IsStray(utf8::Next(s, i))) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    // Text the engine could not read as the statement means it is refused whole.
    if (const auto nul = s.find('\0'); nul != std::string_view::npos) Fail(Describe(Msg::NulCharacter), nul);
    if (const auto bad = InvalidUtf8At(s); bad != std::string_view::npos) Fail(Describe(Msg::InvalidUtf8), bad);
    std::size_t i = 0;
    bool space = false;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
            space = true;
            continue;
        }
        Token t;
        t.pos = i;
        t.spaceBefore = space;
        space = false;
        if (IsNameStart(c)) {
            std::size_t j = i;
            while (j < s.size() && IsNameChar(static_cast<unsigned char>(s[j]))) ++j;
            t.kind = Tok::Word;
            t.text.assign(s.substr(i, j - i));
            i = j;
        } else if (c == '[') {
            const auto close = s.find(']', i + 1);
            // The name runs to the first "]", with no way to escape one; blanks and quotes inside
            // are kept as they stand.
            if (close == std::string_view::npos) Fail(Describe(Msg::UnterminatedName), i);
            t.kind = Tok::Bracket;
            t.text.assign(s.substr(i + 1, close - i - 1));
            if (t.text.empty()) Fail(Describe(Msg::EmptyBrackets), i);
            i = close + 1;
        } else if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            t.kind = Tok::Text;
            for (;;) {
                if (j >= s.size()) Fail(Describe(Msg::UnterminatedText), i);
                if (static_cast<unsigned char>(s[j]) == c) {
                    // A doubled quote gives one and the text goes on: 'it''s' becomes it's. The
                    // other kind of quote needs no doubling, and '' alone gives an empty text.
                    if (j + 1 < s.size() && static_cast<unsigned char>(s[j + 1]) == c) {
                        t.text.push_back(s[j]);
                        j += 2;
                        continue;
                    }
                    break;
                }
                t.text.push_back(s[j++]);
            }
            i = j + 1;
        } else if (c == '#') {
            const auto close = s.find('#', i + 1);
            if (close == std::string_view::npos) Fail(Describe(Msg::UnterminatedDate), i);
            // The inside is not checked here: ## gives a Date token with empty text.
            t.kind = Tok::Date;
            t.text.assign(s.substr(i + 1, close - i - 1));
            // This test must come before the symbols, where "." also stands: ".5" is a number, a
            // "." with no digit after it a symbol. A sign is never part of the number.
            i = close + 1;
        } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(static_cast<unsigned char>(s[i + 1])))) {
            std::size_t j = i;
            while (j < s.size() && IsDigit(static_cast<unsigned char>(s[j]))) ++j;
            if (j < s.size() && s[j] == '.' ) {
                ++j;
                while (j < s.size() && IsDigit(static_cast<unsigned char>(s[j]))) ++j;
            }
            if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
                // k looks ahead and j follows only once a digit is found, so "2e+3" is one number
                // while "1e" gives the number 1 and the word e.
                std::size_t k = j + 1;
                if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
                if (k < s.size() && IsDigit(static_cast<unsigned char>(s[k]))) {
                    while (k < s.size() && IsDigit(static_cast<unsigned char>(s[k]))) ++k;
                    j = k;
                }
            }
            t.kind = Tok::Number;
            t.text.assign(s.substr(i, j - i));
            i = j;
        } else if (c == '?') {
            t.kind = Tok::Param;
            t.text = "?";
            ++i;
        } else {
            t.kind = Tok::Symbol;
            // Two-character operators are tried first, or "<=" would fall into "<" and "=".
            if ((c == '<' || c == '>') && i + 1 < s.size() &&
                (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) {
                t.text.assign(s.substr(i, 2));
                i += 2;
            } else if (std::string_view("=<>+-*/&(),.;\\^!:").find(static_cast<char>(c)) !=
                       std::string_view::npos) {
                t.text.assign(1, static_cast<char>(c));
                ++i;
            } else {
                Fail(Describe(Msg::UnexpectedCharacter, {std::string(1, static_cast<char>(c))}), i);
            }
        }
        out.push_back(std::move(t));
    }
    Token end;
    end.kind = Tok::End;
    // An error reported at End points just past the last byte.
    end.pos = s.size();
    end.spaceBefore = space;
    out.push_back(std::move(end));
    return out;
}

}  // namespace db::jet::detail
