// A host for tests: it defines every host operation, records each call with
// its arguments, returns what the running case scripted, and keeps account
// of every host string so that a double release, a use after release or
// after StrAppend consumed a string, and a string never released are caught.
#ifndef QV_TESTS_RECORDING_HOST_H
#define QV_TESTS_RECORDING_HOST_H

#include <deque>
#include <string>
#include <vector>

namespace recording {

struct Script {
    int selectionType = 0;
    int writeSelectionResult = 0;
    int sysExecResult = 0;
    // Results of successive FileOpen calls; once used up, FileOpen gives -1.
    std::deque<int> fileOpenResults;
    long fileSize = 100;
    // Hosts differ here; the module must not care.
    int insertFileResult = 0;
    std::string programPath = "C:\\ED\\QV32.exe";
    std::string programDirectory = "C:\\ED\\";
};

// Starts a new case: clears the log and the string accounts.
void Reset(const Script &script = Script());

const std::vector<std::string> &Calls();

// Faults found in the use of host strings, in the order they happened.
const std::vector<std::string> &StringFaults();

// Strings created for the module and not yet released or consumed.
int LiveStrings();

// The window handle that WinQHFrame gives.
void *FrameWindow();

} // namespace recording

#endif
