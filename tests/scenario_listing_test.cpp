// The scenario listing: one case per kind of line, with the input bytes and
// the exact text expected (written here in UTF-8, compared as code page 932
// with CR LF line ends).
#include "scenario/scenario_listing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>

#include "cli/cp932.cpp"
#include "job/file_access.h"
#include "job/texts.h"
#include "scenario/instruction_shapes.h"
#include "scenario/listing_texts.h"
#include "scenario/scenario_file_table.h"
#include "tests/recording_host.h"
#include "tests/temp_folder.h"
#include "tools/hex.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

using tools::Hex;

// A scenario file: the unread header, then the code.
job::Bytes File(const job::Bytes& code) {
  // Built in one go: GCC 12 warns wrongly about an insert after the header.
  job::Bytes file(kCodeStart + code.size(), 0xEE);
  // The header keeps its 0xEE filler, so a listing that began before kCodeStart would show lines
  // that no case expects.
  std::copy(code.begin(), code.end(), file.begin() + kCodeStart);
  return file;
}

// UTF-8 with LF to the listing's CP932 with CR LF.
std::string Expected(std::string_view utf8) {
  const std::string cp932 = cli::Utf8ToCp932(utf8).value();
  std::string out;
  for (char c : cp932) {
    // The text is already code page 932 here. No two-byte character of that code page has 0x0A as
    // its second byte, so looking at single bytes finds just the real line feeds.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The empty line before the name is part of the header, so the first file of a listing starts with
// one too. code_length counts the final 0x00 and is printed as six hex digits: two bytes of code
// give (0x63+000002).
std::string Header(std::string_view row, std::size_t code_length) {
  char length[16];
  std::snprintf(length, sizeof length, "%06zx", code_length);
  return "\n;" + std::string(row) + "(0x63+" + length +
         ")\n;\tfxxxx is flag.\n;\tbxxxx is bit flag.\n;\tvxxxx is variable length value.\n;\t@xxxx is constant "
         "string.\n";
}

// Lists one file into an empty buffer and returns the raw bytes, so the result compares directly
// with Expected(). What the listing tells the user collects in the caller's host, which may be
// shared by several calls.
std::string List(const job::Bytes& file, testing_support::RecordingHost& host, std::string_view row = "SEEN050") {
  job::Bytes out;
  ListScenarioFile(file, row, out, host);
  return std::string(out.begin(), out.end());
}

struct LineCase {
  const char* code;      // one instruction; the final 00 is added
  const char* expected;  // its line(s), without the line feed that ends them
};

// Flags (f, b) and text numbers (@) print in hex with at least four digits, v values as signed
// decimals. In "05 25 34" the operand byte 25 means two bytes with low nibble 5, and 34 supplies
// the higher bits: 0x345, printed as v837. In "3B 35 34 12 05" three bytes give 0x12345, hence
// f12345, and 05 is the value 5. Lines after the first carry no offset, so a row whose instruction
// spans several lines has just one.
const LineCase kLineCases[] = {
    {"01", "000000\t01\t\t;キー待ち"},
    {"02 07", "000000\t02,07\t\t;???"},
    {"03", "000000\t03\t\t;???"},
    {"05 25 34", "000000\t05,v837\t\t;???"},
    {"07", "000000\t07\t\t;未知のコマンド"},
    {"0B 01 41 42 00 05", "000000\t0b,01,\"AB\",v5\t\t;???"},
    {"0B 10 40 12 05", "000000\t0b,10,\"@0002\",v5\t\t;???"},
    {"0B 02 41 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
     "000000\t0b,02,\"A\",v1,v2,v3,v4,v5,v6,v7,v8,v9,v10,v11,v12,v13,v14,v15\t\t;???"},
    {"0B 22 02 41 00 05 01 42 00 02 43 00 07",
     "000000\t0b,22,2,\"A\",v5\t\t;???\n\t\t01,\"B\"\t\t;???\n\t\t02,\"C\",v7\t\t;???"},
    {"0B 24 02 01 02 03 41 00 01 02 03 04 05 06 09",
     "000000\t0b,24,2,v1,v2\t\t;???\n\t\t03,\"A\",v1,v2,v3,v4,v5,v6\t\t;???\n\t\t09\t\t;未知のコマンド"},
    {"0B 23 07 05", "000000\t0b,23,07,v5\t\t;???"},
    {"0B 30", "000000\t0b,30\t\t;???"},
    {"0B 40", "000000\t0b,40\t\t;未知のコマンド"},
    {"0C 11 41 00 05 10 00", "000000\t0c,11,\"A\",v5,v0\t\t;???"},
    {"0C 16 40 05 01 02 03", "000000\t0c,16,\"@0005\",v1,v2,v3\t\t;???"},
    {"0E 01 42 47 4D 30 31 00", "000000\t0e,01,\"BGM01\"\t\t;BGM再生"},
    {"0E 30 41 00", "000000\t0e,30,\"A\"\t\t;\"WAV再生\""},
    {"0E 33 41 00 05", "000000\t0e,33,\"A\",v5\t\t;\"???\""},
    {"0E 11", "000000\t0e,11"},
    {"0E 37 05", "000000\t0e,37,v5"},
    {"0E 52 41 00", "000000\t0e,52,\"A\""},
    {"0E 50 41 00 01 02 03 04", "000000\t0e,50,\"A\",v1,v2,v3,v4\t\t;AVI関係"},
    {"0E 60", "000000\t0e,60\t\t;MCI_STOP & MCI_CLOSE"},
    {"0E 62", "000000\t0e,62\t\t;MCI_RESUME"},
    {"0E 72 01 02 03 04", "000000\t0e,72,v1,v2,v3,v4\t\t;MPG関係"},
    {"0E 04", "000000\t0e,04\t\t;未知のコマンド"},
    {"10 01 05", "000000\t10,01,f0005\t\t;f0005の10進数値"},
    {"10 02 05 03", "000000\t10,02,f0005,v3\t\t;f0005の3桁の10進数値"},
    {"10 03 05", "000000\t10,03,@0005\t\t;@0005"},
    {"13 02 01 02", "000000\t13,02,v1,v2\t\t;???"},
    {"15 28 45 05 06 29 10 00 00 00",
     "000000\t15\t\t;式の評価\n\t   28\t\t;{\n\t   45,f0005,v6\t\t;f0005 >= 6\n\t   29\t\t;}\n\t   00000010\t\t;式の評価終了"},
    {"15 28 38 01 02 26 3C 03 04 2A 29 20 00 00 00",
     "000000\t15\t\t;式の評価\n\t   28\t\t;{\n\t   38,b0001,b0002\t\t;b0001 != b0002\n\t   26\t\t;？andかorの演算子"
     "\n\t   3c,v3,v4\t\t;常に不成立\n\t   2a\t\t;skip\n\t   29\t\t;}\n\t   00000020\t\t;式の評価終了"},
    {"16 01 2B 07", "000000\t16,01,v123\t\t;SEEN123.TXTへジャンプ？"},
    {"16 02 25 03", "000000\t16,02,v53\t\t;SEEN053.TXTをサブルーチンコール？"},
    {"16 07 05", "000000\t16,07,v5\t\t;SEEN005.TXT未知のコマンド"},
    {"17 01 05", "000000\t17,01,v5\t\t;???"},
    {"18 01 05", "000000\t18,01,v5\t\t;#MOJI_COLOR=5"},
    {"19 01 25 03", "000000\t19,01,v53\t\t;53ミリ秒待機"},
    {"19 02 05 06", "000000\t19,02,v5,f0006\t\t;5ミリ秒待機後、f0006に？？？値を設定"},
    {"19 03", "000000\t19,03\t\t;ミリ秒タイマを保存"},
    {"19 05 05 06", "000000\t19,05,v5,f0006\t\t;19-03で保存した時間から5ミリ秒待機後、f0006に？？？値を設定"},
    {"19 06 05", "000000\t19,06,f0005\t\t;19-03で保存した時間からの経過時間をf0005に設定"},
    {"19 10", "000000\t19,10\t\t;#FF_MODE_MENU=1"},
    {"19 13", "000000\t19,13\t\t;？？？=0"},
    {"1B 10 00 00 00", "000000\t1b,00000010\t\t;サブルーチンコール？"},
    {"1C 10 00 00 00", "000000\t1c,00000010\t\t;ジャンプ"},
    {"1D 02 05 10 00 00 00 20 00 00 00", "000000\t1d,02,f0005\t\t;間接コール？\n\t00000010\n\t00000020"},
    {"1E 00 05", "000000\t1e,00,f0005\t\t;間接ジャンプ？"},
    {"20 01", "000000\t20,01\t\t;???"},
    {"2C 01 05", "000000\t2c,01,v5\t\t;???"},
    {"37 05 06", "000000\t37,b0005,v6\t\t;b0005 = 6"},
    {"39 05 06", "000000\t39,b0005,b0006\t\t;b0005 = b0006"},
    {"3B 35 34 12 05", "000000\t3b,f12345,v5\t\t;f12345 = 5"},          // a flag above 0xFFFF
    {"3B 05 55 00 00 00 F8", "000000\t3b,f0005,v-2147483643\t\t;f0005 = -2147483643"},  // 0x80000005
    {"40 05 06", "000000\t40,f0005,v6\t\t;f0005 %= 6"},
    {"42 05 06", "000000\t42,f0005,v6\t\t;f0005 |= 6"},
    {"4E 05 06", "000000\t4e,f0005,f0006\t\t;f0005 %= f0006"},
    {"51 05 06", "000000\t51,f0005,f0006\t\t;f0005 ^= f0006"},
    {"57 01 02 03", "000000\t57,v1,v2,v3\t\t;乱数関係？"},
    {"58 01 05 FF 41 00 22 10 02 01 02 FE 42 00 28 10 09 00 10 01 07 10 03 08 33 23",
     "000000\t58,01,f0005\t\t;選択肢開始\n\tff,\"A\"\t\t;置換あり文字列\n\t22\t\t;skip\n\t10,02,v1,v2\t\t;1桁の10進数値2"
     "\n\tfe,\"B\"\t\t;置換なし文字列\n\t28\t\t;???\n\t10,09\t\t;未知のコマンド\n\t00\t\t;skip\n\t10,01,v7\t\t;10進数値7"
     "\n\t10,03,@0008\t\t;@文字列8\n\t33\n\t23\t\t;選択肢終了"},
    {"58 03 05 06 23", "000000\t58,03,f0005,v6\t\t;選択肢開始\n\t23\t\t;選択肢終了"},
    {"58 04", "000000\t58,04"},
    {"58 00", "000000\t58,00\t\t;未知のコマンド"},
    {"59 01 05 41 00", "000000\t59,01,@0005,\"A\"\t\t;@0005 = \"A\""},
    {"59 02 05 06", "000000\t59,02,f0005,@0006\t\t;f0005 = strlen(@0006)"},
    {"59 03 05 06 07", "000000\t59,03,f0005,@0006,@0007\t\t;f0005 = lstrcmp(@0006, @0007)"},
    {"59 05 05 06", "000000\t59,05,@0005,@0006\t\t;strcpy(@0005, @0006)"},
    {"59 07 05", "000000\t59,07,@0005\t\t;???"},
    {"59 08 01 02", "000000\t59,08,v1, v2\t\t;???"},
    {"59 09 05", "000000\t59,09\t\t;未知のコマンド"},
    {"5B 01 05 10 06 00", "000000\t5b,01,f0005,v0,v6,0\t\t;f0005から連続設定"},
    {"5B 02 05 00", "000000\t5b,02,b0005,0\t\t;b0005から連続設定"},
    {"5C 02 01 02 03", "000000\t5c,02,b0001,b0002,v3\t\t;b0001からb0002に3を設定"},
    {"5C 05 01 02 03", "000000\t5c,05,v1,v2,v3\t\t;未知のコマンド"},
    {"5D 01 01 02 03", "000000\t5d,01,f0001,f0002,v3\t\t;f0001からf0002へ3分コピー"},
    {"5F 01 05 01 06", "000000\t5f,01,f0005,01,f0006\t\t;f0005 += f0006"},
    {"5F 01 05 02 06 07", "000000\t5f,01,f0005,02,f0006,f0007\t\t;f0005 += {f0006 ～ f0007}"},
    {"5F 01 05 12 06 07", "000000\t5f,01,f0005,12,b0006,b0007\t\t;f0005 += {b0006 ～ b0007}"},
    {"5F 01 05 05", "000000\t5f,01,f0005,05\t\t;未知のコマンド"},
    {"5F 10 05 06 07", "000000\t5f,10,f0005,v6,v7\t\t;??? f00000005 = (6 * 100) / 7"},
    {"5F 20 02 01 02 03 04", "000000\t5f,20,02,f0001,f0002,v3,v4\t\t;???"},
    {"5F 00", "000000\t5f,00\t\t;未知のコマンド"},
    {"60 04 01 41 00 12", "000000\t60,04,01,\"A\",18\t\t;タイトルバー文字列の設定"},
    {"60 10 05", "000000\t60,10,f0005\t\t;フラグ0005にボリュームシリアルを取得"},
    {"60 14 05", "000000\t60,14,f0005\t\t;フラグ0005にMCI_STATUSを取得？"},
    {"60 15 05 06", "000000\t60,15,v5,f0006\t\t;MCIコマンド5の結果をフラグ0006に取得？"},
    {"60 30 05 06", "000000\t60,30,v5,@0006\t\t;???"},
    {"63 10", "000000\t63,10\t\t;???"},
    {"64 07 01 02 03 04 05", "000000\t64,07,v1,v2,v3,v4,v5\t\t;???"},
    {"67 11 01 02", "000000\t67,11,v1,v2"},
    {"68 01 01 02 03 04", "000000\t68,01,v1,v2,v3,v4\t\t;???"},
    {"69 01 02 03 04 05 06", "000000\t69,v1,v2,v3,v4,v5,v6"},
    {"6A 03 01 02 41 00 03", "000000\t6a,03,v1,v2,\"A\",v3\t\t;???"},
    {"6A 21 07 02 01 02 03 41 00 05 42 00 06", "000000\t6a,21,07,02,v1,v2,v3\t\t;???\n\t\"A\",v5\n\t\"B\",v6"},
    {"6D 20", "000000\t6d,20\t\t;???"},
    {"70 03 05", "000000\t70,03,f0005\t\t;f0005 = #WINDOW_MOVE"},
    {"70 06 05", "000000\t70,06,v5\t\t;#WINDOW_CLEAR_BOX = 5"},
    {"73 01 05 06", "000000\t73,01,f0005,f0006\t\t;f0005 = #MESSAGE_SIZE:x, f0006 = #MESSAGE_SIZE:y"},
    {"73 06 05 06", "000000\t73,06,v5,v6\t\t;#MSG_MOJI_SIZE:x = 5, #MSG_MOJI_SIZE:y = 6"},
    {"73 10 05", "000000\t73,10,f0005\t\t;f0005 = #MOJI_COLOR"},
    {"73 17 05", "000000\t73,17,v5\t\t;#MOJI_KAGE = 5"},
    {"73 2F 05", "000000\t73,2f,v5\t\t;#KOETEXT_TYPE = 5"},
    {"73 30 05", "000000\t73,30,f0005\t\t;f0005 = #GAME_SPECK_INIT"},
    {"73 14", "000000\t73,14\t\t;未知のコマンド"},
    {"74 01 05", "000000\t74,01,f0005\t\t;f0005 = #SYSCOM"},
    {"74 02 05", "000000\t74,02,v5\t\t;#SYSCOM = 5"},
    {"75 21 05", "000000\t75,21,v5\t\t;???"},
    {"76 05", "000000\t76,v5\t\t;#NVL_SYSTEM=5"},
    {"FE 41 42 00", "000000\tfe,\"AB\"\t\t;表示"},
    {"FE 25 64 25 73 00", "000000\tfe,\"%d%s\"\t\t;表示"},  // a text is printed, never used as a pattern
    {"FF 41 00 01", "000000\tff,\"A\",1\t\t;表示＆キー待ち"},
    {"FF 41 0A 42 00", "000000\tff,\"A\nB\"\t\t;表示"},  // a line feed inside a text is written as CR LF too
};

// Each row is listed as a file of its own: the instruction under test, then the final 0x00.
// Comparing the whole output also checks how many bytes the instruction took, because the closing
// line must stand at the offset right behind it.
TEST(ScenarioListingTest, EveryKindOfLine) {
  for (const LineCase& c : kLineCases) {
    job::Bytes code = Hex(c.code);
    // Taken before the 0x00 is added, so it is the offset of that byte. For "05 25 34" it is 3 and
    // the last line starts with 000003, while the header counts 4 bytes.
    const std::size_t end = code.size();
    code.push_back(0x00);
    testing_support::RecordingHost host;
    char final_line[32];
    std::snprintf(final_line, sizeof final_line, "%06zx\t00\t\t;", end);
    // The whole listing is compared, not searched for the line, so an extra line or a byte read
    // twice fails too.
    EXPECT_EQ(List(File(code), host),
              Expected(Header("SEEN050", code.size()) + c.expected + "\n" + final_line + "終端\n"))
        << c.code;
    // These rows are well formed, so neither a message nor a notice may appear. The host is new
    // for each row, which ties a failure to its code.
    EXPECT_TRUE(host.messages.empty()) << c.code;
    EXPECT_TRUE(host.notices.empty()) << c.code;
  }
}

// Covers what the one-instruction table cannot show: how the 0x00 is treated by position, how a
// text decides about the 0x01 behind it, and a file without code.
TEST(ScenarioListingTest, WorkedExamples) {
  testing_support::RecordingHost host;
  // The single final 0x00.
  EXPECT_EQ(List(File(Hex("00")), host), Expected(Header("SEEN050", 1) + "000000\t00\t\t;終端\n"));
  // A 0x00 inside the code gets an empty line after it.
  EXPECT_EQ(List(File(Hex("00 01 00")), host),
            Expected(Header("SEEN050", 3) + "000000\t00\t\t;終端\n\n000001\t01\t\t;キー待ち\n000002\t00\t\t;終端\n"));
  // A text with 0x01 0x01: the first belongs to the text, the second stands alone.
  EXPECT_EQ(List(File(Hex("FF 41 00 01 01 00")), host),
            Expected(Header("SEEN050", 6) +
                     "000000\tff,\"A\",1\t\t;表示＆キー待ち\n000004\t01\t\t;キー待ち\n000005\t00\t\t;終端\n"));
  // A file no longer than its header lists as an empty file.
  EXPECT_EQ(List({}, host, "SEEN070"), Expected(Header("SEEN070", 0)));
  // The four listings above share one host, so this single check covers them together.
  EXPECT_TRUE(host.messages.empty());
}

// The first case still has a bracket open when the unknown byte 99 ends the condition; the second
// closes a bracket that was not opened. In both the bracket count is not zero at the end, and
// listing goes on with the next byte, at offset 3 and 2.
TEST(ScenarioListingTest, MalformedConditionsShowTheLevelMessage) {
  struct Case {
    const char* code;
    const char* lines;
  } cases[] = {
      {"15 28 99 01 00", "000000\t15\t\t;式の評価\n\t   28\t\t;{\n\t   99\t\t;未知のコマンド\n000003\t01\t\t;キー待ち\n"},
      {"15 29 01 00", "000000\t15\t\t;式の評価\n\t   29\t\t;}\n000002\t01\t\t;キー待ち\n"},
  };
  for (const Case& c : cases) {
    testing_support::RecordingHost host;
    const job::Bytes code = Hex(c.code);
    // The offset is put together from "00000" and a decimal digit, which matches the listing's hex
    // just while the last offset is below 10. A case of more than ten bytes needs real hex
    // formatting here, as in EveryKindOfLine.
    EXPECT_EQ(List(File(code), host),
              Expected(Header("SEEN050", code.size()) + c.lines + "00000" + std::to_string(code.size() - 1) +
                       "\t00\t\t;終端\n"))
        << c.code;
    // Exactly one event: the warning comes once per condition, and the instructions listed after
    // it add nothing.
    EXPECT_EQ(host.Matching("message"), std::vector<std::string>{"message warning level!=0"}) << c.code;
  }
}

TEST(ScenarioListingTest, DataEndingInsideAnInstructionEndsTheFile) {
  struct Case {
    const char* code;
    const char* lines;
  } cases[] = {
      {"01 0B 01 41 42", "000000\t01\t\t;キー待ち\n000001\t0b,01\n"},       // the string has no 0x00
      {"0B", "000000\t0b\n"},                                               // the subcode is missing
      {"0B 22 02 41 00 05 01 42 00", "000000\t0b,22,2,\"A\",v5\n\t\t01,\"B\"\t\t;???\n"},  // one item short
      {"15 28 45 05", "000000\t15\n\t   28\t\t;{\n\t   45,f0005\n"},
      {"01", "000000\t01\t\t;キー待ち\n"},  // no final 0x00 at all: ends quietly
  };
  for (const Case& c : cases) {
    testing_support::RecordingHost host;
    const job::Bytes code = Hex(c.code);
    EXPECT_EQ(List(File(code), host, "SEEN090"), Expected(Header("SEEN090", code.size()) + c.lines)) << c.code;
    // "01" ends between two instructions, so nothing is cut and no notice is due. The string_view
    // makes this a comparison of text; two plain char pointers would compare addresses.
    const bool cut = std::string_view(c.code) != "01";
    // The notice comes once and names the file by its row, which is why this test passes a row
    // other than the default.
    EXPECT_EQ(host.notices.size(), cut ? 1u : 0u) << c.code;
    if (cut) {
      EXPECT_EQ(host.notices[0], job::text::FormatMessage(text::kFileEndsInsideInstruction, "SEEN090"));
    }
  }
}

// Compares the shape table with itself, without listing anything: the operands of a row say how
// many numbers and strings it yields, and the placeholders in its comment must ask for as many. A
// new row is covered as soon as it is in the table.
TEST(ScenarioListingTest, EveryCommentFillsAllItsPlaceholders) {
  // A comment with more %d/%x than the row's values or more %s than its
  // strings would print short; one with fewer would drop a value.
  for (const InstructionShape& row : InstructionShapes()) {
    // One operand entry can stand for several values, so repeat is added and not 1. Hidden values
    // are left out, because they supply nothing to the comment.
    int numbers = 0;
    int strings = 0;
    bool structured = false;
    for (const OperandShape& o : row.operands()) {
      if (o.kind == OperandKind::kValue && !(o.style & kStyleHidden)) numbers += o.repeat;
      if (o.kind == OperandKind::kString || o.kind == OperandKind::kStringOperand) strings += o.repeat;
      // These kinds read lists or nested parts, so the operand entries do not give a fixed count
      // of numbers. Such rows are excused from the number check below but not from the string
      // check.
      structured |= o.kind == OperandKind::kValueList || o.kind == OperandKind::kFlagSumTerms ||
                    o.kind == OperandKind::kImageItems || o.kind == OperandKind::kChoiceItems ||
                    o.kind == OperandKind::kNameEntries || o.kind == OperandKind::kCondition;
    }
    // A row with a setting_base is held to exactly one %s whatever its operands are, as in "73 10
    // 05", where the comment shows #MOJI_COLOR although the code holds no string. Its numbers are
    // not compared.
    if (row.setting_base >= 0) strings = 1;
    int want_numbers = 0;
    int want_strings = 0;
    // Stopping one short of the end leaves at least one character behind each percent sign that is
    // looked at.
    for (std::size_t i = 0; i + 1 < row.comment.size(); ++i) {
      if (row.comment[i] != '%') continue;
      // Skips zero padding and width: for "%04x" j passes 0 and 4 and stops on x.
      std::size_t j = i + 1;
      while (j < row.comment.size() && row.comment[j] >= '0' && row.comment[j] <= '9') ++j;
      if (row.comment[j] == 'd' || row.comment[j] == 'x') ++want_numbers;
      if (row.comment[j] == 's') ++want_strings;
      // Goes on behind the conversion letter. In "%%" this also steps over the second sign, so it
      // does not open a placeholder of its own.
      i = j;
    }
    if (want_numbers + want_strings == 0) continue;
    if (!structured && row.setting_base < 0) {
      // The casts matter: a byte-sized opcode would go to the stream as a character, not as a
      // number.
      EXPECT_EQ(want_numbers, numbers) << std::hex << int(row.opcode) << " " << int(row.subcode_first);
    }
    EXPECT_EQ(want_strings, strings) << std::hex << int(row.opcode) << " " << int(row.subcode_first);
  }
}

// Writes a work file for one row. The hex text has to bring its own final 00, unlike the codes in
// kLineCases, which get it added.
void WriteCode(const fs::path& folder, std::string_view row, std::string_view code) {
  const job::Bytes file = File(Hex(code));
  ASSERT_TRUE(job::WriteFileSimple(folder / (std::string(row) + ".TXT"), file));
}

// Runs the listing over a work folder twice: first to the end, for order, content and progress,
// then with a stop after two files. Both runs write the same path, so the second also shows that
// an older, longer listing is replaced.
TEST(ScenarioListingTest, WholeListingInTableOrderWithProgressAndCancel) {
  testing_support::TempFolder temp;
  const fs::path out = temp.path() / "out";
  fs::create_directories(out / "tmp");
  WriteCode(out / "tmp", "SEEN500", "01 00");
  WriteCode(out / "tmp", "seen050", "00");  // found without regard to letter case
  WriteCode(out / "tmp", "SEEN999", "01 00");  // not in the table: not listed
  // Paths compare by their parts without being resolved, so the ".." must really be in the result.
  // It leads to the folder that holds out, where the file is read back below.
  EXPECT_EQ(ListingPath(out), out / ".." / "seen.dmp");

  job::ConversionSettings settings;
  testing_support::RecordingHost host;
  ASSERT_TRUE(WriteScenarioListing(settings, host, out / "tmp", ListingPath(out)));
  const job::FileContents listing = job::ReadFileBounded(temp.path() / "seen.dmp", 1 << 20);
  ASSERT_EQ(listing.status, job::ReadStatus::kOk);
  std::string expected;
  const auto rows = ScenarioFileRows();
  // The expected text follows the rows and not the files written above. SEEN500 was written first
  // but comes last, and SEEN999 adds nothing.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == "SEEN050") {
      expected += Header(rows[i], 1) + "000000\t00\t\t;終端\n";
    } else if (rows[i] == "SEEN500") {
      expected += Header(rows[i], 2) + "000000\t01\t\t;キー待ち\n000001\t00\t\t;終端\n";
    } else {
      expected += Header(rows[i], 0);  // missing files list as empty ones
    }
  }
  EXPECT_EQ(std::string(listing.bytes.begin(), listing.bytes.end()), Expected(expected));
  const auto percents = host.Matching("text 1008 ");
  ASSERT_EQ(percents.size(), 63u);
  // Progress is set after a file is done and is cut, not rounded, to tenths: 1 x 1000 / 63 = 15,
  // shown as 1.5%, where rounding would give 1.6%. The last row gives 63 x 1000 / 63 = 1000, or
  // 100.0%.
  EXPECT_EQ(percents.front(), "text 1008 1.5%");
  EXPECT_EQ(percents.back(), "text 1008 100.0%");
  // One poll for each row, missing files included, so the user can cancel at any row.
  EXPECT_EQ(host.polls, 63);

  // Stopped after the second file: the listing holds the first two.
  testing_support::RecordingHost cancelling;
  // The flag is set during the second poll, after two rows have been listed. It stays set in
  // settings, so another run added below would have to clear it first.
  cancelling.on_yield = [&](int poll) {
    if (poll == 2) settings.cancel.store(1);
  };
  // A cancelled listing still counts as written: the call returns true, and the part made so far
  // is in the file.
  ASSERT_TRUE(WriteScenarioListing(settings, cancelling, out / "tmp", ListingPath(out)));
  const job::FileContents partial = job::ReadFileBounded(temp.path() / "seen.dmp", 1 << 20);
  EXPECT_EQ(std::string(partial.bytes.begin(), partial.bytes.end()),
            Expected(Header("SEEN050", 1) + "000000\t00\t\t;終端\n" + Header("SEEN070", 0)));
  // No further poll follows the one that saw the cancel, so the loop ended there and did not run
  // on through the other rows.
  EXPECT_EQ(cancelling.polls, 2);
}

