// The heap's pages. Finding a text's style keeps a few MiB of counts'
// checkpoints, most of them written once: on Linux each 4 KiB page that is
// touched for the first time costs about a microsecond to fault in, which
// is a tenth of a 4 MB run, where 2 MiB pages fault in once each.
#ifndef WINDENT_HEAP_PAGES_H
#define WINDENT_HEAP_PAGES_H

namespace windent {

// Before the first large allocation: lets the heap grow in one step large
// enough for the checkpoints, and asks the system to back it with large
// pages where it offers them. Nothing on other platforms; the heap is used
// as before wherever the system declines.
void PrepareHeap();

} // namespace windent

#endif
