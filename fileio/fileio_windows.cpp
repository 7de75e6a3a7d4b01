// The file layer on Windows. Every Windows error becomes a message here,
// in ErrorText, and nowhere else.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fileio.h"
#include "windows_errors.h"

namespace fileio {

// Reads, writes and locks files through Win32 calls and turns their error codes into text. Output
// runs from OpenAs, which chooses between writing directly and writing a temporary file, through
// Write to Commit, which moves that file over the target or copies it into the target's own bytes.
// Abort drops whatever is unfinished and also runs from the destructor and before a reopening. The
// names of live temporary files sit in a fixed table shared with the console handler, so a name is
// entered after its file is made and cleared once the file is dealt with.
std::string ErrorText(unsigned long code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "the file is in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_WRITE_PROTECT:
        return "Read-only file system";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return "File exists";
    case ERROR_DIRECTORY:
        return "Is a directory";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return "File name too long";
    case ERROR_INVALID_NAME:
        return "Invalid file name";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "Not enough memory";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return "Broken pipe";
    default:
        break;
    }
    char *text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast; LocalFree must release it. On failure `text` stays null and the number is shown
    // instead, as in "error 99999".
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string message = text ? text : "error " + std::to_string(code);
    if (text)
        LocalFree(text);
    // System messages end in a period and a line break, which would break up "FILE: cannot read:
    // REASON". "The parameter is incorrect.\r\n" loses its last three characters.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    return message;
}

// Call it straight after the failing call: a later Win32 call may overwrite the thread's last
// error.
std::string LastErrorText() { return ErrorText(GetLastError()); }

namespace {

const DWORD kPiece = 1 << 20;

std::string CannotRead(const std::string &name, const std::string &why) { return name + ": cannot read: " + why; }
std::string CannotWrite(const std::string &name, const std::string &why) { return name + ": cannot write: " + why; }
std::string Shown(const std::string &path, const char *stream) { return path == "-" ? stream : path; }

const int kSlots = 16;
char temporaryNames[kSlots][MAX_PATH * 2];
// A slot's name is meaningful only while its flag is 1. The flags change by interlocked operations
// because Windows runs the console handler on a thread of its own.
volatile LONG temporaryInUse[kSlots];

// Returns the slot that holds the name, or -1 when the name is too long or the table is full. The
// caller carries on after -1; the file is then merely absent from the table that RemoveTemporaries
// walks.
int Remember(const std::string &name)
{
    if (name.size() >= sizeof temporaryNames[0])
        return -1;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!temporaryInUse[slot]) {
            std::memcpy(temporaryNames[slot], name.c_str(), name.size() + 1);
            // The flag goes up only after the whole name is in place, and the exchange is a full
            // barrier, so the handler cannot see a half-copied name.
            InterlockedExchange(&temporaryInUse[slot], 1);
            return slot;
        }
    }
    return -1;
}

void Forget(int slot)
{
    // A slot of -1 means nothing was remembered, which lets Commit and Abort call this without
    // checking.
    if (slot >= 0)
        InterlockedExchange(&temporaryInUse[slot], 0);
}

// Half the physical memory, capped at SIZE_MAX / 2: a machine with 16 GB allows a text of 8 GB in
// a 64-bit build. If the query fails, the cap alone applies.
size_t MemoryLimit()
{
    MEMORYSTATUSEX status;
    // GlobalMemoryStatusEx fails unless the structure's size is filled in first.
    status.dwLength = sizeof status;
    unsigned long long limit = SIZE_MAX / 2;
    if (GlobalMemoryStatusEx(&status))
        limit = std::min<unsigned long long>(limit, status.ullTotalPhys / 2);
    return static_cast<size_t>(limit);
}

// Success with `*got` at 0 means the end of the input. One call may return less than was asked
// for, so callers loop or pass the short count on.
bool ReadSome(HANDLE handle, char *buffer, size_t size, DWORD *got)
{
    *got = 0;
    // ReadFile takes a 32-bit count, so the request is cut to 64 MiB before the cast; a larger
    // size_t could otherwise lose its upper bits.
    if (ReadFile(handle, buffer, static_cast<DWORD>(std::min<size_t>(size, 64u * kPiece)), got, nullptr))
        return true;
    // The end of a pipe is the end of the text.
    return GetLastError() == ERROR_BROKEN_PIPE;
}

