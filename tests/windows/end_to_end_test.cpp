// QV32.exe, QVINDENT.dll and windent.exe installed together in one folder,
// run from a user's folder that holds the file, through the system's own
// command interpreter.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "installed_files.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

// The CRLF pair below holds the same code with the other line end. Each tidy text keeps the line
// ends of its messy partner, so the exact comparison also fails if a run converts them.
const char kMessyLf[] = "int f(int a)\n{\nif (a)\nreturn 1;\n      return 0;\n}\n";
const char kTidyLf[] = "int f(int a)\n{\n    if (a)\n        return 1;\n    return 0;\n}\n";
const char kMessyCrlf[] = "int f(int a)\r\n{\r\nif (a)\r\nreturn 1;\r\n      return 0;\r\n}\r\n";
const char kTidyCrlf[] = "int f(int a)\r\n{\r\n    if (a)\r\n        return 1;\r\n    return 0;\r\n}\r\n";
const char kOpenWarning[] = "qv32: warning: Unable to open WINDENT.EXE output file. ";
const char kEmptyWarning[] = "qv32: warning: WINDENT.EXE produced an empty output file. ";

enum class Formatter { Real, Missing, EmptyOutput };

struct Case {
    const char *name;
    const char *installFolder;  // under the system drive's root
    Formatter formatter;
    const char *text;
    // Puts a file under the temporary output's name before the run. It must neither be taken for a
    // fresh result nor remain afterwards.
    bool staleOutput;
    bool plantedInterpreter;    // a CMD.EXE in the user's folder
    int status;
    // The whole of file.c after the run. In the cases with status 1 it equals text, since a failed
    // run must leave the file alone.
    const char *expected;
    const char *warning;        // null: no warning at all
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

const Case kCases[] = {
    {"SucceedsOnLf", "qvtest-ed", Formatter::Real, kMessyLf, false, false, 0, kTidyLf, nullptr},
    {"SucceedsOnCrlf", "qvtest-ed", Formatter::Real, kMessyCrlf, false, false, 0, kTidyCrlf, nullptr},
    {"SucceedsFromProgramFiles", "Program Files (x86)\\QV Editor", Formatter::Real, kMessyLf, false, false, 0,
     kTidyLf, nullptr},
    {"IgnoresAnInterpreterPlantedInTheUsersFolder", "Program Files (x86)\\QV Editor", Formatter::Real, kMessyLf,
     false, true, 0, kTidyLf, nullptr},
    {"FormatterMissing", "Program Files (x86)\\QV Editor", Formatter::Missing, kMessyLf, false, false, 1, kMessyLf,
     kOpenWarning},
    {"EmptyOutput", "qvtest-ed", Formatter::EmptyOutput, kMessyCrlf, false, false, 1, kMessyCrlf, kEmptyWarning},
    {"StaleOutputWithFormatterMissing", "qvtest-ed", Formatter::Missing, kMessyLf, true, false, 1, kMessyLf,
     kOpenWarning},
};

class Installed : public testing::TestWithParam<Case> {
protected:
    void TearDown() override
    {
        // The error code keeps a failed clean-up from throwing. An empty path means the test body
        // never chose a folder.
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }
    Scratch user;
    fs::path folder;
};

TEST_P(Installed, ReindentsOrLeavesTheFileAsItWas)
{
    const Case &c = GetParam();
    char drive[MAX_PATH];
    GetSystemDirectoryA(drive, MAX_PATH);
    // The first three characters of the system directory are the drive's root: C:\Windows\system32
    // gives C:\.
    folder = fs::path(std::string(drive, 3)) / c.installFolder;
    // Whatever stands at this path is deleted, here and in TearDown, so installFolder must name a
    // folder that belongs to the tests alone, not a shared parent such as Program Files (x86)
    // itself.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(BuiltFile("QV32.exe"), folder / "QV32.exe");
    fs::copy_file(BuiltFile("QVINDENT.dll"), folder / "QVINDENT.dll");
    if (c.formatter == Formatter::Real)
        fs::copy_file(BuiltFile("windent.exe"), folder / "windent.exe");
    if (c.formatter == Formatter::EmptyOutput)
        fs::copy_file(BuiltFile("windent_fixture.exe"), folder / "windent.exe");
    // The run starts in this folder, so a search that looked in the current directory first would
    // find this program in place of the system's interpreter.
    if (c.plantedInterpreter)
        fs::copy_file(BuiltFile("windent_fixture.exe"), user.Path() / "CMD.EXE");
    if (c.staleOutput)
        WriteFile(user.Path() / "a0x2y4z6.222", "stale output\n");
    WriteFile(user.Path() / "file.c", c.text);

    const WindowsRun run = RunWindowsProgram("\"" + (folder / "QV32.exe").string() + "\" -i file.c", user.Path(),
                                             {{"WINDENT_FIXTURE", "empty"}});

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(ReadFile(user.Path() / "file.c"), c.expected);
    // The frame window was made and got the focus back: QV32 warns otherwise.
    std::string warnings;
    // Collects each message from its "qv32: " prefix up to the line end, so "qv32: warning: X\r\n"
    // adds "qv32: warning: X|". The exact comparison below then also fails on an extra or repeated
    // message.
    for (size_t at = run.err.find("qv32: "); at != std::string::npos; at = run.err.find("qv32: ", at + 1))
        warnings += run.err.substr(at, run.err.find_first_of("\r\n", at) - at) + "|";
    EXPECT_EQ(warnings, c.warning ? std::string(c.warning) + "|" : std::string()) << run.err;
    std::set<std::string> left = user.Files();
    // Erasing a name that is absent does nothing, so the same lines serve cases with and without a
    // planted CMD.EXE.
    left.erase("file.c");
    left.erase("CMD.EXE");
    EXPECT_EQ(left, std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Windows, Installed, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

} // namespace
