// QVIndent against the recording host: for each outcome, the exact sequence
// of host calls, the result, and the accounts of the host strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_api.h"
#include "recording_host.h"

namespace {

using Calls = std::vector<std::string>;

// The left side is taken by value, so a copy grows and the shared constants stay unchanged. A
// chain of blocks then reads in the order of the calls.
Calls operator+(Calls a, const Calls &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The host program is C:\ED\QV32.exe throughout; the handle of the output
// file, when it opens, is 5.
const Calls kStart = {
    "MarkQSelType()",
    "SysQArgv(0)",
    R"(TransformFilename("%v%p", "C:\ED\QV32.exe"))",
    R"(StrAppend("C:\ED\", "windent.exe"))",
    "MarkSavePos()",
    "MovTopBuf()",
    "MovHome()",
    "MarkBeginSel(1)",
    "MovEOF()",
    "MovEOL()",
    "MarkNormalizeSel()",
    R"(BufWriteSelection("a0x2y4z6.111"))",
};

// Each StrAppend shows the string so far and the piece added. The path is freed once it has been
// copied in, so a failure before this block must free the path at cleanup, and a later one the
// command.
const Calls kBuildCommand = {
    R"(StrNew("""))",
    R"(StrAppend(""", "C:\ED\windent.exe"))",
    R"(StrFree("C:\ED\windent.exe"))",
    R"(StrAppend(""C:\ED\windent.exe", """))",
    R"(StrAppend(""C:\ED\windent.exe"", " "))",
    R"(StrAppend(""C:\ED\windent.exe" ", "a0x2y4z6.111"))",
    R"(StrAppend(""C:\ED\windent.exe" a0x2y4z6.111", " "))",
    R"(StrAppend(""C:\ED\windent.exe" a0x2y4z6.111 ", "a0x2y4z6.222"))",
};

// The open checks the delete: -1 is the good answer here, and a handle means the old output is
// still there and could be mistaken for new.
const Calls kRemoveStaleOutput = {
    R"(FileDelete("a0x2y4z6.222"))",
    R"(FileOpen("a0x2y4z6.222", 0))",
};

// Wraps the command in a second pair of quotes. Only the line built here is freed; the command
// itself stays live until Cleanup.
const Calls kRun = {
    "SysWaitStart()",
    R"(StrNew("CMD.EXE "))",
    R"(StrAppend("CMD.EXE ", " /c ""))",
    R"(StrAppend("CMD.EXE  /c "", ""C:\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222"))",
    R"(StrAppend("CMD.EXE  /c ""C:\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222", """))",
    R"(SysExec("CMD.EXE  /c ""C:\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222"", 0, 6))",
    "SysWaitEnd()",
    R"(StrFree("CMD.EXE  /c ""C:\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222""))",
};

// The same call as the check for old output, but after the run a handle is the good answer and -1
// means nothing was written.
const Calls kOpenOutput = {R"(FileOpen("a0x2y4z6.222", 0))"};
// The file is closed before its size is judged, so the empty case needs no close of its own.
const Calls kSizeOutput = {"FileSize(5)", "FileClose(5)"};
// Comes only after the output has been opened and found not empty, so no failure below deletes the
// user's text.
const Calls kReplace = {"BufDelSelection()", R"(BufInsertFile("a0x2y4z6.222"))"};

const std::string kFreePath = R"(StrFree("C:\ED\windent.exe"))";
const std::string kFreeCommand = R"(StrFree(""C:\ED\windent.exe" a0x2y4z6.111 a0x2y4z6.222"))";

// Both files are deleted in every outcome, even when the output was never made. The argument is
// the call that frees whichever string is live at that point.
Calls Cleanup(const std::string &freeString)
{
    return {R"(FileDelete("a0x2y4z6.111"))", R"(FileDelete("a0x2y4z6.222"))", freeString};
}

const Calls kFocus = {"WinQHFrame()", "SetFocus(frame)"};
const Calls kSettleSuccess = {"MarkDropPos(1)"};
// A failure goes back to the position saved in kStart. The selection made there is removed first
// only when the user had none.
const Calls kSettleFailureWithSelection = {"MarkRestorePos()"};
const Calls kSettleFailureWithoutSelection = {"MarkRemoveSel()", "MarkRestorePos()"};

Calls Warning(const std::string &text) { return {"MsgWarning(\"" + text + "\")"}; }

// One outcome: what the host answers, what QVIndent must return and every call it must make. The
// name becomes part of a gtest name, so it may hold only letters, digits and underscores.
struct Scenario {
    std::string name;
    recording::Script script;
    int result;
    Calls calls;
};

recording::Script Selection(int type)
{
    recording::Script script;
    script.selectionType = type;
    // Given out in the order of the FileOpen calls: -1 says the old output is gone, then 5 is the
    // handle of the new one.
    script.fileOpenResults = {-1, 5};
    return script;
}

