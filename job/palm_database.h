// The Palm OS record database layout both outputs share: a 78-byte header,
// the record list, a 2-byte gap, the records back to back, a 4-byte trailer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string_view>

#include "job/bytes.h"
#include "job/file_access.h"

namespace job {

struct DatabaseTemplate {
  std::string_view name;  // up to 31 bytes; the 32-byte field is zero padded
  std::string_view type;  // four ASCII characters
  std::string_view creator;
};

inline constexpr DatabaseTemplate kImageDatabaseTemplate{"PalmSorel pdt File", "aC18", "Sorl"};
inline constexpr DatabaseTemplate kScenarioDatabaseTemplate{"PalmSorel seen File", "aSNX", "Sorl"};

// Unique-ID bases: image records and first scenario records, second
// (split) scenario records, text records.
inline constexpr std::uint32_t kUniqueIdFirstRecords = 0x34F300;
inline constexpr std::uint32_t kUniqueIdSecondRecords = 0x34F400;
inline constexpr std::uint32_t kUniqueIdTextRecords = 0x34F500;

// Both dates are a fixed value, not the time of conversion.
inline constexpr std::uint32_t kDatabaseDate = 0xAF000000;

inline constexpr std::size_t kHeaderSize = 78;
inline constexpr std::size_t kEntrySize = 8;
inline constexpr std::size_t kGapSize = 2;
inline constexpr std::size_t kTrailerSize = 4;

// The largest record the device's memory manager will hand out.
inline constexpr std::size_t kMaxRecordSize = 65505;

struct RecordEntry {
  std::uint32_t offset;     // relative to the start of the record data
  std::uint32_t unique_id;  // 24 bits
};

// Header, record list and gap. Every entry's offset is turned into a file
// offset by adding the data start 78 + 8 x entries + 2. num_records is what
// the header counts, which may leave the list's last entry uncounted.
Bytes EncodeDatabasePrologue(const DatabaseTemplate& tmpl, std::uint16_t num_records,
                             std::span<const RecordEntry> entries);

// Streams a database to its file as its records come: room for the
// prologue first, then the record data, and at the end the trailer and the
// prologue itself, once the record list is known. The file is put in place
// by Finish only; until then an earlier database stays as it was, and one
// never finished is removed.
class PalmDatabaseWriter {
 public:
  // entry_count: the entries the record list will hold.
  PalmDatabaseWriter(const std::filesystem::path& path, std::size_t entry_count);

  // Appends record data; offsets in the record list count from its start.
  void Append(ByteView data);
  std::uint64_t data_size() const { return data_size_; }

  // entries.size() must be the entry count given at the start. False when
  // anything could not be written.
  bool Finish(const DatabaseTemplate& tmpl, std::uint16_t num_records, std::span<const RecordEntry> entries);

 private:
  ReplacingFile file_;
  std::size_t entry_count_;
  std::uint64_t data_size_ = 0;
};

// Writes prologue, data parts and trailer in one go.
bool WritePalmDatabase(const std::filesystem::path& path, const DatabaseTemplate& tmpl,
                       std::uint16_t num_records, std::span<const RecordEntry> entries,
                       std::initializer_list<ByteView> data_parts);

}  // namespace job
