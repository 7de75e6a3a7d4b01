// Writing a file whole or not at all, keeping what the file is: its links,
// its mode, its other names, and refusing what must not be rewritten.
#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "fileio.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

const char kOld[] = "old text\n";
const char kNew[] = "new text, longer than the old one\n";

// One row of the table: setUp prepares the folder, the test body writes kNew to path, and check
// looks at the result. The error text is compared whole, so it also fixes which name the message
// uses.
struct Case {
    const char *name;
    std::function<void()> setUp;
    const char *path;          // what is written
    bool replacingName;        // OpenReplacingName instead of Open
    const char *error;         // null: the write succeeds
    std::function<void()> check;
};

// GoogleTest finds this by its name and argument type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Keeps just the permission bits. On Windows the one use is compiled out, hence maybe_unused.
[[maybe_unused]] fs::perms Mode(const char *path) { return fs::status(path).permissions() & fs::perms::all; }

const fs::perms kReadWrite = fs::perms::owner_read | fs::perms::owner_write;
const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

Case Cases[] = {
    {"CreatesANewFile", [] {}, "new.txt", false, nullptr,
     [] { EXPECT_EQ(ReadFile("new.txt"), kNew); }},
    {"ReplacesAFileKeepingItsMode",
     [] {
         WriteFile("file.txt", kOld);
         // Mode 0600 differs from the 0644 a new file gets under the common umask of 022, so a
         // replacement that did not carry the mode over would show.
         fs::permissions("file.txt", kReadWrite);
     },
     "file.txt", false, nullptr,
     [] {
         EXPECT_EQ(ReadFile("file.txt"), kNew);
#ifndef _WIN32
         EXPECT_EQ(Mode("file.txt"), kReadWrite);
#endif
     }},
    {"RefusesAReadOnlyFile",
     [] {
         WriteFile("file.txt", kOld);
         fs::permissions("file.txt", kReadOnly);
     },
     "file.txt", false, "file.txt is read-only",
     [] { EXPECT_EQ(ReadFile("file.txt"), kOld); }},
    {"RefusesAFolder", [] { fs::create_directory("folder"); }, "folder", false,
     "folder: cannot write: Is a directory", [] { EXPECT_TRUE(fs::is_directory("folder")); }},
    {"NamesTheFileWhenItsFolderIsMissing", [] {}, "no/such/file.txt", false,
     "no/such/file.txt: cannot write: No such file or directory", [] {}},
    {"RewritesAFileWithSeveralNamesInPlace",
     [] {
         WriteFile("file.txt", kOld);
         // Both names now lead to one file. Renaming a new file over file.txt would split them and
         // leave the old text under other-name.txt, so this case needs the write to go into the
         // existing file.
         fs::create_hard_link("file.txt", "other-name.txt");
     },
     "file.txt", false, nullptr,
     [] {
         EXPECT_EQ(ReadFile("file.txt"), kNew);
         EXPECT_EQ(ReadFile("other-name.txt"), kNew);
#ifndef _WIN32
         // The C runtime under mingw counts one link for every file.
         EXPECT_EQ(fs::hard_link_count("file.txt"), 2u);
#endif
     }},
    {"ReplacingANameWritesANewFile", [] { WriteFile("file.txt", kOld); }, "file.txt", true, nullptr,
     [] { EXPECT_EQ(ReadFile("file.txt"), kNew); }},
#ifndef _WIN32
    // (Links made under Wine are not real links, so these cases run here only.)
    {"FollowsALinkAndReplacesItsTarget",
     [] {
         fs::create_directory("elsewhere");
         WriteFile("elsewhere/target.txt", kOld);
         fs::create_symlink("elsewhere/target.txt", "link.txt");
     },
     "link.txt", false, nullptr,
     [] {
         // A rename over link.txt itself would turn the link into a plain file and leave the
         // target old.
         EXPECT_TRUE(fs::is_symlink("link.txt"));
         EXPECT_EQ(ReadFile("elsewhere/target.txt"), kNew);
         EXPECT_EQ(fs::directory_iterator("elsewhere")->path().filename(), "target.txt");
     }},
    {"FollowsAChainOfRelativeLinks",
     [] {
         fs::create_directories("a/b");
         WriteFile("a/b/target.txt", kOld);
         // A relative link is resolved from the folder it lies in: this one means a/b/target.txt.
         // Resolved from the current folder it would be b/target.txt, which does not exist, so a
         // writer that joins the paths wrongly fails here.
         fs::create_symlink("b/target.txt", "a/inner.txt");
         fs::create_symlink("a/inner.txt", "outer.txt");
     },
     "outer.txt", false, nullptr,
     [] {
         EXPECT_TRUE(fs::is_symlink("outer.txt"));
         EXPECT_TRUE(fs::is_symlink("a/inner.txt"));
         EXPECT_EQ(ReadFile("a/b/target.txt"), kNew);
     }},
    {"RefusesAReadOnlyFileBehindALink",
     [] {
         WriteFile("target.txt", kOld);
         fs::permissions("target.txt", kReadOnly);
         // The refusal is decided by the target's mode, but the message names link.txt, the path
         // the caller gave.
         fs::create_symlink("target.txt", "link.txt");
     },
     "link.txt", false, "link.txt is read-only", [] { EXPECT_EQ(ReadFile("target.txt"), kOld); }},
    {"ReplacingANameNeverWritesThroughALink",
     [] {
         WriteFile("users-file.txt", kOld);
         // A link already sits at the name to be written and points at a user's file. Replacing
         // the name must remove the link and put a file there; following it would overwrite
         // users-file.txt.
         fs::create_symlink("users-file.txt", "a0x2y4z6.111");
     },
     "a0x2y4z6.111", true, nullptr,
     [] {
         EXPECT_FALSE(fs::is_symlink("a0x2y4z6.111"));
         EXPECT_EQ(ReadFile("a0x2y4z6.111"), kNew);
         EXPECT_EQ(ReadFile("users-file.txt"), kOld);
     }},
    {"AcceptsANewFileForADanglingLink",
     [] { fs::create_symlink("made-by-write.txt", "link.txt"); }, "link.txt", false, nullptr,
     [] {
         // The link stays, and the write creates the target it was pointing at.
         EXPECT_TRUE(fs::is_symlink("link.txt"));
         EXPECT_EQ(ReadFile("made-by-write.txt"), kNew);
     }},
#endif
};

