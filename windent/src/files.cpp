#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace windent {
namespace {

bool ReadStream(FILE *in, std::string *text)
{
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        text->append(chunk, got);
    return !std::ferror(in);
}

bool WriteAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        // A megabyte at a time: much faster than one write of everything.
        const size_t chunk = std::min<size_t>(text.size() - done, 1 << 20);
#ifdef _WIN32
        const int wrote = _write(fd, text.data() + done, static_cast<unsigned>(chunk));
#else
        const ssize_t wrote = write(fd, text.data() + done, chunk);
        if (wrote < 0 && errno == EINTR)
            continue;
#endif
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

bool ReplaceFile(const std::string &from, const std::string &to)
{
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// A name beside `output` that no other file has: created exclusively.
int CreateTemporary(const std::string &output, std::string *name)
{
    unsigned long long seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        *name = output + ".windent-" + std::to_string(seed >> 40);
        const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

void UseBinaryStandardStreams()
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

bool ReadInput(const std::string &name, std::string *text, std::string *error)
{
    if (name == "-") {
        if (ReadStream(stdin, text))
            return true;
        *error = std::strerror(errno);
        return false;
    }
    FILE *in = std::fopen(name.c_str(), "rb");
    if (in == nullptr) {
        *error = std::strerror(errno);
        return false;
    }
    struct stat info;
    if (fstat(fileno(in), &info) == 0) {
        if ((info.st_mode & S_IFMT) == S_IFDIR) {
            std::fclose(in);
            *error = std::strerror(EISDIR);
            return false;
        }
        if (info.st_size > 0)
            text->reserve(static_cast<size_t>(info.st_size));
    }
    const bool ok = ReadStream(in, text);
    const int saved = errno;
    std::fclose(in);
    if (!ok)
        *error = std::strerror(saved);
    return ok;
}

bool WriteOutput(const std::string &name, const std::string &text, std::string *error)
{
    if (name == "-") {
        if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
            return true;
        *error = std::strerror(errno);
        return false;
    }
    std::string temporary;
    const int fd = CreateTemporary(name, &temporary);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, text);
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && !ReplaceFile(temporary, name)) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        *error = std::strerror(saved);
    }
    return ok;
}

} // namespace windent
