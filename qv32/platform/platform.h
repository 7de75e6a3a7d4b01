// What the host needs from the operating system, with one implementation
// per platform: the program's own path, running a command line, loading a
// module, and the frame window that gets the focus back.
#ifndef QV32_PLATFORM_PLATFORM_H
#define QV32_PLATFORM_PLATFORM_H

#include <string>

#include "window.h"

namespace platform {

// The running program's absolute path.
std::string ProgramPath();
std::string CurrentDirectory();
// How this platform writes paths: whether they have drives, and the separator.
bool PathsHaveDrives();
char PathSeparator();
// The file name a module has here ("QVINDENT.so", "QVINDENT.dll").
std::string ModuleFileName();

// Runs a command line in the current directory until it finishes. Returns
// the exit status of what it started, or -1 when it could not be run, was
// interrupted or ran longer than the timeout (and was ended, with a warning).
int RunCommandLine(const std::string &line);
// 0: commands may run as long as they like.
void SetCommandTimeout(double seconds);

// Interrupts (Ctrl-C, SIGTERM, SIGHUP, the console closed) are noted, and a
// running command is ended, so that the program can remove its files and
// leave the user's as they were. While `endAtOnce` holds, nothing needs
// undoing and an interrupt ends the program straight away.
void HandleInterrupts();
void SetInterruptEndsAtOnce(bool endAtOnce);
// The signal number of the first interrupt, 0 when there was none.
int InterruptSignal();

// Returns null and sets `error` (the reason, without the file name) when
// the module cannot be loaded.
void *LoadModule(const std::string &path, std::string *error);
void *FindExport(void *module, const std::string &name);
void UnloadModule(void *module);

WindowHandle CreateFrameWindow(const std::string &title);
void DestroyFrameWindow(WindowHandle window);
WindowHandle FocusedWindow();

bool StderrIsTerminal();

} // namespace platform

#endif
