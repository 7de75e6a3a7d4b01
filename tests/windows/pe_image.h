// What a built Windows image declares to the loader: its exports with their
// ordinals, the DLLs it imports from, and its entry point.
#ifndef QV_TESTS_PE_IMAGE_H
#define QV_TESTS_PE_IMAGE_H

#include <cstdint>
#include <map>
#include <set>
#include <string>

struct PeImage {
    bool isDll = false;
    uint32_t entryPoint = 0;
    uint32_t ordinalBase = 0;
    std::map<uint32_t, uint32_t> exportedOrdinals;  // ordinal -> address, for every non-empty slot
    std::map<std::string, uint32_t> exportNames;    // name -> ordinal
    std::set<std::string> importedDlls;             // as written in the file
};

// Throws std::runtime_error for a file that is not a 32-bit PE image.
PeImage ReadPeImage(const std::string &path);

#endif
