// One small fixture for each indentation rule: the input as someone left it
// and the text windent must make of it.
#include <gtest/gtest.h>

#include <string>

#include "indenter.h"

namespace {

struct Fixture {
    const char *name;
    std::string input;
    std::string expected;
    windent::Style style = windent::Style();
};

void PrintTo(const Fixture &f, std::ostream *os) { *os << f.name; }

windent::Style Tabs()
{
    windent::Style style;
    style.tabs = true;
    return style;
}

windent::Style Width(int width)
{
    windent::Style style;
    style.indentWidth = width;
    return style;
}

const Fixture kFixtures[] = {
    {"BracesNest",
     "int f() {\nif (a) {\nx();\n}\n}\n",
     "int f() {\n    if (a) {\n        x();\n    }\n}\n"},
    {"BraceOnItsOwnLine",
     "int f()\n{\n      if (a)\n  {\nx();\n    }\n}\n",
     "int f()\n{\n    if (a)\n    {\n        x();\n    }\n}\n"},
    {"UnfinishedStatementContinues",
     "int x = a +\nb +\n  c;\nint y;\n",
     "int x = a +\n    b +\n    c;\nint y;\n"},
    {"OpenParenthesesAndBracketsContinue",
     "f(a,\ng(b,\nc),\nd[1 +\n2]);\n",
     "f(a,\n    g(b,\n        c),\n    d[1 +\n        2]);\n"},
    {"LeadingCloserGoesBackOut",
     "call(\narg\n);\n",
     "call(\n    arg\n);\n"},
    {"UnbracedBodies",
     "if (a)\nx();\nelse\ny();\nfor (;;)\nz();\nwhile (b)\nw();\ndo\nv();\nwhile (c);\nend();\n",
     "if (a)\n    x();\nelse\n    y();\nfor (;;)\n    z();\nwhile (b)\n    w();\ndo\n    v();\nwhile (c);\nend();\n"},
    {"ElseIfChainsStayLevel",
     "if (a)\nx();\nelse if (b)\ny();\nelse\nz();\n",
     "if (a)\n    x();\nelse if (b)\n    y();\nelse\n    z();\n"},
    {"DanglingElseBelongsToTheInnerIf",
     "if (a)\nif (b)\nx();\nelse\ny();\nz();\n",
     "if (a)\n    if (b)\n        x();\n    else\n        y();\nz();\n"},
    {"NestedUnbracedBodiesEndTogether",
     "for (;;)\nwhile (a)\nif (b)\nx();\ny();\n",
     "for (;;)\n    while (a)\n        if (b)\n            x();\ny();\n"},
    {"SwitchLabelsInStatementsFurther",
     "switch (x) {\ncase 1:\na();\nbreak;\ncase A::B: {\nb();\n}\ndefault:\nc();\n}\n",
     "switch (x) {\n    case 1:\n        a();\n        break;\n    case A::B: {\n        b();\n    }\n    default:\n"
     "        c();\n}\n"},
    {"AccessSpecifiersOneLevelOut",
     "class A : public B {\npublic:\nint a;\nprotected:\nint b;\nprivate:\nvoid f() {\nx();\n}\n};\n",
     "class A : public B {\npublic:\n    int a;\nprotected:\n    int b;\nprivate:\n    void f() {\n        x();\n    }\n};\n"},
    {"GotoLabelsAtColumnZero",
     "void f() {\n    again:\nif (x)\ngoto again;\n  done: return;\n}\n",
     "void f() {\nagain:\n    if (x)\n        goto again;\ndone: return;\n}\n"},
    {"PreprocessorAtColumnZeroWithContinuationKept",
     "void f() {\n    #ifdef X\n  #define M(a) \\\n      do { a; } \\\n        while (0)\nx();\n    #endif\n}\n",
     "void f() {\n#ifdef X\n#define M(a) \\\n      do { a; } \\\n        while (0)\n    x();\n#endif\n}\n"},
    {"BlockCommentKeepsItsShape",
     "void f() {\n/* one\n     two\n   three */\nx();\n        /*\n         * star\n         */\n}\n",
     "void f() {\n    /* one\n         two\n       three */\n    x();\n    /*\n     * star\n     */\n}\n"},
    {"CommentLinesLessIndentedThanTheFirstStopAtColumnZero",
     "        /* a\n  b */\n",
     "/* a\nb */\n"},
    {"StringAndCharacterLiteralsUntouched",
     "void f() {\nputs(\"{ ( [\");\nchar c = '{';\nchar d = '\\'';\nx();\n}\n",
     "void f() {\n    puts(\"{ ( [\");\n    char c = '{';\n    char d = '\\'';\n    x();\n}\n"},
    {"ContinuedStringLinesKeptWhole",
     "void f() {\nputs(\"a \\\n   b {\");\nx();\n}\n",
     "void f() {\n    puts(\"a \\\n   b {\");\n    x();\n}\n"},
    {"RawStringLinesKeptWhole",
     "void f() {\nauto s = R\"x(\n   { not code\n  )\" still\n)x\";\nx();\n}\n",
     "void f() {\n    auto s = R\"x(\n   { not code\n  )\" still\n)x\";\n    x();\n}\n"},
    {"LineEndsTrailingBlanksAndNoFinalNewline",
     "int f() {\r\nx();   \n\ty(); \t\r\n}",
     "int f() {\r\n    x();   \n    y(); \t\r\n}"},
    {"BlankLinesBecomeEmpty",
     "int f() {\n    \n\t\t\r\nx();\n}\n",
     "int f() {\n\n\r\n    x();\n}\n"},
    {"InitialiserListsAndEnumsListOneItemALine",
     "int a[] = {\n1,\n2,\n};\nenum E {\nA,\nB\n};\n",
     "int a[] = {\n    1,\n    2,\n};\nenum E {\n    A,\n    B\n};\n"},
    {"TemplateHeaderDoesNotContinue",
     "template <typename T, typename U = std::vector<T>>\nclass C {\nT t;\n};\n",
     "template <typename T, typename U = std::vector<T>>\nclass C {\n    T t;\n};\n"},
    {"LambdaBodiesNestInsideCalls",
     "call([](int x) {\nreturn x;\n});\nnext();\n",
     "call([](int x) {\n    return x;\n});\nnext();\n"},
    {"TabsOption", "int f() {\nif (a) {\nx();\n}\n}\n", "int f() {\n\tif (a) {\n\t\tx();\n\t}\n}\n", Tabs()},
    {"IndentWidthOption", "int f() {\nif (a)\nx();\n}\n", "int f() {\n  if (a)\n    x();\n}\n", Width(2)},
    {"UnbalancedClosingBracesAreHarmless", "}\n}\nint a;\n  )\n", "}\n}\nint a;\n)\n"},
    {"UnbalancedOpeningBracesJustNest", "{\n{\nx\n", "{\n    {\n        x\n"},
    {"NulBytesAndBinaryPassThrough",
     std::string("a {\n\0\x01\xff\n}\n", 11), std::string("a {\n    \0\x01\xff\n}\n", 15)},
    {"NonCodeText", "Dear reader,\n  this is (not code.\n", "Dear reader,\n    this is (not code.\n"},
    {"EmptyInput", "", ""},
};

class IndentRules : public testing::TestWithParam<Fixture> {};

TEST_P(IndentRules, GiveTheExpectedTextAndKeepIt)
{
    const Fixture &f = GetParam();
    const std::string once = windent::Reindent(f.input, f.style);
    EXPECT_EQ(once, f.expected);
    EXPECT_EQ(windent::Reindent(once, f.style), once) << "re-indenting changed the output";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IndentRules, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<Fixture> &info) { return info.param.name; });

TEST(IndentRobustness, ExtremeInputsStayBoundedAndWhole)
{
    const std::string deep(200000, '{');
    const std::string out = windent::Reindent(deep + "\n" + deep + "\nx\n", windent::Style());
    EXPECT_LT(out.size(), 2 * deep.size() + 1000) << "nesting must not grow the indentation without bound";

    std::string oneLine(8 << 20, 'a');
    for (size_t i = 0; i < oneLine.size(); i += 7)
        oneLine[i] = "{(\"'/*)}"[i % 8];
    const std::string single = windent::Reindent(oneLine, windent::Style());
    EXPECT_EQ(single, oneLine);
}

} // namespace
