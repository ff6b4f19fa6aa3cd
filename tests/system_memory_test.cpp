#include "job/system_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef __linux__
#include <unistd.h>
#endif

namespace {

std::size_t PageSize() {
#ifdef __linux__
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#else
  return 4096;
#endif
}

// Only whole pages inside the span may change, and on Linux they read as
// zeros afterwards; every byte on a page the span shares with other data,
// and every byte outside it, keeps its value. The cases place the span
// against page boundaries every way the rounding can go.
TEST(SystemMemory, OnlyWholePagesInsideTheSpanAreGivenBack) {
  const std::size_t page = PageSize();
  const struct Case {
    const char* what;
    std::size_t from_boundary;  // the span's start, past a page boundary
    std::size_t size;
  } cases[] = {
      {"starts and ends inside pages, three whole pages between", 100, 3 * page + 200},
      {"starts on a boundary, ends inside a page", 0, 2 * page + 1},
      {"starts inside a page, ends on a boundary", 1, 2 * page - 1},
      {"exactly two pages", 0, 2 * page},
      {"one page less a byte: no whole page", 1, page - 1},
      {"across one boundary without a whole page", page - 10, 20},
      {"empty", 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> buffer(8 * page, 0xAB);
    const auto base = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::size_t boundary = ((base + page - 1) & ~(page - 1)) - base + page;  // a page boundary inside
    const std::size_t start = boundary + c.from_boundary;
    ASSERT_LE(start + c.size, buffer.size());
    job::ReturnPagesToSystem(std::span<std::uint8_t>(buffer.data() + start, c.size));

    for (std::size_t i = 0; i < buffer.size(); ++i) {
      const std::uintptr_t at = base + i;
      const bool whole_page_inside = c.size > 0 && (at & ~(page - 1)) >= base + start &&
                                     (at & ~(page - 1)) + page <= base + start + c.size;
      if (!whole_page_inside) {
        ASSERT_EQ(buffer[i], 0xAB) << "byte " << i << " outside the whole pages changed";
      } else {
#ifdef __linux__
        ASSERT_EQ(buffer[i], 0) << "byte " << i << " of a page given back";
#else
        ASSERT_EQ(buffer[i], 0xAB);
#endif
      }
    }
  }
}

}  // namespace
