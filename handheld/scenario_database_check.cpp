/*
 * Checks a scenario database from its layout down to single operands and gathers the results in
 * one report. CheckScenarioDatabase parses the file, checks header and entries, and lets
 * SortEntries assign the entries to scenario files and texts. The texts are read before any code
 * is decoded, because decoding and the operand checks both take them. Then one scenario file after
 * another is decoded and CheckInstruction tests its fields, with FileFaults limiting how many
 * lines a single file adds.
 */
#include "handheld/scenario_database_check.h"
#include "handheld/fault_text.h"

#include <cstdio>

#include "handheld/database_header_check.h"
#include "handheld/image_database_check.h"
#include "handheld/scenario_file_names.h"

namespace handheld {
namespace {

// n counts from 0 but the fallback label from 1, so n = 63, just past the table, reads as scenario
// file 64.
std::string FileLabel(std::size_t n) {
  const std::string_view name = ScenarioFileName(n);
  return name.empty() ? Format("scenario file %llu", n + 1) : std::string(name);
}

// Sorts the entries into scenario files and text records by their unique
// IDs, and says where the order departs from the scheme.
void SortEntries(ScenarioDatabaseReport& report) {
  const PdbFile& pdb = report.pdb;
  bool in_texts = false;
  const std::size_t count = pdb.entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t id = pdb.entries[i].unique_id;
    // The upper 16 bits tell the kind of record and the low byte its number within that kind:
    // 0x34F502 is text record 2.
    const std::uint32_t base = id & 0xFFFF00;
    // The last entry closes the database and joins neither list. Its number equals the count of
    // texts, known only once the entries before it are sorted: after 12 texts it is 0x34F50C.
    if (i + 1 == count) {
      const std::uint32_t expected = kTextRecordIds + static_cast<std::uint32_t>(report.text_entries.size());
      if (id != expected) {
        report.faults.push_back(Format("the last entry has the unique ID 0x%06llX, not that of the end entry, 0x%06llX",
                                       id, expected));
      }
      break;
    }
    if (base == kFirstRecordIds) {
      if (in_texts) report.faults.push_back(Format("entry %llu is a scenario record after the text records", i));
      // Before the push, files.size() is the number of the file about to start. A wrong ID is
      // reported, yet the entry still opens a file, so one bad ID does not shift the rest.
      const std::uint32_t expected = kFirstRecordIds + static_cast<std::uint32_t>(report.files.size());
      if (id != expected) {
        report.faults.push_back(Format("entry %llu has the unique ID 0x%06llX where the next file's first record, 0x%06llX, belongs",
                                       i, id, expected));
      }
      ScenarioFile f;
      f.first_entry = i;
      report.files.push_back(f);
    } else if (base == kSecondRecordIds) {
      // A second record counts only directly after the first of a file that has none yet. One that
      // fails this joins no list, so its bytes are not decoded.
      if (report.files.empty() || report.files.back().has_second || report.files.back().first_entry + 1 != i) {
        report.faults.push_back(Format("entry %llu (unique ID 0x%06llX) is a second record that does not follow its file's first",
                                       i, id));
        continue;
      }
      // The file was already added by its first record, hence the - 1: the third file expects
      // 0x34F402.
      const std::uint32_t expected = kSecondRecordIds + static_cast<std::uint32_t>(report.files.size() - 1);
      if (id != expected) {
        report.faults.push_back(Format("entry %llu has the unique ID 0x%06llX, its file's second record is 0x%06llX",
                                       i, id, expected));
      }
      report.files.back().has_second = true;
      report.files.back().second_entry = i;
    } else if (base == kTextRecordIds) {
      in_texts = true;
      const std::uint32_t expected = kTextRecordIds + static_cast<std::uint32_t>(report.text_entries.size());
      if (id != expected) {
        report.faults.push_back(Format("entry %llu has the unique ID 0x%06llX, the next text record is 0x%06llX",
                                       i, id, expected));
      }
      report.text_entries.push_back(i);
    } else {
      report.faults.push_back(Format("entry %llu has the unique ID 0x%06llX, which belongs to no kind of record", i, id));
      // Its place still says what it is, so that the entries after it are
      // not all out of turn: among or before the text records a text
      // record; after a first record, a second one when the next entry is
      // the next file's first; otherwise the next file's first record.
      const std::uint32_t next_id = pdb.entries[i + 1].unique_id;
      // Reading entry i + 1 for next_id stays in range because the last entry has left the loop
      // above.
      if (in_texts || (next_id & 0xFFFF00) == kTextRecordIds) {
        in_texts = true;
        report.text_entries.push_back(i);
      } else if (!report.files.empty() && !report.files.back().has_second &&
                 report.files.back().first_entry + 1 == i &&
                 next_id == kFirstRecordIds + static_cast<std::uint32_t>(report.files.size())) {
        report.files.back().has_second = true;
        report.files.back().second_entry = i;
      } else {
        ScenarioFile f;
        f.first_entry = i;
        report.files.push_back(f);
      }
    }
  }
  if (report.files.size() != kScenarioFileCount) {
    report.faults.push_back(Format("the database holds %llu scenario files, the scenario file table has %llu",
                                   report.files.size(), kScenarioFileCount));
  }
}

// Collects the faults of one scenario file under its label and caps them. After
// kFaultsShownPerFile lines Add only counts, and the destructor writes that count: 53 faults give
// 50 lines and one that says 3 more. The object holds a reference to the fault list, which must
// outlive it.
class FileFaults {
 public:
  FileFaults(std::vector<std::string>& out, std::size_t n) : out_(out), label_(FileLabel(n)) {}
  ~FileFaults() {
    if (dropped_ > 0) {
      out_.push_back(label_ + Format(": %llu more faults", dropped_));
    }
  }
  // A copy would carry dropped_ along and write the closing line twice.
  FileFaults(const FileFaults&) = delete;
  FileFaults& operator=(const FileFaults&) = delete;

