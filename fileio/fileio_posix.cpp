// The file layer on POSIX systems. Interrupts are held off around the
// moments a temporary file gets or loses its name, so that a signal handler
// calling RemoveTemporaries always sees every named one.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fileio.h"

namespace fileio {
namespace {

// Pieces of a megabyte: one write of a whole large text is several times
// slower, the source falling out of the cache as the kernel copies it.
const size_t kPiece = 1 << 20;

std::string Reason(int code) { return std::strerror(code); }
std::string CannotRead(const std::string &name, const std::string &why) { return name + ": cannot read: " + why; }
std::string CannotWrite(const std::string &name, const std::string &why) { return name + ": cannot write: " + why; }
std::string Shown(const std::string &path, const char *stream) { return path == "-" ? stream : path; }

// Temporary files in use, for a signal handler to remove: plain arrays and
// flags, since a handler may not allocate or lock.
const int kSlots = 16;
char temporaryNames[kSlots][PATH_MAX];
volatile sig_atomic_t temporaryInUse[kSlots];

int Remember(const std::string &name)
{
    if (name.size() >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!temporaryInUse[slot]) {
            std::memcpy(temporaryNames[slot], name.c_str(), name.size() + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            temporaryInUse[slot] = 1;
            return slot;
        }
    }
    return -1;
}

void Forget(int slot)
{
    if (slot >= 0)
        temporaryInUse[slot] = 0;
}

// Blocks the interrupts while a temporary file is made and remembered, so
// that no interrupt can come between the two and leave it behind.
class InterruptsHeld {
public:
    InterruptsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

size_t MemoryLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return SIZE_MAX / 2;
    // Half the machine: the text is held more than once while it is worked on.
    return static_cast<size_t>(std::min<unsigned long long>(SIZE_MAX / 2,
        static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(size) / 2));
}

std::string TooLarge(const std::string &name)
{
    return CannotRead(name, "the file is too large to hold in memory");
}

ssize_t ReadSome(int fd, char *buffer, size_t size)
{
    for (;;) {
        const ssize_t got = read(fd, buffer, std::min(size, kPiece * 64));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool WriteAll(int fd, const char *data, size_t size, int *code)
{
    while (size > 0) {
        const ssize_t wrote = write(fd, data, std::min(size, kPiece));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            *code = wrote < 0 ? errno : ENOSPC;
            return false;
        }
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

std::string Folder(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the chain of links that `path` itself is, to the name that a
// write through it would reach. A dangling link gives its missing target.
std::string FollowLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<size_t>(length) >= target.size())
            return path;
        const std::string next(target.data(), static_cast<size_t>(length));
        path = next[0] == '/' || path.find('/') == std::string::npos ? next : Folder(path) + "/" + next;
    }
    return path;
}

bool IsReadOnly(const std::string &path, const struct stat &info)
{
    // Root may write anything; a file nobody may write is still read-only.
    return (info.st_mode & 0222) == 0 || (access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS));
}

// Standard streams named as files are written through the descriptor the
// program already has, so output after what went before stays in place.
int InheritedDescriptor(const std::string &path)
{
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (const char *prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t length = std::strlen(prefix);
        if (path.compare(0, length, prefix) == 0 && path.size() > length &&
            path.find_first_not_of("0123456789", length) == std::string::npos)
            return std::atoi(path.c_str() + length);
    }
    return -1;
}

mode_t CurrentUmask()
{
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

} // namespace

// ---------------------------------------------------------------- reading

bool ReadWhole(const std::string &path, std::string *text, std::string *error)
{
    const std::string name = Shown(path, "standard input");
    const int fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = CannotRead(name, Reason(errno));
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        if (fd != STDIN_FILENO)
            close(fd);
        *error = CannotRead(name, Reason(EISDIR));
        return false;
    }
    const size_t limit = MemoryLimit();
    bool ok = true;
    std::string content;
    try {
        size_t have = 0;
        if (S_ISREG(info.st_mode) && info.st_size > 0) {
            if (static_cast<unsigned long long>(info.st_size) > limit)
                throw std::bad_alloc();
            content.resize(static_cast<size_t>(info.st_size));
        }
        for (;;) {
            if (have == content.size()) {
                // A stream, or a file that grew while it was read. A file
                // read to its size is usually at its end: look before
                // making room, which would double the memory it takes.
                char probe[1 << 16];
                const ssize_t more = ReadSome(fd, probe, sizeof probe);
                if (more <= 0) {
                    if (more < 0) {
                        *error = CannotRead(name, Reason(errno));
                        ok = false;
                    }
                    break;
                }
                if (content.size() >= limit)
                    throw std::bad_alloc();
                content.resize(std::min(limit, std::max<size_t>(content.size() * 2, 1 << 16)));
                std::memcpy(&content[have], probe, static_cast<size_t>(more));
                have += static_cast<size_t>(more);
                continue;
            }
            const ssize_t got = ReadSome(fd, &content[have], content.size() - have);
            if (got < 0) {
                *error = CannotRead(name, Reason(errno));
                ok = false;
                break;
            }
            if (got == 0)
                break;
            have += static_cast<size_t>(got);
        }
        content.resize(have);
    } catch (const std::bad_alloc &) {
        *error = TooLarge(name);
        ok = false;
    }
    if (fd != STDIN_FILENO)
        close(fd);
    if (ok)
        text->swap(content);
    return ok;
}

struct InputStream::State {
    int fd = -1;
    bool owned = false;
    std::string name;
};

InputStream::InputStream() : state_(new State) {}
InputStream::~InputStream()
{
    if (state_->owned)
        close(state_->fd);
}

bool InputStream::Open(const std::string &path, std::string *error)
{
    if (state_->owned)
        close(state_->fd);
    state_->name = Shown(path, "standard input");
    state_->owned = path != "-";
    state_->fd = state_->owned ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : STDIN_FILENO;
    if (state_->fd < 0) {
        state_->owned = false;
        *error = CannotRead(state_->name, Reason(errno));
        return false;
    }
    struct stat info;
    if (fstat(state_->fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(state_->fd);
        state_->fd = -1;
        state_->owned = false;
        *error = CannotRead(state_->name, Reason(EISDIR));
        return false;
    }
    return true;
}

long long InputStream::Read(char *buffer, size_t size, std::string *error)
{
    if (state_->fd < 0) {
        *error = CannotRead(state_->name, Reason(EBADF));
        return -1;
    }
    const ssize_t got = ReadSome(state_->fd, buffer, size);
    if (got < 0)
        *error = CannotRead(state_->name, Reason(errno));
    return got;
}

// ---------------------------------------------------------------- writing

struct OutputFile::State {
    std::string name;        // as the caller gave it, for messages
    std::string target;      // the file that is replaced
    std::string temporary;   // the temporary file's name, once it has one
    bool unnamed = false;    // the temporary file has no name yet
    int fd = -1;
    bool owned = false;      // the descriptor is ours to close
    bool existed = false;
    bool inPlace = false;    // rewrite the target's own bytes at Commit
    int slot = -1;
    bool failed = false;
    bool done = false;

    bool Direct() const { return temporary.empty() && !unnamed; }

    void Close()
    {
        if (owned && fd >= 0)
            close(fd);
        fd = -1;
        owned = false;
    }
};

OutputFile::OutputFile() : state_(new State) {}
OutputFile::~OutputFile() { Abort(); }

bool OutputFile::Open(const std::string &path, std::string *error) { return OpenAs(path, true, error); }
bool OutputFile::OpenReplacingName(const std::string &path, std::string *error) { return OpenAs(path, false, error); }

bool OutputFile::OpenAs(const std::string &path, bool followLinks, std::string *error)
{
    Abort();
    state_.reset(new State);
    State &s = *state_;
    s.name = Shown(path, "standard output");
    if (path == "-") {
        s.fd = STDOUT_FILENO;
        return true;
    }
    if (path.empty()) {
        *error = CannotWrite("''", Reason(ENOENT));
        return false;
    }
    const int inherited = followLinks ? InheritedDescriptor(path) : -1;
    if (inherited >= 0) {
        s.fd = inherited;
        return true;
    }
    s.target = followLinks ? FollowLinks(path) : path;
    struct stat info;
    const int found = followLinks ? stat(s.target.c_str(), &info) : lstat(s.target.c_str(), &info);
    if (found != 0 && errno != ENOENT) {
        *error = CannotWrite(s.name, Reason(errno));
        return false;
    }
    s.existed = found == 0;
    if (s.existed && S_ISDIR(info.st_mode)) {
        *error = CannotWrite(s.name, Reason(EISDIR));
        return false;
    }
    if (s.existed && followLinks && !S_ISREG(info.st_mode)) {
        // A device or a FIFO: renaming over it would put a plain file in
        // its place.
        s.fd = open(s.target.c_str(), O_WRONLY | O_CLOEXEC);
        if (s.fd < 0) {
            *error = CannotWrite(s.name, Reason(errno));
            return false;
        }
        s.owned = true;
        return true;
    }
    if (s.existed && followLinks && IsReadOnly(s.target, info)) {
        *error = s.name + " is read-only";
        return false;
    }

#ifdef O_TMPFILE
    // A file with no name until it is complete: a program killed outright
    // leaves nothing behind. It gets its name through its descriptor's
    // entry under /proc; where either is missing, a named file is used.
    if (access("/proc/self/fd", X_OK) == 0) {
        s.fd = open(Folder(s.target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        s.unnamed = s.fd >= 0;
    }
#endif
    if (!s.unnamed) {
        InterruptsHeld held;
        std::string pattern = s.target + ".tmp-XXXXXX";
        if (BaseName(pattern).size() > NAME_MAX)
            pattern = Folder(s.target) + "/.tmp-XXXXXX";
        s.fd = mkostemp(&pattern[0], O_CLOEXEC);
        if (s.fd < 0) {
            const int code = errno;
            const bool noFolder = code == ENOENT || code == ENOTDIR;
            *error = CannotWrite(s.name, (noFolder ? "" : "cannot create a temporary file beside it: ") + Reason(code));
            return false;
        }
        s.temporary = pattern;
        s.slot = Remember(s.temporary);
    }
    s.owned = true;
    const bool regular = s.existed && S_ISREG(info.st_mode);
    if (regular && followLinks) {
        // Keep the owner and group; a file that has other names, or whose
        // owner this user cannot give a new file, keeps its own inode.
        struct stat mine;
        fstat(s.fd, &mine);
        bool kept = mine.st_uid == info.st_uid && mine.st_gid == info.st_gid;
        if (!kept)
            kept = fchown(s.fd, info.st_uid, info.st_gid) == 0;
        s.inPlace = info.st_nlink > 1 || !kept;
        fchmod(s.fd, info.st_mode & 07777);
    } else {
        fchmod(s.fd, 0666 & ~CurrentUmask());
    }
    return true;
}

bool OutputFile::Write(const char *data, size_t size, std::string *error)
{
    State &s = *state_;
    if (s.fd < 0 || s.failed || s.done) {
        *error = CannotWrite(s.name, "the file is not open");
        return false;
    }
    int code = 0;
    if (WriteAll(s.fd, data, size, &code))
        return true;
    s.failed = true;
    *error = CannotWrite(s.name, Reason(code));
    return false;
}

namespace {

// Copies the complete new text over the target's own bytes, once the room
// for all of it has been secured, so that a full disk cannot cut it short.
// `*touched` tells whether the target's bytes were reached.
bool RewriteInPlace(int from, const std::string &target, int *code, bool *touched)
{
    *touched = false;
    struct stat info;
    if (fstat(from, &info) != 0) {
        *code = errno;
        return false;
    }
    const int to = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (to < 0) {
        *code = errno;
        return false;
    }
    const int reserved = info.st_size > 0 ? posix_fallocate(to, 0, info.st_size) : 0;
    if (reserved != 0 && reserved != EINVAL && reserved != EOPNOTSUPP) {
        close(to);
        *code = reserved;
        return false;
    }
    std::vector<char> piece(kPiece);
    bool ok = lseek(from, 0, SEEK_SET) == 0;
    *touched = ok;
    while (ok) {
        const ssize_t got = ReadSome(from, piece.data(), piece.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = WriteAll(to, piece.data(), static_cast<size_t>(got), code);
    }
    if (!ok && *code == 0)
        *code = errno;
    if (ok && ftruncate(to, info.st_size) != 0) {
        *code = errno;
        ok = false;
    }
    if (ok && fsync(to) != 0) {
        *code = errno;
        ok = false;
    }
    if (close(to) != 0 && ok) {
        *code = errno;
        ok = false;
    }
    return ok;
}

} // namespace

namespace {

// Links the unnamed temporary file under a unique name beside its target.
bool GiveName(OutputFile::State &s, int *code)
{
    static std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned long long>(getpid()));
    const std::string proc = "/proc/self/fd/" + std::to_string(s.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06llx", static_cast<unsigned long long>(random() & 0xffffff));
        std::string name = s.target + ".tmp-" + suffix;
        if (BaseName(name).size() > NAME_MAX)
            name = Folder(s.target) + "/.tmp-" + suffix;
        if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            s.temporary = name;
            s.unnamed = false;
            s.slot = Remember(name);
            return true;
        }
        if (errno != EEXIST) {
            *code = errno;
            return false;
        }
    }
    *code = EEXIST;
    return false;
}

} // namespace

bool OutputFile::Commit(std::string *error)
{
    State &s = *state_;
    if (s.done) {
        return true;
    }
    if (s.fd < 0 || s.failed) {
        *error = CannotWrite(s.name, "the file is not open");
        Abort();
        return false;
    }
    if (s.Direct()) {
        const bool closed = !s.owned || close(s.fd) == 0;
        const int code = errno;
        s.fd = -1;
        s.owned = false;
        s.done = true;
        if (!closed)
            *error = CannotWrite(s.name, Reason(code));
        return closed;
    }
    // A replaced file must reach the disk before its old text goes.
    if (s.existed && fsync(s.fd) != 0) {
        *error = CannotWrite(s.name, Reason(errno));
        Abort();
        return false;
    }
    if (s.inPlace) {
        int code = 0;
        bool touched = false;
        if (!RewriteInPlace(s.fd, s.target, &code, &touched)) {
            if (!touched) {
                *error = CannotWrite(s.name, Reason(code));
                Abort();
                return false;
            }
            // The target may now be partly rewritten: its new text is kept.
            int ignored = 0;
            if (s.unnamed)
                GiveName(s, &ignored);
            *error = CannotWrite(s.name, Reason(code) + "; its complete new text is in " + s.temporary);
            Forget(s.slot);
            s.slot = -1;
            s.Close();
            s.temporary.clear();
            s.done = true;
            return false;
        }
        s.Close();
        if (!s.temporary.empty())
            unlink(s.temporary.c_str());
    } else {
        InterruptsHeld held;
        int code = 0;
        if (s.unnamed && !GiveName(s, &code)) {
            *error = CannotWrite(s.name, "cannot name the new file beside it: " + Reason(code));
            Abort();
            return false;
        }
        const int closed = close(s.fd);
        s.fd = -1;
        s.owned = false;
        if (closed != 0 || rename(s.temporary.c_str(), s.target.c_str()) != 0) {
            *error = CannotWrite(s.name, Reason(errno));
            Abort();
            return false;
        }
    }
    Forget(s.slot);
    s.slot = -1;
    s.temporary.clear();
    s.done = true;
    return true;
}

void OutputFile::Abort()
{
    if (!state_)
        return;
    State &s = *state_;
    s.Close();
    if (!s.temporary.empty())
        unlink(s.temporary.c_str());
    Forget(s.slot);
    s.slot = -1;
    s.temporary.clear();
    s.done = true;
}

bool IsRefused(const std::string &path, std::string *error)
{
    if (path == "-" || InheritedDescriptor(path) >= 0)
        return false;
    const std::string target = FollowLinks(path);
    struct stat info;
    if (stat(target.c_str(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode)) {
        *error = CannotWrite(path, Reason(EISDIR));
        return true;
    }
    if (S_ISREG(info.st_mode) && IsReadOnly(target, info)) {
        *error = path + " is read-only";
        return true;
    }
    return false;
}

bool RemoveFile(const std::string &path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

std::string ComparablePath(const std::string &path)
{
    const std::string followed = FollowLinks(path);
    std::string folder = Folder(followed);
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) != nullptr)
        folder = resolved;
    return (folder == "/" ? "" : folder) + "/" + BaseName(followed);
}

void RemoveTemporaries()
{
    for (int slot = 0; slot < kSlots; ++slot)
        if (temporaryInUse[slot])
            unlink(temporaryNames[slot]);
}

namespace {

void RemoveAndEnd(int signal)
{
    RemoveTemporaries();
    // The handler was reset: the signal now ends the program as usual.
    raise(signal);
}

} // namespace

void RemoveTemporariesOnInterrupt()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void UseBinaryStandardStreams() {}

bool WriteWhole(const std::string &path, const std::string &text, std::string *error)
{
    OutputFile file;
    return file.Open(path, error) && file.Write(text.data(), text.size(), error) && file.Commit(error);
}

bool WriteWholeReplacingName(const std::string &path, const std::string &text, std::string *error)
{
    OutputFile file;
    return file.OpenReplacingName(path, error) && file.Write(text.data(), text.size(), error) &&
           file.Commit(error);
}

// ---------------------------------------------------------------- locking

struct FolderLock::State {
    int fd = -1;
};

FolderLock::FolderLock() : state_(new State) {}
FolderLock::~FolderLock() { Release(); }

bool FolderLock::Acquire(const std::string &folder, const std::function<void()> &waiting, std::string *error)
{
    Release();
    // The lock is on the folder's own descriptor: nothing is created in it,
    // and it ends with the process however the process ends.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = folder + ": cannot lock the folder: " + Reason(errno);
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *error = folder + ": cannot lock the folder: " + Reason(errno);
            close(fd);
            return false;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500)) {
            if (waiting)
                waiting();
            if (flock(fd, LOCK_EX) == 0)
                break;
            *error = folder + ": cannot lock the folder: " + Reason(errno);
            close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    state_->fd = fd;
    return true;
}

void FolderLock::Release()
{
    if (state_ && state_->fd >= 0) {
        close(state_->fd);
        state_->fd = -1;
    }
}

} // namespace fileio
