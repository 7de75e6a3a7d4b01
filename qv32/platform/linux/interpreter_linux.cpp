// Running a command line on Linux. A line that starts the Windows command
// interpreter ("CMD.EXE /c ...") is carried out by a small stand-in that
// applies the interpreter's documented rules; any other line starts its
// program directly. Programs are always started directly, never through a
// shell, so no character in a path can become a command.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_line.h"
#include "platform.h"

namespace {

// The interpreter's status for a command it cannot find.
const int kNotRecognised = 9009;

bool IsExecutableFile(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> Variable(const std::string &name)
{
    const char *value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

// A name with a folder is taken as it is; a bare name is looked for in the
// current folder first and then along PATH, as the interpreter does.
std::string Resolve(const std::string &program)
{
    if (program.find('/') != std::string::npos)
        return IsExecutableFile(program) ? program : std::string();
    if (IsExecutableFile(program))
        return "./" + program;
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (IsExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return std::string();
}

int RunInterpreter(const cmdline::InterpreterRequest &request)
{
    const cmdline::Commands plan = cmdline::PlanInterpreterCommands(request, IsExecutableFile, Variable);
    if (!plan.unsupported.empty()) {
        std::fprintf(stderr, "qv32: this command interpreter does not support %s\n", plan.unsupported.c_str());
        return 1;
    }
    int status = 0;
    cmdline::Chain previous = cmdline::Chain::Always;
    for (const cmdline::Command &command : plan.commands) {
        if (platform::InterruptSignal() != 0)
            return -1;
        const bool skip = (previous == cmdline::Chain::IfSucceeded && status != 0) ||
                          (previous == cmdline::Chain::IfFailed && status == 0);
        previous = command.next;
        if (skip)
            continue;
        const cmdline::Launch launch = cmdline::LaunchFor(command.text);
        if (launch.program.empty())
            continue;
        const std::string path = Resolve(launch.program);
        status = path.empty() ? -1 : platform::RunChild(path, launch.argv);
        if (status == -1 && platform::ChildWasStopped())
            return -1;
        if (status == -1) {
            std::fprintf(stderr,
                         "'%s' is not recognized as an internal or external command,\n"
                         "operable program or batch file.\n",
                         launch.program.c_str());
            status = kNotRecognised;
        }
    }
    return status;
}

} // namespace

namespace platform {

int RunCommandLine(const std::string &line)
{
    if (auto request = cmdline::ParseInterpreterRequest(line))
        return RunInterpreter(*request);
    const cmdline::Launch launch = cmdline::LaunchFor(line);
    if (launch.program.empty())
        return -1;
    const std::string path = Resolve(launch.program);
    return path.empty() ? -1 : RunChild(path, launch.argv);
}

} // namespace platform
