/*
 * Ties a loaded module to the session its host calls act on. The constructor makes the session
 * current, LoadModule runs the module's _init, whose LibExport calls fill the command table, and
 * RunCommand looks a name up there and calls it. A Session must therefore exist before module code
 * runs.
 */
#include "session.h"

#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>

#include "platform.h"

namespace qv32 {
namespace {

Session *current = nullptr;

bool IsRegularFile(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

Session::Session() : wait(platform::StderrIsTerminal())
{
    programPath = platform::ProgramPath();
    frame = platform::CreateFrameWindow("QV32");
    current = this;
}

Session::~Session()
{
    // The module goes first, while this session is still current, so host calls made during its
    // unloading still find a session.
    if (module != nullptr)
        platform::UnloadModule(module);
    platform::DestroyFrameWindow(frame);
    // A session created later may have taken over as the current one, and must stay so.
    if (current == this)
        current = nullptr;
}

void Session::FailCalls(const std::string &operation, int count)
{
    // The operations whose failure the host can stage.
    static const char *const drilled[] = {"BufWriteSelection", "BufInsertFile", "FileOpen",
                                          "FileSize", "FileDelete", "SysExec"};
    for (const char *name : drilled) {
        if (operation == name) {
            failingCalls[operation] = count;
            return;
        }
    }
    throw std::invalid_argument("the host has no fault drill for \"" + operation + "\"");
}

// Each staged failure is used up by one call: with a count of 2 the next two calls fail and the
// third goes through.
bool Session::Fails(const std::string &operation)
{
    auto it = failingCalls.find(operation);
    if (it == failingCalls.end() || it->second <= 0)
        return false;
    --it->second;
    return true;
}

Session &CurrentSession()
{
    if (current == nullptr) {
        std::fputs("qv32: a host operation was called with no host session\n", stderr);
        std::abort();
    }
    return *current;
}

bool LoadModule(Session &session, const std::string &path, std::string *error)
{
    // stat follows links, so a link to a module file passes, while a folder is refused before the
    // loader sees it.
    if (!IsRegularFile(path)) {
        *error = path + ": no such module file";
        return false;
    }
    std::string reason;
    void *module = platform::LoadModule(path, &reason);
    if (module == nullptr) {
        *error = path + ": not a loadable module: " + reason;
        return false;
    }
    void *hook = platform::FindExport(module, "_init");
    if (hook == nullptr) {
        platform::UnloadModule(module);
        *error = path + ": the module has no _init export";
        return false;
    }
    // Must be set before the hook runs, because LibExport looks each declared name up in
    // session.module.
    session.module = module;
    session.declarationErrors.clear();
    reinterpret_cast<void (*)()>(hook)();
    // Only the first error is reported. The module stays with the session, whose destructor
    // unloads it.
    if (!session.declarationErrors.empty()) {
        *error = path + ": " + session.declarationErrors.front();
        return false;
    }
    return true;
}

CommandRun RunCommand(Session &session, const std::string &name)
{
    CommandRun run;
    auto it = session.commands.find(name);
    if (it == session.commands.end())
        return run;
    run.found = true;
    run.result = reinterpret_cast<int (*)()>(it->second)();
    session.strings.EndCommand();
    run.hostFaults = session.strings.TakeFaults();
    // These checks add to hostFaults and leave the command's own result alone. Open handles are
    // only counted here, not closed.
    if (platform::FocusedWindow() != session.frame)
        run.hostFaults.push_back("the focus was not given back to the frame window");
    const size_t openFiles = session.files.OpenCount();
    if (openFiles > 0)
        run.hostFaults.push_back(std::to_string(openFiles) + " file handle(s) left open");
    return run;
}

} // namespace qv32
