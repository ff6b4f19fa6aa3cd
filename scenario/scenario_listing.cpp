/*
 * Writes a readable listing of the scenario bytecode, for all rows of the file table, into a
 * single output file. WriteScenarioListing reads the files in table order, ListScenarioFile walks
 * one file's instructions, and an InstructionLister prints each of them. An instruction becomes
 * one main line of offset, codes, fields and comment, followed by indented lines for conditions,
 * items and similar groups. Text is built with plain line feeds and converted once per file when
 * it joins the listing. The listing stays in memory until the loop ends, so a cancelled run still
 * writes what it has so far.
 */
#include "scenario/scenario_listing.h"

#include <cstdio>
#include <string>
#include <vector>

#include "job/file_access.h"
#include "job/progress.h"
#include "job/texts.h"
#include "scenario/instruction_decoder.h"
#include "scenario/listing_texts.h"
#include "scenario/scenario_file_table.h"

namespace scenario {
namespace {

// The game's reader sees at most this much of a scenario file.
constexpr std::size_t kMaxScenarioFileBytes = 256 * 1024;

// Comments of the listing's own lines, code page 932.
constexpr std::string_view kConditionEnd = "\x8e\xae\x82\xcc\x95]\x89\xbf\x8fI\x97\xb9";          // 式の評価終了
// The H is the second byte of the full-width question mark, not part of the word "and". A hex
// escape takes in every hex digit that follows it, so check the next character when editing these
// strings.
constexpr std::string_view kConnective = "\x81Hand\x82\xa9or\x82\xcc\x89\x89\x8eZ\x8eq";         // ？andかorの演算子
constexpr std::string_view kNeverTrue = "\x8f\xed\x82\xc9\x95s\x90\xac\x97\xa7";                 // 常に不成立
constexpr std::string_view kTextWithSubstitution = "\x92u\x8a\xb7\x82\xa0\x82\xe8\x95\xb6\x8e\x9a\x97\xf1";  // 置換あり文字列
constexpr std::string_view kTextPlain = "\x92u\x8a\xb7\x82\xc8\x82\xb5\x95\xb6\x8e\x9a\x97\xf1";   // 置換なし文字列
constexpr std::string_view kChoiceEnd = "\x91I\x91\xf0\x8e\x88\x8fI\x97\xb9";                    // 選択肢終了
// The second byte of the first character equals an ASCII backslash, hence the escaped backslash
// after \x95.
constexpr std::string_view kDisplayAndWait = "\x95\\\x8e\xa6\x81\x95\x83L\x81[\x91\xd2\x82\xbf";  // 表示＆キー待ち

// The pattern must hold exactly one unsigned conversion, and results longer than 31 characters are
// cut to fit the buffer.
std::string Printf(const char* pattern, std::uint32_t v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, pattern, v);
  return buffer;
}
// Reads the 32 bits as two's complement, so 0xffffffff prints as -1.
std::string Signed(std::uint32_t v) { return std::to_string(static_cast<std::int32_t>(v)); }

// A field after its separator. Built by appending: GCC 12 takes
// "," + a string temporary for an overlapping copy and warns.
std::string Prefixed(std::string_view prefix, std::string_view field) {
  std::string out(prefix);
  out += field;
  return out;
}

// The bytes are copied as they are, without conversion or escaping, so quotes and line feeds
// inside a game text reach the listing too.
std::string Bytes(job::ByteView text) { return std::string(text.begin(), text.end()); }

// A comment pattern filled printf-style: %d and %x placeholders take the
// numbers in order, %s the strings in order; flags '0' and a width as in
// printf. A placeholder with nothing left prints nothing.
std::string FormatComment(std::string_view pattern, const std::vector<std::uint32_t>& numbers,
                          const std::vector<std::string>& strings) {
  std::string out;
  std::size_t next_number = 0;
  std::size_t next_string = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    std::size_t j = i + 1;
    // Only digits are added to the format, and the d or x comes below, so snprintf is never given
    // another conversion. "%03d" with 7 gives "007".
    std::string format = "%";
    while (j < pattern.size() && ((pattern[j] >= '0' && pattern[j] <= '9'))) format += pattern[j++];
    // A pattern that ends right after the percent sign or its width drops that unfinished
    // placeholder.
    if (j >= pattern.size()) break;
    const char conversion = pattern[j];
    if (conversion == '%') {
      out += '%';
    } else if (conversion == 's') {
      if (next_string < strings.size()) out += strings[next_string++];
    } else if (conversion == 'd' || conversion == 'x') {
      if (next_number < numbers.size()) {
        const std::uint32_t v = numbers[next_number++];
        // A large width in the pattern cannot overrun the buffer; snprintf cuts the number at 47
        // characters.
        char buffer[48];
        if (conversion == 'd') {
          std::snprintf(buffer, sizeof buffer, (format + "d").c_str(), static_cast<int>(static_cast<std::int32_t>(v)));
        } else {
          std::snprintf(buffer, sizeof buffer, (format + "x").c_str(), static_cast<unsigned>(v));
        }
        out += buffer;
      }
    }
    // Skips the whole placeholder, so an unknown conversion letter disappears from the output
    // along with its percent sign.
    i = j;
  }
  return out;
}