  void Add(const std::string& text) {
    if (shown_ < kFaultsShownPerFile) {
      out_.push_back(label_ + ": " + text);
      ++shown_;
    } else {
      ++dropped_;
    }
  }

 private:
  std::vector<std::string>& out_;
  std::string label_;
  std::size_t shown_ = 0;
  std::size_t dropped_ = 0;
};

void CheckInstruction(const Instruction& ins, const ScenarioCode& code, const TextRecords& texts,
                      FileFaults& faults) {
  if (!ins.fault.empty()) faults.Add(ins.fault);
  if (ins.condition_cut) {
    faults.Add(Format("the condition at %05llX ends in the byte %02llX, which is no token, and has no target",
                      ins.offset, ins.fields.empty() ? 0 : ins.fields.back().value));
  }
  for (const Field& f : ins.fields) {
    switch (f.role) {
      case FieldRole::kTarget:
        // Targets are looked up in the code of the same scenario file, so a start in another file
        // does not satisfy a jump.
        if (!code.IsInstructionStart(f.value)) {
          faults.Add(Format("the jump at %05llX targets %05llX, where no instruction starts", ins.offset, f.value));
        }
        break;
      case FieldRole::kText:
        if (texts.Find(f.value) == nullptr) {
          faults.Add(Format("the text position %06llX at %05llX is no text start", f.value, ins.offset));
        }
        break;
      case FieldRole::kImage:
        if (f.value > kImageCount) {
          faults.Add(Format("the image number %llu at %05llX is beyond the %llu images", f.value, ins.offset,
                            kImageCount));
        }
        break;
      case FieldRole::kScenario:
        // These indices count from 1, so 0 is a fault here, whereas image number 0 passes above.
        if (f.value < 1 || f.value > kScenarioFileCount) {
          faults.Add(Format("the scenario record index %llu at %05llX names no scenario file (1 to %llu)", f.value,
                            ins.offset, kScenarioFileCount));
        }
        break;
      default:
        break;
    }
    if (f.kind == FieldKind::kValue && f.flag) {
      faults.Add(Format("the value at %05llX has its flag bit set, which the converter never writes", f.offset));
    }
    // When the list has run on, some of its values are really bytes of the next instruction, so
    // their length says nothing about how values were written.
    if (f.kind == FieldKind::kValue && f.overlong && !ins.list_runs_on) {
      faults.Add(Format("the value %llu at %05llX takes %llu bytes, more than it needs", f.value, f.offset, f.size));
    }
  }
}

}  // namespace

ScenarioDatabaseReport CheckScenarioDatabase(job::ByteView file) {
  ScenarioDatabaseReport report;
  report.pdb = ReadPdb(file, 0);
  const PdbFile& pdb = report.pdb;
  report.faults = pdb.faults;
  if (!pdb.header_complete) return report;
  CheckHeaderAndEntries(pdb, kScenarioDatabaseIdentity, report.faults);
  if (pdb.entries.empty()) {
    report.faults.push_back("the record list is empty; even a database without scenarios has its end entry");
    return report;
  }
  SortEntries(report);

  std::vector<job::ByteView> text_bytes;
  // A text record that could not be located still adds its empty view, which keeps text_bytes in
  // step with text_entries.
  for (const std::size_t i : report.text_entries) text_bytes.push_back(pdb.records[i].bytes);
  report.texts = ReadTextRecords(text_bytes);
  for (const std::string& f : report.texts.faults) report.faults.push_back(f);

  std::size_t open_lists = 0;
  for (std::size_t n = 0; n < report.files.size(); ++n) {
    ScenarioFile& f = report.files[n];
    const PdbRecord& first = pdb.records[f.first_entry];
    // A split file needs both records; with one lost it is skipped whole rather than decoded in
    // part.
    f.located = first.located && (!f.has_second || pdb.records[f.second_entry].located);
    if (!f.located) continue;  // the layout faults say why
    f.first = first.bytes;
    if (f.has_second) f.second = pdb.records[f.second_entry].bytes;
    f.code = DecodeScenarioCode(f.first, f.has_second ? &f.second : nullptr, &report.texts);
    // Declared inside the loop so that its destructor runs at the end of the pass and the closing
    // line lands behind the faults of its own file.
    FileFaults faults(report.faults, n);
    for (const std::string& fault : f.code.faults) faults.Add(fault);
    for (const Instruction& ins : f.code.instructions) {
      CheckInstruction(ins, f.code, report.texts, faults);
      open_lists += ins.open_ended ? 1 : 0;
      // The converter writes such a list exactly as the bytecode defines it;
      // that the handheld cannot see where it ends is the bytecode's limit,
      // not a fault of this database, but the user should know.
      if (ins.list_runs_on) {
        report.notes.push_back(FileLabel(n) +
                               Format(": the value list of 5B %02llX at %05llX runs on over the instruction at "
                                      "%05llX: without an end mark the handheld takes it for values",
                                      static_cast<unsigned long long>(ins.subcode), ins.offset,
                                      ins.list_runs_on_at));
      }
    }
  }
  if (open_lists > 0) {
    report.notes.push_back(Format("%llu value lists of 5B 01 or 5B 02, which have no end mark, read up to the next "
                                  "byte that cannot start a value",
                                  open_lists));
  }
  return report;
}

}  // namespace handheld
