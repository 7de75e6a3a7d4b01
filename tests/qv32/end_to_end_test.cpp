// The real module in the real host core, with a formatter fixture standing
// in the host's folder and a scratch folder as the current directory. How
// each failing step ends is the fault matrix's; here are the texts and
// folders that matter beyond it, and the real formatter failing part way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "scratch.h"
#include "session.h"

namespace fs = std::filesystem;

namespace {

const char kOpenWarning[] = "Unable to open WINDENT.EXE output file. ";
const char kEmptyWarning[] = "WINDENT.EXE produced an empty output file. ";
const char kMessy[] = "int main() {\n        int a;\n  return a;\n}\n";
const char kFlat[] = "int main() {\nint a;\nreturn a;\n}\n";

class HostWithModule : public testing::Test {
protected:
    // Puts the host's program, and the formatter fixture when asked, into a
    // folder of the scratch area.
    void Install(const std::string &folder, bool withFormatter, const char *formatter = QV_WINDENT_FIXTURE)
    {
        hostDirectory = scratch.Path() / "programs" / folder;
        fs::create_directories(hostDirectory);
        if (withFormatter)
            fs::copy_file(formatter, hostDirectory / "windent.exe");
    }

    void Start(const std::string &text)
    {
        session = std::make_unique<qv32::Session>();
        session->echoWarnings = false;
        session->programPath = (hostDirectory / "qv32").string();
        session->buffer = qv32::Buffer(text);
        std::string error;
        ASSERT_TRUE(qv32::LoadModule(*session, QV_MODULE_FILE, &error)) << error;
    }

    void TearDown() override
    {
        session.reset();
        unsetenv("WINDENT_FIXTURE");
        unsetenv("WINDENT_FIXTURE_LOG");
    }

    // What every path must leave: no temporary file, no live string, no
    // open handle, and the focus on the frame window.
    void ExpectSettled(const qv32::CommandRun &run)
    {
        EXPECT_EQ(scratch.Files(), std::set<std::string>{});
        EXPECT_EQ(run.hostFaults, std::vector<std::string>{});
        EXPECT_EQ(platform::FocusedWindow(), session->frame);
    }

