/*
 * Compares a parsed database with the values fixed for its kind and appends a sentence to the
 * caller's list for each mismatch. No finding stops the later checks, so one pass gathers header,
 * entry and record faults together. Nothing is returned: a list that has not grown means that no
 * rule was broken.
 */
#include "handheld/database_header_check.h"
#include "handheld/fault_text.h"

#include <cstdio>

#include "job/palm_database.h"  // the device's record size limit only

namespace handheld {
namespace {

void ExpectField(std::vector<std::string>& faults, const char* field, std::uint32_t value,
                 std::uint32_t expected) {
  if (value == expected) return;
  char text[160];
  std::snprintf(text, sizeof text, "the header's %s is 0x%X, not 0x%X", field, value, expected);
  faults.push_back(text);
}

}  // namespace

void CheckHeaderAndEntries(const PdbFile& pdb, const DatabaseIdentity& identity,
                           std::vector<std::string>& faults) {
  // With an incomplete header the entry and record loops are skipped too, and no fault is added
  // here to say so.
  if (!pdb.header_complete) return;
  const PdbHeader& h = pdb.header;
  // Three conditions share one sentence, so the name printed can look right when only its
  // terminator or padding is wrong.
  if (h.name != identity.name || !h.name_terminated || !h.name_padding_zero) {
    faults.push_back("the header's name is \"" + h.name + "\", not \"" + std::string(identity.name) +
                     "\" padded with zeros");
  }
  if (h.type != identity.type || h.creator != identity.creator) {
    faults.push_back("the header's type and creator are \"" + h.type + "\" and \"" + h.creator + "\", not \"" +
                     std::string(identity.type) + "\" and \"" + std::string(identity.creator) + "\"");
  }
  ExpectField(faults, "attributes", h.attributes, 0);
  ExpectField(faults, "version", h.version, 0);
  ExpectField(faults, "creation date", h.creation_date, kFixedDate);
  ExpectField(faults, "modification date", h.modification_date, kFixedDate);
  ExpectField(faults, "last backup date", h.last_backup_date, 0);
  ExpectField(faults, "modification number", h.modification_number, 0);
  ExpectField(faults, "appInfoID", h.app_info_id, 0);
  ExpectField(faults, "sortInfoID", h.sort_info_id, 0);
  ExpectField(faults, "uniqueIDSeed", h.unique_id_seed, 0);
  ExpectField(faults, "nextRecordListID", h.next_record_list_id, 0);

  for (std::size_t i = 0; i < pdb.entries.size(); ++i) {
    if (pdb.entries[i].attributes != 0) {
      faults.push_back(Format("entry %llu has the attributes 0x%02llX, not 0", i, pdb.entries[i].attributes));
    }
    // Only parity counts: offset 80 passes, 81 is reported.
    if (pdb.entries[i].file_offset % 2 != 0) {
      faults.push_back(Format("record %llu starts at the odd file offset %llu", i, pdb.entries[i].file_offset));
    }
  }
  // Sizes come from the record's bytes, not its entry. A record of exactly the limit passes, and
  // one without bytes adds nothing.
  for (std::size_t i = 0; i < pdb.records.size(); ++i) {
    if (pdb.records[i].bytes.size() > job::kMaxRecordSize) {
      faults.push_back(Format("record %llu has %llu bytes, more than the %llu the device can load", i,
                              pdb.records[i].bytes.size(), job::kMaxRecordSize));
    }
  }
}

}  // namespace handheld
