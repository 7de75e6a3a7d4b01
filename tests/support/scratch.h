// A fresh folder for one test, made the current directory while the test
// runs and removed afterwards.
#ifndef QV_TESTS_SCRATCH_H
#define QV_TESTS_SCRATCH_H

#include <filesystem>
#include <set>
#include <string>

class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;

    const std::filesystem::path &Path() const { return path_; }
    // The names of the files in the scratch folder itself.
    std::set<std::string> Files() const;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path &path);
void WriteFile(const std::filesystem::path &path, const std::string &text);

#endif
