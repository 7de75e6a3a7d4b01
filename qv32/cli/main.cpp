// qv32: the editor host on the command line. It loads a file into a
// buffer, loads the module, runs one of its commands, and writes the buffer.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "fileio.h"
#include "options.h"
#include "platform.h"
#include "session.h"

namespace {

enum Exit { kSucceeded = 0, kCommandFailed = 1, kUsage = 2, kNotWritten = 3 };

// The files the module passes the text through, in the current folder.
const char *const kTemporaryFiles[] = {"a0x2y4z6.111", "a0x2y4z6.222"};

int Fail(const std::string &message, int status = kUsage)
{
    std::fprintf(stderr, "qv32: %s\n", message.c_str());
    return status;
}

std::string Folder(const std::string &path)
{
    const size_t slash = path.find_last_of(platform::PathsHaveDrives() ? "\\/" : "/");
    return path.substr(0, slash == std::string::npos ? 0 : slash + 1);
}

std::string DefaultModule() { return Folder(platform::ProgramPath()) + platform::ModuleFileName(); }

std::string InCurrentFolder(const std::string &name)
{
    return platform::CurrentDirectory() + platform::PathSeparator() + name;
}

// A user's file under a temporary file's name would be overwritten by the
// command and then deleted.
bool IsTemporaryFile(const std::string &file, std::string *message)
{
    if (file.empty() || file == "-")
        return false;
    const std::string mine = fileio::ComparablePath(file);
    for (const char *name : kTemporaryFiles) {
        const std::string temporary = InCurrentFolder(name);
        if (mine == fileio::ComparablePath(temporary)) {
            *message = file + " is the command's temporary file " + temporary +
                       ", which the command overwrites and deletes; rename it or run from another folder";
            return true;
        }
    }
    return false;
}

// The module hands the program's folder to the command interpreter
// unquoted inside quotes; a character that no Windows path can hold could
// end the quotes and start another program.
bool HasUnsafeFolder(std::string *message)
{
    const std::string folder = Folder(platform::ProgramPath());
    for (char c : folder) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::string("\"<>|*?").find(c) != std::string::npos) {
            const std::string shown = u < 0x20 ? "a control character" : std::string("'") + c + "'";
            *message = "the program's folder " + folder + " holds " + shown +
                       ", which no Windows path can hold; install qv32 in another folder";
            return true;
        }
    }
    return false;
}

bool OffsetsFit(const qv32::Options &options, size_t length, std::string *message)
{
    const std::string holds = ", which holds " + std::to_string(length) + " bytes";
    if (options.cursor && *options.cursor > length) {
        *message = "--cursor " + std::to_string(*options.cursor) + " is outside the buffer" + holds;
        return false;
    }
    if (options.selection && (options.selection->first > length || options.selection->second > length)) {
        *message = "--select " + std::to_string(options.selection->first) + ":" +
                   std::to_string(options.selection->second) + " is outside the buffer" + holds;
        return false;
    }
    return true;
}

std::string Destination(const qv32::Options &options)
{
    if (options.inPlace)
        return options.file;
    return options.output.empty() ? "-" : options.output;
}

int Interrupted() { return 128 + platform::InterruptSignal(); }

// Writes the buffer whole or not at all; an interrupt before the end
// leaves the destination as it was.
int WriteResult(const std::string &destination, const std::string &text)
{
    std::string error;
    fileio::OutputFile out;
    if (!out.Open(destination, &error) || !out.Write(text.data(), text.size(), &error))
        return Fail(error + (destination == "-" ? "" : "; " + destination + " left as it was"), kNotWritten);
    if (platform::InterruptSignal() != 0) {
        out.Abort();
        return Interrupted();
    }
    if (!out.Commit(&error))
        return Fail(error, kNotWritten);
    return kSucceeded;
}

} // namespace

int main(int argc, char **argv)
{
    fileio::UseBinaryStandardStreams();
    platform::HandleInterrupts();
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

    // Refusals come before anything is touched or waited for.
    if (HasUnsafeFolder(&error) || IsTemporaryFile(options.file, &error) || IsTemporaryFile(options.output, &error))
        return Fail(error);
    std::string text;
    if (!fileio::ReadWhole(options.file, &text, &error) || !OffsetsFit(options, text.size(), &error))
        return Fail(error);
    // A destination that would be refused is refused before the command runs.
    const std::string destination = Destination(options);
    if (destination != "-" && fileio::IsRefused(destination, &error))
        return Fail(error + "; it was left as it was", kNotWritten);

    // Runs in one folder share the temporary files: they take turns. FILE
    // is read first, so that a run waiting for its standard input holds
    // up no other.
    // A folder that cannot be locked (unreadable, or on a file system
    // without locks) still lets the user work, with a warning.
    fileio::FolderLock lock;
    const std::string folder = platform::CurrentDirectory();
    if (!lock.Acquire(folder, [&] { std::fprintf(stderr, "qv32: waiting for another run in %s to finish\n",
                                                 folder.c_str()); },
                      &error))
        std::fprintf(stderr, "qv32: warning: %s; runs in this folder at once are not kept apart\n", error.c_str());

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

    platform::SetCommandTimeout(options.timeout);
    // From here an interrupt lets the command finish its clean-up first.
    platform::SetInterruptEndsAtOnce(false);
    const auto started = std::chrono::steady_clock::now();
    const qv32::CommandRun run = qv32::RunCommand(session, options.command);
    if (options.timing)
        std::fprintf(stderr, "qv32: %s took %.3f s\n", options.command.c_str(),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!run.found)
        return Fail(module + ": the module declared no command named " + options.command);
    for (const std::string &fault : run.hostFaults)
        std::fprintf(stderr, "qv32: warning: the module misused the host: %s\n", fault.c_str());
    if (platform::InterruptSignal() != 0)
        return Interrupted();

    if (!options.inPlace || run.result == 1) {
        const int written = WriteResult(destination, session.buffer.Text());
        if (written != kSucceeded)
            return written;
    }
    return run.result == 1 ? kSucceeded : kCommandFailed;
}
