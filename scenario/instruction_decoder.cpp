/*
 * Turns bytecode into a flat list of typed elements, one instruction per call, by following the
 * operand row found for its opcode and subcode. InstructionWalker calls DecodeInstruction, which
 * clears the caller's record and runs a Decoder made for that one instruction; the distance its
 * reader covered becomes the size that moves the walker on. Two signs end an instruction early:
 * the record's truncated flag when the bytes run out, and ended_ when a condition breaks off. The
 * reading loops test both, so no operand is read after either.
 */
#include "scenario/instruction_decoder.h"

#include "job/byte_reader.h"
#include "scenario/value_reader.h"

namespace scenario {
namespace {

class Decoder {
 public:
  Decoder(job::ByteView code, std::size_t offset, WalkMode mode, DecodedInstruction& out)
      : reader_(code, offset), mode_(mode), out_(out) {}

  std::size_t position() const { return reader_.position(); }

  void Run() {
    out_.opcode = reader_.ReadU8();
    const InstructionShape* const first_row = FirstOpcodeRow(out_.opcode);
    // The first row answers for the whole opcode. In kConversion the listing-only rows of 0x10
    // switch the subcode off, so one byte is taken and the byte after it starts the next
    // instruction.
    const bool has_subcode = first_row != nullptr && first_row->has_subcode &&
                             !(mode_ == WalkMode::kConversion && first_row->listing_only);
    // Has to be tested before anything more is read, while at_end still means that the opcode was
    // the last byte. An earlier 0x00 is an ordinary instruction without operands.
    if (out_.opcode == 0x00 && reader_.at_end()) out_.final = true;
    if (!has_subcode) {
      const InstructionShape* shape = OpcodeShapeOf(first_row);
      if (shape != nullptr && !(mode_ == WalkMode::kConversion && shape->listing_only)) {
        out_.shape = shape;
        out_.known = true;
      }
    } else {
      out_.has_subcode = true;
      if (reader_.at_end()) {
        out_.truncated = true;
        return;
      }
      out_.subcode = reader_.ReadU8();
      out_.shape = FindSubcodeShape(out_.opcode, out_.subcode);
      // The catch-all row of an opcode such as 0x16 is found here with known false. Its operands
      // are still read, which keeps the walk in step with the code.
      out_.known = out_.shape != nullptr && out_.shape->known;
    }
    if (out_.shape == nullptr) return;
    const auto shapes = out_.shape->operands();
    for (std::size_t i = 0; i < shapes.size() && !stopped(); ++i) {
      shape_index_ = i;
      const OperandShape& shape = shapes[i];
      // count_ is 0 until a kCount operand has been read. Example 0x1D with count byte 3: the
      // count, one flag, then three targets.
      const std::uint32_t repeat = shape.per_count ? count_ : shape.repeat;
      for (std::uint32_t r = 0; r < repeat && !stopped(); ++r) ReadOperand(shape);
    }
  }

 private:
  bool stopped() const { return out_.truncated || ended_; }

  // Appends an element that starts at `start` and ends at the reader's
  // position; marks the instruction truncated if the reader ran out.
  DecodedOperand& Add(DecodedKind kind, const OperandShape& shape, std::size_t start) {
    // The reference points into the vector, so callers may use it only until the next Add, which
    // can move the elements.
    DecodedOperand& op = out_.operands.emplace_back();
    op.kind = kind;
    op.source = shape.kind;
    op.shape_index = shape_index_;
    op.role = shape.role;
    op.style = shape.style;
    op.offset = start;
    op.size = reader_.position() - start;
    if (reader_.overrun()) {
      op.complete = false;
      out_.truncated = true;
    }
    return op;
  }

  // A missing first byte ends the walk inside the instruction.
  bool NeedByte() {
    if (!reader_.at_end()) return true;
    out_.truncated = true;
    return false;
  }

  void ReadByteAs(DecodedKind kind, const OperandShape& shape) {
    if (!NeedByte()) return;
    const std::size_t start = reader_.position();
    const std::uint8_t b = reader_.ReadU8();
    Add(kind, shape, start).number = b;
  }

