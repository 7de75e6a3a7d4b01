// The user's files under every unlucky or hostile arrangement: each case
// ends with the files byte for byte as they were or correctly replaced, the
// right exit status, and a message that names the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "installed_qv32.h"

namespace fs = std::filesystem;

namespace {

// Runs the installed qv32 and the windent formatter as separate programs on small files, then
// compares exit status, stderr, contents, modes and the names left in the folder. Each table entry
// carries its own set-up and check as functions, because the table exists before the test has made
// the folder they act in. File names are relative, so the fixture object has to be constructed
// before a file is written. Pipes, an oversized file and odd install folders need steps of their
// own and have separate tests.
const char kMessy[] = "int f() {\n      return 1;\n}\n";
// What qv32 leaves in these tests: the leading blanks are gone and nothing is indented. windent
// itself indents by four, which is kFour below.
const char kFlat[] = "int f() {\nreturn 1;\n}\n";
const char kOther[] = "a file of the user's\n";

const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

// setUp runs once file.c has been written, so it can change, link or remove it; check runs after
// the program has ended. files leaves out file.c, which the test adds itself.
struct Case {
    const char *name;
    std::function<void()> setUp;
    std::vector<std::string> args;
    int status;
    const char *message;   // found in stderr; null: stderr is empty
    std::function<void()> check;
    std::set<std::string> files;  // all that the user's folder holds afterwards
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// The cursor and selection cases depend on the length of kMessy: 10 + 16 + 2 = 28 bytes. Position
// 28, just past the last byte, is accepted and 29 is refused, so a change to that text has to
// change these numbers and messages too.
const Case kCases[] = {
    {"RefusesAFileNamedAsTheInputTemporary", [] { WriteFile("a0x2y4z6.111", kMessy); }, {"-i", "a0x2y4z6.111"}, 2,
     "a0x2y4z6.111 is the command's temporary file ",
     [] { EXPECT_EQ(ReadFile("a0x2y4z6.111"), kMessy); }, {"a0x2y4z6.111"}},
    {"RefusesAFileNamedAsTheOutputTemporary", [] { WriteFile("a0x2y4z6.222", kMessy); }, {"-i", "a0x2y4z6.222"}, 2,
     "/a0x2y4z6.222, which the command overwrites and deletes",
     [] { EXPECT_EQ(ReadFile("a0x2y4z6.222"), kMessy); }, {"a0x2y4z6.222"}},
    {"RefusesATemporaryReachedThroughAnotherPath",
     [] {
         WriteFile("a0x2y4z6.222", kMessy);
         // sub has to exist for sub/.. to resolve. The argument then differs from the temporary
         // file's name as text but reaches the same file.
         fs::create_directory("sub");
     },
     {"sub/../a0x2y4z6.222"}, 2, "sub/../a0x2y4z6.222 is the command's temporary file ",
     [] { EXPECT_EQ(ReadFile("a0x2y4z6.222"), kMessy); }, {"a0x2y4z6.222", "sub"}},
    {"RefusesATemporaryAsTheOutput", [] { WriteFile("a0x2y4z6.111", kOther); }, {"-o", "a0x2y4z6.111", "file.c"}, 2,
     "a0x2y4z6.111 is the command's temporary file ",
     [] { EXPECT_EQ(ReadFile("a0x2y4z6.111"), kOther); }, {"a0x2y4z6.111"}},
    {"NeverWritesThroughALinkPlantedUnderATemporaryName",
     [] {
         WriteFile("precious.txt", kOther);
         // A write that followed either link would end up in precious.txt. Neither link is in the
         // expected files, so both have to be gone after the run.
         fs::create_symlink("precious.txt", "a0x2y4z6.111");
         fs::create_symlink("precious.txt", "a0x2y4z6.222");
     },
     {"-i", "file.c"}, 0, nullptr,
     [] {
         EXPECT_EQ(ReadFile("precious.txt"), kOther);
         EXPECT_EQ(ReadFile("file.c"), kFlat);
     },
     {"precious.txt"}},
    {"FollowsALinkAndReplacesItsTarget",
     [] {
         fs::create_directory("real");
         WriteFile("real/file.c", kMessy);
         fs::remove("file.c");
         fs::create_symlink("real/file.c", "file.c");
     },
     {"-i", "file.c"}, 0, nullptr,
     [] {
         // Renaming a new file over file.c would put a plain file in place of the link and leave
         // the old text in real/file.c; these two checks catch both.
         EXPECT_TRUE(fs::is_symlink("file.c"));
         EXPECT_EQ(ReadFile("real/file.c"), kFlat);
     },
     {"real"}},
    {"KeepsEveryHardLink", [] { fs::create_hard_link("file.c", "other-name.c"); }, {"-i", "file.c"}, 0, nullptr,
     [] {
         // Both names belong to one inode, so the new text has to be written into it. A new file
         // renamed over file.c would leave the old text here and a link count of 1.
         EXPECT_EQ(ReadFile("other-name.c"), kFlat);
         EXPECT_EQ(fs::hard_link_count("file.c"), 2u);
     },
     {"other-name.c"}},
    {"KeepsTheMode", [] { fs::permissions("file.c", fs::perms::owner_read | fs::perms::owner_write); },
     {"-i", "file.c"}, 0, nullptr,
     [] { EXPECT_EQ(fs::status("file.c").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write); },
     {}},
    {"RefusesAReadOnlyFileBeforeRunning", [] { fs::permissions("file.c", kReadOnly); }, {"-i", "file.c"}, 3,
     "qv32: file.c is read-only; it was left as it was", [] {}, {}},
    {"RefusesAReadOnlyOutput",
     [] {
         WriteFile("out.c", kOther);
         fs::permissions("out.c", kReadOnly);
     },
     {"-o", "out.c", "file.c"}, 3, "qv32: out.c is read-only",
     [] { EXPECT_EQ(ReadFile("out.c"), kOther); }, {"out.c"}},
    {"ReplacesAnOutputWholeKeepingItsMode",
     [] {
         // Far longer than the 22 bytes of kFlat, so an output written over without being cut to
         // length would still end in x.
         WriteFile("out.c", std::string(100000, 'x'));
         fs::permissions("out.c", fs::perms::owner_read | fs::perms::owner_write);
     },
     {"-o", "out.c", "file.c"}, 0, nullptr,
     [] {
         EXPECT_EQ(ReadFile("out.c"), kFlat);
         EXPECT_EQ(fs::status("out.c").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
     },
     {"out.c"}},
    {"NamesAnOutputItCannotWriteWithStatusThree", [] {}, {"-o", "no/such/out.c", "file.c"}, 3,
     "qv32: no/such/out.c: cannot write: No such file or directory; no/such/out.c left as it was", [] {}, {}},
    {"NamesAnOutputThatIsAFolder", [] { fs::create_directory("out"); }, {"-o", "out", "file.c"}, 3,
     "qv32: out: cannot write: Is a directory", [] { EXPECT_TRUE(fs::is_empty("out")); }, {"out"}},
    {"RefusesACursorOutsideTheBuffer", [] {}, {"--cursor", "29", "-i", "file.c"}, 2,
     "qv32: --cursor 29 is outside the buffer, which holds 28 bytes", [] {}, {}},
    {"RefusesASelectionOutsideTheBuffer", [] {}, {"--select", "3:100", "-i", "file.c"}, 2,
     "qv32: --select 3:100 is outside the buffer, which holds 28 bytes", [] {}, {}},
    {"AcceptsACursorAtTheEnd", [] {}, {"--cursor", "28", "-i", "file.c"}, 0, nullptr,
     [] { EXPECT_EQ(ReadFile("file.c"), kFlat); }, {}},
    {"IgnoresWhatEarlierVersionsLeftBeside",
     [] { WriteFile("file.c.qv32-new", kOther); }, {"-i", "file.c"}, 0, nullptr,
     [] {
         EXPECT_EQ(ReadFile("file.c"), kFlat);
         EXPECT_EQ(ReadFile("file.c.qv32-new"), kOther);
     },
     {"file.c.qv32-new"}},
};

class FileSafety : public testing::TestWithParam<Case> {};

TEST_P(FileSafety, LeavesTheUsersFilesAsTheyWereOrCorrectlyReplaced)
{
    const Case &c = GetParam();
    InstalledQv32 qv32;
    WriteFile("file.c", kMessy);
    c.setUp();
    const ProgramRun run = qv32.Run(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message) {
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.err, "");
    }
    if (c.status != 0 && fs::exists("file.c") && !fs::is_symlink("file.c")) {
        EXPECT_EQ(ReadFile("file.c"), kMessy);
    }
    c.check();
    std::set<std::string> expected = c.files;
    expected.insert("file.c");
    EXPECT_EQ(qv32.LeftBesides(expected), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, FileSafety, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

TEST(FileSafetyOfTheInstallFolder, RefusesAFolderNoWindowsPathCouldHold)
{
    // In the first name the quote would end the quoted path on an interpreter line, and & would
    // then separate commands, so that touch PWNED ran by itself. A file made that way would show
    // up in the last check, which allows only file.c.
    for (const char *name : {"a\"&touch PWNED&\"b", "x|y", "what?", "tab\there"}) {
        SCOPED_TRACE(name);
        InstalledQv32 qv32(name);
        WriteFile("file.c", kMessy);
        const ProgramRun run = qv32.Run({"-i", "file.c"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("which no Windows path can hold; install qv32 in another folder"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(qv32.Folder().string()), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile("file.c"), kMessy);
        EXPECT_EQ(qv32.LeftBesides({"file.c"}), std::set<std::string>{});
    }
}

TEST(FileSafetyOfTheOutput, WritesAFifoDirectly)
{
    InstalledQv32 qv32;
    WriteFile("file.c", kMessy);
    // Asserted before the thread starts: a failed ASSERT returns from the test, and destroying a
    // std::thread that was not joined ends the whole process.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    std::string received;
    // Opening a pipe for writing waits for a reader, so the reader has to be started before the
    // program is run. The join comes before received is compared, since until then the thread may
    // still be filling it.
    std::thread reader([&] { received = ReadFile("pipe"); });
    const ProgramRun run = qv32.Run({"-o", "pipe", "file.c"});
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received, kFlat);
    // Replacing the output by renaming would have turned the pipe into a regular file.
    EXPECT_TRUE(fs::is_fifo("pipe"));
}

TEST(FileSafetyOfTheInput, ReportsAFileTooLargeToHold)
{
    InstalledQv32 qv32;
    {
        std::ofstream sparse("huge.c");
    }
    std::error_code failed;
    // 1 << 42 is 4 TiB. The file is extended without writing data, so it takes hardly any disk
    // space where holes are supported; where the size is refused, the error code leads to a skip
    // instead of an exception.
    fs::resize_file("huge.c", 1ULL << 42, failed);
    if (failed)
        GTEST_SKIP() << failed.message();
    const ProgramRun run = qv32.Run({"-i", "huge.c"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "qv32: huge.c: cannot read: the file is too large to hold in memory\n");
    EXPECT_EQ(qv32.LeftBesides({"huge.c"}), std::set<std::string>{});
}

// windent is the other program that writes the user's files.
struct WindentCase {
    const char *name;
    std::function<void()> setUp;
    const char *output;
    int status;
    const char *message;
    std::function<void()> check;
};

void PrintTo(const WindentCase &c, std::ostream *os) { *os << c.name; }

const char kFour[] = "int f() {\n    return 1;\n}\n";

const WindentCase kWindentCases[] = {
    {"KeepsTheModeOfAFileReindentedInPlace", [] { fs::permissions("file.c", fs::perms::owner_read | fs::perms::owner_write); },
     "file.c", 0, nullptr,
     [] {
         EXPECT_EQ(ReadFile("file.c"), kFour);
         EXPECT_EQ(fs::status("file.c").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
     }},
    {"RefusesAReadOnlyOutput", [] { fs::permissions("file.c", kReadOnly); }, "file.c", 1,
     "windent: file.c is read-only\n", [] { EXPECT_EQ(ReadFile("file.c"), kMessy); }},
    {"ReplacesTheTargetOfALinkedOutput",
     [] {
         WriteFile("target.c", kOther);
         fs::create_symlink("target.c", "link.c");
     },
     "link.c", 0, nullptr,
     [] {
         EXPECT_TRUE(fs::is_symlink("link.c"));
         EXPECT_EQ(ReadFile("target.c"), kFour);
     }},
};

class WindentFileSafety : public testing::TestWithParam<WindentCase> {};

TEST_P(WindentFileSafety, WritesItsOutputWholeKeepingWhatItIs)
{
    const WindentCase &c = GetParam();
    Scratch scratch;
    WriteFile("file.c", kMessy);
    c.setUp();
    const std::set<std::string> before = scratch.Files();
    const ProgramRun run = RunProgram({QV_WINDENT_PROGRAM, "file.c", c.output});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.message ? c.message : "");
    c.check();
    std::set<std::string> after = scratch.Files();
    // The output may be new or may have been there before, so its name is taken out of both sets.
    // The other names must match: a leftover temporary file makes after larger, a lost input makes
    // it smaller.
    after.erase(c.output);
    std::set<std::string> expected = before;
    expected.erase(c.output);
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindentFileSafety, testing::ValuesIn(kWindentCases),
                         [](const testing::TestParamInfo<WindentCase> &info) { return info.param.name; });

TEST(WindentFileSafetyOfAFifo, WritesItDirectly)
{
    Scratch scratch;
    WriteFile("file.c", kMessy);
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadFile("pipe"); });
    const ProgramRun run = RunProgram({QV_WINDENT_PROGRAM, "file.c", "pipe"});
    // Returns once the writer has closed its end, so received is complete for the comparison.
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received, kFour);
    EXPECT_TRUE(fs::is_fifo("pipe"));
}

} // namespace
