// windent as the module and people run it: its files, its profile, and its
// exits on failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_program.h"
#include "scratch.h"
#include "stripped_lines.h"

namespace fs = std::filesystem;

namespace {

const char kMessy[] = "int f() {\nreturn 1;\n}\n";
const char kFour[] = "int f() {\n    return 1;\n}\n";

class WindentProgram : public testing::Test {
protected:
    ProgramRun Windent(std::vector<std::string> args, const std::string &input = "")
    {
        args.insert(args.begin(), WINDENT_PROGRAM);
        return RunProgram(args, {}, input);
    }
    Scratch scratch;
};

TEST_F(WindentProgram, ReindentsOneFileIntoAnotherAndLeavesNothingElse)
{
    WriteFile("a0x2y4z6.111", kMessy);
    const ProgramRun run = Windent({"a0x2y4z6.111", "a0x2y4z6.222"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile("a0x2y4z6.222"), kFour);
    EXPECT_EQ(scratch.Files(), (std::set<std::string>{"a0x2y4z6.111", "a0x2y4z6.222"}));
}

TEST_F(WindentProgram, ReplacesAnExistingOutputWhole)
{
    WriteFile("in.c", kMessy);
    WriteFile("out.c", std::string(100000, 'x'));
    EXPECT_EQ(Windent({"in.c", "out.c"}).status, 0);
    EXPECT_EQ(ReadFile("out.c"), kFour);
}

TEST_F(WindentProgram, UsesTheStandardStreamsForDash)
{
    const ProgramRun run = Windent({"-", "-"}, kMessy);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kFour);
}

TEST_F(WindentProgram, ProfileSetsTheStyleAndTheCommandLineOverridesIt)
{
    WriteFile(".windent", "# house style\n--indent-width 2 --tabs\n--spaces\n");
    EXPECT_EQ(Windent({"-", "-"}, kMessy).out, "int f() {\n  return 1;\n}\n");
    EXPECT_EQ(Windent({"--tabs", "-", "-"}, kMessy).out, "int f() {\n\treturn 1;\n}\n");
    EXPECT_EQ(Windent({"-w", "3", "-", "-"}, kMessy).out, "int f() {\n   return 1;\n}\n");
}

TEST_F(WindentProgram, FailsWithAMessageThatNamesTheFileAndTheReason)
{
    WriteFile("in.c", kMessy);
    fs::create_directory("folder");
    const struct {
        std::vector<std::string> args;
        int status;
        const char *message;
    } cases[] = {
        {{"missing.c", "out.c"}, 1, "windent: missing.c: cannot read: No such file or directory\n"},
        {{"folder", "out.c"}, 1, "windent: folder: cannot read: Is a directory\n"},
        {{"in.c", "no/such/dir/out.c"}, 1, "windent: no/such/dir/out.c: cannot write: No such file or directory\n"},
        {{"in.c", "folder"}, 1, "windent: folder: cannot write: Is a directory\n"},
        {{"in.c"}, 2, "windent: INPUT and OUTPUT are needed\n"},
        {{"in.c", "a", "b"}, 2, "windent: too many files\n"},
        {{"--indent-width", "0", "in.c", "out.c"}, 2,
         "windent: --indent-width must be a number from 1 to 32, not '0'\n"},
        {{"--case-labels=deep", "in.c", "out.c"}, 2, "windent: --case-labels must be indented, flat or half, not 'deep'\n"},
        {{"--comment-stars=many", "in.c", "out.c"}, 2,
         "windent: --comment-stars must be a number from 0 to 8 or own, not 'many'\n"},
        {{"--tabs=yes", "in.c", "out.c"}, 2, "windent: option --tabs takes no value\n"},
        {{"--frob", "in.c", "out.c"}, 2, "windent: unknown option --frob\n"},
        {{"--like", "missing.c", "in.c", "out.c"}, 1, "windent: missing.c: cannot read: No such file or directory\n"},
        {{"--like", "folder", "in.c", "out.c"}, 1, "windent: folder: holds no C or C++ file\n"},
        {{"--print-style"}, 2, "windent: INPUT is needed\n"},
        {{"--print-style", "in.c", "out.c"}, 2, "windent: --print-style takes only INPUT\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramRun run = Windent(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err.substr(0, run.err.find("Try ")), c.message);
        EXPECT_FALSE(fs::exists("out.c"));
    }
    // Nothing half-written is left beside an output that could not be placed.
    EXPECT_EQ(scratch.Files(), std::set<std::string>{"in.c"});
    EXPECT_TRUE(fs::is_empty("folder"));
}

// A file indented in a style of its own, and the same file with some of its
// lines knocked out of place.
const char kHouseStyle[] =
    "namespace n {\n"
    "class A {\n"
    " public:\n"
    "  int f(int a,\n"
    "        int b) {\n"
    "    switch (a) {\n"
    "    case 1:\n"
    "      return b;\n"
    "    }\n"
    "    return 0;\n"
    "  }\n"
    "};\n"
    "}  // namespace n\n";
const char kHouseStyleBroken[] =
    "namespace n {\n"
    "class A {\n"
    "public:\n"
    "  int f(int a,\n"
    "     int b) {\n"
    "    switch (a) {\n"
    "      case 1:\n"
    "      return b;\n"
    "    }\n"
    "        return 0;\n"
    "  }\n"
    "};\n"
    "}  // namespace n\n";

TEST_F(WindentProgram, KeepsTheStyleTheInputFollowsAndRepairsItsLinesInIt)
{
    EXPECT_EQ(Windent({"-", "-"}, kHouseStyle).out, kHouseStyle);
    // Enough well-placed lines outvote the broken ones.
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += kHouseStyle;
    const ProgramRun run = Windent({"-", "-"}, text + kHouseStyleBroken);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, text + kHouseStyle);
}

TEST_F(WindentProgram, LikeTakesTheStyleFromAnotherFile)
{
    WriteFile("house.cc", kHouseStyle);
    std::string stripped;
    for (const std::string_view line : StrippedLines(kHouseStyle))
        stripped += std::string(line) + "\n";
    stripped.pop_back();
    const ProgramRun run = Windent({"--like", "house.cc", "-", "-"}, stripped);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kHouseStyle);
}

