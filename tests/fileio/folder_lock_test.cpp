// Runs in one folder take turns; runs in different folders do not wait.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "fileio.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

// The second holder's waiting callback sets the pace: the first thread keeps the lock until that
// callback has run, so the order of events is fixed and no sleep is needed.
TEST(FolderLock, ASecondHolderWaitsSaysSoAndThenGetsTheLock)
{
    Scratch scratch;
    std::string error;
    std::atomic<bool> waited{false}, acquired{false}, release{false};
    std::thread first([&] {
        fileio::FolderLock lock;
        ASSERT_TRUE(lock.Acquire(scratch.Path().string(), nullptr, &error)) << error;
        std::thread second([&] {
            fileio::FolderLock lock2;
            std::string error2;
            EXPECT_TRUE(lock2.Acquire(scratch.Path().string(), [&] { waited = true; }, &error2)) << error2;
            acquired = true;
        });
        while (!waited)
            std::this_thread::yield();
        // The lock is still held here, so the second Acquire cannot have returned.
        EXPECT_FALSE(acquired);
        lock.Release();
        // Joined inside the first thread, because the second uses that thread's references until
        // it ends.
        second.join();
    });
    first.join();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(acquired);
    (void)release;
    EXPECT_EQ(scratch.Files(), std::set<std::string>{}) << "the lock leaves no file behind";
}

// Keeps "one" locked during the whole test; the callback for "two" would set the flag if that
// Acquire had to wait.
TEST(FolderLock, OtherFoldersDoNotWait)
{
    Scratch scratch;
    fs::create_directory("one");
    fs::create_directory("two");
    std::string error;
    fileio::FolderLock held;
    ASSERT_TRUE(held.Acquire("one", nullptr, &error)) << error;
    std::thread other([&] {
        fileio::FolderLock lock;
        std::string error2;
        bool waited = false;
        EXPECT_TRUE(lock.Acquire("two", [&] { waited = true; }, &error2)) << error2;
        EXPECT_FALSE(waited);
    });
    other.join();
}

TEST(FolderLock, NamesAFolderThatCannotBeLocked)
{
    Scratch scratch;
    fileio::FolderLock lock;
    std::string error;
    EXPECT_FALSE(lock.Acquire("missing", nullptr, &error));
    // rfind from position 0 matches only at the start, which leaves the system's own reason after
    // the prefix free to vary.
    EXPECT_EQ(error.rfind("missing: cannot lock the folder: ", 0), 0u) << error;
}

} // namespace
