// qv32 installed with the module and a formatter in a folder of its own,
// run as a user runs it from a scratch folder that holds the user's files.
#ifndef QV_TESTS_QV32_INSTALLED_QV32_H
#define QV_TESTS_QV32_INSTALLED_QV32_H

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"
#include "scratch.h"

class InstalledQv32 {
public:
    // `formatter`: the file installed as windent.exe.
    explicit InstalledQv32(const std::string &folderName = "QV Editor", const std::string &formatter = QV_WINDENT_FIXTURE);

    ProgramRun Run(std::vector<std::string> args, const std::map<std::string, std::string> &environment = {}) const;
    // Starts qv32 without waiting; its output goes to `output`.err and .out.
    pid_t Start(std::vector<std::string> args, const std::map<std::string, std::string> &environment,
                const std::filesystem::path &output) const;

    const std::filesystem::path &Folder() const { return folder_; }
    std::filesystem::path User() const { return scratch_.Path() / "user"; }
    // A folder of the test's own outside the user's, for logs and markers.
    const std::filesystem::path &Aside() const { return scratch_.Path(); }
    // The files left in the user's folder, the ones named here aside.
    std::set<std::string> LeftBesides(std::set<std::string> expected) const;

private:
    Scratch scratch_;
    std::filesystem::path folder_;
};

// The exit status of a started program, as a shell reports it.
int WaitFor(pid_t pid);

#endif
