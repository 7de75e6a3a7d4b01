// Ctrl-C, SIGTERM, SIGHUP or the timeout during a run: the formatter ends
// too, nothing is left behind, and FILE stays exactly as it was.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>

#include "installed_qv32.h"

namespace fs = std::filesystem;

namespace {

const char kMessy[] = "int f() {\n      return 1;\n}\n";

// Polls up to 1000 times with 10 ms pauses, so it gives up after about 10 s plus the time the
// condition itself takes.
bool WaitUntil(const std::function<bool()> &condition)
{
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Signal 0 delivers nothing and only asks whether the pid exists. ESRCH is required because a
// failure with EPERM would mean that the process is still there.
bool IsGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

struct Case {
    const char *name;
    int signal;                 // 0: none, the timeout ends the formatter
    std::vector<std::string> extra;
    int status;
    const char *message;        // found in stderr; null: nothing in stderr
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// The statuses are in WaitFor's terms: 130 is 128 + SIGINT (2). The timeout case sends no signal
// and expects an ordinary exit with 1.
const Case kCases[] = {
    {"Interrupt", SIGINT, {}, 130, nullptr},
    {"Terminate", SIGTERM, {}, 128 + SIGTERM, nullptr},
    {"HangUp", SIGHUP, {}, 128 + SIGHUP, nullptr},
    {"Timeout", 0, {"--timeout", "0.5"}, 1, "ran longer than 0.5 s (--timeout) and was stopped"},
};

class Interrupted : public testing::TestWithParam<Case> {};

TEST_P(Interrupted, EndsTheFormatterRemovesItsFilesAndLeavesFileAsItWas)
{
    const Case &c = GetParam();
    InstalledQv32 qv32;
    // The relative name lands in the user's folder only because qv32 was constructed first and
    // changed the working directory.
    WriteFile("file.c", kMessy);
    const fs::path aside = qv32.Aside();
    const fs::path started = aside / "formatter-started";
    std::vector<std::string> args = c.extra;
    args.insert(args.end(), {"-i", "file.c"});
    const pid_t run =
        qv32.Start(args, {{"WINDENT_FIXTURE", "hang"}, {"WINDENT_FIXTURE_STARTED", started.string()}}, aside / "run");
    // This must stop the test on failure: kill with a pid of -1 would signal every process the
    // user is allowed to signal.
    ASSERT_GT(run, 0);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(started); })) << "the formatter never started";
    // The marker holds the formatter's pid. The formatter is not a child of this test, so it can
    // be watched by pid but not waited for.
    const pid_t formatter = std::stoi(ReadFile(started));
    // The fixture writes half its output before it hangs.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists("a0x2y4z6.222"); }));
    // Only qv32 is signalled; the test never signals the formatter itself.
    if (c.signal != 0)
        kill(run, c.signal);
    // Waiting comes before the checks below, so that stderr and the folder are read after qv32 has
    // ended.
    EXPECT_EQ(WaitFor(run), c.status);
    const std::string err = ReadFile(aside / "run.err");
    if (c.message) {
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    } else {
        EXPECT_EQ(err, "");
    }
    EXPECT_TRUE(WaitUntil([&] { return IsGone(formatter); })) << "the formatter still runs";
    EXPECT_EQ(ReadFile("file.c"), kMessy);
    EXPECT_EQ(qv32.LeftBesides({"file.c"}), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, Interrupted, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

TEST(InterruptedWhileWaiting, ARunWaitingForTheFolderEndsAtOnceTouchingNothing)
{
    InstalledQv32 qv32;
    WriteFile("file.c", kMessy);
    WriteFile("second.c", kMessy);
    const fs::path aside = qv32.Aside();
    const fs::path started = aside / "formatter-started";
    const pid_t first =
        qv32.Start({"-i", "file.c"}, {{"WINDENT_FIXTURE", "hang"}, {"WINDENT_FIXTURE_STARTED", started.string()}},
                   aside / "first");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(started); }));
    const pid_t second = qv32.Start({"-i", "second.c"}, {}, aside / "second");
    // An error file that does not exist yet reads as empty, so polling may begin at once. The
    // comparison with 0 wants the message at the very start.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(aside / "second.err").find("qv32: waiting for another run in ") == 0; }))
        << ReadFile(aside / "second.err");
    // The first run still hangs at this point, so the second is stopped while waiting and not
    // after getting its turn.
    kill(second, SIGTERM);
    EXPECT_EQ(WaitFor(second), 128 + SIGTERM);
    EXPECT_EQ(ReadFile("second.c"), kMessy);
    kill(first, SIGTERM);
    EXPECT_EQ(WaitFor(first), 128 + SIGTERM);
    EXPECT_EQ(ReadFile("file.c"), kMessy);
    EXPECT_EQ(qv32.LeftBesides({"file.c", "second.c"}), std::set<std::string>{});
}

} // namespace
