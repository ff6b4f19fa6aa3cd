// Reads the scenario database "sorelsen.pdb" whole and checks it as the
// handheld needs it. Record order: per scenario file of the table its
// first record (unique ID 0x34F300 + n) and, when split, its second
// (0x34F400 + n); then the text records (0x34F500 + i); then the counted,
// empty end entry (0x34F500 + T) at the trailer.
//
// Beyond the layout it decodes every file's bytecode and checks that
// every jump lands on an instruction start, every text position on a
// text, every image number within the image table (0 meaning none), every
// scenario record index on a file of the table, every value in its
// shortest form with the flag bit clear, and the split rules. A 0x5B list
// (no end mark in this bytecode) is no fault: the count of them, and every
// one that visibly runs on over the next instruction, is a note.
//
// Contract: reads only inside file, whatever it holds; every way it departs
// from the layout is a sentence in faults. The report borrows from file
// and must not outlive it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "handheld/handheld_bytecode_reader.h"
#include "handheld/pdb_reader.h"
#include "handheld/text_records.h"
#include "job/bytes.h"

namespace handheld {

struct ScenarioFile {
  std::size_t first_entry = 0;
  bool has_second = false;
  std::size_t second_entry = 0;
  job::ByteView first;
  job::ByteView second;
  bool located = false;  // both records could be found in the file
  ScenarioCode code;
};

struct ScenarioDatabaseReport {
  PdbFile pdb;
  std::vector<ScenarioFile> files;       // in table order
  std::vector<std::size_t> text_entries;  // record indices of the text records
  TextRecords texts;
  std::vector<std::string> faults;
  // What the reader had to settle by judgement, not wrong in itself: the
  // value lists of 0x5B that have no end mark, and those the handheld will
  // misread.
  std::vector<std::string> notes;
};

// More faults than this in one scenario file are summed up in one line.
inline constexpr std::size_t kFaultsShownPerFile = 50;

ScenarioDatabaseReport CheckScenarioDatabase(job::ByteView file);

}  // namespace handheld
