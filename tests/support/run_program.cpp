/*
 * Runs one program to its end, with its three standard streams tied to files in a temporary folder
 * of its own. Input is written before the start, and output is read back after the wait, just
 * before the folder is removed. Since files are used and not pipes, a child with much output
 * cannot block on a full pipe.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "scratch.h"

extern char **environ;

ProgramRun RunProgram(const std::vector<std::string> &argv, const std::map<std::string, std::string> &environment,
                      const std::string &standardInput, const std::string &program)
{
    const std::filesystem::path io = std::filesystem::temp_directory_path() /
                                     ("qv-run-" + std::to_string(getpid()) + "-" + std::to_string(rand()));
    std::filesystem::create_directories(io);
    WriteFile(io / "in", standardInput);

    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        // An inherited entry gives way to one of the same name in `environment`: "HOME=/a" is
        // dropped if HOME is a key there.
        if (environment.count(entry.substr(0, entry.find('='))) == 0)
            env.push_back(entry);
    }
    for (const auto &entry : environment)
        env.push_back(entry.first + "=" + entry.second);
    std::vector<char *> envp, args;
    for (auto &e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    // The child's argument array needs writable char pointers, so they point into this copy, which
    // must outlive the spawn.
    std::vector<std::string> argvCopy = argv;
    for (auto &a : argvCopy)
        args.push_back(&a[0]);
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (io / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramRun run;
    pid_t pid;
    // posix_spawn does not search PATH, so this must be a usable path. With no program given, an
    // empty argv throws here.
    const std::string file = program.empty() ? argv.at(0) : program;
    // If the start fails, status stays -1.
    if (posix_spawn(&pid, file.c_str(), &actions, nullptr, args.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFile(io / "out");
    run.err = ReadFile(io / "err");
    std::filesystem::remove_all(io);
    return run;
}
