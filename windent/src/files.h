// Reading the input and writing the output, which appears whole or not at
// all: it is written to a temporary file beside it and renamed into place
// only once complete, because whoever waits for it takes whatever it holds.
#ifndef WINDENT_FILES_H
#define WINDENT_FILES_H

#include <string>

namespace windent {

// "-" is the standard input or output. On failure, `error` holds the reason.
bool ReadInput(const std::string &name, std::string *text, std::string *error);
bool WriteOutput(const std::string &name, const std::string &text, std::string *error);
void UseBinaryStandardStreams();

} // namespace windent

#endif
