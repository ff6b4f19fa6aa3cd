// Pass 1 of the scenario conversion: pools every message text of one file,
// and on the same walk counts pass 2's offsets (scenario/offset_map.h) and
// drafts the file's bytecode (scenario/bytecode_draft.h), which pass 3
// uses for a file it reads unchanged.
//
// The pass is in two steps so that files can be decoded side by side: the
// texts of one file are found and normalised on their own (the slow part,
// needing no pool), then pooled in file order, which alone fixes the texts'
// indices and so their positions.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "job/bytes.h"
#include "job/conversion_settings.h"
#include "scenario/bytecode_draft.h"
#include "scenario/offset_map.h"
#include "scenario/scenario_warnings.h"
#include "scenario/text_pool.h"

namespace scenario {

// Where a text stands in its file, as it was found there.
struct TextSource {
  std::uint32_t start;  // byte offset from the start of the file
  std::uint32_t size;   // bytes, before normalising
};

// Where the texts of one file stand in it, and which bytes they were found
// in.
struct TextPlaces {
  std::vector<TextSource> sources;  // one per text, in increasing order
  std::size_t file_size = 0;        // of the file the texts were found in
  std::uint64_t file_hash = 0;      // job::HashBytes of that file

  // Whether file holds the bytes the texts were found in.
  bool In(job::ByteView file) const;
};

// The message texts of one file, normalised, in the order they are pooled.
struct FileTexts {
  job::Bytes normalised;            // the texts back to back
  std::vector<std::uint32_t> ends;  // where each text ends in normalised
  std::vector<std::uint64_t> hashes;  // HashText of each text
  TextPlaces places;                // where each text stands in the file
  ScenarioWarnings warnings;        // texts cut to the handheld's 255 bytes
  FileOffsets offsets;              // pass 2's count over the same bytes
  BytecodeDraft draft;              // the bytecode, drafted on the same walk
};

// What pass 1 keeps of one file for pass 3: the pool index pooling gave
// every text, by where the text stands in the file, and pass 2's offsets
// and the bytecode's draft made on the same walk. They hold only while the
// file has those bytes.
struct PooledTexts {
  TextPlaces places;
  std::vector<std::int32_t> indexes;  // one per source of places
  FileOffsets offsets;                // counted in the bytes of places
  BytecodeDraft draft;                // drafted from the bytes of places
};

// Pass 3 looks up the texts pass 1 pooled. When it reads the very bytes
// pass 1 read, every text it looks up stands where one pass 1 pooled, in
// the same order, and its index is known without normalising and finding
// it again. This cursor hands those indexes out; a text at any other
// place (or any text, when made without pooled texts) gets none and is
// looked up as usual.
class PooledTextCursor {
 public:
  PooledTextCursor() = default;
  // pooled: what pass 1 pooled from a file; file: the same bytes, read again.
  PooledTextCursor(const PooledTexts& pooled, job::ByteView file) : pooled_(&pooled), file_(file) {}

  // The pool index of text, a view into the file, when pass 1 pooled a
  // text of that place and size. Texts are asked for in file order.
  std::optional<std::int32_t> IndexOf(job::ByteView text);

 private:
  const PooledTexts* pooled_ = nullptr;
  job::ByteView file_;
  std::size_t next_ = 0;  // the first source not yet passed
};

// Walks one scenario file (header included) and normalises, in instruction
// order and within a choice in item order, the text of every 0xFE and 0xFF
// instruction and every choice text of 0x58 0x01-0x03. Nothing else is
// kept. A text cut to the handheld's 255 bytes is noted in the warnings.
// The same walk counts pass 2's offsets and drafts the bytecode, which
// depend on the bytes alone: pass 3 of a file it reads unchanged needs no
// walk at all.
//
// Contract: reads only inside file; stops at the final 0x00, at the end of
// the data, or at an instruction the data ends inside (whose text, having
// lost its end, is not kept).
FileTexts FindFileTexts(job::ByteView file, const job::ProtagonistName& given_name,
                        const job::ProtagonistName& family_name);

// Interns a file's texts in their order; returns each one's index.
std::vector<std::int32_t> PoolFileTexts(const FileTexts& texts, TextPool& pool);

// Both steps: pools the texts of one file, its warnings added to warnings.
void CollectTexts(job::ByteView file, TextPool& pool, ScenarioWarnings& warnings);

}  // namespace scenario
