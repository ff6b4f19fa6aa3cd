/*
 * Checks how a text is brought to its half-width form and how the pool numbers the results and
 * lays them out in records. NormaliseText is held against worked examples and against a slower
 * version that does its steps one after the other. For the pool, InternText normalises a text and
 * returns its index, LayOutTextRecords then packs the pooled texts into records, and after that
 * TextPosition finds where a text went. A position holds the record number above its low 16 bits
 * and the offset within the record in them. Several tests build texts of exact size to reach the
 * point where a record closes.
 */
#include "scenario/text_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/random.h"

namespace scenario {
namespace {

using job::Bytes;

// A name is four bytes, as long as the placeholder it replaces, so putting it in never moves the
// text behind it.
constexpr job::ProtagonistName kTaro = {0x91, 0xBE, 0x98, 0x59};    // 太郎
constexpr job::ProtagonistName kYamada = {0x8E, 0x52, 0x93, 0x63};  // 山田

Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Copies by the string's length and not up to a zero, so a string holding zero bytes can stand for
// a whole record.
Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

// For tests that compare bytes only; whether the text was shortened is dropped here.
Bytes Normalised(const Bytes& text, const job::ProtagonistName& given = kTaro,
                 const job::ProtagonistName& family = kYamada) {
  Bytes out;
  NormaliseText(text, given, family, out);
  return out;
}

struct NormaliseCase {
  const char* what;
  Bytes text;
  Bytes expected;
};

TEST(NormaliseText, WorkedExamples) {
  // Units are pairs of bytes counted from the start of the text, not characters. In 61 81 96 82 60
  // the pairs are 61 81 and 96 82 with 60 left over, so the placeholder inside is not seen and all
  // five bytes stay.
  const NormaliseCase cases[] = {
      {"＊Ａ is the given name", B({0x81, 0x96, 0x82, 0x60}), B({0x91, 0xBE, 0x98, 0x59})},
      {"＊Ｂ is the family name", B({0x81, 0x96, 0x82, 0x61}), B({0x8E, 0x52, 0x93, 0x63})},
      {"＊Ｃ is no placeholder: ＊ stays, Ｃ becomes C", B({0x81, 0x96, 0x82, 0x62}),
       B({0x81, 0x96, 0x43})},
      {"＊＊Ａ: the unit after a lone ＊ is looked at next", B({0x81, 0x96, 0x81, 0x96, 0x82, 0x60}),
       B({0x81, 0x96, 0x91, 0xBE, 0x98, 0x59})},
      {"＊Ａ at an odd offset is not replaced and pairs across characters",
       B({0x61, 0x81, 0x96, 0x82, 0x60}), B({0x61, 0x81, 0x96, 0x82, 0x60})},
      {"【 and 】 disappear", B({0x81, 0x79, 0x82, 0xA0, 0x81, 0x7A}), B({0xB1})},
      {"『 and 』 become [ and ]", B({0x81, 0x77, 0x81, 0x78}), B({0x5B, 0x5D})},
      {"が stays two bytes, か becomes 0xB6", B({0x82, 0xAA, 0x82, 0xA9}), B({0x82, 0xAA, 0xB6})},
      {"katakana and kanji stay", B({0x83, 0x41, 0x8A, 0xBF}), B({0x83, 0x41, 0x8A, 0xBF})},
      {"punctuation, space, long mark", B({0x81, 0x40, 0x81, 0x42, 0x81, 0x75, 0x81, 0x76, 0x81, 0x41,
                                           0x81, 0x63, 0x81, 0x5B}),
       B({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xB0})},
      {"small kana, を and ん", B({0x82, 0x9F, 0x82, 0xE5, 0x82, 0xC1, 0x82, 0xF0, 0x82, 0xF1}),
       B({0xA7, 0xAE, 0xAF, 0xA6, 0xDD})},
      {"full-width digits and letters", B({0x82, 0x4F, 0x82, 0x58, 0x82, 0x60, 0x82, 0x79, 0x82, 0x81,
                                           0x82, 0x9A, 0x81, 0x49, 0x81, 0x48, 0x81, 0x69, 0x81, 0x6A}),
       B({'0', '9', 'A', 'Z', 'a', 'z', '!', '?', '(', ')'})},
      {"an odd last byte stays", B({0x82, 0xA0, 0x41}), B({0xB1, 0x41})},
      {"ASCII is paired too and never matches", Ascii("AB"), Ascii("AB")},
      {"empty text", B({}), B({})},
      {"【】 normalises to nothing", B({0x81, 0x79, 0x81, 0x7A}), B({})},
  };
  for (const NormaliseCase& c : cases) {
    EXPECT_EQ(Normalised(c.text), c.expected) << c.what;
  }
}

TEST(NormaliseText, SubstitutedNamesAreNormalisedToo) {
  const job::ProtagonistName aiu = {0x82, 0xA0, 0x82, 0xA2};  // あい
  // The name goes in first and is converted with the rest: 82 A0 82 A2 becomes B1 B2, and the う
  // behind it becomes B3.
  EXPECT_EQ(Normalised(B({0x81, 0x96, 0x82, 0x60, 0x82, 0xA4}), aiu, kYamada), B({0xB1, 0xB2, 0xB3}));
}

// The limit of 255 counts bytes after conversion, so how much of a text fits depends on what its
// units turn into: 510 bytes of kana fit, while 400 bytes of kanji do not.
TEST(NormaliseText, LongTextIsCutAfterTheLastWholeUnit) {
  struct Case {
    const char* what;
    Bytes text;
    std::size_t expected_size;
    bool shortened;
  };
  Bytes kanji;  // 漢 repeated: never converted, two bytes per unit
  for (int i = 0; i < 200; ++i) kanji.insert(kanji.end(), {0x8A, 0xBF});
  Bytes kana;  // あ repeated: one byte per unit
  for (int i = 0; i < 255; ++i) kana.insert(kana.end(), {0x82, 0xA0});
  Bytes kana_plus = kana;
  kana_plus.insert(kana_plus.end(), {0x82, 0xA0});
  // Leaves room for exactly one byte: 254 from 127 kanji, the first あ makes 255, and the second is
  // cut.
  Bytes kanji_then_kana(kanji.begin(), kanji.begin() + 254);
  kanji_then_kana.insert(kanji_then_kana.end(), {0x82, 0xA0, 0x82, 0xA0});
  const Case cases[] = {
      {"400 bytes of kanji keep 127 whole characters", kanji, 254, true},
      {"510 bytes of kana fit as 255 one-byte codes", kana, 255, false},
      {"512 bytes of kana: the 256th code is cut", kana_plus, 255, true},
      {"254 bytes of kanji then two kana: one kana fits", kanji_then_kana, 255, true},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(NormaliseText(c.text, kTaro, kYamada, out), c.shortened) << c.what;
    EXPECT_EQ(out.size(), c.expected_size) << c.what;
  }
  Bytes out;
  NormaliseText(kanji, kTaro, kYamada, out);
  // The right size alone would not show which units were kept; they must be the first 127,
  // unchanged.
  EXPECT_EQ(out, Bytes(kanji.begin(), kanji.begin() + 254));
}

// The normalising in its three steps, one after the other: the
// placeholders replaced unit by unit up to the first zero unit, the text cut
// at its first zero byte, then each unit on its own (a unit alone holds no
// placeholder and no zero, so NormaliseText gives just its half-width form).
Bytes NormalisedStepByStep(const Bytes& text, const job::ProtagonistName& given,
                           const job::ProtagonistName& family, bool& shortened) {
  Bytes work = text;
  // Looks only at the first byte of each unit. A zero in second place does not end the loop, but
  // what is replaced beyond it is dropped by the cut below.
  for (std::size_t i = 0; i < work.size() && work[i] != 0;) {
    if (i + 3 < work.size() && work[i] == 0x81 && work[i + 1] == 0x96 && work[i + 2] == 0x82 &&
        (work[i + 3] == 0x60 || work[i + 3] == 0x61)) {
      const job::ProtagonistName& name = work[i + 3] == 0x60 ? given : family;
      std::copy(name.begin(), name.end(), work.begin() + static_cast<std::ptrdiff_t>(i));
      // Steps over the whole name, so that a name whose own bytes look like a placeholder is not
      // replaced again.
      i += 4;
    } else {
      i += 2;
    }
  }
  // Comes after the replacing because a name may itself hold a zero, which then ends the text;
  // without a zero, find returns the end and nothing is cut.
  work.resize(static_cast<std::size_t>(std::find(work.begin(), work.end(), 0) - work.begin()));
  Bytes out;
  shortened = false;
  for (std::size_t i = 0; i < work.size(); i += 2) {
    const Bytes unit(work.begin() + static_cast<std::ptrdiff_t>(i),
                     work.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, work.size())));
    Bytes half;
    NormaliseText(unit, given, family, half);
    // A unit goes in whole or not at all, and the first one that does not fit ends the text. At
    // 254 bytes a kanji would make 256, so the loop stops there even if a one-byte kana follows.
    if (out.size() + half.size() > kMaxTextBytes) {
      shortened = true;
      break;
    }
    out.insert(out.end(), half.begin(), half.end());
  }
  return out;
}

