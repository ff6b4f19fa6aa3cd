#include "job/palm_database.h"

#include <algorithm>
#include <vector>

#include "job/byte_writer.h"
#include "job/file_access.h"

namespace job {
namespace {

void AppendFixedText(Bytes& out, std::string_view text, std::size_t field_size) {
  for (std::size_t i = 0; i < field_size; ++i) {
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  }
}

}  // namespace

Bytes EncodeDatabasePrologue(const DatabaseTemplate& tmpl, std::uint16_t num_records,
                             std::span<const RecordEntry> entries) {
  Bytes out;
  out.reserve(kHeaderSize + kEntrySize * entries.size() + kGapSize);
  AppendFixedText(out, tmpl.name.substr(0, 31), 32);
  AppendU16BE(out, 0);  // attributes
  AppendU16BE(out, 0);  // version
  AppendU32BE(out, kDatabaseDate);  // creationDate
  AppendU32BE(out, kDatabaseDate);  // modificationDate
  AppendU32BE(out, 0);  // lastBackupDate
  AppendU32BE(out, 0);  // modificationNumber
  AppendU32BE(out, 0);  // appInfoID
  AppendU32BE(out, 0);  // sortInfoID
  AppendFixedText(out, tmpl.type, 4);
  AppendFixedText(out, tmpl.creator, 4);
  AppendU32BE(out, 0);  // uniqueIDSeed
  AppendU32BE(out, 0);  // nextRecordListID
  AppendU16BE(out, num_records);

  const auto data_start = static_cast<std::uint32_t>(kHeaderSize + kEntrySize * entries.size() + kGapSize);
  for (const RecordEntry& e : entries) {
    AppendU32BE(out, data_start + e.offset);
    AppendU8(out, 0);  // attributes
    AppendU24BE(out, e.unique_id);
  }
  AppendU16BE(out, 0);  // gap
  return out;
}

bool WritePalmDatabase(const std::filesystem::path& path, const DatabaseTemplate& tmpl,
                       std::uint16_t num_records, std::span<const RecordEntry> entries,
                       std::initializer_list<ByteView> data_parts) {
  const Bytes prologue = EncodeDatabasePrologue(tmpl, num_records, entries);
  static constexpr std::uint8_t kTrailer[kTrailerSize] = {0, 0, 0, 0};
  std::vector<ByteView> parts;
  parts.reserve(data_parts.size() + 2);
  parts.push_back(prologue);
  parts.insert(parts.end(), data_parts.begin(), data_parts.end());
  parts.push_back(ByteView(kTrailer));
  return WriteFileReplacing(path, parts);
}

}  // namespace job
