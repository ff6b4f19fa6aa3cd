// tidemark disasm sorelsen.pdb [--file SEEN050]: the handheld bytecode of
// each scenario file, one instruction a line, texts inline and jump
// targets as labels.
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/database_file.h"
#include "cli/handheld_text.h"
#include "handheld/handheld_bytecode_reader.h"
#include "handheld/pdb_reader.h"
#include "handheld/scenario_database_check.h"
#include "handheld/scenario_file_names.h"
#include "image/image_name_table.h"
#include "job/file_access.h"

namespace cli {
namespace {

using handheld::Field;
using handheld::FieldKind;
using handheld::FieldRole;
using handheld::Instruction;

// Goes to stdout for --help and to stderr, with status 2, for a wrong command line. The L labels
// and the f and b prefixes it describes are written by Listing, so a change there has to be
// repeated here.
constexpr const char* kDisasmUsage =
    "usage: tidemark disasm sorelsen.pdb [--file SEEN050]\n"
    "  Lists the handheld bytecode of every scenario file (or of one), one\n"
    "  instruction a line: offset, bytes, mnemonic, operands. Texts are shown\n"
    "  inline, jump targets as labels L<offset>. Flags print as f<hex>, bit\n"
    "  flags as b<hex>. Exit status 1 when a listed file has faults.\n";

// The arguments reach snprintf unchanged, so each must fit its conversion and a std::string has to
// go in as c_str().
std::string Printf(const char* pattern, auto... args) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// Opcode families add their subcode in hex, so opcode 0x0E with subcode 5 gives "music.05".
// Operands compares the result with "db" to recognise a byte that has no name here, so that word
// must stay the same in both places.
std::string Mnemonic(const Instruction& ins) {
  const int s = ins.subcode;
  switch (ins.opcode) {
    case 0x01: return "wait";
    case 0x0B: return Printf("graphics.%02X", s);
    case 0x0E: return Printf("music.%02X", s);
    case 0x15: return "if";
    case 0x16: return s == 0x01 ? "scenario.jump" : s == 0x02 ? "scenario.call" : Printf("scenario.%02X", s);
    case 0x18: return Printf("textcolour.%02X", s);
    case 0x19: return Printf("timer.%02X", s);
    case 0x1B: return "call";
    case 0x1C: return "jump";
    case 0x1D: return "call.indexed";
    case 0x1E: return "jump.indexed";
    case 0x20: return Printf("op20.%02X", s);
    case 0x56: return "random";
    case 0x57: return "random3";
    case 0x58: return "choice";
    case 0x59: return Printf("string.%02X", s);
    case 0x5B: return Printf("setflags.%02X", s);
    case 0x5C: return Printf("fillflags.%02X", s);
    case 0x5D: return Printf("copyflags.%02X", s);
    case 0x5F: return Printf("addflags.%02X", s);
    case 0xFC: case 0xFD: return "text.wait";
    case 0xFE: case 0xFF: return "text";
    default:
      // These are the opcodes that Operands writes out as assignments; the two lists have to
      // change together.
      if (ins.opcode == 0x37 || ins.opcode == 0x39 || (ins.opcode >= 0x3B && ins.opcode <= 0x43) ||
          (ins.opcode >= 0x49 && ins.opcode <= 0x51)) {
        return "let";
      }
      return "db";
  }
}

// Writes the operand column for one scenario file. Operands is the way in: it hands conditions to
// Condition, writes assignments itself and joins everything else from FieldText, which picks the
// form by the field's role. The report supplies the pooled texts and the code tells which offsets
// start an instruction. Both are held by reference and must outlive the listing.
class Listing {
 public:
  Listing(const handheld::ScenarioDatabaseReport& report, const handheld::ScenarioCode& code)
      : report_(report), code_(code) {}

  std::string Text(std::uint32_t position) const {
    const handheld::PooledText* t = report_.texts.Find(position);
    if (t == nullptr) return Printf("%06X <no text starts here>", position);
    return Printf("%06X ", position) + "\"" + HandheldTextToUtf8(t->bytes) + "\"";
  }

  // ListFile makes the same test before it prints a label line, so each L00120 has its line to
  // jump to, while a target inside an instruction shows as ?00120.
  std::string Target(std::uint32_t offset) const {
    return Printf(code_.IsInstructionStart(offset) ? "L%05X" : "?%05X", offset);
  }