// Loops until every byte is taken: 2.5 MiB goes out as 1, 1 and 0.5 MiB if each write is complete.
// Size 0 succeeds without a call. After a failure some of the data may already be written, which
// is why OutputFile::Write then marks the file as failed.
bool WriteAll(HANDLE handle, const char *data, size_t size, DWORD *code)
{
    while (size > 0) {
        DWORD wrote = 0;
        if (!WriteFile(handle, data, static_cast<DWORD>(std::min<size_t>(size, kPiece)), &wrote, nullptr)) {
            *code = GetLastError();
            return false;
        }
        // A write that succeeds but takes nothing would repeat this loop forever, so it counts as
        // a full disk.
        if (wrote == 0) {
            *code = ERROR_DISK_FULL;
            return false;
        }
        data += wrote;
        size -= wrote;
    }
    return true;
}

// A temporary file is marked for deletion while it is written, so that a
// program ended by force (a timeout, its job ended) leaves none behind: the
// system removes it with the last handle. The mark is lifted just before
// the file takes its target's place.
bool MarkForDeletion(HANDLE handle, bool marked)
{
    // The mark belongs to the file and can be lifted through the open handle, which needs DELETE
    // access; OpenAs asks for it when it creates the file.
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = marked ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// The file that an open handle reached, through any symbolic link: the
// one to replace, so that the link stays a link.
std::string FinalPath(HANDLE handle, const std::string &path)
{
    char final[MAX_PATH * 2];
    const DWORD length = GetFinalPathNameByHandleA(handle, final, sizeof final, FILE_NAME_NORMALIZED);
    // A length that does not fit is the size the buffer would need, not a usable result. The path
    // as given then serves as the target.
    if (length == 0 || length >= sizeof final)
        return path;
    std::string resolved(final, length);
    // The UNC form is tested first because it also starts with the shorter prefix.
    // "\\?\UNC\server\share\f" becomes "\\server\share\f", and "\\?\C:\x" becomes "C:\x".
    if (resolved.rfind("\\\\?\\UNC\\", 0) == 0)
        resolved = "\\\\" + resolved.substr(8);
    else if (resolved.rfind("\\\\?\\", 0) == 0)
        resolved = resolved.substr(4);
    // When both names compare equal no link was involved, and the caller's own spelling is kept
    // for the target and the temporary name beside it.
    return ComparablePath(resolved) == ComparablePath(path) ? path : resolved;
}

HANDLE OpenForReading(const std::string &path)
{
    // Sharing everything lets other programs go on writing, renaming or deleting the file while it
    // is read. It also admits files they already hold open for writing.
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IsFolder(const std::string &path)
{
    // False for a missing path as well, so that the open that follows gives the real reason.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// ---------------------------------------------------------------- reading

bool ReadWhole(const std::string &path, std::string *text, std::string *error)
{
    const std::string name = Shown(path, "standard input");
    // Opening a folder this way would fail with "Permission denied", so folders are recognised
    // beforehand.
    if (path != "-" && IsFolder(path)) {
        *error = CannotRead(name, "Is a directory");
        return false;
    }
    HANDLE handle = path == "-" ? GetStdHandle(STD_INPUT_HANDLE) : OpenForReading(path);
    // GetStdHandle gives null when the process has no such stream and INVALID_HANDLE_VALUE when it
    // fails; CreateFileA gives only the latter.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        *error = CannotRead(name, LastErrorText());
        return false;
    }
    const size_t limit = MemoryLimit();
    bool ok = true;
    std::string content;
    try {
        LARGE_INTEGER size;
        // Only a disk file has a size to rely on. A pipe or console starts with empty content and
        // grows through the probe below.
        if (GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size) && size.QuadPart > 0) {
            if (static_cast<unsigned long long>(size.QuadPart) > limit)
                throw std::bad_alloc();
            content.resize(static_cast<size_t>(size.QuadPart));
        }
        size_t have = 0;
        for (;;) {
            // `have` counts the bytes read and content.size() the room made for them. For a pipe
            // that fills each probe, the first 65,536 bytes make room for 65,536, and the next
            // probe doubles that to 131,072.
            if (have == content.size()) {
                // A file read to its size is usually at its end: look before
                // making room, which would double the memory it takes.
                char probe[1 << 16];
                DWORD more = 0;
                if (!ReadSome(handle, probe, sizeof probe, &more)) {
                    *error = CannotRead(name, LastErrorText());
                    ok = false;
                    break;
                }
                if (more == 0)
                    break;
                if (content.size() >= limit)
                    throw std::bad_alloc();
                content.resize(std::min(limit, std::max<size_t>(content.size() * 2, 1 << 16)));
                std::memcpy(&content[have], probe, more);
                have += more;
                continue;
            }
            DWORD got = 0;
            if (!ReadSome(handle, &content[have], content.size() - have, &got)) {
                *error = CannotRead(name, LastErrorText());
                ok = false;
                break;
            }
            if (got == 0)
                break;
            have += got;
        }
        // Cuts off room that was made but never filled, as when a file shrank after its size was
        // taken.
        content.resize(have);
    } catch (const std::bad_alloc &) {
        *error = CannotRead(name, "the file is too large to hold in memory");
        ok = false;
    }
    if (path != "-")
        CloseHandle(handle);
    // The caller's text changes only on success; after an error it still holds what it had before.
    if (ok)
        text->swap(content);
    return ok;
}

struct InputStream::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
    // True only for a handle from OpenForReading; the standard input handle belongs to the process
    // and stays open.
    bool owned = false;
    std::string name;
};

