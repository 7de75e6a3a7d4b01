// Reads what a built shared object promises its loader: the dynamic symbols
// it defines and needs, the libraries it needs, and whether it names code to
// run at load or unload time.
#ifndef QV_TESTS_ELF_READER_H
#define QV_TESTS_ELF_READER_H

#include <set>
#include <string>

struct DynamicImage {
    std::set<std::string> defined;
    std::set<std::string> undefined;
    std::set<std::string> neededLibraries;
    bool hasInitialiser = false;
    bool hasFinaliser = false;
};

// Throws std::runtime_error when the file is not a readable 64-bit ELF.
DynamicImage ReadDynamicImage(const std::string &path);

#endif
