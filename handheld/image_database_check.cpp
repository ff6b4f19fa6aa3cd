/*
 * Parses the database once, then gathers faults in two passes: the container's header and entry
 * IDs first, each picture after that. Every counted record is unpacked just to test it; only sizes
 * and header fields go into its summary, and the pixels are dropped. A fault does not stop the
 * walk, except an incomplete header, after which nothing else can be judged.
 */
#include "handheld/image_database_check.h"
#include "handheld/fault_text.h"

#include <cstdio>

#include "handheld/database_header_check.h"
#include "handheld/pixel_colours.h"

namespace handheld {
namespace {

// Takes the high four bits of the kind byte, with the packing method already masked off, so 0x92
// arrives here as 0x90.
bool IsWrittenFormat(std::uint8_t format) {
  return format == 0x00 || format == 0x10 || format == 0x80 || format == 0x90;
}

}  // namespace

ImageDatabaseReport CheckImageDatabase(job::ByteView file) {
  ImageDatabaseReport report;
  report.pdb = ReadPdb(file, 1);
  const PdbFile& pdb = report.pdb;
  report.faults = pdb.faults;
  if (!pdb.header_complete) return report;
  CheckHeaderAndEntries(pdb, kImageDatabaseIdentity, report.faults);

  const std::size_t n = pdb.header.num_records;
  if (n != kImageCount) {
    report.faults.push_back(Format("the header counts %llu records, the image name table has %llu", n, kImageCount));
  }
  for (std::size_t k = 0; k < pdb.entries.size(); ++k) {
    const std::uint32_t expected = kFirstRecordIds + static_cast<std::uint32_t>(k);
    if (pdb.entries[k].unique_id != expected) {
      report.faults.push_back(Format("entry %llu has the unique ID 0x%06llX, not 0x%06llX", k,
                                     pdb.entries[k].unique_id, expected));
    }
  }
  // -1 means no picture header has been read yet; a real format is 0 to 0xF0 and cannot collide
  // with it.
  int first_format = -1;
  // The smaller count keeps the index inside records when the header promises more than were
  // found, and leaves out entries past the header's count.
  const std::size_t counted = n < pdb.records.size() ? n : pdb.records.size();
  for (std::size_t k = 0; k < counted; ++k) {
    const PdbRecord& rec = pdb.records[k];
    ImageRecordSummary s;
    s.file_offset = rec.file_offset;
    s.record_size = rec.bytes.size();
    s.located = rec.located;
    if (!rec.located) {
      report.records.push_back(s);
      continue;  // the layout faults already say why
    }
    const ImageRecord image = UnpackImageRecord(rec.bytes);
    s.missing = image.missing;
    s.kind = image.kind;
    s.method = image.method;
    s.width = PixelWidth(image);
    s.rows = image.rows;
    s.packed_size = image.packed_size;
    s.unpacked_size = image.pixels.size();
    s.fault = image.fault;
    if (!image.missing) {
      if (!image.fault.empty()) {
        report.faults.push_back(Format("record %llu: ", k) + image.fault);
      }
      // Without a readable header the format is a default or the high bits of FF, and comparing it
      // would add a false fault or set a wrong reference for later pictures. The unpacker's own
      // fault is already recorded.
      const bool header_read = rec.bytes.size() >= 3 && image.kind != 0xFF;
      if (!header_read) {
        report.records.push_back(s);
        continue;
      }
      if (!IsWrittenFormat(image.format)) {
        report.faults.push_back(Format("record %llu has the kind byte 0x%02llX, which names no screen the converter writes",
                                       k, image.kind));
      }
      // One conversion writes one screen format; the packing method may vary.
      if (first_format < 0) {
        first_format = image.format;
      } else if (image.format != first_format) {
        report.faults.push_back(Format("record %llu is packed for format 0x%02llX, the first picture for 0x%02llX",
                                       k, image.format, static_cast<unsigned long long>(first_format)));
      }
    }
    // Each path through the loop adds exactly one summary, so a summary's index is its record
    // number.
    report.records.push_back(s);
  }
  return report;
}

}  // namespace handheld