InputStream::InputStream() : state_(new State) {}
InputStream::~InputStream()
{
    if (state_->owned)
        CloseHandle(state_->handle);
}

bool InputStream::Open(const std::string &path, std::string *error)
{
    // A stream can be opened again; the previous file is closed first and ownership dropped, so an
    // early return below cannot lead to a second close.
    if (state_->owned)
        CloseHandle(state_->handle);
    state_->owned = false;
    state_->name = Shown(path, "standard input");
    if (path != "-" && IsFolder(path)) {
        state_->handle = INVALID_HANDLE_VALUE;
        *error = CannotRead(state_->name, "Is a directory");
        return false;
    }
    state_->handle = path == "-" ? GetStdHandle(STD_INPUT_HANDLE) : OpenForReading(path);
    if (state_->handle == INVALID_HANDLE_VALUE || state_->handle == nullptr) {
        // Null is turned into INVALID_HANDLE_VALUE so that Read needs only one test for a closed
        // stream.
        state_->handle = INVALID_HANDLE_VALUE;
        *error = CannotRead(state_->name, LastErrorText());
        return false;
    }
    state_->owned = path != "-";
    return true;
}

long long InputStream::Read(char *buffer, size_t size, std::string *error)
{
    if (state_->handle == INVALID_HANDLE_VALUE) {
        *error = CannotRead(state_->name, "the file is not open");
        return -1;
    }
    DWORD got = 0;
    if (!ReadSome(state_->handle, buffer, size, &got)) {
        *error = CannotRead(state_->name, LastErrorText());
        return -1;
    }
    // This is 0 at the end and may be less than `size` before it, so a short count alone does not
    // mean the end.
    return got;
}

// ---------------------------------------------------------------- writing

struct OutputFile::State {
    std::string name;
    // The file to replace: the path as given, or the file a link leads to once OpenAs has resolved
    // it.
    std::string target;
    // Empty when output goes straight to a device or standard output. Commit chooses its path by
    // this, and Abort deletes whatever is named here.
    std::string temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool owned = false;
    bool existed = false;
    // Set when the file has several hard links: a move would replace just one name and leave the
    // others on the old text.
    bool inPlace = false;
    DWORD attributes = 0;
    int slot = -1;
    bool failed = false;
    // Set by Commit and Abort once nothing is left to do; Write then refuses more data.
    bool done = false;

