// A long line is re-indented in pieces once its start has come, and must
// come out as it would have whole: the lexer resumes inside literals and
// comments, columns are counted on across pieces, and what the next line
// needs of it (where a comment it leaves open began, the last word before
// a parenthesis) is carried.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "indenter.h"
#include "stripped_lines.h"

namespace {

std::string Repeat(std::string_view unit, size_t bytes)
{
    std::string out;
    while (out.size() < bytes)
        out += unit;
    return out;
}

struct Case {
    const char *name;
    std::string text;
};

std::vector<Case> LongLines()
{
    const size_t n = 5000;
    return {
        {"code", "void f(void)\n{\n\tx = call(a, b" +
                     Repeat(" + g(c, \"s\\\"t\", 'q') /* n */ + h[i] * 1.5e+3 - p->q :: r", n) + ",\n\t\td);\n\ty();\n}\n"},
        {"open parentheses aligned after it", "int v = f(" + Repeat("alpha, g(", n) + "\nbeta);\nint w;\n"},
        {"a word before a parenthesis at every cut", "void f() {\n  x = " + Repeat("name(1) + ", n) + "\n    y);\n}\n"},
        {"ends in a comment left open", "int a;" + Repeat(" b = c;", n) + " /** **  text\n   more\n * star\n */\nint z;\n"},
        {"ends in a comment whose stars run on", "int a;" + Repeat(" b;", n) + " /*" + std::string(n, '*') +
                                                     "   text\n  inner\n*/\nint z;\n"},
        {"ends in a comment whose blanks run on", "int a;" + Repeat(" b;", n) + " /*" + std::string(n, ' ') +
                                                      "x\n inner\n */\nint z;\n"},
        {"ends in a comment with nothing after its opener", "{\nint a;" + Repeat(" b;", n) + " /*\n inner\n */\n}\n"},
        {"comments opened and closed along it", "int a;" + Repeat(" /* c */ b; /*/ d */", n) + "\n  e;\n"},
        {"inside a block comment", "/*\n" + Repeat(" words and *stars* / slashes", n) + " */ int x = 1;\n  int y;\n"},
        {"a string continued over lines", "char *s = \"abc\\\n" + Repeat("text \\\" more ", n) + "\";\nint y;\n"},
        {"a raw string", "auto r = R\"xy(\n" + Repeat("line )x\" )xy ", n) + ")xy\";\n  int y;\n"},
        {"a raw string opened along it", "auto r = " + Repeat("a + ", n) + "R\"(\n  raw\n)\";\n  int y;\n"},
        {"a long word", "int " + std::string(n, 'w') + "_for_each = 1;\n  int y;\n"},
        {"a loop macro after it", "void f() {\n" + Repeat("a(); ", n) + "list_for_each(p, q)\nx();\n}\n"},
        {"a long number", "void f() {\nx = " + std::string(n, '7') + "e+5 + 0x1'2'3;\n  y;\n}\n"},
        // Blanks between a name and a "<" that fill whole pieces: a
        // comparison, not template arguments.
        {"a comparison far from its name", "void f() {\n  x = g(a" + std::string(n, ' ') + "< b,\nc);\n}\n"},
        {"closers that lead it", "void f() {\n\tg(" + Repeat("(", 100) + "\n" + Repeat(")", 100) +
                                     std::string(n, ' ') + ";\n}\n"},
        {"line ends of every kind", "void f() {\r\n" + Repeat("x = 1; ", n) + "\r\ny;\r" + Repeat("z(); ", n) +
                                        "\rw;\n}"},
        {"a byte order mark", "  \xEF\xBB\xBF" + Repeat("int a; ", n) + "\n  int b;\n"},
        {"tabs and characters of many bytes", "void f() {\n\t\t" +
                                                  Repeat("\xC3\xA9 = \"\xE6\x97\xA5\xE6\x9C\xAC\";\t", n) +
                                                  "\n\t\t\tg(x,\n\ty);\n}\n"},
        {"a directive", "#define X " + Repeat("a + ", n) + "\\\n  b\nint c;\n#if " + Repeat("A && ", n) + "B\nx;\n#endif\n"},
        {"a start of blanks", std::string(n, ' ') + "x = 1;\n" + std::string(n, '\t') + "\n  y;\n"},
        // Blanks held as their runs where a line may keep them as they are.
        {"blanks that start a comment's inner lines", "/*\n" + std::string(n, ' ') + "text\n" + std::string(n, '\t') +
                                                          std::string(n, ' ') + "* star\n\t" + Repeat(" \t", n) +
                                                          "many runs\n */\nint z;\n"},
        {"blanks that start a raw string's line", "auto r = R\"(\n" + std::string(n, '\t') + "raw\n)\";\nint y;\n"},
        {"blanks that start a directive's lines", std::string(n, ' ') + "#define X \\\n" + std::string(n, '\t') +
                                                      "y\n  int z;\n"},
        {"blanks of a blank line after a lone return", "int a;\r" + std::string(n, ' ') + "\nint b;\n"},
        {"one blank after a lone return", "int a;\r \nint b;\r\t\n"},
        {"blanks in many runs before code", "void f() {\n" + Repeat(" \t", n) + "x;\n}\n"},
        {"blanks before a byte order mark", std::string(n, ' ') + "\xEF\xBB\xBF  #define A\n  int a;\n"},
        {"a line comment continued", "int a; // " + Repeat("comment ", n) + "\\\n continued\n  int b;\n"},
        {"a line comment alone", "void f() {\n  int a;\n      //" + std::string(n, '/') + "  " + Repeat("text ", n) +
                                     "\n    // " + Repeat("x = y; ", n) + "\n}\n"},
        {"case labels and a class", "class A {\n public:\n" + Repeat("int a; ", n) +
                                        "\n};\nvoid f() {\nswitch (x) {\ncase 1: " + Repeat("g(); ", n) +
                                        "\nbreak;\n}\n}\n"},
        {"attributes before a function's name", "static void" + Repeat(" ATTR(1) __attribute__((x))", n) +
                                                    "\n  name(int a,\nint b);\n"},
        {"no line end at the end", "int f() {\n  return " + Repeat("a + ", n)},
    };
}

std::vector<windent::Style> Styles()
{
    windent::Style tabs;
    tabs.indentWidth = 8;
    tabs.tabs = true;
    tabs.alignContinuation = false;
    tabs.gnuBraces = true;
    windent::Style fixed;
    fixed.indentWidth = 2;
    fixed.keepContinued = false;
    fixed.commentStars = 2;
    fixed.keepPreprocessor = !fixed.keepPreprocessor;
    windent::Style nested;
    nested.nestTemplateArguments = true;
    return {windent::Style(), tabs, fixed, nested};
}

// `text` fed in pieces of `piece` bytes, its lines read in pieces from
// `longLine` bytes on and placed anyway from `decideAnyway` on (0: when
// they would be). `held`, when given, gets the most bytes held at once.
std::string InPieces(std::string_view text, const windent::Style &style, size_t longLine, size_t piece,
                     size_t decideAnyway = 0, size_t *held = nullptr)
{
    windent::Reindenter reindenter(style);
    reindenter.SetLongLine(longLine);
    if (decideAnyway > 0)
        reindenter.SetDecideAnyway(decideAnyway);
    std::string out;
    for (size_t at = 0; at < text.size(); at += piece) {
        reindenter.Feed(text.substr(at, piece), &out);
        if (held)
            *held = std::max(*held, reindenter.HeldBytes());
    }
    reindenter.Finish(&out);
    return out;
}

// Each cut a piece of 60 to 400 bytes can make.
void ExpectTheSameCutAnywhere(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = windent::Reindent(c.text, windent::Style());
        for (size_t longLine : {1, 700})
            for (size_t piece = 60; piece < 400; ++piece)
                ASSERT_EQ(InPieces(c.text, windent::Style(), longLine, piece), whole)
                    << "long from " << longLine << ", pieces of " << piece;
    }
}

