#include "scenario/scenario_database_builder.h"

#include "scenario/offset_map.h"
#include "scenario/text_collection.h"

namespace scenario {

ScenarioDatabaseBuilder::ScenarioDatabaseBuilder(const job::ProtagonistName& protagonist_given_name,
                                                 const job::ProtagonistName& protagonist_family_name,
                                                 ImageNumberLookup images)
    : pool_(protagonist_given_name, protagonist_family_name), images_(std::move(images)) {
  text_records_ = pool_.LayOutTextRecords();
}

ScenarioWarnings ScenarioDatabaseBuilder::CollectFile(job::ByteView file) {
  ScenarioWarnings warnings;
  CollectTexts(file, pool_, warnings);
  return warnings;
}

void ScenarioDatabaseBuilder::LayOutTexts() { text_records_ = pool_.LayOutTextRecords(); }

ConvertedFile ScenarioDatabaseBuilder::ConvertFile(job::ByteView file) {
  ConvertedFile result;
  result.split = MapScenarioOffsets(file, offsets_);
  const std::size_t start = scenario_data_.size();
  EmitterResolvers resolvers{pool_, images_, offsets_, result.warnings};
  result.length = RewriteScenario(file, result.split, resolvers, scenario_data_, offset_check_);

  // Records start at even offsets; every file's length is even already.
  const std::uint32_t n = files_converted_++;
  scenario_entries_.push_back({static_cast<std::uint32_t>(start), job::kUniqueIdFirstRecords + n});
  result.first_record = result.length;
  if (result.split != 0) {
    const std::size_t second = result.split + (result.split % 2);
    scenario_entries_.push_back({static_cast<std::uint32_t>(start + second), job::kUniqueIdSecondRecords + n});
    result.first_record = second;
    result.second_record = result.length - second;
  }
  return result;
}

std::vector<job::RecordEntry> ScenarioDatabaseBuilder::RecordEntries() const {
  std::vector<job::RecordEntry> entries = scenario_entries_;
  const auto text_base = static_cast<std::uint32_t>(scenario_data_.size());
  for (std::size_t k = 0; k < text_records_.record_offsets.size(); ++k) {
    entries.push_back({text_base + text_records_.record_offsets[k],
                       job::kUniqueIdTextRecords + static_cast<std::uint32_t>(k)});
  }
  return entries;
}

}  // namespace scenario
