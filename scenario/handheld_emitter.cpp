#include "scenario/handheld_emitter.h"

#include "scenario/handheld_bytecode.h"
#include "scenario/scenario_file_table.h"

namespace scenario {

void HandheldEmitter::Byte(std::uint32_t b) {
  if (writing()) {
    out_->push_back(static_cast<std::uint8_t>(b));
  } else {
    ++counted_;
  }
}

void HandheldEmitter::Value(std::uint32_t v) {
  if (!writing()) {
    counted_ += EncodedValueSize(v);
    return;
  }
  if (v > kMaxHandheldValue) Warn(WarningKind::kValueTooLarge);
  WriteValue(*out_, v);
}

void HandheldEmitter::ImageNumber(std::string_view name) {
  if (!writing()) {
    counted_ += 2;
    return;
  }
  WriteW16(*out_, static_cast<std::uint32_t>(resolvers_->images(name)));
}

void HandheldEmitter::ScenarioIndex(std::uint32_t scenario_number) {
  if (!writing()) {
    counted_ += 2;
    return;
  }
  // The lookup takes the number as signed, as the handheld's numbering
  // always has: a value with bit 31 set is below 50 and gives -1 (FF FF).
  WriteW16(*out_, static_cast<std::uint32_t>(LookupScenarioNumber(static_cast<std::int32_t>(scenario_number))));
}

void HandheldEmitter::Text(job::ByteView text) {
  if (!writing()) {
    counted_ += 3;
    return;
  }
  // A text without a position gets position 0: record 0 starts with a zero
  // byte, so the handheld shows an empty text there.
  const std::optional<std::int32_t> pooled = resolvers_->pooled.IndexOf(text);
  const TextLookup found = pooled ? resolvers_->texts.PositionOf(static_cast<std::size_t>(*pooled))
                                  : resolvers_->texts.TextPosition(text, resolvers_->text_scratch);
  if (found.placement == TextPlacement::kNotPooled) Warn(WarningKind::kTextNotPooled);
  if (found.placement == TextPlacement::kUnplaced) Warn(WarningKind::kTextUnplaced);
  WriteP24(*out_, found.position);
}

void HandheldEmitter::WriteJumpTarget(std::uint32_t target) {
  if (!writing()) {
    counted_ += 3;
    return;
  }
  // A target that is no instruction start of this file addresses nothing:
  // offset 0, the file's first instruction, is at least a place the
  // handheld can run from.
  const std::optional<std::uint32_t> rewritten = resolvers_->offsets.Find(target);
  if (!rewritten) Warn(WarningKind::kBadJumpTarget);
  WriteJ24(*out_, rewritten.value_or(0));
}

void HandheldEmitter::MusicNumber(bool is_variable, job::ByteView name) {
  if (!writing()) {
    ++counted_;
    return;
  }
  if (is_variable) Warn(WarningKind::kMusicNameIsVariable);
  out_->push_back(is_variable ? 0 : scenario::MusicNumber(name));
}

std::size_t HandheldEmitter::ReserveByte() {
  const std::size_t at = writing() ? out_->size() : counted_;
  Byte(0);
  return at;
}

void HandheldEmitter::PatchByte(std::size_t reserved, std::uint8_t value) {
  if (writing()) (*out_)[reserved] = value;
}

}  // namespace scenario
