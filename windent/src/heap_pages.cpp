#include "heap_pages.h"

#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace windent {

#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_HUGEPAGE)
void PrepareHeap()
{
    const uintptr_t kLargePage = uintptr_t(2) << 20;
    // Every later growth of the heap adds this much too, which costs
    // address space only until it is written. Setting it also keeps the
    // size from which glibc maps a block of its own at 128 KiB, where it
    // would otherwise grow as such blocks are freed: a line's memory grows
    // by remapping only a block so mapped.
    if (mallopt(M_TOP_PAD, 16 << 20) == 0)
        return;
    // A block below the size that glibc maps on its own, larger than what
    // the heap holds free at start, so that the heap grows now.
    void *const block = std::malloc(120 << 10);
    if (block == nullptr)
        return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    // The block may come from elsewhere than the program's break (a
    // replaced allocator): only the heap's own pages are advised.
    if (reinterpret_cast<uintptr_t>(block) < end && from < end)
        madvise(reinterpret_cast<void *>(from), end - from, MADV_HUGEPAGE);
    std::free(block);
}
#else
void PrepareHeap() {}
#endif

} // namespace windent
