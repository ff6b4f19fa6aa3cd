// Pass 2 of the scenario conversion: where every instruction of one file
// will stand in its rewritten bytecode, and where a long file is split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "job/bytes.h"
#include "scenario/bytecode_draft.h"

namespace scenario {

// A file is split after the first kept unconditional jump that ends beyond
// this rewritten offset, so each part stays well inside a Palm record.
inline constexpr std::uint32_t kSplitThreshold = 0xF000;

// The rewritten offset of every instruction start of one scenario file,
// indexed by code offset. It belongs to one file only: a target that is no
// instruction start of that file finds nothing, never a value left over
// from another file.
class OffsetMap {
 public:
  // Forgets everything and makes room for a code of code_size bytes.
  void Reset(std::size_t code_size) { entries_.assign(code_size, kNone); }

  void Set(std::size_t code_offset, std::uint32_t rewritten) {
    if (code_offset < entries_.size()) entries_[code_offset] = static_cast<std::int32_t>(rewritten);
  }

  // The rewritten offset of the instruction that starts at target, if one does.
  std::optional<std::uint32_t> Find(std::uint32_t target) const {
    if (target >= entries_.size() || entries_[target] == kNone) return std::nullopt;
    return static_cast<std::uint32_t>(entries_[target]);
  }

 private:
  static constexpr std::int32_t kNone = -1;
  std::vector<std::int32_t> entries_;
};

// An instruction start (or the 0x01 taken into a text) and its rewritten
// offset.
struct MappedOffset {
  std::uint32_t code;
  std::uint32_t rewritten;
};

// Pass 2's result for one file, kept compact: what fills its OffsetMap.
struct FileOffsets {
  std::vector<MappedOffset> starts;  // in code order
  std::uint32_t split = 0;           // as MapScenarioOffsets returns it
  std::size_t code_size = 0;         // of the code the starts were counted in

  // Resets map and fills it with the starts.
  void FillMap(OffsetMap& map) const;
};

struct DecodedInstruction;

// Pass 2's count, fed one instruction at a time, so that any walk over a
// file in conversion mode can do it on the way: pass 1 counts the offsets
// of the bytes it reads, and pass 3 uses them when it reads the same bytes.
// Made with the file, it drafts the file's bytecode on the same walk
// (scenario/bytecode_draft.h), every instruction at the offset it counts.
class OffsetCounter {
 public:
  OffsetCounter() = default;
  explicit OffsetCounter(job::ByteView file) : file_(file), drafting_(true) {}

  // Every instruction of the walk in order, the final 0x00 not included.
  void Count(const DecodedInstruction& ins);
  // The offsets counted, for a code of code_size bytes; the counter is
  // empty again.
  FileOffsets Take(std::size_t code_size);
  // The draft, once the walk is done (empty when not drafting).
  BytecodeDraft TakeDraft();

 private:
  FileOffsets offsets_;
  std::uint32_t out_ = 0;
  job::ByteView file_;
  bool drafting_ = false;
  bool marker_due_ = false;  // the split is counted; its marker goes before the next instruction
  BytecodeDraft draft_;
};

// Walks one scenario file (header included) without writing anything,
// counting for every instruction the size of its written form exactly as
// pass 3 will write it, and records each instruction start's rewritten
// offset in map (reset first). A 0x01 taken into a text instruction gets
// the offset right after that text. Returns the split offset: 0 when the
// file stays in one record, else the rewritten offset just after the first
// kept 0x1C that ends beyond kSplitThreshold (odd values possible; the pad
// byte and the 4-byte split marker after it are counted in the offsets of
// every later instruction).
//
// Contract: reads only inside file; stops at the final 0x00, at the end of
// the data, or after an instruction the data ends inside (which is counted
// as writing nothing).
std::uint32_t MapScenarioOffsets(job::ByteView file, OffsetMap& map);

}  // namespace scenario
