// Windows command lines, as the system's command interpreter and a started
// program's C runtime read them. Pure functions: nothing here touches the
// file system or the environment except through the lookups passed in, so
// every rule can be tested on tables and fuzzed.
#ifndef QV32_PLATFORM_COMMAND_LINE_H
#define QV32_PLATFORM_COMMAND_LINE_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cmdline {

// Splits a program's command line into argv the way the Microsoft C runtime
// does. argv[0] runs to the first whitespace outside quotes, with quotes
// removed and backslashes kept as they are.
std::vector<std::string> SplitArguments(const std::string &line);

struct InterpreterRequest {
    bool stripQuotesAlways = false;  // the /S switch
    std::string rest;                // the text after /c
};

// When `line` starts the command interpreter ("CMD.EXE" or "cmd", with or
// without a folder, in any case) with /c, the switches and the text after
// /c; otherwise nothing.
std::optional<InterpreterRequest> ParseInterpreterRequest(const std::string &line);

// The interpreter's rule for the quotes of the text after /c: the quotes are
// kept only for exactly two quote characters around text that holds
// whitespace and no special character and names an executable file;
// otherwise, when the text starts with a quote, that quote and the last one
// are removed.
std::string ApplyQuoteRule(const std::string &rest, bool stripQuotesAlways,
                           const std::function<bool(const std::string &)> &namesExecutable);

// Replaces %NAME% with the variable's value where it is defined; an unknown
// name or a lone % stays as written, as the interpreter does on a command
// line. Quotes do not protect against it.
std::string ExpandVariables(const std::string &text,
                            const std::function<std::optional<std::string>(const std::string &)> &lookup);

enum class Chain { End, Always, IfSucceeded, IfFailed };

struct Command {
    std::string text;          // with the escaping carets removed and the quotes kept
    Chain next = Chain::End;   // how the following command depends on this one
};

struct Commands {
    std::vector<Command> commands;
    // Set when the line needs what this interpreter does not offer: pipes
    // and redirections.
    std::string unsupported;
};

// Splits a line at the command separators outside quotes (&, && and ||) and
// removes the carets that escape a character outside quotes.
Commands SplitCommands(const std::string &text);

// Everything the interpreter does with the text after /c before it starts
// anything: the quote rule, the variables, and the split into commands.
Commands PlanInterpreterCommands(const InterpreterRequest &request,
                                 const std::function<bool(const std::string &)> &namesExecutable,
                                 const std::function<std::optional<std::string>(const std::string &)> &lookup);

struct Launch {
    std::string program;
    std::vector<std::string> argv;
};

// The program that a command starts and the argv that the program's runtime
// will see. An empty program means an empty command.
Launch LaunchFor(const std::string &command);

} // namespace cmdline

#endif
