#include "handheld/handheld_bytecode_reader.h"
#include "handheld/fault_text.h"

#include <algorithm>
#include <cstdio>

#include "job/byte_reader.h"

namespace handheld {
namespace {

int EncodedValueSize(std::uint32_t v) { return v <= 0x3F ? 1 : v <= 0xFFF ? 2 : 3; }

bool IsPadAt(job::ByteView record, std::size_t pos, std::uint32_t base) {
  return pos + 1 == record.size() && record[pos] == 0 && (base + pos) % 2 == 1;
}

// Reads the fields of one instruction; the first read that does not fit
// in the record marks the instruction cut and makes every later read fail.
class FieldReader {
 public:
  FieldReader(job::ByteView record, std::size_t pos, std::uint32_t base, Instruction& ins)
      : record_(record), pos_(pos), base_(base), ins_(ins) {}

  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }
  std::uint32_t offset() const { return Offset(); }
  job::ByteView record() const { return record_; }
  std::uint32_t base() const { return base_; }
  bool at_end() const { return pos_ >= record_.size(); }
  std::uint8_t Peek() const { return at_end() ? 0 : record_[pos_]; }
  std::size_t Remaining() const { return record_.size() - pos_; }
  bool PadNext() const { return IsPadAt(record_, pos_, base_); }

  // For the tentative reading of choice items.
  std::size_t Mark() const { return pos_; }
  void Rewind(std::size_t mark, std::size_t field_count) {
    pos_ = mark;
    ins_.fields.resize(field_count);
    ok_ = true;
    ins_.fault.clear();
    ins_.cut_off = false;
  }

  // A subcode byte: kept in the instruction, not among its fields.
  int Subcode() {
    if (!ok_) return -1;
    if (at_end()) {
      Cut();
      return -1;
    }
    ins_.subcode = record_[pos_++];
    return ins_.subcode;
  }

  std::uint32_t Byte(FieldRole role) { return Fixed(FieldKind::kByte, role, 1); }
  std::uint32_t W16(FieldRole role) { return Fixed(FieldKind::kW16, role, 2); }
  std::uint32_t P24() { return Fixed(FieldKind::kP24, FieldRole::kText, 3); }
  std::uint32_t J24() { return Fixed(FieldKind::kJ24, FieldRole::kTarget, 3); }

  std::uint32_t Value() {
    if (!ok_) return 0;
    Field f{FieldKind::kValue, FieldRole::kNumber, 0, Offset(), 0};
    std::uint32_t v = 0;
    for (;;) {
      if (at_end()) return Cut();
      if (f.size == 3) {
        Fail(Format("the value at %05llX runs on past 3 bytes", f.offset));
        return 0;
      }
      const std::uint8_t b = record_[pos_++];
      ++f.size;
      v = (v << 6) | (b & 0x3Fu);
      if ((b & 0x40) == 0) {
        f.flag = (b & 0x80) != 0;
        break;
      }
      if ((b & 0x80) != 0) {
        Fail(Format("the value at %05llX has bit 7 set in a leading byte", f.offset));
        return 0;
      }
    }
    f.value = v;
    f.overlong = f.size > EncodedValueSize(v);
    ins_.fields.push_back(f);
    return v;
  }

  void Fail(std::string fault) {
    if (ok_) ins_.fault = std::move(fault);
    ok_ = false;
  }

 private:
  std::uint32_t Offset() const { return base_ + static_cast<std::uint32_t>(pos_); }

  std::uint32_t Cut() {
    Fail(Format("the instruction at %05llX runs past the end of its record", ins_.offset));
    ins_.cut_off = true;
    pos_ = record_.size();  // what is left of the record belongs to it
    return 0;
  }

  std::uint32_t Fixed(FieldKind kind, FieldRole role, std::uint8_t size) {
    if (!ok_) return 0;
    if (Remaining() < size) return Cut();
    const std::uint32_t v = job::LoadBE(record_, pos_, size);
    ins_.fields.push_back(Field{kind, role, v, Offset(), size});
    pos_ += size;
    return v;
  }

