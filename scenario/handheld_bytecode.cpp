/*
 * Appends or overwrites the fixed-width and variable-length fields of the bytecode, and derives
 * the split marker and the music number from the bytes given.
 */
#include "scenario/handheld_bytecode.h"

#include "job/byte_writer.h"

namespace scenario {

void WriteValue(job::Bytes& out, std::uint32_t v) {
  v = HandheldValueOf(v);
  // The clamp above keeps v >> 12 within six bits, so the lead byte is at most 0x7F. For example,
  // 0x1234 gives 41 48 34.
  if (v > 0xFFF) job::AppendU8(out, 0x40 + (v >> 12));
  if (v > 0x3F) job::AppendU8(out, 0x40 + ((v >> 6) & 0x3F));
  job::AppendU8(out, v & 0x3F);
}

void WriteW16(job::Bytes& out, std::uint32_t v) { job::AppendU16BE(out, v & 0xFFFF); }

void WriteP24(job::Bytes& out, std::uint32_t text_position) { job::AppendU24BE(out, text_position & 0xFFFFFF); }

void WriteJ24(job::Bytes& out, std::uint32_t rewritten_offset) {
  job::AppendU24BE(out, rewritten_offset & 0xFFFFFF);
}

void StoreW16(job::Bytes& out, std::size_t at, std::uint32_t v) { job::StoreU16BE(out, at, v & 0xFFFF); }

void StoreP24(job::Bytes& out, std::size_t at, std::uint32_t text_position) {
  job::StoreU24BE(out, at, text_position & 0xFFFFFF);
}

void StoreJ24(job::Bytes& out, std::size_t at, std::uint32_t rewritten_offset) {
  job::StoreU24BE(out, at, rewritten_offset & 0xFFFFFF);
}

void AppendSplitMarker(job::Bytes& out, std::size_t start) {
  if ((out.size() - start) % 2 != 0) out.push_back(0);
  // The 4 counts the marker itself: 5 bytes since start are padded to 6, and the marker then holds
  // 10.
  job::AppendU32BE(out, static_cast<std::uint32_t>(out.size() - start + 4));
}

std::uint8_t MusicNumber(job::ByteView name) {
  std::uint8_t n = 0;
  for (std::uint8_t b : name) {
    if (b == 0) break;
    // A non-digit resets the number, so only digits at the end of the name count.
    n = (b >= '0' && b <= '9') ? static_cast<std::uint8_t>(n * 10 + (b - '0')) : 0;
  }
  return n;
}

}  // namespace scenario
