// qv32 as a user runs it: installed with the module and the formatter
// fixture in a folder whose name has spaces and parentheses, started from
// a scratch folder that holds the file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "run_program.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

// The "flatten" fixture strips the spaces that lead each line, so kMessy becomes kFlat: only the
// six before "return" go.
const char kMessy[] = "int f() {\n      return 1;\n}\n";
const char kFlat[] = "int f() {\nreturn 1;\n}\n";

class Qv32Program : public testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch.Path() / "QV Editor (x86)";
        fs::create_directories(folder);
        // Copies, so a test may remove one, as the failure test does with windent.exe. Most runs
        // name no module, so the program must find QVINDENT.so by itself in this folder.
        fs::copy_file(QV32_PROGRAM, folder / "qv32");
        fs::copy_file(QV_MODULE_FILE, folder / "QVINDENT.so");
        fs::copy_file(QV_WINDENT_FIXTURE, folder / "windent.exe");
        WriteFile("file.c", kMessy);
    }

    // Runs the installed copy by its full path. The fixture's mode reaches the formatter through
    // the environment, which the program has to pass on. The arguments are taken by value because
    // the program's path is put in front of them.
    ProgramRun Qv32(std::vector<std::string> args, const std::string &fixture = "flatten",
                    const std::string &input = "")
    {
        args.insert(args.begin(), (folder / "qv32").string());
        return RunProgram(args, {{"WINDENT_FIXTURE", fixture}}, input);
    }

    // Only the file the test made is left in the working folder.
    void ExpectNoTemporaryFile()
    {
        // Only file.c is excused, so a test that makes another file must remove it before calling
        // this.
        std::set<std::string> files = scratch.Files();
        files.erase("file.c");
        EXPECT_EQ(files, std::set<std::string>{});
    }

    Scratch scratch;
    fs::path folder;
};

TEST_F(Qv32Program, PrintsTheReindentedBuffer)
{
    const ProgramRun run = Qv32({"file.c"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kFlat);
    EXPECT_EQ(run.err, "");
    // Without -i or -o the result goes to standard output alone and the source file keeps its
    // text.
    EXPECT_EQ(ReadFile("file.c"), kMessy);
    ExpectNoTemporaryFile();
}

// The last argument to RunProgram gives the real executable while argv[0] stays a bare "qv32".
// Flat output therefore shows that the program found its folder by some means other than argv[0].
TEST_F(Qv32Program, FindsTheFormatterBesideItselfWhenStartedByABareName)
{
    // As a shell starts a program found on PATH: argv[0] names no folder.
    const ProgramRun run =
        RunProgram({"qv32", "file.c"}, {{"WINDENT_FIXTURE", "flatten"}}, "", (folder / "qv32").string());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kFlat);
}

TEST_F(Qv32Program, ReadsStandardInputAndWritesAnOutputFile)
{
    const ProgramRun run = Qv32({"-o", "out.c", "-"}, "flatten", kMessy);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile("out.c"), kFlat);
    // Removed first, or ExpectNoTemporaryFile would count it as a leftover.
    fs::remove("out.c");
    ExpectNoTemporaryFile();
}

