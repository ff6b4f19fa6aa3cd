// The one place the fields of the handheld bytecode go through, in one of
// three modes: counting (pass 2 sizes every instruction), writing (pass 3
// appends the bytes) or drafting (pass 1 appends what the file's own bytes
// decide and notes the rest, scenario/bytecode_draft.h). Every pass drives
// it with the same translation, so what pass 2 counts is by construction
// what pass 3 writes, and what a draft finishes as.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "job/bytes.h"
#include "scenario/bytecode_draft.h"
#include "scenario/offset_map.h"
#include "scenario/scenario_warnings.h"
#include "scenario/text_collection.h"
#include "scenario/text_pool.h"

namespace scenario {

// Image number of an image name (1-based row of the image name table, 0
// for a name it lacks); the conversion passes image::LookupImageName, which
// also tells the user about unknown names.
using ImageNumberLookup = std::function<int(std::string_view name)>;

// What writing needs to resolve names, texts and targets.
struct EmitterResolvers {
  const TextPool& texts;           // laid out already
  const ImageNumberLookup& images;
  const OffsetMap& offsets;        // of the file being written
  ScenarioWarnings& warnings;
  job::Bytes text_scratch = {};    // a looked-up text, normalised; reused from text to text
  PooledTextCursor pooled = {};    // the file's texts pass 1 pooled, when it read the same bytes

  // What the fields that need the pool or the map get; a warning for one
  // that cannot be written faithfully (instruction: its code offset).
  std::uint32_t TextPosition(job::ByteView text, std::uint32_t instruction);  // text: a view into the file
  std::uint32_t RewrittenTarget(std::uint32_t target, std::uint32_t instruction);
};

class HandheldEmitter {
 public:
  // Counting: no lookups, no warnings, only sizes.
  HandheldEmitter() = default;
  // Writing: appends to out and resolves through resolvers.
  HandheldEmitter(job::Bytes& out, EmitterResolvers& resolvers)
      : out_(&out), resolvers_(&resolvers), start_(out.size()) {}
  // Drafting: appends to draft.code and notes what it leaves to pass 3;
  // file holds the instruction's bytes (its texts are views into it).
  HandheldEmitter(BytecodeDraft& draft, job::ByteView file)
      : out_(&draft.code), draft_(&draft), file_(file), start_(draft.code.size()) {}

  // Bytes counted, or written or drafted, since construction.
  std::size_t size() const { return appending() ? out_->size() - start_ : counted_; }

  // Code offset of the instruction being emitted, for warnings.
  void SetInstruction(std::size_t code_offset) { instruction_ = static_cast<std::uint32_t>(code_offset); }

  void Byte(std::uint32_t b);
  void Value(std::uint32_t v);                       // H; above 0x3FFFF written as 0x3FFFF
  void ImageNumber(std::string_view name);           // W16
  void ScenarioIndex(std::uint32_t scenario_number); // W16 of LookupScenarioNumber
  void Text(job::ByteView text);                     // P24
  void WriteJumpTarget(std::uint32_t target);        // J24 of the rewritten offset of target
  // The music number byte of a 0x0E 0x01-0x07 name. A string variable
  // names no number the converter could know: track 0, as for a name
  // without digits.
  void MusicNumber(bool is_variable, job::ByteView name);

  // A count byte that is known only later (the texts of a choice).
  std::size_t ReserveByte();
  void PatchByte(std::size_t reserved, std::uint8_t value);

 private:
  bool appending() const { return out_ != nullptr; }  // writing or drafting
  void Warn(WarningKind kind);
  // A note at the current end of the draft, for the instruction being emitted.
  DraftNote& Note(DraftNote::Kind kind, std::uint32_t start, std::uint32_t size);

  job::Bytes* out_ = nullptr;
  EmitterResolvers* resolvers_ = nullptr;  // writing
  BytecodeDraft* draft_ = nullptr;         // drafting
  job::ByteView file_;                     // drafting
  std::size_t start_ = 0;
  std::size_t counted_ = 0;
  std::uint32_t instruction_ = 0;
};

}  // namespace scenario
