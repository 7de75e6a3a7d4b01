// windent's options, from the profile file ".windent" in the current
// directory and then from the command line, which overrides it.
#ifndef WINDENT_OPTIONS_H
#define WINDENT_OPTIONS_H

#include <string>
#include <vector>

#include "indenter.h"

namespace windent {

struct Options {
    Style style;
    std::vector<std::string> files;  // INPUT and OUTPUT, "-" for the standard streams
    bool help = false;
    bool version = false;
};

// Applies `args` to `options`; file names and the options that end the run
// (--help, --version) are taken only when `allowFiles`, as on the command
// line. Returns false with `error` set on a bad option.
bool ApplyOptions(const std::vector<std::string> &args, bool allowFiles, Options *options, std::string *error);

// Splits a profile's text into its words; "#" starts a comment to the end
// of the line.
std::vector<std::string> ProfileWords(const std::string &text);

extern const char kUsage[];

} // namespace windent

#endif
