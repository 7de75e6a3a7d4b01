#include "line_memory.h"

#include <cstdint>
#include <cstring>

#include <windows.h>

namespace windent {
namespace {

const size_t kPage = 4096;
const size_t kFirstReservation = size_t(1) << 20;
const size_t kLongLine = size_t(16) << 20;
const size_t kLongReservation = size_t(1) << 31;

size_t RoundUp(size_t n, size_t unit)
{
    return n > SIZE_MAX - (unit - 1) ? 0 : (n + unit - 1) / unit * unit;
}

// Reserves four times what is needed; once that is much, the largest
// free stretch of the address space (up to kLongReservation): the line is
// then copied at most once more as it grows, and in a 32-bit process it
// may fill the largest stretch there is.
char *Reserve(size_t needed, size_t *reserved)
{
    size_t want = needed <= SIZE_MAX / 4 ? needed * 4 : needed;
    if (want < kFirstReservation)
        want = kFirstReservation;
    if (want >= kLongLine && want < kLongReservation)
        want = kLongReservation;
    for (;;) {
        if (void *p = VirtualAlloc(nullptr, want, MEM_RESERVE, PAGE_NOACCESS)) {
            *reserved = want;
            return static_cast<char *>(p);
        }
        if (want == needed)
            return nullptr;
        const size_t smaller = RoundUp(want - want / 8, kPage);
        want = smaller > needed && smaller < want ? smaller : needed;
    }
}

bool Commit(char *base, size_t from, size_t to)
{
    return to <= from || VirtualAlloc(base + from, to - from, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

} // namespace

bool GrowLineMemory(LineMemory &memory, size_t used, size_t needed)
{
    size_t grown = needed + needed / 4;
    if (grown < needed)
        grown = needed;
    grown = RoundUp(grown, kPage);
    if (grown == 0)
        return false;
    if (memory.data && needed <= memory.reserved) {
        if (grown > memory.reserved)
            grown = memory.reserved;  // the slack is what remains
        if (!Commit(memory.data, memory.capacity, grown))
            return false;
        memory.capacity = grown;
        return true;
    }
    size_t reserved = 0;
    char *fresh = Reserve(grown, &reserved);
    if (!fresh)
        return false;
    if (!Commit(fresh, 0, grown)) {
        VirtualFree(fresh, 0, MEM_RELEASE);
        return false;
    }
    if (used > 0)
        std::memcpy(fresh, memory.data, used);
    FreeLineMemory(memory);
    memory.data = fresh;
    memory.capacity = grown;
    memory.reserved = reserved;
    return true;
}

void FreeLineMemory(LineMemory &memory)
{
    if (memory.data)
        VirtualFree(memory.data, 0, MEM_RELEASE);
    memory = LineMemory();
}

} // namespace windent