// A value as the listing prints it after a comma: v%d, f%04x, b%04x, @%04x.
std::string ValueText(ValueRole role, std::uint32_t v) {
  // For example, kNumber with 0xffffffff gives "v-1" and kFlag with 18 gives "f0012". A value
  // outside the enum gives an empty string.
  switch (role) {
    case ValueRole::kNumber: return Prefixed("v", Signed(v));
    case ValueRole::kFlag: return Printf("f%04x", v);
    case ValueRole::kBitFlag: return Printf("b%04x", v);
    case ValueRole::kStringVariable: return Printf("@%04x", v);
  }
  return {};
}

// A comparison operand inside its comment: numbers without the v.
std::string OperandText(ValueRole role, std::uint32_t v) {
  return role == ValueRole::kNumber ? Signed(v) : ValueText(role, v);
}

std::string StringField(const DecodedOperand& op) {
  // A string variable is shown by its number inside the quotes, as in ,"@0003"; other strings show
  // their text.
  if (op.kind == DecodedKind::kStringOperand && op.is_variable) return ",\"" + Printf("@%04x", op.number) + "\"";
  return ",\"" + Bytes(op.text) + "\"";
}

// Decides which part of the listing an operand belongs to. FirstLineFields and Comment skip what
// this accepts and TrailingLines skips what it rejects, so a new operand source that needs its own
// lines must be added here as well as there.
bool IsTrailing(const DecodedOperand& op) {
  switch (op.source) {
    case OperandKind::kCondition:
    case OperandKind::kImageItems:
    case OperandKind::kChoiceItems:
    case OperandKind::kNameEntries:
      return true;
    default:
      return op.kind == DecodedKind::kTarget && (op.style & kStyleOwnLines) != 0;
  }
}

// Prints one instruction by appending to out. It keeps references to the instruction and the text,
// so it must not outlive either; ListScenarioFile uses it as a temporary, before the walker
// refills the instruction.
class InstructionLister {
 public:
  InstructionLister(const DecodedInstruction& ins, std::string& out, job::Host& host)
      : ins_(ins), ops_(ins.operands), out_(out), host_(host) {}

  void Run() {
    out_ += Printf("%06x", static_cast<std::uint32_t>(ins_.offset));
    out_ += Printf("\t%02x", ins_.opcode);
    // An instruction cut off right after its opcode has no subcode byte to show.
    if (ins_.has_subcode && !(ins_.truncated && ins_.size < 2)) out_ += Printf(",%02x", ins_.subcode);
    FirstLineFields();
    // A truncated instruction gets no comment, because its operands may not fill the pattern; the
    // operands that are complete are still listed.
    if (!ins_.truncated) {
      const std::string comment = Comment();
      if (!comment.empty()) out_ += "\t\t;" + comment;
    }
    TrailingLines();
    // The warning comes after the lines are built, so a condition that ended badly is still listed
    // as far as it was decoded.
    if (ins_.condition == ConditionEnd::kBadToken || ins_.condition == ConditionEnd::kBelowZero) {
      host_.ShowMessage(job::MessageKind::kWarning, text::kConditionLevel);
    }
    out_ += '\n';
  }

 private:
  void FirstLineFields() {
    for (const DecodedOperand& op : ops_) {
      // Operands cut off by the end of the code are left out rather than shown with partial
      // values.
      if (!op.complete || IsTrailing(op)) continue;
      switch (op.kind) {
        case DecodedKind::kByte:
        case DecodedKind::kCount:
        case DecodedKind::kFlagSumKind:
          out_ += (op.style & kStyleDecimal) ? Prefixed(",", Signed(op.number)) : Printf(",%02x", op.number);
          break;
        case DecodedKind::kValue:
          // Hidden values are missing only from the field list; Comment still passes them to the
          // pattern.
          if (op.style & kStyleHidden) break;
          out_ += (op.style & kStyleSpaced) ? ", " : ",";
          out_ += ValueText(op.role, op.number);
          break;
        case DecodedKind::kString:
        case DecodedKind::kStringOperand:
          out_ += StringField(op);
          break;
        case DecodedKind::kTarget:
          out_ += Printf(",%08x", op.number);
          break;
        case DecodedKind::kValueListEnd:
          if (op.style & kStyleListEnd) out_ += ",0";
          break;
        case DecodedKind::kKeyWait:
          out_ += ",1";
          break;
        default:
          break;
      }
    }
  }

