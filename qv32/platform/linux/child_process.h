// Starting one program and waiting for it, on Linux, such that an interrupt
// or the timeout ends it too.
#ifndef QV32_PLATFORM_LINUX_CHILD_PROCESS_H
#define QV32_PLATFORM_LINUX_CHILD_PROCESS_H

#include <string>
#include <vector>

namespace platform {

// The program's exit status (128 + the signal that ended it), or -1 when
// it could not be started, or was ended by an interrupt or the timeout.
int RunChild(const std::string &path, const std::vector<std::string> &arguments);
// Whether the last RunChild ended its program (interrupt or timeout) rather
// than failing to start it.
bool ChildWasStopped();

} // namespace platform

#endif
