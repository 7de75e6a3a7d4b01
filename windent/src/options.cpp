#include "options.h"

namespace windent {

const char kUsage[] =
    "Usage: windent [OPTION]... INPUT OUTPUT\n"
    "Re-indent the C-family source in INPUT and write it to OUTPUT. Only the\n"
    "blanks at the start of lines change. INPUT or OUTPUT may be - for the\n"
    "standard input or output.\n"
    "\n"
    "  -w, --indent-width N  columns per level, 1 to 32 (default 4)\n"
    "  -t, --tabs            indent with one tab a level\n"
    "      --spaces          indent with spaces (the default)\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Options are read first from the file .windent in the current directory,\n"
    "when there is one, in the same form (\"#\" starts a comment).\n"
    "\n"
    "Only C and C++ are re-indented: for any other text (another language,\n"
    "prose, binary data) windent says why and writes no OUTPUT.\n"
    "\n"
    "OUTPUT is written whole or not at all. Exit status: 0 on success, 1 when a\n"
    "file cannot be read or written, 2 for a bad option, 3 when INPUT is not C\n"
    "or C++.\n";

bool ApplyOptions(const std::vector<std::string> &args, bool allowFiles, Options *options, std::string *error)
{
    bool onlyFiles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
            if (!allowFiles) {
                *error = "unexpected word '" + arg + "'";
                return false;
            }
            options->files.push_back(arg);
            continue;
        }
        if (arg == "--" && allowFiles) {
            onlyFiles = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        const size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasValue = true;
        }
        if (arg == "-w" || arg == "--indent-width") {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    *error = "option " + arg + " needs a number";
                    return false;
                }
                value = args[++i];
            }
            int width = 0;
            bool digits = !value.empty() && value.size() <= 2;
            for (char c : value) {
                digits = digits && c >= '0' && c <= '9';
                width = width * 10 + (c - '0');
            }
            if (!digits || width < 1 || width > 32) {
                *error = "indent width must be a number from 1 to 32, not '" + value + "'";
                return false;
            }
            options->style.indentWidth = width;
            continue;
        }
        if (hasValue) {
            *error = "option " + arg + " takes no value";
            return false;
        }
        if (arg == "-t" || arg == "--tabs")
            options->style.tabs = true;
        else if (arg == "--spaces")
            options->style.tabs = false;
        else if ((arg == "-h" || arg == "--help") && allowFiles)
            options->help = true;
        else if ((arg == "-V" || arg == "--version") && allowFiles)
            options->version = true;
        else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

std::vector<std::string> ProfileWords(const std::string &text)
{
    std::vector<std::string> words;
    std::string word;
    bool comment = false;
    for (char c : text) {
        if (c == '\n')
            comment = false;
        else if (c == '#')
            comment = true;
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!comment && !blank) {
            word += c;
            continue;
        }
        if (!word.empty())
            words.push_back(word);
        word.clear();
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

} // namespace windent
