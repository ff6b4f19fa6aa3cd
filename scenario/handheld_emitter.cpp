/*
 * Sends each bytecode field down one of three paths, chosen by the pointers the constructor set.
 * Without an output it only adds the field's width to a counter; with a draft it appends, leaving
 * zeros and a note where a lookup is needed; otherwise it resolves the field and appends it at
 * once. A field takes the same number of bytes on each path, which keeps counted sizes equal to
 * written ones. SetInstruction has to come before an instruction's fields, because notes and
 * warnings carry the offset it stored.
 */
#include "scenario/handheld_emitter.h"

#include "scenario/handheld_bytecode.h"
#include "scenario/scenario_file_table.h"

namespace scenario {

std::uint32_t EmitterResolvers::TextPosition(job::ByteView text, std::uint32_t instruction) {
  // A text without a position gets position 0: record 0 starts with a zero
  // byte, so the handheld shows an empty text there.
  const std::optional<std::int32_t> index = pooled.IndexOf(text);
  // An index from the cursor leads straight to the position; without one the text itself is looked
  // up. Either way the result carries a placement for the checks below.
  const TextLookup found =
      index ? texts.PositionOf(static_cast<std::size_t>(*index)) : texts.TextPosition(text, text_scratch);
  if (found.placement == TextPlacement::kNotPooled) warnings.push_back({WarningKind::kTextNotPooled, instruction});
  if (found.placement == TextPlacement::kUnplaced) warnings.push_back({WarningKind::kTextUnplaced, instruction});
  return found.position;
}

std::uint32_t EmitterResolvers::RewrittenTarget(std::uint32_t target, std::uint32_t instruction) {
  // A target that is no instruction start of this file addresses nothing:
  // offset 0, the file's first instruction, is at least a place the
  // handheld can run from.
  const std::optional<std::uint32_t> rewritten = offsets.Find(target);
  if (!rewritten) warnings.push_back({WarningKind::kBadJumpTarget, instruction});
  return rewritten.value_or(0);
}

void HandheldEmitter::Warn(WarningKind kind) {
  if (draft_ != nullptr) {
    // The returned reference is used at once, since a later note may move the vector's elements.
    Note(DraftNote::Kind::kWarning, 0, 0).warning = kind;
  } else {
    resolvers_->warnings.push_back({kind, instruction_});
  }
}

DraftNote& HandheldEmitter::Note(DraftNote::Kind kind, std::uint32_t start, std::uint32_t size) {
  DraftNote& note = draft_->notes.emplace_back();
  note.kind = kind;
  note.instruction = instruction_;
  // Taken from the current end of the code, so a field's note must be made before its placeholder
  // is appended.
  note.at = static_cast<std::uint32_t>(out_->size());
  note.start = start;
  note.size = size;
  return note;
}

void HandheldEmitter::Byte(std::uint32_t b) {
  if (appending()) {
    out_->push_back(static_cast<std::uint8_t>(b));
  } else {
    ++counted_;
  }
}

void HandheldEmitter::Value(std::uint32_t v) {
  if (!appending()) {
    // Needs no clamp: a value too large to encode counts 3 bytes, the same as the maximum written
    // in its place.
    counted_ += EncodedValueSize(v);
    return;
  }
  if (v > kMaxHandheldValue) Warn(WarningKind::kValueTooLarge);
  WriteValue(*out_, v);
}

void HandheldEmitter::ImageNumber(std::string_view name) {
  if (!appending()) {
    counted_ += 2;
    return;
  }
  if (draft_ != nullptr) {
    // The name's offset is the size of names before the insert below; appending first would make
    // the note point past the name.
    Note(DraftNote::Kind::kImageName, static_cast<std::uint32_t>(draft_->names.size()),
         static_cast<std::uint32_t>(name.size()));
    draft_->names.insert(draft_->names.end(), name.begin(), name.end());
    WriteW16(*out_, 0);
    return;
  }
  WriteW16(*out_, static_cast<std::uint32_t>(resolvers_->images(name)));
}

void HandheldEmitter::ScenarioIndex(std::uint32_t scenario_number) {
  if (!appending()) {
    counted_ += 2;
    return;
  }
  // The lookup takes the number as signed, as the handheld's numbering
  // always has: a value with bit 31 set is below 50 and gives -1 (FF FF).
  WriteW16(*out_, static_cast<std::uint32_t>(LookupScenarioNumber(static_cast<std::int32_t>(scenario_number))));
}

void HandheldEmitter::Text(job::ByteView text) {
  if (!appending()) {
    counted_ += 3;
    return;
  }
  if (draft_ != nullptr) {
    // The pointer difference is an offset only if text is a view into file_; a copy of the text
    // would break it.
    Note(DraftNote::Kind::kText, static_cast<std::uint32_t>(text.data() - file_.data()),
         static_cast<std::uint32_t>(text.size()));
    WriteP24(*out_, 0);
    return;
  }
  WriteP24(*out_, resolvers_->TextPosition(text, instruction_));
}

void HandheldEmitter::WriteJumpTarget(std::uint32_t target) {
  if (!appending()) {
    counted_ += 3;
    return;
  }
  if (draft_ != nullptr) {
    Note(DraftNote::Kind::kJumpTarget, target, 0);
    WriteJ24(*out_, 0);
    return;
  }
  WriteJ24(*out_, resolvers_->RewrittenTarget(target, instruction_));
}

void HandheldEmitter::MusicNumber(bool is_variable, job::ByteView name) {
  if (!appending()) {
    ++counted_;
    return;
  }
  if (is_variable) Warn(WarningKind::kMusicNameIsVariable);
  out_->push_back(is_variable ? 0 : scenario::MusicNumber(name));
}

std::size_t HandheldEmitter::ReserveByte() {
  // An index rather than a pointer, so it stays usable when later fields make the output grow.
  const std::size_t at = appending() ? out_->size() : counted_;
  Byte(0);
  return at;
}

void HandheldEmitter::PatchByte(std::size_t reserved, std::uint8_t value) {
  if (appending()) (*out_)[reserved] = value;
}

}  // namespace scenario
