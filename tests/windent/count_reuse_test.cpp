// Counting a text under many styles takes over, where it can, what earlier
// counts of the same text found: the counts must be those of a count made
// from scratch, whatever the order of the styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indenter.h"

namespace {

// Code where every style dimension matters somewhere, in long stretches
// that do not read some of them, with some lines indented wrongly.
std::string MixedText()
{
    static const char *const kParts[] = {
        "#include <stdio.h>\n",
        "  #if defined(A)\n#  define B 1\n  #else\nint alt(void) {\n  #endif\n",
        "namespace outer {\nnamespace inner {\nint value;\n  int other;\n}\n}\n",
        "extern \"C\" {\nint c_function(int);\n    void other(void);\n}\n",
        "static int\nnamed(int x,\n      int y)\n{\n    return x +\n        y;\n}\n    struct s *\nmade(void);\n"
        "X_BEGIN\n  int in_block;\nX_END\n",
        "void f(int k)\n{\n  switch (k) {\n  case 1:\n    g();\n    break;\n    default:\n  h();\n  case 2:\n    {\n"
        "      i();\n    }\n  }\n}\n",
        "class C {\npublic:\n    C() : a(1),\n          b(2) {}\n  private:\n    int a, b;\n    template<typename T>\n"
        "      T get() { return T(); }\n};\n",
        "/*\n * A comment\n   * with a star out of place\n */\n",
        "int table[] = {\n    1, 2,\n      3,\n};\nstruct t {\n    int owner;      /* owns it */\n"
        "                    /* and counts it */\n};\n",
        "void gnu (void)\n{\n  if (x)\n    {\n      y ();\n    }\n}\n",
        "int long_call(void)\n{\n\tcall(first,\n\t     second,\n\t\tthird);\n\treturn 0;\n}\n",
        "void plain(void)\n{\n    a();\n    b();\n  c();\n    d();\n    auto n = count<A,\n                   B>::value;\n}\n",
        // Where formatting is off, no line counts, a directive's nor a
        // comment's star either.
        "// clang-format off\n  #if X\n    int kept;\n /*\n   * star\n */\n  #endif\n// clang-format on\n",
    };
    std::string text;
    for (int round = 0; round < 120; ++round) {
        // Long runs of the same plain code between the others, so that
        // whole stretches read nothing but the unit.
        for (int i = 0; i < round % 7; ++i)
            text += kParts[11];
        text += kParts[round % 11];
        text += kParts[(round * 5 + 3) % 11];
        // A body longer than the stretches between checkpoints: its lines
        // read nothing of the namespace, but stand where it put them.
        if (round % 9 == 4)
            text += kParts[12];
        if (round % 20 == 0) {
            text += "namespace wide {\n";
            for (int i = 0; i < 150; ++i)
                text += kParts[11];
            text += "}\n";
        }
    }
    return text;
}

std::vector<windent::Style> Styles()
{
    std::vector<windent::Style> styles;
    windent::Style base;
    styles.push_back(base);
    for (int width : {2, 4, 8}) {
        windent::Style s = base;
        s.indentWidth = width;
        styles.push_back(s);
        s.tabs = true;
        styles.push_back(s);
    }
    base.indentWidth = 2;
    for (int flip = 0; flip < 21; ++flip) {
        windent::Style s = base;
        switch (flip) {
        case 0: s.indentNamespace = !s.indentNamespace; break;
        case 1: s.indentExternC = !s.indentExternC; break;
        case 2: s.indentCase = !s.indentCase; break;
        case 3: s.keepPreprocessor = !s.keepPreprocessor; break;
        case 4: s.functionNameFlat = !s.functionNameFlat; break;
        case 5: s.gnuBraces = !s.gnuBraces; break;
        case 6: s.accessOffset = -2; break;
        case 7: s.commentStars = 2; break;
        case 8: s.listContinuation = true; break;
        case 9: s.indentReturnType = true; break;
        case 10: s.indentMacroBlocks = true; break;
        case 11: s.indentCaseBlocks = true; break;
        case 12: s.whitesmiths = true; break;
        case 13: s.flatNestedNamespace = true; break;
        case 14: s.indentTemplateDeclarations = true; break;
        case 15: s.indentNestedNamespace = true; s.flatNestedNamespace = false; break;
        case 16: s.gnuInitialiserBraces = true; s.gnuDataBraces = false; break;
        case 17: s.keepBlanks = !s.keepBlanks; break;
        case 18: s.alignOperands = true; break;
        case 19: s.alignOperandsButOperators = true; s.alignOperands = false; break;
        case 20: s.nestTemplateArguments = true; break;
        }
        styles.push_back(s);
        // The same flip again after another style was counted, and once on
        // top of an earlier one.
        windent::Style both = s;
        both.alignContinuation = true;
        styles.push_back(both);
        base = s;
    }
    for (int amount : {2, 4, 8}) {
        windent::Style s = base;
        s.continuation = amount;
        styles.push_back(s);
    }
    return styles;
}

std::string WithLineEnds(const std::string &text, const std::string &end)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

TEST(CountReuse, CountsUnderManyStylesAreThoseOfCountsFromScratch)
{
    const std::string lines = MixedText();
    ASSERT_GT(lines.size(), 50000u) << "too short to have many checkpoints";
    const std::vector<windent::Style> styles = Styles();
    // Where a stretch of lines ends, a "\r" may end a line alone or begin
    // a "\r\n".
    struct Variant {
        const char *end;
        bool reversed;
    };
    for (const Variant &v : {Variant{"\n", false}, Variant{"\n", true}, Variant{"\r", false}, Variant{"\r\n", false}}) {
        const std::string text = WithLineEnds(lines, v.end);
        const bool reversed = v.reversed;
        SCOPED_TRACE(testing::Message() << "line end " << testing::PrintToString(std::string(v.end)));
        windent::LexedText lexed;
        for (size_t i = 0; i < styles.size(); ++i) {
            const windent::Style &style = styles[reversed ? styles.size() - 1 - i : i];
            SCOPED_TRACE(testing::Message() << (reversed ? "reversed, " : "") << "style " << i);
            const windent::LineCounts reused = windent::CountUnchanged(text, style, &lexed);
            const windent::LineCounts fresh = windent::CountUnchanged(text, style);
            EXPECT_EQ(reused.lines, fresh.lines);
            EXPECT_EQ(reused.unchanged, fresh.unchanged);
            EXPECT_EQ(reused.starLines, fresh.starLines);
            EXPECT_EQ(reused.starsUnchanged, fresh.starsUnchanged);
            for (int k = 0; k < windent::LineCounts::kStarOffsets; ++k)
                EXPECT_EQ(reused.starsAt[k], fresh.starsAt[k]) << "stars at offset " << k;
            EXPECT_EQ(reused.fieldsRead, fresh.fieldsRead);
        }
        // Counted again, each style comes from its own earlier count.
        for (const windent::Style &style : styles)
            EXPECT_EQ(windent::CountUnchanged(text, style, &lexed).unchanged, windent::CountUnchanged(text, style).unchanged);
    }
}

// A count asked to keep some number of lines may stop once it no longer
// can: only when a count from scratch keeps fewer. A count that goes on
// to the end is that from scratch, and so is a later one that takes over
// from a count that stopped.
TEST(CountReuse, CountsThatGiveUpDoSoOnlyWhenTheyCannotKeepEnough)
{
    // Directives and code after the last comment and blank line: a count
    // that took either for lines that never keep their blanks would stop
    // before them.
    const std::string text = MixedText() + "/* the end */\n\nint last;\n#if A\n#endif\n";
    const std::vector<windent::Style> styles = Styles();
    windent::LexedText lexed;
    windent::CountUnchanged(text, styles[0], &lexed);  // lexes the text: no count may stop before
    size_t gaveUp = 0;
    for (size_t i = 0; i < styles.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "style " << i);
        const windent::LineCounts fresh = windent::CountUnchanged(text, styles[i]);
        for (size_t mustKeep : {fresh.unchanged + 1, fresh.unchanged, fresh.unchanged / 2 + 1, fresh.unchanged + 50}) {
            SCOPED_TRACE(mustKeep);
            const windent::LineCounts bounded = windent::CountUnchanged(text, styles[i], &lexed, mustKeep);
            if (bounded.gaveUp) {
                EXPECT_LT(fresh.unchanged, mustKeep);
                EXPECT_LT(bounded.unchanged, mustKeep);
            } else {
                EXPECT_EQ(bounded.unchanged, fresh.unchanged);
                EXPECT_EQ(bounded.lines, fresh.lines);
                EXPECT_EQ(bounded.fieldsRead, fresh.fieldsRead);
            }
            gaveUp += bounded.gaveUp ? 1 : 0;
        }
        const windent::LineCounts after = windent::CountUnchanged(text, styles[i], &lexed);
        EXPECT_FALSE(after.gaveUp);
        EXPECT_EQ(after.unchanged, fresh.unchanged);
        EXPECT_EQ(after.starsUnchanged, fresh.starsUnchanged);
    }
    // A count that can take over another's results to the end needs not
    // stop; the others do.
    EXPECT_GT(gaveUp, 0u);
}

} // namespace

namespace {

// A sample without one complete line leaves nothing to count: inference
// then counts an empty text, whose data may be null.
TEST(CountReuse, AnEmptyTextCountsNothing)
{
    windent::LexedText lexed;
    for (int i = 0; i < 2; ++i) {
        const windent::LineCounts counts = windent::CountUnchanged(std::string_view(), windent::Style(), &lexed);
        EXPECT_EQ(counts.lines, 0u);
        EXPECT_EQ(counts.unchanged, 0u);
    }
    EXPECT_EQ(windent::Reindent(std::string_view(), windent::Style()), "");
}

} // namespace
