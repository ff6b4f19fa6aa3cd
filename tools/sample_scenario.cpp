/*
 * Builds the sample game's scenario files and packs them into dat/seen.txt. AllForms returns a
 * list of small functions, each of which appends one instruction form to a Story, and
 * MakeSampleScenarioFiles deals that list out in order over the rows of the scenario file table,
 * the same number to each file until it runs out. A Story joins the script being assembled with
 * its label counter, so forms that jump can share a file without clashing. Single files also
 * receive the long chapter or the unknown instruction, and one is added without a row.
 * WriteSampleScenario packs the files in the order they were made.
 */
#include "tools/sample_scenario.h"

#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "image/image_name_table.h"
#include "job/file_access.h"
#include "scenario/scenario_file_table.h"
#include "tools/archive_packer.h"
#include "tools/scenario_assembler.h"

namespace tools {
namespace {

// The story's lines, code page 932.
constexpr std::string_view kLines[] = {
    "\x8ft\x82\xcc\x92\xa9\x81" "A\x89w\x91O\x82\xcc\x8d\xe2\x93\xb9\x82\xf0\x95\xe0\x82\xa2\x82\xc4\x82\xa2\x82\xbd\x81" "B",  // 春の朝、駅前の坂道を歩いていた。
    "\x81u\x82\xa8\x82\xcd\x82\xe6\x82\xa4\x81" "B\x8d\xa1\x93\xfa\x82\xe0\x91\x81\x82\xa2\x82\xcb\x81v",  // 「おはよう。今日も早いね」
    "\x90U\x82\xe8\x95\xd4\x82\xe9\x82\xc6\x81" "A\x97" "c\x82\xc8\x82\xb6\x82\xdd\x82\xaa\x8f\xce\x82\xc1\x82\xc4\x82\xa2\x82\xbd\x81" "B",  // 振り返ると、幼なじみが笑っていた。
    "\x8b\xf3\x82\xcd\x8d\x82\x82\xad\x81" "A\x95\x97\x82\xcd\x82\xdc\x82\xbe\x8f\xad\x82\xb5\x97\xe2\x82\xbd\x82\xa2\x81" "B",  // 空は高く、風はまだ少し冷たい。
    "\x81u\x95\xfa\x89\xdb\x8c\xe3\x81" "A\x90}\x8f\x91\x8e\xba\x82\xc9\x8a\xf1\x82\xc1\x82\xc4\x82\xa2\x82\xb1\x82\xa4\x82\xa9\x81v",  // 「放課後、図書室に寄っていこうか」
    "\x83y\x81[\x83W\x82\xf0\x82\xdf\x82\xad\x82\xe9\x89\xb9\x82\xbe\x82\xaf\x82\xaa\x8b\xbf\x82\xa2\x82\xc4\x82\xa2\x82\xe9\x81" "B",  // ページをめくる音だけが響いている。
    "\x91\x8b\x82\xcc\x8aO\x82\xc5\x8d\xf7\x82\xcc\x89\xd4\x82\xd1\x82\xe7\x82\xaa\x95\x91\x82\xc1\x82\xc4\x82\xa2\x82\xbd\x81" "B",  // 窓の外で桜の花びらが舞っていた。
    "\x81u\x82\xdc\x82\xbd\x96\xbe\x93\xfa\x82\xcb\x81v\x82\xc6\x8e\xe8\x82\xf0\x90U\x82\xc1\x82\xc4\x95\xca\x82\xea\x82\xbd\x81" "B",  // 「また明日ね」と手を振って別れた。
    "\x97[\x8f\xc4\x82\xaf\x82\xaa\x8dZ\x8e\xc9\x82\xf0\x90\xd4\x82\xad\x90\xf5\x82\xdf\x82\xc4\x82\xa2\x82\xad\x81" "B",  // 夕焼けが校舎を赤く染めていく。
    "\x89J\x82\xcc\x89\xb9\x82\xc5\x96\xda\x82\xaa\x8ao\x82\xdf\x82\xbd\x81" "B",  // 雨の音で目が覚めた。
    "\x8d\xa1\x93\xfa\x82\xcd\x89\xbd\x82\xa9\x97\xc7\x82\xa2\x82\xb1\x82\xc6\x82\xaa\x82\xa0\x82\xe8\x82\xbb\x82\xa4\x82\xbe\x81" "B",  // 今日は何か良いことがありそうだ。
    "\x81u\x82\xe2\x82\xc1\x82\xc6\x8c\xa9\x82\xc2\x82\xaf\x82\xbd\x81v",  // 「やっと見つけた」
    "\x92\xb7\x82\xa2\x88\xea\x93\xfa\x82\xaa\x8fI\x82\xed\x82\xeb\x82\xa4\x82\xc6\x82\xb5\x82\xc4\x82\xa2\x82\xe9\x81" "B",  // 長い一日が終わろうとしている。
    "\x95\xa8\x8c\xea\x82\xcd\x82\xb1\x82\xb1\x82\xa9\x82\xe7\x8en\x82\xdc\x82\xe9\x81" "B",  // 物語はここから始まる。
};
constexpr std::string_view kQuestion = "\x82\xc7\x82\xbf\x82\xe7\x82\xd6\x8ds\x82\xb1\x82\xa4\x82\xa9\x81" "B";  // どちらへ行こうか。
constexpr std::string_view kToTheSea = "\x8a" "C\x82\xd6\x8ds\x82\xad";       // 海へ行く
constexpr std::string_view kToTheHills = "\x8eR\x82\xd6\x8ds\x82\xad";        // 山へ行く
constexpr std::string_view kHome = "\x89\xc6\x82\xc9\x8b" "A\x82\xe9";          // 家に帰る

// Pieces of the long chapter's many distinct lines: 第<n>話　<subject><verb>
constexpr std::string_view kChapter = "\x91\xe6";      // 第
constexpr std::string_view kEpisode = "\x98" "b\x81@";  // 話　
constexpr std::string_view kSubjects[] = {
    "\x8f\xad\x8f\x97\x82\xcd",  // 少女は
    "\x8f\xad\x94N\x82\xcd",     // 少年は
    "\x90\xe6\x90\xb6\x82\xcd",  // 先生は
    "\x94L\x82\xcd",             // 猫は
    "\x95\x97\x82\xcd",          // 風は
    "\x8c\x8e\x82\xcd",          // 月は
    "\x92\xb9\x82\xcd",          // 鳥は
    "\x89_\x82\xcd",             // 雲は
};
constexpr std::string_view kVerbs[] = {
    "\x95\xe0\x82\xa2\x82\xbd\x81" "B",          // 歩いた。
    "\x8f\xce\x82\xc1\x82\xbd\x81" "B",          // 笑った。
    "\x90U\x82\xe8\x95\xd4\x82\xc1\x82\xbd\x81" "B",  // 振り返った。
    "\x89\xcc\x82\xc1\x82\xbd\x81" "B",          // 歌った。
    "\x96\xb0\x82\xc1\x82\xbd\x81" "B",          // 眠った。
    "\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xbd\x81" "B",  // 待っていた。
    "\x91\x96\x82\xc1\x82\xbd\x81" "B",          // 走った。
    "\x8dl\x82\xa6\x82\xbd\x81" "B",             // 考えた。
};

// Two rows of the table have no file in the archive, and one file of the
// archive has no row.
constexpr std::string_view kLeftOut[] = {"SEEN259", "SEEN419"};
constexpr std::string_view kExtraFile = "SEEN600.TXT";
// The chapter long enough to be split into two records.
constexpr std::string_view kLongFile = "SEEN100";
// The chapter with the one instruction the converter does not know.
constexpr std::string_view kUnknownFile = "SEEN150";
// Gives 2600 texts, 104 jumps and 7800 settings in LongChapter. The split into two records depends
// on this length, so a smaller number may lose that case.
constexpr int kLongChapterScenes = 2600;

// An image name of the table (every 14th row has a picture in the sample game).
std::string Image(int k) {
  // The step of 14 must match the one in MakeSamplePictures, or scripts would name pictures the
  // sample game does not have. Past the end of the table the index wraps round and may land on a
  // row between the steps. The table must not be empty.
  const auto rows = image::ImageNameRows();
  return std::string(image::ImageNameOf(rows[(static_cast<std::size_t>(k) * 14) % rows.size()]));
}

// A full-width decimal number, code page 932.
std::string FullWidthNumber(int n) {
  // Each digit becomes two bytes, 0x82 and 0x4F plus its value: 12 gives 82 50 82 51. Expects n of
  // zero or more, as a minus sign has no mapping here.
  const std::string digits = std::to_string(n);
  std::string out;
  for (char d : digits) {
    out += '\x82';
    out += static_cast<char>(0x4F + (d - '0'));
  }
  return out;
}

// The state of one file while it is written. Its script is public because the forms append opcodes
// and operands to it directly, while labels come from NewLabel so that they stay unique within the
// file.
class Story {
 public:
  Script s;

