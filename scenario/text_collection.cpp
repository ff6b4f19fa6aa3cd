/*
 * Finds a file's message texts, pools them, and later hands out their indexes again. FindFileTexts
 * touches no pool; PoolFileTexts then interns its result, and the order of those calls across
 * files fixes the indexes. PooledTextCursor matches texts by place instead of content, moving only
 * forward through the recorded sources.
 */
#include "scenario/text_collection.h"

#include "job/byte_hash.h"

#include "scenario/handheld_translation.h"
#include "scenario/instruction_decoder.h"

namespace scenario {

FileTexts FindFileTexts(job::ByteView file, const job::ProtagonistName& given_name,
                        const job::ProtagonistName& family_name) {
  FileTexts found;
  found.places.file_size = file.size();
  found.places.file_hash = job::HashBytes(file);
  OffsetCounter offsets(file);
  const job::ByteView code = CodeOf(file);
  InstructionWalker walker(code, WalkMode::kConversion);
  DecodedInstruction ins;
  while (walker.Next(ins)) {
    if (ins.final) break;
    offsets.Count(ins);
    ForEachMessageText(ins, [&](job::ByteView text) {
      // Counted from the file's first byte, header included, whereas the warning below holds an
      // offset within the code.
      found.places.sources.push_back({static_cast<std::uint32_t>(text.data() - file.data()),
                               static_cast<std::uint32_t>(text.size())});
      // Earlier texts already lie in the buffer, so the hash must cover only the bytes from here
      // on.
      const std::size_t start = found.normalised.size();
      if (AppendNormalisedText(text, given_name, family_name, found.normalised)) {
        found.warnings.push_back({WarningKind::kTextShortened, static_cast<std::uint32_t>(ins.offset)});
      }
      found.ends.push_back(static_cast<std::uint32_t>(found.normalised.size()));
      found.hashes.push_back(HashText(job::ByteView(found.normalised).subspan(start)));
    });
  }
  found.offsets = offsets.Take(code.size());
  found.draft = offsets.TakeDraft();
  return found;
}

// Cuts the buffer at the recorded ends: ends of 3, 3 and 8 give bytes 0-2, an empty text and bytes
// 3-7. A repeated text gets its first index again, so the result still has one entry per text.
std::vector<std::int32_t> PoolFileTexts(const FileTexts& texts, TextPool& pool) {
  std::vector<std::int32_t> indexes;
  indexes.reserve(texts.ends.size());
  std::uint32_t start = 0;
  for (std::size_t k = 0; k < texts.ends.size(); ++k) {
    const std::uint32_t end = texts.ends[k];
    indexes.push_back(
        pool.InternNormalised(job::ByteView(texts.normalised).subspan(start, end - start), texts.hashes[k]));
    start = end;
  }
  return indexes;
}

bool TextPlaces::In(job::ByteView file) const {
  return file.size() == file_size && job::HashBytes(file) == file_hash;
}

std::optional<std::int32_t> PooledTextCursor::IndexOf(job::ByteView text) {
  if (pooled_ == nullptr) return std::nullopt;
  // Compared as addresses: the text is a view into file_, or it is no
  // text pass 1 found there.
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  const auto begin = reinterpret_cast<std::uintptr_t>(file_.data());
  if (at < begin || at - begin > file_.size()) return std::nullopt;
  const std::size_t start = at - begin;
  const std::vector<TextSource>& sources = pooled_->places.sources;
  while (next_ < sources.size() && sources[next_].start < start) ++next_;
  if (next_ == sources.size() || sources[next_].start != start || sources[next_].size != text.size()) {
    return std::nullopt;
  }
  return pooled_->indexes[next_++];
}

void CollectTexts(job::ByteView file, TextPool& pool, ScenarioWarnings& warnings) {
  const FileTexts texts = FindFileTexts(file, pool.given_name(), pool.family_name());
  PoolFileTexts(texts, pool);
  warnings.insert(warnings.end(), texts.warnings.begin(), texts.warnings.end());
}

}  // namespace scenario
