// The built Windows programs, which stand beside the test program, and a
// way to run them as a user would, with their output captured in files.
#ifndef QV_TESTS_INSTALLED_FILES_H
#define QV_TESTS_INSTALLED_FILES_H

#include <filesystem>
#include <map>
#include <string>

std::filesystem::path BuiltFile(const std::string &name);

struct WindowsRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Starts `commandLine` in `directory` with extra environment variables and
// waits for it.
WindowsRun RunWindowsProgram(const std::string &commandLine, const std::filesystem::path &directory,
                             const std::map<std::string, std::string> &environment = {});

// Starts `commandLine` without waiting; its output goes to `output`.out and
// `output`.err. Returns the process handle (as a void pointer), or null.
void *StartWindowsProgram(const std::string &commandLine, const std::filesystem::path &directory,
                          const std::filesystem::path &output);
// Waits for a started program and returns its exit status.
int WaitForWindowsProgram(void *process);

#endif
