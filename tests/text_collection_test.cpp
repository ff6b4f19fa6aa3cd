/*
 * Checks which texts of a scenario file's bytecode enter the text pool, and that rewriting a file
 * with what the collecting pass kept gives the same result as walking and looking up again. The
 * first three tests pass code written as hex to CollectTexts and read back the pool and the
 * warnings. The last one runs a ScenarioDatabaseBuilder in the order it needs: CollectFile for
 * every file, LayOutTexts once, then RewriteFile. There the plain rewrite is the reference, and
 * the one given the pooled texts must agree with it.
 */
#include "scenario/text_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/offset_map.h"
#include "scenario/scenario_database_builder.h"
#include "tests/scenario_test_support.h"

namespace {

using scenario_test::Hex;
using scenario_test::ScenarioFile;

// Copies the texts out by index, so one comparison with a list checks the texts and the index each
// one got.
std::vector<std::string> PooledTexts(const scenario::TextPool& pool) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    const job::ByteView t = pool.Text(i);
    out.emplace_back(t.begin(), t.end());
  }
  return out;
}

// The files of a case share one pool; pooled is the whole pool afterwards, in index order.
struct CollectCase {
  const char* what;
  std::vector<const char*> files;
  std::vector<std::string> pooled;
};

TEST(CollectTexts, PoolsMessageAndChoiceTextsInFirstAppearanceOrder) {
  const CollectCase cases[] = {
      {"files in order, instructions in order, items in order",
       {"FF 'one' 00 58 01 15 FE 'two' 00 10 01 15 FF 'three' 00 23", "FE 'four' 00"},
       {"one", "two", "three", "four"}},
      {"a text met again, in another file or as a choice, keeps its first index",
       {"FF 'one' 00 FE 'two' 00", "58 02 11 FF 'two' 00 FE 'one' 00 23 FF 'five' 00"},
       {"one", "two", "five"}},
      {"texts equal after normalisation are one: 【Ａ】 and A",
       {"FF 81 79 82 60 81 7A 00 FF 'A' 00"}, {"A"}},
      {"a text followed by 0x01 is pooled like any other", {"FF 'one' 00 01 FE 'one' 00"}, {"one"}},
      {"a file without texts adds nothing", {"01 56 15 1C 00 00 00 00"}, {}},
      {"a choice subcode without items: the text after it is an instruction of its own",
       {"58 04 FF 'one' 00"}, {"one"}},
      {"image names, music names and strings of dropped forms are no texts",
       {"0B 01 'CG01' 00 15 0E 01 'BGM01' 00 59 01 11 'BG02' 00 0C 10 'X' 00 15 60 04 01 'T' 00 02 "
        "0B 22 01 'Y' 00 15 02 'BG02' 00 15 6A 03 11 12 'N' 00 13"},
       {}},
      {"0x10 outside a choice is one byte, so its bytes are walked as instructions",
       {"10 03 FF 'one' 00"}, {"one"}},
      {"the empty text is a text", {"FF 00 FE 'one' 00"}, {"", "one"}},
  };
  for (const CollectCase& c : cases) {
    SCOPED_TRACE(c.what);
    scenario::TextPool pool(scenario_test::kTaro, scenario_test::kYamada);
    scenario::ScenarioWarnings warnings;
    // Pool and warnings carry over from file to file. In the second case the first file gives
    // "one" index 0 and "two" index 1, the second file meets both again, and "five" gets index 2.
    for (const char* f : c.files) scenario::CollectTexts(ScenarioFile(Hex(f)), pool, warnings);
    EXPECT_EQ(PooledTexts(pool), c.pooled);
    EXPECT_TRUE(warnings.empty());
  }
}

TEST(CollectTexts, ShortenedTextIsReportedAtItsInstruction) {
  job::Bytes code = Hex("01 01 FF");
  // No "xx" pair has a shorter form, so 300 bytes stay 300 and pass the limit of 255. The 128th
  // pair would bring the text to 256 bytes, so it and the rest are dropped.
  code.insert(code.end(), 300, 'x');
  code.push_back(0);
  scenario::TextPool pool(scenario_test::kTaro, scenario_test::kYamada);
  scenario::ScenarioWarnings warnings;
  scenario::CollectTexts(ScenarioFile(code), pool, warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].kind, scenario::WarningKind::kTextShortened);
  // The two one-byte instructions in front take offsets 0 and 1, so the message starts at 2,
  // counted from the start of the code and not of the file.
  EXPECT_EQ(warnings[0].code_offset, 2u);
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool.Text(0).size(), 254u);  // 127 whole two-byte units
}

TEST(CollectTexts, FilesShorterThanTheHeaderOrEmptyHaveNoCode) {
  scenario::TextPool pool(scenario_test::kTaro, scenario_test::kYamada);
  scenario::ScenarioWarnings warnings;
  scenario::CollectTexts({}, pool, warnings);
  // The filler is 0xFF, the byte that starts a message, so reading any of these 50 bytes as code
  // could add a text to the pool.
  const job::Bytes short_file(50, 0xFF);
  scenario::CollectTexts(short_file, pool, warnings);
  EXPECT_EQ(pool.size(), 0u);
}

