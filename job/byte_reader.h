// Bounded little-endian reader over a borrowed buffer.
//
// Contract: never reads outside the buffer. A read that would run past the
// end returns 0 for the missing bytes, leaves the position at the end and
// marks the reader as overrun, so a walker can finish its current item and
// then report the truncation instead of inventing data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "job/bytes.h"

namespace job {

class ByteReader {
 public:
  explicit ByteReader(ByteView data, std::size_t position = 0)
      : data_(data), position_(position <= data.size() ? position : data.size()),
        overrun_(position > data.size()) {}

  std::size_t position() const { return position_; }
  std::size_t size() const { return data_.size(); }
  std::size_t remaining() const { return data_.size() - position_; }
  bool at_end() const { return position_ >= data_.size(); }
  // True once any read wanted bytes the buffer does not have.
  bool overrun() const { return overrun_; }
  ByteView data() const { return data_; }

  std::uint8_t PeekU8() const { return at_end() ? 0 : data_[position_]; }

  std::uint8_t ReadU8() {
    if (at_end()) {
      overrun_ = true;
      return 0;
    }
    return data_[position_++];
  }

  std::uint16_t ReadU16LE() {
    const std::uint16_t lo = ReadU8();
    const std::uint16_t hi = ReadU8();
    return static_cast<std::uint16_t>(lo | (hi << 8));
  }

  std::uint32_t ReadU32LE() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(ReadU8()) << (8 * i);
    return v;
  }

  // Moves on by n bytes, or to the end (marking the overrun) if fewer remain.
  void Skip(std::size_t n) {
    if (n > remaining()) {
      position_ = data_.size();
      overrun_ = true;
    } else {
      position_ += n;
    }
  }

  void Seek(std::size_t position) {
    if (position > data_.size()) {
      position_ = data_.size();
      overrun_ = true;
    } else {
      position_ = position;
    }
  }

 private:
  ByteView data_;
  std::size_t position_;
  bool overrun_;
};

// Little-endian loads at a fixed offset, for headers already known to be
// long enough; out-of-range bytes read as zero.
inline std::uint32_t LoadU32LE(ByteView data, std::size_t offset) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (offset + i < data.size()) v |= static_cast<std::uint32_t>(data[offset + i]) << (8 * i);
  }
  return v;
}

inline std::int32_t LoadI32LE(ByteView data, std::size_t offset) {
  return static_cast<std::int32_t>(LoadU32LE(data, offset));
}

// Big-endian loads, for the readers of the finished databases; bytes
// outside the buffer read as zero.
inline std::uint32_t LoadBE(ByteView data, std::size_t offset, std::size_t width) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < width; ++i) {
    v = (v << 8) | (offset + i < data.size() ? data[offset + i] : 0u);
  }
  return v;
}
inline std::uint32_t LoadU16BE(ByteView data, std::size_t offset) { return LoadBE(data, offset, 2); }
inline std::uint32_t LoadU24BE(ByteView data, std::size_t offset) { return LoadBE(data, offset, 3); }
inline std::uint32_t LoadU32BE(ByteView data, std::size_t offset) { return LoadBE(data, offset, 4); }

}  // namespace job
