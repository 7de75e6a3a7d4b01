/*
 * Stands in for the editor: the exported C functions log each call as text and return fixed or
 * scripted values, with everything kept in one State object. String arguments pass through Arg,
 * which renders them for the log and notes misuse. Strings handed out come from NewString, which
 * registers their address so that StrAppend and StrFree can mark them dead. Reset must come before
 * a case, and Calls, StringFaults and LiveStrings are read after it. Nothing is locked, so calls
 * must come from one thread at a time.
 */
#include "recording_host.h"

#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "host_api.h"

namespace recording {
namespace {

// StrAppend makes a string Consumed and StrFree makes it Freed. Both count as dead, and are kept
// apart so that a fault can say which happened.
enum class StringState { Live, Consumed, Freed };

struct HostString {
    StringState state = StringState::Live;
    // Set for SysQArgv results, which the module must neither release nor append to, and which
    // LiveStrings leaves out.
    bool hostOwned = false;
};

struct State {
    Script script;
    std::vector<std::string> calls;
    std::vector<std::string> faults;
    // Storage is kept until the next case, so no address is reused and a
    // stale pointer is always recognised.
    std::vector<std::unique_ptr<char[]>> storage;
    // Keyed by the address of a string's first character, so a literal or a pointer into the
    // middle of a string is not found.
    std::map<const char *, HostString> strings;
    // Only its address is used, as a distinct non-null window handle.
    int frame = 0;
};

State &state()
{
    static State s;
    return s;
}

char *NewString(const std::string &text, bool hostOwned = false)
{
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    // The address stays valid when the unique_ptr is moved and when the vector grows, since the
    // characters themselves do not move.
    char *p = buffer.get();
    state().storage.push_back(std::move(buffer));
    state().strings[p] = HostString{StringState::Live, hostOwned};
    return p;
}

// The text an argument holds, as the log shows it, noting any misuse.
std::string Arg(const char *p, const char *operation)
{
    if (p == nullptr) {
        state().faults.push_back(std::string(operation) + " was given a null string");
        return "<null>";
    }
    // An unregistered pointer is taken as plain text, since literals are legitimate arguments. A
    // dead string is logged without its text: after StrFree(p), FileDelete(p) logs
    // FileDelete(<dead>) and adds the fault "FileDelete was given a string that was released".
    auto it = state().strings.find(p);
    if (it != state().strings.end() && it->second.state != StringState::Live) {
        state().faults.push_back(std::string(operation) + " was given a string that was " +
                                 (it->second.state == StringState::Freed ? "released" : "consumed"));
        return "<dead>";
    }
    return "\"" + std::string(p) + "\"";
}

void Log(std::string call) { state().calls.push_back(std::move(call)); }

} // namespace

// Frees the storage as well as the accounts, so no string pointer from an earlier case may be used
// afterwards. The script is copied, and FileOpen uses up that copy, not the caller's object.
void Reset(const Script &script)
{
    State &s = state();
    s.script = script;
    s.calls.clear();
    s.faults.clear();
    s.strings.clear();
    s.storage.clear();
}

const std::vector<std::string> &Calls() { return state().calls; }
const std::vector<std::string> &StringFaults() { return state().faults; }

int LiveStrings()
{
    int live = 0;
    for (const auto &entry : state().strings)
        if (entry.second.state == StringState::Live && !entry.second.hostOwned)
            ++live;
    return live;
}

void *FrameWindow() { return &state().frame; }

} // namespace recording

using recording::Arg;
using recording::Log;
using recording::state;

