// Field encodings of the handheld scenario bytecode.
//
// H: a value in 6-bit groups, most significant first, 1 to 3 bytes; every
// byte but the last has bit 6 set, so the reader stops at the first byte
// with bit 6 clear. W16, P24, J24: big-endian 16- and 24-bit fields (image
// numbers and scenario record indices, text positions, jump offsets).
#pragma once

#include <cstddef>
#include <cstdint>

#include "job/bytes.h"

namespace scenario {

// The largest value three 6-bit groups hold.
inline constexpr std::uint32_t kMaxHandheldValue = 0x3FFFF;

// A value beyond kMaxHandheldValue has no encoding; it is written as
// kMaxHandheldValue, so a flag number or a count stays as large as the
// handheld can express instead of wrapping to a small one. Callers warn.
inline constexpr std::uint32_t HandheldValueOf(std::uint32_t v) {
  return v > kMaxHandheldValue ? kMaxHandheldValue : v;
}

// Bytes WriteValue writes for v: 1 up to 0x3F, 2 up to 0xFFF, else 3.
inline constexpr std::size_t EncodedValueSize(std::uint32_t v) {
  return v <= 0x3F ? 1 : (v <= 0xFFF ? 2 : 3);
}

// Appends the H encoding of v (of HandheldValueOf(v)), flag bit 0.
void WriteValue(job::Bytes& out, std::uint32_t v);

// W16, P24, J24: the low 16 or 24 bits, high byte first.
void WriteW16(job::Bytes& out, std::uint32_t v);
void WriteP24(job::Bytes& out, std::uint32_t text_position);
void WriteJ24(job::Bytes& out, std::uint32_t rewritten_offset);
// The same over the field's bytes at `at`, written before as a placeholder.
void StoreW16(job::Bytes& out, std::size_t at, std::uint32_t v);
void StoreP24(job::Bytes& out, std::size_t at, std::uint32_t text_position);
void StoreJ24(job::Bytes& out, std::size_t at, std::uint32_t rewritten_offset);

// The split marker of a file split in two records, appended where the
// second record begins: a pad byte if the bytecode so far (from start in
// out) has an odd length, then the 4-byte big-endian offset of the byte
// after the marker.
void AppendSplitMarker(job::Bytes& out, std::size_t start);

// The track number of a background music name: its last run of decimal
// digits, modulo 256, 0 when the name has none (BGM01 -> 1, 1a2 -> 2,
// 300 -> 44).
std::uint8_t MusicNumber(job::ByteView name);

}  // namespace scenario
