// The command line's memory setting: a large block, freed, stays with the
// process. cli/ is an executable, not a library, so its source file is
// compiled into this test directly.
#include "cli/memory_policy.cpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

#if defined(__GLIBC__)

// Pages of the process in memory, from /proc/self/statm.
long ResidentPages() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long size = 0, resident = -1;
  if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident;
}

// The resident pages given back when a touched block of `bytes` is freed.
long PagesGivenBack(std::size_t bytes) {
  auto block = std::make_unique_for_overwrite<unsigned char[]>(bytes);
  std::memset(block.get(), 1, bytes);
  const long before = ResidentPages();
  block.reset();
  return before - ResidentPages();
}

TEST(MemoryPolicy, FreedBlocksStayWithTheProcessOnEveryThread) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator, not glibc's, serves the blocks here";
#endif
  cli::KeepFreedMemoryInProcess();
  const long page = sysconf(_SC_PAGESIZE);
  // Both sizes are far above glibc's own threshold for mapping a block
  // apart, and the second is above the first: glibc raises that threshold
  // to the size of a mapped block once it is freed, so a block no larger
  // would not show whether the setting took. On the worker thread the
  // block comes from that thread's own heap.
  constexpr std::size_t kOnWorker = 8u << 20, kOnMain = 16u << 20;
  long on_worker = 0;
  std::thread([&] { on_worker = PagesGivenBack(kOnWorker); }).join();
  EXPECT_LT(on_worker, static_cast<long>(kOnWorker) / page / 8) << "on a worker thread";
  EXPECT_LT(PagesGivenBack(kOnMain), static_cast<long>(kOnMain) / page / 8) << "on the main thread";
}

// Each step by which a heap grows changes the process's mappings, which
// stalls every thread touching new pages; a heap filled block by block
// must grow in a few large steps, not in one step per block.
TEST(MemoryPolicy, AThreadsHeapGrowsInFewSteps) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator, not glibc's, serves the blocks here";
#endif
  cli::KeepFreedMemoryInProcess();
  int steps = 0;
  std::thread([&] {
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    std::size_t heap = mallinfo2().arena;
    // 40 blocks of 300 KB, the size of a picture file, kept until the end.
    for (int i = 0; i < 40; ++i) {
      blocks.push_back(std::make_unique_for_overwrite<unsigned char[]>(300u << 10));
      const std::size_t now = mallinfo2().arena;
      if (now != heap) ++steps;
      heap = now;
    }
  }).join();
  EXPECT_LE(steps, 2);
}

#endif

}  // namespace
