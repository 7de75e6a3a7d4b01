// One host: its buffer, files, strings and frame window, the module it has
// loaded and the commands that module declared. The host operations that
// modules call act on the current session.
#ifndef QV32_CORE_SESSION_H
#define QV32_CORE_SESSION_H

#include <map>
#include <string>
#include <vector>

#include "buffer.h"
#include "file_table.h"
#include "string_ledger.h"
#include "wait_indicator.h"
#include "window.h"

namespace qv32 {

struct Session {
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    Buffer buffer;
    FileTable files;
    StringLedger strings;
    WaitIndicator wait;
    WindowHandle frame = nullptr;

    // SysQArgv(0): the host program's absolute path. Tests may place the
    // host elsewhere by setting it.
    std::string programPath;
    std::vector<std::string> arguments;
    std::map<int, char *> argumentStrings;  // SysQArgv's, made once each

    // Warnings shown with MsgWarning, and whether they also go to stderr.
    std::vector<std::string> warnings;
    bool echoWarnings = true;

    // Fault drills: the next `count` calls of `operation` fail, as they
    // would on a full disk or a locked file. Throws std::invalid_argument
    // for an operation that has no drill, so a misspelt drill cannot pass
    // for a fault that never happened. None in normal use.
    void FailCalls(const std::string &operation, int count);
    bool Fails(const std::string &operation);

    void *module = nullptr;
    std::map<std::string, void *> commands;
    std::vector<std::string> declarationErrors;

private:
    std::map<std::string, int> failingCalls;
};

// The session that host operations act on; set by the session's constructor.
Session &CurrentSession();

// Loads a module and calls its load hook. Returns false with `error`
// saying what failed: the file, the load, the hook, or a declaration.
bool LoadModule(Session &session, const std::string &path, std::string *error);

struct CommandRun {
    bool found = false;
    int result = 0;
    // What the command did wrong by the host: strings misused or left
    // unreleased, files left open, the focus not given back.
    std::vector<std::string> hostFaults;
};

// Runs a declared command and settles the account of its host strings.
CommandRun RunCommand(Session &session, const std::string &name);

} // namespace qv32

#endif
