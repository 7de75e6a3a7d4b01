// Runs a program directly (no shell), with standard input from a file and
// its output captured, and gives its exit status.
#ifndef QV_TESTS_RUN_PROGRAM_H
#define QV_TESTS_RUN_PROGRAM_H

#include <map>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// `program` is the file started; empty: argv[0].
ProgramRun RunProgram(const std::vector<std::string> &argv, const std::map<std::string, std::string> &environment = {},
                      const std::string &standardInput = "", const std::string &program = "");

#endif
