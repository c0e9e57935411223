#pragma once

// Heap settings for processes that build and free large batches of small blocks.
//
// Every reload of the main screen builds and later frees one record per entry (a map with a
// dozen members and texts: about 200,000 small blocks for 10,000 entries), on worker
// threads; the sync server parses and frees a sync body of several MiB per request. The C
// library's default on Linux hands the freed top of a thread's heap back to the system as
// soon as 128 KiB are free, so the next batch faults every page in again; on this kind of
// machine that tripled the time of a load-sized batch. The settings keep up to
// kRetainedFreeBytes of freed heap per arena for reuse. Large single blocks (the key
// derivation's 64 MiB) are unaffected: they are mapped and unmapped on their own.
//
// Qt-free (the sync server uses it too). A setting the allocator refuses is reported on
// standard error.

// Call once at the top of main(), before threads start. Freed heap is kept from then on.
void tuneHeapForLargeBatches();

// Whether freed heap is kept for reuse (true) or handed back to the system as it is freed
// (false, the library's default). The main screen keeps it while a vault is open and stops
// before its decrypted lists are freed on close: freed blocks may still hold decrypted
// texts, and pages handed back are discarded.
void keepFreedHeap(bool keep);

// Freed heap kept per arena for reuse.
inline constexpr long kRetainedFreeBytes = 64L * 1024 * 1024;
// What the C library keeps by default.
inline constexpr long kDefaultRetainedFreeBytes = 128L * 1024;
// Blocks from this size up are mapped on their own and returned to the system when freed.
inline constexpr long kMappedFromBytes = 32L * 1024 * 1024;
