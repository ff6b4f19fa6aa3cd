/*
 * Turns the raw bytes of a record database into a PdbFile, working from front to back. ReadPdb
 * copies the header fields, works out from the record count where the list and the data must lie,
 * and reads the entries that fit. It then judges the offsets against those bounds and cuts the
 * records out between neighbouring offsets. Problems go into faults as they turn up, and parsing
 * stops early only when the header or the record list is cut short. IdentifyDatabase works
 * separately, from the type and creator fields alone.
 */
#include "handheld/pdb_reader.h"
#include "handheld/fault_text.h"

#include <cstdio>
#include <string_view>

#include "job/byte_reader.h"

namespace handheld {
namespace {

// Stops at the end of the file, so the text can be shorter than size; zero bytes inside the field
// are kept.
std::string FixedText(job::ByteView file, std::size_t offset, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size && offset + i < file.size(); ++i) {
    text.push_back(static_cast<char>(file[offset + i]));
  }
  return text;
}

// Needs at least 78 bytes, which ReadPdb checks before the call; the name loops index the file
// with no bound of their own.
PdbHeader ReadHeader(job::ByteView file) {
  PdbHeader h;
  std::size_t end = 0;
  while (end < 32 && file[end] != 0) ++end;
  h.name = FixedText(file, 0, end);
  h.name_terminated = end < 32;
  h.name_padding_zero = true;
  // Starts at the terminator itself. A name that fills all 32 bytes leaves nothing to test, so
  // this flag stays true and name_terminated is what tells.
  for (std::size_t i = end; i < 32; ++i) h.name_padding_zero &= file[i] == 0;
  h.attributes = static_cast<std::uint16_t>(job::LoadU16BE(file, 32));
  h.version = static_cast<std::uint16_t>(job::LoadU16BE(file, 34));
  h.creation_date = job::LoadU32BE(file, 36);
  h.modification_date = job::LoadU32BE(file, 40);
  h.last_backup_date = job::LoadU32BE(file, 44);
  h.modification_number = job::LoadU32BE(file, 48);
  h.app_info_id = job::LoadU32BE(file, 52);
  h.sort_info_id = job::LoadU32BE(file, 56);
  h.type = FixedText(file, 60, 4);
  h.creator = FixedText(file, 64, 4);
  h.unique_id_seed = job::LoadU32BE(file, 68);
  h.next_record_list_id = job::LoadU32BE(file, 72);
  h.num_records = static_cast<std::uint16_t>(job::LoadU16BE(file, 76));
  return h;
}

}  // namespace

DatabaseKind IdentifyDatabase(job::ByteView file) {
  if (file.size() < kPdbHeaderSize) return DatabaseKind::kUnknown;
  const std::string type = FixedText(file, 60, 4);
  const std::string creator = FixedText(file, 64, 4);
  if (creator != "Sorl") return DatabaseKind::kUnknown;
  if (type == "aC18") return DatabaseKind::kImage;
  if (type == "aSNX") return DatabaseKind::kScenario;
  return DatabaseKind::kUnknown;
}