    void Close()
    {
        if (owned && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        owned = false;
    }
};

OutputFile::OutputFile() : state_(new State) {}
OutputFile::~OutputFile() { Abort(); }

bool OutputFile::Open(const std::string &path, std::string *error) { return OpenAs(path, true, error); }
bool OutputFile::OpenReplacingName(const std::string &path, std::string *error) { return OpenAs(path, false, error); }

bool OutputFile::OpenAs(const std::string &path, bool followLinks, std::string *error)
{
    // Drops any unfinished output of an earlier Open, then starts from a fresh state so that no
    // flag carries over.
    Abort();
    state_.reset(new State);
    State &s = *state_;
    s.name = Shown(path, "standard output");
    if (path == "-") {
        // Left unowned with `temporary` empty, so Commit takes its direct path and does not close
        // the handle.
        s.handle = GetStdHandle(STD_OUTPUT_HANDLE);
        return true;
    }
    s.target = path;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    s.existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (s.existed && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *error = CannotWrite(s.name, "Is a directory");
        return false;
    }
    if (followLinks && s.existed && (attributes & FILE_ATTRIBUTE_READONLY)) {
        *error = s.name + " is read-only";
        return false;
    }
    // Probed even when it seems missing: some devices (NUL) have no
    // attributes to show.
    HANDLE probe = followLinks ? CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                               : INVALID_HANDLE_VALUE;
    // An existing file that cannot be opened for writing, for instance one locked by another
    // program, is refused now instead of after all the text has been produced. For a missing file
    // the failed probe is expected and creation goes on.
    if (probe == INVALID_HANDLE_VALUE && followLinks && s.existed) {
        *error = CannotWrite(s.name, LastErrorText());
        return false;
    }
    if (probe != INVALID_HANDLE_VALUE) {
        // A device (NUL, CON, a pipe) is written directly.
        if (GetFileType(probe) != FILE_TYPE_DISK) {
            s.handle = probe;
            s.owned = true;
            return true;
        }
        BY_HANDLE_FILE_INFORMATION information;
        // If the query fails, inPlace stays false and the file is replaced by a move.
        if (GetFileInformationByHandle(probe, &information))
            s.inPlace = information.nNumberOfLinks > 1;
        s.target = FinalPath(probe, path);
        // The probe does not share deletion, so leaving it open would block the move in Commit.
        CloseHandle(probe);
    }
    s.attributes = s.existed ? attributes : 0;
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // The process number fills the upper half, from which the suffix is taken, so two programs
    // starting at the same counter value still try different names.
    unsigned long long seed = static_cast<unsigned long long>(counter.QuadPart) ^
                              (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char suffix[32];
        // The top 32 bits become eight hex digits: "notes.txt" might get "notes.txt.tmp-0012ab34".
        // Staying in the target's folder keeps both on one volume, so Commit can rename instead of
        // copying.
        std::snprintf(suffix, sizeof suffix, ".tmp-%08lx", static_cast<unsigned long>(seed >> 32));
        const std::string candidate = s.target + suffix;
        // Shared for deletion only, so that RemoveTemporaries can remove it
        // while it is open.
        s.handle = CreateFileA(candidate.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (s.handle != INVALID_HANDLE_VALUE) {
            // The result is not checked: if the mark does not take, Abort, Commit and
            // RemoveTemporaries still delete the file by name.
            MarkForDeletion(s.handle, true);
            s.owned = true;
            s.temporary = candidate;
            s.slot = Remember(candidate);
            return true;
        }
        const DWORD code = GetLastError();
        // Only a name already taken is worth another try, and CREATE_NEW ensures an existing file
        // is never opened. Any other error would come back with every name.
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            // With no folder there is no "beside it", so the plain reason is given: "docs/a.txt:
            // cannot write: No such file or directory".
            const bool noFolder = code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND;
            *error = CannotWrite(s.name, (noFolder ? "" : "cannot create a temporary file beside it: ") + ErrorText(code));
            return false;
        }
    }
    *error = CannotWrite(s.name, "cannot create a temporary file beside it: File exists");
    return false;
}

bool OutputFile::Write(const char *data, size_t size, std::string *error)
{
    State &s = *state_;
    if (s.handle == INVALID_HANDLE_VALUE || s.failed || s.done) {
        *error = CannotWrite(s.name, "the file is not open");
        return false;
    }
    DWORD code = 0;
    if (WriteAll(s.handle, data, size, &code))
        return true;
    // Part of the data may have been written, so the failure sticks: later writes are refused and
    // Commit aborts instead of putting a broken text in place.
    s.failed = true;
    *error = CannotWrite(s.name, ErrorText(code));
    return false;
}

namespace {

// `*touched` tells whether the target's bytes were reached.
bool RewriteInPlace(HANDLE from, const std::string &target, DWORD *code, bool *touched)
{
    *touched = false;
    // Readers may keep the target open meanwhile, but another writer makes this open fail, with
    // the target still untouched.
    HANDLE to = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (to == INVALID_HANDLE_VALUE) {
        *code = GetLastError();
        return false;
    }
    LARGE_INTEGER size, zero;
    zero.QuadPart = 0;
    // Setting the new end first secures the room for the whole text.
    LARGE_INTEGER old;
    bool ok = GetFileSizeEx(from, &size) && GetFileSizeEx(to, &old);
    // Growing from 4 to 10 bytes sets the end to 10 before copying, so a full disk shows up early.
    // Shrinking from 10 to 4 copies first and cuts the end afterwards, so the old tail is not
    // given up before the new text is in.
    const bool grows = ok && size.QuadPart > old.QuadPart;
    // Both pointers must return to the start: `from` stands at its end after the writes, and `to`
    // was moved if the file grew.
    ok = ok && (!grows || (SetFilePointerEx(to, size, nullptr, FILE_BEGIN) && SetEndOfFile(to))) &&
         SetFilePointerEx(to, zero, nullptr, FILE_BEGIN) && SetFilePointerEx(from, zero, nullptr, FILE_BEGIN);
    if (!ok)
        *code = GetLastError();
    *touched = ok;
    std::vector<char> piece(kPiece);
    while (ok) {
        DWORD got = 0;
        if (!ReadFile(from, piece.data(), kPiece, &got, nullptr)) {
            *code = GetLastError();
            ok = false;
            break;
        }
        if (got == 0)
            break;
        ok = WriteAll(to, piece.data(), got, code);
    }
    // Without this cut a shorter text would be followed by the tail of the old one. With equal
    // sizes it changes nothing.
    if (ok && !grows && !(SetFilePointerEx(to, size, nullptr, FILE_BEGIN) && SetEndOfFile(to))) {
        *code = GetLastError();
        ok = false;
    }
    if (ok && !FlushFileBuffers(to)) {
        *code = GetLastError();
        ok = false;
    }
    // A failed close counts as an error only if nothing failed earlier, so the first reason is the
    // one reported.
    if (!CloseHandle(to) && ok) {
        *code = GetLastError();
        ok = false;
    }
    return ok;
}

} // namespace

bool OutputFile::Commit(std::string *error)
{
    State &s = *state_;
    if (s.done)
        return true;
    if (s.handle == INVALID_HANDLE_VALUE || s.failed) {
        *error = CannotWrite(s.name, "the file is not open");
        Abort();
        return false;
    }
    // Direct output has already reached its destination, so all that remains is closing an owned
    // handle. Standard output stays open for the rest of the program.
    if (s.temporary.empty()) {
        const bool closed = !s.owned || CloseHandle(s.handle);
        const DWORD code = GetLastError();
        s.handle = INVALID_HANDLE_VALUE;
        s.owned = false;
        s.done = true;
        if (!closed)
            *error = CannotWrite(s.name, ErrorText(code));
        return closed;
    }
    // The new text must be on the disk before the old one is given up. A file that did not exist
    // has no old text to lose, so the flush is skipped.
    if (s.existed && !FlushFileBuffers(s.handle)) {
        *error = CannotWrite(s.name, LastErrorText());
        Abort();
        return false;
    }
    if (s.inPlace) {
        DWORD code = 0;
        bool touched = false;
        if (!RewriteInPlace(s.handle, s.target, &code, &touched)) {
            // The target was not reached, so the temporary file can go and the old text remains.
            if (!touched) {
                *error = CannotWrite(s.name, ErrorText(code));
                Abort();
                return false;
            }
            // The temporary file now holds the only complete text. With the mark still on, closing
            // the handle would delete it.
            MarkForDeletion(s.handle, false);
            *error = CannotWrite(s.name, ErrorText(code) + "; its complete new text is in " + s.temporary);
            Forget(s.slot);
            s.slot = -1;
            s.Close();
            // Forgetting the slot and clearing the name keep the interrupt handler and the
            // destructor's Abort from deleting the file that the message points to.
            s.temporary.clear();
            s.done = true;
            return false;
        }
        // Closing the last handle removes a marked file; the deletion by name covers one whose
        // mark did not take.
        s.Close();
        DeleteFileA(s.temporary.c_str());
    } else {
        // This must come before the close, which would otherwise delete the finished text.
        if (!MarkForDeletion(s.handle, false)) {
            *error = CannotWrite(s.name, LastErrorText());
            Abort();
            return false;
        }
        const BOOL closed = CloseHandle(s.handle);
        s.handle = INVALID_HANDLE_VALUE;
        s.owned = false;
        // A failed close skips the move, so the target is replaced only by a file that closed
        // properly. If either step fails, Abort removes the temporary file by name.
        if (!closed || !MoveFileExA(s.temporary.c_str(), s.target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            *error = CannotWrite(s.name, LastErrorText());
            Abort();
            return false;
        }
        // The moved file brings its own plain attributes, so the old ones are put back: a hidden
        // file stays hidden.
        if (s.existed)
            SetFileAttributesA(s.target.c_str(), s.attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    // The slot is freed only now, so an interrupt during the steps above still finds the name. If
    // the file has already moved, deleting the old name finds nothing.
    Forget(s.slot);
    s.slot = -1;
    s.temporary.clear();
    s.done = true;
    return true;
}

void OutputFile::Abort()
{
    // May run repeatedly: after a Commit or an earlier Abort the handle is closed, the name empty
    // and the slot -1, so nothing is touched.
    if (!state_)
        return;
    State &s = *state_;
    // The handle is closed before the deletion by name, since closing already removes a marked
    // file.
    s.Close();
    if (!s.temporary.empty())
        DeleteFileA(s.temporary.c_str());
    Forget(s.slot);
    s.slot = -1;
    s.temporary.clear();
    s.done = true;
}

bool IsRefused(const std::string &path, std::string *error)
{
    if (path == "-")
        return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Without attributes there is nothing to refuse, and `error` is left alone.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        *error = CannotWrite(path, "Is a directory");
        return true;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        *error = path + " is read-only";
        return true;
    }
    return false;
}

bool RemoveFile(const std::string &path)
{
    if (DeleteFileA(path.c_str()))
        return true;
    const DWORD code = GetLastError();
    // A missing folder counts as success too, since the file cannot be in it. DeleteFileA refuses
    // a folder with another error, which gives false.
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

std::string ComparablePath(const std::string &path)
{
    char full[MAX_PATH * 2];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // A length of 0 is a failure and one beyond the buffer is the size needed; either way the path
    // is used as given.
    std::string result = length > 0 && length < sizeof full ? std::string(full, length) : path;
    // Long and short names of one file: the long form is the one compared.
    char longName[MAX_PATH * 2];
    const DWORD longLength = GetLongPathNameA(result.c_str(), longName, sizeof longName);
    // Looking up the long name needs an existing file. For one not yet created, the full path from
    // above stands.
    if (longLength > 0 && longLength < sizeof longName)
        result.assign(longName, longLength);
    // From the folder C:\Work, "../Docs/A.TXT" ends up as "c:\docs\a.txt".
    for (char &c : result) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

void RemoveTemporaries()
{
    // The flags stay set, so a second run just tries the same names again. Nothing here allocates
    // or takes a lock of this program.
    for (int slot = 0; slot < kSlots; ++slot)
        if (temporaryInUse[slot])
            DeleteFileA(temporaryNames[slot]);
}

namespace {

BOOL WINAPI RemoveOnControl(DWORD)
{
    RemoveTemporaries();
    return FALSE;  // the default handler then ends the program
}

} // namespace

void RemoveTemporariesOnInterrupt() { SetConsoleCtrlHandler(RemoveOnControl, TRUE); }

void UseBinaryStandardStreams()
{
    // In text mode the C library turns "\r\n" into "\n" on input and "\n" into "\r\n" on output.
    // This matters for code using stdin and stdout; the ReadFile and WriteFile calls here bypass
    // that layer.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool WriteWhole(const std::string &path, const std::string &text, std::string *error)
{
    OutputFile file;
    // The first failing step ends the chain with its own message, and the destructor then aborts,
    // removing any temporary file.
    return file.Open(path, error) && file.Write(text.data(), text.size(), error) && file.Commit(error);
}

bool WriteWholeReplacingName(const std::string &path, const std::string &text, std::string *error)
{
    OutputFile file;
    // Open would write through a link or into a device, while this puts a new file under the name
    // itself.
    return file.OpenReplacingName(path, error) && file.Write(text.data(), text.size(), error) &&
           file.Commit(error);
}

// ---------------------------------------------------------------- locking

struct FolderLock::State {
    // Null while no lock is held; Release relies on this.
    HANDLE mutex = nullptr;
};

FolderLock::FolderLock() : state_(new State) {}
FolderLock::~FolderLock() { Release(); }

bool FolderLock::Acquire(const std::string &folder, const std::function<void()> &waiting, std::string *error)
{
    // One object holds at most one lock, so taking another folder gives up the first, even if the
    // new attempt then fails.
    Release();
    if (!IsFolder(folder)) {
        // Asked again so that the last error belongs to this very call. A path that exists but is
        // no folder gets "Not a directory".
        const DWORD attributes = GetFileAttributesA(folder.c_str());
        *error = folder + ": cannot lock the folder: " +
                 (attributes == INVALID_FILE_ATTRIBUTES ? LastErrorText() : std::string("Not a directory"));
        return false;
    }
    // A named mutex, which ends with its last holder: no file is left in the
    // folder. The name is a digest of the folder's full, case-folded path.
    const std::string path = ComparablePath(folder);
    // Each byte is mixed in by XOR and a multiplication modulo 2^64. The path itself could not
    // serve as the name: backslashes are not allowed after the "Local\" prefix, and long paths
    // would not fit.
    unsigned long long digest = 14695981039346656037ULL;
    for (char c : path)
        digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char name[64];
    std::snprintf(name, sizeof name, "Local\\QV32-folder-%016llx", digest);
    // Creates the mutex or opens the one another run has made. FALSE leaves it unowned, so
    // ownership comes only from the wait below.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) {
        *error = folder + ": cannot lock the folder: " + LastErrorText();
        return false;
    }
    DWORD result = WaitForSingleObject(mutex, 500);
    // After half a second `waiting` is called once, if one was given, and the second wait has no
    // time limit.
    if (result == WAIT_TIMEOUT) {
        if (waiting)
            waiting();
        result = WaitForSingleObject(mutex, INFINITE);
    }
    // WAIT_ABANDONED means the last holder ended without releasing; the mutex is ours all the
    // same, so it counts as acquired.
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
        *error = folder + ": cannot lock the folder: " + LastErrorText();
        CloseHandle(mutex);
        return false;
    }
    state_->mutex = mutex;
    return true;
}

void FolderLock::Release()
{
    if (state_ && state_->mutex != nullptr) {
        // Closing the handle does not give up ownership, so the release comes first. Windows
        // accepts it only from the thread that acquired the mutex, so Acquire and Release must run
        // on the same thread.
        ReleaseMutex(state_->mutex);
        CloseHandle(state_->mutex);
        state_->mutex = nullptr;
    }
}

} // namespace fileio
