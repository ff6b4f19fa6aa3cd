// The pool of every message text of a scenario build, and its layout into
// the text records of the scenario database.
//
// The handheld finds no texts inside its bytecode: every message and
// choice text is normalised for the handheld's font, stored once, and the
// bytecode refers to it by its text position (text record index x 65,536 +
// byte offset within that record), three bytes wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "job/bytes.h"
#include "job/conversion_settings.h"

namespace scenario {

// The handheld copies a text into a 256-byte buffer: at most 255 bytes and
// the terminating zero.
inline constexpr std::size_t kMaxTextBytes = 255;

// A text position is three bytes in the bytecode: the record index is one
// byte, so text records 0 to 255 are the most the handheld can address.
inline constexpr std::size_t kMaxTextRecords = 256;

// Normalises a message text for the handheld's font: the protagonist
// placeholders ＊Ａ and ＊Ｂ become the given and family name, the
// characters the handheld has in half width become their one-byte codes,
// and 【 and 】 are removed. The text is scanned as two-byte units from its
// first byte whatever the bytes are, exactly as the handheld's own texts
// were made. out receives the result without a terminator. A result longer
// than kMaxTextBytes is cut after its last whole unit that fits; the return
// value tells whether that happened.
bool NormaliseText(job::ByteView text, const job::ProtagonistName& given_name,
                   const job::ProtagonistName& family_name, job::Bytes& out);
// The same, the result appended to what out holds.
bool AppendNormalisedText(job::ByteView text, const job::ProtagonistName& given_name,
                          const job::ProtagonistName& family_name, job::Bytes& out);

// The hash the pool files a normalised text under.
std::uint64_t HashText(job::ByteView normalised);

// Where a text ended up once the records are laid out.
enum class TextPlacement {
  kPlaced,     // position is valid
  kUnplaced,   // pooled, but the text records were full before it
  kNotPooled,  // no such text was interned before the layout
};

struct TextLookup {
  TextPlacement placement;
  std::uint32_t position;  // 0 unless placed: the empty text at the head of record 0
};

// The text records as the scenario database stores them.
struct TextRecords {
  job::Bytes data;  // the records back to back, even length
  // Start of every text record within data, then the end of data: T + 1
  // entries for T records.
  std::vector<std::uint32_t> record_offsets;
  // Index of the first text that did not fit into kMaxTextRecords records,
  // or the number of texts when all fit.
  std::size_t placed_texts = 0;

  std::size_t record_count() const { return record_offsets.size() - 1; }
};

class TextPool {
 public:
  TextPool(const job::ProtagonistName& protagonist_given_name,
           const job::ProtagonistName& protagonist_family_name);

  // Normalises text and returns the index of the equal pooled text, adding
  // it first if it is new. Indices count from 0 in first-come order; every
  // text is an ordinary entry, also one that normalises to nothing.
  // shortened, if given, tells whether the text was cut to kMaxTextBytes.
  std::int32_t InternText(job::ByteView text, bool* shortened = nullptr);
  // As InternText, for a text NormaliseText has made already with this
  // pool's names; hash is HashText(normalised).
  std::int32_t InternNormalised(job::ByteView normalised, std::uint64_t hash);

  const job::ProtagonistName& given_name() const { return given_name_; }
  const job::ProtagonistName& family_name() const { return family_name_; }

  // Number of distinct normalised texts.
  std::size_t size() const { return starts_.size() - 1; }
  // The normalised text of an index; valid until the next InternText.
  job::ByteView Text(std::size_t index) const;

  // Packs every text, in index order, into text records of about 32 KB that
  // never split a text, and fixes each text's position. Record 0 starts
  // with two zero bytes; a record is closed after the text that takes its
  // fill above 0x8000 bytes, and every record starts at an even offset.
  // Texts that would need a record beyond kMaxTextRecords are left
  // unplaced (see TextRecords::placed_texts). May be called again after
  // more texts were interned; it lays out everything anew.
  TextRecords LayOutTextRecords();

  // The position of a text, normalised as InternText does, after the
  // layout. Never adds to the pool, so several threads may look up at once;
  // scratch holds the normalised text, its storage reused from call to call.
  TextLookup TextPosition(job::ByteView text, job::Bytes& scratch) const;
  TextLookup TextPosition(job::ByteView text) const {
    job::Bytes scratch;
    return TextPosition(text, scratch);
  }
  // The same for the pooled text of an index InternText gave.
  TextLookup PositionOf(std::size_t index) const;

 private:
  std::int32_t Find(job::ByteView normalised, std::uint64_t hash) const;
  void Grow();

  job::ProtagonistName given_name_;
  job::ProtagonistName family_name_;
  job::Bytes blob_;                    // normalised texts back to back
  std::vector<std::uint32_t> starts_;  // start of text i in blob_; one more for the end
  std::vector<std::uint64_t> hashes_;  // of text i, so the index grows without hashing again
  // Open-addressing hash index: slot holds text index + 1, 0 when free.
  std::vector<std::int32_t> slots_;
  std::vector<std::uint32_t> positions_;  // per text, after the layout
  std::size_t placed_texts_ = 0;
  job::Bytes scratch_;  // InternText's normalised text
};

}  // namespace scenario
