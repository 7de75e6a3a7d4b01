// Several runs at once in one folder share the module's temporary files;
// they must take turns, so that every file comes out as its own text
// re-indented, never another's, mixed or cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flatten.h"
#include "installed_qv32.h"

namespace fs = std::filesystem;

namespace {

// A few megabytes of text that differs from file to file.
std::string Text(int file, int round)
{
    std::string text;
    for (int line = 0; text.size() < (2u << 20) + static_cast<size_t>(file) * 4099; ++line)
        text += std::string(static_cast<size_t>(line % 7), ' ') + "int f" + std::to_string(file) + "_" +
                std::to_string(round) + "_" + std::to_string(line) + "(void);\n";
    return text;
}

TEST(Concurrency, RunsInOneFolderTakeTurnsAndEveryFileComesOutRight)
{
    InstalledQv32 qv32;
    const int kRuns = 6;
    const int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> texts;
        std::vector<pid_t> runs;
        for (int i = 0; i < kRuns; ++i) {
            texts.push_back(Text(i, round));
            WriteFile("file" + std::to_string(i) + ".c", texts.back());
        }
        const fs::path logs = qv32.Aside() / "logs";
        fs::create_directories(logs);
        for (int i = 0; i < kRuns; ++i)
            runs.push_back(qv32.Start({"-i", "file" + std::to_string(i) + ".c"}, {},
                                      logs / ("run" + std::to_string(i))));
        for (int i = 0; i < kRuns; ++i) {
            SCOPED_TRACE("file " + std::to_string(i));
            ASSERT_GT(runs[i], 0);
            EXPECT_EQ(WaitFor(runs[i]), 0) << ReadFile(logs / ("run" + std::to_string(i) + ".err"));
            const std::string result = ReadFile("file" + std::to_string(i) + ".c");
            EXPECT_TRUE(result == Flatten(texts[i])) << "the file holds another text, a mixture, or a part";
            const std::string err = ReadFile(logs / ("run" + std::to_string(i) + ".err"));
            EXPECT_TRUE(err.empty() || err.find("qv32: waiting for another run in ") == 0) << err;
        }
        std::set<std::string> files;
        for (int i = 0; i < kRuns; ++i)
            files.insert("file" + std::to_string(i) + ".c");
        EXPECT_EQ(qv32.LeftBesides(files), std::set<std::string>{});
    }
}

} // namespace
