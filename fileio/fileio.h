// Reading and writing the user's files so that nothing is lost, clobbered
// or widened. One implementation per platform (fileio_posix.cpp,
// fileio_windows.cpp); callers never need to know which.
//
// Every error names the file: "FILE: cannot read: REASON",
// "FILE: cannot write: REASON", "FILE is read-only".
#ifndef FILEIO_FILEIO_H
#define FILEIO_FILEIO_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace fileio {

// Reads a whole file ("-" = standard input). A file too large to hold in
// memory is an error, never an abort.
bool ReadWhole(const std::string &path, std::string *text, std::string *error);

class InputStream {  // "-" = standard input
public:
    InputStream();
    InputStream(const InputStream &) = delete;
    InputStream &operator=(const InputStream &) = delete;
    ~InputStream();

    bool Open(const std::string &path, std::string *error);
    // Bytes read, 0 at the end, -1 on error.
    long long Read(char *buffer, size_t size, std::string *error);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Output that appears whole or not at all ("-" = standard output).
//
// A regular file is written to a unique temporary file beside it, which
// replaces it on Commit keeping its identity: a symbolic link is followed
// and its target replaced; mode, owner and group are kept; a file with
// several hard links, or whose owner cannot be kept, is rewritten in place
// once its complete new text exists and the space for it is secured. A
// read-only file is refused. Anything that is not a regular file (a device,
// a FIFO, standard output) is written directly and never renamed over.
class OutputFile {
public:
    OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();  // aborts unless committed

    bool Open(const std::string &path, std::string *error);
    // Replaces whatever stands under the name (a link, a FIFO, a file) with
    // a new regular file, never writing through it: for files whose names
    // the program owns.
    bool OpenReplacingName(const std::string &path, std::string *error);
    bool Write(const char *data, size_t size, std::string *error);
    bool Commit(std::string *error);
    // Removes the temporary file; the target stays as it was.
    void Abort();

    struct State;

private:
    bool OpenAs(const std::string &path, bool followLinks, std::string *error);
    std::unique_ptr<State> state_;
};

bool WriteWhole(const std::string &path, const std::string &text, std::string *error);
bool WriteWholeReplacingName(const std::string &path, const std::string &text, std::string *error);

// True when Open would refuse `path` as read-only or as a folder; `error`
// then says so. A missing file can be written.
bool IsRefused(const std::string &path, std::string *error);

// Deletes a file (never a folder); a missing file is not an error.
bool RemoveFile(const std::string &path);

// The absolute form of `path` with the links in its folders and its own
// final link followed, for comparing names; case is folded where the
// platform's names ignore it.
std::string ComparablePath(const std::string &path);

// Removes every temporary file an OutputFile holds at this moment. Safe to
// call from a signal handler.
void RemoveTemporaries();
// Makes an interrupt (Ctrl-C, SIGTERM, SIGHUP, a console closed) remove the
// temporary files before the program ends as the interrupt would end it.
void RemoveTemporariesOnInterrupt();

// Standard input and output carry bytes unchanged.
void UseBinaryStandardStreams();

// A lock held on a folder itself (no file is left behind), so that runs in
// one folder take turns. `waiting` is called once when the lock is not
// free after a moment. Acquire returns false when interrupted or failed.
class FolderLock {
public:
    FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    ~FolderLock();
    bool Acquire(const std::string &folder, const std::function<void()> &waiting, std::string *error);
    void Release();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace fileio

#endif