// Each model shows one setting: the first a switch, the second a call
// lined up under its parenthesis.
// Each model shows one setting away from the defaults, and the width.
const char kModelSwitch[] = "int f(int a) {\n  switch (a) {\n    case 1:\n      return 2;\n  }\n  return 0;\n}\n";
const char kModelCall[] = "int g(int a) {\n  return call(a,\n      a + 1);\n}\n";
const char kNewFile[] = "int h(int a) {\nswitch (a) {\ncase 1:\nreturn call(a,\na);\n}\nreturn 0;\n}\n";
const char kNewFileInTheirStyle[] =
    "int h(int a) {\n  switch (a) {\n    case 1:\n      return call(a,\n          a);\n  }\n  return 0;\n}\n";

TEST_F(WindentProgram, LikeTakesTheStyleFromAllItsModelsTogether)
{
    fs::create_directory("a");
    fs::create_directory("b");
    WriteFile("a/switch.c", kModelSwitch);
    WriteFile("b/call.c", kModelCall);
    EXPECT_NE(Windent({"--like", "a/switch.c", "-", "-"}, kNewFile).out, kNewFileInTheirStyle);
    EXPECT_NE(Windent({"--like", "b/call.c", "-", "-"}, kNewFile).out, kNewFileInTheirStyle);
    const ProgramRun run = Windent({"--like", "a/switch.c", "--like=b/call.c", "-", "-"}, kNewFile);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kNewFileInTheirStyle);
}

