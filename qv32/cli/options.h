// The qv32 command line.
#ifndef QV32_CLI_OPTIONS_H
#define QV32_CLI_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace qv32 {

struct Options {
    std::string file;              // "-" for standard input
    std::string module;            // empty: the module beside the program
    std::string command = "QVIndent";
    bool inPlace = false;
    std::string output;            // empty: standard output
    std::optional<size_t> cursor;
    std::optional<std::pair<size_t, size_t>> selection;
    double timeout = 0;            // seconds a started command may run; 0: no limit
    bool timing = false;           // report the command's own time on stderr
    bool help = false;
    bool version = false;
};

// Returns false with `error` set for a command line that cannot be used.
bool ParseOptions(const std::vector<std::string> &args, Options *options, std::string *error);

extern const char kUsage[];

} // namespace qv32

#endif
