#include "scenario/text_collection.h"

#include "scenario/handheld_translation.h"
#include "scenario/instruction_decoder.h"

namespace scenario {

void CollectTexts(job::ByteView file, TextPool& pool, ScenarioWarnings& warnings) {
  InstructionWalker walker(CodeOf(file), WalkMode::kConversion);
  DecodedInstruction ins;
  while (walker.Next(ins)) {
    if (ins.final) break;
    ForEachMessageText(ins, [&](job::ByteView text) {
      bool shortened = false;
      pool.InternText(text, &shortened);
      if (shortened) warnings.push_back({WarningKind::kTextShortened, static_cast<std::uint32_t>(ins.offset)});
    });
  }
}

}  // namespace scenario
