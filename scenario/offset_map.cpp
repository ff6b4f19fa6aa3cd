#include "scenario/offset_map.h"

#include "scenario/handheld_bytecode.h"
#include "scenario/handheld_emitter.h"
#include "scenario/handheld_translation.h"
#include "scenario/instruction_decoder.h"

namespace scenario {

void FileOffsets::FillMap(OffsetMap& map) const {
  map.Reset(code_size);
  for (const MappedOffset& m : starts) map.Set(m.code, m.rewritten);
}

void OffsetCounter::Count(const DecodedInstruction& ins) {
  if (marker_due_) {
    // As pass 3 writes it: at the head of the first instruction after the split.
    AppendSplitMarker(draft_.code, 0);
    marker_due_ = false;
  }
  offsets_.starts.push_back({static_cast<std::uint32_t>(ins.offset), out_});
  HandheldEmitter counter = drafting_ ? HandheldEmitter(draft_, file_) : HandheldEmitter();
  EmitInstruction(ins, counter);
  out_ += static_cast<std::uint32_t>(counter.size());
  for (const DecodedOperand& op : ins.operands) {
    if (op.kind == DecodedKind::kKeyWait) offsets_.starts.push_back({static_cast<std::uint32_t>(op.offset), out_});
  }
  // Execution never runs on from an unconditional jump, so the marker
  // can stand right after one without being executed.
  if (ins.opcode == 0x1C && counter.size() > 0 && out_ > kSplitThreshold && offsets_.split == 0) {
    offsets_.split = out_;
    if (out_ % 2 != 0) ++out_;
    out_ += 4;
    marker_due_ = drafting_;
  }
}

FileOffsets OffsetCounter::Take(std::size_t code_size) {
  FileOffsets taken = std::move(offsets_);
  taken.code_size = code_size;
  offsets_ = {};
  out_ = 0;
  return taken;
}

BytecodeDraft OffsetCounter::TakeDraft() {
  // A splitting jump that is the file's last instruction gets no marker,
  // and the bytecode ends at an even length, as pass 3 writes it.
  if (draft_.code.size() % 2 != 0) draft_.code.push_back(0);
  BytecodeDraft taken = std::move(draft_);
  draft_ = {};
  marker_due_ = false;
  return taken;
}

std::uint32_t MapScenarioOffsets(job::ByteView file, OffsetMap& map) {
  const job::ByteView code = CodeOf(file);
  OffsetCounter counter;
  InstructionWalker walker(code, WalkMode::kConversion);
  DecodedInstruction ins;
  while (walker.Next(ins)) {
    if (ins.final) break;
    counter.Count(ins);
  }
  const FileOffsets offsets = counter.Take(code.size());
  offsets.FillMap(map);
  return offsets.split;
}

}  // namespace scenario
