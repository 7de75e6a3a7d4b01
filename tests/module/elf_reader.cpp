/*
 * Reads the whole file into memory, checks that it is a 64-bit ELF, then walks the section headers
 * to fill a DynamicImage from the dynamic symbol table and the dynamic section. Structures are
 * copied out through At and names through StringAt, and both throw std::runtime_error for a
 * position past the end of the image.
 */
#include "elf_reader.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

template <typename T> T At(const std::vector<char> &image, size_t offset)
{
    // The first test keeps the subtraction from wrapping. With a 100-byte image and a 64-byte T,
    // offset 36 passes and 37 throws.
    if (offset > image.size() || image.size() - offset < sizeof(T))
        throw std::runtime_error("truncated ELF file");
    T value;
    // Copied, since the offset may not be aligned for T.
    std::memcpy(&value, image.data() + offset, sizeof(T));
    return value;
}

std::string StringAt(const std::vector<char> &image, size_t table, size_t index)
{
    size_t start = table + index;
    if (start >= image.size())
        throw std::runtime_error("string outside the ELF file");
    // A name with no terminator stops at the end of the image.
    size_t end = start;
    while (end < image.size() && image[end] != '\0')
        ++end;
    return std::string(image.data() + start, end - start);
}

} // namespace

DynamicImage ReadDynamicImage(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    const auto header = At<Elf64_Ehdr>(image, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        throw std::runtime_error(path + " is not a 64-bit ELF file");

    std::vector<Elf64_Shdr> sections;
    for (unsigned i = 0; i < header.e_shnum; ++i)
        sections.push_back(At<Elf64_Shdr>(image, header.e_shoff + size_t(i) * header.e_shentsize));

    DynamicImage result;
    for (const Elf64_Shdr &section : sections) {
        // For both section types read below, sh_link is the index of the string table that holds
        // their names.
        if (section.sh_link >= sections.size())
            continue;
        const size_t strings = sections[section.sh_link].sh_offset;
        if (section.sh_type == SHT_DYNSYM) {
            // Entry 0 of an ELF symbol table is the reserved null symbol.
            for (size_t off = sizeof(Elf64_Sym); off < section.sh_size; off += sizeof(Elf64_Sym)) {
                const auto sym = At<Elf64_Sym>(image, section.sh_offset + off);
                if (ELF64_ST_BIND(sym.st_info) == STB_LOCAL)
                    continue;
                std::string name = StringAt(image, strings, sym.st_name);
                (sym.st_shndx == SHN_UNDEF ? result.undefined : result.defined).insert(name);
            }
        } else if (section.sh_type == SHT_DYNAMIC) {
            for (size_t off = 0; off < section.sh_size; off += sizeof(Elf64_Dyn)) {
                const auto entry = At<Elf64_Dyn>(image, section.sh_offset + off);
                if (entry.d_tag == DT_NEEDED)
                    result.neededLibraries.insert(StringAt(image, strings, entry.d_un.d_val));
                // The tag alone decides; the code it leads to is not examined.
                if (entry.d_tag == DT_INIT || entry.d_tag == DT_INIT_ARRAY || entry.d_tag == DT_PREINIT_ARRAY)
                    result.hasInitialiser = true;
                if (entry.d_tag == DT_FINI || entry.d_tag == DT_FINI_ARRAY)
                    result.hasFinaliser = true;
            }
        }
    }
    return result;
}
