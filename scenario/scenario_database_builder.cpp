/*
 * Collects the scenario files into one in-memory database. Pass 1 pools each file's texts and
 * keeps a draft of its bytecode; the layout then fixes the text records, and passes 2 and 3 turn
 * each file into code that is appended to scenario_data_. The two rounds are matched by position
 * alone, through pooled_files_ and files_converted_, so both must visit the files in the same
 * order. The const steps return their results, and PoolTexts and AddFile then store them one file
 * at a time.
 */
#include "scenario/scenario_database_builder.h"

#include "scenario/bytecode_draft.h"
#include "scenario/offset_map.h"
#include "scenario/scenario_rewriter.h"

namespace scenario {

ScenarioDatabaseBuilder::ScenarioDatabaseBuilder(const job::ProtagonistName& protagonist_given_name,
                                                 const job::ProtagonistName& protagonist_family_name,
                                                 ImageNumberLookup images)
    : pool_(protagonist_given_name, protagonist_family_name), images_(std::move(images)) {
  // An empty pool is laid out at once, so text_records_ holds a layout from the start; LayOutTexts
  // replaces it.
  text_records_ = pool_.LayOutTextRecords();
}

ScenarioWarnings ScenarioDatabaseBuilder::CollectFile(job::ByteView file) { return PoolTexts(FindTexts(file)); }

FileTexts ScenarioDatabaseBuilder::FindTexts(job::ByteView file) const {
  return FindFileTexts(file, pool_.given_name(), pool_.family_name());
}

ScenarioWarnings ScenarioDatabaseBuilder::PoolTexts(FileTexts texts) {
  // Pooling needs texts whole, so it comes before its parts are moved away below.
  std::vector<std::int32_t> indexes = PoolFileTexts(texts, pool_);
  pooled_files_.push_back(
      {std::move(texts.places), std::move(indexes), std::move(texts.offsets), std::move(texts.draft)});
  return std::move(texts.warnings);
}

void ScenarioDatabaseBuilder::LayOutTexts() { text_records_ = pool_.LayOutTextRecords(); }

ConvertedFile ScenarioDatabaseBuilder::ConvertFile(job::ByteView file) {
  // files_converted_ still numbers this file here. AddFile raises it and empties the pooled entry,
  // but only after RewriteFile has returned.
  return AddFile(RewriteFile(file, images_, offsets_, PooledTextsOf(files_converted_)));
}

RewrittenFile ScenarioDatabaseBuilder::RewriteFile(job::ByteView file, const ImageNumberLookup& images,
                                                   OffsetMap& offsets, const PooledTexts* pooled) const {
  RewrittenFile result;
  // A null pooled or changed bytes lead to the full walk, since a draft fits only the bytes it was
  // made from.
  const bool unchanged = pooled && pooled->places.In(file);
  if (unchanged) {
    pooled->offsets.FillMap(offsets);
    result.split = pooled->offsets.split;
  } else {
    result.split = MapScenarioOffsets(file, offsets);
  }
  EmitterResolvers resolvers{pool_, images, offsets, result.warnings};
  if (unchanged) {
    // Drafted from these very bytes in pass 1: only the fields that needed
    // the pool and the map are left to fill.
    resolvers.pooled = PooledTextCursor(*pooled, file);
    result.code = FinishDraft(pooled->draft, file, resolvers);
  } else {
    RewriteScenario(file, result.split, resolvers, result.code, offset_check_);
  }
  return result;
}

ConvertedFile ScenarioDatabaseBuilder::AddFile(RewrittenFile rewritten) {
  ConvertedFile result;
  result.split = rewritten.split;
  result.length = rewritten.code.size();
  result.warnings = std::move(rewritten.warnings);
  const std::size_t start = scenario_data_.size();
  scenario_data_.insert(scenario_data_.end(), rewritten.code.begin(), rewritten.code.end());

  // Records start at even offsets; every file's length is even already.
  const std::uint32_t n = files_converted_++;
  // Pass 3 of this file is done: what pass 1 kept for it goes.
  if (n < pooled_files_.size()) pooled_files_[n] = {};
  scenario_entries_.push_back({static_cast<std::uint32_t>(start), job::kUniqueIdFirstRecords + n});
  result.first_record = result.length;
  if (result.split != 0) {
    // An odd split is rounded up: with split 101 and length 200, the first record has 102 bytes
    // and the second starts at 102 with 98.
    const std::size_t second = result.split + (result.split % 2);
    scenario_entries_.push_back({static_cast<std::uint32_t>(start + second), job::kUniqueIdSecondRecords + n});
    result.first_record = second;
    result.second_record = result.length - second;
  }
  return result;
}

std::vector<job::RecordEntry> ScenarioDatabaseBuilder::RecordEntries() const {
  std::vector<job::RecordEntry> entries = scenario_entries_;
  // Text offsets count from the end of the scenario data, so the list is right only after the last
  // AddFile: with 1000 bytes of code, a text record at 300 is listed at 1300.
  const auto text_base = static_cast<std::uint32_t>(scenario_data_.size());
  for (std::size_t k = 0; k < text_records_.record_offsets.size(); ++k) {
    entries.push_back({text_base + text_records_.record_offsets[k],
                       job::kUniqueIdTextRecords + static_cast<std::uint32_t>(k)});
  }
  return entries;
}

}  // namespace scenario
