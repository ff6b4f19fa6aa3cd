// Memory the process is done with, handed back to the system before it is
// freed.
#pragma once

#include <cstdint>
#include <span>

namespace job {

// Gives the system back the whole pages inside bytes, which the caller is
// done with but has not freed yet. Those pages read as zeros from then on;
// the bytes at either end that share a page with other data stay as they
// are. Where the system offers no such call, it does nothing.
void ReturnPagesToSystem(std::span<std::uint8_t> bytes);

}  // namespace job
