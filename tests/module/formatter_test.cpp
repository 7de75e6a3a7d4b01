// The formatter's command line for host directories that an unquoted path
// would break: spaces, parentheses, and the interpreter's special characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formatter.h"
#include "host_api.h"
#include "recording_host.h"

namespace {

// One host folder, ending in its separator, and the full line SysExec must be given for it.
struct DirectoryCase {
    const char *directory;
    const char *interpreterCommand;
};

// The inner quotes hold the path together. The outer pair is for cmd.exe, which strips the first
// and last quote after /c here, so C:\A&B\windent.exe is left in its own quotes and the & stays
// plain text.
const DirectoryCase kDirectories[] = {
    {R"(C:\ED\)", R"(CMD.EXE  /c ""C:\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222")"},
    {R"(C:\Program Files\ED\)",
     R"(CMD.EXE  /c ""C:\Program Files\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222")"},
    {R"(C:\Program Files (x86)\QV Editor\)",
     R"(CMD.EXE  /c ""C:\Program Files (x86)\QV Editor\windent.exe" a0x2y4z6.111 a0x2y4z6.222")"},
    {R"(C:\A&B\)", R"(CMD.EXE  /c ""C:\A&B\windent.exe" a0x2y4z6.111 a0x2y4z6.222")"},
    {R"(C:\x^y\)", R"(CMD.EXE  /c ""C:\x^y\windent.exe" a0x2y4z6.111 a0x2y4z6.222")"},
    {"/opt/qv editor/", R"(CMD.EXE  /c ""/opt/qv editor/windent.exe" a0x2y4z6.111 a0x2y4z6.222")"},
};

TEST(FormatterCommand, QuotesThePathAndTheWholeCommandForTheInterpreter)
{
    for (const DirectoryCase &c : kDirectories) {
        SCOPED_TRACE(c.directory);
        recording::Script script;
        script.programDirectory = c.directory;
        script.programPath = std::string(c.directory) + "QV32.exe";
        recording::Reset(script);

        // The path's string is used up in building the command, which leaves one live string for
        // the test to free.
        char *command = AppendFormatterFiles(BuildFormatterPath());
        RunFormatter(command);

        const auto &calls = recording::Calls();
        // The recorder writes inner quotes unescaped, so the expected call is made by plain
        // joining.
        const std::string exec = std::string("SysExec(\"") + c.interpreterCommand + "\", 0, 6)";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), exec), 1);
        // The command is still the caller's after the run.
        EXPECT_EQ(recording::LiveStrings(), 1);
        StrFree(command);
        EXPECT_EQ(recording::LiveStrings(), 0);
        EXPECT_EQ(recording::StringFaults(), std::vector<std::string>{});
    }
}

TEST(FormatterCommand, RunGivesSysExecResultAndEndsTheWaitWhateverItIs)
{
    // -1 is the result for an interpreter that could not run; even then the wait must end.
    for (int status : {-1, 0, 1, 255}) {
        SCOPED_TRACE(status);
        recording::Script script;
        script.sysExecResult = status;
        recording::Reset(script);

        EXPECT_EQ(RunFormatter("x"), status);

        const auto &calls = recording::Calls();
        // Stops the test here on a short list, as front() and the index size() - 2 need the
        // entries.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front(), "SysWaitStart()");
        EXPECT_EQ(calls[calls.size() - 2], "SysWaitEnd()");
        // rfind from position 0 can match only at the start, so this is a prefix test that leaves
        // the freed text open.
        EXPECT_EQ(calls.back().rfind("StrFree(", 0), 0u);
        EXPECT_EQ(recording::LiveStrings(), 0);
    }
}

} // namespace
