/*
 * Generates a scenario file by drawing instructions at random until both the wanted code size and
 * the wanted number of new texts are reached. Texts, choices and plain jumps have their own
 * generators; everything else is written operand by operand from a row of the shape table. The
 * start of each instruction is recorded on the way, and jump operands are left as zeros. Only when
 * the code is complete does Run point them at recorded starts, so jumps can go forward as well as
 * back.
 */
#include "tools/synthetic_scenario.h"

#include <random>
#include <string>
#include <vector>

#include "image/image_name_table.h"
#include "job/byte_writer.h"
#include "scenario/instruction_shapes.h"
#include "scenario/scenario_file_table.h"

namespace tools {
namespace {

using scenario::InstructionShape;
using scenario::OperandKind;
using scenario::OperandShape;

// Good for one Run: the code, the starts and the fixups pile up in the members and are not reset.
class Writer {
 public:
  explicit Writer(const SyntheticScenarioOptions& options) : options_(options), rng_(options.seed) {
    for (const InstructionShape& row : scenario::InstructionShapes()) {
      // Texts and choices come from their own generators; the passes read
      // 0x10 as one byte, so its rows would not be walked as written.
      if (row.listing_only || row.opcode == 0xFE || row.opcode == 0xFF) continue;
      if (options.handheld_checkable && row.opcode == 0x5B && (row.covers(0x01) || row.covers(0x02))) continue;
      // The address is kept, not a copy, because Instruction compares it with the row
      // FindSubcodeShape returns.
      rows_.push_back(&row);
    }
  }

  job::Bytes Run() {
    job::Bytes file(scenario::kCodeStart, 0);
    while (code_.size() < options_.code_bytes || new_placed_ < options_.new_texts) {
      starts_.push_back(code_.size());
      const int r = Percent();
      // Once the code is long enough only message texts are drawn, to place the ids still owed.
      // Before that the shares add up as thresholds: by default 0 to 29 is a text, 30 to 32 a
      // choice, 33 and 34 a jump, and the rest a table row.
      if (code_.size() >= options_.code_bytes || r < options_.text_percent) {
        Text();
      } else if (r < options_.text_percent + options_.choice_percent) {
        Choice();
      } else if (r < options_.text_percent + options_.choice_percent + options_.jump_percent) {
        Put(0x1C);
        Target();
      } else {
        Instruction(*rows_[Below(rows_.size())]);
      }
    }
    // A kept last instruction: a jump to a dropped instruction at the very
    // end would otherwise land at the end of the rewritten bytecode.
    starts_.push_back(code_.size());
    Put(0x56);  // random numbers, kept as 56 00; a 0x01 could join a text
    Put(0x10);
    for (std::size_t at : target_fixups_) {
      // The closing instruction is in starts_ too, so there is a start to pick even when the loop
      // above wrote nothing.
      std::uint32_t target = static_cast<std::uint32_t>(starts_[Below(starts_.size())]);
      // A stray target can lie up to 7 bytes past the end of the code, or hit a real start by
      // chance.
      if (options_.stray_targets && Percent() < 5) target = static_cast<std::uint32_t>(Below(code_.size() + 8));
      for (int i = 0; i < 4; ++i) code_[at + i] = static_cast<std::uint8_t>(target >> (8 * i));
    }
    code_.push_back(0x00);
    file.insert(file.end(), code_.begin(), code_.end());
    return file;
  }

 private:
  // n must be at least 1, because 0 - 1 wraps to the largest size_t. The standard leaves the
  // distribution's algorithm open, so another standard library may make a different file from the
  // same seed.
  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  int Percent() { return static_cast<int>(Below(100)); }
  void Put(std::uint32_t b) { code_.push_back(static_cast<std::uint8_t>(b)); }
  void Put(const job::Bytes& bytes) { code_.insert(code_.end(), bytes.begin(), bytes.end()); }

