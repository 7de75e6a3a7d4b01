// The QVIndent command: the whole buffer goes through the formatter and the
// formatter's output takes its place, or, on any failure, the text stays
// exactly as it was and the user is warned.
//
// The buffer is not touched before the output has been found complete (the
// formatter succeeded and left a file that is not empty), so every early
// failure leaves the text as it was. The one step that runs after the text
// is deleted, inserting the output, puts the original back from the input
// file when it fails.
#include "formatter.h"
#include "host_api.h"
#include "module_api.h"

static const char kWriteFailed[] = "Unable to write selection to temporary file. ";
static const char kStaleOutput[] = "Unable to delete old WINDENT.EXE output file. ";
static const char kOpenFailed[] = "Unable to open WINDENT.EXE output file. ";
static const char kEmptyOutput[] = "WINDENT.EXE produced an empty output file. ";
static const char kFormatterFailed[] = "WINDENT.EXE reported an error; its output was not used. ";
static const char kInsertFailed[] = "Unable to insert WINDENT.EXE output file. ";
static const char kInsertFailedTextSaved[] =
    "Unable to insert WINDENT.EXE output file. Your text is saved in " QV_INPUT_FILE ". ";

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

// Called with the whole-buffer selection deleted. Returns 1 when the buffer
// holds the output; otherwise the original text is put back from the input
// file and 0 is returned, with *keepInput set when even that failed, so that
// the input file, the only copy left of the text, is not deleted.
static int InsertOutput(int *keepInput)
{
    if (BufInsertFile(QV_OUTPUT_FILE) == 0)
        return 1;
    if (BufInsertFile(QV_INPUT_FILE) == 0) {
        MsgWarning(kInsertFailed);
    } else {
        MsgWarning(kInsertFailedTextSaved);
        *keepInput = 1;
    }
    return 0;
}

// Steps from writing the text out to replacing it. `*command` is extended
// in place and stays the caller's to release. Returns 1 once the buffer
// holds the formatter's output, 0 after a failure with the text unchanged.
static int ReplaceWithFormatterOutput(char **command, int *keepInput)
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
    int status = RunFormatter(*command);
    if (status == -1)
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
    // A formatter that fails part way, on a full disk say, may leave part of
    // the text behind; only the output of a run that succeeded replaces it.
    if (status != 0) {
        MsgWarning(kFormatterFailed);
        return 0;
    }

    BufDelSelection();
    return InsertOutput(keepInput);
}

int QVIndent(void)
{
    int keepInput = 0;
    int selectionType = MarkQSelType();
    // Built before the cursor or the selection is touched.
    char *command = BuildFormatterPath();
    MarkSavePos();
    SelectWholeBuffer();

    int result = ReplaceWithFormatterOutput(&command, &keepInput);

    if (!keepInput)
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
