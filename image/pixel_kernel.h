// The code the picture scaler and pixel converter run on: which vector
// kernels this build carries, and which of them the processor can execute.
// The kernels are compiled for x86 (64- and 32-bit) only, in functions of
// their own target, so the rest of the program still runs on any x86
// processor; other builds use the portable loops.
#pragma once

#if (defined(__x86_64__) || defined(_M_X64) || defined(__i386__)) && defined(__GNUC__)
#define TIDEMARK_PIXEL_AVX512 1
#endif

namespace image::detail {

// Every kernel gives the same bytes as the portable loops.
enum class PixelKernel {
  kScalar,  // portable loops, also the reference for the others
  kAvx512,  // AVX-512 (F, BW, VL, VBMI) and BMI2, when the processor has them
};

inline bool Available(PixelKernel kernel) {
  switch (kernel) {
    case PixelKernel::kScalar:
      return true;
    case PixelKernel::kAvx512: {
#ifdef TIDEMARK_PIXEL_AVX512
      // Byte permutes (VBMI) and masked byte and word operations (BW, VL)
      // carry the kernels; BMI2's bzhi makes their edge masks.
      static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
                                    __builtin_cpu_supports("bmi2");
      return available;
#else
      return false;
#endif
    }
  }
  return false;
}

// The kernel ScaleImage and ConvertPixels use: the widest available.
inline PixelKernel FastestPixelKernel() {
  return Available(PixelKernel::kAvx512) ? PixelKernel::kAvx512 : PixelKernel::kScalar;
}

}  // namespace image::detail

// The target of the kernels' functions, for GCC and clang alike.
#if defined(TIDEMARK_PIXEL_AVX512) && defined(__clang__)
#define TIDEMARK_PIXEL_AVX512_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw,avx512vl,avx512vbmi,bmi2\"))), apply_to = function)")
#define TIDEMARK_PIXEL_AVX512_END _Pragma("clang attribute pop")
#elif defined(TIDEMARK_PIXEL_AVX512)
#define TIDEMARK_PIXEL_AVX512_BEGIN \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw,avx512vl,avx512vbmi,bmi2\")")
#define TIDEMARK_PIXEL_AVX512_END _Pragma("GCC pop_options")
#endif
