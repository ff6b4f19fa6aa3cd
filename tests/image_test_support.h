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
#include "tools/random.h"

namespace image_test {

// "C0 41 42" -> {0xC0, 0x41, 0x42}; spaces are ignored, "*N" after a byte
// or a bracketed group repeats it N times in all ("00*16", "[01 02 03]*4").
inline job::Bytes Hex(std::string_view text) {
  job::Bytes out;
  std::size_t i = 0;
  std::size_t last = 0;  // where the byte or group that "*N" repeats starts
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10; };
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
    } else if (c == '[') {
      const std::size_t close = text.find(']', i);
      const job::Bytes group = Hex(text.substr(i + 1, close - i - 1));
      last = out.size();
      out.insert(out.end(), group.begin(), group.end());
      i = close + 1;
    } else if (c == '*') {
      std::size_t n = 0;
      for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) n = n * 10 + (text[i] - '0');
      const job::Bytes unit(out.begin() + static_cast<std::ptrdiff_t>(last), out.end());
      for (std::size_t k = 1; k < n; ++k) out.insert(out.end(), unit.begin(), unit.end());
    } else {
      last = out.size();
      out.push_back(static_cast<std::uint8_t>(digit(c) * 16 + digit(text[i + 1])));
      i += 2;
    }
  }
  return out;
}

inline std::string ToHex(job::ByteView bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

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

// On an x86-64 processor with the AVX-512 kernel's features, the build must
// pick that kernel.
inline bool ProcessorHasAvx512Kernel() {
#if defined(__x86_64__) && defined(__GNUC__)
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

}  // namespace image_test
