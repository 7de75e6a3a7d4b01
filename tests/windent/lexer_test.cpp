// The lexer reads a line many bytes at a time when it may read past the
// line's end, and a byte at a time when it may not: both must give the
// same tokens and leave the same state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lexer.h"

namespace {

using windent::LexerState;
using windent::LineLexer;
using windent::Tok;
using windent::Token;

struct Lexed {
    std::vector<Token> tokens;
    LexerState after;
};

// Lexes each line in turn; `room` bytes of the line end and of lines after
// it may be read past each line.
std::vector<Lexed> LexLines(const std::vector<std::string> &lines, size_t room)
{
    std::string text;
    std::vector<size_t> starts;
    for (const std::string &line : lines) {
        starts.push_back(text.size());
        text += line;
        text += '\n';
    }
    text += std::string(room, 'x');  // what a piece may hold after its last line
    std::vector<Lexed> result;
    LexerState state;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line(text.data() + starts[i], lines[i].size());
        LineLexer lexer(line, state, room == 0 ? 0 : lines[i].size() + room);
        Lexed lexed;
        Token batch[3];  // small batches: a batch may end anywhere
        while (const size_t got = lexer.Next(batch, 3))
            lexed.tokens.insert(lexed.tokens.end(), batch, batch + got);
        lexed.after = state;
        result.push_back(lexed);
    }
    return result;
}

const char *const kKeywords[] = {
    "if", "else", "for", "while", "do", "switch", "case", "default", "return", "break", "continue", "goto",
    "public", "private", "protected", "class", "struct", "union", "enum", "namespace", "template", "typedef",
    "using", "sizeof", "new", "delete", "throw", "try", "catch", "static", "const", "constexpr", "extern",
    "inline", "virtual", "operator", "typename", "auto", "int", "char", "void", "long", "short", "unsigned",
    "signed", "float", "double", "bool",
};

TEST(Lexer, ReadingManyBytesAtOnceGivesTheSameTokens)
{
    std::vector<std::string> lines = {
        "x",
        "a+b",
        "list_for_each_entry(pos, head, member) {",
        "TAILQ_FOREACH(var, head, field)",
        "foreach eachfor forEach FOR_EACH_X reach_h beachhead",
        "for_each(x) hashed_each_item _each",
        "abcdefghijklmno abcdefghijklmnop abcdefghijklmnopq",
        "namespaces namespac Namespace iff If constexpr_ int8 in",
        "$dollar caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC = 1;",
        "u8\"text\" R\"d(raw)d\" LR\"(x)\" u'c' U\"s\" L'w'",
        "p->q ->* a::b ... .5e+3 0x1p-4 1'000 <<= >>= <=> && || ==",
        "x->",
        "a <",
        "a -",
        "/* comment */ int a; // rest",
        "  #  define X(a) a",
        "\tint\ty;\t",
        "f(a,",
        "  b);",
        "y = \"unterminated",
        "  s = \"line \\",
        "  continued\";",
    };
    for (const char *keyword : kKeywords) {
        lines.push_back(keyword);
        lines.push_back(std::string(keyword) + "(x)");
        lines.push_back(std::string(keyword) + "_");
        lines.push_back(std::string(keyword).substr(0, std::strlen(keyword) - 1));
        lines.push_back("a " + std::string(keyword) + " b;");
    }
    const std::vector<Lexed> byteWise = LexLines(lines, 0);
    for (size_t room : {1, 2, 15, 16, 64}) {
        SCOPED_TRACE(room);
        const std::vector<Lexed> wide = LexLines(lines, room);
        ASSERT_EQ(wide.size(), byteWise.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i]);
            ASSERT_EQ(wide[i].tokens.size(), byteWise[i].tokens.size());
            for (size_t k = 0; k < wide[i].tokens.size(); ++k) {
                EXPECT_EQ(wide[i].tokens[k].id, byteWise[i].tokens[k].id) << k;
                EXPECT_EQ(wide[i].tokens[k].offset, byteWise[i].tokens[k].offset) << k;
            }
            EXPECT_EQ(std::memcmp(&wide[i].after, &byteWise[i].after, sizeof(LexerState)), 0);
        }
    }
}

TEST(Lexer, TellsKeywordsAndLoopMacrosFromWords)
{
    struct Case {
        const char *line;
        Tok id;
    };
    const Case cases[] = {
        {"namespace", Tok::Namespace}, {"constexpr", Tok::Constexpr}, {"typename", Tok::Typename},
        {"template", Tok::Template},    {"struct", Tok::Struct},       {"static", Tok::Static},
        {"delete", Tok::Delete},       {"double", Tok::Double},       {"case", Tok::Case},
        {"char", Tok::Char},           {"namespaces", Tok::Word},     {"Struct", Tok::Word},
        {"statics", Tok::Word},        {"do_", Tok::Word},            {"list_for_each", Tok::LoopMacro},
        {"FOREACH", Tok::LoopMacro},   {"TAILQ_FOREACH_SAFE", Tok::LoopMacro}, {"beachfor", Tok::Word},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        for (size_t room : {0, 64}) {
            const std::vector<Lexed> lexed = LexLines({c.line}, room);
            ASSERT_EQ(lexed[0].tokens.size(), 1u);
            EXPECT_EQ(lexed[0].tokens[0].id, c.id);
        }
    }
}

} // namespace
