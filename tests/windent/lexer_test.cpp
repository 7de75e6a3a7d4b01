// The lexer reads a line many bytes at a time when it may read past the
// line's end, and a byte at a time when it may not, and a long line in
// pieces: each must give the same tokens and leave the same state.
#include <gtest/gtest.h>

#include <algorithm>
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

// A line read in pieces, each what the last left plus `step` more bytes,
// its end coming only after its last byte has: its tokens, with offsets
// from the line's start, and the state after it.
Lexed LexInPieces(std::string_view line, size_t step)
{
    Lexed lexed;
    LexerState &state = lexed.after;
    size_t base = 0;
    size_t size = step;
    bool ends = false;
    bool seen = false;
    for (;;) {
        const std::string_view piece = line.substr(base, std::min(size, line.size() - base));
        const bool goesOn = !ends;
        ends = base + piece.size() == line.size();
        LineLexer lexer(piece, state, piece.size());
        lexer.ReadPiece(goesOn, seen);
        Token batch[3];
        while (const size_t got = lexer.Next(batch, 3))
            for (size_t k = 0; k < got; ++k)
                lexed.tokens.push_back(Token{batch[k].id, base + batch[k].offset});
        if (!goesOn)
            return lexed;
        seen = lexer.SeenAnything();
        const size_t used = lexer.Consumed();
        size = used == 0 ? 2 * piece.size() : piece.size() - used + step;  // nothing read: wait for more
        base += used;
    }
}

// Wherever the pieces of a line are cut, a token, a literal, a comment or
// the test for a backslash that continues the line must come out as if
// the line had come whole.
TEST(Lexer, ReadingALineInPiecesGivesTheSameTokens)
{
    const std::string many = "p->q ->* a::b ... .5e+3 0x1p-4 1'000'000 <<= >>= <=> && || == caf\xC3\xA9 ";
    const std::vector<std::string> lines = {
        many + many + many,
        "x = \"" + std::string(100, '\\') + "\" + \"a\\\"b\" + 'c' + u8\"d\" + '\\'' + 1;",
        "r = R\"xy(" + many + ")x\" )xy\" + R\"(" + many + ")\" + 2;",
        "a /* " + many + "*" + "*/ b /**/ c /*/ d */ e /* open " + many,
        "f(a); // " + many + "\\",
        "s = \"continued " + many + "\\",
        // Each cut in a word or number, one at least a piece's margin from
        // the line's end.
        std::string(150, 'w') + " for_each_" + std::string(100, 'z') + "_each + " + std::string(120, '9') + "e+5 " +
            many,
        "n = 1" + std::string(70, '\'') + "0 + 1'2'3'4'5'6'7'8'9'0'1'2'3'4'5'6'7'8'9'0'1'2'3'4'5'6'7'8'9'0'1'2'3'4'5 " +
            many,
        "x = 0x" + std::string(100, 'f') + "p-3 + 1" + std::string(90, '0') + "E+" + std::string(90, '1') + " " + many,
        // Blanks that carry the lexer past a piece's stop, before a word,
        // a number and an operator.
        "x = a" + std::string(100, ' ') + std::string(70, 'w') + "(b" + std::string(100, '\t') + std::string(70, '7') +
            std::string(100, ' ') + "->* c " + many,
        "#define X(a) " + many + "\\",
        "  # if " + many,
    };
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        const Lexed whole = LexLines({line}, 0)[0];
        for (size_t step = 1; step < 200; step += step < 70 ? 1 : 13) {
            SCOPED_TRACE(step);
            const Lexed pieces = LexInPieces(line, step);
            ASSERT_EQ(pieces.tokens.size(), whole.tokens.size());
            for (size_t k = 0; k < whole.tokens.size(); ++k) {
                EXPECT_EQ(pieces.tokens[k].id, whole.tokens[k].id) << k;
                EXPECT_EQ(pieces.tokens[k].offset, whole.tokens[k].offset) << k;
            }
            EXPECT_EQ(std::memcmp(&pieces.after, &whole.after, sizeof(LexerState)), 0);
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
    const std::string justShort = "list_for_each" + std::string(windent::kLongWord - 14, 'x');
    const std::string tooLong = justShort + "x";  // its token may come before its end
    const Case lengths[] = {{justShort.c_str(), Tok::LoopMacro}, {tooLong.c_str(), Tok::Word}};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(lengths), std::end(lengths));
    for (const Case &c : all) {
        SCOPED_TRACE(c.line);
        for (size_t room : {0, 64}) {
            const std::vector<Lexed> lexed = LexLines({c.line}, room);
            ASSERT_EQ(lexed[0].tokens.size(), 1u);
            EXPECT_EQ(lexed[0].tokens[0].id, c.id);
        }
    }
}

} // namespace
