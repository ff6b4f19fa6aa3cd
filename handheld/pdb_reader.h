// Reads a Palm OS record database as the device would: the 78-byte header,
// the record list, the 2-byte gap, the records and the 4-byte trailer.
//
// Contract: never reads outside the given buffer. Any buffer gives a
// result; what does not fit the layout is listed in faults (one sentence
// each) and the records that cannot be located come back empty with
// located = false, so a caller can go on checking the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "job/bytes.h"

namespace handheld {

inline constexpr std::size_t kPdbHeaderSize = 78;
inline constexpr std::size_t kPdbEntrySize = 8;
inline constexpr std::size_t kPdbGapSize = 2;
inline constexpr std::size_t kPdbTrailerSize = 4;

struct PdbHeader {
  std::string name;        // the name field up to its first zero byte
  bool name_terminated = false;  // a zero byte ends the name within the 32-byte field
  bool name_padding_zero = false;  // every byte after the terminator is zero
  std::uint16_t attributes = 0;
  std::uint16_t version = 0;
  std::uint32_t creation_date = 0;
  std::uint32_t modification_date = 0;
  std::uint32_t last_backup_date = 0;
  std::uint32_t modification_number = 0;
  std::uint32_t app_info_id = 0;
  std::uint32_t sort_info_id = 0;
  std::string type;     // four bytes as they stand
  std::string creator;
  std::uint32_t unique_id_seed = 0;
  std::uint32_t next_record_list_id = 0;
  std::uint16_t num_records = 0;
};

struct PdbEntry {
  std::uint32_t file_offset = 0;
  std::uint8_t attributes = 0;
  std::uint32_t unique_id = 0;  // 24 bits
};

struct PdbRecord {
  std::uint32_t file_offset = 0;
  // Entry i's record runs from its offset to the next entry's offset; the
  // last entry's runs to the trailer. Empty when it cannot be located.
  job::ByteView bytes;
  bool located = false;
};

struct PdbFile {
  bool header_complete = false;
  PdbHeader header;
  std::vector<PdbEntry> entries;  // the entries that lie inside the file
  std::vector<PdbRecord> records;  // always one per entry read
  std::size_t data_start = 0;  // where the gap ends: 78 + 8 x entries + 2
  std::vector<std::string> faults;
};

// Which of the two databases a file claims to be, by type and creator.
enum class DatabaseKind { kUnknown, kImage, kScenario };
DatabaseKind IdentifyDatabase(job::ByteView file);

// Parses file with numRecords + uncounted_entries entries in its record
// list: the image database writes one entry more than it counts (the end
// of its data), the scenario database counts all it writes (0 here).
PdbFile ReadPdb(job::ByteView file, std::size_t uncounted_entries);

}  // namespace handheld