    Scratch scratch;
    fs::path hostDirectory;
    std::unique_ptr<qv32::Session> session;
};

struct Case {
    std::string name;
    const char *fixture;            // null: no formatter installed
    std::string text;
    std::optional<std::pair<size_t, size_t>> selection;
    const char *staleOutput;        // an output file left before the call
    int result;
    std::vector<std::string> warnings;
    std::string expected;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Outcome : public HostWithModule, public testing::WithParamInterface<Case> {};

TEST_P(Outcome, LeavesTheTextTheResultAndNothingBehind)
{
    const Case &c = GetParam();
    Install("QV Editor (x86)", c.fixture != nullptr);
    if (c.fixture)
        setenv("WINDENT_FIXTURE", c.fixture, 1);
    if (c.staleOutput)
        WriteFile("a0x2y4z6.222", c.staleOutput);
    Start(c.text);
    const size_t cursor = c.text.size() / 3;
    session->buffer.SetCursor(cursor);
    if (c.selection)
        session->buffer.Select(c.selection->first, c.selection->second);

    const qv32::CommandRun run = qv32::RunCommand(*session, "QVIndent");

    ASSERT_TRUE(run.found);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(session->warnings, c.warnings);
    EXPECT_EQ(session->buffer.Text(), c.expected);
    EXPECT_EQ(session->buffer.SavedPositions(), 0u);
    if (c.result == 0) {
        EXPECT_EQ(session->buffer.Cursor(), cursor);
        EXPECT_EQ(session->buffer.HasSelection(), c.selection.has_value());
    }
    ExpectSettled(run);
}

const std::string kStale = "stale output of an earlier run\n";

INSTANTIATE_TEST_SUITE_P(
    Formatter, Outcome,
    testing::Values(
        Case{"KeepsCrlfLineEnds", "flatten", "a\r\n   b\r\n", std::nullopt, nullptr, 1, {}, "a\r\nb\r\n"},
        Case{"EmptyBuffer", "flatten", "", std::nullopt, nullptr, 0, {kEmptyWarning}, ""},
        Case{"StaleOutputGivesWayToTheNewOne", "flatten", kMessy, std::nullopt, kStale.c_str(), 1, {}, kFlat}),
    [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

// The command trusts whatever output file the formatter leaves, so the
// project's own formatter must leave none when it fails part way. It runs
// here behind a small script that breaks its run first.
struct Breakage {
    const char *name;
    const char *script;  // shell lines run before the formatter; $W is the formatter
};

const Breakage kBreakages[] = {
    // A directory where the input should be: the formatter cannot read it.
    {"InputUnreadable", "rm -f a0x2y4z6.111 && mkdir a0x2y4z6.111\nexec \"$W\" \"$@\"\n"},
    // A file size limit fails its writes as a full disk would.
    {"OutputFolderFull", "trap '' XFSZ\nulimit -f 8\nexec \"$W\" \"$@\"\n"},
    // Killed once it has its output open, a named temporary file or an
    // unnamed one, or after 50 rounds at most: a fast machine would
    // otherwise see it finish first.
    {"Killed",
     "\"$W\" \"$@\" & pid=$!\n"
     "i=0\n"
     "while [ $i -lt 50 ] && ! ls a0x2y4z6.222?* >/dev/null 2>&1 &&\n"
     "      ! ls -l /proc/$pid/fd 2>/dev/null | grep -q '(deleted)'; do sleep 0.001; i=$((i+1)); done\n"
     "kill -KILL $pid\nwait $pid\n"},
};

void PrintTo(const Breakage &b, std::ostream *os) { *os << b.name; }

class RealFormatterFailing : public HostWithModule, public testing::WithParamInterface<Breakage> {};

TEST_P(RealFormatterFailing, LeavesNoOutputAndTheTextUnchanged)
{
    Install("QV Editor (x86)", false);
    WriteFile(hostDirectory / "windent.exe",
              std::string("#!/bin/sh\nW='") + QV_WINDENT_PROGRAM + "'\n" + GetParam().script);
    fs::permissions(hostDirectory / "windent.exe", fs::perms::owner_all, fs::perm_options::add);
    // Large enough that no write limit holds it and the formatter is still
    // at work when it is killed.
    std::string text;
    while (text.size() < (16u << 20))
        text += kMessy;
    Start(text);

    const qv32::CommandRun run = qv32::RunCommand(*session, "QVIndent");

    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(session->warnings, std::vector<std::string>{kOpenWarning});
    EXPECT_TRUE(session->buffer.Text() == text) << "the text changed";
    EXPECT_EQ(run.hostFaults, std::vector<std::string>{});
    const std::set<std::string> left = scratch.Files();
    EXPECT_EQ(left.count("a0x2y4z6.111") + left.count("a0x2y4z6.222"), 0u);
    // Where the file system has no unnamed temporary files, a killed
    // formatter cannot remove its own unfinished one.
    if (std::string(GetParam().name) != "Killed") {
        EXPECT_EQ(left, std::set<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(PartWay, RealFormatterFailing, testing::ValuesIn(kBreakages),
                         [](const testing::TestParamInfo<Breakage> &info) { return info.param.name; });

TEST_F(HostWithModule, FormatterGetsItsOwnPathAndTheTwoFilesFromAnyFolderName)
{
    for (const char *folder : {"plain", "QV Editor (x86)", "A&B ^x", "100% sure", "semi;colon,comma=eq"}) {
        SCOPED_TRACE(folder);
        Install(folder, true);
        const fs::path log = scratch.Path() / "programs" / "argv.log";
        fs::remove(log);
        setenv("WINDENT_FIXTURE_LOG", log.c_str(), 1);
        Start(kMessy);

        const qv32::CommandRun run = qv32::RunCommand(*session, "QVIndent");

        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(session->buffer.Text(), kFlat);
        EXPECT_EQ(ReadFile(log), "3\n" + (hostDirectory / "windent.exe").string() + "\na0x2y4z6.111\na0x2y4z6.222\n");
        ExpectSettled(run);
        session.reset();
    }
}

TEST_F(HostWithModule, RealFormatterReindentsTheWholeBuffer)
{
    Install("QV Editor (x86)", true, QV_WINDENT_PROGRAM);
    Start("int f(int a)\r\n{\r\nif (a)\r\nreturn 1;\r\n      return 0;\r\n}");
    session->buffer.Select(3, 9);

    const qv32::CommandRun run = qv32::RunCommand(*session, "QVIndent");

    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(session->warnings, std::vector<std::string>{});
    EXPECT_EQ(session->buffer.Text(), "int f(int a)\r\n{\r\n    if (a)\r\n        return 1;\r\n    return 0;\r\n}");
    ExpectSettled(run);
}

} // namespace