extern "C" {

int LibExport(const char *declaration)
{
    Log("LibExport(" + Arg(declaration, "LibExport") + ")");
    return 1;
}

int MarkQSelType(void)
{
    Log("MarkQSelType()");
    return state().script.selectionType;
}

int MarkSavePos(void) { Log("MarkSavePos()"); return 1; }
int MarkRestorePos(void) { Log("MarkRestorePos()"); return 1; }
int MarkDropPos(int count) { Log("MarkDropPos(" + std::to_string(count) + ")"); return 1; }
int MarkBeginSel(int type) { Log("MarkBeginSel(" + std::to_string(type) + ")"); return 1; }
int MarkNormalizeSel(void) { Log("MarkNormalizeSel()"); return 1; }
int MarkRemoveSel(void) { Log("MarkRemoveSel()"); return 1; }
int MovTopBuf(void) { Log("MovTopBuf()"); return 1; }
int MovHome(void) { Log("MovHome()"); return 1; }
int MovEOF(void) { Log("MovEOF()"); return 1; }
int MovEOL(void) { Log("MovEOL()"); return 1; }

int BufWriteSelection(const char *filename)
{
    Log("BufWriteSelection(" + Arg(filename, "BufWriteSelection") + ")");
    return state().script.writeSelectionResult;
}

int BufInsertFile(const char *filename)
{
    Log("BufInsertFile(" + Arg(filename, "BufInsertFile") + ")");
    return state().script.insertFileResult;
}

int BufDelSelection(void) { Log("BufDelSelection()"); return 1; }

int FileOpen(const char *filename, int mode)
{
    Log("FileOpen(" + Arg(filename, "FileOpen") + ", " + std::to_string(mode) + ")");
    // With results {5, 7}, successive calls give 5, 7, and then -1 for every further call.
    auto &results = state().script.fileOpenResults;
    if (results.empty())
        return -1;
    int result = results.front();
    results.pop_front();
    return result;
}

long FileSize(int handle)
{
    Log("FileSize(" + std::to_string(handle) + ")");
    return state().script.fileSize;
}

int FileClose(int handle) { Log("FileClose(" + std::to_string(handle) + ")"); return 0; }

int FileDelete(const char *filename)
{
    Log("FileDelete(" + Arg(filename, "FileDelete") + ")");
    return 0;
}

int MsgWarning(const char *text)
{
    Log("MsgWarning(" + Arg(text, "MsgWarning") + ")");
    return 1;
}

char *StrNew(const char *text)
{
    Log("StrNew(" + Arg(text, "StrNew") + ")");
    // A null argument has already been noted by Arg; the empty string lets the case go on.
    return recording::NewString(text ? text : "");
}

char *StrAppend(char *string, const char *text)
{
    // Rendered in separate statements because the operands of + have no fixed evaluation order,
    // and faults must be noted in a steady order.
    std::string head = Arg(string, "StrAppend");
    std::string tail = Arg(text, "StrAppend");
    Log("StrAppend(" + head + ", " + tail + ")");
    auto it = state().strings.find(string);
    // Reached for null and for unregistered pointers. A new live string is still returned, and
    // nothing is marked consumed.
    if (it == state().strings.end()) {
        state().faults.push_back("StrAppend was given a string the host did not create");
        return recording::NewString(std::string(string ? string : "") + (text ? text : ""));
    }
    if (it->second.hostOwned)
        state().faults.push_back("StrAppend consumed the host's own SysQArgv string");
    // Even a dead string can be read here, because its storage is kept. Appending "b" to a live
    // "a" returns a new address holding "ab" and marks the old one consumed, so LiveStrings stays
    // the same.
    std::string joined = std::string(string) + (text ? text : "");
    it->second.state = recording::StringState::Consumed;
    return recording::NewString(joined);
}

void StrFree(char *string)
{
    Log("StrFree(" + Arg(string, "StrFree") + ")");
    auto it = state().strings.find(string);
    if (it == state().strings.end()) {
        state().faults.push_back("StrFree was given a string the host did not create");
        return;
    }
    if (it->second.hostOwned)
        state().faults.push_back("StrFree released the host's own SysQArgv string");
    // Only the mark changes and no memory is freed, so a second release is found by Arg as a use
    // of a released string.
    it->second.state = recording::StringState::Freed;
}

char *SysQArgv(int index)
{
    Log("SysQArgv(" + std::to_string(index) + ")");
    // Each call registers a new string; an index other than 0 gives an empty one.
    return recording::NewString(index == 0 ? state().script.programPath : "", true);
}

char *TransformFilename(const char *format, const char *filename)
{
    std::string f = Arg(format, "TransformFilename");
    std::string n = Arg(filename, "TransformFilename");
    Log("TransformFilename(" + f + ", " + n + ")");
    // The result ignores both arguments and, unlike that of SysQArgv, is the module's to release.
    return recording::NewString(state().script.programDirectory);
}

int SysWaitStart(void) { Log("SysWaitStart()"); return 1; }
int SysWaitEnd(void) { Log("SysWaitEnd()"); return 1; }

int SysExec(const char *commandLine, int flags, int show)
{
    Log("SysExec(" + Arg(commandLine, "SysExec") + ", " + std::to_string(flags) + ", " +
        std::to_string(show) + ")");
    return state().script.sysExecResult;
}

WindowHandle WinQHFrame(void)
{
    Log("WinQHFrame()");
    return static_cast<WindowHandle>(recording::FrameWindow());
}

WindowHandle SetFocus(WindowHandle window)
{
    // Logs a word and not the address, which could differ from run to run.
    Log(std::string("SetFocus(") +
        (static_cast<void *>(window) == recording::FrameWindow() ? "frame" : "other") + ")");
    return nullptr;
}

} // extern "C"
