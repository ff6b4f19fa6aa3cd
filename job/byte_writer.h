// Big-endian writers: every integer written into either database is
// big-endian, whatever the machine doing the conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "job/bytes.h"

namespace job {

// Keeps only the low eight bits of v, so 0x1FF is appended as 0xFF; the wider appenders cut an
// oversized value down to their own width in the same silent way.
inline void AppendU8(Bytes& out, std::uint32_t v) { out.push_back(static_cast<std::uint8_t>(v)); }

inline void AppendU16BE(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// The top byte of v is dropped: 0x01020304 is appended as 02 03 04.
inline void AppendU24BE(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Shifting the value, rather than copying its memory, is what fixes the byte order.
inline void AppendU32BE(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// In-place stores for back-patching a field already reserved in out.
inline void StoreU16BE(Bytes& out, std::size_t at, std::uint32_t v) {
  // Indexing never grows out, so both bytes must already exist, at + 1 included.
  out[at] = static_cast<std::uint8_t>(v >> 8);
  out[at + 1] = static_cast<std::uint8_t>(v);
}

inline void StoreU24BE(Bytes& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v >> 16);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  out[at + 2] = static_cast<std::uint8_t>(v);
}

// Overwrites four existing bytes and leaves the size alone, so offsets noted earlier still hold.
inline void StoreU32BE(Bytes& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v >> 24);
  out[at + 1] = static_cast<std::uint8_t>(v >> 16);
  out[at + 2] = static_cast<std::uint8_t>(v >> 8);
  out[at + 3] = static_cast<std::uint8_t>(v);
}

}  // namespace job
