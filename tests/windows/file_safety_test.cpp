// QV32.exe and windent.exe under Wine with the user's files in unlucky
// arrangements: a file under a temporary file's name in any case, read-only
// files, leftovers of earlier versions, several runs at once in one folder.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "installed_files.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

// These are 39 bytes, counting each \r\n as two: 14 + 3 + 8 + 11 + 3. The cursor case below
// expects that number in its message, so a change here must be carried over there.
const char kMessy[] = "int f(int a)\r\n{\r\nif (a)\r\nreturn 1;\r\n}\r\n";
const char kTidy[] = "int f(int a)\r\n{\r\n    if (a)\r\n        return 1;\r\n}\r\n";
const char kOther[] = "a file of the user's\r\n";

void MakeReadOnly(const char *name) { SetFileAttributesA(name, FILE_ATTRIBUTE_READONLY); }

// One run of QV32.exe. The test writes file.c, calls setUp, runs the program with arguments, then
// compares status and message and calls check last. The lambdas use bare file names, so they
// depend on the test process's current directory being the user's folder.
struct Case {
    const char *name;
    std::function<void()> setUp;
    std::string arguments;
    int status;
    const char *message;  // found in stderr; null: nothing from qv32 there
    std::function<void()> check;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// In this table status 2 goes with arguments that are refused (a temporary file's name, a cursor
// out of range), 3 with a read-only target and 0 with success.
const Case kCases[] = {
    {"RefusesAFileNamedAsATemporaryInAnyCase", [] { WriteFile("A0X2Y4Z6.222", kMessy); }, "-i A0X2Y4Z6.222", 2,
     "A0X2Y4Z6.222 is the command's temporary file ", [] { EXPECT_EQ(ReadFile("A0X2Y4Z6.222"), kMessy); }},
    {"RefusesTheInputTemporary", [] { WriteFile("a0x2y4z6.111", kMessy); }, "-i a0x2y4z6.111", 2,
     "a0x2y4z6.111 is the command's temporary file ", [] { EXPECT_EQ(ReadFile("a0x2y4z6.111"), kMessy); }},
    {"RefusesAReadOnlyFile", [] { MakeReadOnly("file.c"); }, "-i file.c", 3, "qv32: file.c is read-only",
     [] { EXPECT_EQ(ReadFile("file.c"), kMessy); }},
    {"RefusesAReadOnlyOutput",
     [] {
         // The contents go in first, because a read-only file can no longer be opened for writing.
         WriteFile("out.c", kOther);
         MakeReadOnly("out.c");
     },
     "-o out.c file.c", 3, "qv32: out.c is read-only", [] { EXPECT_EQ(ReadFile("out.c"), kOther); }},
    {"IsNotBlockedByWhatEarlierVersionsLeft", [] { WriteFile("file.c.qv32-new", kOther); }, "-i file.c", 0, nullptr,
     [] {
         // The leftover must keep its contents as well as its name. The file list compared in the
         // test body would show only that the name is still there.
         EXPECT_EQ(ReadFile("file.c"), kTidy);
         EXPECT_EQ(ReadFile("file.c.qv32-new"), kOther);
     }},
    {"ReplacesAnOutputWhole", [] { WriteFile("out.c", std::string(100000, 'x')); }, "-o out.c file.c", 0, nullptr,
     [] { EXPECT_EQ(ReadFile("out.c"), kTidy); }},
    {"KeepsEveryHardLink", [] { CreateHardLinkA("other-name.c", "file.c", nullptr); }, "-i file.c", 0, nullptr,
     [] {
         // Both names must show the new text. If a new file were renamed over file.c, other-name.c
         // would still lead to the old data and hold the messy text.
         EXPECT_EQ(ReadFile("file.c"), kTidy);
         EXPECT_EQ(ReadFile("other-name.c"), kTidy);
     }},
    {"RefusesACursorOutsideTheBuffer", [] {}, "--cursor 999 -i file.c", 2,
     "qv32: --cursor 999 is outside the buffer, which holds 39 bytes", [] {}},
};

// Installs the three real programs afresh for each test and removes them afterwards, while the
// user's files live in a separate scratch folder. It takes no parameter, so that the TEST_F tests
// can use it directly.
class Installed : public testing::Test {
protected:
    void SetUp() override
    {
        char drive[MAX_PATH];
        GetSystemDirectoryA(drive, MAX_PATH);
        folder = fs::path(std::string(drive, 3)) / "qvtest-safety";
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char *name : {"QV32.exe", "QVINDENT.dll", "windent.exe"})
            fs::copy_file(BuiltFile(name), folder / name);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Some tests leave read-only files, which Windows refuses to delete. The attribute is
        // cleared here, while the scratch folder's object still exists, since members are
        // destroyed only after TearDown.
        for (const auto &entry : fs::directory_iterator(user.Path(), ignored))
            SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(folder, ignored);
    }
    // The trailing space lets callers append arguments directly.
    std::string Qv32() const { return "\"" + (folder / "QV32.exe").string() + "\" "; }
    std::string Windent() const { return "\"" + (folder / "windent.exe").string() + "\" "; }
    // What the user's folder holds besides the named files.
    std::set<std::string> LeftBesides(std::set<std::string> expected) const
    {
        std::set<std::string> left = user.Files();
        for (const std::string &name : expected)
            left.erase(name);
        return left;
    }
    Scratch user;
    fs::path folder;
};