  job::ByteView record_;
  std::size_t pos_;
  std::uint32_t base_;
  Instruction& ins_;
  bool ok_ = true;
};

void ReadCondition(FieldReader& r, Instruction& ins) {
  // The opening '(' is not written; the depth starts at 1.
  int depth = 1;
  while (r.ok() && depth > 0) {
    const std::uint32_t token = r.Byte(FieldRole::kToken);
    if (!r.ok()) return;
    if (token == 0x28) {
      ++depth;
    } else if (token == 0x29) {
      --depth;
    } else if (token == 0x26 || token == 0x27 || token == 0x2A) {
      // one-byte connective or skip token
    } else if (token >= 0x36 && token <= 0x55) {
      r.Value();
      r.Value();
    } else {
      // Written through from a broken condition: it ends here, no target.
      ins.condition_cut = true;
      return;
    }
  }
  r.J24();
}

int InlineValueCount(std::uint32_t kind) { return kind == 0x02 ? 2 : 1; }

void ReadChoice(FieldReader& r, Instruction& ins, const TextRecords* texts) {
  // The texts tell text positions from inline value items; see the header.
  const std::size_t mark = r.Mark();
  const std::uint32_t count = r.Byte(FieldRole::kCount);
  if (!r.ok()) return;
  if (texts == nullptr) {
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) r.P24();
    return;
  }
  std::uint32_t found = 0;
  int value_items = 0;
  while (found < count) {
    if (r.Remaining() >= 3) {
      const std::size_t at = r.Mark();
      const std::size_t fields = ins.fields.size();
      const std::uint32_t position = r.P24();
      if (texts->Find(position) != nullptr) {
        ++found;
        continue;
      }
      r.Rewind(at, fields);
    }
    const std::uint8_t k = r.Peek();
    if (r.at_end() || k < 0x01 || k > 0x03 || ++value_items > 255) {
      // Not a choice after all: the form that keeps only the opcode.
      r.Rewind(mark, 0);
      ins.lone_choice = true;
      return;
    }
    r.Byte(FieldRole::kKind);
    for (int v = 0; v < InlineValueCount(k); ++v) r.Value();
    if (!r.ok()) {
      r.Rewind(mark, 0);
      ins.lone_choice = true;
      return;
    }
  }
}

// Values as the converter writes them; a text position that names a text,
// when the texts are at hand; a jump that stays within reach of the record
// (a file's two records together are never much more than twice a record).
bool FieldsPlausible(const Instruction& ins, std::uint32_t base, std::size_t record_size, const DecodeHints& hints) {
  for (const Field& f : ins.fields) {
    if (f.kind == FieldKind::kValue && (f.overlong || f.flag)) return false;
    if (f.role == FieldRole::kText && hints.texts != nullptr && hints.texts->Find(f.value) == nullptr) return false;
    if (f.role == FieldRole::kTarget && f.value > base + record_size + 0x10000) return false;
  }
  return true;
}

// True when the instructions from pos read soundly past cover_to and one
// more after that (or the record ends).
bool ReadsOnPast(job::ByteView record, std::size_t pos, std::size_t cover_to, std::uint32_t base,
                 const DecodeHints& hints) {
  DecodeHints nested = hints;
  nested.look_ahead = false;
  bool past = false;
  for (;;) {
    if (pos >= record.size() || IsPadAt(record, pos, base)) return pos >= cover_to;
    const Instruction next = DecodeInstruction(record, pos, base, nested);
    if (!next.fault.empty() || next.cut_off || next.condition_cut ||
        !FieldsPlausible(next, base, record.size(), hints)) {
      return false;
    }
    pos += next.size;
    if (past) return true;
    past = pos >= cover_to;
  }
}

// How far back from the proof of a run-on list the reader looks for the
// instruction that was taken for values.
constexpr std::size_t kRunOnSearch = 16;

// The values of a 0x5B list, which has no end mark. Like the handheld, the
// reader takes values while the next byte could begin one (bit 7 clear),
// up to the end of the record. Two things prove that it has taken bytes
// that are no list values: a value the converter never writes (not in its
// shortest form, or with the flag bit), and a stop at bytes that are
// neither a value nor a text instruction (with the texts at hand: one
// naming a text). Then the reader goes back to the latest value from
// which the bytes read as sound instructions past the proof, and marks the
// list as running on.
void ReadOpenList(FieldReader& r, Instruction& ins, const DecodeHints& hints) {
  std::vector<std::size_t> ends = {r.pos()};
  std::vector<std::size_t> field_counts = {ins.fields.size()};
  std::size_t proof_end = 0;    // past the first byte that proves a run-on
  std::size_t proof_index = 0;  // the latest end the list may be cut back to
  bool bad_value = false;       // the bytes after the last value form none
  while (r.ok() && !r.at_end() && r.Peek() < 0x80 && !r.PadNext()) {
    const std::size_t mark = r.Mark();
    const std::size_t fields = ins.fields.size();
    r.Value();
    if (!r.ok()) {
      r.Rewind(mark, fields);
      bad_value = true;
      break;
    }
    const Field& value = ins.fields.back();
    if ((value.overlong || value.flag) && proof_end == 0) {
      proof_end = r.pos();
      proof_index = ends.size() - 1;
    }
    ends.push_back(r.pos());
    field_counts.push_back(ins.fields.size());
  }
  if (proof_end == 0 && !r.at_end() && !r.PadNext()) {
    // A text instruction may follow; with the texts at hand, only one whose
    // position names a text.
    const bool text_follows =
        !bad_value && r.Peek() >= 0xFC &&
        (hints.texts == nullptr ||
         (r.Remaining() >= 4 && hints.texts->Find(job::LoadU24BE(r.record(), r.pos() + 1)) != nullptr));
    if (!text_follows) {
      proof_end = r.pos() + 1;
      if (ends.size() < 2) {
        // Not a single value to give back: nothing to cut.
        ins.list_runs_on = true;
        ins.list_runs_on_at = r.offset();
        return;
      }
      proof_index = ends.size() - 2;  // the last value ends at the wrong byte
    }
  }
  if (proof_end == 0) return;
  ins.list_runs_on = true;
  ins.list_runs_on_at = r.base() + static_cast<std::uint32_t>(ends[proof_index]);
  if (!hints.look_ahead) return;
  const std::size_t lowest = proof_index > kRunOnSearch ? proof_index - kRunOnSearch : 0;
  for (std::size_t j = proof_index + 1; j-- > lowest;) {
    if (ReadsOnPast(r.record(), ends[j], proof_end, r.base(), hints)) {
      r.Rewind(ends[j], field_counts[j]);
      ins.list_runs_on_at = r.base() + static_cast<std::uint32_t>(ends[j]);
      return;
    }
  }
}