// Random texts and names made of the bytes that matter: placeholder
// bytes, zeros, characters with and without a half-width form, 【 and 】,
// ASCII; long enough to be cut now and then.
TEST(NormaliseText, OnePassGivesWhatTheStepsGiveOneAfterTheOther) {
  const std::uint8_t alphabet[] = {0x81, 0x96, 0x82, 0x60, 0x61, 0x00, 0xA0, 0x79, 0x7A, 0x40, 0x41, 0x8A, 0xBF};
  tools::Random random(7);
  const auto pick = [&] { return alphabet[random.Below(static_cast<int>(std::size(alphabet)))]; };
  for (int round = 0; round < 4000; ++round) {
    job::ProtagonistName given, family;
    // b refers into the array, so its address less the start is its index. Of every four rounds
    // one has a random given name and one a random family name; the other two use the fixed names.
    for (auto& b : given) b = round % 4 == 0 ? pick() : kTaro[&b - given.data()];
    for (auto& b : family) b = round % 4 == 1 ? pick() : kYamada[&b - family.data()];
    // Most texts stay below 24 bytes, where placeholders and zeros matter; every tenth round
    // allows up to 699, enough to pass the limit.
    Bytes text(static_cast<std::size_t>(random.Below(round % 10 == 0 ? 700 : 24)));
    for (auto& b : text) {
      b = pick();
      if (round % 3 == 0 && b == 0) b = 0x82;  // no zero: the whole text is read
    }
    bool shortened_by_steps = false;
    const Bytes expected = NormalisedStepByStep(text, given, family, shortened_by_steps);
    // The three old bytes must be gone afterwards: NormaliseText replaces what out holds and does
    // not append to it.
    Bytes out(3, 0xEE);  // storage left from an earlier text
    const bool shortened = NormaliseText(text, given, family, out);
    ASSERT_EQ(out, expected) << "round " << round;
    ASSERT_EQ(shortened, shortened_by_steps) << "round " << round;
  }
}

