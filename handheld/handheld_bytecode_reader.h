// Decodes the rewritten scenario bytecode the handheld runs, instruction
// by instruction, and the layout of one scenario file's records: a first
// record, and for a long file a second one that opens with the split
// marker (the big-endian offset of the byte after it).
//
// Field encodings: H is a value of 1-3 bytes, 6 bits each, high group
// first, every byte but the last with bit 6 set; W16 is 16 bits and P24,
// J24 are 24 bits, big-endian. Offsets count in the file's whole rewritten
// bytecode, split marker and pad byte included.
//
// Some written forms cannot be told apart from the bytes alone, and the
// reader settles them so:
//  - a choice (0x58) holds its text count, then text positions and inline
//    value items (kind 1, 2 or 3 and its values) in any order, with no end
//    mark. With the text records at hand an item is a text when it names a
//    text start and an inline value otherwise, and items are read until
//    the count of texts is reached; a 0x58 whose items cannot be read so is
//    the one-byte form that unknown choice subcodes leave. Without the
//    texts every item is taken as a text. Value items after the last text
//    are not found either way.
//  - the value list of 0x5B 0x01 and 0x02 has no end mark. The reader
//    takes values while the next byte could start one (bit 7 clear), up
//    to the end of the record, as the handheld must, and marks the
//    instruction open_ended. Only a list followed by a text instruction
//    (0xFC-0xFF) or the end of its record is read right for sure; another
//    instruction after it is taken for values. Where that shows (a value
//    not in its shortest form, a stop at a byte that starts no text) the
//    instruction is marked list_runs_on and the list is cut back to the
//    latest value from which the bytes read as instructions again. A list
//    followed by an instruction made only of bytes that pass as values (a
//    lone 0x01, a jump whose offset bytes all have bit 7 clear) shows
//    nothing and is read as the handheld would read it.
//
// Contract: never reads outside the record bytes it is given. Malformed
// input gives instructions with a fault sentence (unknown opcode: one
// byte; an instruction cut off by the end of its record: the rest of the
// record, and the walk of that record stops); it never fails as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/text_records.h"
#include "job/bytes.h"

namespace handheld {

enum class FieldKind : std::uint8_t { kByte, kValue, kW16, kP24, kJ24 };

enum class FieldRole : std::uint8_t {
  kNumber,          // H, or a byte copied through
  kCount,           // item or target count
  kKind,            // image item kind, inline value kind, 0x5F kind
  kToken,           // condition token of 0x15
  kImage,           // W16 image number
  kScenario,        // W16 scenario record index
  kMusic,           // music track number
  kStringVariable,  // the 0x40 that stands for a string variable in 0x0B 0x10
  kText,            // P24 text position
  kTarget,          // J24 jump target
};

struct Field {
  FieldKind kind = FieldKind::kByte;
  FieldRole role = FieldRole::kNumber;
  std::uint32_t value = 0;
  std::uint32_t offset = 0;  // of its first byte
  std::uint8_t size = 0;
  bool flag = false;      // H: bit 7 of its last byte, which the converter never sets
  bool overlong = false;  // H: more bytes than the value needs
};

struct Instruction {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint8_t opcode = 0;
  int subcode = -1;  // -1: the form writes no subcode byte
  std::vector<Field> fields;  // after opcode and subcode, in order
  bool condition_cut = false;  // 0x15 whose condition met a byte that is no token: no target
  bool open_ended = false;     // 0x5B list, which has no end mark (see above)
  bool list_runs_on = false;   // ... and has taken bytes that are no list values
  std::uint32_t list_runs_on_at = 0;  // where the instruction taken for values starts
  bool lone_choice = false;    // 0x58 written alone
  bool cut_off = false;        // runs past the end of its record
  std::string fault;           // empty when well formed
};

// What the reader may lean on where the bytes alone do not tell.
struct DecodeHints {
  const TextRecords* texts = nullptr;  // null: every choice item is a text
  bool look_ahead = true;  // off for the decodes a look back at a list makes
};

// Decodes the instruction at pos of record, whose first byte is at
// offset base of the file's bytecode.
Instruction DecodeInstruction(job::ByteView record, std::size_t pos, std::uint32_t base, const DecodeHints& hints);
Instruction DecodeInstruction(job::ByteView record, std::size_t pos, std::uint32_t base,
                              const TextRecords* texts);

// Offset past which the first unconditional jump splits a file.
inline constexpr std::uint32_t kSplitThreshold = 0xF000;

struct ScenarioCode {
  std::vector<Instruction> instructions;  // in offset order
  bool split = false;                     // the file has a second record
  std::uint32_t split_offset = 0;         // where the second record starts
  std::vector<std::uint32_t> pad_offsets;  // zero bytes that only make a length even
  std::vector<std::string> faults;         // record layout: split, marker, cut instructions

  bool IsInstructionStart(std::uint32_t offset) const;
};

// second: the file's second record, or null when it has none.
ScenarioCode DecodeScenarioCode(job::ByteView first, const job::ByteView* second,
                                const TextRecords* texts);

}  // namespace handheld