  std::string Comment() const {
    // This test must stay first, as the pattern and the setting row below are both read through
    // shape.
    if (ins_.shape == nullptr) return std::string(kUnknownInstructionComment);
    std::string_view pattern = ins_.shape->comment;
    std::vector<std::uint32_t> numbers;
    std::vector<std::string> strings;
    for (const DecodedOperand& op : ops_) {
      if (IsTrailing(op)) continue;
      if (op.kind == DecodedKind::kValue) numbers.push_back(op.number);
      if (op.kind == DecodedKind::kString || op.kind == DecodedKind::kStringOperand) {
        strings.push_back(op.is_variable ? Printf("@%04x", op.number) : Bytes(op.text));
      }
      // The operand replaces the shape's own comment, since the meaning depends on the kind byte
      // rather than on the opcode alone. If several operands set the pattern, the last one wins.
      if (op.kind == DecodedKind::kFlagSumKind) pattern = FlagSumShapeOf(static_cast<std::uint8_t>(op.number)).comment;
      if (op.kind == DecodedKind::kKeyWait) pattern = kDisplayAndWait;
    }
    const int setting = ins_.shape->SettingRow(ins_.subcode);
    // For a setting, its name takes the place of any strings collected from the operands.
    if (setting >= 0) strings = {std::string(SettingName(setting))};
    return FormatComment(pattern, numbers, strings);
  }

  // The operands from i on that belong to the group opened at i-1: those of
  // the same source up to the next element of kind `opener`.
  std::size_t GroupEnd(std::size_t i, DecodedKind opener) const {
    // Looks back at the opener, so i must be at least 1. The result is one past the group: with a
    // token at 3, two values at 4 and 5 and the next token at 6, GroupEnd(4) returns 6. A group
    // without operands returns i itself.
    const OperandKind source = ops_[i - 1].source;
    while (i < ops_.size() && ops_[i].source == source && ops_[i].kind != opener) ++i;
    return i;
  }

  bool GroupComplete(std::size_t begin, std::size_t end, std::size_t expected) const {
    // Too many operands fail as well as too few, so callers can index the group and fill its
    // comment without further checks.
    if (end - begin != expected) return false;
    for (std::size_t k = begin; k < end; ++k) {
      if (!ops_[k].complete) return false;
    }
    return true;
  }

  void TrailingLines() {
    // The group helpers return the last index they used, and the loop's increment then moves to
    // the next group. They never return less than i, so the loop always advances.
    for (std::size_t i = 0; i < ops_.size(); ++i) {
      const DecodedOperand& op = ops_[i];
      if (!op.complete || !IsTrailing(op)) continue;
      switch (op.kind) {
        case DecodedKind::kConditionToken:
          i = ConditionToken(i);
          break;
        case DecodedKind::kTarget:
          // Only the target that follows a properly closed condition is marked as the end of the
          // evaluation; other targets get a plain line.
          if (op.source == OperandKind::kTarget && ins_.condition == ConditionEnd::kClosed) {
            out_ += Printf("\n\t   %08x", op.number) + "\t\t;" + std::string(kConditionEnd);
          } else {
            out_ += Printf("\n\t%08x", op.number);
          }
          break;
        case DecodedKind::kImageItemKind:
          i = ImageItem(i);
          break;
        case DecodedKind::kChoiceItem:
          i = ChoiceItem(i);
          break;
        case DecodedKind::kString:  // a name entry: its string and its number
          // The string and its number share one line. If the number is absent or incomplete, the
          // entry is left out altogether.
          if (i + 1 < ops_.size() && ops_[i + 1].complete && ops_[i + 1].source == OperandKind::kNameEntries) {
            out_ += Prefixed("\n\t\"", Bytes(op.text)) + "\"," + ValueText(ValueRole::kNumber, ops_[i + 1].number);
            ++i;
          }
          break;
        default:
          break;
      }
    }
  }

