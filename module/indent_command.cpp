// The QVIndent command: the whole buffer goes through the formatter and the
// formatter's output takes its place, or, on any failure, the text stays
// exactly as it was and the user is warned.
//
// The buffer is not touched before the formatter has left an output file
// that is not empty, so every failure leaves the text as it was. Whether the
// formatter wrote that file whole is the formatter's to guarantee: the host
// promises nothing about SysExec's result but -1, nor about BufInsertFile's,
// so neither steers the command.
#include "formatter.h"
#include "host_api.h"
#include "module_api.h"

static const char kWriteFailed[] = "Unable to write selection to temporary file. ";
static const char kStaleOutput[] = "Unable to delete old WINDENT.EXE output file. ";
static const char kOpenFailed[] = "Unable to open WINDENT.EXE output file. ";
static const char kEmptyOutput[] = "WINDENT.EXE produced an empty output file. ";

static void SelectWholeBuffer(void)
{
    MovTopBuf();
    MovHome();
    MarkBeginSel(1);
    MovEOF();
    MovEOL();
    MarkNormalizeSel();
}

// An output file left by an interrupted earlier run must never be taken for
// this run's output. FileDelete's result says nothing reliable about a file
// that was not there, so the file is looked for again instead. Returns 0
// when no output file is left.
static int RemoveStaleOutput(void)
{
    FileDelete(QV_OUTPUT_FILE);
    int handle = FileOpen(QV_OUTPUT_FILE, 0);
    if (handle < 1)
        return 0;
    FileClose(handle);
    return -1;
}

// Steps from writing the text out to replacing it. `*command` is extended
// in place and stays the caller's to release. Returns 1 once the
// replacement has been issued, 0 after a failure with the text unchanged.
static int ReplaceWithFormatterOutput(char **command)
{
    if (BufWriteSelection(QV_INPUT_FILE) != 0) {
        MsgWarning(kWriteFailed);
        return 0;
    }
    *command = AppendFormatterFiles(*command);
    if (RemoveStaleOutput() != 0) {
        MsgWarning(kStaleOutput);
        return 0;
    }
    if (RunFormatter(*command) == -1)
        return 0;

    int handle = FileOpen(QV_OUTPUT_FILE, 0);
    if (handle < 1) {
        MsgWarning(kOpenFailed);
        return 0;
    }
    // Closed before the size is tested: the host reads the file by name next.
    long size = FileSize(handle);
    FileClose(handle);
    if (size == 0) {
        MsgWarning(kEmptyOutput);
        return 0;
    }

    BufDelSelection();
    BufInsertFile(QV_OUTPUT_FILE);
    return 1;
}

int QVIndent(void)
{
    int selectionType = MarkQSelType();
    // Built before the cursor or the selection is touched.
    char *command = BuildFormatterPath();
    MarkSavePos();
    SelectWholeBuffer();

    int result = ReplaceWithFormatterOutput(&command);

    FileDelete(QV_INPUT_FILE);
    FileDelete(QV_OUTPUT_FILE);
    StrFree(command);

    if (result == 1) {
        MarkDropPos(1);
    } else {
        // A selection that existed on entry is left as the whole-buffer one.
        if (selectionType == 0)
            MarkRemoveSel();
        MarkRestorePos();
    }
    SetFocus(WinQHFrame());
    return result;
}
