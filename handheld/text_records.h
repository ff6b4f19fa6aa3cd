// The pooled message texts of the scenario database, found by text
// position: text record index x 65,536 + offset within the record. Record
// 0 opens with two zero bytes; every text ends with a zero byte; a record
// may end with one zero byte that makes it even.
//
// Contract: reads only the given record bytes. Any input gives a result;
// what breaks the layout is listed in faults, and texts are still
// collected from every record as far as they can be told apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "job/bytes.h"

namespace handheld {

// A record is closed once its fill passes 0x8000, after a text of at most
// 255 bytes and its zero byte.
inline constexpr std::size_t kRecordFillLimit = 0x8000;
inline constexpr std::size_t kMaxTextRecordSize = kRecordFillLimit + 256;
inline constexpr std::size_t kMaxTextBytes = 255;
// A text position keeps the record index in one byte.
inline constexpr std::size_t kMaxTextRecords = 256;

struct PooledText {
  std::uint32_t position = 0;
  job::ByteView bytes;  // without its zero byte
};

struct TextRecords {
  std::vector<PooledText> texts;  // in position order
  std::vector<std::string> faults;

  // The text that starts at position, or nullptr.
  const PooledText* Find(std::uint32_t position) const;
};

TextRecords ReadTextRecords(std::span<const job::ByteView> records);

}  // namespace handheld
