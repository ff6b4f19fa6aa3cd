// The low n bits of a 64-bit lane mask, for the vector kernels' loads and
// stores at the end of a row or of the data. Written out rather than with
// BMI2's bzhi, which has no 64-bit form on 32-bit x86: the kernels build
// for both, and the mask is made once per edge, not per lane.
#pragma once

#include <cstdint>

namespace image::detail {

constexpr std::uint64_t LowBits(unsigned n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

}  // namespace image::detail
