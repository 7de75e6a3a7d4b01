// Every step that can fail, crossed with the selection on entry: the real
// module in the real host core, with the host's fault drills and the
// formatter fixture's failure modes. Until the text is deleted, every
// failure leaves it exactly as it was; the command trusts a non-empty output
// file and the insertion, whatever the host and the formatter report, so the
// cells for those show what this host then holds. Nothing is left live or
// open, the focus is back on the frame window, and only a failed deletion
// leaves a temporary file behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "scratch.h"
#include "session.h"

namespace fs = std::filesystem;

namespace {

const char kText[] = "/* sample */\nint f(int a)\n{\n        if (a)\n  return 1;\n      return 0;\n}\n";
const char kFormatted[] = "/* sample */\nint f(int a)\n{\nif (a)\nreturn 1;\nreturn 0;\n}\n";

const std::string kWrite = "Unable to write selection to temporary file. ";
const std::string kOpen = "Unable to open WINDENT.EXE output file. ";
const std::string kEmpty = "WINDENT.EXE produced an empty output file. ";
const std::string kStale = "Unable to delete old WINDENT.EXE output file. ";

// Half: the first half of the formatted text, as the fixture's "partial"
// mode leaves it.
enum class Text { Unchanged, Formatted, Empty, Half };

struct Fault {
    const char *name;
    const char *formatter;  // the fixture's mode; null: no formatter installed
    std::map<std::string, int> failingCalls;
    bool staleOutput;
    int result;
    std::vector<std::string> warnings;
    Text text;
    std::set<std::string> leftBehind;  // temporary files that a failed deletion keeps
};

const Fault kFaults[] = {
    {"NoFault", "flatten", {}, false, 1, {}, Text::Formatted, {}},
    {"WritingTheSelection", "flatten", {{"BufWriteSelection", 1}}, false, 0, {kWrite}, Text::Unchanged, {}},
    {"RunningTheInterpreter", "flatten", {{"SysExec", 1}}, false, 0, {}, Text::Unchanged, {}},
    {"OpeningTheOutput", "flatten", {{"FileOpen", 99}}, false, 0, {kOpen}, Text::Unchanged, {}},
    // A size that cannot be read is not an empty output.
    {"SizingTheOutputStillInsertsIt", "flatten", {{"FileSize", 1}}, false, 1, {}, Text::Formatted, {}},
    // The text is already deleted when the insertion fails; this host then
    // holds an empty buffer and the command has reported its replacement.
    {"InsertingTheOutputLeavesThisHostEmpty", "flatten", {{"BufInsertFile", 1}}, false, 1, {}, Text::Empty, {}},
    {"DeletingTheTemporaryFilesLeavesThem", "flatten", {{"FileDelete", 99}}, false, 1, {}, Text::Formatted,
     {"a0x2y4z6.111", "a0x2y4z6.222"}},
    {"DeletingAStaleOutput", "flatten", {{"FileDelete", 99}}, true, 0, {kStale}, Text::Unchanged,
     {"a0x2y4z6.111", "a0x2y4z6.222"}},
    {"FormatterMissing", nullptr, {}, false, 0, {kOpen}, Text::Unchanged, {}},
    {"FormatterMissingWithAStaleOutput", nullptr, {}, true, 0, {kOpen}, Text::Unchanged, {}},
    {"FormatterCrashes", "crash", {}, false, 0, {kOpen}, Text::Unchanged, {}},
    {"FormatterWritesNothing", "missing-output", {}, false, 0, {kOpen}, Text::Unchanged, {}},
    {"FormatterWritesAnEmptyOutput", "empty", {}, false, 0, {kEmpty}, Text::Unchanged, {}},
    // The exit status is not examined: what a formatter leaves is its own
    // to get right.
    {"FormatterExitsNonZeroAfterAWholeOutputWhichIsUsed", "write-then-fail", {}, false, 1, {}, Text::Formatted, {}},
    {"FormatterLeavesHalfAnOutputWhichIsTrusted", "partial", {}, false, 1, {}, Text::Half, {}},
};

enum class Selection { None, Part, Whole };

struct Cell {
    const Fault *fault;
    Selection selection;
};

std::string CellName(const testing::TestParamInfo<Cell> &info)
{
    static const char *names[] = {"NoSelection", "PartSelected", "AllSelected"};
    return std::string(info.param.fault->name) + "_" + names[static_cast<int>(info.param.selection)];
}

std::vector<Cell> Cells()
{
    std::vector<Cell> cells;
    for (const Fault &fault : kFaults)
        for (Selection selection : {Selection::None, Selection::Part, Selection::Whole})
            cells.push_back({&fault, selection});
    return cells;
}

void PrintTo(const Cell &cell, std::ostream *os) { *os << cell.fault->name; }

class FaultMatrix : public testing::TestWithParam<Cell> {
protected:
    void TearDown() override
    {
        session.reset();
        unsetenv("WINDENT_FIXTURE");
    }
    Scratch scratch;
    std::unique_ptr<qv32::Session> session;
};

TEST_P(FaultMatrix, TextIsWholeAndNothingIsLeftBehind)
{
    const Fault &fault = *GetParam().fault;
    const Selection selection = GetParam().selection;
    const fs::path host = scratch.Path() / "programs" / "QV Editor (x86)";
    fs::create_directories(host);
    if (fault.formatter) {
        fs::copy_file(QV_WINDENT_FIXTURE, host / "windent.exe");
        setenv("WINDENT_FIXTURE", fault.formatter, 1);
    }
    if (fault.staleOutput)
        WriteFile("a0x2y4z6.222", "stale output of an interrupted run\n");

    session = std::make_unique<qv32::Session>();
    session->echoWarnings = false;
    session->programPath = (host / "qv32").string();
    session->buffer = qv32::Buffer(kText);
    const size_t cursor = 30;
    session->buffer.SetCursor(cursor);
    if (selection == Selection::Part)
        session->buffer.Select(13, 26);
    if (selection == Selection::Whole)
        session->buffer.Select(0, sizeof kText - 1);
    std::string error;
    ASSERT_TRUE(qv32::LoadModule(*session, QV_MODULE_FILE, &error)) << error;
    for (const auto &drill : fault.failingCalls)
        session->FailCalls(drill.first, drill.second);

    const qv32::CommandRun run = qv32::RunCommand(*session, "QVIndent");

    EXPECT_EQ(run.result, fault.result);
    EXPECT_EQ(session->warnings, fault.warnings);
    const std::string formatted = kFormatted;
    const std::string expected = fault.text == Text::Unchanged   ? kText
                                 : fault.text == Text::Formatted ? formatted
                                 : fault.text == Text::Half      ? formatted.substr(0, formatted.size() / 2)
                                                                 : "";
    EXPECT_TRUE(session->buffer.Text() == expected) << "the buffer holds:\n" << session->buffer.Text();
    EXPECT_EQ(run.hostFaults, std::vector<std::string>{});
    EXPECT_EQ(session->buffer.SavedPositions(), 0u);
    if (fault.result == 0) {
        EXPECT_EQ(session->buffer.Cursor(), cursor);
        EXPECT_EQ(session->buffer.HasSelection(), selection != Selection::None);
    } else {
        EXPECT_FALSE(session->buffer.HasSelection());
    }
    EXPECT_EQ(scratch.Files(), fault.leftBehind);
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, testing::ValuesIn(Cells()), CellName);

TEST(FaultDrills, AnOperationWithoutADrillIsRefused)
{
    qv32::Session session;
    EXPECT_THROW(session.FailCalls("BufInsertFiles", 1), std::invalid_argument);
    EXPECT_THROW(session.FailCalls("MsgWarning", 1), std::invalid_argument);
    EXPECT_NO_THROW(session.FailCalls("BufInsertFile", 1));
}

} // namespace
