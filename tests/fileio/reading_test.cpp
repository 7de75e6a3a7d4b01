// Reading whole files and streams, and the errors that name the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fileio.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

TEST(Reading, ReadsAWholeFileByteForByte)
{
    Scratch scratch;
    std::string text = "line\r\nno final newline \xff\x00 \x80";
    text += std::string(1, '\0');
    WriteFile("file", text);
    std::string back, error;
    ASSERT_TRUE(fileio::ReadWhole("file", &back, &error)) << error;
    EXPECT_EQ(back, text);
}

// With 8 MiB of text the capacity must stay below 9 MiB. A string grown by doubling could end near
// 16 MiB and would fail.
TEST(Reading, HoldsAFileInRoomOfItsOwnSize)
{
    Scratch scratch;
    const std::string text(8u << 20, 'x');
    WriteFile("file", text);
    std::string back, error;
    ASSERT_TRUE(fileio::ReadWhole("file", &back, &error)) << error;
    EXPECT_EQ(back.size(), text.size());
    // A large text is held more than once while it is worked on; the read
    // itself must not double it.
    EXPECT_LT(back.capacity(), text.size() + (1u << 20));
}

TEST(Reading, NamesTheFileAndTheReason)
{
    Scratch scratch;
    fs::create_directory("folder");
    const struct {
        const char *path;
        const char *error;
    } cases[] = {
        {"missing.c", "missing.c: cannot read: No such file or directory"},
        {"folder", "folder: cannot read: Is a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // The text starts out filled to show that a failed read leaves the caller's string alone.
        std::string text = "kept", error;
        EXPECT_FALSE(fileio::ReadWhole(c.path, &text, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(text, "kept");
        // A stream must report the same errors already at Open, a folder included, and not at its
        // first Read.
        fileio::InputStream stream;
        error.clear();
        EXPECT_FALSE(stream.Open(c.path, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(Reading, RefusesAFileTooLargeToHoldWithoutTryingTo)
{
    Scratch scratch;
    {
        std::ofstream sparse("huge", std::ios::binary);
    }
    // A sparse file larger than this machine's memory, using no disk.
    std::error_code failed;
    // Tries 16 TiB, then 4 TiB, then 1 TiB, and keeps the first size the file system accepts; a
    // successful resize clears the error code.
    for (unsigned shift : {44u, 42u, 40u}) {
        fs::resize_file("huge", 1ULL << shift, failed);
        if (!failed)
            break;
    }
    if (failed)
        GTEST_SKIP() << "this file system cannot hold a sparse file that large: " << failed.message();
    std::string text, error;
    EXPECT_FALSE(fileio::ReadWhole("huge", &text, &error));
    // This wording shows that the size was checked; a failed allocation or a read cut short would
    // not give it.
    EXPECT_EQ(error, "huge: cannot read: the file is too large to hold in memory");
}

// The text has 588,890 bytes, so pieces of 4096 take at least 144 reads and the last is a partial
// one.
TEST(Reading, StreamsAFileInPiecesToItsEnd)
{
    Scratch scratch;
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += std::to_string(i) + "\n";
    WriteFile("file", text);
    fileio::InputStream stream;
    std::string error;
    ASSERT_TRUE(stream.Open("file", &error)) << error;
    std::string back;
    char piece[4096];
    long long got;
    while ((got = stream.Read(piece, sizeof piece, &error)) > 0)
        back.append(piece, static_cast<size_t>(got));
    // The loop stops on 0 and on a negative count alike; only 0 means the end was reached.
    EXPECT_EQ(got, 0) << error;
    EXPECT_TRUE(back == text);
}

} // namespace