// One file named alone stands for its project where it shows nothing of a
// setting: the files beside it choose that setting, and no other. The
// model's own lines outvote them on what they show, and the input, which
// may sit among them, is never one of them.
TEST_F(WindentProgram, LikeAFileTakesWhatItDoesNotShowFromItsFolder)
{
    fs::create_directory("src");
    WriteFile("src/call.c", kModelCall);
    // Its neighbours put case labels a level in, and continue a call by
    // 8 columns, where the model continues it by 4.
    WriteFile("src/switch.c", kModelSwitch);
    WriteFile("src/wrap.c", "int k(int a) {\n  return call(a,\n          a + 1);\n}\n");
    WriteFile("src/wrap2.c", "int m(int a) {\n  return call(a,\n          a + 2);\n}\n");
    const ProgramRun run = Windent({"--like", "src/call.c", "-", "-"}, kNewFile);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kNewFileInTheirStyle);

    // Case labels flat in the model stay flat, and given as an option,
    // stay as given.
    const char kFlat[] = "int h(int a) {\n  switch (a) {\n  case 1:\n    return call(a,\n        a);\n  }\n  return 0;\n}\n";
    WriteFile("src/flat.c", "int n(int a) {\n  switch (a) {\n  case 1:\n    return call(a,\n        a);\n  }\n  return 0;\n}\n");
    EXPECT_EQ(Windent({"--like", "src/flat.c", "-", "-"}, kNewFile).out, kFlat);
    EXPECT_EQ(Windent({"--like", "src/call.c", "--case-labels=flat", "-", "-"}, kNewFile).out, kFlat);

    // A header's prototype continued by a level shows how declarations
    // go on, and nothing of the code's continued lines, which its folder
    // lines up under their parenthesis.
    fs::create_directory("lib");
    WriteFile("lib/api.h", "int open_thing(const char *name,\n    int flags);\n\nint f(int a)\n{\n    return a;\n}\n");
    WriteFile("lib/impl.c", "int g(int a)\n{\n    return call(a,\n                a + 1);\n}\n");
    const ProgramRun header = Windent({"--like", "lib/api.h", "-", "-"},
                                      "int h(const char *name,\nint flags);\nint k(int a)\n{\nreturn call(a,\na);\n}\n");
    EXPECT_EQ(header.status, 0) << header.err;
    EXPECT_EQ(header.out,
              "int h(const char *name,\n    int flags);\nint k(int a)\n{\n    return call(a,\n                a);\n}\n");

    // The input beside the model is not read as one.
    fs::create_directory("alone");
    WriteFile("alone/call.c", kModelCall);
    WriteFile("alone/new.c", kNewFileInTheirStyle);
    const ProgramRun own = Windent({"--like", "alone/call.c", "alone/new.c", "-"});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out, kFlat);
}