  std::string FieldText(const Field& f) const {
    switch (f.role) {
      case FieldRole::kCount: return Printf("[%u]", f.value);
      case FieldRole::kKind: return Printf("kind=%u", f.value);
      case FieldRole::kToken: return Printf("tok%02X", f.value);
      case FieldRole::kImage: return ImageText(f.value);
      case FieldRole::kScenario: {
        // Scenario numbers count from 1 and the name table from 0. Zero is caught first because
        // subtracting 1 from it would wrap to a huge index; it prints as "?#0".
        const std::string_view name = f.value >= 1 ? handheld::ScenarioFileName(f.value - 1) : std::string_view();
        return (name.empty() ? std::string("?") : std::string(name)) + Printf("#%u", f.value);
      }
      case FieldRole::kMusic: return Printf("track=%u", f.value);
      case FieldRole::kStringVariable: return "@variable";
      case FieldRole::kText: return Text(f.value);
      case FieldRole::kTarget: return Target(f.value);
      case FieldRole::kNumber: break;
    }
    return Printf("%u", f.value) + (f.flag ? "!" : "");
  }

  std::string Operands(const Instruction& ins) const {
    const auto& fs = ins.fields;
    if (ins.opcode == 0x15) return Condition(ins);
    // An assignment is written out only when it was decoded to exactly two value fields. Otherwise
    // the same opcode falls through to the plain field list, which still shows what was read.
    if (fs.size() == 2 && fs[0].kind == FieldKind::kValue && fs[1].kind == FieldKind::kValue) {
      static constexpr const char* kOps[9] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
      if (ins.opcode == 0x37) return Printf("b%04X = %u", fs[0].value, fs[1].value);
      if (ins.opcode == 0x39) return Printf("b%04X = b%04X", fs[0].value, fs[1].value);
      // The distance from the start of the range picks the operator: 0x3D - 0x3B = 2 gives "-=",
      // and 0x43 gives 8, the last of the nine. The range from 0x49 repeats the order with a flag
      // on the right.
      if (ins.opcode >= 0x3B && ins.opcode <= 0x43) {
        return Printf("f%04X %s %u", fs[0].value, kOps[ins.opcode - 0x3B], fs[1].value);
      }
      if (ins.opcode >= 0x49 && ins.opcode <= 0x51) {
        return Printf("f%04X %s f%04X", fs[0].value, kOps[ins.opcode - 0x49], fs[1].value);
      }
    }
    if (ins.opcode == 0x58 && ins.lone_choice) return "(no items: a choice subcode the handheld does not use)";
    std::string out;
    for (const Field& f : fs) {
      if (!out.empty()) out += ' ';
      out += FieldText(f);
    }
    // A faulty byte without fields would leave the column empty, so the byte itself is shown, as
    // in "db 0x44".
    if (!ins.fault.empty() && ins.fields.empty() && Mnemonic(ins) == "db") out = Printf("0x%02X", ins.opcode);
    return out;
  }

 private:
  static std::string ImageText(std::uint32_t number) {
    if (number == 0) return "none#0";
    const auto rows = image::ImageNameRows();
    // Image numbers count from 1, so number 1 is rows[0], which inspect lists as record 0.
    if (number <= rows.size()) return std::string(image::ImageNameOf(rows[number - 1])) + Printf("#%u", number);
    return Printf("?#%u", number);
  }

  // The left and right operands and the operator of comparison tokens.
  static std::string Comparison(std::uint32_t token, std::uint32_t a, std::uint32_t b) {
    auto flag = [](std::uint32_t v) { return Printf("f%04X", v); };
    auto bit = [](std::uint32_t v) { return Printf("b%04X", v); };
    auto num = [](std::uint32_t v) { return Printf("%u", v); };
    // Comparison tokens are numbered apart from opcodes: 0x37 tests a bit flag here but assigns
    // one as an opcode. Token 0x3B with 16 and 1 gives "f0010 == 1".
    switch (token) {
      case 0x36: return bit(a) + " != " + num(b);
      case 0x37: return bit(a) + " == " + num(b);
      case 0x38: return bit(a) + " != " + bit(b);
      case 0x39: return bit(a) + " == " + bit(b);
      case 0x3A: return flag(a) + " != " + num(b);
      case 0x3B: return flag(a) + " == " + num(b);
      case 0x41: case 0x42: return flag(a) + " & " + num(b);
      case 0x43: return flag(a) + " ^ " + num(b);
      case 0x44: return flag(a) + " <= " + num(b);
      case 0x45: return flag(a) + " >= " + num(b);
      case 0x46: return flag(a) + " < " + num(b);
      case 0x47: return flag(a) + " > " + num(b);
      case 0x48: return flag(a) + " != " + flag(b);
      case 0x49: return flag(a) + " == " + flag(b);
      case 0x4F: case 0x50: return flag(a) + " & " + flag(b);
      case 0x51: return flag(a) + " ^ " + flag(b);
      case 0x52: return flag(a) + " <= " + flag(b);
      case 0x53: return flag(a) + " >= " + flag(b);
      case 0x54: return flag(a) + " < " + flag(b);
      case 0x55: return flag(a) + " > " + flag(b);
      // Condition passes on the whole span 0x36 to 0x55, so tokens in it without a case, such as
      // 0x3C, end here with both operands kept visible.
      default: return Printf("never(%u, %u)", a, b);
    }
  }

