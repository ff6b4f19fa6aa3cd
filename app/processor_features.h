// What the processor offers, shown in the About box and nowhere else.
#pragma once

namespace app {

struct ProcessorFeatures {
  bool mmx = false;
  bool amd_3dnow = false;
  bool sse = false;
};

// SSE and 3DNow! count only on a processor with MMX: both extend its
// register set, and the About box reports them as MMX extensions.
ProcessorFeatures QueryProcessorFeatures();

}  // namespace app