  // Favours short encodings: more than half the numbers fit in one byte, values below 0x1000 take
  // at most two, and those up to 0x3FFFF at most three. With edge_values, one draw in a hundred is
  // a full 32-bit number.
  std::uint32_t RandomNumber() {
    const int r = Percent();
    if (r < 55) return static_cast<std::uint32_t>(Below(16));
    if (r < 75) return static_cast<std::uint32_t>(Below(64));
    if (r < 90) return static_cast<std::uint32_t>(Below(0x1000));
    if (!options_.edge_values || r < 99) return static_cast<std::uint32_t>(Below(0x40000));
    return static_cast<std::uint32_t>(rng_());
  }

  // The game's variable length value: the shortest form, or for a small
  // number also the one-byte form without a length (never 0x00 in a list).
  void Value(std::uint32_t n, bool in_list = false) {
    job::Bytes rest;
    // The low 4 bits go in the first byte and the rest follows, lowest byte first: 300 gives 0x2C
    // 0x12. A 5 becomes 0x15 or, outside lists, sometimes plain 0x05, while 0 is written as 0x10.
    for (std::uint32_t v = n >> 4; v != 0; v >>= 8) rest.push_back(static_cast<std::uint8_t>(v));
    if (rest.empty() && !in_list && n != 0 && Percent() < 50) {
      Put(n);  // L = 0
      return;
    }
    Put(((1 + rest.size()) << 4) | (n & 0x0F));
    Put(rest);
  }
  void Value() { Value(RandomNumber()); }

  job::Bytes ImageName() {
    const auto rows = image::ImageNameRows();
    const std::string_view name = Percent() < 90 ? image::ImageNameOf(rows[Below(rows.size())]) : "NOSUCH";
    return job::Bytes(name.begin(), name.end());
  }

  // The length runs from 0 to max, so the string may be empty. Only the letters A to Z occur,
  // hence no '@' and no zero byte.
  job::Bytes AsciiString(std::size_t max) {
    job::Bytes s(Below(max + 1));
    for (auto& b : s) b = static_cast<std::uint8_t>('A' + Below(26));
    return s;
  }

  void String(const job::Bytes& s) {
    Put(s);
    Put(0x00);
  }

  // A literal never starts with '@', so a string operand holds either.
  void StringOperand(const job::Bytes& literal, bool variable_allowed = true) {
    if (variable_allowed && Percent() < 15) {
      Put(0x40);
      Value();
    } else {
      String(literal);
    }
  }

  // Around the table's range, or only its rows.
  std::uint32_t ScenarioNumber() {
    if (!options_.handheld_checkable) return static_cast<std::uint32_t>(40 + Below(480));
    const auto rows = scenario::ScenarioFileRows();
    // Skips the four-letter prefix and reads digits up to the first other character, so a name
    // like SEEN150.TXT gives 150.
    return static_cast<std::uint32_t>(std::stoul(std::string(rows[Below(rows.size())].substr(4))));
  }

  std::uint32_t TextId() {
    // New ids are handed out in rising order, and every id below known may be repeated. With
    // first_text_id 100 and three texts placed, the result is 103 as a new text or something from
    // 0 to 102 again. With known at 0 there is nothing to repeat, so a new text is forced if one
    // is still owed.
    const std::uint32_t known = options_.first_text_id + new_placed_;
    if (new_placed_ < options_.new_texts && (known == 0 || Percent() < 70)) {
      ++new_placed_;
      return known;
    }
    return known == 0 ? 0 : static_cast<std::uint32_t>(Below(known));
  }

  job::Bytes TextBytes() {
    // This path takes no id, so an overlong text does not count towards new_texts.
    if (options_.edge_values && Percent() < 1) return job::Bytes(300, 0x88);
    return SyntheticText(TextId());
  }

  void Text() {
    Put(Percent() < 50 ? 0xFE : 0xFF);
    String(TextBytes());
    if (Percent() < 40) Put(0x01);
  }

  void ChoiceText() {
    Put(Percent() < 50 ? 0xFE : 0xFF);
    String(TextBytes());
  }

