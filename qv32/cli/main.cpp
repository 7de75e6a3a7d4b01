// qv32: the editor host on the command line. It loads a file into a
// buffer, loads the module, runs one of its commands, and writes the buffer.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "options.h"
#include "platform.h"
#include "session.h"

namespace {

enum Exit { kSucceeded = 0, kCommandFailed = 1, kUsage = 2 };

int Fail(const std::string &message)
{
    std::fprintf(stderr, "qv32: %s\n", message.c_str());
    return kUsage;
}

bool ReadInput(const std::string &file, std::string *text)
{
    return file == "-" ? qv32::ReadRest(stdin, text) : qv32::ReadWholeFile(file, text);
}

std::string DefaultModule()
{
    const std::string program = platform::ProgramPath();
    const size_t slash = program.find_last_of(platform::PathsHaveDrives() ? "\\/" : "/");
    return program.substr(0, slash == std::string::npos ? 0 : slash + 1) + platform::ModuleFileName();
}

bool WriteOutput(const qv32::Options &options, const std::string &text, std::string *error)
{
    if (options.output.empty()) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
            return true;
        *error = std::string("standard output: ") + std::strerror(errno);
        return false;
    }
    if (qv32::WriteWholeFile(options.output, text))
        return true;
    *error = options.output + ": cannot write: " + std::strerror(errno);
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    platform::UseBinaryStandardStreams();
    qv32::Options options;
    std::string error;
    if (!qv32::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::fprintf(stderr, "qv32: %s\nTry 'qv32 --help' for more information.\n", error.c_str());
        return kUsage;
    }
    if (options.help) {
        std::fputs(qv32::kUsage, stdout);
        return kSucceeded;
    }
    if (options.version) {
        std::printf("qv32 %s\n", QV32_VERSION);
        return kSucceeded;
    }

    std::string text;
    if (!ReadInput(options.file, &text))
        return Fail((options.file == "-" ? std::string("standard input") : options.file) +
                    ": cannot read: " + std::strerror(errno));

    qv32::Session session;
    session.arguments.assign(argv + 1, argv + argc);
    session.buffer = qv32::Buffer(std::move(text));
    if (options.cursor)
        session.buffer.SetCursor(*options.cursor);
    if (options.selection)
        session.buffer.Select(options.selection->first, options.selection->second);

    const std::string module = options.module.empty() ? DefaultModule() : options.module;
    if (!qv32::LoadModule(session, module, &error))
        return Fail(error);

    const auto started = std::chrono::steady_clock::now();
    const qv32::CommandRun run = qv32::RunCommand(session, options.command);
    if (options.timing)
        std::fprintf(stderr, "qv32: %s took %.3f s\n", options.command.c_str(),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!run.found)
        return Fail(module + ": the module declared no command named " + options.command);
    for (const std::string &fault : run.hostFaults)
        std::fprintf(stderr, "qv32: warning: the module misused the host: %s\n", fault.c_str());

    if (options.inPlace) {
        if (run.result == 1 && !platform::ReplaceFileAtomically(options.file, session.buffer.Text(), &error)) {
            std::fprintf(stderr, "qv32: %s: cannot write back: %s\n", options.file.c_str(), error.c_str());
            return kCommandFailed;
        }
    } else if (!WriteOutput(options, session.buffer.Text(), &error)) {
        std::fprintf(stderr, "qv32: %s\n", error.c_str());
        return kCommandFailed;
    }
    return run.result == 1 ? kSucceeded : kCommandFailed;
}
