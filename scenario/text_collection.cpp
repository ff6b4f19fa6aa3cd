#include "scenario/text_collection.h"

#include "scenario/handheld_translation.h"
#include "scenario/instruction_decoder.h"

namespace scenario {

FileTexts FindFileTexts(job::ByteView file, const job::ProtagonistName& given_name,
                        const job::ProtagonistName& family_name) {
  FileTexts found;
  job::Bytes text_normalised;
  InstructionWalker walker(CodeOf(file), WalkMode::kConversion);
  DecodedInstruction ins;
  while (walker.Next(ins)) {
    if (ins.final) break;
    ForEachMessageText(ins, [&](job::ByteView text) {
      if (NormaliseText(text, given_name, family_name, text_normalised)) {
        found.warnings.push_back({WarningKind::kTextShortened, static_cast<std::uint32_t>(ins.offset)});
      }
      found.normalised.insert(found.normalised.end(), text_normalised.begin(), text_normalised.end());
      found.ends.push_back(static_cast<std::uint32_t>(found.normalised.size()));
      found.hashes.push_back(HashText(text_normalised));
    });
  }
  return found;
}

void PoolFileTexts(const FileTexts& texts, TextPool& pool) {
  std::uint32_t start = 0;
  for (std::size_t k = 0; k < texts.ends.size(); ++k) {
    const std::uint32_t end = texts.ends[k];
    pool.InternNormalised(job::ByteView(texts.normalised).subspan(start, end - start), texts.hashes[k]);
    start = end;
  }
}

void CollectTexts(job::ByteView file, TextPool& pool, ScenarioWarnings& warnings) {
  const FileTexts texts = FindFileTexts(file, pool.given_name(), pool.family_name());
  PoolFileTexts(texts, pool);
  warnings.insert(warnings.end(), texts.warnings.begin(), texts.warnings.end());
}

}  // namespace scenario