TEST(LongLines, ComeOutAsTheyWouldWhole)
{
    for (const windent::Style &style : Styles()) {
        for (const Case &c : LongLines()) {
            SCOPED_TRACE(c.name);
            const std::string whole = windent::Reindent(c.text, style);
            for (size_t longLine : {1, 400, 3000}) {
                for (size_t piece : {1, 97, 1000, 1 << 20}) {
                    SCOPED_TRACE(testing::Message() << "long from " << longLine << ", pieces of " << piece);
                    ASSERT_EQ(InPieces(c.text, style, longLine, piece), whole);
                }
            }
        }
    }
}

// Bytes that take no column (UTF-8 continuation bytes) keep a long line's
// columns small, so that each column counted across pieces shows: where
// an open parenthesis aligns the next line, the name before a
// parenthesis that a continued line may stand under, where a comment
// left open began and where its text did.
TEST(LongLines, CountColumnsOnAcrossPieces)
{
    const std::string none(3000, '\x80');
    const std::string comment = "/*" + none + "*/";
    ExpectTheSameCutAnywhere({
        {"under an open parenthesis", "void f() {\n  x = g(" + comment + "a,\n b);\n}\n"},
        // Output columns 20 and 27: a continuation in from the name.
        {"under the name before a parenthesis", "void f() {\n  x = y + " + comment + "nm" + none.substr(0, 1) +
                                                     "(" + comment + "a,\n" + std::string(18, ' ') + "b);\n}\n"},
        // The name before it is counted after the parenthesis is: from the
        // piece's start again, not the line's.
        {"a parenthesis right after return", "void f() {\n  x = 1;" + comment + " return (a,\n b);\n}\n"},
        {"under the inner of two names", "void f() {\n  x = y + " + comment + "nm(" + comment + "nm(" + comment +
                                              "a,\n" + std::string(25, ' ') + "b));\n}\n"},
        {"a comment left open", "void f() {\n  int a;" + comment + " b; /* text\n x\n * star\n */\n}\n"},
        {"a comment left open after stars", "void f() {\n  int a;" + comment + " /***   text\n x\n */\n}\n"},
        {"a comment's first token", "void f() {\n  if (a) {\n/*\n" + none + " */ } x = g(1,\n2);\n}\n"},
        {"a string's first token", "void f() {\n  s = \"\\\n" + none + "\"; x = g(1,\n2);\n}\n"},
        // A directive's continued lines at column 0 are placed, not kept.
        {"a directive's parenthesis", "#define X(a) f(\"" + none + "\" g(a,\\\nb))\nint y;\n"},
        {"a directive's condition", "#if A \"" + none + "\" \\\n&& B\nint y;\n#endif\n"},
        {"a directive continued", "#define X \\\n  f(\"" + none + "\" g(a,\\\nb))\nint y;\n"},
        // Its parentheses must not place the next directive's lines: that
        // one begins after a vertical tab, where no directive's scan starts.
        {"a directive that is not continued", "#define A f(g(" + none + "\n\v#define B \\\nx\nint y;\n"},
    });
}

