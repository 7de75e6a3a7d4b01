// windent given a text that is not C or C++: it writes nothing, says why, and
// exits with a status of its own, so that the editor keeps its buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

// Runs the real program on texts in other languages and checks what a caller can see: exit status,
// standard output, the message on standard error and the files left behind. Each test goes through
// Windent(), which starts one process and returns its results. Files are written before the run
// and read back after it, so that a changed input or output shows.
const int kNotCOrCpp = 3;

class WindentOnOtherText : public testing::Test {
protected:
    // Takes the arguments without the program's path, which is put in front of its own copy of
    // them; input becomes the text for standard input.
    ProgramRun Windent(std::vector<std::string> args, const std::string &input = "")
    {
        args.insert(args.begin(), WINDENT_PROGRAM);
        return RunProgram(args, {}, input);
    }
    Scratch scratch;
};

const struct {
    const char *name;
    // A std::string with an explicit length, since the binary text holds NUL bytes that would end
    // a C string. Later tests use entry 0, the Python text, by index.
    std::string text;
} kOtherTexts[] = {
    {"Python", "def f(x):\n    if x:\n        return 1\n    return 0\n"},
    {"Makefile", "all: prog\n\tgcc -o $@ $^\n"},
    {"Markdown", "# Title\n\nSome prose that says what it does.\n"},
    {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)},
};

TEST_F(WindentOnOtherText, WritesNoOutputAndSaysWhy)
{
    for (const auto &other : kOtherTexts) {
        SCOPED_TRACE(other.name);
        WriteFile("in.txt", other.text);
        const ProgramRun run = Windent({"in.txt", "out.txt"});
        EXPECT_EQ(run.status, kNotCOrCpp);
        EXPECT_EQ(run.err.rfind("windent: in.txt: left unchanged: ", 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        // The exact set shows that neither out.txt nor a leftover of another name was created.
        EXPECT_EQ(scratch.Files(), std::set<std::string>{"in.txt"});
        EXPECT_EQ(ReadFile("in.txt"), other.text);
    }
}

TEST_F(WindentOnOtherText, LeavesAnExistingOutputAsItWas)
{
    WriteFile("in.py", kOtherTexts[0].text);
    WriteFile("out.py", "earlier output\n");
    EXPECT_EQ(Windent({"in.py", "out.py"}).status, kNotCOrCpp);
    EXPECT_EQ(ReadFile("out.py"), "earlier output\n");
}

TEST_F(WindentOnOtherText, WritesNothingToStandardOutput)
{
    const ProgramRun run = Windent({"-", "-"}, kOtherTexts[0].text);
    EXPECT_EQ(run.status, kNotCOrCpp);
    EXPECT_EQ(run.out, "");
    // With no path to name, the message says "standard input" instead.
    EXPECT_EQ(run.err.rfind("windent: standard input: left unchanged: ", 0), 0u) << run.err;
}

TEST_F(WindentOnOtherText, StillReindentsCAndBlankText)
{
    const struct {
        const char *input;
        const char *output;
    } cases[] = {
        {"int f() {\nreturn 1;\n}\n", "int f() {\n    return 1;\n}\n"},
        {"int x;\n", "int x;\n"},
        {"", ""},
        {"\n\n", "\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const ProgramRun run = Windent({"-", "-"}, c.input);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.output);
    }
}

TEST_F(WindentOnOtherText, HelpDocumentsTheStatus)
{
    // Ties the help text to the value of kNotCOrCpp; change both together.
    EXPECT_NE(Windent({"--help"}).out.find("3 when INPUT is not C"), std::string::npos);
}

} // namespace
