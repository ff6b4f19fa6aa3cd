// Reads the image database "sorelpdt.pdb" whole and checks it as the
// handheld needs it: the layout with its one uncounted end entry, unique
// IDs 0x34F300 + k, 824 records, one screen format for all, and every record
// either the missing-image marker or a picture that unpacks cleanly.
//
// Contract: reads only inside file, whatever it holds; every way it departs
// from the layout is a sentence in faults. The report borrows from file
// and must not outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/image_unpacker.h"
#include "handheld/pdb_reader.h"
#include "job/bytes.h"

namespace handheld {

inline constexpr std::size_t kImageCount = 824;

struct ImageRecordSummary {
  std::uint32_t file_offset = 0;
  std::size_t record_size = 0;
  bool located = false;
  bool missing = false;
  std::uint8_t kind = 0;
  int method = 0;
  int width = 0;  // pixels after scaling
  int rows = 0;
  std::size_t packed_size = 0;
  std::size_t unpacked_size = 0;
  std::string fault;  // the unpacker's, if any
};

struct ImageDatabaseReport {
  PdbFile pdb;
  std::vector<ImageRecordSummary> records;  // the counted ones
  std::vector<std::string> faults;          // everything wrong, one sentence each
};

ImageDatabaseReport CheckImageDatabase(job::ByteView file);

}  // namespace handheld