TEST_F(Qv32Program, InPlaceRewritesTheFileAndKeepsItsPermissions)
{
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
    // rewrite that replaced the file without carrying its mode over would show.
    fs::permissions("file.c", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const ProgramRun run = Qv32({"-i", "file.c"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile("file.c"), kFlat);
    // The mask keeps the nine owner, group and other bits, which are all this test compares.
    EXPECT_EQ(fs::status("file.c").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ExpectNoTemporaryFile();
}

// A crash and a missing output give the same warning, since in both cases there is no output file
// to open. An empty output can be opened and gets its own. The rounds share one file.c, so each
// must leave it as kMessy for the next.
TEST_F(Qv32Program, InPlaceLeavesTheFileUntouchedOnEveryFailure)
{
    const struct {
        const char *fixture;
        const char *warning;
    } failures[] = {
        {"missing-output", "qv32: warning: Unable to open WINDENT.EXE output file. \n"},
        {"crash", "qv32: warning: Unable to open WINDENT.EXE output file. \n"},
        {"empty", "qv32: warning: WINDENT.EXE produced an empty output file. \n"},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.fixture);
        const ProgramRun run = Qv32({"-i", "file.c"}, failure.fixture);
        // Status 1 means the run was made but the text was not replaced; 2 is kept for what is
        // refused, as the next test shows.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(failure.warning), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile("file.c"), kMessy);
        ExpectNoTemporaryFile();
    }
    // Done after the loop because the rounds above need the formatter. With none installed the
    // command ends as it does for a missing output.
    fs::remove(folder / "windent.exe");
    const ProgramRun run = Qv32({"-i", "file.c"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Unable to open WINDENT.EXE output file. "), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile("file.c"), kMessy);
    ExpectNoTemporaryFile();
}

// Each row gives the arguments and a part of the message they must draw. The rows cover the
// command line, the input file, the module file and what the module declares. In the timeout rows
// "1e3" shows that exponents are refused, and "-1" that a value starting with a dash is still read
// as the option's value.
TEST_F(Qv32Program, RefusesWhatItCannotUseWithStatusTwo)
{
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{}, "qv32: no FILE given"},
        {{"a", "b"}, "qv32: more than one FILE given"},
        {{"--frobnicate", "file.c"}, "qv32: unknown option --frobnicate"},
        {{"-i", "-o", "x", "file.c"}, "qv32: -i and -o cannot be used together"},
        {{"-i", "-"}, "qv32: -i needs a file"},
        {{"--select", "3", "file.c"}, "qv32: --select needs two byte offsets"},
        {{"--timeout", "0", "file.c"}, "qv32: --timeout needs a number of seconds above 0, not '0'"},
        {{"--timeout", "1e3", "file.c"}, "qv32: --timeout needs a number of seconds above 0, not '1e3'"},
        {{"--timeout", "-1", "file.c"}, "qv32: --timeout needs a number of seconds above 0, not '-1'"},
        {{"missing.c"}, "qv32: missing.c: cannot read: No such file or directory"},
        {{"--module", "nowhere.so", "file.c"}, "qv32: nowhere.so: no such module file"},
        {{"--module", "file.c", "file.c"}, "qv32: file.c: not a loadable module: "},
        {{"--module", QV_FIXTURE_NO_HOOK, "file.c"}, "the module has no _init export"},
        {{"--module", QV_FIXTURE_BAD_DECLARATION, "file.c"},
         "declaration \"QVIndent(void)\" is not understood (expected \"int NAME\")"},
        {{"--module", QV_FIXTURE_MISSING_EXPORT, "file.c"}, "declaration \"int Missing\" names no export of the module"},
        {{"--command", "Nope", "file.c"}, "the module declared no command named Nope"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramRun run = Qv32(c.args);
        EXPECT_EQ(run.status, 2);
        // Searched for rather than compared, because some rows hold only the middle or the start
        // of the line, such as the one that stops before the loader's own reason.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refusal must come before any output and before file.c is touched; the fixture is in
        // "flatten" mode, so a run that went ahead would print text here.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadFile("file.c"), kMessy);
    }
}

TEST_F(Qv32Program, ReportsAModuleThatMisusesTheHost)
{
    const ProgramRun run = Qv32({"--module", QV_FIXTURE_MISBEHAVING, "file.c"});
    // Misuse by the module is reported as warnings and does not change the exit status.
    EXPECT_EQ(run.status, 0);
    for (const char *fault : {"StrFree released a string twice",
                              "MsgWarning was given a string after StrAppend consumed it",
                              "1 host string(s) left unreleased", "1 file handle(s) left open",
                              "the focus was not given back to the frame window"}) {
        // The prefix and the newline pin the whole line, so the counts in "1 host string(s)" and
        // "1 file handle(s)" must be exact. The order of the lines is left open.
        EXPECT_NE(run.err.find(std::string("qv32: warning: the module misused the host: ") + fault + "\n"),
                  std::string::npos)
            << fault << "\n" << run.err;
    }
}

TEST_F(Qv32Program, AnswersHelpAndVersion)
{
    // Both options must work without a FILE, though an empty command line is refused with status
    // 2.
    const ProgramRun help = Qv32({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix without
    // searching the rest.
    EXPECT_EQ(help.out.rfind("Usage: qv32 ", 0), 0u) << help.out;
    const ProgramRun version = Qv32({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("qv32 ", 0), 0u) << version.out;
}

} // namespace
