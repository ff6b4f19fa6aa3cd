// The one place the fields of the handheld bytecode go through, in either
// of two modes: counting (pass 2 sizes every instruction) or writing (pass 3
// appends the bytes). Both passes drive it with the same translation, so
// what pass 2 counts is by construction what pass 3 writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "job/bytes.h"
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
};

class HandheldEmitter {
 public:
  // Counting: no lookups, no warnings, only sizes.
  HandheldEmitter() = default;
  // Writing: appends to out and resolves through resolvers.
  HandheldEmitter(job::Bytes& out, EmitterResolvers& resolvers)
      : out_(&out), resolvers_(&resolvers), start_(out.size()) {}

  bool writing() const { return out_ != nullptr; }
  // Bytes counted or written since construction.
  std::size_t size() const { return writing() ? out_->size() - start_ : counted_; }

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
  void Warn(WarningKind kind) { resolvers_->warnings.push_back({kind, instruction_}); }

  job::Bytes* out_ = nullptr;
  EmitterResolvers* resolvers_ = nullptr;
  std::size_t start_ = 0;
  std::size_t counted_ = 0;
  std::uint32_t instruction_ = 0;
};

}  // namespace scenario
