// windent as the module and people run it: its files, its profile, and its
// exits on failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_program.h"
#include "scratch.h"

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
        {{"--indent-width", "0", "in.c", "out.c"}, 2, "windent: indent width must be a number from 1 to 32, not '0'\n"},
        {{"--frob", "in.c", "out.c"}, 2, "windent: unknown option --frob\n"},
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
