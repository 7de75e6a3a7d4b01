// The host operations, acting on the current session. Modules bind to these
// by name: the program exports them the way the editor's executable does.
//
// Beyond what host_api.h promises, these results are this host's own, for
// its tests and its users to read; a module must not rely on them, since
// other hosts follow other conventions: BufInsertFile and BufDelSelection
// give 0 when done and 1 when not; FileClose and FileDelete 0 or -1;
// LibExport 1 when the command was declared, 0 when not; SysExec the
// command's exit status, 128 + N for a command ended by signal N, and 9009,
// as cmd.exe gives it, for a program that is not there.
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

#include "filename_transform.h"
#include "fileio.h"
#include "host_api.h"
#include "platform.h"
#include "session.h"

using qv32::CurrentSession;

namespace {

void Check(const char *text, const char *operation) { CurrentSession().strings.CheckArgument(text, operation); }

std::string Text(const char *text) { return text ? text : ""; }

bool IsIdentifier(const std::string &word)
{
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0])))
        return false;
    for (char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

} // namespace

extern "C" {

// A declaration is a result type and an export's name: "int NAME".
int LibExport(const char *declaration)
{
    qv32::Session &session = CurrentSession();
    Check(declaration, "LibExport");
    const std::string text = Text(declaration);
    char type[16] = {0};
    char name[256] = {0};
    char extra = 0;
    if (std::sscanf(text.c_str(), " %15s %255s %c", type, name, &extra) != 2 || std::string(type) != "int" ||
        !IsIdentifier(name)) {
        session.declarationErrors.push_back("declaration \"" + text + "\" is not understood (expected \"int NAME\")");
        return 0;
    }
    void *entry = session.module ? platform::FindExport(session.module, name) : nullptr;
    if (entry == nullptr) {
        session.declarationErrors.push_back("declaration \"" + text + "\" names no export of the module");
        return 0;
    }
    session.commands[name] = entry;
    return 1;
}

int MarkQSelType(void) { return CurrentSession().buffer.SelectionType(); }
int MarkSavePos(void) { CurrentSession().buffer.SavePosition(); return 1; }
int MarkRestorePos(void) { return CurrentSession().buffer.RestorePosition() ? 1 : 0; }
int MarkDropPos(int count) { return CurrentSession().buffer.DropPositions(count); }
int MarkBeginSel(int type) { CurrentSession().buffer.BeginSelection(type); return 1; }
int MarkNormalizeSel(void) { CurrentSession().buffer.NormaliseSelection(); return 1; }
int MarkRemoveSel(void) { CurrentSession().buffer.RemoveSelection(); return 1; }

int MovTopBuf(void) { CurrentSession().buffer.MoveToTop(); return 1; }
int MovHome(void) { CurrentSession().buffer.MoveToLineStart(); return 1; }
int MovEOF(void) { CurrentSession().buffer.MoveToLastLine(); return 1; }
int MovEOL(void) { CurrentSession().buffer.MoveToLineEnd(); return 1; }

int BufWriteSelection(const char *filename)
{
    qv32::Session &session = CurrentSession();
    Check(filename, "BufWriteSelection");
    if (!session.buffer.HasSelection() || session.Fails("BufWriteSelection"))
        return 1;
    // The name is replaced, never written through: a link planted under it
    // must not carry the text to a file of the user's.
    const std::string_view text = session.buffer.SelectedText();
    fileio::OutputFile file;
    std::string error;
    const bool written = file.OpenReplacingName(Text(filename), &error) &&
                         file.Write(text.data(), text.size(), &error) && file.Commit(&error);
    return written ? 0 : 1;
}

int BufInsertFile(const char *filename)
{
    qv32::Session &session = CurrentSession();
    Check(filename, "BufInsertFile");
    std::string text;
    std::string error;
    if (session.Fails("BufInsertFile") || !fileio::ReadWhole(Text(filename), &text, &error))
        return 1;
    session.buffer.Insert(std::move(text));
    return 0;
}

int BufDelSelection(void) { return CurrentSession().buffer.DeleteSelection() ? 0 : 1; }

int FileOpen(const char *filename, int mode)
{
    Check(filename, "FileOpen");
    qv32::Session &session = CurrentSession();
    return session.Fails("FileOpen") ? -1 : session.files.Open(Text(filename), mode);
}

long FileSize(int handle)
{
    qv32::Session &session = CurrentSession();
    return session.Fails("FileSize") ? -1 : session.files.Size(handle);
}
int FileClose(int handle) { return CurrentSession().files.Close(handle); }

int FileDelete(const char *filename)
{
    Check(filename, "FileDelete");
    if (CurrentSession().Fails("FileDelete"))
        return -1;
    return fileio::RemoveFile(Text(filename)) ? 0 : -1;
}

int MsgWarning(const char *text)
{
    qv32::Session &session = CurrentSession();
    Check(text, "MsgWarning");
    session.warnings.push_back(Text(text));
    if (session.echoWarnings)
        std::fprintf(stderr, "qv32: warning: %s\n", Text(text).c_str());
    return 1;
}

char *StrNew(const char *text)
{
    Check(text, "StrNew");
    return CurrentSession().strings.Create(Text(text));
}

char *StrAppend(char *string, const char *text) { return CurrentSession().strings.Append(string, text); }
void StrFree(char *string) { CurrentSession().strings.Release(string); }

char *SysQArgv(int index)
{
    qv32::Session &session = CurrentSession();
    auto cached = session.argumentStrings.find(index);
    if (cached != session.argumentStrings.end())
        return cached->second;
    std::string value;
    if (index == 0)
        value = session.programPath;
    else if (index > 0 && static_cast<size_t>(index) <= session.arguments.size())
        value = session.arguments[index - 1];
    char *string = session.strings.CreateHostOwned(value);
    session.argumentStrings[index] = string;
    return string;
}

char *TransformFilename(const char *format, const char *filename)
{
    Check(format, "TransformFilename");
    Check(filename, "TransformFilename");
    const qv32::PathStyle style{platform::PathsHaveDrives(), platform::PathSeparator()};
    return CurrentSession().strings.Create(
        qv32::TransformFileName(Text(format), Text(filename), platform::CurrentDirectory(), style));
}

int SysWaitStart(void) { CurrentSession().wait.Start(); return 1; }
int SysWaitEnd(void) { CurrentSession().wait.End(); return 1; }

int SysExec(const char *commandLine, int flags, int show)
{
    // The flags and the window state mean nothing without a console window
    // of the host's own.
    (void)flags;
    (void)show;
    Check(commandLine, "SysExec");
    if (CurrentSession().Fails("SysExec"))
        return -1;
    std::fflush(stdout);
    std::fflush(stderr);
    return platform::RunCommandLine(Text(commandLine));
}

WindowHandle WinQHFrame(void) { return CurrentSession().frame; }

} // extern "C"
