#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
void UseBinaryStandardStreams() {}

bool ReplaceFileAtomically(const std::string &path, const std::string &text, std::string *error)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    std::string temporary = path + ".qv32-XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        *error = std::string("cannot create a file beside it: ") + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        ssize_t wrote = write(fd, text.data() + done, std::min<size_t>(text.size() - done, 1 << 20));
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        if (ok)
            done += static_cast<size_t>(wrote);
    }
    ok = ok && fchmod(fd, info.st_mode & 07777) == 0 && fsync(fd) == 0;
    const int saved = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    *error = std::strerror(ok ? errno : saved);
    unlink(temporary.c_str());
    return false;
}

} // namespace platform
