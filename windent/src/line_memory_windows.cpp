#include "line_memory.h"

#include <cstdint>
#include <cstring>

#include <windows.h>

namespace windent {
namespace {

const size_t kPage = 4096;
const size_t kFirstReservation = size_t(1) << 20;
const size_t kLongLine = size_t(16) << 20;
const size_t kLongReservation = size_t(1) << 30;

size_t RoundUp(size_t n, size_t unit)
{
    return n > SIZE_MAX - (unit - 1) ? 0 : (n + unit - 1) / unit * unit;
}

// Reserves four times what is needed, and once a line is long, at least a
// gigabyte, or as much as the address space has room for: a long line is
// then copied a few times at most as it grows, and in a 32-bit process it
// may grow into most of the address space.
char *Reserve(size_t needed, size_t *reserved)
{
    size_t want = needed <= SIZE_MAX / 4 ? needed * 4 : needed;
    if (want < kFirstReservation)
        want = kFirstReservation;
    if (needed >= kLongLine && want < kLongReservation)
        want = kLongReservation;
    for (;;) {
        if (void *p = VirtualAlloc(nullptr, want, MEM_RESERVE, PAGE_NOACCESS)) {
            *reserved = want;
            return static_cast<char *>(p);
        }
        if (want == needed)
            return nullptr;
        want = want / 2 > needed ? RoundUp(want / 2, kPage) : needed;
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
    if (memory.data && grown <= memory.reserved) {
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