  // Returns the index of the group's last element.
  std::size_t ConditionToken(std::size_t i) {
    const auto token = static_cast<std::uint8_t>(ops_[i].number);
    out_ += Printf("\n\t   %02x", token);
    switch (ClassifyConditionToken(token)) {
      case ConditionTokenKind::kOpen: out_ += "\t\t;{"; break;
      case ConditionTokenKind::kClose: out_ += "\t\t;}"; break;
      case ConditionTokenKind::kConnective: out_ += "\t\t;" + std::string(kConnective); break;
      case ConditionTokenKind::kSkip: out_ += "\t\t;skip"; break;
      case ConditionTokenKind::kInvalid: out_ += "\t\t;" + std::string(kUnknownInstructionComment); break;
      case ConditionTokenKind::kComparison: {
        const std::size_t end = GroupEnd(i + 1, DecodedKind::kConditionToken);
        // With fewer than two complete operands there is no comparison to spell out, so the
        // available values are listed without a comment.
        if (!GroupComplete(i + 1, end, 2)) {
          for (std::size_t k = i + 1; k < end; ++k) {
            if (ops_[k].complete) out_ += Prefixed(",", ValueText(ops_[k].role, ops_[k].number));
          }
          return end - 1;
        }
        const DecodedOperand& left = ops_[i + 1];
        const DecodedOperand& right = ops_[i + 2];
        const ComparisonShape& cmp = ComparisonShapeOf(token);
        // The fields keep the v of a number but the comment drops it: flag 0x12 against number 3
        // gives ",f0012,v3", and the comment shows f0012, the operator and 3.
        out_ += Prefixed(",", ValueText(left.role, left.number)) + "," + ValueText(right.role, right.number) + "\t\t;";
        if (cmp.never_true) {
          out_ += kNeverTrue;
        } else {
          out_ += OperandText(left.role, left.number) + " " + std::string(cmp.op) + " " +
                  OperandText(right.role, right.number);
        }
        return i + 2;
      }
    }
    return i;
  }

  std::size_t ImageItem(std::size_t i) {
    const auto kind = static_cast<std::uint8_t>(ops_[i].number);
    out_ += Printf("\n\t\t%02x", kind);
    const ImageItemShape item = ImageItemShapeOf(kind);
    // Without a known shape there is no operand count to check, so only the kind byte and the
    // unknown-instruction comment are printed.
    if (!item.known) {
      out_ += "\t\t;" + std::string(kUnknownInstructionComment);
      return i;
    }
    const std::size_t end = GroupEnd(i + 1, DecodedKind::kImageItemKind);
    for (std::size_t k = i + 1; k < end; ++k) {
      if (!ops_[k].complete) continue;
      out_ += ops_[k].kind == DecodedKind::kString ? StringField(ops_[k]) : Prefixed(",", ValueText(ops_[k].role, ops_[k].number));
    }
    // A full item has one operand more than item.numbers; the comment is added only when all of
    // them are complete.
    if (GroupComplete(i + 1, end, 1u + item.numbers)) out_ += "\t\t;???";
    return end - 1;
  }

  std::size_t ChoiceItem(std::size_t i) {
    const auto item = static_cast<std::uint8_t>(ops_[i].number);
    out_ += Printf("\n\t%02x", item);
    const std::size_t end = GroupEnd(i + 1, DecodedKind::kChoiceItem);
    switch (ChoiceItemOf(item)) {
      case ChoiceItemKind::kTextWithSubstitution:
      case ChoiceItemKind::kTextPlain:
        // The text is printed only when it is the item's single, complete operand; otherwise the
        // line keeps just the item byte.
        if (GroupComplete(i + 1, end, 1)) {
          out_ += StringField(ops_[i + 1]) + "\t\t;" +
                  std::string(ChoiceItemOf(item) == ChoiceItemKind::kTextPlain ? kTextPlain : kTextWithSubstitution);
        }
        break;
      case ChoiceItemKind::kInlineValue: {
        // The code can end before the kind byte. Leaving here also ensures that end is at least i
        // + 2 below, so the subtraction in GroupComplete cannot wrap around.
        if (end == i + 1 || !ops_[i + 1].complete) break;
        const auto kind = static_cast<std::uint8_t>(ops_[i + 1].number);
        out_ += Printf(",%02x", kind);
        const InlineValueShape shape = InlineValueShapeOf(kind);
        if (!shape.known) {
          out_ += "\t\t;" + std::string(kUnknownInstructionComment);
          break;
        }
        std::vector<std::uint32_t> numbers;
        // The operand at i + 1 was the kind, so the values start one later. They are printed as
        // fields and also collected to fill the comment's placeholders.
        for (std::size_t k = i + 2; k < end; ++k) {
          if (!ops_[k].complete) continue;
          out_ += Prefixed(",", ValueText(ops_[k].role, ops_[k].number));
          numbers.push_back(ops_[k].number);
        }
        // The comment needs all shape.count values, as FormatComment would silently leave gaps for
        // missing ones.
        if (GroupComplete(i + 2, end, shape.count)) out_ += "\t\t;" + FormatComment(shape.comment, numbers, {});
        break;
      }
      case ChoiceItemKind::kEnd: out_ += "\t\t;" + std::string(kChoiceEnd); break;
      case ChoiceItemKind::kSkip: out_ += "\t\t;skip"; break;
      case ChoiceItemKind::kMark: out_ += "\t\t;???"; break;
      case ChoiceItemKind::kOther: break;
    }
    return end - 1;
  }

