/*
 * Reads input and writes output through file descriptors, with "-" standing for the standard
 * streams. Output for a named path collects in a temporary file beside it, and Commit moves that
 * file into place, so the old contents stay until the new ones are complete. Open comes first,
 * then Read or Write, and Commit ends an output; an OutputFile destroyed without it discards its
 * temporary file. Failures return false or a negative count and leave a message in *error.
 */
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

#ifdef _WIN32
long long ReadSome(int fd, char *buffer, size_t size)
{
    // _read takes a 32-bit count and rejects one above INT_MAX, hence the cap; a short read is
    // normal to callers.
    return _read(fd, buffer, static_cast<unsigned>(std::min<size_t>(size, 1 << 30)));
}
long long WriteSome(int fd, const char *data, size_t size)
{
    return _write(fd, data, static_cast<unsigned>(std::min<size_t>(size, 1 << 20)));
}
#else
long long ReadSome(int fd, char *buffer, size_t size)
{
    ssize_t got;
    // A signal that arrives before any byte is transferred makes read fail with EINTR, which is no
    // error of the file's.
    do
        got = read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}
long long WriteSome(int fd, const char *data, size_t size)
{
    ssize_t wrote;
    do
        wrote = write(fd, data, std::min<size_t>(size, 1 << 20));
    while (wrote < 0 && errno == EINTR);
    return wrote;
}
#endif

bool ReplaceFile(const std::string &from, const std::string &to)
{
#ifdef _WIN32
    // Without the flag the move fails where the target already exists.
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
        // Each attempt steps the seed to a new value; the name takes its top 24 bits, a number
        // below 16777216.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        *name = output + ".windent-" + std::to_string(seed >> 40);
        const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
        // Only a name already taken is worth another attempt; any other error, such as a missing
        // directory, goes back at once with errno set.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

void UseBinaryStandardStreams()
{
#ifdef _WIN32
    // In text mode the runtime would translate line ends and take a Ctrl-Z in the input for its
    // end.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

InputStream::~InputStream()
{
    if (owned_ && fd_ >= 0)
        close(fd_);
}

bool InputStream::Open(const std::string &path, std::string *error)
{
    if (path == "-") {
        fd_ = 0;
        owned_ = false;
        return true;
    }
    fd_ = open(path.c_str(), O_RDONLY | O_BINARY);
    if (fd_ < 0) {
        *error = std::strerror(errno);
        return false;
    }
    owned_ = true;
    struct stat info;
    // POSIX lets a directory be opened for reading, so it is refused here; the destructor closes
    // the descriptor, as owned_ is already set.
    if (fstat(fd_, &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR) {
        *error = std::strerror(EISDIR);
        return false;
    }
    return true;
}

long long InputStream::Read(char *buffer, size_t size, std::string *error)
{
    const long long got = ReadSome(fd_, buffer, size);
    if (got < 0)
        *error = std::strerror(errno);
    return got;
}

bool ReadWhole(const std::string &path, std::string *text, std::string *error)
{
    InputStream in;
    if (!in.Open(path, error))
        return false;
    char chunk[1 << 16];
    for (;;) {
        const long long got = in.Read(chunk, sizeof chunk, error);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // Appends to what *text held before, and a later read error leaves the part already read
        // there.
        text->append(chunk, static_cast<size_t>(got));
    }
}

OutputFile::~OutputFile() { Abort(); }

bool OutputFile::Open(const std::string &path, std::string *error)
{
    path_ = path;
    if (path == "-") {
        standard_ = true;
        fd_ = 1;
        return true;
    }
    fd_ = CreateTemporary(path, &temporary_);
    if (fd_ < 0) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

bool OutputFile::Write(const char *data, size_t size, std::string *error)
{
    while (size > 0) {
        const long long wrote = WriteSome(fd_, data, size);
        // A write that takes nothing counts as a full disk; otherwise the loop might never end.
        if (wrote <= 0) {
            *error = std::strerror(wrote < 0 ? errno : ENOSPC);
            return false;
        }
        // WriteSome may take less than asked: 3 MiB needs at least three rounds at 1 MiB each.
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

bool OutputFile::Commit(std::string *error)
{
    if (standard_) {
        fd_ = -1;
        return true;
    }
    const int fd = fd_;
    // Cleared before the close, so that no later Abort closes the same number again.
    fd_ = -1;
    // Closing comes first because it can still report a failed write, and Windows will not move a
    // file that is open this way.
    if (close(fd) != 0 || !ReplaceFile(temporary_, path_)) {
        *error = std::strerror(errno);
        std::remove(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void OutputFile::Abort()
{
    // After a Commit the name is empty, so the destructor's call does nothing.
    if (standard_ || temporary_.empty())
        return;
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    std::remove(temporary_.c_str());
    temporary_.clear();
}

} // namespace windent