// A name longer than a piece's margin goes on into the pieces after its
// token without a token there, in one that holds nothing else or before
// what follows it: a "<" right after it still opens template arguments,
// and the line after the one that leaves them open goes on inside them.
TEST(LongLines, TemplateArgumentsAfterANameLongerThanAPiecesMargin)
{
    windent::Style nested;
    nested.nestTemplateArguments = true;
    // Blanks that fill pieces of their own before and after the "+".
    const std::string text = "n" + std::string(187, ' ') + "+" + std::string(67, ' ') + std::string(70, 's') + "<   \ne";
    const std::string whole = windent::Reindent(text, nested);
    for (size_t longLine : {1, 64})
        for (size_t piece = 1; piece < 120; ++piece)
            ASSERT_EQ(InPieces(text, nested, longLine, piece), whole) << "long from " << longLine << ", pieces of " << piece;
}

// A cut inside a token or a literal must not change how the lexer reads
// on: each of these, misread, loses the parenthesis that places the line
// after it.
TEST(LongLines, ResumeTokensAndLiteralsCutAnywhere)
{
    ExpectTheSameCutAnywhere({
        {"a string's escapes", "void f() {\n  s = \"" + Repeat("\\\\", 1500) + "\"; x = g(1,\n2);\n}\n"},
        {"a raw string's end", "void f() {\n  s = R\"xy(" + std::string(3000, ' ') + ")xy\"; x = g(1,\n2);\n}\n"},
        {"keywords that end long words", "void f() {\n  x = " + Repeat(std::string(70, 'x') + "template < ", 3000) +
                                              "1;\n  y = g(1,\n2);\n}\n"},
        {"digit separators", "void f() {\n  x = a + 1" + Repeat("'0", 1500) + "; y = g(1,\n2);\n}\n"},
        {"a line comment continued", "void f() {\n  x = 1; // " + Repeat("c ", 1500) + "\\\n  ( still\n  y = g(1,\n2);\n}\n"},
        {"a line comment begun near its end", "void f() {\n  x = " + Repeat("a + ", 1000) + "1; // " +
                                                  std::string(80, 'c') + " \\\n  ( still\n  y = g(1,\n2);\n}\n"},
        {"a directive's literals", "#define S \"" + Repeat("\\\\", 1500) + "\" g(\\\nx)\nint y;\n"},
        {"a directive's comment", "#define S " + Repeat("a / b ", 500) + "/* ( */ g(\\\nx)\n"
                                  "#define T " + Repeat("a / b ", 500) + "// (\\\nx\nint y;\n"},
        {"a directive's comment longer than a piece", "#define S a /* " + Repeat("c ", 1500) + "( */ g(\\\nx)\nint y;\n"},
    });
}

