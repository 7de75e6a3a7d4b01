// Which texts windent takes for C or C++: small cases of each kind, every C
// and C++ file on the machine, and the machine's files of other kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recognise.h"

namespace fs = std::filesystem;

namespace {

// Tests the verdict of RecogniseCFamily, from small texts to whole directories. The table kCases
// feeds the parameterized test, which compares each verdict with the expected one and checks that
// a reason comes with refusals alone. Two further groups of tests build texts around the sample
// size, and walk the machine's own files: those picked by IsCOrCpp must be accepted, those listed
// by kind must be refused. The walks depend on what is installed, so they skip or print a note
// when there is too little to check.
struct Case {
    const char *name;
    // A std::string, not a C string, so that a text can hold NUL bytes; such a row passes its
    // length explicitly.
    std::string text;
    bool accepted;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Case. It makes messages about a parameter show the row's name instead of the raw bytes of the
// object.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class Recognition : public testing::TestWithParam<Case> {};

// Runs once for each row of kCases, through the instantiation below the table.
TEST_P(Recognition, TakesCAndCppOnly)
{
    // The qualifier is needed: in this body plain Recognition means the test fixture, not the
    // verdict type.
    const windent::Recognition verdict = windent::RecogniseCFamily(GetParam().text);
    EXPECT_EQ(verdict.accepted, GetParam().accepted) << verdict.reason;
    EXPECT_EQ(verdict.reason.empty(), verdict.accepted) << "a refusal says why, an acceptance says nothing";
}

// Several rows come in pairs that pull against each other, so a rule changed for one must be
// checked against the other. The name sys$assign is accepted but prog$(EXE) refused; four quotes
// in a row are two empty C strings, while three open a Java text block; calls of functions named
// func or function are C, while definitions written with those words are Go or JavaScript. Python
// inside a raw string must not count against the C++ around it.
const Case kCases[] = {
    // What must keep working as before.
    {"Empty", "", true},
    {"Blank", " \n\t\n\r\n", true},
    {"OneDeclaration", "int x;\n", true},
    {"NoFinalNewline", "int x;", true},
    {"OnlyAComment", "/* Copyright 2024, someone's notice.\n   All rights reserved. */\n", true},
    {"OnlyLineComments", "// Don't edit: generated.\n// See the README.\n", true},
    {"IncludeGuardAndDefines",
     "#ifndef A_H\n#define A_H\n# define B 1  /* nested */\n#define C(x) \\\n  ((x) + 1)\n#endif /* A_H */\n", true},
    {"MacroTable", "FT_ERRORDEF_( Ok, 0x00, \"no error\" )\nFT_ERRORDEF_( Bad, 0x01, \"it's bad\" )\n", true},
    {"InitializerRows", "{ \"BackSpace\", 0xFF08 },\n{ \"Tab\", 0xFF09 },\n", true},
    {"EnumeratorsWithLastWithoutComma", "enum {\n  A = 1,\n  B = 2\n};\n", true},
    {"StrippedFunction",
     "static int\nf(int a)\n{\nif (a &&\nb)\nreturn 1;\nswitch (a) {\ncase 1:\nbreak;\ndefault:\nx = y\n+ z;\n}\n"
     "return 0;\n}\n",
     true},
    {"SelectionStartingInsideAComment", " * the rest of a comment, isn't it\n */\nint x;\n", true},
    {"CppRawStringWithForeignLooks",
     "auto s = R\"py(\n# a comment\ndef f(x):\n    return 'quoted words'\n)py\";\nint y;\n", true},
    {"DigitSeparatorsAndMultiCharConstant", "long n = 1'000'000;\nint m = 0xFF'FF;\nint tag = 'abcd';\n", true},
    {"CrOnlyLineEnds", "int f()\r{\r  return 0;\r}\r", true},
    {"ByteOrderMarkBeforeDirective", "\xEF\xBB\xBF#include <stdio.h>\nint main(void) { return 0; }\n", true},
    {"BitFields", "struct s {\n\tunsigned a:1,\n\t\tb:7;\n};\n", true},
    {"Latin1Comment", "/* caf\xE9 */\nint x;\n", true},
    {"EmptyStringsSideBySide", "struct arg a[] = {\n{\"key\",0,NULL},\n{\"empty\",-1,\"\"\"\"},\n{0}\n};\n", true},
    {"PrototypesWithAParameterALine",
     "extern void check(\n\tgit_repository *repo,\n\tconst char *name);\n\nextern int count(\n\tgit_repository *repo,\n"
     "\tconst char *pattern);\n",
     true},
    {"CallsOfFunctionsNamedFnFuncAndFun",
     "int fn(int);\nvoid g(void)\n{\n\tfn (1);\n\tfunc (2, 3);\n\tfun (x) + 1;\n\tstatic int func (int a);\n"
     "\tfunction(style, cur);\n\tx = function (a) + 1;\n}\nvoid function (int n) { check (n); }\n"
     "const int c = 1;\nconst char *const name = \"x\";\n",
     true},
    {"NamesWithDollarsInside",
     "int open_channel(void)\n{\n\tint status = sys$assign(&dev, &chan, 0, 0);\n\tif (!(status & 1))\n"
     "\t\tlib$signal(status);\n\treturn nam.nam$b_name;\n}\n",
     true},
    // Other languages and text.
    {"PythonFunction", "def f(x):\n    if x:\n        return 1\n    return 0\n", false},
    {"PythonModule", "#!/usr/bin/env python3\n\"\"\"Docstring.\"\"\"\nimport os\nx = os.getcwd()\n", false},
    {"PythonDictionary", "names = {\n    'alpha': 1,\n    'beta': 2,\n}\n", false},
    {"Makefile", "# build\nCC := gcc\nall: prog\n\tgcc -o $@ $^\n", false},
    {"YAML", "---\nname: build\non: push\njobs:\n  test:\n    runs-on: debian\n", false},
    {"Markdown", "# Title\n\nSome prose that says what the program does.\n\n```c\nint x;\n```\n", false},
    {"ShellScript", "#!/bin/sh\nif [ -f x ]; then\n  echo \"$1\"\nfi\n", false},
    {"ExpansionsAfterNames", "int a;\nx = prog$(EXE);\ny = lib${x};\nz = out$@;\n", false},
    {"Prose", "Dear reader,\nthis is a letter that goes on for a while.\nIt doesn't say much.\n", false},
    {"CSharpVerbatimString", "using System;\nclass P {\n  static void Main() { var s = @\"C:\\x\"; }\n}\n", false},
    {"ObjectiveC", "@interface Foo : NSObject\n- (void)bar;\n@end\n", false},
    {"JavaScriptTemplate", "const f = (x) => {\n  return `a ${x}`;\n};\n", false},
    {"JavaScriptArrowFunctions", "const add = (a, b) => {\n  return a + b;\n};\nconst twice = (x) => add(x, x);\n", false},
    {"PerlModule", "package Net::Thing;\nuse strict;\nuse warnings;\nsub new {\n\treturn bless {}, shift;\n}\n1;\n", false},
    {"UnifiedDiffOfC",
     "--- a/f.c\n+++ b/f.c\n@@ -1,5 +1,5 @@\n int f(void)\n {\n-\treturn 0;\n+\treturn 1;\n }\n int x;\n int y;\n int z;\n",
     false},
    {"WebPageQuotingC",
     "<!DOCTYPE html>\n<html><head><title>f</title></head>\n<body>\n<pre>\nint f(void)\n{\n    return 0;\n}\nint x;\n"
     "int y;\n</pre>\n</body></html>\n",
     false},
    {"TclTests",
     "do_test select-1.1 {\n  execsql {\n    CREATE TABLE t1(a);\n    SELECT count(*) FROM t1;\n  }\n} {0}\n"
     "do_test select-1.2 {\n  execsql {\n    DROP TABLE t1;\n  }\n} {}\n",
     false},
    {"LuaModule",
     "local M = {}\nfunction M.size(t)\n  local n = 0\n  for _ in pairs(t) do n = n + 1 end\n  return n;\nend\n"
     "return M;\n",
     false},
    {"JavaTextBlock", "class X {\n  String s = \"\"\"\n    text\n    \"\"\";\n}\n", false},
    // Languages of C's braces and semicolons whose literals C's lexer
    // misreads: Rust's lifetimes read as character constants.
    {"Rust",
     "use crate::x;\n\nimpl<'a> VTable<'a> {\n    pub fn len(&self) -> usize {\n        self.n as usize;\n    }\n"
     "    fn get(&self, i: usize) -> u16 {\n        read(self.buf, i);\n    }\n}\nstatic A: u8 = 1;\nstatic B: u8 = 2;\n",
     false},
    {"RustItems", "pub mod reader;\npub use reader::Reader;\nconst A: u8 = 1;\nconst B: u8 = 2;\nconst C: u8 = 3;\n", false},
    {"GoMethods",
     "type Table struct {\n\tBytes []byte;\n}\n\nfunc (t *Table) Offset(o VOffsetT) VOffsetT {\n\treturn t.o(o);\n}\n",
     false},
    {"SwiftExtension",
     "public extension Int {\n  var isPowerOfTwo: Bool { get }\n}\nstruct A {\n  let x = 1;\n}\n", false},
    {"KotlinFunction", "class A {\n    fun size(): Int {\n        return n;\n    }\n}\n", false},
    {"JavaScriptFunctions",
     "function size(t) {\n  return t.n;\n}\nfunction grow(t) {\n  t.n++;\n}\nfunction shrink(t) {\n  t.n--;\n}\n", false},
    {"JavaScriptFunctionValuesAndVariables",
     "self.init.push(function(api) {\n  const opfs = api.opfs;\n  var n = 0;\n  let done;\n  if (!opfs) {\n    return;\n  }\n"
     "  opfs.start = function () {\n    n++;\n  };\n});\n",
     false},
    {"JavaScriptArrowFunctionAmongCShapedLines",
     "items.forEach((item) => {\n  total += item.size;\n  count++;\n  last = item;\n  seen = 1;\n});\n", false},
    {"ObjectiveCAmongMuchC",
     "#import <Cocoa/Cocoa.h>\nstatic int a;\nstatic int b;\nstatic int c;\nstatic int d;\n@implementation Delegate\n"
     "- (void)close\n{\n    a = 1;\n}\n@end\n",
     false},
    {"OneBareWord", "hello\n", false},
    {"Assignment", "x = 1\n", false},
    {"BinaryWithNul", std::string("int x;\0\0\x01\x02", 10), false},
    {"ControlCharacters", std::string(200, '\x01') + "int x;\n", false},
};

// The row's name becomes part of the test's name, so names must be unique and hold just letters,
// digits and underscores. A new row needs no other change than its entry in the table.
INSTANTIATE_TEST_SUITE_P(Texts, Recognition, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(RecognitionSample, ReadsOnlyTheStartOfAText)
{
    // Whatever follows the sample cannot change the verdict, either way.
    std::string c;
    // Whole lines are added until the sample is filled, so the text may run past it by part of a
    // line, and all that the test appends later lies outside the sample.
    while (c.size() < windent::kRecognitionSample)
        c += "int f(int x) { return x; }\n";
    // A megabyte of NUL bytes would mark the text as binary if it were read, as in the row
    // BinaryWithNul.
    EXPECT_TRUE(windent::RecogniseCFamily(c + std::string(1 << 20, '\0')).accepted);
    std::string python;
    while (python.size() < windent::kRecognitionSample)
        python += "def f(x):\n    return x\n";
    // The opposite direction: a long run of semicolons, common in C, must not rescue a text whose
    // sample is Python.
    EXPECT_FALSE(windent::RecogniseCFamily(python + std::string(1 << 20, ';') + "\n").accepted);
}

TEST(RecognitionSample, JudgesALineLongerThanTheSampleByItsStart)
{
    // The text is a single line with no line end and a brace left open, twice as long as the
    // sample, so the sample stops in the middle of a number. Being cut there must not count
    // against it.
    EXPECT_TRUE(windent::RecogniseCFamily("int a[] = {" + std::string(2 * windent::kRecognitionSample, '1')).accepted);
}

// Reads the file whole and in binary mode, so that line ends and odd bytes reach the recogniser as
// they are on disk. Cutting the text down to the sample is left to RecogniseCFamily.
std::string Contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Enough of a file for the same verdict as on the whole of it.
std::string Head(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    // One byte more than the sample, so that the head of a longer file is itself longer than the
    // sample.
    std::string head(windent::kRecognitionSample + 1, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    // A short file ends the read early and leaves the stream in a failed state, but gcount still
    // tells how many bytes came. Without the resize the rest would be NUL bytes and a small text
    // would look binary. A file that cannot be opened gives an empty string.
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

// Regular files under `roots` that `wanted` picks, in a stable order.
template <typename Wanted>
std::vector<fs::path> FilesUnder(const std::vector<fs::path> &roots, Wanted wanted)
{
    std::vector<fs::path> files;
    for (const fs::path &root : roots) {
        // Passing an error code keeps the iterator from throwing when it is built or advanced. A
        // root that does not exist yields the end iterator at once and so adds no files, which
        // lets callers list directories that may be absent.
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
             it != end; it.increment(error)) {
            // is_regular_file follows links, so the separate symlink test is what keeps a linked
            // file from being listed besides its target.
            if (!error && it->is_regular_file() && !it->is_symlink() && wanted(it->path()))
                files.push_back(it->path());
        }
    }
    // Directory order is unspecified; sorting makes failures appear in the same order from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

// Goes by the path alone, without opening the file. Extensions are compared with their case, so a
// name ending in .H is not picked.
bool IsCOrCpp(const fs::path &path)
{
    static const std::string extensions[] = {".h", ".hpp", ".hh", ".hxx", ".c", ".cc", ".cpp", ".cxx", ".inc", ".tcc"};
    // Fortran's interface files share C's extension.
    if (path.string().find("/finclude/") != std::string::npos)
        return false;
    for (const std::string &e : extensions)
        if (path.extension() == e)
            return true;
    // Standard library headers such as vector have no extension, so a file without one counts if a
    // directory named c++ is on its path.
    return path.extension().empty() && path.string().find("/c++/") != std::string::npos;
}

// The environment variable takes precedence: when it is set, /work/corpus is not looked at, even
// if the variable names a missing directory. Roots that do not exist are harmless, as FilesUnder
// finds nothing in them.
std::vector<fs::path> CorpusRoots()
{
    std::vector<fs::path> roots = {"/usr/include", "/usr/src/googletest"};
    // The benchmark's corpus of real projects, when one was built (bench/real_corpus.py).
    if (const char *corpus = std::getenv("QV_REAL_CORPUS"))
        roots.push_back(corpus);
    else if (fs::is_directory("/work/corpus"))
        roots.push_back("/work/corpus");
    return roots;
}

TEST(RecognitionOnTheMachine, AcceptsEveryCAndCppFile)
{
    const std::vector<fs::path> files = FilesUnder(CorpusRoots(), IsCOrCpp);
    // Counts the files of all roots together. Below 100 the test is skipped rather than passed, so
    // that a machine without development headers does not seem to have confirmed anything.
    if (files.size() < 100)
        GTEST_SKIP() << "the machine's headers are missing";
    // Each refusal is reported and the loop goes on, but the twentieth ends the test, so that a
    // broken rule does not flood the output with thousands of paths.
    size_t refused = 0;
    for (const fs::path &path : files) {
        const windent::Recognition verdict = windent::RecogniseCFamily(Contents(path));
        EXPECT_TRUE(verdict.accepted) << path << ": " << verdict.reason;
        refused += verdict.accepted ? 0 : 1;
        ASSERT_LT(refused, 20u) << "stopping after many refusals";
    }
    RecordProperty("files", static_cast<int>(files.size()));
}

// Compares the whole file name, so Makefile matches but Makefile.in does not.
bool HasName(const fs::path &path, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (path.filename() == name)
            return true;
    return false;
}

// Programs in /usr/bin mostly carry no extension, so scripts are told by their first line instead
// of their name.
std::vector<fs::path> ShellScripts()
{
    std::vector<fs::path> scripts;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator("/usr/bin", error)) {
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        // The longest prefix compared below has 19 characters, so 32 are plenty. Calling rfind
        // with position 0 tests for a prefix without searching the rest of the string.
        const std::string head = Head(entry.path()).substr(0, 32);
        if (head.rfind("#!/bin/sh", 0) == 0 || head.rfind("#!/bin/bash", 0) == 0 ||
            head.rfind("#! /bin/sh", 0) == 0 || head.rfind("#!/usr/bin/env bash", 0) == 0)
            scripts.push_back(entry.path());
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// One group of files that must all be refused. The name labels the group in failure traces,
// recorded properties and printed counts.
struct Kind {
    const char *name;
    std::vector<fs::path> files;
};

TEST(RecognitionOnTheMachine, RefusesEveryFileOfAnotherKind)
{
    // Gathers the entries of /usr/lib whose names start with python3, whatever version follows, to
    // serve as roots for the Python group.
    std::vector<fs::path> python;
    for (const fs::directory_entry &entry : fs::directory_iterator("/usr/lib"))
        if (entry.path().filename().string().rfind("python3", 0) == 0)
            python.push_back(entry.path());
    // All lists are built before the first file is judged. Groups may overlap: a README.html under
    // /usr/share/doc is both a document and a web page, and is then checked and counted twice.
    const Kind kinds[] = {
        {"Python", FilesUnder(python, [](const fs::path &p) { return p.extension() == ".py"; })},
        {"Makefile", FilesUnder({"/usr/lib", "/usr/share", "/usr/src"}, [](const fs::path &p) {
             return HasName(p, {"Makefile", "GNUmakefile", "makefile"}) || p.extension() == ".mk";
         })},
        {"YAML", FilesUnder({"/usr/lib", "/usr/share"}, [](const fs::path &p) {
             return p.extension() == ".yml" || p.extension() == ".yaml";
         })},
        {"document", FilesUnder({"/usr/share/doc"}, [](const fs::path &p) {
             return p.extension() == ".md" || p.filename().string().rfind("README", 0) == 0 ||
                    HasName(p, {"copyright", "NEWS", "AUTHORS", "THANKS", "TODO"});
         })},
        {"shell script", ShellScripts()},
        {"web page", FilesUnder({"/usr/share/doc"}, [](const fs::path &p) {
             return p.extension() == ".html" || p.extension() == ".htm";
         })},
        {"Perl", FilesUnder({"/usr/share/perl", "/usr/share/perl5"}, [](const fs::path &p) {
             return p.extension() == ".pm" || p.extension() == ".pl";
         })},
        {"program", FilesUnder({"/usr/bin"}, [](const fs::path &p) { return Head(p).rfind("\x7f" "ELF", 0) == 0; })},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        size_t checked = 0, accepted = 0;
        for (const fs::path &path : kind.files) {
            // The head is enough, because the verdict depends on the sample alone, and it spares
            // reading large programs whole.
            const std::string text = Head(path);
            // An empty or blank file is nothing to protect.
            if (text.find_first_not_of(" \t\r\n") == std::string::npos)
                continue;
            // Counted after the blank check, so the printed totals cover just the files that were
            // really judged.
            ++checked;
            const windent::Recognition verdict = windent::RecogniseCFamily(text);
            if (verdict.accepted) {
                // Every wrongly accepted file is named and the loop goes on, with no limit as in
                // the test for C files, so that one run shows the full extent for each kind.
                ++accepted;
                ADD_FAILURE() << path << " was taken for C or C++";
            }
        }
        RecordProperty(std::string(kind.name) + " files", static_cast<int>(checked));
        // A kind with no files passes, so the note is what tells such a pass from one that checked
        // something.
        if (checked == 0)
            std::printf("note: no %s files on this machine\n", kind.name);
        else
            std::printf("%zu %s files, %zu taken for C or C++\n", checked, kind.name, accepted);
        EXPECT_EQ(accepted, 0u);
    }
}

} // namespace
