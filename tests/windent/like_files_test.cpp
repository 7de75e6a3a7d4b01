// Which files --like reads, and how much of each.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "like_files.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

// Checks how many bytes of budget each model file gets and which files a --like argument names.
// SampleShares is called on plain numbers; the LikeFolder tests first write small files under
// relative paths, then pass folder names to LikeFiles, which returns success or failure and fills
// a file list or an error text. The fixture is built anew for each test.
TEST(SampleShares, SmallModelsAreReadWholeAndLeaveTheRestToLargerOnes)
{
    const struct {
        const char *name;
        std::vector<size_t> sizes;
        size_t budget;
        // Shares stand in the order of the sizes. For {1000, 10, 1000} and 210, the 10 is granted
        // whole and the 200 left is halved, giving {100, 10, 100}.
        std::vector<size_t> shares;
    } cases[] = {
        {"all fit", {10, 20, 30}, 100, {10, 20, 30}},
        {"even split", {500, 500}, 100, {50, 50}},
        {"small first", {1000, 10, 1000}, 210, {100, 10, 100}},
        {"one huge", {5, 7, 100000}, 1000, {5, 7, 988}},
        {"empty model", {0, 300}, 200, {0, 200}},
        {"no models", {}, 100, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(windent::SampleShares(c.sizes, c.budget), c.shares);
    }
}

class LikeFolder : public testing::Test {
protected:
    Scratch scratch;
};

TEST_F(LikeFolder, GivesItsOwnCAndCppFilesInNameOrderButNeverTheInput)
{
    fs::create_directories("src/sub");
    // Created out of order to show the sorting; the text file, the nested file and the input must
    // all drop out.
    for (const char *name : {"src/b.cpp", "src/A.H", "src/c.c", "src/input.c", "src/notes.txt", "src/sub/d.c"})
        WriteFile(name, "int x;\n");
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(windent::LikeFiles({"src", "other.c"}, "src/input.c", &files, &error)) << error;
    std::vector<std::string> names;
    for (const std::string &f : files)
        names.push_back(fs::path(f).filename().string());
    // A named file is taken as it is, to fail when read if it is missing.
    EXPECT_EQ(names, (std::vector<std::string>{"A.H", "b.cpp", "c.c", "other.c"}));
}

TEST_F(LikeFolder, ManyFilesAreSpreadOverTheNames)
{
    fs::create_directory("many");
    for (int i = 0; i < 40; ++i)
        WriteFile("many/f" + std::to_string(100 + i) + ".c", "int x;\n");
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(windent::LikeFiles({"many"}, "-", &files, &error)) << error;
    ASSERT_EQ(files.size(), windent::kMaxLikeFiles);
    // The names run from f100 to f139, equally long, so comparing them as strings orders them by
    // number.
    EXPECT_EQ(fs::path(files.front()).filename(), "f100.c");
    EXPECT_GE(fs::path(files.back()).filename().string(), "f136.c");
}

TEST_F(LikeFolder, WithoutCOrCppFilesIsAnError)
{
    fs::create_directory("docs");
    WriteFile("docs/readme.txt", "text\n");
    std::vector<std::string> files;
    std::string error;
    EXPECT_FALSE(windent::LikeFiles({"docs"}, "-", &files, &error));
    EXPECT_EQ(error, "docs: holds no C or C++ file");
}

} // namespace
