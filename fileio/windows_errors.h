// Windows error codes as messages, for the programs' own Windows layers:
// one mapping for every message a user sees.
#ifndef FILEIO_WINDOWS_ERRORS_H
#define FILEIO_WINDOWS_ERRORS_H

#include <string>

namespace fileio {

std::string ErrorText(unsigned long code);
// The message for GetLastError().
std::string LastErrorText();

} // namespace fileio

#endif