// GoogleTest builds a new fixture for each case, so each one works in a scratch folder of its own
// and sees no files from the case before.
class Output : public testing::TestWithParam<Case> {
protected:
    // Nothing but the files the case made itself is left.
    std::set<std::string> Left()
    {
        std::set<std::string> names;
        // Goes into subfolders too, since a temporary file could be left beside a link's target.
        // Names are relative with forward slashes, such as "a/b/target.txt", so the sets compare
        // the same on each platform.
        for (const auto &entry : fs::recursive_directory_iterator(scratch.Path()))
            names.insert(fs::relative(entry.path(), scratch.Path()).generic_string());
        return names;
    }
    Scratch scratch;
};

// Runs one row of the table: sets up, notes the names present, writes, then compares the outcome,
// the contents and the names. A stray temporary file shows up as an extra name, whether the write
// succeeded or was refused.
TEST_P(Output, WritesWholeOrRefusesWithTheFilesName)
{
    const Case &c = GetParam();
    c.setUp();
    const std::set<std::string> before = Left();
    std::string error;
    fileio::OutputFile out;
    // The chain stops at the first step that fails, so error holds that step's message. The size
    // leaves out the literal's terminating zero.
    const bool written = (c.replacingName ? out.OpenReplacingName(c.path, &error) : out.Open(c.path, &error)) &&
                         out.Write(kNew, sizeof kNew - 1, &error) && out.Commit(&error);
    if (c.error) {
        EXPECT_FALSE(written);
        EXPECT_EQ(error, c.error);
    } else {
        EXPECT_TRUE(written) << error;
    }
    c.check();
    std::set<std::string> after = Left();
    // The written name may be new or old, so it is dropped from both sets; the dangling link's
    // target is new and is dropped from this one. For new.txt, before is empty and after is
    // {new.txt}, and both end up empty.
    after.erase(c.path);
    after.erase("made-by-write.txt");
    std::set<std::string> expected = before;
    expected.erase(c.path);
    EXPECT_EQ(after, expected);
}

