/*
 * On Linux, drops the memory behind a buffer while its address range stays mapped.
 */
#include "job/system_memory.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace job {

void ReturnPagesToSystem(std::span<std::uint8_t> bytes) {
#ifdef __linux__
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  // Start rounds up and end rounds down: with 4096-byte pages, 10000 bytes at address 5000 give
  // back only 8192 to 12288.
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + bytes.size()) & ~(page - 1);
  if (end <= first) return;  // no whole page inside, an empty span included
  madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
#else
  (void)bytes;
#endif
}

}  // namespace job
