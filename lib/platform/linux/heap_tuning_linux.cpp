#include "platform/heap_tuning.h"

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void tuneHeapForLargeBatches()
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer brings its own allocator, which ignores these settings.
#elif defined(__GLIBC__)
    // Setting the trim threshold switches off the library's own adjustment of the mmap
    // threshold, which would otherwise have grown to fit the batches' buffers (a few MiB);
    // set it to where that adjustment stops (32 MiB), so those buffers come from the
    // retained heap too while the key derivation's 64 MiB are still mapped and unmapped on
    // their own.
    if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedFromBytes)) != 1)
        std::fputs("Heap tuning: the C library refused the mmap threshold\n", stderr);
    keepFreedHeap(true);
#else
    std::fputs("Heap tuning: not the GNU C library; the allocator's own trimming stays in effect\n", stderr);
#endif
}

void keepFreedHeap(bool keep)
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // With the low threshold, every free that merges into the top of a heap gives that top
    // back (also in worker threads' heaps, whichever thread frees).
    if (mallopt(M_TRIM_THRESHOLD, static_cast<int>(keep ? kRetainedFreeBytes : kDefaultRetainedFreeBytes)) !=
        1)
        std::fputs("Heap tuning: the C library refused the trim threshold\n", stderr);
    if (!keep)
        malloc_trim(0); // what is free already: the main heap's top and free pages inside every heap
#else
    static_cast<void>(keep);
#endif
}
