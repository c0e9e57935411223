#include "platform/heap_tuning.h"

#include <QDebug>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void tuneHeapForVaultLoads()
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer brings its own allocator, which ignores these settings.
#elif defined(__GLIBC__)
    // Setting the trim threshold switches off the library's own adjustment of the mmap
    // threshold, which would otherwise have grown to fit the load's buffers (a few MiB for
    // 10,000 entries); set it to where that adjustment stops (32 MiB), so those buffers
    // come from the retained heap too while the key derivation's 64 MiB are still mapped
    // and unmapped on their own.
    if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedFromBytes)) != 1 ||
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kRetainedFreeBytes)) != 1)
        qDebug() << "Heap tuning: the C library refused a setting; freed heap may be returned at once";
#else
    qDebug() << "Heap tuning: not a GNU C library; the allocator's own trimming stays in effect";
#endif
}
