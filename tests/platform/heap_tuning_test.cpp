// The heap settings against the real C library: freed heap of a worker thread stays with
// the process for the next batch, and goes back to the system when a vault closes.
#include "platform/heap_tuning.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)

TEST(HeapTuning, FreedHeapIsKeptWhileAVaultIsOpenAndHandedBackAfter)
{
    GTEST_SKIP() << "the GNU C library's allocator is not the one in use";
}

#else

namespace {

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

using Blocks = std::vector<std::unique_ptr<char[]>>;

// About 32 MiB in blocks of 1 KiB (above the sizes the allocator keeps in unmerged fast
// lists, so that freeing them coalesces and can trim), made and written to on a thread of
// their own, as the vault load's worker threads make records.
Blocks allocateOnAThread()
{
    Blocks blocks;
    std::thread worker([&blocks] {
        constexpr int kBlocks = 32 * 1024;
        blocks.reserve(kBlocks);
        for (int i = 0; i < kBlocks; ++i) {
            blocks.emplace_back(new char[1024]);
            for (int b = 0; b < 1024; b += 256)
                blocks.back()[b] = static_cast<char>(i);
        }
    });
    worker.join();
    return blocks;
}

} // namespace

TEST(HeapTuning, FreedHeapIsKeptWhileAVaultIsOpenAndHandedBackAfter)
{
    tuneHeapForLargeBatches();
    keepFreedHeap(true);
    const long before = residentKiB();
    {
        Blocks blocks = allocateOnAThread();
        blocks.clear(); // freed here, on another thread than the one that made them
    }
    // The library's default would have handed the freed top back as it was freed.
    EXPECT_GT(residentKiB() - before, 24 * 1024) << "KiB kept after the blocks were freed";

    // The vault closes: the next batch's memory goes back to the system as it is freed.
    keepFreedHeap(false);
    {
        Blocks blocks = allocateOnAThread();
        blocks.clear();
    }
    EXPECT_LT(residentKiB() - before, 4 * 1024) << "KiB still resident once freed without keeping";
    tuneHeapForLargeBatches();
}

#endif
