// Random but well-formed scenario files of the game's bytecode, for tests
// and benchmarks of the conversion passes. Instructions are drawn from the
// shared instruction-shape table, so every row and operand kind turns up;
// jump targets name instruction starts of the same file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "job/bytes.h"

namespace tools {

struct SyntheticScenarioOptions {
  std::uint32_t seed = 1;
  std::size_t code_bytes = 20000;  // about this much code, more if the texts need it
  // Distinct texts this file introduces, with ids first_text_id, ... ; the
  // texts of lower ids may be used again.
  std::uint32_t first_text_id = 0;
  std::uint32_t new_texts = 100;
  int text_percent = 30;      // share of instructions that are message texts
  int choice_percent = 3;     // share that are choices with texts
  int jump_percent = 2;       // share that are unconditional jumps (where files split)
  // Some values beyond 0x3FFFF, texts beyond 255 bytes and music named by
  // a string variable: what the conversion warns about.
  bool edge_values = false;
  bool stray_targets = false; // some targets that start no instruction
  // Only what the handheld's reader can check strictly: scenario numbers of
  // the table, no 0x5B value lists (their end is not marked in the handheld
  // bytecode) and choices of texts only (an inline value item between text
  // positions cannot always be told from one).
  bool handheld_checkable = false;
};

// The text of an id: two-byte Shift-JIS characters, distinct for distinct
// ids also after normalisation.
job::Bytes SyntheticText(std::uint32_t id);

// A whole file: header, code and its final 0x00.
job::Bytes MakeSyntheticScenario(const SyntheticScenarioOptions& options);

}  // namespace tools