  void ChoiceItems() {
    const std::size_t items = 1 + Below(5);
    bool ends_in_text = false;
    for (std::size_t i = 0; i < items; ++i) {
      const int r = Percent();
      // The handheld option gives the share of the inline values to texts, so the branch below is
      // not reached with it.
      if (r < 50 || (options_.handheld_checkable && r < 80)) {
        ChoiceText();
        ends_in_text = true;
      } else if (r < 80) {
        ends_in_text = false;
        const std::uint8_t kinds[] = {0x01, 0x02, 0x03, 0x07};
        const std::uint8_t k = kinds[Below(4)];
        Put(0x10);
        Put(k);
        for (int v = 0; v < scenario::InlineValueShapeOf(k).count; ++v) Value();
      } else {
        const std::uint8_t skipped[] = {0x22, 0x28, 0x00, 0x41};
        Put(skipped[Below(4)]);
      }
    }
    // A skipped byte leaves ends_in_text as it was, so under this option the text is added only
    // when no item was a text.
    if (options_.handheld_checkable && !ends_in_text) ChoiceText();
    Put(0x23);
  }

  void Choice() {
    const std::uint8_t sub = static_cast<std::uint8_t>(1 + Below(3));
    Put(0x58);
    Put(sub);
    Value();
    if (sub == 0x03) Value();
    ChoiceItems();
  }

  void Condition(int depth) {
    Put(0x28);
    const std::size_t terms = 1 + Below(3);
    for (std::size_t t = 0; t < terms; ++t) {
      if (t > 0) Put(Percent() < 50 ? 0x26 : 0x27);
      if (Percent() < 10) Put(0x2A);
      // Nesting stops at depth 2, which limits a condition to three levels and ends the recursion.
      if (depth < 2 && Percent() < 20) {
        Condition(depth + 1);
      } else {
        Put(0x36 + Below(0x20));
        Value();
        Value();
      }
    }
    Put(0x29);
  }

  void Target() {
    // Records an offset into code_, without the header, which is how Run patches the bytes later.
    target_fixups_.push_back(code_.size());
    Put(job::Bytes(4, 0));
  }

  void Operand(const InstructionShape& row, const OperandShape& shape, std::uint32_t& count) {
    switch (shape.kind) {
      case OperandKind::kByte:
        Put(Below(256));
        break;
      case OperandKind::kCount:
        // Passed back through the reference so that later operands of the same instruction can
        // repeat by it.
        count = static_cast<std::uint32_t>(Below(4));
        Put(count);
        break;
      case OperandKind::kValue:
        Value(row.opcode == 0x16 ? ScenarioNumber() : RandomNumber());
        break;
      case OperandKind::kString:
        String(row.opcode == 0x59 ? ImageName() : AsciiString(12));
        break;
      case OperandKind::kStringOperand:
        if (row.opcode == 0x0B) {
          StringOperand(ImageName());
        } else if (row.opcode == 0x0E) {
          const std::string name = "BGM" + std::to_string(Below(300));
          // Music named by a variable has no track number to write.
          const bool music = row.covers(0x01) || row.covers(0x05);
          StringOperand(job::Bytes(name.begin(), name.end()), !music || options_.edge_values);
        } else {
          StringOperand(AsciiString(12));
        }
        break;
      case OperandKind::kTarget:
        Target();
        break;
      case OperandKind::kCondition:
        Condition(0);
        break;
      case OperandKind::kValueList:
        // In a list each value starts with a byte of 0x10 or more, so a 0x00 where a value would
        // start can only be the end.
        for (std::size_t i = Below(5); i > 0; --i) Value(RandomNumber(), true);
        Put(0x00);
        break;
      case OperandKind::kImageItems: {
        const std::uint8_t kinds[] = {0x01, 0x02, 0x03, 0x04, 0x09};
        const std::uint8_t kind = kinds[Below(5)];
        Put(kind);
        const scenario::ImageItemShape item = scenario::ImageItemShapeOf(kind);
        if (!item.known) break;
        String(kind == 0x02 ? ImageName() : AsciiString(8));
        for (int i = 0; i < item.numbers; ++i) Value();
        break;
      }
      case OperandKind::kChoiceItems:
        ChoiceItems();
        break;
      case OperandKind::kNameEntries:
        String(AsciiString(8));
        Value();
        break;
      case OperandKind::kFlagSumTerms: {
        const std::uint8_t kinds[] = {0x01, 0x02, 0x11, 0x12, 0x05};
        const std::uint8_t kind = kinds[Below(5)];
        Put(kind);
        for (int i = 0; i < scenario::FlagSumShapeOf(kind).count; ++i) Value();
        break;
      }
      case OperandKind::kOptionalKeyWait:
        if (Percent() < 50) Put(0x01);
        break;
    }
  }