// A header of declarations shows no width. Named alone, it stands for its
// project: the files beside it give the style. Where they show none either,
// or it is named among other models, the user, who chose it to give one, is
// told that the default stands. Neither where an option gives the width.
TEST_F(WindentProgram, LikeAModelWithNoIndentedLine)
{
    const char kDeclarations[] = "#ifndef DECLS_H\n#define DECLS_H\n/*\n * Declarations.\n */\nint f(void);\n#endif\n";
    WriteFile("decls.h", kDeclarations);
    WriteFile("plain.c", "int p(void);\n");
    fs::create_directory("src");
    WriteFile("src/decls.h", kDeclarations);
    WriteFile("src/switch.c", kModelSwitch);
    const std::string kDefault = "windent: warning: no line of the --like files is indented: the indentation width "
                                 "is the default, 4 columns\n";
    const struct {
        std::vector<std::string> options;
        const char *out;
        std::string err;
    } cases[] = {
        {{"--like", "decls.h"}, "int g(void)\n{\n    return 1;\n}\n", kDefault},
        {{"--like", "decls.h", "-w", "2"}, "int g(void)\n{\n  return 1;\n}\n", ""},
        {{"--like", "src/decls.h"}, "int g(void)\n{\n  return 1;\n}\n",
         "windent: warning: no line of src/decls.h is indented: the style is that of the C and C++ files in its "
         "folder, src\n"},
        {{"--like", "src/decls.h", "-w", "8"}, "int g(void)\n{\n        return 1;\n}\n", ""},
        {{"--like", "src/decls.h", "--like", "plain.c"}, "int g(void)\n{\n    return 1;\n}\n", kDefault},
        {{"--like", "decls.h", "--like", "src/switch.c"}, "int g(void)\n{\n  return 1;\n}\n", ""},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.options;
        SCOPED_TRACE(args[1] + " " + args.back());
        args.insert(args.end(), {"-", "-"});
        const ProgramRun run = Windent(args, "int g(void)\n{\nreturn 1;\n}\n");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

// A model piped in has no folder beside it; it cannot be read from the
// stream the input comes from too.
TEST_F(WindentProgram, LikeTakesAModelFromTheStandardInput)
{
    WriteFile("in.c", kNewFile);
    WriteFile("beside.c", kModelCall);  // in the working folder, never "-"'s
    const ProgramRun run = Windent({"--like", "-", "in.c", "-"}, kModelSwitch);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "int h(int a) {\n  switch (a) {\n    case 1:\n      return call(a,\n                  a);\n  }\n"
                       "  return 0;\n}\n");
    const ProgramRun both = Windent({"--like", "-", "-", "-"}, kNewFile);
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(both.err.rfind("windent: --like - and INPUT - cannot both be the standard input\n", 0), 0u) << both.err;
}

// A style read from prose or another language would be no one's: a model
// named that is not C or C++ stops the run before any output, and a
// folder's file that only its name made a model is left out.
TEST_F(WindentProgram, LikeTakesNoStyleFromAFileThatIsNotCOrCpp)
{
    WriteFile("in.c", kNewFile);
    WriteFile("notes.txt", "Remember:\n    buy milk\n    call the bank\n");
    WriteFile("blob.c", std::string("int f() {\n  return 0;\n}\n\0\1\2", 27));
    const struct {
        const char *model;
        const char *reason;
    } refused[] = {
        {"notes.txt", "it does not read as C or C++: none of its first 3 lines of code"},
        {"blob.c", "it is binary data (a NUL byte at offset 24)"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.model);
        const ProgramRun run = Windent({"--like", c.model, "in.c", "out.c"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind(std::string("windent: --like ") + c.model + ": " + c.reason, 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists("out.c"));
    }

    fs::create_directory("src");
    WriteFile("src/README.h", "Remember:\n        buy milk\n        call the bank\n");
    WriteFile("src/switch.c", kModelSwitch);
    WriteFile("src/call.c", kModelCall);
    const ProgramRun run = Windent({"--like", "src", "in.c", "-"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kNewFileInTheirStyle);

    fs::create_directory("docs");
    WriteFile("docs/notes.h", "Remember:\n    buy milk\n");
    const ProgramRun none = Windent({"--like", "docs", "in.c", "out.c"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "windent: docs: holds no C or C++ file\n");
    EXPECT_FALSE(fs::exists("out.c"));
}

TEST_F(WindentProgram, LikeAFolderReadsItsOwnCAndCppFilesButNotTheInput)
{
    fs::create_directories("src/old");
    WriteFile("src/switch.c", kModelSwitch);
    WriteFile("src/call.C", kModelCall);
    // Neither a file of another kind nor a subfolder's file is a model.
    WriteFile("src/notes.txt", "int f() {\n        return 0;\n}\n");
    WriteFile("src/old/eight.c", "int f() {\n        return 0;\n}\n");
    // The input, in a style of its own, is in the folder too.
    std::string input;
    for (int i = 0; i < 5; ++i)
        input += "int h(int a) {\n    switch (a) {\n        case 1:\n            return 1;\n    }\n}\n";
    WriteFile("src/new.c", input);
    const ProgramRun run = Windent({"--like", "src", "src/new.c", "-"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (int i = 0; i < 5; ++i)
        expected += "int h(int a) {\n  switch (a) {\n    case 1:\n      return 1;\n  }\n}\n";
    EXPECT_EQ(run.out, expected);
}

TEST_F(WindentProgram, PrintsTheStyleAsAProfileThatGivesTheSameResult)
{
    WriteFile("house.cc", kHouseStyle);
    const ProgramRun style = Windent({"--print-style", "house.cc"});
    EXPECT_EQ(style.status, 0) << style.err;
    EXPECT_NE(style.out.find("--indent-width=2\n"), std::string::npos) << style.out;
    EXPECT_NE(style.out.find("--namespace-body=flat\n"), std::string::npos) << style.out;
    EXPECT_NE(style.out.find("--case-labels=flat\n"), std::string::npos) << style.out;
    EXPECT_NE(style.out.find("--access-offset=1\n"), std::string::npos) << style.out;
    EXPECT_NE(style.out.find("--align-parens=yes\n"), std::string::npos) << style.out;

    // As a profile it gives the same style to a text with no evidence.
    WriteFile(".windent", style.out);
    const char kBare[] = "namespace m {\nclass B {\npublic:\nint x;\n};\n}\n";
    EXPECT_EQ(Windent({"-", "-"}, kBare).out, "namespace m {\nclass B {\n public:\n  int x;\n};\n}\n");

    // Case labels half a level in, the third value, go through a profile too.
    WriteFile(".windent", "--indent-width=4\n--case-labels=half\n");
    EXPECT_NE(Windent({"--print-style", "-"}, "int x;\n").out.find("--case-labels=half\n"), std::string::npos);
    EXPECT_EQ(Windent({"-", "-"}, "void f() {\nswitch (a) {\ncase 1:\nbreak;\n}\n}\n").out,
              "void f() {\n    switch (a) {\n      case 1:\n        break;\n    }\n}\n");

    // So do each comment's own stars, a word among numbers.
    WriteFile(".windent", "--comment-stars=own\n");
    EXPECT_NE(Windent({"--print-style", "-"}, "int x;\n").out.find("--comment-stars=own\n"), std::string::npos);
    EXPECT_EQ(Windent({"-", "-"}, "  /*\n  * a\n    * b\n  */\nint x;\n").out, "/*\n* a\n* b\n*/\nint x;\n");
}

std::string FirstLines(const std::string &text, int count)
{
    size_t end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i)
        end = text.find('\n', end + (i > 0 ? 1 : 0));
    return text.substr(0, end);
}

TEST_F(WindentProgram, OptionsAndTheProfileOverrideWhatIsInferred)
{
    EXPECT_EQ(FirstLines(Windent({"--namespace-body=indented", "-w", "2", "-", "-"}, kHouseStyle).out, 2),
              "namespace n {\n  class A {");
    // The profile fixes the unit; the rest is still inferred.
    WriteFile(".windent", "--tabs --indent-width 8 # the rest is inferred\n");
    EXPECT_EQ(FirstLines(Windent({"-", "-"}, kHouseStyle).out, 4), "namespace n {\nclass A {\n public:\n\tint f(int a,");
    EXPECT_EQ(FirstLines(Windent({"--spaces", "-", "-"}, kHouseStyle).out, 4),
              "namespace n {\nclass A {\n public:\n        int f(int a,");
}

TEST_F(WindentProgram, StreamsAnInputOfManyPiecesWhole)
{
    // Several megabytes with a line longer than the pieces windent reads.
    std::string text;
    while (text.size() < (5u << 20))
        text += kHouseStyle;
    const std::string longLine = "int table[] = {" + std::string(3u << 20, '1') + "};\n";
    const std::string input = text + longLine + text;
    WriteFile("big.cc", input);
    const ProgramRun run = Windent({"big.cc", "out.cc"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFile("out.cc") == input) << "the output differs from the input";
}

TEST_F(WindentProgram, BadProfileIsReportedAsSuch)
{
    WriteFile(".windent", "--width 3\n");
    const ProgramRun run = Windent({"-", "-"}, kMessy);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("windent: .windent: unknown option --width\n", 0), 0u) << run.err;
}

TEST_F(WindentProgram, AnswersHelpAndVersion)
{
    EXPECT_EQ(Windent({"--help"}).out.rfind("Usage: windent ", 0), 0u);
    EXPECT_EQ(Windent({"--version"}).out.rfind("windent ", 0), 0u);
}

} // namespace
