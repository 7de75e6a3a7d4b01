// Splits C-family source into the tokens that decide indentation, one
// physical line at a time. What a line leaves open (a block comment, a raw
// string, a string or a comment continued with a backslash, a directive)
// is carried to the next line.
#ifndef WINDENT_LEXER_H
#define WINDENT_LEXER_H

#include <string>
#include <string_view>
#include <vector>

namespace windent {

enum class TokenKind { Identifier, Number, Literal, Punctuator };

struct Token {
    TokenKind kind;
    std::string_view text;
};

enum class Mode { Code, BlockComment, RawString, String, LineComment };

struct LexerState {
    Mode mode = Mode::Code;
    char quote = '"';          // for Mode::String
    std::string rawDelimiter;  // for Mode::RawString: ")delim\""
    bool directive = false;    // inside a preprocessor directive
    bool continued = false;    // the last line ended with a backslash-newline
};

struct LineTokens {
    std::vector<Token> tokens;  // code tokens outside directives
    bool startsDirective = false;
    bool hasContent = false;         // anything but blanks: a token, a comment, a directive
};

// Lexes `line` (without its "\n"; a final "\r" is a blank), updating
// `state`. The tokens point into `line`.
void LexLine(std::string_view line, LexerState &state, LineTokens &out);

} // namespace windent

#endif
