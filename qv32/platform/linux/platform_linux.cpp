/*
 * Answers the host's questions about its surroundings on Linux with plain system calls: where the
 * program and the current directory are, how a module is loaded and its exports found, whether
 * stderr is a terminal. The functions share no state. A path that cannot be read comes back empty,
 * and a module that cannot be loaded comes back null.
 */
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform.h"

namespace platform {

std::string ProgramPath()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        // readlink cuts a long target short without an error and adds no terminator, so a
        // completely filled buffer counts as too small and is doubled for another try.
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool PathsHaveDrives() { return false; }
char PathSeparator() { return '/'; }
std::string ModuleFileName() { return "QVINDENT.so"; }

void *LoadModule(const std::string &path, std::string *error)
{
    // A path without a slash would make dlopen search the library path.
    const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
    void *module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char *reason = dlerror();
        *error = reason ? reason : "unknown error";
    }
    return module;
}

void *FindExport(void *module, const std::string &name) { return dlsym(module, name.c_str()); }
void UnloadModule(void *module) { dlclose(module); }

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

} // namespace platform
