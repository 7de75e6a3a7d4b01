/*
 * Copies a program, its module and a formatter into a fresh install folder, and makes an empty
 * sibling folder the working directory, from which the copy is then run. Run waits and captures
 * output through RunProgram, while Start returns a pid at once, which WaitFor must later collect.
 * LeftBesides then shows what a run left in the working folder.
 */
#include "installed_qv32.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

InstalledQv32::InstalledQv32(const std::string &folderName, const std::string &formatter)
{
    folder_ = scratch_.Path() / "install" / folderName;
    fs::create_directories(folder_);
    fs::copy_file(QV32_PROGRAM, folder_ / "qv32");
    fs::copy_file(QV_MODULE_FILE, folder_ / "QVINDENT.so");
    fs::copy_file(formatter, folder_ / "windent.exe");
    fs::create_directory(scratch_.Path() / "user");
    // The working directory belongs to the whole process: relative names in the test and in the
    // programs it starts now resolve here, until scratch_ is destroyed.
    fs::current_path(scratch_.Path() / "user");
}

ProgramRun InstalledQv32::Run(std::vector<std::string> args, const std::map<std::string, std::string> &environment) const
{
    args.insert(args.begin(), (folder_ / "qv32").string());
    return RunProgram(args, environment);
}

pid_t InstalledQv32::Start(std::vector<std::string> args, const std::map<std::string, std::string> &environment,
                           const fs::path &output) const
{
    args.insert(args.begin(), (folder_ / "qv32").string());
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.push_back(*e);
    for (const auto &entry : environment)
        env.push_back(entry.first + "=" + entry.second);
    // These hold pointers into the strings of args and env, so neither vector may change before
    // posix_spawn returns.
    std::vector<char *> argv, envp;
    for (auto &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (auto &e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (output.string() + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, (output.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // A failed start is reported as -1, which callers must rule out before they signal or wait.
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::set<std::string> InstalledQv32::LeftBesides(std::set<std::string> expected) const
{
    std::set<std::string> left;
    for (const auto &entry : fs::directory_iterator(scratch_.Path() / "user")) {
        const std::string name = entry.path().filename().string();
        if (expected.count(name) == 0)
            left.insert(name);
    }
    return left;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // An exit code passes through unchanged; death by signal 15 gives 128 + 15 = 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