TEST(ScenarioListingTest, AnyBytesListWithoutReadingPastThem) {
  // Game files are outside input; run under the sanitizers this shows that
  // no byte past a file is read, whatever the file holds.
  std::uint32_t seed = 12345;
  // The unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same 300 files on each
  // run, so a failure can be repeated.
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  // Bytes that lead into lists, nested conditions, choices and strings, or that end them. Purely
  // random bytes would reach those readers far less often.
  const std::uint8_t interesting[] = {0x00, 0x01, 0x0B, 0x15, 0x1D, 0x28, 0x29, 0x40, 0x58, 0x5B, 0x5F, 0x6A, 0xFE, 0xFF};
  for (int round = 0; round < 300; ++round) {
    // Sizes run from 0 to 399, so files shorter than the header occur as well as files cut off in
    // the middle of an instruction.
    job::Bytes file(next() % 400, 0);
    // About a third of the bytes come from the list above and the rest are free. The shifts drop
    // the lowest bits, which repeat in short cycles in this kind of generator.
    for (auto& b : file) b = (next() >> 16) % 3 == 0 ? interesting[(next() >> 8) % std::size(interesting)]
                                                     : static_cast<std::uint8_t>(next() >> 24);
    testing_support::RecordingHost host;
    const std::string listing = List(file, host);
    // A fatal check, because the substr below would start from a wrapped size if the listing were
    // shorter than two bytes.
    ASSERT_GE(listing.size(), 2u);
    EXPECT_EQ(listing.substr(listing.size() - 2), "\r\n");
    // The header must stand at the very start with the right length: a file of 300 bytes has 300 -
    // 99 = 201 bytes of code, printed 0000c9. One of 80 bytes ends inside the header and counts as
    // 0, without the subtraction wrapping.
    EXPECT_EQ(listing.find(Expected(Header("SEEN050", file.size() > kCodeStart ? file.size() - kCodeStart : 0))), 0u);
  }
}

// The target folder does not exist and is not created for the listing. The caller learns of the
// failure from the false result, the user from exactly one message.
TEST(ScenarioListingTest, ListingThatCannotBeWrittenIsReported) {
  testing_support::TempFolder temp;
  job::ConversionSettings settings;
  testing_support::RecordingHost host;
  EXPECT_FALSE(WriteScenarioListing(settings, host, temp.path(), temp.path() / "no such folder" / "seen.dmp"));
  EXPECT_EQ(host.messages, std::vector<std::string>{std::string(text::kListingFailed)});
}

}  // namespace
}  // namespace scenario
