// The host's Windows layer: its own path from the loader, command lines
// started with CreateProcess, modules through LoadLibrary, and a real frame
// window for the focus.
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "platform.h"
#include "windows_errors.h"
#include "window.h"

namespace platform {
namespace {

// True only for the plain name, in either case: "CMD.EXE" qualifies, while "C:\cmd.exe" or ".\cmd"
// has a path character and does not.
bool IsBareInterpreterName(const std::string &program)
{
    if (program.find_first_of("\\/:") != std::string::npos)
        return false;
    std::string lower;
    for (char c : program)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "cmd" || lower == "cmd.exe";
}

// Without an application name, CreateProcess would look for the program in
// the current folder before the system's, so a CMD.EXE planted next to the
// user's files would run. A bare interpreter name always means the system's.
std::string ApplicationFor(const std::string &line)
{
    const std::vector<std::string> argv = cmdline::SplitArguments(line);
    if (argv.empty() || !IsBareInterpreterName(argv[0]))
        return std::string();
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means there is no usable path in it.
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    return std::string(system, length) + "\\cmd.exe";
}

const char kFrameClass[] = "QV32Frame";

volatile LONG interruptSignal = 0;
// Starts at 1, so an interrupt ends the program at once until SetInterruptEndsAtOnce(false) is
// called.
volatile LONG endAtOnce = 1;
double commandTimeout = 0;

// Windows runs this on a thread of its own, which is why it shares only the two volatile flags
// with the rest. Ctrl-C and Ctrl-Break count as signal 2 and so give exit status 130; closing the
// console and the other events count as 1 and give 129.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    const LONG signal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 2 : 1;
    if (endAtOnce)
        ExitProcess(128 + signal);
    // Stores the signal only while the value is still 0, so later interrupts do not replace the
    // first.
    InterlockedCompareExchange(&interruptSignal, signal, 0);
    return TRUE;
}

// Waits for the started program; an interrupt or the timeout ends it and
// everything it started (one job holds them all).
void WaitOrStop(HANDLE process, HANDLE job, bool *stopped)
{
    // A deadline of 0 stands for no limit. A timeout of 2.5 seconds becomes 2500 milliseconds from
    // now.
    const ULONGLONG deadline = commandTimeout > 0 ? GetTickCount64() + static_cast<ULONGLONG>(commandTimeout * 1000) : 0;
    for (;;) {
        // The short wait makes this a poll: an interrupt or a passed deadline is noticed within
        // about 50 ms.
        if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0)
            return;
        const bool late = deadline != 0 && GetTickCount64() >= deadline;
        if (interruptSignal != 0 || late) {
            *stopped = true;
            if (late)
                std::fprintf(stderr, "qv32: warning: the command ran longer than %g s (--timeout) and was stopped\n",
                             commandTimeout);
            // Without a job only the started process can be ended, not what it started in turn.
            if (job == nullptr || !TerminateJobObject(job, 1))
                TerminateProcess(process, 1);
            // Termination is only requested above, so this gives the process up to five seconds to
            // be really gone and let go of its files.
            WaitForSingleObject(process, 5000);
            return;
        }
    }
}

} // namespace

std::string ProgramPath()
{
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        // A path that does not fit is cut to the buffer's size and that size is returned, so only
        // a smaller length proves the path whole.
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::string CurrentDirectory()
{
    // Asked with no buffer, the call returns the size with the terminator; the second call returns
    // the length without it. For "C:\src" that is 7 and then 6, and the resize drops the extra
    // zero.
    const DWORD length = GetCurrentDirectoryA(0, nullptr);
    std::string directory(length, '\0');
    const DWORD written = GetCurrentDirectoryA(length, &directory[0]);
    directory.resize(written);
    return directory;
}

bool PathsHaveDrives() { return true; }
char PathSeparator() { return '\\'; }
std::string ModuleFileName() { return "QVINDENT.dll"; }

void HandleInterrupts() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void SetInterruptEndsAtOnce(bool atOnce)
{
    InterlockedExchange(&endAtOnce, atOnce ? 1 : 0);
    // An interrupt that was only noted while files needed undoing takes effect here, with the
    // status the handler would have used.
    if (atOnce && interruptSignal != 0)
        ExitProcess(128 + interruptSignal);
}

int InterruptSignal() { return static_cast<int>(interruptSignal); }
void SetCommandTimeout(double seconds) { commandTimeout = seconds; }

int RunCommandLine(const std::string &line)
{
    // The noted signal is not reset, so after an interrupt no further command is started.
    if (interruptSignal != 0)
        return -1;
    const std::string application = ApplicationFor(line);
    std::string mutableLine = line;  // CreateProcess may write into it
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    // The process starts suspended so that it is in the job before it runs its first instruction;
    // otherwise it could start children that the job does not hold. The TRUE lets it inherit the
    // host's inheritable handles.
    if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), &mutableLine[0], nullptr, nullptr,
                        TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &process))
        return -1;
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job != nullptr && !AssignProcessToJobObject(job, process.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    ResumeThread(process.hThread);
    bool stopped = false;
    WaitOrStop(process.hProcess, job, &stopped);
    DWORD status = 0;
    const BOOL known = GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The job has no kill-on-close limit, so closing it does not end children that outlive a
    // command which finished by itself.
    if (job != nullptr)
        CloseHandle(job);
    if (!known || stopped)
        return -1;
    // A status that reads as -1 would claim the program never ran.
    const int result = static_cast<int>(status);
    // An exit status of 0xFFFFFFFF reads as -1 and is reported as 255.
    return result == -1 ? 255 : result;
}

void *LoadModule(const std::string &path, std::string *error)
{
    // Given a full path, this flag makes the loader look for the DLLs the module needs in the
    // module's folder instead of the program's.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        *error = fileio::LastErrorText();
    return reinterpret_cast<void *>(module);
}

void *FindExport(void *module, const std::string &name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name.c_str()));
}

void UnloadModule(void *module) { FreeLibrary(static_cast<HMODULE>(module)); }

WindowHandle CreateFrameWindow(const std::string &title)
{
    WNDCLASSA windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kFrameClass;
    // On a second call the class is already registered and this fails harmlessly. If the class is
    // really missing, CreateWindowExA fails and the warning is printed.
    RegisterClassA(&windowClass);
    HWND frame = CreateWindowExA(0, kFrameClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                 640, 480, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (frame == nullptr) {
        std::fprintf(stderr, "qv32: warning: cannot create the frame window: %s\n", fileio::LastErrorText().c_str());
        return nullptr;
    }
    // Shows the frame without activating it, so the user's current window stays in front.
    ShowWindow(frame, SW_SHOWNOACTIVATE);
    return frame;
}

void DestroyFrameWindow(WindowHandle window)
{
    if (window != nullptr)
        DestroyWindow(window);
}

WindowHandle FocusedWindow() { return GetFocus(); }

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

} // namespace platform
