// How the command line's process takes memory from the system and hands it back.
#pragma once

namespace cli {

// From now on, memory the process frees stays with it for its next
// allocation, instead of being unmapped as soon as a large block is freed;
// the system takes it all back when the process ends. Each thread's heap
// also grows in large steps rather than block by block. Call it first in
// main, before any thread starts. Where the C library offers no such
// setting, it does nothing.
void KeepFreedMemoryInProcess();

}  // namespace cli