  void ReadValueAs(const OperandShape& shape, ValueRole role) {
    if (!NeedByte()) return;
    const std::size_t start = reader_.position();
    const Value v = ReadValue(reader_);
    DecodedOperand& op = Add(DecodedKind::kValue, shape, start);
    op.number = v.number;
    op.flag_bit = v.flag_bit;
    // Replaces the role that Add took from the row: a comparison gives its left and right value
    // different roles under one row operand.
    op.role = role;
  }

  void ReadStringAs(const OperandShape& shape) {
    if (!NeedByte()) return;
    const std::size_t start = reader_.position();
    const job::ByteView text = ReadString(reader_);
    Add(DecodedKind::kString, shape, start).text = text;
  }

  void ReadOperand(const OperandShape& shape) {
    switch (shape.kind) {
      case OperandKind::kByte:
        ReadByteAs(DecodedKind::kByte, shape);
        break;
      case OperandKind::kCount:
        ReadByteAs(DecodedKind::kCount, shape);
        // Without the test back() could be an earlier element, or there could be none, as nothing
        // is appended when the byte is missing.
        if (!stopped()) count_ = out_.operands.back().number;
        break;
      case OperandKind::kValue:
        ReadValueAs(shape, shape.role);
        break;
      case OperandKind::kString:
        ReadStringAs(shape);
        break;
      case OperandKind::kStringOperand: {
        if (!NeedByte()) return;
        const std::size_t start = reader_.position();
        const StringOperand s = ReadStringOperand(reader_);
        DecodedOperand& op = Add(DecodedKind::kStringOperand, shape, start);
        op.is_variable = s.is_variable;
        op.number = s.variable;
        op.text = s.literal;
        break;
      }
      case OperandKind::kTarget: {
        if (!NeedByte()) return;
        const std::size_t start = reader_.position();
        const std::uint32_t target = reader_.ReadU32LE();
        Add(DecodedKind::kTarget, shape, start).number = target;
        break;
      }
      case OperandKind::kCondition:
        ReadCondition(shape);
        break;
      case OperandKind::kValueList:
        while (NeedByte()) {
          // The byte is only peeked at, since one other than 0x00 is the first of a value and has
          // to stay for ReadValueAs. If the data ends before the 0x00, NeedByte sets truncated.
          if (reader_.PeekU8() == 0x00) {
            const std::size_t start = reader_.position();
            reader_.ReadU8();
            Add(DecodedKind::kValueListEnd, shape, start);
            break;
          }
          ReadValueAs(shape, ValueRole::kNumber);
          if (stopped()) break;
        }
        break;
      case OperandKind::kImageItems: {
        ReadByteAs(DecodedKind::kImageItemKind, shape);
        if (stopped()) return;
        const ImageItemShape item = ImageItemShapeOf(static_cast<std::uint8_t>(out_.operands.back().number));
        // An unknown kind takes its one byte and no more; the next of the counted items starts
        // right behind it.
        if (!item.known) return;
        ReadStringAs(shape);
        for (int i = 0; i < item.numbers && !stopped(); ++i) ReadValueAs(shape, ValueRole::kNumber);
        break;
      }
      case OperandKind::kChoiceItems:
        ReadChoiceItems(shape);
        break;
      case OperandKind::kNameEntries:
        ReadStringAs(shape);
        if (!stopped()) ReadValueAs(shape, ValueRole::kNumber);
        break;
      case OperandKind::kFlagSumTerms: {
        ReadByteAs(DecodedKind::kFlagSumKind, shape);
        if (stopped()) return;
        const FlagSumShape terms = FlagSumShapeOf(static_cast<std::uint8_t>(out_.operands.back().number));
        for (int i = 0; i < terms.count && !stopped(); ++i) ReadValueAs(shape, terms.role);
        break;
      }
      case OperandKind::kOptionalKeyWait:
        // The end of the data is no truncation here, as the element is optional. A byte other than
        // 0x01 stays unread and becomes the next opcode.
        if (!reader_.at_end() && reader_.PeekU8() == 0x01) ReadByteAs(DecodedKind::kKeyWait, shape);
        break;
    }
  }