// The pool compares normalised forms: あ, 【あ】 and the byte B1 all come down to B1, so they share
// index 0 and only い adds a second text.
TEST(TextPool, IndicesInFirstComeOrderAndEqualNormalisedTextsShareOne) {
  TextPool pool(kTaro, kYamada);
  EXPECT_EQ(pool.InternText(B({0x82, 0xA0})), 0);                    // あ
  EXPECT_EQ(pool.InternText(B({0x82, 0xA2})), 1);                    // い
  EXPECT_EQ(pool.InternText(B({0x81, 0x79, 0x82, 0xA0, 0x81, 0x7A})), 0);  // 【あ】 = あ
  EXPECT_EQ(pool.InternText(B({0xB1})), 0);                          // already the half-width form
  EXPECT_EQ(pool.InternText(B({0x82, 0xA2})), 1);
  EXPECT_EQ(pool.size(), 2u);
}

// A text that normalises to nothing is an ordinary text: it neither ends
// the layout nor gets overwritten by the next new text.
TEST(TextPool, EmptyTextsAreOrdinaryTexts) {
  TextPool pool(kTaro, kYamada);
  EXPECT_EQ(pool.InternText(Ascii("one")), 0);
  EXPECT_EQ(pool.InternText(B({})), 1);
  EXPECT_EQ(pool.InternText(B({0x81, 0x79, 0x81, 0x7A})), 1);  // 【】
  EXPECT_EQ(pool.InternText(Ascii("two")), 2);
  EXPECT_EQ(pool.InternText(Ascii("three")), 3);
  const TextRecords records = pool.LayOutTextRecords();
  // Two zeros open the record, "one" starts at 2 with its zero at 5, the empty text is just the
  // zero at 6, "two" starts at 7 and "three" at 11 with its zero at 16. That makes 17 bytes; the
  // 18th is the even pad, taken here from the literal's own closing zero.
  EXPECT_EQ(records.data, Ascii(std::string("\0\0one\0\0two\0three\0", 18)));
  EXPECT_EQ(records.placed_texts, 4u);
  EXPECT_EQ(pool.TextPosition(B({})).position, 6u);
  EXPECT_EQ(pool.TextPosition(Ascii("two")).position, 7u);
  EXPECT_EQ(pool.TextPosition(Ascii("three")).position, 11u);
}