// A line's start is not re-indented before its first three tokens and
// the closers that lead it, or a directive's name, have come, however far
// a comment or blanks put them.
TEST(LongLines, WaitForTheTokensThatPlaceThem)
{
    const std::string comment = "/*" + std::string(3000, ' ') + "*/";
    ExpectTheSameCutAnywhere({
        // Each branch opens the function: misread, the #else would not
        // restore the nesting.
        {"a directive's name far from its #", "#" + std::string(3000, ' ') + "if A\nvoid f() {\n#" +
                                                   std::string(3000, ' ') + "else\nvoid g() {\n#endif\nx;\n}\n"},
        {"a translation macro's text at file level", "static const char *m =\nN_(" + comment + "\"text\");\n"},
        {"closers on both sides of a comment", "void f() {\n  x = f(a, g(b, h(c, k(d,\n)))" + comment + ");\n}\n"},
        // Formatting turned off and on by comments on long lines, and a
        // comment that says more than that far on, which switches nothing.
        {"formatting switched on long lines", "void f() {\n// clang-format off" + std::string(3000, ' ') + "\n   x = g(" +
                                                  comment + ");\n/* clang-format on */" + std::string(3000, ' ') +
                                                  "y;\n  z;\n//" + std::string(3000, ' ') + "clang-format off\n  w;\n}\n"},
    });
}

// The start of a long line goes out before its end has come, so that the
// line is never held whole, whether it is code, a directive, one word or a
// comment.
TEST(LongLines, TheirStartGoesOutBeforeTheirEndComes)
{
    const std::string code = Repeat("g(a, \"s\") + /* c */ b[1] + ", 8 << 20);
    const std::string word(8 << 20, 'w');
    const struct {
        std::string start, line, end;
    } cases[] = {
        {"void f(void)\n{\n      x = ", code, "0;\n}\n"},
        {"#define X \\\n  f(", code, "0)\n"},
        {"void f(void)\n{\n      x = ", word, ";\n}\n"},
        {"void f(void)\n{\n      // ", code, "\n}\n"},
    };
    for (const auto &c : cases) {
        windent::Reindenter reindenter{windent::Style()};
        std::string flushed;
        reindenter.SetFlush([&](std::string_view part) { flushed += part; });
        std::string out;
        reindenter.Feed(c.start, &out);
        for (size_t at = 0; at < c.line.size(); at += 65536)
            reindenter.Feed(std::string_view(c.line).substr(at, 65536), &out);
        EXPECT_GT(flushed.size() + out.size(), c.line.size() - (2 << 20)) << "most of the line must be out already";
        reindenter.Feed(c.end, &out);
        reindenter.Finish(&out);
        EXPECT_EQ(flushed + out, windent::Reindent(c.start + c.line + c.end, windent::Style()));
    }
}