PdbFile ReadPdb(job::ByteView file, std::size_t uncounted_entries) {
  PdbFile pdb;
  if (file.size() < kPdbHeaderSize) {
    pdb.faults.push_back(Format("the file has %llu bytes, fewer than the 78 of a database header",
                                file.size()));
    return pdb;
  }
  pdb.header_complete = true;
  pdb.header = ReadHeader(file);

  // With 3 counted records and 1 uncounted entry, wanted is 4, the list ends at 78 + 32 = 110 and
  // the data starts at 112.
  const std::size_t wanted = pdb.header.num_records + uncounted_entries;
  const std::size_t list_end = kPdbHeaderSize + kPdbEntrySize * wanted;
  pdb.data_start = list_end + kPdbGapSize;
  if (pdb.data_start + kPdbTrailerSize > file.size()) {
    pdb.faults.push_back(Format(
        "the record list of %llu entries, its gap and the trailer need %llu bytes, the file has %llu",
        wanted, pdb.data_start + kPdbTrailerSize, file.size()));
  }
  // The division drops a partly present entry: a file of 100 bytes has 22 after the header, room
  // for 2 whole entries.
  const std::size_t fitting =
      file.size() >= kPdbHeaderSize ? (file.size() - kPdbHeaderSize) / kPdbEntrySize : 0;
  const std::size_t count = wanted < fitting ? wanted : fitting;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kPdbHeaderSize + kPdbEntrySize * i;
    PdbEntry e;
    e.file_offset = job::LoadU32BE(file, at);
    e.attributes = file[at + 4];
    e.unique_id = job::LoadU24BE(file, at + 5);
    pdb.entries.push_back(e);
  }
  // One record per entry in every case; those not located stay empty.
  pdb.records.resize(pdb.entries.size());
  for (std::size_t i = 0; i < pdb.entries.size(); ++i) pdb.records[i].file_offset = pdb.entries[i].file_offset;
  // The list itself runs past the end of the file here, so list_end is out of range for the gap
  // test below and no record data exists.
  if (count < wanted) return pdb;

  if (pdb.data_start <= file.size() &&
      (file[list_end] != 0 || file[list_end + 1] != 0)) {
    pdb.faults.push_back(Format("the 2-byte gap after the record list holds %02llX %02llX, not zeros",
                                file[list_end], file[list_end + 1]));
  }
  const bool has_trailer = pdb.data_start + kPdbTrailerSize <= file.size();
  // Without room for a trailer the data is taken to run to the end of the file, so records before
  // the cut can still be located.
  const std::size_t data_end = has_trailer ? file.size() - kPdbTrailerSize : file.size();
  if (has_trailer) {
    bool zero = true;
    for (std::size_t i = data_end; i < file.size(); ++i) zero &= file[i] == 0;
    if (!zero) pdb.faults.push_back("the file does not end with the 4 zero bytes of the trailer");
  }

  // Records that start past the end come in runs when a file is cut
  // short; one line per run keeps the report readable.
  std::size_t past_end_first = 0;
  std::size_t past_end_count = 0;
  auto flush_past_end = [&] {
    if (past_end_count == 1) {
      pdb.faults.push_back(Format("record %llu starts past the end of the record data (%llu)",
                                  past_end_first, data_end));
    } else if (past_end_count > 1) {
      pdb.faults.push_back(Format("records %llu to %llu start past the end of the record data (%llu)",
                                  past_end_first, past_end_first + past_end_count - 1, data_end));
    }
    past_end_count = 0;
  };

  for (std::size_t i = 0; i < pdb.entries.size(); ++i) {
    const std::uint32_t offset = pdb.entries[i].file_offset;
    // An offset equal to data_end passes, since an end entry points exactly there.
    if (offset > data_end) {
      if (past_end_count == 0) past_end_first = i;
      ++past_end_count;
      continue;
    }
    flush_past_end();
    // Order is compared only with a predecessor that does not itself lie past the end; otherwise
    // the entry after a bad one would be blamed for it.
    if (offset < pdb.data_start) {
      pdb.faults.push_back(Format("record %llu starts at %llu, inside the header and record list (data starts at %llu)",
                                  i, offset, pdb.data_start));
    } else if (i > 0 && offset < pdb.entries[i - 1].file_offset &&
               pdb.entries[i - 1].file_offset <= data_end) {
      pdb.faults.push_back(Format("record %llu starts at %llu, before record %llu",
                                  i, offset, i - 1));
    }
  }
  flush_past_end();

  if (!pdb.entries.empty()) {
    if (pdb.entries.front().file_offset != pdb.data_start) {
      pdb.faults.push_back(Format("the first record starts at %llu, not where the record data begins (%llu)",
                                  pdb.entries.front().file_offset, pdb.data_start));
    }
    if (has_trailer && pdb.entries.back().file_offset != data_end) {
      pdb.faults.push_back(Format("the last entry points at %llu, not at the trailer (%llu)",
                                  pdb.entries.back().file_offset, data_end));
    }
  }

  for (std::size_t i = 0; i < pdb.entries.size(); ++i) {
    const std::size_t begin = pdb.entries[i].file_offset;
    const std::size_t end = i + 1 < pdb.entries.size() ? pdb.entries[i + 1].file_offset : data_end;
    PdbRecord& r = pdb.records[i];
    // One wrong offset can cost two records, its own and the one before, whose end it sets. Equal
    // bounds give a located record of no bytes: with offsets 112 and 150 and a data_end of 150,
    // record 0 has 38 bytes and record 1 none.
    if (begin >= pdb.data_start && begin <= end && end <= data_end) {
      r.bytes = file.subspan(begin, end - begin);
      r.located = true;
    }
  }
  return pdb;
}

}  // namespace handheld