  // The condition as written, its opening '(' restored: comparisons in
  // words, the two connectives by token (which is "and" and which "or" is
  // not recorded), then the target.
  std::string Condition(const Instruction& ins) const {
    // Fields 0x3B, 16, 1, 0x29 and the target 0x120 come out as "(f0010 == 1) goto L00120": the
    // token takes its two operands with it, 0x29 closes the restored parenthesis and the target
    // follows.
    std::string out = "(";
    auto word = [&out](const std::string& w) {
      if (!out.empty() && out.back() != '(') out += ' ';
      out += w;
    };
    const auto& fs = ins.fields;
    for (std::size_t i = 0; i < fs.size(); ++i) {
      const Field& f = fs[i];
      const std::uint32_t t = f.value;
      // The role is tested before the value because an offset can equal a token; a target of 0x28
      // would otherwise print as a parenthesis.
      if (f.role == FieldRole::kTarget) {
        word("goto " + Target(t));
      } else if (t == 0x28) {
        word("(");
      } else if (t == 0x29) {
        out += ")";
      } else if (t == 0x26 || t == 0x27) {
        word(Printf("op%02X", t));
      } else if (t == 0x2A) {
        word("skip");
      } else if (t >= 0x36 && t <= 0x55 && i + 2 < fs.size() && fs[i + 1].kind == FieldKind::kValue &&
                 fs[i + 2].kind == FieldKind::kValue) {
        word(Comparison(t, fs[i + 1].value, fs[i + 2].value));
        // Steps over both operands so that they are not read as tokens: an operand of 41 (0x29)
        // would close a parenthesis. The i + 2 test above keeps the two reads inside the list.
        i += 2;
      } else {
        // A comparison token that is not followed by two value fields ends here too.
        word(Printf("<byte %02X ends the condition>", t));
      }
    }
    return out;
  }

