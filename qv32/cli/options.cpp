/*
 * Turns the argument list into an Options value in one pass, then checks the rules that span
 * several options. Each option is stored as it is met, so a repeated one overwrites the earlier
 * value and a failed parse can leave Options partly filled. Plain words are gathered in a list and
 * counted at the end, which lets FILE stand before, between or after the options.
 */
#include "options.h"

#include <cctype>

namespace qv32 {

// A const array has internal linkage by default; the extern declaration in options.h is what lets
// other files use this one.
const char kUsage[] =
    "Usage: qv32 [OPTION]... FILE\n"
    "Load FILE into an editor buffer, load the QVIndent module and run its\n"
    "command on the buffer, then print the buffer. FILE may be - for standard input.\n"
    "\n"
    "  -i, --in-place        write the result back to FILE, and only when the\n"
    "                        command succeeded\n"
    "  -o, --output OUT      write the buffer to OUT instead of standard output\n"
    "      --module PATH     the module to load (default: the one beside qv32)\n"
    "      --command NAME    the command to run (default: QVIndent)\n"
    "      --cursor N        put the cursor at byte N before the command runs\n"
    "      --select A:B      select bytes A to B before the command runs\n"
    "      --timeout SECONDS end a program the command starts (the formatter) when\n"
    "                        it runs longer, with a warning; by default it may run\n"
    "                        as long as it needs\n"
    "      --timing          report how long the command itself took, on stderr\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Runs in one folder take turns: a second run waits for the first (and says\n"
    "so). FILE and OUT are replaced whole or not at all, keeping their links,\n"
    "mode, owner and group; a read-only file is never rewritten.\n"
    "\n"
    "Exit status:\n"
    "  0    the command succeeded\n"
    "  1    the command failed (its warnings are shown on stderr)\n"
    "  2    a usage error, an unreadable FILE, a FILE that is one of the command's\n"
    "       temporary files, or a module that cannot be loaded\n"
    "  3    the result could not be written (FILE or OUT left as it was)\n"
    "  130  interrupted (128 + the signal's number for SIGTERM, SIGHUP); the\n"
    "       formatter is ended, its files removed and FILE left as it was\n";

namespace {

// Takes decimal digits only, so signs, spaces and hex forms are refused. *value is written on
// success alone.
bool ParseOffset(const std::string &text, size_t *value)
{
    // Eighteen digits stay below 10^18, which a 64-bit size_t holds, so the loop needs no overflow
    // test.
    if (text.empty() || text.size() > 18)
        return false;
    size_t result = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        result = result * 10 + static_cast<size_t>(c - '0');
    }
    *value = result;
    return true;
}

// Screens the text so that std::stod meets only digits and at most one dot: ".5" and "5." pass,
// while "1e3", "-1" and "inf" do not. A lone "." is refused too, since std::stod would throw on
// it.
bool ParseSeconds(const std::string &text, double *value)
{
    size_t digits = 0, dots = 0;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            ++digits;
        else if (c == '.')
            ++dots;
        else
            return false;
    }
    if (digits == 0 || dots > 1 || text.size() > 12)
        return false;
    *value = std::stod(text);
    // Zero is refused because a timeout of 0 in Options means no limit.
    return *value > 0;
}

} // namespace

bool ParseOptions(const std::vector<std::string> &args, Options *options, std::string *error)
{
    std::vector<std::string> files;
    bool onlyFiles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" and an empty argument count as file names. After "--" everything does, which
        // is how a FILE called "-x" can be given.
        if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        std::string inlineValue;
        bool hasInline = false;
        // Only long options are split, at the first equals sign: "--output=a=b" gives the value
        // "a=b", while "-o=a" stays whole and ends as an unknown option.
        const size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasInline = true;
        }
        // Fetches the value from after the equals sign or from the next argument. Advancing i here
        // keeps the main loop from reading that argument again. hasInline tells "--output=", an
        // empty value, from a value that is missing.
        auto value = [&](std::string *out) {
            if (hasInline) {
                *out = inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                *error = "option " + arg + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "-h" || arg == "--help") {
            options->help = true;
        } else if (arg == "-V" || arg == "--version") {
            options->version = true;
        } else if (arg == "--timeout") {
            if (!value(&v))
                return false;
            if (!ParseSeconds(v, &options->timeout)) {
                *error = "--timeout needs a number of seconds above 0, not '" + v + "'";
                return false;
            }
        } else if (arg == "--timing") {
            options->timing = true;
        } else if (arg == "-i" || arg == "--in-place") {
            options->inPlace = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(&options->output))
                return false;
            if (options->output.empty()) {
                *error = "option " + arg + " needs a file name";
                return false;
            }
        } else if (arg == "--module") {
            if (!value(&options->module))
                return false;
        } else if (arg == "--command") {
            if (!value(&options->command))
                return false;
        } else if (arg == "--cursor") {
            size_t offset;
            if (!value(&v))
                return false;
            if (!ParseOffset(v, &offset)) {
                *error = "--cursor needs a byte offset, not '" + v + "'";
                return false;
            }
            options->cursor = offset;
        } else if (arg == "--select") {
            size_t from, to;
            if (!value(&v))
                return false;
            const size_t colon = v.find(':');
            // "3:" fails on its empty half and "1:2:3" on the colon left in "2:3". The offsets may
            // come in either order.
            if (colon == std::string::npos || !ParseOffset(v.substr(0, colon), &from) ||
                !ParseOffset(v.substr(colon + 1), &to)) {
                *error = "--select needs two byte offsets as A:B, not '" + v + "'";
                return false;
            }
            options->selection = std::make_pair(from, to);
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    // Help and version need no FILE, so this comes before the count. It comes after the loop, so
    // "--help --bogus" is still an error.
    if (options->help || options->version)
        return true;
    if (files.size() != 1) {
        *error = files.empty() ? "no FILE given" : "more than one FILE given";
        return false;
    }
    options->file = files.front();
    // Tested after the loop so that the order of the options does not matter.
    if (options->inPlace && !options->output.empty()) {
        *error = "-i and -o cannot be used together";
        return false;
    }
    if (options->inPlace && options->file == "-") {
        *error = "-i needs a file, not standard input";
        return false;
    }
    return true;
}

} // namespace qv32
