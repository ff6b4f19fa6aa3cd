/*
 * Splits the records into zero-terminated texts, each kept with its position, and finds one of
 * them again by binary search. Records and offsets are walked upwards, which gives the ascending
 * order the search depends on. A broken layout adds a line to the faults and the walk goes on. The
 * texts are subspans of the given records, not copies.
 */
#include "handheld/text_records.h"
#include "handheld/fault_text.h"

#include <algorithm>
#include <cstdio>

namespace handheld {
const PooledText* TextRecords::Find(std::uint32_t position) const {
  const auto it = std::lower_bound(texts.begin(), texts.end(), position,
                                   [](const PooledText& t, std::uint32_t p) { return t.position < p; });
  // lower_bound stops at the first text at or after position, so a position inside a text gives
  // nullptr, not the text around it.
  return it != texts.end() && it->position == position ? &*it : nullptr;
}

TextRecords ReadTextRecords(std::span<const job::ByteView> records) {
  TextRecords out;
  // Too many records is a fault but no reason to stop: the first 256 are still read.
  if (records.size() > kMaxTextRecords) {
    out.faults.push_back(Format("there are %llu text records, more than the %llu a database holds",
                                records.size(), kMaxTextRecords));
  }
  if (records.empty()) {
    out.faults.push_back("there is no text record");
    return out;
  }
  // A text position keeps the record index in one byte.
  const std::size_t usable = std::min<std::size_t>(records.size(), 256);
  for (std::size_t r = 0; r < usable; ++r) {
    const job::ByteView rec = records[r];
    if (rec.size() > kMaxTextRecordSize) {
      out.faults.push_back(Format("text record %llu has %llu bytes, more than the %llu a text record can fill",
                                  r, rec.size(), kMaxTextRecordSize));
    }
    std::size_t pos = 0;
    if (r == 0) {
      if (rec.size() < 2 || rec[0] != 0 || rec[1] != 0) {
        out.faults.push_back("text record 0 does not open with two zero bytes");
      }
      // The two bytes are skipped whatever they hold; the minimum keeps pos within a shorter
      // record.
      pos = std::min<std::size_t>(2, rec.size());
    }
    while (pos < rec.size()) {
      // Record 2, offset 0x10 gives 0x020010.
      const std::uint32_t position = static_cast<std::uint32_t>(r << 16 | pos);
      if (rec[pos] == 0) {
        // Example: "ab" and its zero byte fill offsets 0 to 2, so a zero at offset 3, the last
        // byte, is the pad. A last zero at an even offset counts as an empty text.
        if (pos == rec.size() - 1 && pos % 2 == 1) break;  // the even-length pad
        out.faults.push_back(Format("text position %06llX holds an empty text", position));
        ++pos;
        continue;
      }
      if (pos > kRecordFillLimit) {
        out.faults.push_back(Format("the text at position %06llX starts after its record was full", position));
      }
      std::size_t end = pos;
      while (end < rec.size() && rec[end] != 0) ++end;
      // The unterminated text is still collected below; pos then passes the record's size and ends
      // the loop.
      if (end == rec.size()) {
        out.faults.push_back(Format("the text at position %06llX runs to the end of text record %llu without a zero byte",
                                    position, r));
      } else if (end - pos > kMaxTextBytes) {
        out.faults.push_back(Format("the text at position %06llX has %llu bytes, more than %llu",
                                    position, end - pos, kMaxTextBytes));
      }
      out.texts.push_back(PooledText{position, rec.subspan(pos, end - pos)});
      pos = end + 1;
    }
  }
  return out;
}

}  // namespace handheld
