// The command-line layer on any input: it never crashes; any argument list,
// quoted the standard way, splits back into itself; and the command line the
// module builds starts the formatter, with exactly its two files, from any
// folder a Windows path can name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_check.h"

namespace {

// Quotes one argument so that the runtime's splitting gives it back.
std::string Quote(const std::string &arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos)
        return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

std::vector<std::string> Fields(const std::string &data)
{
    std::vector<std::string> fields(1);
    for (char c : data) {
        if (c == '\0')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

void CheckRoundTrip(const std::string &data)
{
    std::vector<std::string> argv = Fields(data);
    // A program name holds no quote and no blank here, as on Windows a path
    // holds no quote and the name is quoted only for blanks.
    std::string program;
    for (char c : argv[0])
        if (c != '"' && c != ' ' && c != '\t')
            program += c;
    argv[0] = program.empty() ? "x.exe" : program;
    std::string line = argv[0];
    for (size_t i = 1; i < argv.size(); ++i)
        line += " " + Quote(argv[i]);
    FUZZ_CHECK(cmdline::SplitArguments(line) == argv);
}

void CheckModuleCommand(const std::string &data)
{
    std::string folder;
    for (char c : data)
        if (c != '"' && static_cast<unsigned char>(c) >= 32)
            folder += c;
    const std::string program = folder + "windent.exe";
    const std::string line = "CMD.EXE  /c \"\"" + program + "\" a0x2y4z6.111 a0x2y4z6.222\"";
    const auto request = cmdline::ParseInterpreterRequest(line);
    FUZZ_CHECK(request.has_value());
    const cmdline::Commands plan = cmdline::PlanInterpreterCommands(
        *request, [](const std::string &) { return true; },
        [](const std::string &) -> std::optional<std::string> { return std::nullopt; });
    FUZZ_CHECK(plan.unsupported.empty());
    FUZZ_CHECK(plan.commands.size() == 1);
    const cmdline::Launch launch = cmdline::LaunchFor(plan.commands[0].text);
    FUZZ_CHECK(launch.program == program);
    FUZZ_CHECK((launch.argv == std::vector<std::string>{program, "a0x2y4z6.111", "a0x2y4z6.222"}));
}

void CheckAnyLine(const std::string &line)
{
    (void)cmdline::SplitArguments(line);
    if (const auto request = cmdline::ParseInterpreterRequest(line)) {
        const cmdline::Commands plan = cmdline::PlanInterpreterCommands(
            *request, [](const std::string &p) { return p.size() % 2 == 0; },
            [](const std::string &name) -> std::optional<std::string> {
                if (name.size() == 1)
                    return std::string("%") + name + "%";
                return std::nullopt;
            });
        for (const cmdline::Command &command : plan.commands) {
            const cmdline::Launch launch = cmdline::LaunchFor(command.text);
            // The program is what the runtime will see as argv[0].
            FUZZ_CHECK(launch.argv.empty() ? launch.program.empty() : launch.argv[0] == launch.program);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    CheckAnyLine(text);
    CheckRoundTrip(text);
    CheckModuleCommand(text);
    return 0;
}