void ReadOperands(FieldReader& r, Instruction& ins, const DecodeHints& hints) {
  const TextRecords* texts = hints.texts;
  auto sub = [&] { return r.Subcode(); };
  switch (ins.opcode) {
    case 0x01:
      return;
    case 0x0B:
      switch (sub()) {
        case 0x01: case 0x03: case 0x05:
          r.W16(FieldRole::kImage);
          return;
        case 0x10:
          if (r.Peek() == 0x40) r.Byte(FieldRole::kStringVariable);
          else r.W16(FieldRole::kImage);
          r.Value();
          return;
        case 0x22: case 0x24: {
          const std::uint32_t n = r.Byte(FieldRole::kCount);
          for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
            if (r.Byte(FieldRole::kKind) == 0x02) r.W16(FieldRole::kImage);
          }
          return;
        }
        default:
          return;
      }
    case 0x0E:
      switch (sub()) {
        case 0x01: case 0x02: case 0x03: case 0x05: case 0x06: case 0x07:
          r.Byte(FieldRole::kMusic);
          return;
        case 0x10:
          r.Byte(FieldRole::kNumber);
          return;
        default:
          if (r.ok()) r.Fail(Format("0E %02llX is a form the converter drops, not one it writes", ins.subcode));
          return;
      }
    case 0x15:
      ReadCondition(r, ins);
      return;
    case 0x16:
      sub();
      r.W16(FieldRole::kScenario);
      return;
    case 0x18:
      if (sub() == 0x01) r.Value();
      return;
    case 0x19:
      switch (sub()) {
        case 0x01: case 0x04: case 0x06: r.Value(); return;
        case 0x02: case 0x05: r.Value(); r.Value(); return;
        default: return;
      }
    case 0x1B: case 0x1C:
      r.J24();
      return;
    case 0x1D: case 0x1E: {
      const std::uint32_t n = r.Byte(FieldRole::kCount);
      for (std::uint32_t i = 0; i < n && r.ok(); ++i) r.J24();
      return;
    }
    case 0x20:
      sub();
      return;
    case 0x37: case 0x39:
    case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F: case 0x40: case 0x41: case 0x42: case 0x43:
    case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F: case 0x50: case 0x51:
      r.Value();
      r.Value();
      return;
    case 0x56:
      r.Value();
      return;
    case 0x57:
      r.Value(); r.Value(); r.Value();
      return;
    case 0x58:
      ReadChoice(r, ins, texts);
      return;
    case 0x59:
      switch (sub()) {
        case 0x01: r.Value(); r.W16(FieldRole::kImage); return;
        case 0x02: case 0x04: case 0x05: r.Value(); r.Value(); return;
        case 0x03: r.Value(); r.Value(); r.Value(); return;
        default: r.Value(); return;
      }
    case 0x5B:
      if (const int s = sub(); s == 0x01 || s == 0x02) {
        r.Value();
        ReadOpenList(r, ins, hints);
        ins.open_ended = true;
      }
      return;
    case 0x5C: case 0x5D:
      sub();
      r.Value(); r.Value(); r.Value();
      return;
    case 0x5F:
      switch (sub()) {
        case 0x01: {
          r.Value();
          const std::uint32_t k = r.Byte(FieldRole::kKind);
          if (k == 0x01 || k == 0x11) r.Value();
          if (k == 0x02 || k == 0x12) { r.Value(); r.Value(); }
          return;
        }
        case 0x10: r.Value(); r.Value(); r.Value(); return;
        default: return;
      }
    case 0xFC: case 0xFD: case 0xFE: case 0xFF:
      r.P24();
      return;
    default:
      r.Fail(Format("%02llX at %05llX is no opcode of the handheld bytecode", ins.opcode, ins.offset));
      return;
  }
}

}  // namespace

