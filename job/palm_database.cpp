/*
 * Builds the big-endian prologue of a record database and streams the whole database to its file.
 * The writer first fills the prologue's place with zeros, so that record data can be appended
 * behind it straight away. Finish then adds the trailer after the last data, writes the real
 * prologue over the zeros and commits. WritePalmDatabase runs the same sequence for callers that
 * already hold all their data.
 */
#include "job/palm_database.h"

#include <algorithm>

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
  // Cutting at 31 bytes leaves at least one zero in the 32-byte field, so the name stays
  // terminated.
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

  // With three entries the data starts at 78 + 24 + 2 = 104, so an entry of offset 10 is listed at
  // 114.
  const auto data_start = static_cast<std::uint32_t>(kHeaderSize + kEntrySize * entries.size() + kGapSize);
  for (const RecordEntry& e : entries) {
    AppendU32BE(out, data_start + e.offset);
    AppendU8(out, 0);  // attributes
    AppendU24BE(out, e.unique_id);
  }
  AppendU16BE(out, 0);  // gap
  return out;
}

PalmDatabaseWriter::PalmDatabaseWriter(const std::filesystem::path& path, std::size_t entry_count)
    : file_(path), entry_count_(entry_count) {
  // The prologue's room, overwritten by Finish.
  const Bytes room(kHeaderSize + kEntrySize * entry_count + kGapSize, 0);
  file_.Write(room);
}

void PalmDatabaseWriter::Append(ByteView data) {
  file_.Write(data);
  data_size_ += data.size();
}

bool PalmDatabaseWriter::Finish(const DatabaseTemplate& tmpl, std::uint16_t num_records,
                                std::span<const RecordEntry> entries) {
  // Another count would make the prologue longer or shorter than the room kept for it, overwriting
  // the first record or shifting the offsets off the data; nothing is committed then.
  if (entries.size() != entry_count_) return false;
  static constexpr std::uint8_t kTrailer[kTrailerSize] = {0, 0, 0, 0};
  file_.Write(ByteView(kTrailer));
  file_.WriteAt(0, EncodeDatabasePrologue(tmpl, num_records, entries));
  return file_.Commit();
}

bool WritePalmDatabase(const std::filesystem::path& path, const DatabaseTemplate& tmpl,
                       std::uint16_t num_records, std::span<const RecordEntry> entries,
                       std::initializer_list<ByteView> data_parts) {
  PalmDatabaseWriter writer(path, entries.size());
  for (ByteView part : data_parts) writer.Append(part);
  return writer.Finish(tmpl, num_records, entries);
}

}  // namespace job
