#include "line_memory.h"

#include <cstdlib>

namespace windent {

bool GrowLineMemory(LineMemory &memory, size_t used, size_t needed)
{
    (void)used;  // realloc keeps what the block holds
    // A quarter more at a time: the slack costs address space, not memory.
    size_t grown = needed + needed / 4 + 4096;
    if (grown < needed)
        grown = needed;
    void *moved = std::realloc(memory.data, grown);
    if (!moved)
        return false;
    memory.data = static_cast<char *>(moved);
    memory.capacity = grown;
    return true;
}

void FreeLineMemory(LineMemory &memory)
{
    std::free(memory.data);
    memory = LineMemory();
}

} // namespace windent