TEST(TextPool, LayoutOfNoText) {
  TextPool pool(kTaro, kYamada);
  const TextRecords records = pool.LayOutTextRecords();
  EXPECT_EQ(records.record_count(), 1u);
  EXPECT_EQ(records.data, B({0, 0}));
  // The list has one entry more than there are records: record i runs from entry i to entry i + 1,
  // so even an empty pool gives one record, of two bytes.
  EXPECT_EQ(records.record_offsets, (std::vector<std::uint32_t>{0, 2}));
}

TEST(TextPool, FirstTextHasPositionTwoAndUnknownTextsAreReported) {
  TextPool pool(kTaro, kYamada);
  EXPECT_EQ(pool.InternText(Ascii("hello")), 0);
  const TextRecords records = pool.LayOutTextRecords();
  // Two zeros, five letters and the closing zero make 8 bytes, which is even and needs no pad.
  EXPECT_EQ(records.record_offsets, (std::vector<std::uint32_t>{0, 8}));
  const TextLookup hit = pool.TextPosition(Ascii("hello"));
  EXPECT_EQ(hit.placement, TextPlacement::kPlaced);
  EXPECT_EQ(hit.position, 2u);
  const TextLookup miss = pool.TextPosition(Ascii("never seen"));
  EXPECT_EQ(miss.placement, TextPlacement::kNotPooled);
  // No text can have position 0, because record 0 starts with two zeros; still, placement is what
  // tells a miss from a hit.
  EXPECT_EQ(miss.position, 0u);
  EXPECT_EQ(pool.size(), 1u);  // a lookup never adds
}

// Distinct ASCII texts of exactly n bytes: ASCII is never converted.
Bytes TextOfSize(std::size_t n, int id) {
  // The id takes six digits, so n must be at least 6; a smaller n would cut digits off and let two
  // ids give the same text.
  char head[16];
  std::snprintf(head, sizeof head, "%06d", id);
  std::string s(head);
  s.resize(n, 'x');
  return Ascii(s);
}

// The 127 texts and the two opening zeros are the same in both cases, so last_size alone decides
// on which side of the limit the fill ends.
struct FillCase {
  const char* what;
  std::size_t last_size;  // size of the text that follows 127 texts of 255 bytes
  bool closes;
};

