// Unpacks one record of the image database into its pixel bytes, the way
// the handheld reads it: a 3-byte header (kind byte, row words, height)
// and a body packed by the method in the kind byte's low four bits
// (0 stored, 1 run-length, 2 window-match).
//
// Contract: never reads outside the record and never writes more than
// kMaxUnpackedBytes. Any record gives a result: a malformed one comes back
// with a one-sentence fault and the pixels decoded up to the fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "job/bytes.h"

namespace handheld {

// Far above the largest picture the converter writes (400 x 300 bytes).
inline constexpr std::size_t kMaxUnpackedBytes = 1 << 20;

// Distance of match candidate 0-255 of the window-match method; the row
// distances double when bit 7 of the kind byte (the 320-pixel screen) is set.
std::uint32_t MatchDistance(int candidate, bool wide_screen);

struct ImageRecord {
  bool missing = false;  // the record is the 4-byte marker FF FF FF FF
  std::uint8_t kind = 0;
  int method = 0;          // kind & 0x0F
  std::uint8_t format = 0;  // kind & 0xF0: screen and colour depth
  int row_words = 0;        // header byte 1
  int height_byte = 0;      // header byte 2: the row count's low 8 bits
  int bytes_per_row = 0;    // row_words x 2
  int rows = 0;             // rows actually unpacked (can exceed 255)
  std::size_t packed_size = 0;  // body bytes that the codes used
  job::Bytes pixels;            // bytes_per_row x rows when fault is empty
  std::string fault;            // empty: the record is sound
};

ImageRecord UnpackImageRecord(job::ByteView record);

}  // namespace handheld
