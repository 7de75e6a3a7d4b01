// One small fixture for each indentation rule: the input as someone left it
// and the text windent must make of it.
#include <gtest/gtest.h>

#include <string>

#include "indenter.h"

namespace {

// The style the fixtures are written in, whatever the defaults: each
// dimension at its other value is a fixture of its own.
windent::Style Base()
{
    windent::Style style;
    style.indentWidth = 4;
    style.tabs = false;
    style.indentNamespace = true;
    style.indentExternC = true;
    style.indentCase = true;
    style.alignContinuation = false;
    style.alignLists = false;
    return style;
}

struct Fixture {
    const char *name;
    std::string input;
    std::string expected;
    windent::Style style = Base();
};

void PrintTo(const Fixture &f, std::ostream *os) { *os << f.name; }

windent::Style Tabs()
{
    windent::Style style = Base();
    style.tabs = true;
    return style;
}

windent::Style Width(int width)
{
    windent::Style style = Base();
    style.indentWidth = width;
    return style;
}

// The fixtures' style with one change.
template <typename T>
windent::Style With(T windent::Style::*field, T value, int width = 4)
{
    windent::Style style = Width(width);
    style.*field = value;
    return style;
}

// `style` with one more change.
template <typename T>
windent::Style And(windent::Style style, T windent::Style::*field, T value)
{
    style.*field = value;
    return style;
}

windent::Style MixedTabs(int width)
{
    windent::Style style = With(&windent::Style::tabs, true, width);
    style.tabWidth = 8;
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
    // Where goto labels all go to column 0, a block after one on its line
    // stands where a block of its own would: a case's at its label
    // (llhttp's state machines), another at its statements' level.
    {"BlockAfterAGotoLabel",
     "int f(int s)\n{\n  switch (s) {\n    case 1:\n    s_one: {\n      if (a)\n        return 1;\n      goto s_two;\n"
     "    }\n  }\n  again: {\n    s++;\n  }\nout: {\n  return s;\n}\n}\n",
     "int f(int s)\n{\n    switch (s) {\n        case 1:\ns_one: {\n            if (a)\n                return 1;\n"
     "            goto s_two;\n        }\n    }\nagain: {\n        s++;\n    }\nout: {\n        return s;\n    }\n}\n",
     And(Base(), &windent::Style::keepContinued, false)},
    // An if on the line after an else takes the else's place where it
    // stands at the else's column ("}else\nif"), and is the else's body
    // where it stands further in; another head on the else's line takes
    // its place as an if does.
    {"IfOnTheLineAfterAnElse",
     "void f(void) {\nif (a) {\nx();\n}else\nif (b) {\ny();\n}else\nz();\n}\n"
     "void g(void) {\n    if (a)\n        x();\n    else\n        if (b)\n        y();\n        else\n    z();\n"
     "    if (c)\n        x();\n    else switch (d)\n    {\n    case 1:\n    y();\n    }\n}\n",
     "void f(void) {\n    if (a) {\n        x();\n    }else\n    if (b) {\n        y();\n    }else\n        z();\n}\n"
     "void g(void) {\n    if (a)\n        x();\n    else\n        if (b)\n            y();\n        else\n"
     "            z();\n    if (c)\n        x();\n    else switch (d)\n    {\n        case 1:\n            y();\n"
     "    }\n}\n"},
    // An else that begins on a continued line may stand where its body
    // goes: an if under it there is its body all the same, whether the
    // else's line had to move there or already stood there.
    {"IfUnderAnElseThatBeginsOnAContinuedLine",
     "void f(int a)\n{\n    if (a) x = (a\n);else\n if (b)\nc();\n    d();\n}\n",
     "void f(int a)\n{\n    if (a) x = (a\n        );else\n        if (b)\n            c();\n    d();\n}\n"},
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
    // At column 0, unless already where some projects put them: one
    // column in, at the statements' level, or half or a whole level out.
    {"GotoLabelsAtColumnZero",
     "void f() {\n      again:\nif (x)\ngoto again;\n   done: return;\n}\n",
     "void f() {\nagain:\n    if (x)\n        goto again;\ndone: return;\n}\n"},
    {"GotoLabelsWhereProjectsPutThemStay",
     "void f() {\n    if (x) {\n    retry:\n        g();\n      again:\n        h();\n    }\n done:\n    return;\n}\n",
     "void f() {\n    if (x) {\n    retry:\n        g();\n      again:\n        h();\n    }\n done:\n    return;\n}\n"},
    {"PreprocessorAtColumnZeroWithContinuationKept",
     "void f() {\n    #ifdef X\n  #define M(a) \\\n      do { a; } \\\n        while (0)\nx();\n    #endif\n}\n",
     "void f() {\n#ifdef X\n#define M(a) \\\n      do { a; } \\\n        while (0)\n    x();\n#endif\n}\n"},
    {"BlockCommentKeepsItsShape",
     "void f() {\n/* one\n     two\n   three */\nx();\n        /*\n         * star\n         */\n}\n",
     "void f() {\n    /* one\n         two\n       three */\n    x();\n    /*\n     * star\n     */\n}\n"},
    {"CommentLinesLeftOfTheFirstLinesTextGoUnderIt",
     "        /* a\n  b\n            c */\n/*\nd\n*/\n",
     "/* a\n   b\n    c */\n/*\nd\n*/\n"},
    // A "*" after a line of text is a list's bullet, and so is a "*/"
    // there: they stay with the text, unless a star's text went on.
    {"BulletsInACommentWithoutStars",
     "/*\n    Provided that:\n\n    * it keeps this notice,\n      and the list;\n    * and this one.\n*/\n"
     "int x;\n        /* a\n   b\n * c\n  */\n",
     "/*\n    Provided that:\n\n    * it keeps this notice,\n      and the list;\n    * and this one.\n*/\n"
     "int x;\n/* a\n   b\n   * c\n   */\n"},
    // GNU's "*/" alone under its "/*" stays under it when the comment
    // moves, though its text lines stay right of the text after "/* ".
    {"CommentEndUnderItsOpenerMovesWithIt",
     "void f (void)\n{\n      /* one.\n         two.\n      */\n  x ();\n/* three.\nfour.\n*/\n}\n",
     "void f (void)\n{\n    /* one.\n       two.\n    */\n    x ();\n    /* three.\n       four.\n    */\n}\n"},
    // sqlite's "**" under the "/*" stays under it when the comment moves
    // left; a line between it and the text does not go left of the text.
    {"CommentLinesUnderTheOpenerStayUnderIt",
     "void f() {\n        /* a\n        ** b\n          c\n        */\nx();\n}\n",
     "void f() {\n    /* a\n    ** b\n       c\n    */\n    x();\n}\n"},
    // A list's item after a comma that begins its line stands where the
    // items do (vim's enums), or keeps its column where what follows the
    // comma lines up with them (lighttpd's ",{").
    {"CommaFirstListItems", "enum e\n{\nA = 0\n, B\n        , C\n};\nint t[] = {\n    { 1 }\n   ,{ 2 }\n};\n",
     "enum e\n{\n    A = 0\n    , B\n    , C\n};\nint t[] = {\n    { 1 }\n   ,{ 2 }\n};\n",
     With(&windent::Style::alignLists, true)},
    // A statement that begins with a number is rows of a table that
    // another file includes inside its braces: the first stays where it
    // stands, and the others go under it.
    {"IncludedTableRowsStayUnderTheFirst", "\tint x = 1 +\n2;\n 19970,19972,\n  20014,20015,\n20049,\n",
     "int x = 1 +\n    2;\n 19970,19972,\n 20014,20015,\n 20049,\n"},
    // A licence's text often starts at column 0 under "/* Copyright".
    {"CommentLinesOfACommentThatStaysStayLeftOfItsText",
     "/* Copyright 2000\nThis is free software.\n  See the licence. */\nint x;\n",
     "/* Copyright 2000\nThis is free software.\n  See the licence. */\nint x;\n"},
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
    // So is the list that a range-based for goes over: its items after
    // the first are not the first's continued lines.
    {"RangeForOverAListListsOneItemALine",
     "void f() {\nfor (auto s :\n{\n\"a\",\n\"b\",\n\"c\"\n})\ng(s);\n}\n",
     "void f() {\n    for (auto s :\n        {\n            \"a\",\n            \"b\",\n            \"c\"\n        })\n"
     "        g(s);\n}\n"},
    // And so are the braces after a declaration's name or a type on their
    // line; not a body's brace on its own line after a macro that holds
    // its parameters, a requires expression's, a block's after macros
    // with strings (dash's "INIT {") or an Objective-C class's.
    {"BraceInitialisersListOneItemALine",
     "void f() {\nstd::vector<int> v{\n1,\n2\n};\nauto x = Foo<int>{\n1,\n2\n};\n}\n"
     "int g ARGS\n{\nx = 1,\ny = 2;\n}\nint h;\n"
     "template <typename T>\nrequires requires {\nT::a;\n}\nstruct S {\nint m;\n};\n"
     "INCLUDE \"a.h\"\nINIT {\nx = 1,\ny = 2;\n}\nint j;\n@interface A : B {\nint m;\n}\n- (int)f;\n@end\n",
     "void f() {\n    std::vector<int> v{\n        1,\n        2\n    };\n    auto x = Foo<int>{\n        1,\n"
     "        2\n    };\n}\nint g ARGS\n{\n    x = 1,\n        y = 2;\n}\nint h;\n"
     "template <typename T>\nrequires requires {\n    T::a;\n}\nstruct S {\n    int m;\n};\n"
     "INCLUDE \"a.h\"\nINIT {\n    x = 1,\n        y = 2;\n}\nint j;\n@interface A : B {\n    int m;\n}\n"
     "- (int)f;\n@end\n"},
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
    // Read as a declaration continued with a name, which stays at its level.
    {"NonCodeText", "Dear reader,\n  this is (not code.\n", "Dear reader,\nthis is (not code.\n"},
    {"EmptyInput", "", ""},

    // Faults once found on real code.
    {"MultiLineConditionEndingInABrace",
     "void f(void)\n{\nif (a &&\nb) {\nx();\n}\nwhile (c ||\nd)\n{\ny();\n}\n}\nint z;\n",
     "void f(void)\n{\n    if (a &&\n        b) {\n        x();\n    }\n    while (c ||\n        d)\n    {\n"
     "        y();\n    }\n}\nint z;\n"},
    {"FunctionReturningAnEnumIsNoEnumeratorList",
     "static enum color\npick(int x)\n{\nreturn x;\n}\nenum e { A };\nint y;\n",
     "static enum color\npick(int x)\n{\n    return x;\n}\nenum e { A };\nint y;\n"},
    {"MacroInvocationLineWithoutSemicolonEndsItsStatement",
     "DEFINE_MODULE(foo)\nint x;\nstruct s {\nPyObject_HEAD\nint y;\n};\nvoid f() {\nBEGIN_THREADS\ng();\n"
     "EXPECT_EQ(a, b)\n<< \"why\";\nCALL(x)\n.then(y);\n}\n",
     "DEFINE_MODULE(foo)\nint x;\nstruct s {\n    PyObject_HEAD\n    int y;\n};\nvoid f() {\n    BEGIN_THREADS\n"
     "    g();\n    EXPECT_EQ(a, b)\n        << \"why\";\n    CALL(x)\n        .then(y);\n}\n"},
    // A header that a configure script fills in (gnulib's .in.h) has its
    // placeholders alone on their lines, as such a macro; "@" has no
    // meaning in C, nor starts an operand that the line after could go on.
    {"ConfigurePlaceholderLineEndsItsStatement",
     "#if __GNUC__ >= 3\n@PRAGMA_SYSTEM_HEADER@\n#endif\n@PRAGMA_COLUMNS@\n\n#include <stddef.h>\n"
     "int f (int x);\nstruct s {\nint a;\n};\n",
     "#if __GNUC__ >= 3\n@PRAGMA_SYSTEM_HEADER@\n#endif\n@PRAGMA_COLUMNS@\n\n#include <stddef.h>\n"
     "int f (int x);\nstruct s {\n    int a;\n};\n"},
    // openssl's tables built by macros: a macro after the brace that ends
    // the list, or at the declaration's level after a value that a macro
    // gives, closes the declaration without a ";", and what follows is a
    // declaration of its own.
    {"MacrosThatCloseADeclarationAtFileLevel",
     "ASN1_SEQUENCE(BAG) = {\n    ASN1_SIMPLE(BAG, type, ASN1_OBJECT),\n    ASN1_ADB_OBJECT(BAG)\n"
     "} ASN1_SEQUENCE_END(BAG)\n\nIMPLEMENT_ASN1_FUNCTIONS(BAG)\n\nASN1_ITEM_TEMPLATE(BAGS) =\n"
     "    ASN1_EX_TEMPLATE_TYPE(ASN1_TFLG_SEQUENCE_OF, 0, BAGS, BAG)\nASN1_ITEM_TEMPLATE_END(BAGS)\n"
     "IMPLEMENT_ASN1_FUNCTIONS(BAGS)\nint f(void);\n",
     "ASN1_SEQUENCE(BAG) = {\n    ASN1_SIMPLE(BAG, type, ASN1_OBJECT),\n    ASN1_ADB_OBJECT(BAG)\n"
     "} ASN1_SEQUENCE_END(BAG)\n\nIMPLEMENT_ASN1_FUNCTIONS(BAG)\n\nASN1_ITEM_TEMPLATE(BAGS) =\n"
     "    ASN1_EX_TEMPLATE_TYPE(ASN1_TFLG_SEQUENCE_OF, 0, BAGS, BAG)\nASN1_ITEM_TEMPLATE_END(BAGS)\n"
     "IMPLEMENT_ASN1_FUNCTIONS(BAGS)\nint f(void);\n"},
    // redis's help texts: a list's rows of text at column 0 inside a
    // function read there as they print, and the row that ends them stays
    // with them; not where the list's brace stood at column 0 too.
    {"RowsOfTextAtColumnZeroInsideAFunction",
     "void f(client *c) {\n    if (c) {\n        const char *help[] = {\n\"AOF-FLUSH-SLEEP <microsec>\",\n"
     "\"    Server will sleep.\",\nNULL\n        };\n        g(help);\n    }\n}\nvoid h(void) {\n"
     "    static const char *s[] =\n{\n\"a\",\nNULL\n};\n}\n",
     "void f(client *c) {\n    if (c) {\n        const char *help[] = {\n\"AOF-FLUSH-SLEEP <microsec>\",\n"
     "\"    Server will sleep.\",\nNULL\n        };\n        g(help);\n    }\n}\nvoid h(void) {\n"
     "    static const char *s[] =\n    {\n        \"a\",\n        NULL\n    };\n}\n"},
    // Test vectors: a list's item of strings joined over lines keeps each
    // of them at the item's column.
    {"ListItemOfStringsJoinedAtItsColumn",
     "void f(void)\n{\n    static const char *v[] = {\n        \"0164\"\n        \"350c\",\n        /* Gx */\n"
     "        \"c6\"\n        \"858e\",\n    };\n    static const struct t w[] = {\n        { \"\",\n"
     "          \"abc\"\n          \"def\" },\n    };\n}\n",
     "void f(void)\n{\n    static const char *v[] = {\n        \"0164\"\n        \"350c\",\n        /* Gx */\n"
     "        \"c6\"\n        \"858e\",\n    };\n    static const struct t w[] = {\n        { \"\",\n"
     "          \"abc\"\n          \"def\" },\n    };\n}\n",
     With(&windent::Style::alignLists, true)},
    // Nor where the item's line moves to column 0, which the rule would
    // not keep on a second run.
    {"ListItemOfStringsNotMovedToColumnZero", ",\n  {\"a\"\n  \"b\"};\n", ",\n{\"a\"\n        \"b\"};\n"},
    // nginx's headers: each row's items under its first call's argument.
    // An item that stands nowhere in particular goes under the one before,
    // set there by hand.
    {"TableItemUnderTheItemBeforeSetByHand",
     "static t h[] = {\n    { ngx_string(\"If-Match\"),\n                 offsetof(t, if_match),\n   process },\n};\n",
     "static t h[] = {\n    { ngx_string(\"If-Match\"),\n                 offsetof(t, if_match),\n                 process },\n"
     "};\n"},
    // e2fsprogs' structures: a comment in the margin before a member that
    // stands where the members go keeps the line where it is.
    {"CommentInTheMarginBeforeCode",
     "struct inode {\n\t__u32\ti_flags;\n/*28*/\t__u32\ti_block[15];\n/*64*/ __u32\ti_generation;\n};\n",
     "struct inode {\n\t__u32\ti_flags;\n/*28*/\t__u32\ti_block[15];\n\t/*64*/ __u32\ti_generation;\n};\n",
     MixedTabs(8)},
    // sqlite's conditions: an operator that begins a line inside a
    // parenthesis stands left of the operands, so that what follows it
    // lines up with an operand of the line before.
    {"OperatorLeftOfTheOperandsInsideAParenthesis",
     "void f(Table *p)\n{\n  assert( p->pSchema==p->pTabSchema\n       || p->pSchema==db->aDb[1].pSchema );\n"
     "  if( a==b\n   && c ){\n    g();\n  }\n}\n",
     "void f(Table *p)\n{\n  assert( p->pSchema==p->pTabSchema\n       || p->pSchema==db->aDb[1].pSchema );\n"
     "  if( a==b\n   && c ){\n    g();\n  }\n}\n",
     With(&windent::Style::alignContinuation, false, 2)},
    {"LoopMacrosGovernTheirBodies",
     "void f() {\nlist_for_each_entry(p, &head, list)\ng(p);\nTAILQ_FOREACH(q, &h, e) {\ng(q);\n}\n"
     "foreach_count = 1;\nh();\nif constexpr (x)\ny();\n}\n",
     "void f() {\n    list_for_each_entry(p, &head, list)\n        g(p);\n    TAILQ_FOREACH(q, &h, e) {\n        g(q);\n    }\n"
     "    foreach_count = 1;\n    h();\n    if constexpr (x)\n        y();\n}\n"},
    {"ByteOrderMarkDoesNotHideAFirstLineDirective",
     "\xEF\xBB\xBF  #define A 1\nint x;\n", "\xEF\xBB\xBF#define A 1\nint x;\n"},
    {"BlanksBeforeAByteOrderMarkAreLeadingBlanks", "  \xEF\xBB\xBF {\nx;\n}\n", "\xEF\xBB\xBF{\n    x;\n}\n"},
    {"CarriageReturnsAloneEndLines",
     "int f() {\rx();\r  }\r\rint y;", "int f() {\r    x();\r}\r\rint y;"},
    {"BlankLineAfterACarriageReturnKeepsItsBlanks", "a;\r  \nb;\r\t\r\n", "a;\r  \nb;\r\r\n"},
    {"CarriageReturnsMixedWithOtherLineEnds",
     "int f() {\r\nx();\ry();\n\r\nz();\r}\r\n", "int f() {\r\n    x();\r    y();\n\r\n    z();\r}\r\n"},
    {"TabsInsideACommentThatDoesNotMoveAreKept",
     "void f() {\n\t/*\n\t * a\n\t *\tb\n\t\t  c\n\t */\n\tx();\n}\n",
     "void f() {\n\t/*\n\t * a\n\t *\tb\n\t\t  c\n\t */\n\tx();\n}\n", With(&windent::Style::tabs, true, 8)},
    {"CommentStarsGoUnderTheOpeningStar",
     "void f() {\n        /* a\n   * b\n\t\t  c\n          */ x();\n  int y; /* d\n* e */\n}\n",
     "void f() {\n    /* a\n     * b\n              c\n     */ x();\n    int y; /* d\n            * e */\n}\n"},
    // Each comment's stars as its first star line has them: under the
    // "/*" or a column right, when the comment moves too; one a comment's
    // first line puts elsewhere goes a column right, and the rest follow.
    {"CommentStarsAsEachCommentHasThem",
     "void f() {\n    /*-***\n    *  a\n      *  b\n    ***/\n  /**\n   * c\n  * d\n   */\n    /*\n\t * e\n * f\n */\n}\n",
     "void f() {\n    /*-***\n    *  a\n    *  b\n    ***/\n    /**\n     * c\n     * d\n     */\n    /*\n"
     "     * e\n     * f\n     */\n}\n",
     With(&windent::Style::commentStars, windent::kOwnCommentStars)},
    {"PreprocessorBranchesStartFromTheSameNesting",
     "void f() {\n#ifdef A\nif (a) {\n#elif B\nif (b) {\n#else\nif (c) {\n#endif\nx();\n}\n}\nint y;\n",
     "void f() {\n#ifdef A\n    if (a) {\n#elif B\n    if (b) {\n#else\n    if (c) {\n#endif\n        x();\n    }\n}\n"
     "int y;\n"},

    // The style's dimensions.
    {"NamespaceBodyFlat", "namespace n {\n  int x;\nnamespace {\nint y;\n}\n}\n",
     "namespace n {\nint x;\nnamespace {\nint y;\n}\n}\n", With(&windent::Style::indentNamespace, false)},
    {"NamespaceBodyIndented", "namespace n {\nint x;\n}\n", "namespace n {\n    int x;\n}\n"},
    // libstdc++: a declaration on the line after its template header goes
    // a level in, its braces and body with it, and a level more after a
    // second header; one on the header's line stays at its level.
    {"TemplateDeclarationsIndented",
     "template<typename T>\nT f(T a,\nT b)\n{\nreturn a;\n}\ntemplate<typename T>\nstruct S\n{\nint x;\n};\n"
     "template<typename A>\ntemplate<typename B>\nvoid h();\ntemplate<class T> void i()\n{\n}\nint j;\n",
     "template<typename T>\n    T f(T a,\n        T b)\n    {\n        return a;\n    }\ntemplate<typename T>\n    struct S\n"
     "    {\n        int x;\n    };\ntemplate<typename A>\n    template<typename B>\n        void h();\n"
     "template<class T> void i()\n{\n}\nint j;\n",
     With(&windent::Style::indentTemplateDeclarations, true)},
    // exiv2: a namespace inside another's body keeps its body at its own
    // column, and a line of closing braces alone stands where the last of
    // them closes.
    {"NestedNamespaceBodyFlat",
     "namespace a {\nnamespace b {\nint f()\n{\nreturn 1;\n}\n}\nint g;\n}\nnamespace c {\nnamespace d {\nint h;\n}}\n",
     "namespace a {\n    namespace b {\n    int f()\n    {\n        return 1;\n    }\n    }\n    int g;\n}\n"
     "namespace c {\n    namespace d {\n    int h;\n}}\n",
     With(&windent::Style::flatNestedNamespace, true)},
    // libstdc++'s "namespace std" flat, and "namespace tr1" inside it a
    // level in.
    {"NestedNamespaceBodyIndentedUnderAFlatOne", "namespace std {\nint a;\nnamespace tr1 {\nint b;\n}\n}\n",
     "namespace std {\nint a;\nnamespace tr1 {\n    int b;\n}\n}\n",
     And(With(&windent::Style::indentNestedNamespace, true), &windent::Style::indentNamespace, false)},
    {"NestedNamespaceBodyAsTheOuter", "namespace a {\nnamespace b {\nint h;\n} }\n",
     "namespace a {\n    namespace b {\n        int h;\n} }\n"},
    {"ExternCBodyFlat", "extern \"C\" {\n  int x;\n}\nextern int y;\n", "extern \"C\" {\nint x;\n}\nextern int y;\n",
     With(&windent::Style::indentExternC, false)},
    {"CaseLabelsAtTheSwitchsLevel", "switch (x) {\n  case 1:\na();\ndefault:\nb();\n}\n",
     "switch (x) {\ncase 1:\n    a();\ndefault:\n    b();\n}\n", With(&windent::Style::indentCase, false)},
    // lighttpd's, memcached's: labels half a level in, their code a level.
    {"CaseLabelsHalfALevelIn", "switch (x) {\ncase 1: {\na();\n}\ndefault:\nb();\n}\n",
     "switch (x) {\n  case 1: {\n    a();\n  }\n  default:\n    b();\n}\n", With(&windent::Style::halfCase, true)},
    {"AccessOffsetInColumns", "class A {\npublic:\nint a;\n  private:\nint b;\n};\n",
     "class A {\n public:\n  int a;\n private:\n  int b;\n};\n", With(&windent::Style::accessOffset, 1, 2)},
    // Qt's sections of slots and signals are access specifiers too.
    {"QtSlotSectionsAreAccessSpecifiers",
     "class A : public QObject {\nQ_OBJECT\npublic slots:\nvoid f();\nprivate Q_SLOTS:\nvoid g();\nsignals:\nvoid h();\n};\n",
     "class A : public QObject {\n  Q_OBJECT\n public slots:\n  void f();\n private Q_SLOTS:\n  void g();\n signals:\n  "
     "void h();\n};\n",
     With(&windent::Style::accessOffset, 1, 2)},
    // Vim's continued lines end at the right margin, wherever that puts
    // their start; one a few columns from where it goes ends there by
    // chance, and moves.
    {"ContinuedLineSetAgainstTheRightMargin",
     "void f(void)\n{\n    semsg(_(e_string_list_or_dict_required_for_argument_nr),\n" + std::string(57, ' ') +
         "context->arg_idx + 1);\n    x = g(a,\n" + std::string(7, ' ') + std::string(70, 'c') + ");\n}\n",
     "void f(void)\n{\n    semsg(_(e_string_list_or_dict_required_for_argument_nr),\n" + std::string(57, ' ') +
         "context->arg_idx + 1);\n    x = g(a,\n" + std::string(8, ' ') + std::string(70, 'c') + ");\n}\n"},
    // A continued line that lines up with nothing but a level in from its
    // statement stays where its author set it, unless a tab sets it there
    // in a text of spaces: such a line came from elsewhere, and goes where
    // the settings put it. A tab is a text's own where it writes tabs.
    {"ContinuedLineSetByATabInATextOfSpaces",
     "void f(void)\n{\n    x = g(a,\n\tb);\n    y = g(a,\n        b);\n}\n",
     "void f(void)\n{\n    x = g(a,\n          b);\n    y = g(a,\n        b);\n}\n",
     With(&windent::Style::alignContinuation, true)},
    {"ContinuedLineSetByATabInATextOfTabs", "void f(void)\n{\n\tx = g(a,\n\t\tb);\n}\n",
     "void f(void)\n{\n\tx = g(a,\n\t\tb);\n}\n", And(Tabs(), &windent::Style::alignContinuation, true)},
    // A comment's inner line set right of where it stood, to the text after
    // its "/*", with code after the comment's end that opens a list: that
    // code goes from its level as far as the line moved, so that the
    // list's lines come out the same on a second run (found by the fuzzer).
    {"CodeAfterACommentsEndOnALineItMoved", "{#\n (}\n /*x\n{*/={\nx\n", "{#\n (}\n/*x\n  {*/={\n    x\n"},
    {"ContinuationByAFixedAmount", "int x = a +\nb;\nf(a,\ng(b,\nc));\n",
     "int x = a +\n        b;\nf(a,\n        g(b,\n                c));\n", With(&windent::Style::continuation, 8)},
    {"ContinuationAlignedUnderTheParenthesis",
     "int x = f(a,\nb);\nif (a &&\n(b ||\nc))\nd();\ncall(\ne);\n",
     "int x = f(a,\n          b);\nif (a &&\n    (b ||\n     c))\n    d();\ncall(\n    e);\n",
     With(&windent::Style::alignContinuation, true)},
    // A continued line outside parentheses goes under what follows the
    // statement's "=" or "return" on its line, a conditional's branches a
    // continuation in from there; with nothing after the "=" on its line,
    // the operand begins the next line, and inside parentheses lines go as
    // before. After a declarator's comma, the next declarator's value is
    // the operand.
    {"ContinuedLinesUnderTheOperand",
     "int f(void)\n{\nx = aaa +\nbbb;\nreturn a &&\nb;\ns = c\n? d\n: e;\ny =\ng(1) +\nh;\nw =\na\n? b\n: c;\nif (a)\nzz = a\n&& b;\n"
     "n = g(a,\nb) + k(c)\n* 2;\nint a = 1,\nbb = c +\nd;\n}\n",
     "int f(void)\n{\n    x = aaa +\n        bbb;\n    return a &&\n           b;\n    s = c\n            ? d\n            : e;\n"
     "    y =\n        g(1) +\n        h;\n    w =\n        a\n            ? b\n            : c;\n    if (a)\n        zz = a\n             && b;\n"
     "    n = g(a,\n        b) + k(c)\n        * 2;\n    int a = 1,\n        bb = c +\n             d;\n}\n",
     With(&windent::Style::alignOperands, true)},
    // Inside a parenthesis aligned after it, a conditional's branches go a
    // continuation in from what follows it (clang-format's "(a\n    ? b").
    {"ConditionalBranchesAContinuationInFromTheParenthesis",
     "int f(void)\n{\nx = g(a\n? b\n: c);\ny = g(a,\nb);\n}\n",
     "int f(void)\n{\n    x = g(a\n              ? b\n              : c);\n    y = g(a,\n          b);\n}\n",
     And(With(&windent::Style::alignOperands, true), &windent::Style::alignContinuation, true)},
    // Or so but for a line that begins with an operator, which goes by the
    // continuation (libuv's "return a\n      && b").
    {"ContinuedLinesUnderTheOperandButOperators",
     "int f(void)\n{\nx = aaa +\nbbb;\nreturn a\n&& b\n&& c;\nif (a)\nzz = a\n<< b;\n}\n",
     "int f(void)\n{\n    x = aaa +\n        bbb;\n    return a\n        && b\n        && c;\n    if (a)\n"
     "        zz = a\n            << b;\n}\n",
     With(&windent::Style::alignOperandsButOperators, true)},
    // Inside a statement, a "<" right after a name opens template
    // arguments, whose lines go as a parenthesis's; one still open when
    // its parenthesis closes compared, and ">>" closes two.
    {"TemplateArgumentsNestLikeParentheses",
     "void f() {\nauto n = count<Duration::num,\nDuration::den>::value;\nif (std::is_same<A,\nB>::value &&\nc)\ng();\n"
     "x = h(a<b) +\ny;\nz = f(std::vector<std::vector<int>>(n) +\nw);\n}\n",
     "void f() {\n    auto n = count<Duration::num,\n                   Duration::den>::value;\n    if (std::is_same<A,\n"
     "                     B>::value &&\n        c)\n        g();\n    x = h(a<b) +\n        y;\n"
     "    z = f(std::vector<std::vector<int>>(n) +\n          w);\n}\n",
     And(With(&windent::Style::nestTemplateArguments, true), &windent::Style::alignContinuation, true)},
    // A table's items under the first one, where calls are not aligned.
    {"ListItemsAlignedApartFromParentheses",
     "static const struct o t[] = {\n{ .name = \"a\",\n.type = 1 },\n{ .name = f(a,\nb) },\n};\n",
     "static const struct o t[] = {\n    { .name = \"a\",\n      .type = 1 },\n    { .name = f(a,\n        b) },\n};\n",
     With(&windent::Style::alignLists, true)},
    {"ConstructorInitialisersAlignedAfterTheColon",
     "A::A(int a)\n: a_(a),\nb_(a ? 1 : 2),\nc_(3) {\nf();\n}\n",
     "A::A(int a)\n    : a_(a),\n      b_(a ? 1 : 2),\n      c_(3) {\n    f();\n}\n",
     With(&windent::Style::alignContinuation, true)},
    // A class's base classes line up after its colon, as the initialisers do.
    {"BaseClassesAlignedAfterTheColon",
     "class A final\n: public B,\npublic C {\nint x;\n};\nstruct D : B,\nC {\n};\n",
     "class A final\n    : public B,\n      public C {\n    int x;\n};\nstruct D : B,\n           C {\n};\n",
     With(&windent::Style::alignContinuation, true)},
    // A constructor's initialisers line up after the colon where a
    // parenthesis's contents go by the continuation, as clang-format has
    // them under DontAlign (spdlog's).
    {"InitialisersAlignedWhereParenthesesAreNot",
     "A::A(int a) : a_(a),\nb_(f(a,\nb)) {\n}\n",
     "A::A(int a) : a_(a),\n              b_(f(a,\n                  b)) {\n}\n",
     With(&windent::Style::alignContinuation, false)},
    // A colon that ends its line leaves nothing to line up with: the
    // initialisers go by the continuation, a comma first on its line too.
    {"InitialisersAfterAColonThatEndsItsLine",
     "class P {\nP(int t) :\nt_(t)\n, l_(0)\n{}\n};\n",
     "class P {\n    P(int t) :\n        t_(t)\n        , l_(0)\n    {}\n};\n",
     With(&windent::Style::alignContinuation, true)},
    // With the commas first, a comma goes under the colon, and the names
    // line up.
    {"ConstructorInitialisersWithTheCommasFirst",
     "A::A(int a)\n: a_(a)\n, b_{a ? 1 : 2}\n, c_(3) {\n}\nB::B() : a_(1)\n, b_(2) {\n}\n",
     "A::A(int a)\n    : a_(a)\n    , b_{a ? 1 : 2}\n    , c_(3) {\n}\nB::B() : a_(1)\n       , b_(2) {\n}\n",
     With(&windent::Style::alignContinuation, true)},
    // A list inside a list goes in by the continuation too, from its
    // brace's line (nghttp2's "new std::array<A, 2>{\n    A{\n        x,").
    {"ListBodyByTheContinuation", "int a[] = {\n1,\n{2,\n3},\n{\n4\n}\n};\n",
     "int a[] = {\n        1,\n        {2,\n                3},\n        {\n                4\n        }\n};\n",
     And(With(&windent::Style::listContinuation, true), &windent::Style::continuation, 8)},
    // Or every list but an enumeration's, which goes a level in.
    {"InitialiserListsByTheContinuationEnumerationsALevelIn",
     "enum color {\nred,\ngreen\n};\nint a[] = {\n1,\n{2,\n3}\n};\nenum { A, B } x = {\nA\n};\n",
     "enum color {\n    red,\n    green\n};\nint a[] = {\n        1,\n        {2,\n                3}\n};\n"
     "enum { A, B } x = {\n        A\n};\n",
     And(With(&windent::Style::initialiserListContinuation, true), &windent::Style::continuation, 8)},
    {"FunctionNameAfterItsReturnTypeAtColumnZero",
     "static int\n  name(void)\n{\nreturn 0;\n}\nclass A {\npublic:\nstatic int\n  f(int a);\n};\n",
     "static int\nname(void)\n{\n    return 0;\n}\nclass A {\npublic:\n    static int\n    f(int a);\n};\n"},
    // An array's declarator ends no return type: what follows it is
    // continued. An attribute alone on its line still heads a function.
    {"DeclarationAfterAnArrayGoesOn",
     "extern char e_msg[]\nINIT(= \"x\");\n[[nodiscard]]\n  path absolute(const path &p);\n",
     "extern char e_msg[]\n    INIT(= \"x\");\n[[nodiscard]]\npath absolute(const path &p);\n"},
    // So does a return type's line that ends with an attribute ("static
    // void LIBXML_ATTR_FORMAT(4,0)", libxml2's): not where an attribute, a
    // string or a macro's call that goes on past its line follows.
    {"FunctionNameAfterAnAttributeAtColumnZero",
     "static void LIBXML_ATTR_FORMAT(4,0)\n  err(int a,\nconst char *msg)\n{\nreturn;\n}\n"
     "void * __attribute__((weak))\n    fill(void *s, int c);\n"
     "extern int __REDIRECT (f, (int x), g)\n__attribute_deprecated_msg__ (\"use g\");\n"
     "extern int __REDIRECT (f,\n(int x), g)\n__nonnull (x);\nint h(int a) ATTR(1)\n__wur (x);\n",
     "static void LIBXML_ATTR_FORMAT(4,0)\nerr(int a,\n    const char *msg)\n{\n    return;\n}\n"
     "void * __attribute__((weak))\nfill(void *s, int c);\n"
     "extern int __REDIRECT (f, (int x), g)\n    __attribute_deprecated_msg__ (\"use g\");\n"
     "extern int __REDIRECT (f,\n    (int x), g)\n    __nonnull (x);\nint h(int a) ATTR(1)\n    __wur (x);\n"},
    // After specifiers alone on their line, the return type goes on at
    // the same level; not so a class's base after its name.
    {"ReturnTypeAfterSpecifiersAloneAtColumnZero",
     "static\n  void *f(void);\nstatic inline\n    const char *g(void);\nclass A\n: public B<A,\nconst C> {\n};\n",
     "static\nvoid *f(void);\nstatic inline\nconst char *g(void);\nclass A\n    : public B<A,\n    const C> {\n};\n"},
    {"FunctionNameAfterItsReturnTypeContinued", "static int\nname(void)\n{\nreturn 0;\n}\n",
     "static int\n    name(void)\n{\n    return 0;\n}\n", With(&windent::Style::functionNameFlat, false)},
    // A declaration's attributes after its parameters, on a line of their
    // own, stay where they stand (five columns in, GNU's), as far in as
    // the line before goes.
    {"AttributesAfterTheParametersStay",
     "extern int atoi (const char *__nptr)\n     __THROW __wur;\nint g(void)\n                    __THROW;\n",
     "extern int atoi (const char *__nptr)\n     __THROW __wur;\nint g(void)\n    __THROW;\n"},
    // One set further in by hand stays, as far as its return type goes.
    {"FunctionNameSetFurtherInStays",
     "XMLPUBFUN int XMLCALL\n                    xmlF (int a,\nint b);\nint\n          g(void);\n",
     "XMLPUBFUN int XMLCALL\n                    xmlF (int a,\n                          int b);\nint\n    g(void);\n",
     And(With(&windent::Style::functionNameFlat, false), &windent::Style::alignContinuation, true)},
    // Not a structure's name before its brace, nor a typedef's.
    {"ReturnTypesALevelIn",
     "static int\nf(int a,\n    int b)\n{\nreturn a;\n}\nstruct s\n{\nint a;\n};\nstatic struct s *\ng(void);\n"
     "typedef int\nt;\n",
     "    static int\nf(int a,\n    int b)\n{\n    return a;\n}\nstruct s\n{\n    int a;\n};\n    static struct s *\n"
     "g(void);\ntypedef int\nt;\n",
     With(&windent::Style::indentReturnType, true)},
    // The block a macro begins at the file's level ends with its END (or
    // STOP) macro, which goes where the BEGIN (or START) one went; a word
    // in small letters begins none, nor does such a macro inside a
    // namespace.
    {"MacroBlockALevelIn",
     "FT_BEGIN_HEADER\ntypedef int a;\nstruct s\n{\nint b;\n};\nFT_END_HEADER\nint c;\nbegin_here\nint d;\n"
     "namespace n {\nN_BEGIN\nint e;\nN_END\n}\nUNITTEST_START\nf();\nUNITTEST_STOP\n",
     "FT_BEGIN_HEADER\n    typedef int a;\n    struct s\n    {\n        int b;\n    };\nFT_END_HEADER\nint c;\nbegin_here\n"
     "int d;\nnamespace n {\n    N_BEGIN\n    int e;\n    N_END\n}\nUNITTEST_START\n    f();\nUNITTEST_STOP\n",
     With(&windent::Style::indentMacroBlocks, true)},
    // A case's block on the line after its label, a level in from it
    // where the case's statements go (vim's, libtiff's); GNU's braces
    // stand there already.
    {"CaseBlocksALevelIn",
     "void f(int a) {\nswitch (a) {\ncase 1:\n{\nint b = a;\ng(b);\n}\nbreak;\ndefault:\nh();\n}\n}\n",
     "void f(int a) {\n    switch (a) {\n        case 1:\n            {\n                int b = a;\n                g(b);\n"
     "            }\n            break;\n        default:\n            h();\n    }\n}\n",
     With(&windent::Style::indentCaseBlocks, true)},
    {"PreprocessorIndentationKept", "#if A\n#  define B\n  #include <c>\nint x;\n  #endif\n",
     "#if A\n#  define B\n  #include <c>\nint x;\n  #endif\n", With(&windent::Style::keepPreprocessor, true)},
    {"GnuBraces",
     "struct s\n{\nint a;\n};\nint\nmain (void)\n{\nif (a)\n{\nb ();\n}\nelse\n{\nc ();\n}\nwhile (d) {\ne ();\n}\n}\n",
     "struct s\n  {\n    int a;\n  };\nint\nmain (void)\n{\n  if (a)\n    {\n      b ();\n    }\n  else\n    {\n"
     "      c ();\n    }\n  while (d) {\n      e ();\n    }\n}\n",
     And(With(&windent::Style::gnuBraces, true, 2), &windent::Style::gnuDataBraces, true)},
    // gnulib's tables: an initialiser's braces a level in, a structure's
    // not.
    {"GnuInitialiserBracesAlone", "struct s\n{\nint a;\n};\nstatic const struct s t[] =\n{\n{ 1 },\n{ 2 }\n};\n",
     "struct s\n{\n  int a;\n};\nstatic const struct s t[] =\n  {\n    { 1 },\n    { 2 }\n  };\n",
     And(With(&windent::Style::gnuBraces, true, 2), &windent::Style::gnuInitialiserBraces, true)},
    // Whitesmiths' bodies at their braces, with GNU's braces a level in
    // (PCRE2): a function's body at column 0, a switch's statements at
    // its labels', a structure's body a level in from a brace that ends
    // its line, and a table's rows at its brace.
    {"WhitesmithsBodies",
     "static int\nf(int c)\n{\nint n = 0;\nif (c > 0)\n{\nn = c;\n}\nelse\n{\nswitch (c)\n{\ncase 1:\nn = 2;\nbreak;\n"
     "default:\nbreak;\n}\n}\nwhile (n)\nn--;\nreturn n;\n}\ntypedef struct s {\nint a;\n} s;\n"
     "static const int t[] =\n{\n1, 2,\n3, 4\n};\n",
     "static int\nf(int c)\n{\nint n = 0;\nif (c > 0)\n  {\n  n = c;\n  }\nelse\n  {\n  switch (c)\n    {\n"
     "    case 1:\n    n = 2;\n    break;\n    default:\n    break;\n    }\n  }\nwhile (n)\n  n--;\nreturn n;\n}\n"
     "typedef struct s {\n  int a;\n} s;\nstatic const int t[] =\n  {\n  1, 2,\n  3, 4\n  };\n",
     [] {
         windent::Style style = With(&windent::Style::gnuBraces, true, 2);
         style.gnuDataBraces = true;
         style.whitesmiths = true;
         style.indentCase = false;
         return style;
     }()},
    // A line already at its column keeps its blanks, a tab or spaces for
    // the same columns, where a line that moves is given the style's; a
    // space before a tab is never kept.
    {"BlanksOfALineThatStaysKept",
     "void f(void)\n{\n    if (a)\n\tb();\n    else\n        c();\n  \td();\n    if (a)\n  \te();\n}\n",
     "void f(void)\n{\n    if (a)\n\tb();\n    else\n        c();\n    d();\n    if (a)\n        e();\n}\n",
     With(&windent::Style::keepBlanks, true)},
    // By default every line is given the style's.
    {"BlanksStyled",
     "void f(void)\n{\n    if (a)\n\tb();\n    else\n        c();\n}\n",
     "void f(void)\n{\n    if (a)\n\tb();\n    else\n\tc();\n}\n",
     MixedTabs(4)},
    // A macro that opens a block stands as a statement's head does.
    {"GnuBracesAfterAMacroThatOpensABlock",
     "int\nf (int fd)\n{\nTRY_INVAL\n{\nr = g (fd);\n}\nCATCH_INVAL\n{\nr = -1;\n}\nDONE_INVAL;\nreturn r;\n}\n",
     "int\nf (int fd)\n{\n  TRY_INVAL\n    {\n      r = g (fd);\n    }\n  CATCH_INVAL\n    {\n      r = -1;\n    }\n"
     "  DONE_INVAL;\n  return r;\n}\n",
     With(&windent::Style::gnuBraces, true, 2)},
    // Inside a function, an initialiser's brace on the line after its "="
    // goes a level in as a statement's does (coreutils' option tables);
    // one at its statement's column, as some of the same code has it,
    // stays there.
    {"GnuBracesOfAnInitialiserInsideAFunction",
     "int\nf (void)\n{\n  static char const *const args[] =\n{\n\"mode\", \"links\",\n\"all\", NULL\n};\n"
     "  static int const sizes[] =\n  {\n    1, 2,\n    3\n  };\n  return 0;\n}\n",
     "int\nf (void)\n{\n  static char const *const args[] =\n    {\n      \"mode\", \"links\",\n      \"all\", NULL\n    };\n"
     "  static int const sizes[] =\n  {\n    1, 2,\n    3\n  };\n  return 0;\n}\n",
     With(&windent::Style::gnuBraces, true, 2)},
    // Where the statement's first line stays where it stands after a
    // backslash, its column in the output is not the one the brace is
    // given: the brace goes a level in, as a second run finds it.
    {"GnuBracesOfAnInitialiserAfterALineContinuedWithABackslash",
     "int\nf (void)\n{\n  struct s t;\n  g (); \\\nt =\n{\n1\n};\n  return 0;\n}\n",
     "int\nf (void)\n{\n  struct s t;\n  g (); \\\nt =\n    {\n      1\n    };\n  return 0;\n}\n",
     With(&windent::Style::gnuBraces, true, 2)},
    {"BracesAfterAMacroThatOpensABlock",
     "void f(int fd)\n{\nTRY_INVAL\n{\nr = g(fd);\n}\nDONE_INVAL;\n}\n",
     "void f(int fd)\n{\n    TRY_INVAL\n    {\n        r = g(fd);\n    }\n    DONE_INVAL;\n}\n"},
    // The first call's second line is under a token of the line before and
    // the condition's under one level; the second call's lines sit where
    // nothing lines up, and the last line is no deeper than its statement.
    {"ContinuedLineLinedUpKeepsItsColumn",
     "void f() {\n    x = call(a,\n             b) +\n        c;\n    if (a &&\n        b)\n        g();\n"
     "    y = call(a,\n           b,\n      c);\n    z = a +\n    b;\n}\n",
     "void f() {\n    x = call(a,\n             b) +\n        c;\n    if (a &&\n        b)\n        g();\n"
     "    y = call(a,\n        b,\n        c);\n    z = a +\n        b;\n}\n"},
    // Under a qualified name's second part nothing lines up on purpose.
    {"ContinuedLineUnderAQualifiedNameIsPlaced",
     "Abc::Abc(int a)\n     : a_(a) {}\nint x = s.len +\n          y;\n",
     "Abc::Abc(int a)\n    : a_(a) {}\nint x = s.len +\n    y;\n"},
    // A call's arguments a continuation in from where the call's name
    // begins, when its parenthesis ends the line.
    {"ArgumentsAContinuationFromTheCallsName",
     "void f() {\n    check(expect_throw(\n              {\n                  g();\n              },\n"
     "              error),\n        \"message\");\n}\n",
     "void f() {\n    check(expect_throw(\n              {\n                  g();\n              },\n"
     "              error),\n        \"message\");\n}\n"},
    // Inside a parenthesis, an expression broken after an operator may go
    // on a continuation in from the parenthesis's column.
    {"BrokenExpressionAContinuationInFromItsParenthesis",
     "void f() {\n    for (it i =\n             g(a);\n         i; i++)\n        h(a,\n                  b);\n}\n",
     "void f() {\n    for (it i =\n             g(a);\n         i; i++)\n        h(a,\n          b);\n}\n",
     With(&windent::Style::alignContinuation, true)},
    // Pasted a level too deep: the call's second line lines up only where
    // the call's first line goes.
    {"ContinuedLinesMoveWithTheirStatement",
     "void f() {\n        if (x) {\n            y = call(a,\n                     b);\n        }\n}\n",
     "void f() {\n    if (x) {\n        y = call(a,\n                 b);\n    }\n}\n"},
    // Moved with its statement's first line, a continued line that would
    // then stand only a level or two in from the statement lines up with
    // nothing: it goes where the settings put it, as a stray one does.
    {"ContinuedLineMovedALevelInGoesWhereTheSettingsSay",
     "void f() {\n      result = f(a,\n          b);\n}\n",
     "void f() {\n    result = f(a,\n               b);\n}\n",
     With(&windent::Style::alignContinuation, true)},
    {"ContinuedLinesComputedWhenAsked",
     "void f() {\n    x = call(a,\n             b) +\n        c;\n}\n",
     "void f() {\n    x = call(a,\n        b) +\n        c;\n}\n",
     With(&windent::Style::keepContinued, false)},
    {"FileLevelInitialiserTextKeptAtItsLevel",
     "static const char usage[] =\n\"a\"\n\"b\";\nint x =\n1;\n",
     "static const char usage[] =\n\"a\"\n\"b\";\nint x =\n    1;\n"},
    // A table's item goes on under what follows an opening parenthesis,
    // and its next line under that; a row of numbers that happens to line
    // up with the row before is placed.
    {"ListItemsContinuedByHandKeepTheirColumn",
     "t a[] = {\n    { str(\"Host\"), offsetof(h, host),\n          process_host },\n    { str(\"If\"),\n"
     "          offsetof(h, since),\n          process_line },\n};\nint b[] = {\n    10, 20,\n        30, 40,\n};\n",
     "t a[] = {\n    { str(\"Host\"), offsetof(h, host),\n          process_host },\n    { str(\"If\"),\n"
     "          offsetof(h, since),\n          process_line },\n};\nint b[] = {\n    10, 20,\n    30, 40,\n};\n"},
    {"FileLevelInitialiserEndsAtItsLevel",
     "static char page[] =\n\"<html>\"\n\"</html>\"\n;\nstatic const char *msg =\nN_(\"Please \"\n   \"enter\");\nint x;\n",
     "static char page[] =\n\"<html>\"\n\"</html>\"\n;\nstatic const char *msg =\nN_(\"Please \"\n   \"enter\");\nint x;\n"},
    // A block that only one branch of a conditional has may stay on the
    // level of the code around it, its brace there or at its function's;
    // one indented as usual stays so.
    {"BlockOfAConditionalBranchAtTheLevelAround",
     "void f() {\n    x();\n#ifndef A\n    {\n    int n;\n    g(n);\n    }\n#else\n{\n    int m;\n}\n#endif\n"
     "#if B\n    {\n        int k;\n    }\n#endif\n}\n",
     "void f() {\n    x();\n#ifndef A\n    {\n    int n;\n    g(n);\n    }\n#else\n{\n    int m;\n}\n#endif\n"
     "#if B\n    {\n        int k;\n    }\n#endif\n}\n"},
    // A goto label first in such a block tells nothing of its level: it
    // goes to column 0, the level around the block here.
    {"BlockOfAConditionalBranchBeginningWithALabel",
     "void f(void)\n{\nif (a) {\n#else\n} {\n    again:\nx();\n}\n}\n",
     "void f(void)\n{\nif (a) {\n#else\n} {\nagain:\n  x();\n}\n}\n",
     With(&windent::Style::whitesmiths, true, 2)},
    // Code in "#if 0" never counts: what it opens is not open after it.
    {"WhatIfZeroOpensIsClosedAfterIt",
     "void f(void) {\n#if 0\n    if (a) {\n#endif\n    if (b) {\n        g();\n    }\n#if 0 /* old */\n    }\n#endif\n}\n"
     "int x;\n",
     "void f(void) {\n#if 0\n    if (a) {\n#endif\n    if (b) {\n        g();\n    }\n#if 0 /* old */\n}\n#endif\n}\n"
     "int x;\n"},
    // Inside a statement, a comment alone on its line that lines up with
    // the code around it stays, and the next line lines up with the code
    // before the comment.
    {"CommentInsideAContinuedStatement",
     "void f(void) {\n    const char *text\n        = \"<a>\"\n          /* one */\n          \"<b>\";\n    g(text);\n}\n",
     "void f(void) {\n    const char *text\n        = \"<a>\"\n          /* one */\n          \"<b>\";\n    g(text);\n}\n"},
    // A comment alone on its line at the column of the comment that ended
    // the line before goes on with it, moved as far as that line was;
    // one at another column goes to its level.
    {"CommentUnderTheCommentThatEndedTheLineBefore",
     "void f(void)\n{\n    x = 1;      // set x\n                // because\n  y = 2;        /* y */\n"
     "                /* too */\n    z = 3;  // z\n          // not under it\n}\n#define A 1     // one\n"
     "                // more\n",
     "void f(void)\n{\n    x = 1;      // set x\n                // because\n    y = 2;        /* y */\n"
     "                  /* too */\n    z = 3;  // z\n    // not under it\n}\n#define A 1     // one\n"
     "                // more\n"},
    // Old-style parameter declarations stay where the first of them
    // stands: five columns in (bash) or at column 0 (screen).
    {"OldStyleParameterDeclarationsStayTogether",
     "char *\nfind (name, n)\n     char *name;\n     int n;\n{\nreturn 0;\n}\nstatic void\nput (buf)\nchar *buf;\n"
     "{\nx();\n}\n",
     "char *\nfind (name, n)\n     char *name;\n     int n;\n{\n    return 0;\n}\nstatic void\nput (buf)\nchar *buf;\n"
     "{\n    x();\n}\n"},
    // And after a return type that is one word (bash's "size_t" or
    // "PTR_T"), which with the head reads as two macros alone, but not
    // after a macro alone that a call or a declaration of its own follows.
    {"OldStyleParameterDeclarationsAfterAOneWordReturnType",
     "size_t\nmalloc_usable_size (mem)\n     void *mem;\n{\nreturn 0;\n}\nM(a)\n  N(b)\nR(a, b)\n  static void g(void);\n",
     "size_t\nmalloc_usable_size (mem)\n     void *mem;\n{\n    return 0;\n}\nM(a)\nN(b)\nR(a, b)\nstatic void g(void);\n"},
    // And after a head whose names go on over lines (zlib's), a comment
    // among them.
    {"OldStyleParameterDeclarationsAfterAHeadOverLines",
     "int f(a, b,\n      /* and */\n      c)\n    int a;\n    int b;\n    int c;\n{\nreturn 0;\n}\n",
     "int f(a, b,\n      /* and */\n      c)\n    int a;\n    int b;\n    int c;\n{\n    return 0;\n}\n"},
    // A file-level table's rows at its brace's column, as generated tables
    // have them (c-ares, redis), in a text that is indented elsewhere, and
    // an enumeration's too; a row's own continued lines further in end
    // nothing (vim's "EXCMD(a,\n\tb),"). In a text that is not indented
    // elsewhere, they are placed.
    {"TableRowsAtTheirBracesColumn",
     "int f(void) {\n    return 0;\n}\nstatic const struct s t[] = {\n{\"a\", 1},\n{\"b\", 2},\n};\nint u =\n{\n1\n};\n"
     "struct c cs[] = {\nC(a,\n    1),\nC(b,\n    2),\n};\nenum e {\nE_A,\nE_B\n};\n",
     "int f(void) {\n    return 0;\n}\nstatic const struct s t[] = {\n{\"a\", 1},\n{\"b\", 2},\n};\nint u =\n{\n1\n};\n"
     "struct c cs[] = {\nC(a,\n    1),\nC(b,\n    2),\n};\nenum e {\nE_A,\nE_B\n};\n"},
    {"TableRowsPlacedInATextWithoutIndentation", "int f(void) {\nreturn 0;\n}\nint t[] = {\n1,\n2,\n};\n",
     "int f(void) {\n    return 0;\n}\nint t[] = {\n    1,\n    2,\n};\n"},
    // A table pads its numbers to line them up on the right: its first
    // row may stand a little right of the level, or its sign a column
    // left of it, and the rows after it move as far as it did while their
    // numbers end where its did.
    {"RowsOfNumbersLinedUpOnTheRightMoveTogether",
     "void f(void) {\n    static const short t[] = {\n          0,   256,\n       1799,    20,\n"
     "      -1024,     7,\n    };\n  static const short u[] = {\n      5, 10,\n    100, 20,\n  };\n}\n"
     "int v[] = {\n             1,\n   12345678901,\n  2,\n};\nint w[] = {\n   -1,\n    5,\n};\n",
     "void f(void) {\n    static const short t[] = {\n          0,   256,\n       1799,    20,\n"
     "      -1024,     7,\n    };\n    static const short u[] = {\n        5, 10,\n      100, 20,\n    };\n}\n"
     "int v[] = {\n    1,\n    12345678901,\n    2,\n};\nint w[] = {\n   -1,\n    5,\n};\n"},
    // A line after a backslash keeps its blanks; a statement it begins
    // starts where it stands, not where the line before stood, so that
    // the table it opens is judged the same once that line has moved.
    {"StatementBegunOnALineAfterABackslash", ")\n  t\nM\\\n;={\nx\n", ")\n  t\n  M\\\n;={\nx\n",
     And(With(&windent::Style::continuation, 2, 6), &windent::Style::functionNameFlat, false)},
    // fdlibm's tables of constants: each declarator on the declaration's level.
    {"DeclaratorsWithTheirValuesAtTheDeclarationsLevel",
     "static const float\ninvsqrtpi = 5.64e-01, /* 0x3f106ebb */\ntpi       = 6.36e-01; /* 0x3f22f983 */\nint x;\n",
     "static const float\ninvsqrtpi = 5.64e-01, /* 0x3f106ebb */\ntpi       = 6.36e-01; /* 0x3f22f983 */\nint x;\n"},
    // A usage message's text at column 0 reads there as it prints, unless
    // its statement stood there too, as everything does in a text without
    // indentation.
    {"StringTextGoingOnAtColumnZero",
     "void usage(void) {\n  fprintf(stderr,\n\"usage: x\\n\"\n\"  -h  help\\n\");\nputs(\"a\"\n\"b\");\n}\n",
     "void usage(void) {\n    fprintf(stderr,\n\"usage: x\\n\"\n\"  -h  help\\n\");\n    puts(\"a\"\n        \"b\");\n}\n"},
    // An else that ends a conditional's code: what follows may stand on
    // the else's level, as without that code, or be its body; each stays,
    // and so does one that another conditional's code begins with.
    {"StatementAfterAnElseThatEndsAConditional",
     "void f(void) {\n#if A\n    if (a)\n        g();\n    else\n#endif\n    while (c) {\n"
     "        c--;\n    }\n#if B\n    if (b)\n        g();\n    else\n#endif\n        h();\n    i();\n"
     "#if C\n    if (c)\n        g();\n    else\n#endif\n#if D\n    if (d) {\n        h();\n    }\n#endif\n}\n",
     "void f(void) {\n#if A\n    if (a)\n        g();\n    else\n#endif\n    while (c) {\n"
     "        c--;\n    }\n#if B\n    if (b)\n        g();\n    else\n#endif\n        h();\n    i();\n"
     "#if C\n    if (c)\n        g();\n    else\n#endif\n#if D\n    if (d) {\n        h();\n    }\n#endif\n}\n"},
    // A comment between such an else and what follows stays at the
    // else's column and leaves the choice to the line after it.
    {"CommentAfterAnElseThatEndsAConditional",
     "void\nf (void)\n{\n  if (a)\n    g ();\n  else\n#endif\n  /* c */\n  h ();\n"
     "  if (b)\n    g ();\n  else\n#endif\n  /* d */\n    {\n      i ();\n    }\n}\n",
     "void\nf (void)\n{\n  if (a)\n    g ();\n  else\n#endif\n  /* c */\n  h ();\n"
     "  if (b)\n    g ();\n  else\n#endif\n  /* d */\n    {\n      i ();\n    }\n}\n",
     With(&windent::Style::gnuBraces, true, 2)},
    // One further left goes to the else's column too, where a second run
    // finds it and leaves the choice to the line after it again.
    {"CommentLeftOfAnElseThatEndsAConditional",
     "int f(int a)\n{\n#if A\n    if (a)\n        g();\n    else\n#endif\n// next\n    h();\n    return 0;\n}\n",
     "int f(int a)\n{\n#if A\n    if (a)\n        g();\n    else\n#endif\n    // next\n    h();\n    return 0;\n}\n"},
    // At the else's column it may be code commented out, lined up with
    // the else's body, which stays for that: the line after it decides
    // all the same.
    {"CommentedOutCodeAfterAnElseThatEndsAConditional",
     "int f(int a)\n{\n#if A\n    if (a)\n        g();\n    else\n#endif\n     //  h();\n    i();\n    return 0;\n}\n",
     "int f(int a)\n{\n#if A\n    if (a)\n        g();\n    else\n#endif\n    //  h();\n    i();\n    return 0;\n}\n"},
    // Code after such a block's brace on its line leaves the block a
    // level in: the line after the brace would otherwise decide it one
    // way at its column in the input and another once re-indented.
    {"BlockOfAConditionalBranchWithCodeOnItsBraceLine",
     "void f(void)\n{\n#if A\n    { a\n        b;\n    }\n#endif\n}\n",
     "void f(void)\n{\n#if A\n        { a\n                      b;\n        }\n#endif\n}\n",
     With(&windent::Style::continuation, 6, 8)},
    // Before a switch's first label only a macro that expands to labels
    // is likely, and a comment that heads the first case.
    {"SwitchLinesBeforeTheFirstLabelGoWithTheLabels",
     "switch (t) {\n// Every type:\nTYPE_MAP(XX)\ncase 0:\nbreak;\n}\n",
     "switch (t) {\n    // Every type:\n    TYPE_MAP(XX)\n    case 0:\n        break;\n}\n"},
    // After the labels too, a call of a macro named for the labels it
    // expands to goes with them (gnulib's); a variable so named does not.
    {"MacrosNamedForLabelsGoWithTheLabels",
     "switch (c) {\ncase 'a':\ncase_x = 1;\nbreak;\ncase_GETOPT_HELP_CHAR;\ncase_GETOPT_VERSION_CHAR (NAME, AUTHORS);\n"
     "default:\nusage ();\n}\n",
     "switch (c) {\n    case 'a':\n        case_x = 1;\n        break;\n    case_GETOPT_HELP_CHAR;\n"
     "    case_GETOPT_VERSION_CHAR (NAME, AUTHORS);\n    default:\n        usage ();\n}\n"},
    // The opener stands out so that the code inside lines up with the code
    // around it; a comment that does not line up goes to the code's column.
    {"CommentedOutCodeStaysLinedUp",
     "int a[] = {\n    1,\n  /*2,*/\n    3,\n /*three*/\n};\n",
     "int a[] = {\n    1,\n  /*2,*/\n    3,\n    /*three*/\n};\n"},
    // A documentation comment is not code commented out, though its text
    // may line up with the code's.
    {"DocumentationCommentsGoToTheCodesColumn",
     "struct A {\n/** The first. */\nint x;\n/// The second.\nint y;\n};\n",
     "struct A {\n    /** The first. */\n    int x;\n    /// The second.\n    int y;\n};\n"},
    {"LoopLikeNameAtFileLevelIsAFunction",
     "size_t\nhash_do_for_each (int a)\n{\nreturn a;\n}\n",
     "size_t\nhash_do_for_each (int a)\n{\n  return a;\n}\n",
     With(&windent::Style::gnuBraces, true, 2)},
    // A string continued in a directive keeps its blanks: they are its text.
    {"DirectiveContinuedLinesLinedUp",
     "#if defined(A) && \\\n!defined(B)\nint x;\n#endif\n#if (A || \\\nB) && \\\nC\n#endif\n"
     "#define F(x) \\\ndo { \\\ng(x); \\\n} while (0)\n#define S \"a \\\nb\"\n",
     "#if defined(A) && \\\n    !defined(B)\nint x;\n#endif\n#if (A || \\\n     B) && \\\n    C\n#endif\n"
     "#define F(x) \\\n    do { \\\n        g(x); \\\n    } while (0)\n#define S \"a \\\nb\"\n"},
    // A cast's parentheses after "=" or "return" make the brace after them
    // a compound literal's: its items are a list's, not statements that go
    // on. Not after "operator=", whose brace is a function's body.
    {"CompoundLiteralIsAList",
     "void f(void) {\n*p = (struct point) {\n.x = 1,\n.y = 2,\n};\nreturn (struct point) {\n1,\n2\n};\n}\n"
     "A &operator=(const A &a) {\nx = 1;\nreturn *this;\n}\n",
     "void f(void) {\n    *p = (struct point) {\n        .x = 1,\n        .y = 2,\n    };\n"
     "    return (struct point) {\n        1,\n        2\n    };\n}\n"
     "A &operator=(const A &a) {\n    x = 1;\n    return *this;\n}\n"},
    // A brace open at the end of a macro's first line begins its body, as
    // a function's brace does: the body a level in, its closing brace at
    // the directive's column.
    {"MacroBodyOpenedOnItsFirstLine",
     "#define F(x) do { \\\nif (x) { \\\ng(x); \\\n} \\\n} while (0)\n#define G { \\\na(); \\\n}\nint y;\n",
     "#define F(x) do { \\\n    if (x) { \\\n        g(x); \\\n    } \\\n} while (0)\n#define G { \\\n    a(); \\\n}\n"
     "int y;\n"},
    // An if's, else's, loop's or do's body without braces goes a level in
    // inside a macro too, nested ones further, and not after the statement
    // ends with its semicolon; a brace on the line after the head stands
    // at the head's column.
    {"MacroBodyStatementsWithoutBraces",
     "#define F(x) do { \\\nif (x) \\\ng(x); \\\nelse \\\nfor (;;) \\\nh(x); \\\nwhile (a && \\\nb) \\\n{ \\\n"
     "k(); \\\n} \\\nm(); \\\n} while (0)\n#define G(x) \\\ndo \\\nx(); \\\nwhile (0)\n"
     "#define H(x) \\\nif (x) \\\na(); \\\nelse if (verify(x)) \\\nb(); \\\nelse \\\nc()\nint y;\n",
     "#define F(x) do { \\\n    if (x) \\\n        g(x); \\\n    else \\\n        for (;;) \\\n            h(x); \\\n"
     "    while (a && \\\n           b) \\\n    { \\\n        k(); \\\n    } \\\n    m(); \\\n} while (0)\n"
     "#define G(x) \\\n    do \\\n        x(); \\\n    while (0)\n"
     "#define H(x) \\\n    if (x) \\\n        a(); \\\n    else if (verify(x)) \\\n        b(); \\\n    else \\\n"
     "        c()\nint y;\n"},
    {"DirectiveContinuedLineAlreadyIndentedStays",
     "#define G(x) \\\ng(x)\n#define F(x) \\\n  g(x)\n",
     "#define G(x) \\\n    g(x)\n#define F(x) \\\n  g(x)\n"},
    // A comment that ends on its line among a macro's parameters is passed
    // over: the parenthesis closes after it, and the body goes a level in,
    // not under the parenthesis.
    {"MacroParametersGoingOnPastAComment",
     "#define GEN(type, short_type, \\\n    /* unused */ lg_size) \\\nint x_##short_type; \\\n"
     "type y_##short_type\n",
     "#define GEN(type, short_type, \\\n            /* unused */ lg_size) \\\n    int x_##short_type; \\\n"
     "    type y_##short_type\n",
     And(Base(), &windent::Style::keepContinued, false)},
    // jemalloc writes a macro's body as code at file level: one whose first
    // line stands at the directive's column keeps its lines there, in a
    // text indented elsewhere, a macro's body or code (in one indented
    // nowhere, a line at column 0 tells nothing).
    {"MacroBodyAtTheDirectivesColumnStays",
     "static int f(void)\n{\n\treturn 0;\n}\n#define GEN(type, name) \\\ntypedef struct { \\\n\ttype repr; \\\n"
     "} name##_t; \\\n \\\nstatic inline type \\\nname##_load(const name##_t *a) { \\\n\treturn a->repr; \\\n}\n"
     "#define G(x) \\\n  g(x)\n",
     "static int f(void)\n{\n\treturn 0;\n}\n#define GEN(type, name) \\\ntypedef struct { \\\n\ttype repr; \\\n"
     "} name##_t; \\\n \\\nstatic inline type \\\nname##_load(const name##_t *a) { \\\n\treturn a->repr; \\\n}\n"
     "#define G(x) \\\n  g(x)\n",
     MixedTabs(8)},
    {"MacroBodyAtTheDirectivesColumnStaysAfterAnIndentedOne",
     "#define NOP(x) \\\n\tdo { } while (0)\n#define SLIST_HEAD(name, type) \\\nstruct name { \\\n"
     "\tstruct type *slh_first; \\\n}\n",
     "#define NOP(x) \\\n\tdo { } while (0)\n#define SLIST_HEAD(name, type) \\\nstruct name { \\\n"
     "\tstruct type *slh_first; \\\n}\n",
     MixedTabs(8)},
    {"CommentOnTheCaseLabelsColumnHeadsTheNextCase",
     "void f() {\n    switch (a) {\n    case 1:\n        break;\n    // Errors:\n    case 2:\n        break;\n"
     "      // stray\n    }\n}\n",
     "void f() {\n    switch (a) {\n    case 1:\n        break;\n    // Errors:\n    case 2:\n        break;\n"
     "        // stray\n    }\n}\n",
     With(&windent::Style::indentCase, false)},
    // A member's braced initialiser is no block: the body after it is.
    {"BracedMemberInitialiserBeforeTheBody",
     "struct A {\nA(int a)\n: b_{a}, c_(a) {\ninit(a);\n}\nA()\n: d_{x<int>{}} {\ng();\n}\n};\n",
     "struct A {\n    A(int a)\n        : b_{a}, c_(a) {\n        init(a);\n    }\n    A()\n        : d_{x<int>{}} {\n"
     "        g();\n    }\n};\n"},
    // The stars of "/**" are no text that the inner lines must not start left of.
    {"DocCommentInnerLinesKeepTheirColumn",
     "void f() {\n    /**\n     Text under the first star.\n     */\n    /** Text\n        more */\n}\n",
     "void f() {\n    /**\n     Text under the first star.\n     */\n    /** Text\n        more */\n}\n"},
    // Only the template's own header has angle brackets that nest.
    {"SpecialisationAfterATemplateHeaderContinues",
     "template <typename T>\nstruct has<T, void_t<decltype(T::x)>>\n: std::true_type {};\n"
     "template <class T>\ntemplate <class U>\nvoid A<T>::f(U u,\nint x);\n",
     "template <typename T>\nstruct has<T, void_t<decltype(T::x)>>\n    : std::true_type {};\n"
     "template <class T>\ntemplate <class U>\nvoid A<T>::f(U u,\n    int x);\n"},
    // A "<" in a header's default argument that compares leaves its
    // angle brackets open; the brace or semicolon after them ends it.
    {"ComparisonInATemplateHeader",
     "template <typename T, bool B = sizeof(T) < 4> struct S {\nint x;\n};\nint c;\n"
     "template <int N, bool B = N < 4> void f(int a);\nint d(int e,\nint f);\n",
     "template <typename T, bool B = sizeof(T) < 4> struct S {\n    int x;\n};\nint c;\n"
     "template <int N, bool B = N < 4> void f(int a);\nint d(int e,\n    int f);\n"},
    // An operator that begins a continued line may stand left of where
    // the operands line up, so that its operand lines up with them, or
    // under the statement's first word; one whose operand lines up with
    // nothing goes where the operands do.
    {"OperatorLeftOfOperandsThatLineUp",
     "int f(int a, int b)\n{\n    if (a > 0\n     && b > 0)\n        return 1;\n    while (a\n           || b)\n"
     "        a--;\n    if (a\n  && b)\n        return 2;\n    if (b\n    || a)\n        return 3;\n"
     "    return g(a,\n           a ? b\n             : 0);\n}\n",
     "int f(int a, int b)\n{\n    if (a > 0\n     && b > 0)\n        return 1;\n    while (a\n           || b)\n"
     "        a--;\n    if (a\n        && b)\n        return 2;\n    if (b\n    || a)\n        return 3;\n"
     "    return g(a,\n           a ? b\n             : 0);\n}\n",
     With(&windent::Style::alignContinuation, true)},
    // A conditional's "?" may go in by a continuation from where its
    // condition begins, after an "=" or a "return", as clang-format puts
    // it; a "?" anywhere else goes in from the statement.
    {"ConditionalAContinuationInFromItsCondition",
     "int f(int e)\n{\n    top = (e >= 3)\n              ? 1\n              : 2;\n    return e != 0 && g(e)\n"
     "               ? g(e)\n               : 0;\n    x = e + 10\n           ? 1\n           : 2;\n}\n",
     "int f(int e)\n{\n    top = (e >= 3)\n              ? 1\n              : 2;\n    return e != 0 && g(e)\n"
     "               ? g(e)\n               : 0;\n    x = e + 10\n        ? 1\n        : 2;\n}\n"},
    // So may a "?" inside a parenthesis, from where what follows the
    // parenthesis begins, and a member called on an operand, from where
    // that operand begins; a member anywhere else goes in from the
    // statement.
    {"MemberOrConditionalAContinuationInFromItsOperand",
     "void f(void)\n{\n    auto out = std::get<N>(fs)\n                   .format(v, ctx);\n    y = g(h(a &&\n"
     "            b)\n              ? 1\n              : w.z(v)\n                    .count());\n    x = a.b()\n"
     "          .c();\n}\n",
     "void f(void)\n{\n    auto out = std::get<N>(fs)\n                   .format(v, ctx);\n    y = g(h(a &&\n"
     "            b)\n              ? 1\n              : w.z(v)\n                    .count());\n    x = a.b()\n"
     "        .c();\n}\n",
     With(&windent::Style::alignContinuation, true)},
    // A lambda's trailing return type on a line of its own stays where it
    // lines up, and the body opened on that line goes from the lambda's.
    {"LambdaBodyAfterItsTrailingReturnType",
     "void g(void)\n{\n    call(1,\n         [](int a)\n             -> int {\n                 return a;\n             });\n}\n",
     "void g(void)\n{\n    call(1,\n         [](int a)\n             -> int {\n             return a;\n         });\n}\n"},
    // A line inside a parenthesis that ended its line may go in by a
    // continuation from where what follows an outer one begins; a stray
    // one goes where the settings put it.
    {"ContinuationInFromAnOuterParenthesis",
     "void f(void)\n{\n    auto r = decltype(g().format(\n                          h(), k()),\n                      true);\n"
     "    auto s = decltype(g().format(\n                         h(), k()),\n                      true);\n}\n",
     "void f(void)\n{\n    auto r = decltype(g().format(\n                          h(), k()),\n                      true);\n"
     "    auto s = decltype(g().format(\n        h(), k()),\n                      true);\n}\n",
     With(&windent::Style::alignContinuation, true)},
    // A function's name after its return type stays at the declaration's
    // level, even after a structure's name ("struct environ *"), and so
    // does the name after a structure's body; a class's template arguments
    // and base list go on as continued lines do.
    {"ClassHeadContinuedWhereFunctionNamesStayFlat",
     "struct environ *\nenviron_create(void)\n{\n    return 0;\n}\ntypedef struct\n{\n    int x;\n}\npoint;\n"
     "struct is_iterator<\n    It, T,\n    void_t<T>>\n"
     "    : std::true_type {};\ntemplate <typename T>\nstruct formatter<T, char,\n                 enable_if_t<a !=\n"
     "                             b>> {\n};\n",
     "struct environ *\nenviron_create(void)\n{\n    return 0;\n}\ntypedef struct\n{\n    int x;\n}\npoint;\n"
     "struct is_iterator<\n    It, T,\n    void_t<T>>\n"
     "    : std::true_type {};\ntemplate <typename T>\nstruct formatter<T, char,\n                 enable_if_t<a !=\n"
     "                             b>> {\n};\n",
     With(&windent::Style::alignContinuation, true)},
    // After a template's header, the template arguments of the class or
    // alias it declares nest like parentheses, and so do those of a type
    // that "using" or "typedef" declares: their stray lines line up inside
    // them. A "<" that compares, with blanks, or outside such a
    // declaration, does not.
    {"TemplateArgumentsOfDeclaredTypesLineUp",
     "template <typename C>\nclass buffer<std::back_insert_iterator<C>,\nenable_if_t<is_contiguous<C>::value,\n"
     "typename C::value_type>>\n: public base<C> {};\ntemplate <typename T>\n"
     "using appender = conditional_t<std::is_same<T, char>::value, char,\nstd::back_insert_iterator<T>>;\n"
     "template <int N>\nconstexpr bool small = N < 4 &&\nN > 0;\nint f(int a, int b)\n{\n"
     "    typedef std::map<int,\nstd::string> names;\n    using common = typename std::common_type<A,\nB>::type;\n"
     "    return a<b &&\nb;\n}\n",
     "template <typename C>\nclass buffer<std::back_insert_iterator<C>,\n             enable_if_t<is_contiguous<C>::value,\n"
     "                         typename C::value_type>>\n    : public base<C> {};\ntemplate <typename T>\n"
     "using appender = conditional_t<std::is_same<T, char>::value, char,\n"
     "                               std::back_insert_iterator<T>>;\n"
     "template <int N>\nconstexpr bool small = N < 4 &&\n    N > 0;\nint f(int a, int b)\n{\n"
     "    typedef std::map<int,\n                     std::string> names;\n"
     "    using common = typename std::common_type<A,\n                                             B>::type;\n"
     "    return a<b &&\n        b;\n}\n",
     With(&windent::Style::alignContinuation, true)},
    // What a parenthesis or template arguments hold that end a line
    // which begins with ":" or "?" goes on from where the base,
    // initialiser or branch after it begins; after any other line, from
    // the line.
    {"ParenthesisEndingALineThatBeginsWithAColon",
     "template <typename R>\nstruct delayed\n    : disjunction<\nis_formattable<R>,\nhas_fallback<R>> {};\n"
     "A::A()\n    : handler_(\nset_handler(h)) {}\nint f(int a)\n{\n    auto x = g(\na);\n    y = a\n? h(\na)\n: 0;\n}\n",
     "template <typename R>\nstruct delayed\n    : disjunction<\n          is_formattable<R>,\n          has_fallback<R>> {};\n"
     "A::A()\n    : handler_(\n          set_handler(h)) {}\nint f(int a)\n{\n    auto x = g(\n        a);\n    y = a\n"
     "        ? h(\n              a)\n        : 0;\n}\n"},
    // A constructor's initialisers may begin at its own column; at
    // column 0 they go in by the continuation, as a stripped text has
    // every line there.
    {"InitialisersAtTheConstructorsColumn",
     "class A {\n    A(int x)\n    : a(x) {}\n    A(int x, int y)\n       : a(x + y) {}\n    int a;\n};\n"
     "A::A()\n: a(0) {}\n",
     "class A {\n    A(int x)\n    : a(x) {}\n    A(int x, int y)\n        : a(x + y) {}\n    int a;\n};\n"
     "A::A()\n    : a(0) {}\n"},
    // A switch whose first two labels stand at column 0 has its labels
    // and their statements flush left. A first label alone there may be a
    // slip: it stays, and the rest go where labels go.
    {"SwitchFlushLeft",
     "int f(int op)\n{\n    int r = 0;\n    switch (op) {\ncase 1: {\n  r = 1;\n  break;\n}\ncase 2:\n  r = 2;\n"
     "  break;\ndefault:\n  r = 3;\n    }\n    switch (op) {\ncase 1:\n            r = 1;\n            break;\n"
     "  case 2:\n  r = 2;\n    }\n    return r;\n}\n",
     "int f(int op)\n{\n    int r = 0;\n    switch (op) {\ncase 1: {\n    r = 1;\n    break;\n}\ncase 2:\n    r = 2;\n"
     "    break;\ndefault:\n    r = 3;\n    }\n    switch (op) {\ncase 1:\n            r = 1;\n            break;\n"
     "        case 2:\n            r = 2;\n    }\n    return r;\n}\n"},
    // Between "clang-format off" and "on" (or GNU indent's "*INDENT-OFF*"
    // and "*INDENT-ON*"), comments that begin their lines, the lines stay
    // as they are; the comments are placed, and the braces inside still
    // count for the code after them, which goes on from where their lines
    // stand.
    {"FormattingOffBetweenItsComments",
     "void f() {\nif (a) {\n// clang-format off\nint m[] = {\n  1, 0,\n      0, 1 };\n   if (b) {\n// clang-format on\n"
     "g();\n}\n/* *INDENT-OFF* */\n h();\n/* *INDENT-ON* */\nk();\n}\n}\n",
     "void f() {\n    if (a) {\n        // clang-format off\nint m[] = {\n  1, 0,\n      0, 1 };\n   if (b) {\n"
     "       // clang-format on\n       g();\n   }\n        /* *INDENT-OFF* */\n h();\n"
     "        /* *INDENT-ON* */\n        k();\n    }\n}\n"},
    // Only a comment that says no more than that switches: not one that
    // goes on, nor a word that merely begins so; and only one of the tool
    // whose comment turned formatting off turns it on again.
    {"FormattingSwitchedOnlyByItsOwnWords",
     "void f() {\n// clang-format offset\n  g();\n/* clang-format off\n */\n  h();\n/* *INDENT-OFF* */\n"
     "  i();\n// clang-format on\n  j();\n/* *INDENT-ON* */\n  k();\n}\n",
     "void f() {\n    // clang-format offset\n    g();\n    /* clang-format off\n     */\n    h();\n"
     "    /* *INDENT-OFF* */\n  i();\n// clang-format on\n  j();\n    /* *INDENT-ON* */\n    k();\n}\n"},
    // A directive commented out at column 0 stays where directives go; one
    // further in moves with the code, as any comment does.
    {"DirectiveCommentedOutAtColumnZero",
     "void f(void)\n{\n    g();\n/* #define TRACE 1 */\n//#ifdef OLD\n    h();\n//#endif\n  // #undef X\n    /* not # a directive */\n}\n",
     "void f(void)\n{\n    g();\n/* #define TRACE 1 */\n//#ifdef OLD\n    h();\n//#endif\n    // #undef X\n    /* not # a directive */\n}\n"},
    {"LevelsOfSpacesWithTabsForEachEightColumns",
     "void f() {\nif (a) {\nif (b) {\nx();\n}\n}\n}\n",
     "void f() {\n    if (a) {\n\tif (b) {\n\t    x();\n\t}\n    }\n}\n", MixedTabs(4)},
};

class IndentRules : public testing::TestWithParam<Fixture> {};

TEST_P(IndentRules, GiveTheExpectedTextAndKeepIt)
{
    const Fixture &f = GetParam();
    const std::string once = windent::Reindent(f.input, f.style);
    EXPECT_EQ(once, f.expected);
    EXPECT_EQ(windent::Reindent(once, f.style), once) << "re-indenting changed the output";
}

// The text may reach the re-indenter in pieces of any size, cut anywhere,
// even between the two bytes of a "\r\n".
TEST_P(IndentRules, GiveTheSameTextWhenFedInPieces)
{
    const Fixture &f = GetParam();
    for (size_t piece : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(piece);
        windent::Reindenter reindenter(f.style);
        std::string out;
        for (size_t at = 0; at < f.input.size(); at += piece)
            reindenter.Feed(std::string_view(f.input).substr(at, piece), &out);
        reindenter.Finish(&out);
        EXPECT_EQ(out, f.expected);
    }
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

// Where lines inside a parenthesis align is counted in columns over the
// whole text before it: tabs to their stops, a UTF-8 character as one,
// however long the text.
TEST(IndentColumns, AlignmentCountsTabsAndCharactersOverLongText)
{
    struct Case {
        const char *name;
        const char *first;
        size_t column;
    };
    static const Case kCases[] = {
        {"plain", "int value = compute_something(first,\n", 30},
        {"tab", "int v =\tcompute(first,\n", 16},
        {"utf8", "char *s = f(\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\", g(first,\n", 23},
        {"tabs after text", "int w = \t\tlong_function_name(first_argument_here,\n", 43},
        {"tab after eight", "int value\t= compute_something(first,\n", 36},
    };
    windent::Style style;
    style.alignContinuation = true;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string out = windent::Reindent(std::string(c.first) + "second);\n", style);
        EXPECT_EQ(out, std::string(c.first) + std::string(c.column, ' ') + "second);\n");
    }
}

// A continued line is kept where it stands only at a column the output
// can hold: kept past the deepest column and moved back to it, it would
// not be kept there on the next run. Here "3" starts a statement near the
// deepest column and the next line would stay one column past it.
TEST(IndentRobustness, LinesKeptNearTheDeepestColumnStayPut)
{
    const std::string text = "f(\n    ({" + std::string(300, 'a') + "[;\n1], 3\n x";
    for (int width : {3, 4}) {
        windent::Style style;
        style.indentWidth = width;
        const std::string once = windent::Reindent(text, style);
        EXPECT_EQ(windent::Reindent(once, style), once) << width;
    }
}

// What a long line's start decides must not depend on whether the line
// came whole or was read in pieces: a return type alone is known only at
// the line's end (the text's end for its last line), a row's number and a
// list's first row at its start.
TEST(IndentRobustness, LongLinesReadInPiecesPlacedAsIfWhole)
{
    const std::string blanks(600, ' ');
    struct Case {
        const char *name;
        std::string text;
    };
    const Case kCases[] = {
        {"return type alone", "int x;\nstatic unsigned int" + blanks + "\nf(void);\n"},
        {"more than a return type", "int x;\nstatic unsigned int" + blanks + "g(void);\n"},
        // The macro alone on the line before ends its statement only once
        // this line shows it does not go on with it.
        {"return type after a macro alone", "DEFINE_X\n   unsigned long int" + blanks},
        {"padded row", "int t[] = {\n     7, 8," + blanks + "\n   100,\n};\n"},
        {"items after the brace", "int t[] = {\n    a, b, {" + blanks + "1,\n          2 },\n};\n"},
    };
    windent::Style style;
    style.indentReturnType = true;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string whole = windent::Reindent(c.text, style);
        for (size_t longLine : {1, 65, 300}) {
            SCOPED_TRACE(longLine);
            windent::Reindenter reindenter(style);
            reindenter.SetLongLine(longLine);
            std::string out;
            for (size_t at = 0; at < c.text.size(); at += 3)
                reindenter.Feed(std::string_view(c.text).substr(at, 3), &out);
            reindenter.Finish(&out);
            EXPECT_EQ(out, whole);
        }
    }
}

// A line longer than many pieces is gathered across them, the buffer
// growing many times, and comes out as if it had come whole.
TEST(IndentRobustness, LongLinesGatheredAcrossPiecesComeOutWhole)
{
    std::string text = "void f(void)\n{\n";
    std::string line = "  x = ";
    for (size_t i = 0; line.size() < (3 << 20); ++i)
        line += "a[" + std::to_string(i) + "] + ";
    line += "0;";
    text += line + "\r\n}\n" + line + "\n";
    const std::string whole = windent::Reindent(text, windent::Style());
    ASSERT_NE(whole.find(line.substr(2) + "\r\n}"), std::string::npos) << "the long line must come out unchanged";
    for (size_t piece : {4093, 65536}) {
        SCOPED_TRACE(piece);
        std::string flushed;
        windent::Reindenter reindenter{windent::Style()};
        reindenter.SetFlush([&](std::string_view part) { flushed += part; });
        std::string out;
        for (size_t at = 0; at < text.size(); at += piece)
            reindenter.Feed(std::string_view(text).substr(at, piece), &out);
        reindenter.Finish(&out);
        EXPECT_EQ(flushed + out, whole);
    }
}

} // namespace
