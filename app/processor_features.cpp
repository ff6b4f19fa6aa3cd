#include "app/processor_features.h"

#include <cpuid.h>

namespace app {

ProcessorFeatures QueryProcessorFeatures() {
  ProcessorFeatures features;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // On a 32-bit build this also checks that the instruction exists at all
  // (bit 21 of the flags register can be toggled); 0 means it does not.
  if (__get_cpuid_max(0, nullptr) < 1) return features;
  __cpuid(1, eax, ebx, ecx, edx);
  if ((edx & (1u << 23)) == 0) return features;
  features.mmx = true;
  features.sse = (edx & (1u << 25)) != 0;
  // Leaf 0x80000001 must itself be among the extended leaves: a processor
  // whose highest extended leaf is 0x80000000 answers it with unrelated data.
  if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000001u) return features;
  __cpuid(0x80000001u, eax, ebx, ecx, edx);
  features.amd_3dnow = (edx & (1u << 31)) != 0;
  return features;
}

}  // namespace app
