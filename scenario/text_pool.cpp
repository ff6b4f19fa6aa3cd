#include "scenario/text_pool.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "job/byte_hash.h"

namespace scenario {
namespace {

// The handheld's font has half-width forms of these two-byte Shift-JIS
// characters: kana of the same sound become JIS X 0201 katakana, full-width
// digits, letters and some punctuation become ASCII. 【 and 】 are removed.
struct HalfWidthPair {
  std::uint16_t code;
  std::int16_t one_byte;  // kRemoved: the character is dropped
};
constexpr std::int16_t kRemoved = -1;

constexpr HalfWidthPair kHalfWidthPairs[] = {
    {0x8140, 0xA0},  // ideographic space
    {0x8142, 0xA1}, {0x8175, 0xA2}, {0x8176, 0xA3}, {0x8141, 0xA4},  // 。「」、
    {0x8163, 0xA5},  // …
    {0x82F0, 0xA6},  // を
    {0x829F, 0xA7}, {0x82A1, 0xA8}, {0x82A3, 0xA9}, {0x82A5, 0xAA}, {0x82A7, 0xAB},  // ぁぃぅぇぉ
    {0x82E1, 0xAC}, {0x82E3, 0xAD}, {0x82E5, 0xAE},  // ゃゅょ
    {0x82C1, 0xAF},  // っ
    {0x815B, 0xB0},  // ー
    {0x82A0, 0xB1}, {0x82A2, 0xB2}, {0x82A4, 0xB3}, {0x82A6, 0xB4}, {0x82A8, 0xB5},  // あいうえお
    {0x82A9, 0xB6}, {0x82AB, 0xB7}, {0x82AD, 0xB8}, {0x82AF, 0xB9}, {0x82B1, 0xBA},  // かきくけこ
    {0x82B3, 0xBB}, {0x82B5, 0xBC}, {0x82B7, 0xBD}, {0x82B9, 0xBE}, {0x82BB, 0xBF},  // さしすせそ
    {0x82BD, 0xC0}, {0x82BF, 0xC1}, {0x82C2, 0xC2}, {0x82C4, 0xC3}, {0x82C6, 0xC4},  // たちつてと
    {0x82C8, 0xC5}, {0x82C9, 0xC6}, {0x82CA, 0xC7}, {0x82CB, 0xC8}, {0x82CC, 0xC9},  // なにぬねの
    {0x82CD, 0xCA}, {0x82D0, 0xCB}, {0x82D3, 0xCC}, {0x82D6, 0xCD}, {0x82D9, 0xCE},  // はひふへほ
    {0x82DC, 0xCF}, {0x82DD, 0xD0}, {0x82DE, 0xD1}, {0x82DF, 0xD2}, {0x82E0, 0xD3},  // まみむめも
    {0x82E2, 0xD4}, {0x82E4, 0xD5}, {0x82E6, 0xD6},  // やゆよ
    {0x82E7, 0xD7}, {0x82E8, 0xD8}, {0x82E9, 0xD9}, {0x82EA, 0xDA}, {0x82EB, 0xDB},  // らりるれろ
    {0x82ED, 0xDC}, {0x82F1, 0xDD},  // わん
    {0x8149, 0x21}, {0x8148, 0x3F},  // ！？
    {0x824F, 0x30}, {0x8250, 0x31}, {0x8251, 0x32}, {0x8252, 0x33}, {0x8253, 0x34},  // ０-４
    {0x8254, 0x35}, {0x8255, 0x36}, {0x8256, 0x37}, {0x8257, 0x38}, {0x8258, 0x39},  // ５-９
    {0x8260, 0x41}, {0x8261, 0x42}, {0x8262, 0x43}, {0x8263, 0x44}, {0x8264, 0x45},  // Ａ-Ｅ
    {0x8265, 0x46}, {0x8266, 0x47}, {0x8267, 0x48}, {0x8268, 0x49}, {0x8269, 0x4A},  // Ｆ-Ｊ
    {0x826A, 0x4B}, {0x826B, 0x4C}, {0x826C, 0x4D}, {0x826D, 0x4E}, {0x826E, 0x4F},  // Ｋ-Ｏ
    {0x826F, 0x50}, {0x8270, 0x51}, {0x8271, 0x52}, {0x8272, 0x53}, {0x8273, 0x54},  // Ｐ-Ｔ
    {0x8274, 0x55}, {0x8275, 0x56}, {0x8276, 0x57}, {0x8277, 0x58}, {0x8278, 0x59},  // Ｕ-Ｙ
    {0x8279, 0x5A},                                                                  // Ｚ
    {0x8281, 0x61}, {0x8282, 0x62}, {0x8283, 0x63}, {0x8284, 0x64}, {0x8285, 0x65},  // ａ-ｅ
    {0x8286, 0x66}, {0x8287, 0x67}, {0x8288, 0x68}, {0x8289, 0x69}, {0x828A, 0x6A},  // ｆ-ｊ
    {0x828B, 0x6B}, {0x828C, 0x6C}, {0x828D, 0x6D}, {0x828E, 0x6E}, {0x828F, 0x6F},  // ｋ-ｏ
    {0x8290, 0x70}, {0x8291, 0x71}, {0x8292, 0x72}, {0x8293, 0x73}, {0x8294, 0x74},  // ｐ-ｔ
    {0x8295, 0x75}, {0x8296, 0x76}, {0x8297, 0x77}, {0x8298, 0x78}, {0x8299, 0x79},  // ｕ-ｙ
    {0x829A, 0x7A},                                                                  // ｚ
    {0x8169, 0x28}, {0x816A, 0x29},  // （）
    {0x8177, 0x5B}, {0x8178, 0x5D},  // 『』
    {0x8179, kRemoved}, {0x817A, kRemoved},  // 【】
};
static_assert(std::size(kHalfWidthPairs) == 132);

// What each two-byte unit becomes, as one table lookup without a branch
// (kanji, which stay, and kana, which map, alternate too irregularly in a
// text for a branch to be guessed): bits 0 to 7 the one byte it maps to,
// bits 8 and 9 how many bytes it becomes (2 when it stays, 1 mapped, 0
// removed), bit 10 set when it stays as it is. Every code of the table has
// lead byte 0x81 or 0x82: those leads have rows 1 and 2, and row 0 serves
// every other lead.
constexpr std::uint32_t kStays = 1 << 10;
constexpr std::uint32_t kStaysWhole = kStays | 2 << 8;
// A byte without its partner (the text's odd last byte, or one before the
// terminator) matches nothing and stays as it is.
constexpr std::uint32_t kStaysAlone = kStays | 1 << 8;
constexpr auto kLeadRow = [] {
  std::array<std::uint8_t, 256> row{};
  row[0x81] = 1;
  row[0x82] = 2;
  return row;
}();
constexpr auto kUnitForms = [] {
  std::array<std::uint16_t, 3 * 256> forms{};
  forms.fill(kStaysWhole);
  for (const HalfWidthPair& p : kHalfWidthPairs) {
    const std::size_t k = kLeadRow[p.code >> 8] * 256u + (p.code & 0xFFu);
    forms[k] = p.one_byte == kRemoved ? 0 : static_cast<std::uint16_t>(1 << 8 | p.one_byte);
  }
  return forms;
}();

std::uint32_t UnitFormOf(std::uint8_t lead, std::uint8_t trail) { return kUnitForms[kLeadRow[lead] * 256 + trail]; }
std::size_t BytesOf(std::uint32_t form) { return (form >> 8) & 3; }
// The unit's first byte as written: its own lead when it stays, else the
// byte it maps to.
std::uint8_t FirstByteOf(std::uint32_t form, std::uint8_t lead) {
  const std::uint32_t stays = 0u - ((form & kStays) >> 10);  // all ones when it stays
  return static_cast<std::uint8_t>((form & 0xFF) | (lead & stays));
}

}  // namespace

std::uint64_t HashText(job::ByteView normalised) { return job::HashBytes(normalised); }

bool NormaliseText(job::ByteView text, const job::ProtagonistName& given_name,
                   const job::ProtagonistName& family_name, job::Bytes& out) {
  out.clear();  // its storage is reused from call to call
  return AppendNormalisedText(text, given_name, family_name, out);
}

bool AppendNormalisedText(job::ByteView text, const job::ProtagonistName& given_name,
                          const job::ProtagonistName& family_name, job::Bytes& out) {
  // One pass over the text as two-byte units from its first byte. A
  // placeholder ＊Ａ or ＊Ｂ stands on two whole units and is read as the
  // name's two units instead; the text ends at the first zero byte left
  // after that (a game string never holds one, but a name setting might);
  // each unit becomes its half-width form. An odd last byte, or one whose
  // partner is the terminator, matches nothing and is kept as it is. No unit
  // grows, so the result is never longer than the text.
  const std::size_t base = out.size();
  out.resize(base + std::min(text.size(), kMaxTextBytes));
  std::uint8_t* const o = out.data() + base;
  std::size_t w = 0;
  enum class Next { kUnit, kEnd, kCut };
  // One unit of one or two bytes; a unit of one ends the text.
  const auto unit = [&](std::uint8_t lead, bool whole, std::uint8_t trail) {
    if (lead == 0) return Next::kEnd;
    whole = whole && trail != 0;
    const std::uint32_t form = whole ? UnitFormOf(lead, trail) : kStaysAlone;
    const std::size_t unit_bytes = BytesOf(form);
    // Cut after the last unit that fits, so no character is split.
    if (w + unit_bytes > kMaxTextBytes) return Next::kCut;
    if (unit_bytes > 0) o[w] = FirstByteOf(form, lead);
    if (unit_bytes == 2) o[w + 1] = trail;
    w += unit_bytes;
    return whole ? Next::kUnit : Next::kEnd;
  };
  const std::uint8_t* const s = text.data();
  const std::size_t n = text.size();
  Next next = Next::kUnit;
  for (std::size_t i = 0; i < n && next == Next::kUnit;) {
    // Most units are whole, without a zero, start no placeholder and fit
    // even as two bytes: they go through this loop without a branch on
    // what they become, with the same result as below. Both bytes are
    // written; the second is kept only by a unit that stays two bytes.
    // Room: w + 2 <= i + 2 <= n, and w + 2 <= kMaxTextBytes.
    for (; i + 1 < n && w + 2 <= kMaxTextBytes; i += 2) {
      const std::uint8_t lead = s[i];
      const std::uint8_t trail = s[i + 1];
      if (lead == 0 || trail == 0 || (lead == 0x81 && trail == 0x96)) break;
      const std::uint32_t form = UnitFormOf(lead, trail);
      o[w] = FirstByteOf(form, lead);
      o[w + 1] = trail;
      w += BytesOf(form);
    }
    if (i >= n) break;
    if (n - i >= 4 && s[i] == 0x81 && s[i + 1] == 0x96 && s[i + 2] == 0x82 && (s[i + 3] == 0x60 || s[i + 3] == 0x61)) {
      const job::ProtagonistName& name = s[i + 3] == 0x60 ? given_name : family_name;
      next = unit(name[0], true, name[1]);
      if (next == Next::kUnit) next = unit(name[2], true, name[3]);
      i += 4;
    } else {
      next = unit(s[i], i + 1 < n, i + 1 < n ? s[i + 1] : 0);
      i += 2;
    }
  }
  out.resize(base + w);
  return next == Next::kCut;
}

TextPool::TextPool(const job::ProtagonistName& protagonist_given_name,
                   const job::ProtagonistName& protagonist_family_name)
    : given_name_(protagonist_given_name), family_name_(protagonist_family_name), starts_{0},
      slots_(1024, 0) {}

job::ByteView TextPool::Text(std::size_t index) const {
  return job::ByteView(blob_).subspan(starts_[index], starts_[index + 1] - starts_[index]);
}

std::int32_t TextPool::Find(job::ByteView normalised, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const std::int32_t entry = slots_[s];
    if (entry == 0) return -1 - static_cast<std::int32_t>(s);  // free slot s
    const job::ByteView candidate = Text(static_cast<std::size_t>(entry - 1));
    if (candidate.size() == normalised.size() &&
        std::equal(candidate.begin(), candidate.end(), normalised.begin())) {
      return entry - 1;
    }
  }
}

