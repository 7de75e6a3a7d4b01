/*
 * Runs programs as child processes with their standard streams tied to files, and reports how they
 * ended. One path does everything in a single call: it starts the program, waits, reads the
 * captured output and deletes its working folder. The other splits starting from waiting, so that
 * several programs can run at once, and leaves the output files to the caller. Both build on the
 * same helpers for inheritable handles and start-up information.
 */
#include "installed_files.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <vector>

#include "scratch.h"

std::filesystem::path BuiltFile(const std::string &name)
{
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    return std::filesystem::path(std::string(self, length)).parent_path() / name;
}

namespace {

// Opens a file with a handle that a child process can inherit. Writing creates or empties the
// file, while reading needs one that already exists.
HANDLE Inheritable(const std::filesystem::path &path, bool write)
{
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.string().c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &security, write ? CREATE_ALWAYS : OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A child's start-up information that gives it these three handles.
STARTUPINFOA StandardHandles(HANDLE in, HANDLE out, HANDLE err)
{
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    // Without this flag the three handles below are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    return startup;
}

// Builds the block CreateProcess expects: NAME=value entries that each end in a NUL, with one more
// NUL after the last. Entries of the current environment whose name is in extra are left out, so
// the new value replaces the old one.
std::string Environment(const std::map<std::string, std::string> &extra)
{
    std::string block;
    char *current = GetEnvironmentStringsA();
    for (const char *p = current; *p; p += std::strlen(p) + 1) {
        const std::string entry = p;
        // The search starts at 1 because Windows keeps entries such as =C:=C:\folder, whose name
        // itself begins with an equals sign.
        const std::string name = entry.substr(0, entry.find('=', 1));
        if (extra.count(name) == 0)
            block += entry + '\0';
    }
    FreeEnvironmentStringsA(current);
    for (const auto &e : extra)
        block += e.first + "=" + e.second + '\0';
    return block + '\0';
}

} // namespace

WindowsRun RunWindowsProgram(const std::string &commandLine, const std::filesystem::path &directory,
                             const std::map<std::string, std::string> &environment)
{
    // A folder of its own under the temporary directory, so the captured files never appear among
    // those in the child's working directory.
    const std::filesystem::path io = std::filesystem::temp_directory_path() /
                                     ("qv-io-" + std::to_string(GetCurrentProcessId()) + "-" +
                                      std::to_string(GetTickCount()));
    std::filesystem::create_directories(io);
    WriteFile(io / "in", "");
    HANDLE in = Inheritable(io / "in", false);
    HANDLE out = Inheritable(io / "out", true);
    HANDLE err = Inheritable(io / "err", true);

    STARTUPINFOA startup = StandardHandles(in, out, err);
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    std::string line = commandLine;
    std::string env = Environment(environment);
    WindowsRun run;
    // With no application name given, the program is taken from the command line, so a path with
    // spaces must be quoted there. If the start fails, status keeps its initial -1.
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, &env[0], directory.string().c_str(), &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        run.status = static_cast<int>(status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The handles do not share deletion, so they must be closed before the folder can be removed
    // below.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    run.out = ReadFile(io / "out");
    run.err = ReadFile(io / "err");
    std::error_code ignored;
    std::filesystem::remove_all(io, ignored);
    return run;
}

void *StartWindowsProgram(const std::string &commandLine, const std::filesystem::path &directory,
                          const std::filesystem::path &output)
{
    HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // The handle was opened without security attributes and so is not inheritable until this call.
    SetHandleInformation(in, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    HANDLE out = Inheritable(output.string() + ".out", true);
    HANDLE err = Inheritable(output.string() + ".err", true);
    STARTUPINFOA startup = StandardHandles(in, out, err);
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    std::string line = commandLine;
    const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.string().c_str(), &startup, &process);
    // The child has its own copies by now. Closing these at once also keeps the next program
    // started from inheriting them.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started)
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Closes the handle, so each started program may be waited for only once. Null, from a failed
// start, gives -1.
int WaitForWindowsProgram(void *process)
{
    if (process == nullptr)
        return -1;
    WaitForSingleObject(process, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return static_cast<int>(status);
}