// Pass 3 finishes the bytecode pass 1 drafted, with each text's index and
// every instruction's rewritten offset from pass 1, when it reads the bytes
// pass 1 read; when it does not, it walks the file again and looks the
// texts up. Either way it must write what doing it all again writes: the
// same bytes, positions, targets, image lookups and warnings, in order.
TEST(CollectTexts, PassThreeWritesFromPassOneWhatDoingItAgainWrites) {
  job::Bytes long_text = Hex("FF");
  long_text.insert(long_text.end(), 300, 'x');
  long_text.push_back(0);
  // 0xF001 one-byte instructions: a jump after them ends past the split
  // threshold, at an odd offset.
  const job::Bytes ones(0xF001, 0x01);
  // Puts the given instructions behind the long run of one-byte ones, so that a jump among them is
  // far enough into the code to split it.
  const auto then = [&](const char* hex) {
    job::Bytes code = ones;
    const job::Bytes tail = Hex(hex);
    code.insert(code.end(), tail.begin(), tail.end());
    return code;
  };
  // An empty pass3 means the file did not change between the passes. In the case with the moved
  // target, the jump to 8 first reaches the 0x56 after the five-byte jump and the three-byte text;
  // with 0x01 put in front, the same instruction lies at 9, and so does the new target.
  const struct Case {
    const char* what;
    job::Bytes pass1;  // the file's code as pass 1 reads it
    job::Bytes pass3;  // and as pass 3 reads it
    bool splits = false;
  } cases[] = {
      {"texts met again, a choice with an inline value, placeholders, a cut text",
       Hex("FF 'one' 00 FE 'two' 00 58 01 15 FE 'three' 00 10 01 15 FF 'one' 00 23 FF 81 96 82 60 00 FE 'two' 00"),
       {}},
      {"a text cut to 255 bytes", long_text, {}},
      {"a text rewritten in place between the passes, same length",
       Hex("FF 'AAAA' 00 FE 'two' 00"), Hex("FF 'BBBB' 00 FE 'two' 00")},
      {"a text moved between the passes", Hex("FF 'one' 00 FE 'two' 00"), Hex("01 FF 'two' 00 FE 'one' 00")},
      {"a file cut short between the passes", Hex("FF 'one' 00 FE 'two' 00"), Hex("FF 'one' 00")},
      {"a forward jump, the file unchanged", Hex("1C 08 00 00 00 FE 'A' 00 56 15 FF 'B' 00 01"), {}},
      {"a jump whose target moves between the passes", Hex("1C 08 00 00 00 FE 'A' 00 56 15"),
       Hex("01 1C 09 00 00 00 FE 'A' 00 56 15")},
      {"image names, by name and by string variable, and a name that is none",
       Hex("0B 01 40 12 15 0B 10 40 13 15 59 01 11 'CG01' 00 0B 22 01 'X' 00 15 02 'BG02' 00 15 FF 'A' 00"), {}},
      {"a value too large, a music name in a variable and a bad target among texts",
       Hex("FF 'A' 00 56 30 00 40 0E 02 40 13 FE 'B' 00 01 1C 02 00 00 00 FF 'A' 00"), {}},
      {"a split, its pad and marker before the next instruction", then("1C 00 00 00 00 FF 'A' 00 1B 00 00 00 00"), {}, true},
      {"a splitting jump that is the last instruction", then("1C 00 00 00 00"), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const job::Bytes first = ScenarioFile(c.pass1);
    const job::Bytes again = ScenarioFile(c.pass3.empty() ? c.pass1 : c.pass3);
    // Each case gets its own builder, so no text pooled by an earlier case can shift the indexes
    // of this one.
    scenario::ScenarioDatabaseBuilder builder(scenario_test::kTaro, scenario_test::kYamada,
                                              scenario_test::FixtureImageNumber);
    // Another file pooled first, so that indexes and positions differ.
    (void)builder.CollectFile(ScenarioFile(Hex("FE 'zero' 00 FF 'two' 00")));
    (void)builder.CollectFile(first);
    // Must follow the last CollectFile and precede RewriteFile: a text's position depends on the
    // texts pooled before it, and the rewritten code carries positions.
    builder.LayOutTexts();
    std::vector<std::string> names_looked_up;
    // Notes every name before answering, so the test compares which names were asked for, how
    // often and in what order, and not only the numbers that came back.
    const scenario::ImageNumberLookup images = [&](std::string_view name) {
      names_looked_up.emplace_back(name);
      return scenario_test::FixtureImageNumber(name);
    };
    scenario::OffsetMap offsets;
    // The reference: without a last argument the rewrite has nothing from pass 1 to build on.
    const scenario::RewrittenFile looked_up = builder.RewriteFile(again, images, offsets);
    const std::vector<std::string> names_walking = std::move(names_looked_up);
    // A moved-from vector may hold anything, so it is emptied before the second run; the lambda
    // refers to this same vector and goes on appending to it.
    names_looked_up.clear();
    // Files count from 0 in the order they were collected; 0 is the extra file, so 1 is the file
    // of this case.
    const scenario::RewrittenFile reused = builder.RewriteFile(again, images, offsets, builder.PooledTextsOf(1));
    EXPECT_EQ(names_looked_up, names_walking);
    EXPECT_EQ(reused.code.size(), looked_up.code.size());
    EXPECT_EQ(scenario_test::ToHex(reused.code), scenario_test::ToHex(looked_up.code));
    EXPECT_EQ(reused.split, looked_up.split);
    // Keeps the split cases from passing when neither run splits: the two would then agree and
    // prove nothing.
    EXPECT_EQ(reused.split != 0, c.splits);
    // Stops the test on a mismatch, because the loop below indexes both lists with the same k.
    ASSERT_EQ(reused.warnings.size(), looked_up.warnings.size());
    for (std::size_t k = 0; k < reused.warnings.size(); ++k) {
      EXPECT_EQ(reused.warnings[k].kind, looked_up.warnings[k].kind);
      EXPECT_EQ(reused.warnings[k].code_offset, looked_up.warnings[k].code_offset);
    }
  }
}

}  // namespace