// However many blanks start a line, only a few bytes of them are held
// while its text has not come, wherever the line is.
TEST(LongLines, TheirBlanksAreNotHeldBeforeTheirTextComes)
{
    const struct {
        const char *name;
        std::string start, blanks, text;
    } cases[] = {
        {"code", "void f(void)\n{\n", std::string(8 << 20, ' '), "x = 1;\n}\n"},
        {"code after tabs", "void f(void)\n{\n", std::string(1 << 20, '\t') + std::string(8 << 20, ' '), "x;\n}\n"},
        {"code after blanks in many runs", "int a;\n", Repeat(" \t", 8 << 20), "int b;\n"},
        {"a comment's inner line", "/*\n", std::string(8 << 20, ' '), "text */\n"},
        {"a raw string's line", "auto r = R\"(\n", std::string(8 << 20, '\t'), ")\";\n"},
        {"a blank line after a lone return", "int a;\r", std::string(8 << 20, ' '), "\nint b;\n"},
        {"a line where formatting is off", "// clang-format off\n", std::string(8 << 20, ' '), "x;\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.start + c.blanks + c.text;
        size_t held = 0;
        const std::string out = InPieces(text, windent::Style(), 1 << 20, 65536, 0, &held);
        EXPECT_LT(held, size_t(3) << 20);
        EXPECT_EQ(out, windent::Reindent(text, windent::Style()));
    }
    // Where formatting is off, blanks in more runs than are noted as they
    // fold are held with their line, which comes out as it was.
    const std::string off = "// clang-format off\n" + Repeat(" \t", 3000) + "x;\n";
    EXPECT_EQ(InPieces(off, windent::Style(), 256, 61), off);
}

// A line whose start does not come within the bound is placed by what has
// come, and then read in pieces like any long line: its text is kept, the
// nesting goes on, and no more than the bound is held.
TEST(LongLines, ThoseWhoseStartNeverComesArePlacedByWhatCame)
{
    const std::string blanks(10000, ' ');
    const std::string feeds(10000, '\f');
    const std::string runs = Repeat(" \t", 5000);
    const struct {
        const char *name;
        std::string text, expected;
    } cases[] = {
        // The brace after the comment does not place the line, but closes
        // the function all the same.
        {"a comment before the closing brace", "void f() {\n  g();\n/*" + blanks + "*/ }\nint b;\n",
         "void f() {\n    g();\n    /*" + blanks + "*/ }\nint b;\n"},
        {"form feeds before a statement", "void f() {\n  g();\n  " + feeds + "x = 1;\n  h();\n}\n",
         "void f() {\n    g();\n" + feeds + "x = 1;\n    h();\n}\n"},
        // Placed as a blank line, its blanks from the first piece on copied
        // as they come: only its text is sure to stay.
        {"blanks in many runs in a comment", "/*\n" + runs + "text\n */\nint b;\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(windent::Reindent(c.text, windent::Style()), c.expected) << "the bound must matter";
        const bool exact = !c.expected.empty();
        for (size_t piece : {97, 1000}) {  // a line that comes in one piece is there whole
            size_t held = 0;
            const std::string out = InPieces(c.text, windent::Style(), 1024, piece, 4096, &held);
            // The texts' long lines would swamp a message: only their ends show.
            EXPECT_TRUE(!exact || out == c.expected) << "pieces of " << piece << ": " << out.substr(0, 40) << " ... "
                                                     << out.substr(out.size() - std::min<size_t>(out.size(), 30));
            EXPECT_TRUE(StrippedLines(out) == StrippedLines(c.text));
            EXPECT_LT(held, 4096 + piece + 1024);
        }
    }
}

// Every line placed as soon as a byte of it has come: whatever that
// places where, the text stays.
TEST(LongLines, PlacedByTheirFirstBytesTheyKeepTheirText)
{
    for (const windent::Style &style : Styles()) {
        for (const Case &c : LongLines()) {
            SCOPED_TRACE(c.name);
            for (size_t piece : {1, 97, 1000})
                ASSERT_TRUE(StrippedLines(InPieces(c.text, style, 1, piece, 1)) == StrippedLines(c.text))
                    << "pieces of " << piece;
        }
    }
}

} // namespace
