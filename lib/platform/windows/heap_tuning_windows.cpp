#include "platform/heap_tuning.h"

#include <windows.h>

void tuneHeapForLargeBatches()
{
    // The process heap keeps freed small blocks committed in its low-fragmentation
    // front end, which is what the Linux settings ask for; make sure that front end is on
    // (it is the default since Windows Vista, but a debugger or an application verifier
    // setting can turn it off).
    ULONG lowFragmentation = 2;
    HeapSetInformation(GetProcessHeap(), HeapCompatibilityInformation, &lowFragmentation,
                       sizeof lowFragmentation);
}

void keepFreedHeap(bool keep)
{
    // Keeping is what the heap does anyway; when asked to stop, coalesce free blocks and
    // decommit what can be decommitted now.
    if (!keep)
        HeapCompact(GetProcessHeap(), 0);
}