void TextPool::Grow() {
  std::vector<std::int32_t> bigger(slots_.size() * 2, 0);
  const std::size_t mask = bigger.size() - 1;
  for (std::size_t i = 0; i < size(); ++i) {
    std::size_t s = hashes_[i] & mask;
    while (bigger[s] != 0) s = (s + 1) & mask;
    bigger[s] = static_cast<std::int32_t>(i + 1);
  }
  slots_ = std::move(bigger);
}

std::int32_t TextPool::InternText(job::ByteView text, bool* shortened) {
  const bool cut = NormaliseText(text, given_name_, family_name_, scratch_);
  if (shortened) *shortened = cut;
  return InternNormalised(scratch_, HashText(scratch_));
}

std::int32_t TextPool::InternNormalised(job::ByteView normalised, std::uint64_t hash) {
  std::int32_t found = Find(normalised, hash);
  if (found >= 0) return found;
  // Keep the table at most half full so probes stay short.
  if ((size() + 1) * 2 > slots_.size()) {
    Grow();
    found = Find(normalised, hash);
  }
  const auto index = static_cast<std::int32_t>(size());
  blob_.insert(blob_.end(), normalised.begin(), normalised.end());
  starts_.push_back(static_cast<std::uint32_t>(blob_.size()));
  hashes_.push_back(hash);
  slots_[static_cast<std::size_t>(-1 - found)] = index + 1;
  return index;
}

