// Helpers shared by the picture pipeline's tests: hex fixtures and a
// deterministic random source.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/pixel_kernel.h"
#include "job/bytes.h"
#include "tools/hex.h"
#include "tools/random.h"

namespace image_test {

using tools::Hex;
using tools::ToHex;
using Random = tools::Random;

// The vector kernels this processor can run, each to be held against the
// portable loops.
inline std::vector<image::detail::PixelKernel> VectorKernels() {
  std::vector<image::detail::PixelKernel> kernels;
  for (image::detail::PixelKernel k : {image::detail::PixelKernel::kAvx512}) {
    if (image::detail::Available(k)) kernels.push_back(k);
  }
  return kernels;
}

inline const char* KernelName(image::detail::PixelKernel kernel) {
  return kernel == image::detail::PixelKernel::kAvx512 ? "avx512" : "scalar";
}

// On an x86 processor with the AVX-512 kernel's features, the build must
// pick that kernel.
inline bool ProcessorHasAvx512Kernel() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

}  // namespace image_test