Instruction DecodeInstruction(job::ByteView record, std::size_t pos, std::uint32_t base,
                              const TextRecords* texts) {
  DecodeHints hints;
  hints.texts = texts;
  return DecodeInstruction(record, pos, base, hints);
}

Instruction DecodeInstruction(job::ByteView record, std::size_t pos, std::uint32_t base, const DecodeHints& hints) {
  Instruction ins;
  ins.offset = base + static_cast<std::uint32_t>(pos);
  if (pos >= record.size()) {
    ins.fault = Format("no instruction at %05llX: the record ends there", ins.offset);
    return ins;
  }
  ins.opcode = record[pos];
  FieldReader r(record, pos + 1, base, ins);
  ReadOperands(r, ins, hints);
  ins.size = static_cast<std::uint32_t>(r.pos() - pos);
  return ins;
}

bool ScenarioCode::IsInstructionStart(std::uint32_t offset) const {
  const auto it = std::lower_bound(instructions.begin(), instructions.end(), offset,
                                   [](const Instruction& i, std::uint32_t o) { return i.offset < o; });
  return it != instructions.end() && it->offset == offset;
}

namespace {

// Decodes one record to its end. Returns false when an instruction was
// cut off by the record's end.
bool DecodeRecord(job::ByteView record, std::size_t start, std::uint32_t base, const DecodeHints& hints,
                  ScenarioCode& code) {
  std::size_t pos = start;
  while (pos < record.size()) {
    if (IsPadAt(record, pos, base)) {
      code.pad_offsets.push_back(base + static_cast<std::uint32_t>(pos));
      return true;
    }
    Instruction ins = DecodeInstruction(record, pos, base, hints);
    const bool cut = ins.cut_off;
    pos += ins.size == 0 ? 1 : ins.size;
    code.instructions.push_back(std::move(ins));
    if (cut) return false;
  }
  return true;
}

ScenarioCode DecodeOnce(job::ByteView first, const job::ByteView* second, const DecodeHints& hints) {
  ScenarioCode code;
  DecodeRecord(first, 0, 0, hints, code);
  const std::size_t first_count = code.instructions.size();

  // Where the first jump past the threshold ends is where the file must
  // be split, if anywhere.
  std::uint32_t split_due = 0;
  for (const Instruction& ins : code.instructions) {
    if (ins.opcode == 0x1C && ins.fault.empty() && ins.offset + ins.size > kSplitThreshold) {
      split_due = ins.offset + ins.size;
      break;
    }
  }

  if (second == nullptr) {
    if (split_due != 0) {
      code.faults.push_back(Format("the jump ending at %05llX passes %05llX, but the file is not split there",
                                   split_due, kSplitThreshold));
    }
    return code;
  }

  code.split = true;
  code.split_offset = static_cast<std::uint32_t>(first.size());
  const Instruction* last = first_count > 0 ? &code.instructions[first_count - 1] : nullptr;
  if (last == nullptr || last->opcode != 0x1C ||
      (last->offset + last->size + 1) / 2 * 2 != code.split_offset) {
    code.faults.push_back("the first record does not end with an unconditional jump, where a split must be");
  } else if (split_due == 0) {
    code.faults.push_back(Format("the file is split at %05llX, but no jump in it passes %05llX",
                                 code.split_offset, kSplitThreshold));
  } else if (last->offset + last->size != split_due) {
    code.faults.push_back(Format("the file is split after the jump ending at %05llX, not after the first jump past %05llX",
                                 last->offset + last->size, kSplitThreshold));
  }
  if (code.split_offset % 2 != 0) {
    code.faults.push_back(Format("the second record starts at the odd offset %05llX", code.split_offset));
  }
  if (second->empty()) return code;  // the splitting jump was the last instruction
  if (second->size() < 4) {
    code.faults.push_back(Format("the second record has %llu bytes, too few for its split marker", second->size()));
    return code;
  }
  const std::uint32_t marker = job::LoadU32BE(*second, 0);
  if (marker != code.split_offset + 4) {
    code.faults.push_back(Format("the split marker holds %llu, but the byte after it is at %llu", marker,
                                 code.split_offset + 4ull));
  }
  DecodeRecord(*second, 4, code.split_offset, hints, code);
  return code;
}

}  // namespace

ScenarioCode DecodeScenarioCode(job::ByteView first, const job::ByteView* second, const TextRecords* texts) {
  DecodeHints hints;
  hints.texts = texts;
  return DecodeOnce(first, second, hints);
}

}  // namespace handheld
