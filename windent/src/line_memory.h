// Memory for one line of text of any length. Growing it does not hold the
// old and the new block side by side where the platform allows: glibc's
// realloc moves a large block by remapping its pages, and on Windows the
// block grows into address space reserved after it.
#ifndef WINDENT_LINE_MEMORY_H
#define WINDENT_LINE_MEMORY_H

#include <cstddef>

namespace windent {

struct LineMemory {
    char *data = nullptr;
    size_t capacity = 0;  // bytes that may be written
    size_t reserved = 0;  // address space held, where the platform reserves it
};

// Makes room for at least `needed` bytes, keeping the first `used`.
// Returns false, with `memory` as it was, when there is no more memory.
bool GrowLineMemory(LineMemory &memory, size_t used, size_t needed);
void FreeLineMemory(LineMemory &memory);

} // namespace windent

#endif
