// The host's Windows layer: its own path from the loader, command lines
// started with CreateProcess, modules through LoadLibrary, and a real frame
// window for the focus.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "platform.h"
#include "window.h"

namespace platform {
namespace {

std::string LastErrorText()
{
    const DWORD code = GetLastError();
    char *text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string message = text ? text : "error " + std::to_string(code);
    if (text)
        LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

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
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    return std::string(system, length) + "\\cmd.exe";
}

const char kFrameClass[] = "QV32Frame";

} // namespace

std::string ProgramPath()
{
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::string CurrentDirectory()
{
    const DWORD length = GetCurrentDirectoryA(0, nullptr);
    std::string directory(length, '\0');
    const DWORD written = GetCurrentDirectoryA(length, &directory[0]);
    directory.resize(written);
    return directory;
}

bool PathsHaveDrives() { return true; }
char PathSeparator() { return '\\'; }
std::string ModuleFileName() { return "QVINDENT.dll"; }

int RunCommandLine(const std::string &line)
{
    const std::string application = ApplicationFor(line);
    std::string mutableLine = line;  // CreateProcess may write into it
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), &mutableLine[0], nullptr, nullptr,
                        TRUE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    const BOOL known = GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!known)
        return -1;
    // A status that reads as -1 would claim the program never ran.
    const int result = static_cast<int>(status);
    return result == -1 ? 255 : result;
}

void *LoadModule(const std::string &path, std::string *error)
{
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        *error = LastErrorText();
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
    RegisterClassA(&windowClass);
    HWND frame = CreateWindowExA(0, kFrameClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                 640, 480, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (frame == nullptr) {
        std::fprintf(stderr, "qv32: warning: cannot create the frame window: %s\n", LastErrorText().c_str());
        return nullptr;
    }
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

void UseBinaryStandardStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool ReplaceFileAtomically(const std::string &path, const std::string &text, std::string *error)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *error = LastErrorText();
        return false;
    }
    const std::string temporary = path + ".qv32-new";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "cannot create a file beside it: " + LastErrorText();
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
        ok = WriteFile(file, text.data() + done, chunk, &wrote, nullptr) && wrote > 0;
        done += wrote;
    }
    ok = FlushFileBuffers(file) && ok;
    CloseHandle(file);
    if (ok && MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SetFileAttributesA(path.c_str(), attributes);
        return true;
    }
    *error = LastErrorText();
    DeleteFileA(temporary.c_str());
    return false;
}

} // namespace platform