TEST(TextPool, RecordClosesOnlyWhenItsFillPassesHalfOfItsRange) {
  // 2 + 127 x 256 = 32,514; a last text of 253 bytes brings the fill to
  // exactly 0x8000, 254 bytes to 0x8001.
  const FillCase cases[] = {
      {"fill exactly 0x8000 leaves the record open", 253, false},
      {"one byte more closes it after that text", 254, true},
  };
  for (const FillCase& c : cases) {
    TextPool pool(kTaro, kYamada);
    for (int i = 0; i < 127; ++i) pool.InternText(TextOfSize(255, i));
    pool.InternText(TextOfSize(c.last_size, 127));
    // This text shows which record is open: it lands at 0x8000 of record 0 or at the start of
    // record 1. It takes 11 bytes with its zero, and 12 with the pad.
    pool.InternText(TextOfSize(10, 128));
    const TextRecords records = pool.LayOutTextRecords();
    const std::uint32_t next = pool.TextPosition(TextOfSize(10, 128)).position;
    if (c.closes) {
      // 0x8001 is odd: one pad byte, then record 1 from offset 0.
      EXPECT_EQ(records.record_offsets, (std::vector<std::uint32_t>{0, 0x8002, 0x800E})) << c.what;
      EXPECT_EQ(next, 0x10000u) << c.what;
      EXPECT_EQ(records.data[0x8001], 0) << c.what;
    } else {
      // The 10-byte text then closes record 0 itself.
      EXPECT_EQ(records.record_offsets, (std::vector<std::uint32_t>{0, 0x800C, 0x800C})) << c.what;
      EXPECT_EQ(next, 0x8000u) << c.what;
    }
    EXPECT_EQ(records.data.size() % 2, 0u) << c.what;
  }
}

TEST(TextPool, LastTextClosingARecordLeavesAnEmptyLastRecord) {
  TextPool pool(kTaro, kYamada);
  for (int i = 0; i < 127; ++i) pool.InternText(TextOfSize(255, i));
  // 32,514 and 256 more is 32,770, above 0x8000 and already even. The record closes without a pad,
  // and the one opened after it stays empty, hence the two equal offsets.
  pool.InternText(TextOfSize(255, 127));  // fill 32,770: closes
  const TextRecords records = pool.LayOutTextRecords();
  EXPECT_EQ(records.record_offsets, (std::vector<std::uint32_t>{0, 32770, 32770}));
  EXPECT_EQ(records.record_count(), 2u);
}

// Every text position must fit three bytes: record index 255 is the last.
TEST(TextPool, TextsBeyondTheLastAddressableRecordAreLeftUnplaced) {
  TextPool pool(kTaro, kYamada);
  // Record 0 takes 128 of these texts because of its two opening zeros, and the later ones 129
  // each, so 256 records hold 128 + 255 x 129 = 33,023, fewer than are pooled here.
  const int kTexts = 34000;  // about 129 texts of 256 bytes per record
  for (int i = 0; i < kTexts; ++i) pool.InternText(TextOfSize(255, i));
  const TextRecords records = pool.LayOutTextRecords();
  EXPECT_EQ(records.record_count(), kMaxTextRecords);
  ASSERT_LT(records.placed_texts, static_cast<std::size_t>(kTexts));
  // Texts are placed in index order, so the count of placed texts is also the index of the first
  // one left out.
  const auto last_placed = static_cast<int>(records.placed_texts) - 1;
  const TextLookup placed = pool.TextPosition(TextOfSize(255, last_placed));
  EXPECT_EQ(placed.placement, TextPlacement::kPlaced);
  EXPECT_EQ(placed.position >> 16, 255u);
  // Differs from kNotPooled: the text has an index in the pool but no position.
  EXPECT_EQ(pool.TextPosition(TextOfSize(255, last_placed + 1)).placement, TextPlacement::kUnplaced);
  EXPECT_EQ(records.record_offsets.back(), records.data.size());
  for (std::uint32_t offset : records.record_offsets) EXPECT_EQ(offset % 2, 0u);
}

TEST(TextPool, ManyTextsKeepTheirIndices) {
  TextPool pool(kTaro, kYamada);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(pool.InternText(TextOfSize(8 + i % 40, i)), i);
  // Interns every seventh text a second time; each must come back with its old index, and the size
  // below shows that none was added twice.
  for (int i = 0; i < 20000; i += 7) ASSERT_EQ(pool.InternText(TextOfSize(8 + i % 40, i)), i);
  EXPECT_EQ(pool.size(), 20000u);
  const job::ByteView text = pool.Text(12345);
  // 12345 % 40 is 25, so this text is 33 bytes long.
  EXPECT_EQ(Bytes(text.begin(), text.end()), TextOfSize(8 + 12345 % 40, 12345));
}

}  // namespace
}  // namespace scenario