  // Example in kListing: '(' raises depth to 1, a comparison leaves it there, ')' brings it to 0
  // and the loop ends. kConversion starts at 1, so it stops at 0 before it could go below.
  void ReadCondition(const OperandShape& shape) {
    int depth = 0;
    if (mode_ == WalkMode::kConversion) {
      ReadByteAs(DecodedKind::kConditionOpen, shape);
      depth = 1;
    }
    while (!stopped()) {
      ReadByteAs(DecodedKind::kConditionToken, shape);
      if (stopped()) return;
      const auto token = static_cast<std::uint8_t>(out_.operands.back().number);
      switch (ClassifyConditionToken(token)) {
        case ConditionTokenKind::kOpen:
          ++depth;
          break;
        case ConditionTokenKind::kClose:
          --depth;
          break;
        case ConditionTokenKind::kConnective:
        case ConditionTokenKind::kSkip:
          break;
        case ConditionTokenKind::kComparison: {
          const ComparisonShape& cmp = ComparisonShapeOf(token);
          ReadValueAs(shape, cmp.left);
          if (!stopped()) ReadValueAs(shape, cmp.right);
          break;
        }
        case ConditionTokenKind::kInvalid:
          out_.condition = ConditionEnd::kBadToken;
          // truncated stays false, so the target is left out but the walk goes on with the byte
          // after the bad one.
          ended_ = true;
          return;
      }
      if (stopped()) return;
      if (depth < 0) {
        out_.condition = ConditionEnd::kBelowZero;
        ended_ = true;
        return;
      }
      // In kListing a condition that opens with a comparison instead of '(' is still at depth 0
      // here and so closes after that one comparison.
      if (depth == 0) break;
    }
    if (!stopped()) out_.condition = ConditionEnd::kClosed;
  }

  // Only 0x23 or the end of the data stops the loop; an unlisted byte counts as an item of one
  // byte.
  void ReadChoiceItems(const OperandShape& shape) {
    while (!stopped()) {
      ReadByteAs(DecodedKind::kChoiceItem, shape);
      if (stopped()) return;
      const auto item = static_cast<std::uint8_t>(out_.operands.back().number);
      switch (ChoiceItemOf(item)) {
        case ChoiceItemKind::kTextWithSubstitution:
        case ChoiceItemKind::kTextPlain:
          ReadStringAs(shape);
          break;
        case ChoiceItemKind::kInlineValue: {
          ReadByteAs(DecodedKind::kInlineValueKind, shape);
          if (stopped()) return;
          const InlineValueShape inline_value =
              InlineValueShapeOf(static_cast<std::uint8_t>(out_.operands.back().number));
          for (int i = 0; i < inline_value.count && !stopped(); ++i) ReadValueAs(shape, inline_value.roles[i]);
          break;
        }
        case ChoiceItemKind::kEnd:
          return;
        case ChoiceItemKind::kSkip:
        case ChoiceItemKind::kMark:
        case ChoiceItemKind::kOther:
          break;
      }
    }
  }

  job::ByteReader reader_;
  WalkMode mode_;
  DecodedInstruction& out_;
  std::size_t shape_index_ = 0;
  std::uint32_t count_ = 0;
  bool ended_ = false;  // the condition ended the instruction early
};

}  // namespace

job::ByteView CodeOf(job::ByteView file) {
  return file.size() > kCodeStart ? file.subspan(kCodeStart) : job::ByteView();
}

bool DecodeInstruction(job::ByteView code, std::size_t offset, WalkMode mode, DecodedInstruction& out) {
  // Every field is reset before the offset is tested, so a false return leaves nothing of the
  // previous instruction behind.
  out.operands.clear();
  out.offset = offset;
  out.size = 0;
  out.opcode = 0;
  out.has_subcode = false;
  out.subcode = 0;
  out.shape = nullptr;
  out.known = false;
  out.final = false;
  out.truncated = false;
  out.condition = ConditionEnd::kNone;
  if (offset >= code.size()) return false;
  Decoder decoder(code, offset, mode, out);
  decoder.Run();
  // At least 1, because the opcode byte is always read; the walker relies on this to move forward.
  out.size = decoder.position() - offset;
  return true;
}

bool InstructionWalker::Next(DecodedInstruction& out) {
  if (done_ || !DecodeInstruction(code_, offset_, mode_, out)) {
    done_ = true;
    return false;
  }
  offset_ += out.size;
  if (out.final || out.truncated) done_ = true;
  return true;
}

}  // namespace scenario