// Adds the case parameter on top of the shared set-up, for the table-driven test only.
class QV32Safety : public Installed, public testing::WithParamInterface<Case> {};

TEST_P(QV32Safety, LeavesTheUsersFilesAsTheyWereOrCorrectlyReplaced)
{
    const Case &c = GetParam();
    // Must come before setUp, since some cases make this file read-only or link a second name to
    // it.
    WriteFile(user.Path() / "file.c", kMessy);
    // The list is taken after setUp, so files that a case plants count as the user's own and must
    // still be there after the run.
    const std::set<std::string> before = [&] {
        c.setUp();
        return user.Files();
    }();
    const WindowsRun run = RunWindowsProgram(Qv32() + c.arguments, user.Path());
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message) {
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.err.find("qv32: "), std::string::npos) << run.err;
    }
    // Holds for every refusal, including those where file.c is only the input and the case's own
    // check looks at another file.
    if (c.status != 0) {
        EXPECT_EQ(ReadFile(user.Path() / "file.c"), kMessy);
    }
    c.check();
    std::set<std::string> after = user.Files();
    // out.c is the output some cases ask for, so it is dropped from both lists. Any other name
    // that appears or vanishes is a failure.
    after.erase("out.c");
    std::set<std::string> expected = before;
    expected.erase("out.c");
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, QV32Safety, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

TEST_F(Installed, WindentNamesTheReasonAndRefusesAReadOnlyOutput)
{
    WriteFile(user.Path() / "file.c", kMessy);
    fs::create_directory(user.Path() / "folder");
    const WindowsRun folderRun = RunWindowsProgram(Windent() + "folder out.c", user.Path());
    EXPECT_EQ(folderRun.status, 1);
    EXPECT_NE(folderRun.err.find("windent: folder: cannot read: Is a directory"), std::string::npos) << folderRun.err;
    MakeReadOnly((user.Path() / "file.c").string().c_str());
    // The file is input and output at once, so its unchanged text below shows that the refusal
    // came before anything was written.
    const WindowsRun readOnly = RunWindowsProgram(Windent() + "file.c file.c", user.Path());
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_NE(readOnly.err.find("windent: file.c is read-only"), std::string::npos) << readOnly.err;
    EXPECT_EQ(ReadFile(user.Path() / "file.c"), kMessy);
    // Also covers the first run: a failed read must not leave an out.c behind.
    EXPECT_EQ(LeftBesides({"file.c"}), std::set<std::string>{});
}

