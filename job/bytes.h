// Byte buffers as the whole conversion passes them around: owned buffers
// are vectors, borrowed ones spans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace job {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

}  // namespace job