// The row's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Output, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

// Covers both ways to give up an output, an explicit Abort and destruction without Commit. Each
// must leave the old text and no second file.
TEST(OutputFile, LeavesTheTargetAsItWasUntilCommitAndOnAbort)
{
    Scratch scratch;
    WriteFile("file.txt", kOld);
    for (bool destroyOnly : {false, true}) {
        SCOPED_TRACE(destroyOnly ? "destroyed" : "aborted");
        std::string error;
        {
            fileio::OutputFile out;
            ASSERT_TRUE(out.Open("file.txt", &error)) << error;
            ASSERT_TRUE(out.Write(kNew, sizeof kNew - 1, &error)) << error;
            // Everything is written but not committed, so a reader must still see the old text.
            EXPECT_EQ(ReadFile("file.txt"), kOld);
            if (!destroyOnly)
                out.Abort();
        }
        EXPECT_EQ(ReadFile("file.txt"), kOld);
        EXPECT_EQ(scratch.Files(), std::set<std::string>{"file.txt"});
    }
}

TEST(OutputFile, TemporaryNamesAreUniqueEvenWhenLeftoversExist)
{
    Scratch scratch;
    WriteFile("file.txt", kOld);
    // What earlier versions left behind must not stop a write.
    WriteFile("file.txt.qv32-new", "left over");
    WriteFile("file.txt.tmp-", "left over");
    std::string error;
    ASSERT_TRUE(fileio::WriteWhole("file.txt", kNew, &error)) << error;
    EXPECT_EQ(ReadFile("file.txt"), kNew);
    EXPECT_EQ(ReadFile("file.txt.qv32-new"), "left over");
}

TEST(OutputFile, WritesLargeTextWhole)
{
    Scratch scratch;
    std::string text;
    // Grows to just over 24 MiB, an uneven size that does not end on a round block. The numbered
    // lines make a lost, repeated or misplaced piece change the text.
    for (int i = 0; text.size() < (24u << 20) + 7; ++i)
        text += "line " + std::to_string(i) + "\n";
    std::string error;
    ASSERT_TRUE(fileio::WriteWhole("big.txt", text, &error)) << error;
    std::string back;
    ASSERT_TRUE(fileio::ReadWhole("big.txt", &back, &error)) << error;
    // Compared as a bool, so that a failure does not print two texts of 24 MiB.
    EXPECT_TRUE(back == text);
}

#ifndef _WIN32
// (Windows removes an open file only once it is closed.)
TEST(OutputFile, RemovesItsTemporaryFileWhenAskedToAtAnyMoment)
{
    Scratch scratch;
    std::string error;
    fileio::OutputFile first, second;
    ASSERT_TRUE(first.Open("one.txt", &error)) << error;
    ASSERT_TRUE(second.Open("two.txt", &error)) << error;
    // Both outputs are still open and their destructors run only after the check, so the empty
    // folder cannot be their doing.
    fileio::RemoveTemporaries();
    EXPECT_EQ(scratch.Files(), std::set<std::string>{});
}

// SIGKILL cannot be caught, so neither a destructor nor a handler in the child can clean up. The
// pipe tells the parent when the child holds a written but uncommitted output.
TEST(OutputFile, ProgramKilledOutrightLeavesNoTemporaryFile)
{
    Scratch scratch;
    WriteFile("file.txt", kOld);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        fileio::OutputFile out;
        std::string error;
        if (out.Open("file.txt", &error) && out.Write(kNew, sizeof kNew - 1, &error))
            (void)!write(ready[1], "x", 1);
        // Keeps the output open until the kill. Should pause return, _exit leaves without running
        // destructors or the rest of the tests in the child.
        pause();
        _exit(0);
    }
    char byte;
    // Blocks until the child has written its output, so the kill cannot come too early.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, SIGKILL);
    // Once the child is reaped the system has closed its files, so the folder can be checked
    // without a race.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(scratch.Files(), std::set<std::string>{"file.txt"});
    EXPECT_EQ(ReadFile("file.txt"), kOld);
}