  void Instruction(const InstructionShape& row) {
    Put(row.opcode);
    if (row.has_subcode) {
      std::uint8_t sub = 0;
      // A subcode the row covers and that no earlier row of its opcode takes.
      do {
        // Counts the steps in the range, both ends included: first 1, last 7 and step 2 give four
        // choices, 1, 3, 5 and 7. The loop ends only if at least one of them resolves to this very
        // row.
        sub = static_cast<std::uint8_t>(row.subcode_first +
                                        row.subcode_step * Below((row.subcode_last - row.subcode_first) /
                                                                     row.subcode_step + 1));
      } while (scenario::FindSubcodeShape(row.opcode, sub) != &row);
      Put(sub);
    }
    std::uint32_t count = 0;
    for (const OperandShape& shape : row.operands()) {
      // A per_count operand must come after its count in the row; before that, count is 0 and
      // nothing would be written.
      const std::uint32_t repeat = shape.per_count ? count : shape.repeat;
      for (std::uint32_t i = 0; i < repeat; ++i) Operand(row, shape, count);
    }
  }

  const SyntheticScenarioOptions& options_;
  std::mt19937 rng_;
  std::vector<const InstructionShape*> rows_;
  job::Bytes code_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> target_fixups_;
  std::uint32_t new_placed_ = 0;
};

}  // namespace

job::Bytes SyntheticText(std::uint32_t id) {
  // 漢, the id in full-width digits, 漢, then kana and kanji picked by the
  // id: the digits between the two kanji keep texts of distinct ids apart.
  job::Bytes text = {0x8A, 0xBF};
  const std::string digits = std::to_string(id);
  // Full-width digits are 0x82 0x4F to 0x82 0x58, so id 42 gives 0x82 0x53 0x82 0x51 between the
  // two kanji.
  for (char d : digits) text.insert(text.end(), {0x82, static_cast<std::uint8_t>(0x4F + (d - '0'))});
  text.insert(text.end(), {0x8A, 0xBF});
  // Depends on the id alone, with unsigned wraparound, so an id has the same text in every file.
  // Between 4 and 15 characters follow; id 1 gets 5.
  std::uint32_t h = id * 2654435761u;
  const std::size_t extra = 4 + h % 12;
  for (std::size_t i = 0; i < extra; ++i) {
    h = h * 1103515245u + 12345u;
    if ((h >> 16) % 3 == 0) {
      text.insert(text.end(), {0x82, static_cast<std::uint8_t>(0xA0 + (h >> 20) % 0x50)});  // hiragana
    } else {
      // Trail bytes run from 0x9F to 0xFB, because the kanji under lead byte 0x88 begin at 0x9F.
      // No byte is 0x00, which would end the string early.
      text.insert(text.end(), {static_cast<std::uint8_t>(0x88 + (h >> 20) % 8),
                               static_cast<std::uint8_t>(0x9F + (h >> 24) % 0x5D)});  // kanji
    }
  }
  return text;
}

// The Writer holds options by reference, which is enough here as it lives only for this call.
job::Bytes MakeSyntheticScenario(const SyntheticScenarioOptions& options) { return Writer(options).Run(); }

}  // namespace tools
