// The start of a text cut into logical lines as C's lexer sees them, for
// telling C and C++ from other texts.
#ifndef WINDENT_SAMPLE_LINES_H
#define WINDENT_SAMPLE_LINES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace windent::recognition {

// A logical line (backslash-newlines joined) as the C lexer sees it: the code
// outside comments, with each string or character literal kept as its bare
// quotes, so that only the shape of the line remains.
struct SampleLine {
    std::size_t number = 0;  // of its first physical line, from 1
    std::string code;
    bool directive = false;     // starts with '#'
    bool unterminated = false;  // a literal runs into the line's end
    bool quotedWord = false;    // 'text' longer than any character constant
    bool backtick = false;      // a character C gives no meaning to outside literals
    bool tripleQuote = false;   // Python's """ or '''
};

inline bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The lines that hold code, in order; comment-only and blank lines are left out.
std::vector<SampleLine> SampleLines(std::string_view text);

} // namespace windent::recognition

#endif