TEST(OutputFile, WritesAFifoDirectlyAndLeavesItAFifo)
{
    Scratch scratch;
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    std::string received;
    // Opening a fifo for writing waits for a reader, so the reading must happen on another thread
    // or WriteWhole would block.
    std::thread reader([&] {
        std::string error;
        fileio::ReadWhole("pipe", &received, &error);
    });
    std::string error;
    EXPECT_TRUE(fileio::WriteWhole("pipe", kNew, &error)) << error;
    // The reader ends when the writer closes the fifo; received may be looked at only after the
    // join.
    reader.join();
    EXPECT_EQ(received, kNew);
    EXPECT_TRUE(fs::is_fifo("pipe"));
    // Files does not list the fifo itself, which the line above shows is there, so an empty set
    // means no temporary file was left beside it.
    EXPECT_EQ(scratch.Files(), std::set<std::string>{});
}

TEST(OutputFile, KeepsTheOwnerAndGroupItMayKeep)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    Scratch scratch;
    WriteFile("file.txt", kOld);
    // The test runs as user 0, so a replacement file would belong to 0 unless the owner and group
    // were carried over.
    ASSERT_EQ(chown("file.txt", 65534, 65534), 0);
    std::string error;
    ASSERT_TRUE(fileio::WriteWhole("file.txt", kNew, &error)) << error;
    struct stat info;
    ASSERT_EQ(stat("file.txt", &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(ReadFile("file.txt"), kNew);
}
#endif

} // namespace

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Run as a child of the test below: holds an unfinished output until killed.
TEST(OutputFileHeld, UntilTheProgramIsEndedByForce)
{
    // The parent test sets this variable for its child. In an ordinary run it is absent and the
    // test skips itself.
    const char *folder = std::getenv("FILEIO_HOLD_IN");
    if (folder == nullptr)
        GTEST_SKIP() << "run by OutputFile.ProgramEndedByForceLeavesNoTemporaryFile";
    fileio::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(std::string(folder) + "\\file.txt", &error)) << error;
    ASSERT_TRUE(out.Write(kNew, sizeof kNew - 1, &error)) << error;
    // Created only after the write, so the parent, seeing it, knows the unfinished output exists.
    WriteFile(fs::path(folder) / "ready", "");
    // Long enough for the parent to end the process, yet bounded, so a child that is not ended
    // goes away by itself.
    Sleep(60000);
}

// Starts this same test program again with a filter that picks the holding test, waits for its
// ready file, and ends it by force, so that no code in the child can tidy up.
TEST(OutputFile, ProgramEndedByForceLeavesNoTemporaryFile)
{
    Scratch scratch;
    WriteFile("file.txt", kOld);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    SetEnvironmentVariableA("FILEIO_HOLD_IN", scratch.Path().string().c_str());
    std::string line = std::string("\"") + self + "\" --gtest_filter=OutputFileHeld.*";
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // The child got its copy of the environment when it was created; clearing the variable keeps
    // it from later tests in this process.
    SetEnvironmentVariableA("FILEIO_HOLD_IN", nullptr);
    // Waits up to 20 seconds, 2000 times 10 ms, for the child to start and write.
    for (int i = 0; i < 2000 && !fs::exists("ready"); ++i)
        Sleep(10);
    ASSERT_TRUE(fs::exists("ready"));
    EXPECT_EQ(scratch.Files().size(), 3u) << "file.txt, ready and the unfinished temporary file";
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The temporary file may vanish slightly after the process ends, so this allows up to two more
    // seconds.
    for (int i = 0; i < 200 && scratch.Files().size() > 2; ++i)
        Sleep(10);
    EXPECT_EQ(scratch.Files(), (std::set<std::string>{"file.txt", "ready"}));
    EXPECT_EQ(ReadFile("file.txt"), kOld);
}

} // namespace
#endif