  // Returns L0, L1 and so on. The name is only reserved here; the caller must also place it with
  // label() in the same script if a target refers to it.
  std::string NewLabel() {
    std::string label = "L";  // appended: GCC 12 mistakes "L" + ... for an overlapping copy
    label += std::to_string(labels_++);
    return label;
  }
  // Picks the text by k modulo the 14 lines and the opcode by whether k is odd, so k = 15 gives
  // the second line with 0xFF. As 14 is even, a given line comes with the same opcode each time. k
  // must not be negative.
  void Line(int k, bool wait = false) {
    s.op(k % 2 ? 0xFF : 0xFE).str(kLines[static_cast<std::size_t>(k) % std::size(kLines)]);
    if (wait) s.op(0x01);
  }

 private:
  int labels_ = 0;
};

using Form = std::function<void(Story&)>;

// Appends n consecutive numbers: n = 3 with first = 10 gives 10, 11, 12. Starting at 1 by default
// makes each operand's position visible in its value.
void Nums(Script& s, int n, std::uint32_t first = 1) {
  for (int i = 0; i < n; ++i) s.num(first + static_cast<std::uint32_t>(i));
}

// Every instruction form the converter reads, in the order of the opcodes,
// each one instruction (the conditions and jumps with the text they skip).
std::vector<Form> AllForms() {
  std::vector<Form> forms;
  // The forms run after AllForms has returned, so whatever they need from this function must be
  // captured by value; a reference to a local would dangle.
  const auto add = [&](Form f) { forms.push_back(std::move(f)); };
  // Adds a separate form for each subcode, so the subcodes of one call may end up in different
  // files. Every form holds its own copy of f.
  const auto each = [&](std::initializer_list<int> subs, std::function<void(Script&, int)> f) {
    for (int sub : subs) {
      add([f, sub](Story& st) { f(st.s, sub); });
    }
  };
  // Like each, for evenly spaced subcodes with both ends included: 0x31 to 0x33 in steps of 1 adds
  // three forms.
  const auto range = [&](int first, int last, int step, std::function<void(Script&, int)> f) {
    for (int sub = first; sub <= last; sub += step) {
      add([f, sub](Story& st) { f(st.s, sub); });
    }
  };

  add([](Story& st) { st.s.op(0x00); });  // a 0x00 inside the code
  add([](Story& st) { st.s.op(0x01); });
  add([](Story& st) { st.s.op(0x02).byte(0x07); });
  add([](Story& st) { st.s.op(0x03); });
  add([](Story& st) { st.s.op(0x04).byte(0x01); });
  add([](Story& st) { st.s.op(0x05).num(300); });
  add([](Story& st) { st.s.op(0x06).num(2); });

  // Pictures.
  each({0x01, 0x03, 0x05, 0x10}, [](Script& s, int sub) { s.op(0x0B).sub(sub).str(Image(sub)).num(sub); });
  // The same subcode as the last one above, with a variable where the image name stood.
  add([](Story& st) { st.s.op(0x0B).sub(0x10).var(3).num(1); });
  each({0x02, 0x04, 0x06}, [](Script& s, int sub) {
    s.op(0x0B).sub(sub).str(Image(sub + 10));
    Nums(s, 15, 10);
  });
  add([](Story& st) {
    // The byte after the subcode matches the number of tagged items that follow, four here and two
    // in the 0x24 form below; change them together. Each tag has its own operands: a name alone, a
    // name with one number, with six, and with seven.
    st.s.op(0x0B).sub(0x22).byte(4).str(Image(20)).num(5);
    st.s.byte(0x01).str("BACK");
    st.s.byte(0x02).str(Image(21)).num(2);
    st.s.byte(0x03).str("FRAME");
    Nums(st.s, 6);
    st.s.byte(0x04).str("FRAME2");
    Nums(st.s, 7);
  });
  add([](Story& st) {
    st.s.op(0x0B).sub(0x24).byte(2).num(1).num(2);
    st.s.byte(0x02).str(Image(22)).num(3);
    st.s.byte(0x01).str("OVER");
  });
  each({0x23, 0x25}, [](Script& s, int sub) { s.op(0x0B).sub(sub).byte(0x02).num(40); });
  each({0x30, 0x50, 0x51, 0x52, 0x53, 0x54}, [](Script& s, int sub) { s.op(0x0B).sub(sub); });
  range(0x31, 0x33, 1, [](Script& s, int sub) { s.op(0x0B).sub(sub).num(sub); });

  add([](Story& st) { st.s.op(0x0C).sub(0x10).str("SPRITE").num(4); });
  each({0x11, 0x12, 0x17, 0x18, 0x1A, 0x20, 0x24, 0x30}, [](Script& s, int sub) {
    // The raw 0x00 closes the list, so the value 0 inside it has to go through num(), which writes
    // it differently. The large number adds a longer value to the list.
    s.op(0x0C).sub(sub).str("ANIM").num(0).num(sub).num(0x1234).byte(0x00);  // a 0 in a list is 0x10
  });
  add([](Story& st) { st.s.op(0x0C).sub(0x13).var(2).num(1).num(2).num(3).num(4); });
  add([](Story& st) { st.s.op(0x0C).sub(0x19).str("FX").num(1).num(2).num(3).num(4); });
  add([](Story& st) { st.s.op(0x0C).sub(0x16).str("FX").num(1).num(2).num(3); });
  each({0x21, 0x25}, [](Script& s, int sub) { s.op(0x0C).sub(sub); });

  // Sound.
  each({0x01, 0x02, 0x03, 0x05, 0x06, 0x07}, [](Script& s, int sub) {
    s.op(0x0E).sub(sub).str("BGM" + std::to_string(10 + sub));
  });
  add([](Story& st) { st.s.op(0x0E).sub(0x10).num(200); });
  each({0x11, 0x12, 0x13, 0x14, 0x20, 0x21, 0x36, 0x38, 0x3A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x78},
       [](Script& s, int sub) { s.op(0x0E).sub(sub); });
  // Gives the names SE00, SE02 and SE04.
  each({0x30, 0x32, 0x34}, [](Script& s, int sub) { s.op(0x0E).sub(sub).str("SE0" + std::to_string(sub - 0x30)); });
  add([](Story& st) { st.s.op(0x0E).sub(0x30).var(7); });
  each({0x31, 0x33, 0x35}, [](Script& s, int sub) { s.op(0x0E).sub(sub).str("SE10").num(2); });
  each({0x37, 0x39, 0x44}, [](Script& s, int sub) { s.op(0x0E).sub(sub).num(100); });
  add([](Story& st) { st.s.op(0x0E).sub(0x50).str("OPENING.AVI").num(0).num(0).num(640).num(480); });
  add([](Story& st) { st.s.op(0x0E).sub(0x51).num(0).num(0).num(320).num(240); });
  add([](Story& st) { st.s.op(0x0E).sub(0x52).str("OPENING.AVI"); });
  each({0x60, 0x61, 0x62}, [](Script& s, int sub) { s.op(0x0E).sub(sub); });
  add([](Story& st) { st.s.op(0x0E).sub(0x70).str("ENDING.MPG").num(0).num(0).num(640).num(480); });
  range(0x71, 0x73, 1, [](Script& s, int sub) { s.op(0x0E).sub(sub).num(0).num(0).num(sub).num(1); });

  // Number and text inserts. The conversion takes 0x10 as a single byte and
  // reads what follows as instructions; these operands read as harmless
  // one- and two-byte instructions there (0x01, 0x02 xx, 0x03).
  // The byte 0x03 is the value 3 in its one-byte form with L = 0.
  add([](Story& st) { st.s.op(0x10).sub(0x01).byte(0x03); });
  // These operands are written with byte() rather than num() because their exact bytes matter:
  // each must also read as an instruction of its own.
  add([](Story& st) { st.s.op(0x10).sub(0x02).byte(0x03).byte(0x03); });
  add([](Story& st) { st.s.op(0x10).sub(0x03).byte(0x03); });

  each({0x01, 0x10}, [](Script& s, int sub) { s.op(0x13).sub(sub).num(1); });
  add([](Story& st) { st.s.op(0x13).sub(0x02).num(1).num(2); });
  each({0x03, 0x11}, [](Script& s, int sub) { s.op(0x13).sub(sub).num(1).num(2).num(3); });
  add([](Story& st) { st.s.op(0x13).sub(0x04).num(1).num(2).num(3).num(4); });

  // Conditions: every comparison token, groups, both connectives, the skip
  // token; each skips one line when false.
  for (int first = 0x36; first <= 0x55; first += 4) {
    // first takes 0x36, 0x3A and so on up to 0x52, so eight forms with four comparisons each cover
    // all tokens from 0x36 to 0x55.
    add([first](Story& st) {
      const std::string skip = st.NewLabel();
      // With c0 to c3 for the comparisons, the bytes run 28 c0 26 c1 27 28 c2 26 c3 29 2A 29 and
      // then the target: an outer group with a second one around the last two comparisons, and
      // each connective used.
      st.s.op(0x15).byte(0x28);
      for (int t = first; t < first + 4; ++t) {
        if (t == first + 2) st.s.byte(0x28);
        // The token doubles as the first operand, which keeps the 32 comparisons distinct from
        // each other.
        st.s.byte(static_cast<std::uint8_t>(t)).num(static_cast<std::uint32_t>(t)).num(1);
        if (t == first + 3) st.s.byte(0x29);
        if (t != first + 3) st.s.byte(t == first ? 0x26 : (t == first + 1 ? 0x27 : 0x26));
      }
      // The target is named before its label is placed, as in all the jumps here; label(skip)
      // after the text makes the skipped stretch exactly one line.
      st.s.byte(0x2A).byte(0x29).target(skip);
      st.Line(first);
      st.s.label(skip);
    });
  }

  add([](Story& st) { st.s.op(0x16).sub(0x01).num(70); });
  add([](Story& st) { st.s.op(0x16).sub(0x02).num(500); });
  add([](Story& st) { st.s.op(0x17).sub(0x01).num(1); });
  add([](Story& st) { st.s.op(0x18).sub(0x01).num(7); });
  each({0x01, 0x04}, [](Script& s, int sub) { s.op(0x19).sub(sub).num(500); });
  each({0x02, 0x05}, [](Script& s, int sub) { s.op(0x19).sub(sub).num(500).num(20); });
  add([](Story& st) { st.s.op(0x19).sub(0x06).num(21); });
  each({0x03, 0x10, 0x11, 0x12, 0x13}, [](Script& s, int sub) { s.op(0x19).sub(sub); });

  add([](Story& st) {  // a call over one line
    const std::string to = st.NewLabel();
    st.s.op(0x1B).target(to);
    st.Line(3);
    st.s.label(to);
  });
  add([](Story& st) {
    const std::string to = st.NewLabel();
    st.s.op(0x1C).target(to);
    st.Line(4, true);
    st.s.label(to);
  });
  add([](Story& st) {  // a jump to the very next instruction
    const std::string to = st.NewLabel();
    // Target and label with nothing between them give a jump of zero length, an edge case for code
    // that moves or removes instructions.
    st.s.op(0x1C).target(to).label(to);
  });
  for (int opcode : {0x1D, 0x1E}) {
    add([opcode](Story& st) {
      const std::string a = st.NewLabel();
      const std::string b = st.NewLabel();
      // The 2 matches the two targets that follow the number. The first lands on the very next
      // instruction and the second beyond one line; the form after this loop has a count of 0 and
      // so no targets.
      st.s.op(static_cast<std::uint8_t>(opcode)).byte(2).num(30).target(a).target(b);
      st.s.label(a);
      st.Line(5);
      st.s.label(b);
    });
  }
  add([](Story& st) { st.s.op(0x1D).byte(0).num(31); });

  range(0x01, 0x06, 1, [](Script& s, int sub) { s.op(0x20).sub(sub); });
  add([](Story& st) { st.s.op(0x2C).sub(0x01).num(9); });

  add([](Story& st) { st.s.op(0x37).num(12).num(1); });
  add([](Story& st) { st.s.op(0x39).num(12).num(13); });
  // The lambda's number is the opcode itself here, not a subcode. LongChapter uses the same nine
  // opcodes for its settings.
  range(0x3B, 0x43, 1, [](Script& s, int op) { s.op(op).num(40).num(op); });
  // Nine more opcodes with the same operand shape; the second number is 41 throughout.
  range(0x49, 0x51, 1, [](Script& s, int op) { s.op(op).num(40).num(41); });
  add([](Story& st) { st.s.op(0x56).num(6); });
  add([](Story& st) { st.s.op(0x57).num(1).num(6).num(42); });

  // Choices with every kind of item.
  add([](Story& st) {
    // A text comes first, so this form is two instructions. In the choice, the second text is
    // followed by 0x28 and three pieces opening with 0x10 and a kind of 1, 2 or 3, each with
    // different operands, then 0x33. The closing 0x23 ends all three choice lists in this
    // function.
    st.Line(0);
    st.s.op(0x58).sub(0x01).num(50);
    st.s.byte(0xFF).str(kToTheSea).byte(0x22);
    st.s.byte(0xFE).str(kToTheHills).byte(0x28);
    st.s.byte(0x10).byte(0x01).num(51).byte(0x00);
    st.s.byte(0x10).byte(0x02).num(2).num(52);
    st.s.byte(0x10).byte(0x03).num(4).byte(0x33);
    st.s.byte(0xFF).str(kHome).byte(0x23);
  });
  add([](Story& st) {
    st.s.op(0xFE).str(kQuestion);
    // Here the second text follows the first directly, without the 0x22 used above, so both ways
    // of separating items occur.
    st.s.op(0x58).sub(0x02).num(53).byte(0xFF).str(kToTheSea).byte(0xFF).str(kHome).byte(0x23);
  });
  add([](Story& st) {
    st.s.op(0x58).sub(0x03).num(54).num(2).byte(0xFE).str(kToTheHills).byte(0xFE).str(kHome).byte(0x23);
  });
  each({0x04, 0x05}, [](Script& s, int sub) { s.op(0x58).sub(sub); });

  add([](Story& st) { st.s.op(0x59).sub(0x01).num(3).str(Image(30)); });
  add([](Story& st) { st.s.op(0x59).sub(0x02).num(60).num(3); });
  add([](Story& st) { st.s.op(0x59).sub(0x03).num(61).num(3).num(4); });
  each({0x04, 0x05}, [](Script& s, int sub) { s.op(0x59).sub(sub).num(3).num(4); });
  add([](Story& st) { st.s.op(0x59).sub(0x06).num(1).num(2).num(3); });
  add([](Story& st) { st.s.op(0x59).sub(0x07).num(5); });
  add([](Story& st) { st.s.op(0x59).sub(0x08).num(6).num(7); });

  // The handheld form of a value list has no end mark; a text after it is
  // where the handheld's reader sees the next instruction begin.
  for (int sub : {0x01, 0x02}) {
    add([sub](Story& st) {
      st.s.op(0x5B).sub(static_cast<std::uint8_t>(sub)).num(70).num(0).num(1).num(0x345).byte(0x00);
      // This text belongs to the form: another form placed right after the list could begin with a
      // byte that reads as one more value.
      st.Line(sub + 8);
    });
  }
  each({0x01, 0x02}, [](Script& s, int sub) { s.op(0x5C).sub(sub).num(71).num(79).num(0); });
  each({0x01, 0x02}, [](Script& s, int sub) { s.op(0x5D).sub(sub).num(80).num(90).num(5); });
  // The byte after the first number selects the operands: 0x01 and 0x11 take one number, 0x02 and
  // 0x12 take two. The four forms cover each case once.
  add([](Story& st) { st.s.op(0x5F).sub(0x01).num(100).byte(0x01).num(101); });
  add([](Story& st) { st.s.op(0x5F).sub(0x01).num(100).byte(0x02).num(101).num(109); });
  add([](Story& st) { st.s.op(0x5F).sub(0x01).num(100).byte(0x11).num(12); });
  add([](Story& st) { st.s.op(0x5F).sub(0x01).num(100).byte(0x12).num(12).num(19); });
  add([](Story& st) { st.s.op(0x5F).sub(0x10).num(102).num(3).num(4); });
  // The 3 matches the three values at the end, 1, 2 and 3, after the two numbers 103 and 104.
  add([](Story& st) { st.s.op(0x5F).sub(0x20).byte(3).num(103).num(104).num(1).num(2).num(3); });

  each({0x01, 0x05, 0x20}, [](Script& s, int sub) { s.op(0x60).sub(sub); });
  each({0x02, 0x03}, [](Script& s, int sub) { s.op(0x60).sub(sub).num(1); });
  add([](Story& st) { st.s.op(0x60).sub(0x04).byte(0x01).str("Sample").byte(0x00); });
  each({0x10, 0x14}, [](Script& s, int sub) { s.op(0x60).sub(sub).num(110); });
  add([](Story& st) { st.s.op(0x60).sub(0x11).num(8); });
  each({0x15, 0x31, 0x36, 0x37}, [](Script& s, int sub) { s.op(0x60).sub(sub).num(2).num(111); });
  each({0x30, 0x35}, [](Script& s, int sub) { s.op(0x60).sub(sub).num(2).num(9); });

  add([](Story& st) { Nums(st.s.op(0x63).sub(0x01), 5); });
  add([](Story& st) { Nums(st.s.op(0x63).sub(0x02), 3); });
  add([](Story& st) { st.s.op(0x63).sub(0x10); });
  add([](Story& st) { st.s.op(0x63).sub(0x20).num(1); });

  // Describes instructions whose operands are plain numbers only: the opcode, the subcodes that
  // share a shape and how many numbers each takes. The first entry below yields three forms, each
  // with the values 1 to 8.
  struct Counted {
    int opcode;
    std::vector<int> subs;
    int values;
  };
  const Counted counted[] = {
      {0x64, {0x02, 0x04, 0x10}, 8}, {0x64, {0x06}, 11}, {0x64, {0x07, 0x11, 0x12, 0x20}, 5},
      {0x64, {0x15}, 9},             {0x64, {0x30}, 10}, {0x64, {0x32}, 16},
      {0x67, {0x01, 0x05}, 8},       {0x67, {0x02, 0x08}, 9}, {0x67, {0x03}, 12},
      {0x67, {0x11, 0x15}, 2},       {0x67, {0x12, 0x18}, 3}, {0x67, {0x13}, 5},
      {0x67, {0x20}, 15},            {0x67, {0x21}, 16},      {0x67, {0x22}, 18},
      {0x68, {0x01}, 4},             {0x68, {0x10}, 5},       {0x6A, {0x01}, 3},
      {0x6D, {0x01, 0x02}, 3},       {0x70, {0x01, 0x02}, 4}, {0x74, {0x03, 0x04}, 2},
  };
  for (const Counted& c : counted) {
    // Copied into plain integers for the capture, because the table is local and gone by the time
    // the forms run.
    const int opcode = c.opcode;
    const int values = c.values;
    for (int sub : c.subs) {
      add([opcode, sub, values](Story& st) { Nums(st.s.op(static_cast<std::uint8_t>(opcode)).sub(static_cast<std::uint8_t>(sub)), values); });
    }
  }
  // This opcode takes its six numbers without a subcode, so it does not fit the table above.
  add([](Story& st) { Nums(st.s.op(0x69), 6); });
  each({0x03, 0x04}, [](Script& s, int sub) { s.op(0x6A).sub(sub).num(1).num(2).str("NAME").num(3); });
  add([](Story& st) { st.s.op(0x6A).sub(0x05); });
  for (int base : {0x10, 0x20, 0x30, 0x40}) {
    // Five subcodes from each base, twenty forms in all. The byte 2 matches the two names, each
    // followed by its own number.
    range(base, base + 4, 1, [](Script& s, int sub) {
      s.op(0x6A).sub(sub).byte(0x01).byte(2).num(1).num(2).num(3).str("TARO").num(1).str("HANAKO").num(2);
    });
  }
  each({0x03, 0x20, 0x21}, [](Script& s, int sub) { s.op(0x6D).sub(sub); });

  each({0x03, 0x05}, [](Script& s, int sub) { s.op(0x70).sub(sub).num(120); });
  each({0x04, 0x06, 0x10, 0x11}, [](Script& s, int sub) { s.op(0x70).sub(sub).num(1); });

  each({0x01, 0x05}, [](Script& s, int sub) { s.op(0x73).sub(sub).num(121).num(122); });
  each({0x02, 0x06}, [](Script& s, int sub) { s.op(0x73).sub(sub).num(16).num(24); });
  // Subcodes come in pairs, the even one with 123 and the next odd one with 1. 0x30 has no
  // partner, so 15 entries give 29 forms.
  for (int sub : {0x10, 0x12, 0x16, 0x18, 0x1A, 0x1C, 0x1E, 0x20, 0x22, 0x24, 0x26, 0x28, 0x2C, 0x2E, 0x30}) {
    add([sub](Story& st) { st.s.op(0x73).sub(static_cast<std::uint8_t>(sub)).num(123); });
    if (sub != 0x30) add([sub](Story& st) { st.s.op(0x73).sub(static_cast<std::uint8_t>(sub + 1)).num(1); });
  }
  add([](Story& st) { st.s.op(0x74).sub(0x01).num(124); });
  add([](Story& st) { st.s.op(0x74).sub(0x02).num(1); });
  for (int base : {0x01, 0x11, 0x21}) {
    range(base, base + 3, 1, [](Script& s, int sub) { s.op(0x75).sub(sub).num(1); });
  }
  add([](Story& st) { st.s.op(0x76).num(1); });

  // Texts, with and without their wait for a key, and a second wait after one.
  add([](Story& st) { st.Line(6); });
  add([](Story& st) { st.Line(7, true); });
  add([](Story& st) {
    // The text brings its own wait and the extra 0x01 follows directly, so two waits stand in a
    // row.
    st.Line(8, true);
    st.s.op(0x01);
  });
  return forms;
}

// The long chapter: many distinct lines and settings, an unconditional jump
// every 25 scenes, so the conversion splits it into two records.
void LongChapter(Story& st) {
  for (int i = 0; i < kLongChapterScenes; ++i) {
    std::string line(kChapter);
    line += FullWidthNumber(i + 1);
    line += kEpisode;
    // The subject changes with every scene and the verb every eight, so the 64 pairs start over at
    // scene 65; the chapter number keeps each line distinct all the same.
    line += kSubjects[static_cast<std::size_t>(i) % std::size(kSubjects)];
    line += kVerbs[static_cast<std::size_t>(i / 8) % std::size(kVerbs)];
    st.s.op(i % 2 ? 0xFF : 0xFE).str(line);
    if (i % 3 == 0) st.s.op(0x01);
    // First true at i = 24. The jump passes over a single 0x01, and its label continues the
    // numbering of the forms already in this file.
    if (i % 25 == 24) {
      const std::string over = st.NewLabel();
      st.s.op(0x1C).target(over).op(0x01).label(over);
    }
    // Settings with large numbers: as long written as read.
    for (int j = 0; j < 3; ++j) {
      // k runs from 0 to 7799 without repeating. k = 10 gives opcode 0x3C with 4106 and 4466. Both
      // numbers stay between 0x1000 and 0x2FFFF, which keeps them large; the factor 37 spreads the
      // second.
      const auto k = static_cast<std::uint32_t>(i * 3 + j);
      st.s.op(static_cast<std::uint8_t>(0x3B + k % 9)).num(0x1000 + k % 0x2F000).num(0x1000 + (k * 37) % 0x2F000);
    }
  }
}

}  // namespace

std::vector<std::pair<std::string, job::Bytes>> MakeSampleScenarioFiles() {
  const std::vector<Form> forms = AllForms();
  std::vector<std::string_view> rows;
  for (std::string_view row : scenario::ScenarioFileRows()) {
    // Rows carry no extension, so they compare directly with the names above. Removing them before
    // the forms are dealt out means no form is lost with a missing file.
    if (row != kLeftOut[0] && row != kLeftOut[1]) rows.push_back(row);
  }
  std::vector<std::pair<std::string, job::Bytes>> files;
  // Rounds up so that every form finds a place: 250 forms over 100 files give 3 each, with the
  // last one in the 84th file and none after it. At least one row must remain, or this divides by
  // zero.
  const std::size_t per_file = (forms.size() + rows.size() - 1) / rows.size();
  for (std::size_t f = 0; f < rows.size(); ++f) {
    // A fresh Story for each file restarts the labels at L0 and keeps every jump inside its own
    // file.
    Story st;
    st.Line(static_cast<int>(f));
    // For files past the end of the list the start already lies at or beyond the limit, so the
    // loop does nothing and only the opening and closing texts remain.
    for (std::size_t k = f * per_file; k < std::min(forms.size(), (f + 1) * per_file); ++k) forms[k](st);
    if (rows[f] == kUnknownFile) st.s.op(0x0E).sub(0x04);  // the one subcode without a row
    // Both extras depend on their name being a row of the table; without it they would silently be
    // missing from the archive.
    if (rows[f] == kLongFile) LongChapter(st);
    // Twelve lines further on modulo 14, so the closing text differs from the opening one in every
    // file.
    st.Line(static_cast<int>(f) + 12, true);
    // Taken last, when each label a target refers to has been placed.
    files.emplace_back(std::string(rows[f]) + ".TXT", st.s.File());
  }
  Story extra;
  extra.Line(13);
  extra.Line(11, true);
  // This name already has its .TXT, unlike the rows above. The file goes after all the others,
  // whatever its number.
  files.emplace_back(std::string(kExtraFile), extra.s.File());
  return files;
}

bool WriteSampleScenario(const std::filesystem::path& game_folder) {
  std::vector<ArchiveFile> archive_files;
  for (const auto& [name, bytes] : MakeSampleScenarioFiles()) archive_files.push_back(PackedFile(name, bytes));
  // The error code keeps a file system error from throwing; the result returned is that of the
  // write alone.
  std::error_code ec;
  std::filesystem::create_directories(game_folder / "dat", ec);
  return job::WriteFileSimple(game_folder / "dat" / "seen.txt", BuildArchive(archive_files));
}

}  // namespace tools