  const handheld::ScenarioDatabaseReport& report_;
  const handheld::ScenarioCode& code_;
};

std::string Bytes(job::ByteView whole, std::uint32_t offset, std::uint32_t size) {
  std::string out;
  // Six bytes fill the 18 characters of the column exactly. From seven on, five bytes and ".."
  // take 17, so the mnemonics stay aligned.
  const std::uint32_t shown = size > 6 ? 5 : size;
  for (std::uint32_t i = 0; i < shown && offset + i < whole.size(); ++i) out += Printf("%02X ", whole[offset + i]);
  if (shown < size) out += "..";
  return out;
}

// Prints one file; returns the number of faults shown.
std::size_t ListFile(const handheld::ScenarioDatabaseReport& report, std::size_t n, std::string& out) {
  const handheld::ScenarioFile& f = report.files[n];
  const std::string_view name = handheld::ScenarioFileName(n);
  const std::string label = name.empty() ? Printf("file %zu", n + 1) : std::string(name);
  if (f.has_second) {
    out += Printf("; %s (scenario file %zu): records #%zu (%zu bytes) and #%zu (%zu bytes), split at %05X\n",
                  label.c_str(), n + 1, f.first_entry, f.first.size(), f.second_entry, f.second.size(),
                  f.code.split_offset);
  } else {
    out += Printf("; %s (scenario file %zu): record #%zu, %zu bytes\n", label.c_str(), n + 1, f.first_entry,
                  f.first.size());
  }
  std::size_t faults = 0;
  if (!f.located) {
    // Without records there is no code to walk, so this one line stands for the file's faults and
    // the search through the report below is skipped.
    out += "; fault: its records cannot be found in the file\n\n";
    return 1;
  }
  // Both records as one run of offsets, as the jumps count them.
  job::Bytes whole(f.first.begin(), f.first.end());
  whole.insert(whole.end(), f.second.begin(), f.second.end());

  // Collected before anything is printed, because a backward jump comes after the line that needs
  // its label.
  std::set<std::uint32_t> labels;
  for (const Instruction& ins : f.code.instructions) {
    for (const Field& fl : ins.fields) {
      if (fl.role == FieldRole::kTarget && f.code.IsInstructionStart(fl.value)) labels.insert(fl.value);
    }
  }
  const Listing listing(report, f.code);
  bool marker_shown = false;
  std::size_t pad = 0;
  std::set<std::string> shown_inline;
  for (const Instruction& ins : f.code.instructions) {
    // Pad bytes are not among the instructions and are merged in by offset, which relies on
    // pad_offsets being in ascending order. The loop after the last instruction prints those left
    // over.
    while (pad < f.code.pad_offsets.size() && f.code.pad_offsets[pad] < ins.offset) {
      out += Printf("  %05X  %-18s %s\n", f.code.pad_offsets[pad], "00", "pad");
      ++pad;
    }
    // Printed once, ahead of the first instruction at or past the split. The test is >= because
    // that instruction may start after the marker bytes rather than on them.
    if (f.code.split && !marker_shown && ins.offset >= f.code.split_offset) {
      out += Printf("  %05X  %-18s split marker (second record #%zu)\n", f.code.split_offset,
                    Bytes(whole, f.code.split_offset, 4).c_str(), f.second_entry);
      marker_shown = true;
    }
    if (labels.count(ins.offset)) out += Printf("L%05X:\n", ins.offset);
    out += Printf("  %05X  %-18s %-14s %s\n", ins.offset, Bytes(whole, ins.offset, ins.size).c_str(),
                  Mnemonic(ins).c_str(), listing.Operands(ins).c_str());
    if (!ins.fault.empty()) {
      out += "         ; fault: " + ins.fault + "\n";
      shown_inline.insert(ins.fault);
    }
  }
  for (; pad < f.code.pad_offsets.size(); ++pad) out += Printf("  %05X  %-18s %s\n", f.code.pad_offsets[pad], "00", "pad");
  const std::string prefix = label + ": ";
  // The report keeps one list for all files, so this file's faults are found by the label in front
  // of the text. A fault already shown under its instruction is not printed again but is still
  // counted; instructions add nothing to the count themselves.
  for (const std::string& fault : report.faults) {
    if (fault.compare(0, prefix.size(), prefix) == 0) {
      const std::string text = fault.substr(prefix.size());
      if (!shown_inline.count(text)) out += "; fault: " + text + "\n";
      ++faults;
    }
  }
  out += "\n";
  return faults;
}

}  // namespace

// Returns 2 for a wrong command line, 1 for a file that cannot be read, is no scenario database or
// has faults in what was listed, and 0 otherwise.
int RunDisasmCommand(const Arguments& args) {
  std::string_view path;
  std::string_view only;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kDisasmUsage, stdout);
      return 0;
    }
    // A --file without a value fails this test and ends in the usage branch below like an unknown
    // option.
    if (a == "--file" && i + 1 < args.size()) {
      only = args[++i];
    } else if ((!a.empty() && a[0] == '-') || !path.empty()) {
      std::fputs(kDisasmUsage, stderr);
      return 2;
    } else {
      path = a;
    }
  }
  if (path.empty()) {
    std::fputs(kDisasmUsage, stderr);
    return 2;
  }
  // The count, one past the last index, means "no filter" and also shows after the search that the
  // name was not found.
  std::size_t only_index = handheld::kScenarioFileCount;
  if (!only.empty()) {
    for (std::size_t n = 0; n < handheld::kScenarioFileCount; ++n) {
      if (job::EqualsIgnoringAsciiCase(handheld::kScenarioFileNames[n], only)) only_index = n;
    }
    if (only_index == handheld::kScenarioFileCount) {
      std::fprintf(stderr, "tidemark disasm: %.*s is not in the scenario file table (SEEN050 ... SEEN500)\n",
                   static_cast<int>(only.size()), only.data());
      return 2;
    }
  }
  const auto file = ReadDatabaseFile("disasm", std::filesystem::path(path));
  if (!file) return 1;
  if (handheld::IdentifyDatabase(*file) != handheld::DatabaseKind::kScenario) {
    std::fprintf(stderr, "tidemark disasm: %.*s is not a scenario database (type \"aSNX\", creator \"Sorl\")\n",
                 static_cast<int>(path.size()), path.data());
    return 1;
  }
  const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(*file);
  std::size_t faults = 0;
  std::string out;
  for (std::size_t n = 0; n < report.files.size(); ++n) {
    if (only_index != handheld::kScenarioFileCount && n != only_index) continue;
    faults += ListFile(report, n, out);
    // Writing and emptying the buffer after each file keeps only one listing in memory.
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
  // The name is in the table, but this database ends before it. Nothing was listed, so status 0
  // would be misleading.
  if (only_index != handheld::kScenarioFileCount && only_index >= report.files.size()) {
    std::fprintf(stderr, "tidemark disasm: the database holds no %.*s\n", static_cast<int>(only.size()), only.data());
    return 1;
  }
  // With --file, a fault in another scenario file leaves the status at 0.
  return faults == 0 ? 0 : 1;
}

}  // namespace cli
