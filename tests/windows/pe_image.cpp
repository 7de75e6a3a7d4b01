/*
 * Reads a 32-bit PE file from disk and extracts its entry point, exports and imported DLL names,
 * without loading it into the process. The whole file is held in memory and read through
 * bounds-checked accessors. The headers lead to the section table, which then serves to turn the
 * image's relative addresses into file offsets for the export and import tables. Malformed input
 * ends in a std::runtime_error.
 */
#include "pe_image.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

class Bytes {
public:
    explicit Bytes(std::vector<char> data) : data_(std::move(data)) {}
    template <typename T> T At(size_t offset) const
    {
        // Written as a subtraction so that a huge offset from a damaged file cannot wrap round, as
        // offset + sizeof(T) could.
        if (offset > data_.size() || data_.size() - offset < sizeof(T))
            throw std::runtime_error("truncated image");
        T value;
        // Copied because fields may lie at unaligned offsets, where reading through a cast pointer
        // would be undefined.
        std::memcpy(&value, data_.data() + offset, sizeof(T));
        return value;
    }
    // Stops at the NUL or at the end of the data; unlike At, it does not throw when the offset is
    // outside.
    std::string StringAt(size_t offset) const
    {
        std::string s;
        while (offset < data_.size() && data_[offset] != '\0')
            s += data_[offset++];
        return s;
    }

private:
    std::vector<char> data_;
};

struct Section {
    uint32_t address, size, fileOffset;
};

} // namespace

PeImage ReadPeImage(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes file(std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    if (file.At<uint16_t>(0) != 0x5A4D)
        throw std::runtime_error(path + " has no MZ header");
    const uint32_t pe = file.At<uint32_t>(0x3C);
    if (file.At<uint32_t>(pe) != 0x00004550)
        throw std::runtime_error(path + " has no PE signature");
    const uint16_t sections = file.At<uint16_t>(pe + 6);
    const uint16_t optionalSize = file.At<uint16_t>(pe + 20);
    const uint16_t characteristics = file.At<uint16_t>(pe + 22);
    const size_t optional = pe + 24;
    // The directory offsets used below, 96 and 104, hold for the 32-bit layout only, so other
    // images are turned away here.
    if (file.At<uint16_t>(optional) != 0x10B)
        throw std::runtime_error(path + " is not a 32-bit image");

    PeImage image;
    image.isDll = (characteristics & 0x2000) != 0;
    image.entryPoint = file.At<uint32_t>(optional + 16);
    const uint32_t exportRva = file.At<uint32_t>(optional + 96);
    const uint32_t importRva = file.At<uint32_t>(optional + 104);

    std::vector<Section> table;
    for (uint16_t i = 0; i < sections; ++i) {
        // The section headers follow the optional header, whose size is taken from the file, and
        // are 40 bytes each.
        const size_t header = optional + optionalSize + size_t(i) * 40;
        // The larger of the size in memory and the size on disk is used, since either may exceed
        // the other.
        table.push_back({file.At<uint32_t>(header + 12), std::max(file.At<uint32_t>(header + 8), file.At<uint32_t>(header + 16)),
                         file.At<uint32_t>(header + 20)});
    }
    // Turns a relative address into a file offset. With a section at address 0x1000 and file
    // offset 0x400, 0x1010 becomes 0x410.
    auto offsetOf = [&](uint32_t rva) -> size_t {
        for (const Section &s : table)
            if (rva >= s.address && rva < s.address + s.size)
                return size_t(rva - s.address) + s.fileOffset;
        throw std::runtime_error("address outside every section");
    };

    if (exportRva != 0) {
        const size_t directory = offsetOf(exportRva);
        image.ordinalBase = file.At<uint32_t>(directory + 16);
        const uint32_t functions = file.At<uint32_t>(directory + 20);
        const uint32_t names = file.At<uint32_t>(directory + 24);
        const size_t addresses = offsetOf(file.At<uint32_t>(directory + 28));
        for (uint32_t i = 0; i < functions; ++i) {
            const uint32_t address = file.At<uint32_t>(addresses + size_t(i) * 4);
            // A zero address marks an unused ordinal. Skipping it still leaves the later ordinals
            // right, as they are counted from i.
            if (address != 0)
                image.exportedOrdinals[image.ordinalBase + i] = address;
        }
        if (names > 0) {
            const size_t namePointers = offsetOf(file.At<uint32_t>(directory + 32));
            const size_t nameOrdinals = offsetOf(file.At<uint32_t>(directory + 36));
            for (uint32_t i = 0; i < names; ++i) {
                const std::string name = file.StringAt(offsetOf(file.At<uint32_t>(namePointers + size_t(i) * 4)));
                // The 16-bit table holds indexes into the address table, not ordinals, so the base
                // is added: base 1 and index 2 give ordinal 3.
                image.exportNames[name] = image.ordinalBase + file.At<uint16_t>(nameOrdinals + size_t(i) * 2);
            }
        }
    }
    if (importRva != 0) {
        // The table carries no count. Its 20-byte entries run until one whose name address is
        // zero.
        for (size_t entry = offsetOf(importRva);; entry += 20) {
            const uint32_t nameRva = file.At<uint32_t>(entry + 12);
            if (nameRva == 0)
                break;
            image.importedDlls.insert(file.StringAt(offsetOf(nameRva)));
        }
    }
    return image;
}