TEST_F(Installed, WindentWritesADeviceDirectly)
{
    WriteFile(user.Path() / "file.c", kMessy);
    // NUL is a device and not a file in the folder, so success here means status 0, nothing on
    // stderr and no new file, temporary or otherwise.
    const WindowsRun run = RunWindowsProgram(Windent() + "file.c NUL", user.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(LeftBesides({"file.c"}), std::set<std::string>{});
}

// Text that differs from file to file, long enough for runs to overlap.
std::string Text(int file, int round)
{
    std::string text;
    // Whole functions are added until the size is reached: at least 524288 bytes for file 0 and
    // 525285 for file 1. The file and round numbers in each function name make text from another
    // run or round recognisable.
    for (int line = 0; text.size() < (512u << 10) + static_cast<size_t>(file) * 997; ++line)
        text += "int f" + std::to_string(file) + "_" + std::to_string(round) + "_" + std::to_string(line) +
                "(void)\r\n{\r\nreturn 0;\r\n}\r\n";
    return text;
}

// Predicts the formatter's result for what Text builds, and for nothing more general: a line that
// starts with "return" gets four spaces and the others are copied. Each line, the last included,
// must end in \n, because the loop moves on from the position of that character.
std::string Tidy(const std::string &text)
{
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start + 1);
        out += (line.rfind("return", 0) == 0 ? "    " : "") + line;
        start = end + 1;
    }
    return out;
}

TEST_F(Installed, RunsInOneFolderTakeTurnsAndEveryFileComesOutRight)
{
    const int kRuns = 4;
    const int kRounds = 2;
    // The logs stay out of the user's folder, where they would be counted as leftovers.
    const fs::path logs = fs::temp_directory_path() / ("qv-logs-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(logs);
    // The second round writes new text under the same names, so anything carried over from the
    // first would show as a wrong result.
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> texts;
        std::vector<void *> runs;
        for (int i = 0; i < kRuns; ++i) {
            texts.push_back(Text(i, round));
            WriteFile(user.Path() / ("file" + std::to_string(i) + ".c"), texts.back());
        }
        // All runs are started before the first wait; waiting inside this loop would run them one
        // after another and test nothing about sharing the folder.
        for (int i = 0; i < kRuns; ++i)
            runs.push_back(StartWindowsProgram(Qv32() + "-i file" + std::to_string(i) + ".c", user.Path(),
                                               logs / ("run" + std::to_string(i))));
        std::set<std::string> files;
        for (int i = 0; i < kRuns; ++i) {
            const std::string name = "file" + std::to_string(i) + ".c";
            SCOPED_TRACE(name);
            files.insert(name);
            // A program that could not be started gives -1 here and fails as well.
            EXPECT_EQ(WaitForWindowsProgram(runs[i]), 0) << ReadFile(logs / ("run" + std::to_string(i) + ".err"));
            // Compared inside EXPECT_TRUE so that a failure does not print two texts of half a
            // megabyte.
            EXPECT_TRUE(ReadFile(user.Path() / name) == Tidy(texts[i]))
                << "the file holds another text, a mixture, or a part";
        }
        // Checked only after every run has ended, as a run still at work may rightly have
        // temporary files in the folder.
        EXPECT_EQ(LeftBesides(files), std::set<std::string>{});
    }
    std::error_code ignored;
    fs::remove_all(logs, ignored);
}

} // namespace

namespace {

TEST_F(Installed, TimeoutEndsAHangingFormatterAndLeavesTheFileAsItWas)
{
    // copy_file fails if the target exists, so the real formatter is removed before the fixture
    // takes its name.
    fs::remove(folder / "windent.exe");
    fs::copy_file(BuiltFile("windent_fixture.exe"), folder / "windent.exe");
    WriteFile(user.Path() / "file.c", kMessy);
    const auto started = GetTickCount64();
    const WindowsRun run =
        RunWindowsProgram(Qv32() + "--timeout 2 -i file.c", user.Path(), {{"WINDENT_FIXTURE", "hang"}});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("ran longer than 2 s (--timeout) and was stopped"), std::string::npos) << run.err;
    // The limit is 60000 ms against a timeout of 2 s, which leaves a slow machine ample room.
    EXPECT_LT(GetTickCount64() - started, 60000u) << "the formatter was not ended";
    EXPECT_EQ(ReadFile(user.Path() / "file.c"), kMessy);
    EXPECT_EQ(LeftBesides({"file.c"}), std::set<std::string>{});
}

} // namespace