TextRecords TextPool::LayOutTextRecords() {
  TextRecords records;
  records.data.reserve(blob_.size() + size() + 2 * kMaxTextRecords + 2);
  records.data = {0, 0};
  records.record_offsets = {0};
  positions_.assign(size(), 0);

  std::uint32_t pos = 2;
  std::size_t i = 0;
  for (; i < size(); ++i) {
    // The open record's index would no longer fit the position's top byte:
    // drop that empty record again, the rest stays unplaced.
    if ((pos >> 16) >= kMaxTextRecords) {
      records.record_offsets.pop_back();
      break;
    }
    positions_[i] = pos;
    const job::ByteView text = Text(i);
    records.data.insert(records.data.end(), text.begin(), text.end());
    records.data.push_back(0);
    pos += static_cast<std::uint32_t>(text.size() + 1);
    if ((pos & 0xFFFF) > 0x8000) {
      if (records.data.size() % 2 != 0) records.data.push_back(0);
      records.record_offsets.push_back(static_cast<std::uint32_t>(records.data.size()));
      pos = (pos & ~0xFFFFu) + 0x10000;
    }
  }
  if (records.data.size() % 2 != 0) records.data.push_back(0);
  records.record_offsets.push_back(static_cast<std::uint32_t>(records.data.size()));
  records.placed_texts = i;
  placed_texts_ = i;
  return records;
}

TextLookup TextPool::TextPosition(job::ByteView text, job::Bytes& scratch) const {
  NormaliseText(text, given_name_, family_name_, scratch);
  const std::int32_t found = Find(scratch, HashText(scratch));
  if (found < 0) return {TextPlacement::kNotPooled, 0};
  return PositionOf(static_cast<std::size_t>(found));
}

TextLookup TextPool::PositionOf(std::size_t index) const {
  if (index >= size()) return {TextPlacement::kNotPooled, 0};
  if (index >= placed_texts_) return {TextPlacement::kUnplaced, 0};
  return {TextPlacement::kPlaced, positions_[index]};
}

}  // namespace scenario