  const DecodedInstruction& ins_;
  const std::vector<DecodedOperand>& ops_;
  std::string& out_;
  job::Host& host_;
};

// Every line feed of the listing is written as CR LF, those inside texts
// copied from the game included, as a text-mode file would have them.
void AppendWithCrLf(std::string_view text, job::Bytes& out) {
  for (const char c : text) {
    // A carriage return already in the text is kept, so CR LF in a game text comes out as CR CR
    // LF.
    if (c == '\n') out.push_back('\r');
    out.push_back(static_cast<std::uint8_t>(c));
  }
}

}  // namespace

std::filesystem::path ListingPath(const std::filesystem::path& output_folder) {
  // The listing goes beside the output folder, not into it: "out" gives "out/../seen.dmp".
  return output_folder / ".." / "seen.dmp";
}

void ListScenarioFile(job::ByteView file, std::string_view row, job::Bytes& out, job::Host& host) {
  const job::ByteView code = CodeOf(file);
  // The size in the heading is that of the code CodeOf returns, in hexadecimal, not that of the
  // whole file. The lines after it explain the prefixes ValueText prints.
  std::string text = "\n;" + std::string(row) + Printf("(0x63+%06x)", static_cast<std::uint32_t>(code.size())) +
                     "\n;\tfxxxx is flag.\n;\tbxxxx is bit flag.\n;\tvxxxx is variable length value.\n"
                     ";\t@xxxx is constant string.\n";
  InstructionWalker walker(code, WalkMode::kListing);
  DecodedInstruction ins;
  while (walker.Next(ins)) {
    InstructionLister(ins, text, host).Run();
    // Nothing can be decoded past a cut-off instruction, so the file's listing stops here with a
    // notice; the text gathered so far is still added below.
    if (ins.truncated) {
      host.Notice(job::text::FormatMessage(text::kFileEndsInsideInstruction, row));
      break;
    }
    if (ins.opcode == 0x00 && !ins.final) text += '\n';  // an empty line after a 0x00 inside the code
  }
  AppendWithCrLf(text, out);
}

bool WriteScenarioListing(const job::ConversionSettings& settings, job::Host& host,
                          const std::filesystem::path& work_folder, const std::filesystem::path& listing_path) {
  const auto rows = ScenarioFileRows();
  const int n = static_cast<int>(rows.size());
  job::Bytes listing;
  // Counting from 1 makes the progress end at exactly 1000: with 63 rows, the first file reports
  // 15 and the last 1000.
  for (int k = 1; k <= n; ++k) {
    const std::string_view row = rows[static_cast<std::size_t>(k - 1)];
    const std::string name = std::string(row) + ".TXT";
    // The archive may spell a name in other letter case (the game's own
    // file system ignores it), so the file is found as the conversion finds it.
    job::FileContents file = job::FolderNames(work_folder).Read(name, kMaxScenarioFileBytes);
    if (file.status == job::ReadStatus::kUnreadable) {
      host.Notice(job::text::FormatMessage(job::text::kUnreadableFile, name));
    }
    // A file that is missing or unreadable is listed as an empty one.
    if (file.status != job::ReadStatus::kOk) file.bytes.clear();
    // An empty file still gets its heading, so each row visited appears in the listing.
    ListScenarioFile(file.bytes, row, listing, host);
    job::ReportProgress(host, 1000 * k / n);
    // Cancelling ends the loop but not the function: the files listed up to here are still
    // written, and the result can still be true.
    if (job::PollCancel(host, settings)) break;
  }
  const job::ByteView parts[] = {listing};
  if (!job::WriteFileReplacing(listing_path, parts)) {
    host.ShowMessage(job::MessageKind::kFailure, text::kListingFailed);
    return false;
  }
  return true;
}

}  // namespace scenario
