// Inference on small texts in the styles of well-known projects: each
// dimension comes out as the text follows it, and the ones an option fixed
// stay as given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "indenter.h"
#include "inference.h"
#include "options.h"

namespace {

struct Case {
    const char *name;
    std::string text;
    std::string expected;  // DescribeStyle's lines that must be there
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

std::string Repeated(const std::string &line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

const Case kCases[] = {
    {"TabsAndKAndR",
     "static int\nf(int a, int b)\n{\n\tswitch (a) {\n\tcase 1:\n\t\treturn g(a,\n\t\t\t b);\n\t}\n"
     "\tif (a)\n\t\treturn 1;\n\treturn 0;\n}\n",
     "--indent-width=8\n--tabs\n--case-labels=flat\n--align-parens=yes\n--function-names=flat\n"},
    {"GnuBracesTwoSpaces",
     "int\nmain (void)\n{\n  if (a)\n    {\n      b ();\n    }\n  else\n    {\n      c ();\n    }\n  return 0;\n}\n",
     "--indent-width=2\n--spaces\n--gnu-braces=yes\n"},
    // A block that only one branch of a conditional has, at the level of
    // the code around it (gnulib's renameatu.c): its body stays there, and
    // the GNU braces inside it tell as the others do.
    {"GnuBracesInsideABlockAtTheLevelAroundIt",
     "int\nf (int a)\n{\n  int r = -1;\n#if X\n  {\n  if (a)\n    {\n      r = 1;\n    }\n  if (a > 1)\n    {\n"
     "      r = 2;\n    }\n  return r;\n  }\n#endif\n  if (a > 2)\n    {\n      r = 3;\n    }\n  return r;\n}\n",
     "--indent-width=2\n--gnu-braces=yes\n"},
    // What formatting is turned off for is no evidence, however much of
    // the text it is.
    {"NoEvidenceWhereFormattingIsOff",
     Repeated("// clang-format off\nvoid t() {\n    if (a) {\n        if (b) {\n            x();\n        }\n    }\n}\n"
              "// clang-format on\n",
              3) +
         "void f() {\n  if (a) {\n    g();\n  }\n}\n",
     "--indent-width=2\n"},
    {"GoogleCxx",
     "namespace a {\nclass B {\n public:\n  B(int x,\n    int y);\n  int f() {\n    switch (x_) {\n"
     "      case 1:\n        return 2;\n    }\n    return 0;\n  }\n};\n}  // namespace a\n",
     "--indent-width=2\n--spaces\n--namespace-body=flat\n--case-labels=indented\n--access-offset=1\n"},
    // As many lines fit a namespace body indented with a continuation of
    // one level as fit the flat body with a continuation of four.
    {"GoogleFlatNamespaceWithWideContinuation",
     "namespace a {\n\nTEST(A, B) {\n  const int d[4] = {\n      1, 2,\n      3, 4,\n  };\n  EXPECT_EQ(\n"
     "      f(d),\n      3);\n}\n\n}  // namespace a\n",
     "--indent-width=2\n--namespace-body=flat\n--continuation=4\n"},
    {"FourSpacesIndentedNamespaces",
     "namespace a {\n    namespace b {\n        class C {\n        public:\n            void f();\n        };\n"
     "    }\n}\n",
     "--indent-width=4\n--spaces\n--namespace-body=indented\n--access-offset=0\n"},
    {"ExternCFlatAndIndentedDirectives",
     "extern \"C\" {\nint f(void);\n  #if A\n    #define B 1\n  #endif\n}\nint g(void) {\n    return 1;\n}\n",
     "--indent-width=4\n--extern-c-body=flat\n--preprocessor=kept\n"},
    // Under a unit of two, the body is in only once the extern "C" body is
    // too: each is tried with the other.
    {"GnuHeaderWithAnIndentedExternCBody",
     "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n  enum e\n  {\n    A = 1,\n    B = 2\n  };\n\n"
     "  struct s\n  {\n    int a;\n    int b;\n  };\n\n#ifdef __cplusplus\n}\n#endif\n",
     "--indent-width=2\n--extern-c-body=indented\n--namespace-body=flat\n"},
    // Levels of two spaces, each 8 columns a tab, in code so shallow that
    // one line in twenty starts with a tab.
    {"GnuTabsOnlyOnTheDeepLines",
     "int\nf (int a)\n{\n  if (a)\n    {\n      g (a,\n\t b);\n    }\n" + Repeated("  a++;\n", 20) + "}\n",
     "--indent-width=2\n--tab-width=8\n--tabs\n--gnu-braces=yes\n"},
    // lighttpd's.
    {"CaseLabelsHalfALevelIn",
     "int f(int k) {\n    switch (k) {\n      case 0:\n      case 1:\n        return 2;\n      default:\n        break;\n    }\n"
     "    return 0;\n}\n",
     "--indent-width=4\n--case-labels=half\n"},
    // Lua's luac.c.
    {"OneSpaceALevel",
     "static void f(const char *m)\n{\n if (*m == '-')\n  g(m);\n else {\n  h(m);\n  i(m);\n }\n exit(1);\n}\n",
     "--indent-width=1\n--spaces\n"},
    {"ContinuationTwoLevels",
     "void f(void) {\n    int x = a +\n            b;\n    g(a,\n            b);\n}\n", "--continuation=8\n--align-parens=no\n"},
    // A header of declarations (abseil's): more lines go on by two levels
    // than bodies show the unit, which the unit found first must not hide.
    {"ContinuedDeclarationsOutnumberingTheBodies",
     "namespace a {\n\nusing inferred_t =\n    enable_if_t<is_widening<A, B>::value,\n                T>;\n\n"
     "struct Tag\n    : public Compare<char> {};\nstruct Other\n    : public Compare<int> {};\n\n"
     "int f(int a) {\n  return a;\n}\n\n}  // namespace a\n",
     "--indent-width=2\n--continuation=4\n"},
    // libxml2's headers: a declaration's name four levels in from its type.
    {"DeclarationsContinuedByFourLevels",
     "struct node {\n    int size;\n    struct node *next;\n};\n\nint f(int a)\n{\n    if (a)\n        return 1;\n"
     "    return 0;\n}\n\n" +
         Repeated("extern int\n                parse(struct node *n,\n                      int size);\n", 8),
     "--indent-width=4\n--continuation=16\n"},
    // fmt's: a table's items by the continuation, an enumeration's a level in.
    {"InitialiserListsByTheContinuationEnumerationsALevelIn",
     "enum class color {\n  red,\n  green,\n  blue\n};\n\nstatic const char* names[] = {\n    \"red\",\n"
     "    \"green\",\n    \"blue\",\n};\n\nint f(int a) {\n  if (a)\n    return 1;\n"
     "  int total = compute(a) +\n      compute(a + 1);\n  return total;\n}\n",
     "--continuation=4\n--list-body=initialisers\n"},
    // OpenBSD's style: a call goes on by four columns, a table's items
    // under the first one.
    {"TablesAlignedCallsNot",
     "static const struct o t[] = {\n\t{ .name = \"a\",\n\t  .type = 1\n\t},\n\t{ .name = \"b\",\n\t  .type = 2\n\t},\n};\n"
     "\nint\nf(int a)\n{\n\treturn (g(a, a,\n\t    a));\n}\n",
     "--indent-width=8\n--tabs\n--continuation=4\n--align-parens=no\n--align-lists=yes\n"},
    // nlohmann/json's: a flat namespace and labels a level in, where the
    // labels are most of the lines; an indented namespace with flat labels
    // puts as many of them where they stand.
    {"FlatNamespaceWithManyIndentedLabels",
     "namespace d\n{\nclass r\n{\n    int f(int x)\n    {\n        switch (x)\n        {\n" +
         Repeated("            case 1:\n", 20) +
         "                return 1;\n            default:\n                return 0;\n        }\n    }\n};\n}\n",
     "--namespace-body=flat\n--case-labels=indented\n"},
    // Vim's and less's: a function's return type a level in, its name at
    // column 0, and a structure's name before its brace at column 0.
    {"ReturnTypesALevelIn",
     "    static int\nf(int a)\n{\n    return a;\n}\n\nstruct s\n{\n    int a;\n};\n\n    struct s *\n"
     "g(\n    int b)\n{\n    return 0;\n}\n",
     "--indent-width=4\n--return-types=indented\n--function-names=flat\n"},
    // FreeType's headers: declarations a level in between the macros that
    // open and close their extern "C" block; ICU's namespace macro with
    // its code flat tells the opposite.
    {"MacroBlocksIndented",
     "#include <a.h>\nFT_BEGIN_HEADER\n\n  typedef int FT_Int;\n\n  FT_EXPORT( FT_Error )\n  FT_Init( void );\n\n"
     "  struct s\n  {\n    int a;\n  };\n\nFT_END_HEADER\nint x;\n",
     "--indent-width=2\n--macro-blocks=indented\n"},
    // Under the flat setting FreeType's structures a level in look like
    // a unit of 4: the unit is tried with the blocks indented too.
    {"MacroBlocksIndentedShowTheUnit",
     "#include <a.h>\nFT_BEGIN_HEADER\n\n  typedef struct  FT_Color_\n  {\n    FT_Byte  blue;\n    FT_Byte  green;\n"
     "  } FT_Color;\n\n  typedef struct  FT_Palette_Data_ {\n    FT_UShort  num_palettes;\n    FT_UShort  flags;\n"
     "  } FT_Palette_Data;\n\n  FT_EXPORT( FT_Error )\n  FT_Palette_Data_Get( FT_Face  face,\n"
     "                       FT_Palette_Data  *apalette_data );\n\nFT_END_HEADER\n",
     "--indent-width=2\n--macro-blocks=indented\n"},
    // FreeType's ftoption.h: a block of comments and directives alone,
    // whose comments are all that show the block a level in.
    {"MacroBlockOfCommentsAndDirectives",
     "#include <ft2build.h>\n\nFT_BEGIN_HEADER\n\n  /*\n   * Build options.\n   */\n#define FT_OPTION_ONE\n\n"
     "  /* Define to use the second. */\n#undef FT_OPTION_TWO\n\n  /*\n   * More.\n   */\n#define FT_OPTION_THREE 3\n\n"
     "FT_END_HEADER\n",
     "--indent-width=2\n--macro-blocks=indented\n"},
    {"MacroBlocksFlat",
     "U_NAMESPACE_BEGIN\n\nclass A;\n\nint f() {\n  return 1;\n}\n\nU_NAMESPACE_END\n",
     "--indent-width=2\n--macro-blocks=flat\n"},
    // Vim's case blocks: the brace where the case's statements go; most
    // code puts it at the label's column.
    {"CaseBlocksIndented",
     "void f(int a)\n{\n    if (a)\n    {\n\tg(a);\n\tg(a);\n    }\n    switch (a)\n    {\n\tcase 1:\n\t    {\n\t\tint b = a;\n\n\t\tg(b);\n\t    }\n"
     "\t    break;\n\tcase 2:\n\t    {\n\t\th();\n\t    }\n    }\n}\n",
     "--case-labels=indented\n--case-blocks=indented\n"},
    {"CaseBlocksAtTheLabel",
     "void f(int a)\n{\n    switch (a)\n    {\n    case 1:\n    {\n        int b = a;\n        g(b);\n        break;\n    }\n"
     "    case 2:\n    {\n        h();\n    }\n    }\n}\n",
     "--case-labels=flat\n--case-blocks=label\n"},
    // PCRE2's Whitesmiths: no line but a brace's shows the unit, and a
    // function's body stands at its column-0 brace.
    {"WhitesmithsTwoSpaces",
     "static int\nf(int c)\n{\nint n = 0;\nif (c > 0)\n  {\n  n = c;\n  g(n);\n  }\nelse\n  {\n  switch (c)\n"
     "    {\n    case 1:\n    n = 2;\n    break;\n    }\n  }\nfor (;;)\n  {\n  n--;\n  }\nreturn n;\n}\n",
     "--indent-width=2\n--case-labels=flat\n--gnu-braces=yes\n--whitesmiths=yes\n"},
    // exiv2's nested namespace, its body at its own column inside an
    // indented one: the unit is 4, not two levels of 2.
    {"NestedNamespaceFlat",
     "namespace Exiv2 {\n    namespace Internal {\n\n    int f(int a)\n    {\n        if (a)\n            return 1;\n"
     "        return 0;\n    }\n\n    class A {\n    public:\n        int x;\n    };\n}}\n",
     "--indent-width=4\n--namespace-body=indented\n--nested-namespace-body=flat\n"},
    {"NestedNamespaceIndentedUnderAFlatOne",
     "namespace std\n{\n_GLIBCXX_BEGIN_NAMESPACE_VERSION\n\nnamespace tr1\n{\n  int f(int a)\n  {\n    if (a)\n      return 1;\n"
     "    return 0;\n  }\n\n  struct A\n  {\n    int x;\n  };\n}\n\nint g();\n}\n",
     "--indent-width=2\n--namespace-body=flat\n--nested-namespace-body=indented\n"},
    // libstdc++'s tr1: declarations a level in after their template
    // headers, in a flat namespace std whose nested namespace's body is a
    // level in. From namespaces all indented with the declarations flat,
    // neither the namespaces' settings nor the declarations' keep more
    // lines alone.
    {"TemplateDeclarationsWithTheNamespacesFlipped",
     "namespace std\n{\n_GLIBCXX_BEGIN_NAMESPACE_VERSION\n\nnamespace tr1\n{\n  template<typename _Tp>\n"
     "    struct _Shift\n    {\n      static const _Tp __value = 0;\n    };\n\n  template<typename _Tp, typename _Up>\n"
     "    inline _Tp\n    __mod(_Tp __x, _Up __m)\n    {\n      if (__x > __m)\n\treturn __x - __m;\n"
     "      return __x;\n    }\n\n  template<typename _Tp>\n    class linear_engine\n    {\n    public:\n"
     "      typedef _Tp result_type;\n\n      void\n      seed(_Tp __s)\n      {\n\t_M_x = __s;\n"
     "\t_M_y = __s;\n      }\n\n    private:\n      _Tp _M_x;\n      _Tp _M_y;\n    };\n}\n\n_GLIBCXX_END_NAMESPACE_VERSION\n"
     "}\n",
     "--namespace-body=flat\n--nested-namespace-body=indented\n--template-declarations=indented\n"},
    {"NestedNamespaceAsTheOuter",
     "namespace a {\n  namespace b {\n    int f(int a) {\n      if (a)\n        return 1;\n      return 0;\n    }\n  }\n}\n",
     "--indent-width=2\n--namespace-body=indented\n--nested-namespace-body=same\n"},
    {"TemplateDeclarationsIndented",
     "namespace std\n{\n  template<typename _Tp>\n    inline _Tp\n    __max(_Tp __a, _Tp __b)\n    {\n      if (__a < __b)\n"
     "\treturn __b;\n      return __a;\n    }\n\n  template<typename _Tp>\n    struct __pair\n    {\n      _Tp first;\n"
     "      _Tp second;\n    };\n}\n",
     "--indent-width=2\n--template-declarations=indented\n"},
    {"TemplateDeclarationsFlat",
     "namespace a {\ntemplate <typename T>\nT Max(T a, T b) {\n  if (a < b) return b;\n  return a;\n}\n\ntemplate <typename T>\n"
     "struct Pair {\n  T first;\n  T second;\n};\n}  // namespace a\n",
     "--indent-width=2\n--template-declarations=flat\n"},
    {"GnuInitialiserBracesAlone",
     "struct table_entry\n{\n  const char alias[12];\n  const char canonical[12];\n};\n\n"
     "static const struct table_entry alias_table[] =\n  {\n    { \"C\",     \"ASCII\" },\n    { \"SJIS\",  \"SHIFT_JIS\" },\n"
     "    { \"eucJP\", \"EUC-JP\" }\n  };\n\nint\nmain (void)\n{\n  if (x)\n    {\n      y ();\n    }\n  return 0;\n}\n",
     "--indent-width=2\n--gnu-braces=yes\n--gnu-data-braces=initialisers\n"},
    // ICU's class of declarations: only its members after "public:" and
    // the directive show the unit, not the enum's body further in.
    {"UnitShownByMembersAfterAnAccessSpecifier",
     "U_NAMESPACE_BEGIN\n\nclass U_COMMON_API Normalizer : public UObject {\npublic:\n#ifndef U_HIDE_DEPRECATED_API\n"
     "  enum {\n      DONE=0xffff\n  };\n\n  Normalizer(const UnicodeString& str, UNormalizationMode mode);\n"
     "  Normalizer(const Normalizer& copy);\n  virtual ~Normalizer();\n  UChar32 current(void);\n  UChar32 first(void);\n"
     "  UChar32 last(void);\n#endif\nprivate:\n  UChar32 fBuffer;\n  int32_t fIndex;\n};\n\nU_NAMESPACE_END\n",
     "--indent-width=2\n"},
    // nghttp2's generated tables under clang-format: their rows, more
    // than the code's lines, go in by two levels of 2.
    {"TablesByTwoLevelsOutnumberingTheCode",
     "void put16(uint8_t *buf, uint16_t n) {\n  uint16_t x = htons(n);\n  memcpy(buf, &x, sizeof(x));\n}\n\n"
     "static const uint8_t TABLE[] = {\n" +
         Repeated("    0, 1, 2, 3,\n", 12) +
         "};\n\nint lookup(uint8_t c) {\n  if (c > 47) {\n    return -1;\n  }\n  return TABLE[c];\n}\n",
     "--indent-width=2\n--continuation=4\n--list-body=continuation\n"},
    // bash's loadable builtins: GNU code by 2 and tables a tab in, one
    // string going on under another a tab further. Only the amount and
    // lists by the continuation together keep the tables.
    {"TablesByAnAmountOfTheirOwn",
     "int\nf_builtin (list)\n     WORD_LIST *list;\n{\n  int rval;\n\n  rval = 0;\n  while (list)\n    {\n"
     "      if (list->word)\n\t{\n\t  rval = 1;\n\t  break;\n\t}\n      list = list->next;\n    }\n  if (rval)\n"
     "    {\n      rval = 2;\n    }\n  return (rval);\n}\n\nchar *f_doc[] = {\n\t\"Short description.\",\n\t\"\"\n"
     "\t\t\"Longer description.\",\n\t(char *)NULL\n};\n\nstruct builtin f_struct = {\n\t\"f\",\n\tf_builtin,\n"
     "\tBUILTIN_ENABLED,\n\tf_doc,\n\t\"f\",\n\t0\n};\n",
     "--indent-width=2\n--continuation=8\n--list-body=continuation\n--gnu-braces=yes\n"},
    // musl's tables of constants: two columns in under tabs, each row
    // with a comment after its comma.
    {"TablesByAnAmountOfTheirOwnWithCommentsAfterTheRows",
     "static const double U0[3] = {\n -1.96057090646238940668e-01, /* 0xBFC91866 */\n"
     "  5.04438716639811282616e-02, /* 0x3FA9D3C7 */\n  1.91337785473611544562e-03, /* 0x3F5F5C7B */\n};\n\n"
     "static const double V0[3] = {\n  1.99167318236649903973e-02, /* 0x3F94650D */\n"
     "  2.02552581025135171496e-04, /* 0x3F2A8C89 */\n  1.35608801097516229404e-06, /* 0x3EB6C05A */\n};\n\n"
     "double y1(double x)\n{\n\tdouble z, u, v;\n\tuint32_t ix, lx;\n\n\tEXTRACT_WORDS(ix, lx, x);\n"
     "\tif (ix >= 0x7ff00000) {\n\t\tz = x*x;\n\t\treturn 1/(x+z);\n\t}\n\tif (ix < 0x3c900000) {\n"
     "\t\tz = pi*x;\n\t\treturn -TWO/z;\n\t}\n\tif ((ix | lx) == 0) {\n\t\tz = 0.0;\n\t\treturn -1/z;\n\t}\n"
     "\tz = x*x;\n\tu = U0[0]+z*(U0[1]+z*U0[2]);\n\tv = 1.0+z*(V0[0]+z*V0[1]);\n"
     "\treturn x*(u/v) + TWO*(j1(x)*log(x)-1/x);\n}\n",
     "--indent-width=8\n--continuation=2\n--tabs\n--list-body=continuation\n"},
    // Continued lines under what follows "=" or "return" (tmux's, nginx's,
    // clang-format's), which no continuation's amount puts them at; lines
    // that begin with an operator follow them where they show it.
    {"ContinuedLinesUnderTheOperand",
     "int f(void)\n{\n    len = sizeof(a) +\n          sizeof(b);\n    return a &&\n           b;\n}\n",
     "--align-operands=but-operators\n"},
    {"OperatorsFirstUnderTheOperand",
     "int f(void)\n{\n    len = sizeof(a)\n          + sizeof(b);\n    return a\n           && b;\n}\n",
     "--align-operands=yes\n"},
    // exiv2's: the operator left of the operand, so that what follows it
    // lines up, which only lines that begin with an operator placed under
    // the operand keep.
    {"OperatorsFirstLeftOfTheOperand",
     "int f(const unsigned char *b, int o)\n{\n    if (o) {\n        return   b[3] << 24 | b[2] << 16\n"
     "               | b[1] <<  8 | b[0];\n    }\n    return   b[0] << 24 | b[1] << 16\n"
     "           | b[2] <<  8 | b[3];\n}\n",
     "--align-operands=yes\n"},
    {"OperatorsFirstByTheContinuation",
     "int f(void)\n{\n    len = sizeof(a) +\n          sizeof(b);\n    return a\n        && b\n        && c;\n}\n",
     "--align-operands=but-operators\n"},
    // Most operands here begin 8 columns in, where a continuation of 8
    // would put them too: the operands, tried first, leave the amount to
    // what no operand explains (nginx's files).
    {"OperandsBeforeTheContinuationsAmount",
     "int f(void)\n{\n    value = a +\n            b;\n    other = c +\n            d;\n    third = e +\n            g;\n"
     "    len = h +\n          i;\n    x = j +\n        k;\n    y = j +\n        k;\n}\n",
     "--continuation=0\n--align-operands=but-operators\n"},
    // clang-format's lines inside template arguments, under the first.
    {"TemplateArgumentsNested",
     "void f() {\n    auto n = count<Duration::num,\n                   Duration::den>::value;\n"
     "    if (std::is_same<A,\n                     B>::value)\n        g();\n}\n",
     "--align-parens=yes\n--template-arguments=nested\n"},
    // C that compares with no blanks: a "<" left open would move the
    // condition's next line under what follows it.
    {"TightComparisonsPlain",
     "int f(void)\n{\n    if (a<b &&\n        c<d)\n        return 1;\n    while (i<n &&\n           j)\n"
     "        i++;\n    return 0;\n}\n",
     "--align-parens=yes\n--template-arguments=plain\n"},
    {"CommentStarsUnderTheOpeningOne",
     "/*\n* a\n* b\n*/\nint f(void) {\n    return 1;\n}\n", "--comment-stars=0\n"},
    // zstd's: banners with their stars under the "/*", doc comments a
    // column right of it.
    {"CommentStarsAsEachCommentHasThem",
     "/*-*****\n*  Constants\n********/\n/**\n * Size.\n * In bytes.\n */\nint f(void) {\n    return 1;\n}\n"
     "/*-*****\n*  Helpers\n*  and more\n********/\n",
     "--comment-stars=own\n"},
};

class Inference : public testing::TestWithParam<Case> {};

TEST_P(Inference, FindsTheStyleTheTextFollows)
{
    const Case &c = GetParam();
    const windent::Style style = windent::InferStyle(c.text, true, windent::Style(), 0);
    const std::string described = windent::DescribeStyle(style);
    for (size_t start = 0; start < c.expected.size();) {
        const size_t end = c.expected.find('\n', start) + 1;
        EXPECT_NE(described.find(c.expected.substr(start, end - start)), std::string::npos)
            << c.expected.substr(start, end - start) << "in\n" << described;
        start = end;
    }
    // Under the style found, the text is as it was.
    EXPECT_EQ(windent::Reindent(c.text, style), c.text);
}

INSTANTIATE_TEST_SUITE_P(Styles, Inference, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

TEST(InferenceLimits, TextWithoutEvidenceKeepsTheGivenStyle)
{
    windent::Style given;
    given.indentWidth = 3;
    given.indentCase = false;
    for (const char *text : {"", "int x;\n", "\n\n\n", "int f(void);\n#include <a>\n"})
        EXPECT_TRUE(windent::InferStyle(text, true, given, 0) == given) << text;
}

// Lines where formatting is off are no evidence under any setting, an
// indented directive's neither: counts that take over from earlier ones
// count them as those from scratch do, which a debug build checks.
TEST(InferenceLimits, FormattingOffToTheEndOfTheTextCountsNothing)
{
    for (const char *text : {"// clang-format off\n\t#w({", "// clang-format off\n  #if X\n  /*\n * a\n   */\n  #endif\n"}) {
        const windent::Style style = windent::InferStyle(text, true, windent::Style(), 0);
        EXPECT_EQ(windent::Reindent(text, style), text) << text;
    }
}

TEST(InferenceLimits, FixedDimensionsStayAndTheOthersFollowTheText)
{
    const std::string text = "int f(void)\n{\n  switch (a)\n  {\n  case 1:\n    return 1;\n  }\n}\n";
    windent::Style given;
    given.indentWidth = 4;
    given.indentCase = true;
    const windent::Style found =
        windent::InferStyle(text, true, given, windent::kSetIndentWidth | windent::kSetCase);
    EXPECT_EQ(found.indentWidth, 4);
    EXPECT_TRUE(found.indentCase);
    EXPECT_EQ(windent::InferStyle(text, true, windent::Style(), 0).indentWidth, 2);
}

// libxml2's: a tab or eight spaces for the same column, four spaces a
// level, each on many lines. That mix is the text's own: the style found
// keeps each line's blanks where the line stays, and the lines that move
// get the style's. Without keeping them, the lines given the blanks that
// fewer lines have change.
TEST(InferenceLimits, AMixOfTabsAndSpacesKeepsItsBlanks)
{
    const std::string block = "    if (a) {\n\tg(a);\n        g(a);\n\tif (a > 1) {\n\t    h(a);\n"
                              "            h(a);\n\t}\n    }\n";
    const std::string text = "int f(int a)\n{\n" + Repeated(block, 6) + "    return 0;\n}\n";
    const windent::Style found = windent::InferStyle(text, true, windent::Style(), 0);
    EXPECT_TRUE(found.keepBlanks);
    EXPECT_EQ(found.indentWidth, 4);
    EXPECT_EQ(windent::Reindent(text, found), text);

    windent::Style styled;
    styled.keepBlanks = false;
    const windent::Style given = windent::InferStyle(text, true, styled, windent::kSetKeepBlanks);
    EXPECT_FALSE(given.keepBlanks);
    EXPECT_NE(windent::Reindent(text, given), text);

    // A line out of place moves, with the blanks that more of the lines
    // at their columns have (tabs here); the others keep theirs, and the
    // output is judged the same way again.
    std::string broken = text;
    const std::string line = "\t    h(a);\n";
    broken.replace(broken.find(line), line.size(), "  h(a);\n");
    const std::string repaired = windent::Reindent(broken, windent::InferStyle(broken, true, windent::Style(), 0));
    EXPECT_EQ(repaired, text);
    const windent::Style again = windent::InferStyle(repaired, true, windent::Style(), 0);
    EXPECT_TRUE(again.keepBlanks);
    EXPECT_EQ(windent::Reindent(repaired, again), repaired);
}

// openssl's test vectors: each item's first line a continuation in from
// its brace, its strings joined under it. The counts favour lists aligned
// with a continuation of 2, which puts the joined strings right and the
// first lines not; the output keeps every line with lists not aligned.
TEST(InferenceLimits, ListsAlignedAsTheOutputKeepsMostLines)
{
    const std::string entry = "    { NID_secp521r1, NID_sha256,\n        \"1c1b641d0511a062\"\n        \"9027e57f18a45403\"\n"
                              "        \"0237aede5f4ab1fc\"\n        \"80d976c2cd497fd6\",\n        \"02c4e660609e99be\"\n"
                              "        \"a2a9d07957b028f7\" },\n";
    const std::string text = "static const struct kat kats[] = {\n" + Repeated(entry, 12) + "};\n";
    const windent::Style found = windent::InferStyle(text, true, windent::Style(), 0);
    EXPECT_FALSE(found.alignLists);
    EXPECT_EQ(windent::Reindent(text, found), text);
}

// nettle's test vectors: each call's arguments two continuations of 8 in
// from it, under a unit of 2 with tabs for 8 columns. The counts that
// find the style move those lines under any continuation; the output
// keeps them only under one of 8.
TEST(InferenceLimits, ContinuationAsTheOutputKeepsMostLines)
{
    const std::string hex = "\"" + Repeated("ab", 32) + "\"";
    const std::string half = "\"" + Repeated("ab", 16) + "\"";
    const std::string call = "  check_vector_one (HEXS(" + hex + "),\n\t\t  HEXS(" + hex + "\n\t\t       " + hex +
                             "\n\t\t       ";
    const std::string text = "{\n  check_vector_one (HEXS(" + hex + "),\n\t\t  HEXS(" + hex + "),\n\t\t  HEXS(" + hex +
                             "));\n" + call + hex + "),\n\t\t  HEXS(" + hex +
                             "));\n  /* Other keys\n   * for every variant */\n" + call + half + "),\n\t\t  HEXS(" + hex +
                             "));\n  check_vectors2 (HEXS(\"" + Repeated("ab", 48) + "\"),\n\t\t  HEXS(" + half + "));";
    const windent::Style found = windent::InferStyle(text, true, windent::Style(), 0);
    EXPECT_EQ(found.Continuation(), 8);
    EXPECT_EQ(windent::Reindent(text, found), text);
    // Lists' alignment given leaves the rest to the same test.
    const windent::Style given = windent::InferStyle(text, true, windent::Style(), windent::kSetAlignLists);
    EXPECT_EQ(given.Continuation(), 8);
}

// vim's command table: continued lines set a tab in by hand, in a text of
// four spaces a level. The output keeps them where they stand, and keeping
// their blanks too keeps them as they are.
TEST(InferenceLimits, ContinuedLinesSetInWithTabsKeepTheirBlanks)
{
    std::string text = "int f(int a)\n{\n";
    for (int i = 0; i < 8; ++i)
        text += "    if (a > " + std::to_string(i) + ")\n        a = g(a);\n";
    text += "    return a;\n}\n";
    for (int i = 0; i < 14; ++i)
        text += "EXCMD(CMD_" + std::to_string(i) + ", \"x\",\n\tEX_BANG|EX_RANGE,\n\tADDR_LINES);\n";
    const windent::Style found = windent::InferStyle(text, true, windent::Style(), 0);
    EXPECT_TRUE(found.keepBlanks);
    EXPECT_FALSE(found.tabs);
    EXPECT_EQ(windent::Reindent(text, found), text);
}

// libxml2's headers: each function's name set in by hand to one column,
// with tabs, under a return type, in a text of spaces. The names stay
// only as continued lines kept with their own blanks, which neither
// setting alone shows.
TEST(InferenceLimits, NamesSetInWithTabsKeepTheirPlaceAndBlanks)
{
    const std::string declaration = "XMLPUBFUN int XMLCALL\n\t\t    xmlF\t(int a,\n\t\t\t\t int b);\n";
    const std::string text = "struct s {\n" + Repeated("    int a;\n", 30) + "};\n" + Repeated(declaration, 12) +
                             "int f(void)\n{\n    return 0;\n}\n";
    const windent::Style found = windent::InferStyle(text, true, windent::Style(), 0);
    EXPECT_FALSE(found.functionNameFlat);
    EXPECT_TRUE(found.keepBlanks);
    EXPECT_EQ(windent::Reindent(text, found), text);
}

// A few lines with tabs in a text of spaces are slips: they are given
// the spaces of the rest, even where they stand at the right column.
TEST(InferenceLimits, AFewTabsAmongSpacesAreMended)
{
    const std::string block = "    if (a) {\n        g(a);\n        if (a > 1) {\n            h(a);\n        }\n    }\n";
    std::string text = "int f(int a)\n{\n" + Repeated(block, 12) + "    return 0;\n}\n";
    std::string slipped = text;
    for (int k = 0; k < 3; ++k) {
        const size_t at = slipped.find("        g(a);\n");
        slipped.replace(at, 8, "\t");
    }
    const windent::Style found = windent::InferStyle(slipped, true, windent::Style(), 0);
    EXPECT_FALSE(found.keepBlanks);
    EXPECT_EQ(windent::Reindent(slipped, found), text);
}

// GNU code puts a blank between a name and its parenthesis; where a text
// has no block to show its braces, as a header, that blank tells them.
TEST(InferenceLimits, GnuSpacingTellsGnuBracesOnlyWhereNoBlockDoes)
{
    const std::string spacedHeader = "extern int f (int a,\n              int b);\nextern void g (void);\n"
                                     "void h (char *s);\nint i (void);\nint j (int);\nint k (long);\n"
                                     "int l (short);\nint m (int, int);\n";
    const std::string tightHeader = "extern int f(int a,\n             int b);\nextern void g(void);\n"
                                    "void h(char *s);\nint i(void);\nint j(int);\nint k(long);\n"
                                    "int l(short);\nint m(int, int);\n";
    const std::string spacedKAndR = spacedHeader + "int\nn (int a)\n{\n  if (a) {\n    g ();\n  }\n  return f (a, a);\n}\n";
    // Lines ended by a "\r" alone are lines too: a line comment ends with
    // its own.
    std::string returnsOnly = "// declarations\n" + spacedHeader;
    std::replace(returnsOnly.begin(), returnsOnly.end(), '\n', '\r');
    struct Limit {
        const char *name;
        std::string text;
        bool gnuBraces;
    };
    const Limit limits[] = {
        {"spaced header", spacedHeader, true},
        {"tight header", tightHeader, false},
        {"spaced calls, braces on the statement's line", spacedKAndR, false},
        {"spaced header after a line comment, lines ended by returns", returnsOnly, true},
    };
    for (const Limit &l : limits) {
        SCOPED_TRACE(l.name);
        const windent::Style style = windent::InferStyle(l.text, true, windent::Style(), 0);
        EXPECT_EQ(style.gnuBraces, l.gnuBraces);
        EXPECT_EQ(style.gnuDataBraces, l.gnuBraces);  // nothing tells them apart
        EXPECT_EQ(windent::Reindent(l.text, style), l.text);
    }
    // An option still wins.
    EXPECT_FALSE(windent::InferStyle(spacedHeader, true, windent::Style(), windent::kSetGnuBraces).gnuBraces);
}

// Two-space C++ that has no class, no continued line or no list to show
// them gets Google's access specifiers, continuation and lists (by the
// continuation, an enumeration's a level in); what a text shows wins,
// and C keeps the defaults.
TEST(InferenceLimits, TwoSpaceCxxThatDoesNotTellGetsGooglesAccessAndContinuation)
{
    const std::string cxx = "namespace a {\n\nint f(int x) {\n  if (x) {\n    return g(x);\n  }\n  return 0;\n}\n\n"
                            "}  // namespace a\n";
    const std::string c = "int f(int x) {\n  if (x) {\n    return g(x);\n  }\n  return h(x);\n}\n";
    const std::string classAtItsColumn = cxx + "class B {\npublic:\n  B();\n};\n";
    const std::string oneLevel = cxx + "int h(int x) {\n  return g(x) +\n    g(x + 1);\n}\n";
    const std::string aligned = cxx + "int h(int x) {\n  return g(x,\n           x + 1);\n}\n";
    const std::string listALevelIn = cxx + "int table[] = {\n  1,\n  2,\n};\n";
    struct Limit {
        const char *name;
        std::string text;
        int accessOffset;
        int continuation;  // columns
        bool initialiserLists;
    };
    const Limit limits[] = {
        {"no class and no continued line", cxx, 1, 4, true},
        {"C", c, 0, 2, false},
        {"a class shows its specifiers at its column", classAtItsColumn, 0, 4, true},
        {"a continued line a level in", oneLevel, 1, 2, true},
        {"a continued line aligned: the amount is not told", aligned, 1, 4, true},
        {"a list a level in", listALevelIn, 1, 4, false},
    };
    for (const Limit &l : limits) {
        SCOPED_TRACE(l.name);
        const windent::Style style = windent::InferStyle(l.text, true, windent::Style(), 0);
        EXPECT_EQ(style.indentWidth, 2);
        EXPECT_EQ(style.accessOffset, l.accessOffset);
        EXPECT_EQ(style.Continuation(), l.continuation);
        EXPECT_EQ(style.initialiserListContinuation, l.initialiserLists);
        EXPECT_EQ(windent::Reindent(l.text, style), l.text);
    }
    // Options still win.
    const windent::Style given = windent::InferStyle(
        cxx, true, windent::Style(), windent::kSetAccess | windent::kSetContinuation | windent::kSetListBody);
    EXPECT_EQ(given.accessOffset, 0);
    EXPECT_EQ(given.continuation, 0);
    EXPECT_FALSE(given.initialiserListContinuation);
}

// A header may have macros and no other indented line: their bodies tell
// the unit then, and only then.
// Flex's tables: what follows the brace's first item and the rows after it
// read the same number of lines right whether or not the rows go under
// the item, but the rows stay only where they do not, and the count that
// keeps continued lines tells.
TEST(InferenceLimits, ATieGoesToTheStyleThatChangesLeast)
{
    const std::string rows = "        4,    5,    6,    5,    5,    5,    7,    8,    9,    4,\n"
                             "       22,   22,   22,   22,   63,   24,   38,   38,   38,   38,\n"
                             "       44,   76,  133,   28,   58,   95,   73,   74,   25,   63\n";
    const std::string text = "static const short yy_nxt[30] =\n    {   0,\n" + rows +
                             "    } ;\n\nint\nyylex(void)\n{\n\tyy_state_type yy_current_state;\n"
                             "\tchar *yy_cp, *yy_bp;\n\treturn 0;\n}\n";
    const windent::Style style = windent::InferStyle(text, true, windent::Style(), 0);
    EXPECT_FALSE(style.alignLists);
    const std::string out = windent::Reindent(text, style);
    EXPECT_NE(out.find("{   0,\n\t4,    5,"), std::string::npos) << out;
    EXPECT_NE(out.find(rows.substr(rows.find('\n') + 1)), std::string::npos) << out;
}

// protobuf's tables: a list's rows by two levels of 2 show only with both
// settings together, which the namespace makes no other trial flip.
TEST(InferenceLimits, ListsByTwoLevelsAreTriedWithTheUnitFound)
{
    const std::string text = "namespace proto {\n\nstatic const int kSizes[] = {\n    1, 2, 3,\n    4, 5, 6,\n"
                             "    7, 8, 9,\n};\n\nint SizeAt(int i) {\n  if (i < 0) {\n    return 0;\n  }\n"
                             "  if (i > 8) {\n    return 0;\n  }\n  return kSizes[i];\n}\n\n}  // namespace proto\n";
    std::string broken = text;
    broken.erase(broken.find("    4, 5"), 2);
    const windent::Style style = windent::InferStyle(broken, true, windent::Style(), 0);
    // With no enumeration, lists by the continuation with or without
    // enumerations a level in are the same.
    EXPECT_TRUE(style.listContinuation || style.initialiserListContinuation);
    EXPECT_EQ(windent::Reindent(broken, style), text);
}

// OpenBSD's strmode(): the only body a brace opens starts with a comment
// a tab and a space in, a width no unit has. The tabs of the rest still
// tell, and the comment goes to its level.
TEST(InferenceLimits, BodiesThatShowNoUnitLeaveEveryUnitToTheCount)
{
    const std::string text = "void\nf(int m)\n{\n\t /* note */\n\tswitch (m) {\n\tcase 1:\n\t\tg();\n"
                             "\t\tbreak;\n\t}\n}\n";
    const windent::Style style = windent::InferStyle(text, true, windent::Style(), 0);
    EXPECT_TRUE(style.tabs);
    EXPECT_EQ(style.indentWidth, 8);
    std::string repaired = text;
    repaired.erase(repaired.find("\t /*") + 1, 1);
    EXPECT_EQ(windent::Reindent(text, style), repaired);
}

TEST(InferenceLimits, MacroBodiesTellTheUnitOnlyWhereNoCodeDoes)
{
    const std::string macros = "#define INIT(q)   \\\n  do {            \\\n    next(q) = q;  \\\n  } while (0)\n"
                               "#define HEAD(q) \\\n  (next(q))\n";
    const std::string tabbed = "#define INIT(q)\t\\\n\tdo {\t\\\n\t\tnext(q) = q;\t\\\n\t} while (0)\n";
    const std::string code = "int f(void) {\n    return g();\n}\n";
    struct Limit {
        const char *name;
        std::string text;
        int indentWidth;
        bool tabs;
    };
    const Limit limits[] = {
        {"two spaces", macros, 2, false},
        {"tabs", tabbed, 8, true},
        {"code at four beside macros at two", macros + code, 4, false},
    };
    for (const Limit &l : limits) {
        SCOPED_TRACE(l.name);
        const windent::Style style = windent::InferStyle(l.text, true, windent::Style(), 0);
        EXPECT_EQ(style.indentWidth, l.indentWidth);
        EXPECT_EQ(style.tabs, l.tabs);
        EXPECT_EQ(windent::Reindent(l.text, style), l.text);
    }
}

TEST(InferenceLimits, ReadsOnlyTheSampleAndOnlyItsCompleteLines)
{
    // Past the sample, the evidence is for tabs; within it, for two spaces.
    std::string text;
    while (text.size() < windent::kSampleSize)
        text += "void f() {\n  g();\n}\n";
    std::string tabs;
    for (int i = 0; i < 100000; ++i)
        tabs += "void f() {\n\tg();\n}\n";
    const windent::Style style = windent::InferStyle(text + tabs, false, windent::Style(), 0);
    EXPECT_EQ(style.indentWidth, 2);
    EXPECT_FALSE(style.tabs);
    // A sample cut inside a line does not read the piece as a line.
    EXPECT_TRUE(windent::InferStyle("void f() {\n  g();\n}\n\t\t\t\tx", false, windent::Style(), 0).indentWidth == 2);
}

} // namespace
