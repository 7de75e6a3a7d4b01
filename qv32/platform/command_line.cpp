/*
 * Turns command-line text into data that a caller can act on. ParseInterpreterRequest recognises
 * an interpreter line and isolates the text after /c, and PlanInterpreterCommands takes that text
 * through the quote rule, variable expansion and the split into chained commands. LaunchFor then
 * splits one command into a program and its argv. The scanners share an index into the line, which
 * moves only forward, and the functions keep no state between calls.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>

namespace cmdline {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(const std::string &s, size_t i)
{
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return i;
}

// The first word of a command line, as both the interpreter and the C
// runtime take a program name: quotes group and are dropped, backslashes
// are plain characters. `end` receives the index after the word.
std::string ProgramWord(const std::string &line, size_t start, size_t *end)
{
    std::string word;
    bool quoted = false;
    size_t i = start;
    for (; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && IsBlank(c))
            break;
        else
            word += c;
    }
    *end = i;
    return word;
}

std::string Lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

std::vector<std::string> SplitArguments(const std::string &line)
{
    std::vector<std::string> argv;
    size_t i = SkipBlanks(line, 0);
    if (i == line.size())
        return argv;
    // The start is passed by value, so i can be both the start and the receiver of the end.
    argv.push_back(ProgramWord(line, i, &i));

    for (;;) {
        i = SkipBlanks(line, i);
        if (i >= line.size())
            break;
        // A fresh argument is built on each pass and stored even when empty, so a bare "" yields
        // an empty argument.
        std::string arg;
        bool quoted = false;
        while (i < line.size()) {
            char c = line[i];
            if (!quoted && IsBlank(c))
                break;
            if (c == '\\') {
                size_t run = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++run;
                    ++i;
                }
                // Backslashes are special only before a quote. Three of them and a quote give one
                // backslash and a literal quote; two give one backslash, and the quote is left for
                // the next pass, where it switches quoting.
                if (i < line.size() && line[i] == '"') {
                    arg.append(run / 2, '\\');
                    if (run % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(run, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes, a doubled quote is one literal quote and
                // the quoting goes on.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            arg += c;
            ++i;
        }
        argv.push_back(arg);
    }
    return argv;
}

std::optional<InterpreterRequest> ParseInterpreterRequest(const std::string &line)
{
    size_t i = SkipBlanks(line, 0);
    std::string program = ProgramWord(line, i, &i);
    size_t slash = program.find_last_of("\\/");
    std::string name = Lower(slash == std::string::npos ? program : program.substr(slash + 1));
    if (name != "cmd" && name != "cmd.exe")
        return std::nullopt;

    InterpreterRequest request;
    for (;;) {
        i = SkipBlanks(line, i);
        // A switch needs a slash and a letter. Reaching the end or a plain word before /c means
        // that this is not a request to run a command.
        if (i + 1 >= line.size() || line[i] != '/')
            return std::nullopt;
        char option = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i + 1])));
        if (option == 'c') {
            // Nothing after /c is read as a switch, and no blank is required after it: "/cdir"
            // gives "dir".
            request.rest = line.substr(SkipBlanks(line, i + 2));
            return request;
        }
        if (option == 's')
            request.stripQuotesAlways = true;
        // Other switches (/q, /d, /v:on, ...) change nothing this layer does.
        i += 2;
        // Stopping at a slash as well as at a blank lets joined switches such as "/s/c" be read
        // one by one.
        while (i < line.size() && !IsBlank(line[i]) && line[i] != '/')
            ++i;
    }
}

std::string ApplyQuoteRule(const std::string &rest, bool stripQuotesAlways,
                           const std::function<bool(const std::string &)> &namesExecutable)
{
    const size_t first = rest.find('"');
    if (first == std::string::npos)
        return rest;
    const size_t last = rest.rfind('"');
    // The only way to keep a leading quote is to pass these tests, and /S bypasses them. The
    // executable lookup comes last, after the tests on the text alone. With four quotes, as in "a
    // b" "c", the outer two go, leaving a b" "c.
    if (!stripQuotesAlways && std::count(rest.begin(), rest.end(), '"') == 2) {
        const std::string inside = rest.substr(first + 1, last - first - 1);
        const bool special = inside.find_first_of("&<>()@^|") != std::string::npos;
        const bool blank = inside.find_first_of(" \t") != std::string::npos;
        if (!special && blank && namesExecutable(inside))
            return rest;
    }
    if (first != 0)
        return rest;
    std::string stripped = rest;
    // The last quote goes first, since erasing at the front would shift its index.
    stripped.erase(last, 1);
    stripped.erase(0, 1);
    return stripped;
}

std::string ExpandVariables(const std::string &text,
                            const std::function<std::optional<std::string>(const std::string &)> &lookup)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        // With A undefined and B set to 1, %A%B% becomes %A1: the first % is copied alone, and the
        // second then opens the name B. A value is appended without being scanned again.
        const size_t close = text.find('%', i + 1);
        if (close != std::string::npos && close > i + 1) {
            if (auto value = lookup(text.substr(i + 1, close - i - 1))) {
                out += *value;
                i = close + 1;
                continue;
            }
        }
        // Unknown or empty: the % stays, and the closing one may open the next name.
        out += '%';
        ++i;
    }
    return out;
}

Commands SplitCommands(const std::string &text)
{
    Commands result;
    Command current;
    bool quoted = false;
    // Closes the current command with the separator that followed it. Blank commands are dropped,
    // so doubled or trailing separators leave no empty entries.
    auto finish = [&](Chain next) {
        current.next = next;
        if (SkipBlanks(current.text, 0) < current.text.size())
            result.commands.push_back(current);
        current = Command();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            current.text += c;
        } else if (quoted) {
            current.text += c;
        } else if (c == '^') {
            // The character after a caret is copied unseen by the tests below, so a^&b stays one
            // command with the text a&b. A caret at the end of the line is dropped, and one inside
            // quotes is kept.
            if (i + 1 < text.size())
                current.text += text[++i];
        } else if (c == '&') {
            const bool both = i + 1 < text.size() && text[i + 1] == '&';
            i += both ? 1 : 0;
            finish(both ? Chain::IfSucceeded : Chain::Always);
        } else if (c == '|') {
            if (i + 1 < text.size() && text[i + 1] == '|') {
                ++i;
                finish(Chain::IfFailed);
            } else if (result.unsupported.empty()) {
                // Only the first unsupported construct is named. The scan goes on and still fills
                // the list, so callers must check this field before running the commands.
                result.unsupported = "a pipe";
            }
        } else if (c == '<' || c == '>') {
            if (result.unsupported.empty())
                result.unsupported = "a redirection";
        } else {
            current.text += c;
        }
    }
    finish(Chain::End);
    // After a trailing separator the last stored command still carries that link, as in "a &",
    // although nothing follows it.
    if (!result.commands.empty())
        result.commands.back().next = Chain::End;
    return result;
}

Commands PlanInterpreterCommands(const InterpreterRequest &request,
                                 const std::function<bool(const std::string &)> &namesExecutable,
                                 const std::function<std::optional<std::string>(const std::string &)> &lookup)
{
    // The order matters: variables are expanded before the split, so separators, carets and quotes
    // inside a value act as if they had been typed.
    const std::string text = ApplyQuoteRule(request.rest, request.stripQuotesAlways, namesExecutable);
    return SplitCommands(ExpandVariables(text, lookup));
}

Launch LaunchFor(const std::string &command)
{
    Launch launch;
    launch.argv = SplitArguments(command);
    // The program is argv[0] with its quotes already removed. It stays empty for blank text, which
    // callers test before they resolve a path.
    if (!launch.argv.empty())
        launch.program = launch.argv.front();
    return launch;
}

} // namespace cmdline