// Each expected list runs through the shared blocks up to the step that fails, then adds the
// warning, if there is one, the cleanup, the settling of the marks and the focus.
std::vector<Scenario> Scenarios()
{
    std::vector<Scenario> all;
    const Calls toOutputCheck = kStart + kBuildCommand + kRemoveStaleOutput + kRun + kOpenOutput;
    const Calls toReplace = toOutputCheck + kSizeOutput + kReplace;

    all.push_back({"SuccessWithoutSelection", Selection(0), 1,
                   toReplace + Cleanup(kFreeCommand) + kSettleSuccess + kFocus});
    all.push_back({"SuccessWithSelectionReplacesWholeBuffer", Selection(1), 1,
                   toReplace + Cleanup(kFreeCommand) + kSettleSuccess + kFocus});

    // The host promises nothing about SysExec's results but -1, nor about
    // BufInsertFile's: whatever convention a host follows, a run that left
    // output replaces the text the same way.
    struct Convention {
        const char *name;
        int sysExecResult;
        int insertFileResult;
    };
    // The -2 shows that -1 alone counts as a failed start, not every negative number. The insert
    // result of -1 still ends in success.
    for (const Convention &c : {Convention{"ExitStatusOneInsertOne", 1, 1},
                                Convention{"ProcessIdInsertMinusOne", 4242, -1},
                                Convention{"NegativeStatusInsertZero", -2, 0}}) {
        recording::Script script = Selection(0);
        script.sysExecResult = c.sysExecResult;
        script.insertFileResult = c.insertFileResult;
        all.push_back({std::string("ResultsNotExamined") + c.name, script, 1,
                       toReplace + Cleanup(kFreeCommand) + kSettleSuccess + kFocus});
    }

    // The selection type changes only how the marks are settled after a failure, so each failure
    // is run with and without one.
    for (int type : {0, 2}) {
        const Calls settle = type == 0 ? kSettleFailureWithoutSelection : kSettleFailureWithSelection;
        const std::string suffix = type == 0 ? "WithoutSelection" : "WithSelection";

        recording::Script write = Selection(type);
        // Non-zero makes the write fail. The command has not been built yet, so the path is the
        // string to free.
        write.writeSelectionResult = 1;
        all.push_back({"WriteFails" + suffix, write, 0,
                       kStart + Warning("Unable to write selection to temporary file. ") +
                           Cleanup(kFreePath) + settle + kFocus});

        recording::Script stale = Selection(type);
        // The first open gives a handle, so the old file survived its deletion. The module must
        // close 7 and stop before running the formatter.
        stale.fileOpenResults = {7};
        all.push_back({"StaleOutputCannotBeRemoved" + suffix, stale, 0,
                       kStart + kBuildCommand + kRemoveStaleOutput + Calls{"FileClose(7)"} +
                           Warning("Unable to delete old WINDENT.EXE output file. ") +
                           Cleanup(kFreeCommand) + settle + kFocus});

        recording::Script interpreter = Selection(type);
        // The list goes from the run straight to cleanup: the output is not opened, and no warning
        // comes from the module.
        interpreter.sysExecResult = -1;
        all.push_back({"InterpreterCannotRun" + suffix, interpreter, 0,
                       kStart + kBuildCommand + kRemoveStaleOutput + kRun + Cleanup(kFreeCommand) +
                           settle + kFocus});

        // Any status but -1 means the interpreter ran; a missing output file
        // is reported as such whatever the status.
        recording::Script formatterFailed = Selection(type);
        formatterFailed.sysExecResult = 1;
        // The first -1 passes the check for old output; the second is the missing new one.
        formatterFailed.fileOpenResults = {-1, -1};
        all.push_back({"OutputMissing" + suffix, formatterFailed, 0,
                       toOutputCheck + Warning("Unable to open WINDENT.EXE output file. ") +
                           Cleanup(kFreeCommand) + settle + kFocus});

        recording::Script empty = Selection(type);
        // The file opens but has no bytes, so the list stops short of kReplace and the buffer
        // keeps its text.
        empty.fileSize = 0;
        all.push_back({"OutputEmpty" + suffix, empty, 0,
                       toOutputCheck + kSizeOutput +
                           Warning("WINDENT.EXE produced an empty output file. ") +
                           Cleanup(kFreeCommand) + settle + kFocus});
    }
    return all;
}

// gtest finds this by argument type and prints the name in a failure instead of the object's raw
// bytes.
void PrintTo(const Scenario &scenario, std::ostream *os) { *os << scenario.name; }

class IndentCommandScenario : public testing::TestWithParam<Scenario> {};

TEST_P(IndentCommandScenario, CallsTheHostInOrderAndReleasesEveryString)
{
    const Scenario &scenario = GetParam();
    // Must come before QVIndent, so that the host answers from this script and the list holds this
    // run's calls alone.
    recording::Reset(scenario.script);

    EXPECT_EQ(QVIndent(), scenario.result);

    // Compares the whole list, so an extra, missing or misplaced call fails the test.
    EXPECT_EQ(recording::Calls(), scenario.calls);
    EXPECT_EQ(recording::StringFaults(), std::vector<std::string>{});
    EXPECT_EQ(recording::LiveStrings(), 0);
}

// The scenario's name replaces gtest's running number, giving endings such as
// /WriteFailsWithSelection. Names must therefore differ from one another.
INSTANTIATE_TEST_SUITE_P(Outcomes, IndentCommandScenario, testing::ValuesIn(Scenarios()),
                         [](const testing::TestParamInfo<Scenario> &info) { return info.param.name; });

} // namespace
