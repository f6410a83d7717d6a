// Tokens of the Jet SQL dialect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace db::jet::detail {

enum class Tok {
    Word,     // a name or a keyword, as written
    Bracket,  // [anything but ]]: a name (a file path in FROM)
    Text,     // 'text' or "text", doubled quotes undone
    Date,     // #...#: the inside
    Number,   // digits with an optional fraction and exponent, as written
    Param,    // ?
    Symbol,   // = <> < > <= >= + - * / & ( ) , . ; and the refused ones (\ ^ ! :)
    End,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::size_t pos = 0;        // byte offset in the statement
    bool spaceBefore = false;   // blanks stood just before it
};

// Splits a statement; throws db::Error(SyntaxError) on an unterminated literal or a stray
// character. The last token is always End.
std::vector<Token> Tokenize(std::string_view sql);

}  // namespace db::jet::detail
