// Pass 1 of the scenario conversion: pools every message text of one file.
//
// The pass is in two steps so that files can be decoded side by side: the
// texts of one file are found and normalised on their own (the slow part,
// needing no pool), then pooled in file order, which alone fixes the texts'
// indices and so their positions.
#pragma once

#include <cstdint>
#include <vector>

#include "job/bytes.h"
#include "job/conversion_settings.h"
#include "scenario/scenario_warnings.h"
#include "scenario/text_pool.h"

namespace scenario {

// The message texts of one file, normalised, in the order they are pooled.
struct FileTexts {
  job::Bytes normalised;            // the texts back to back
  std::vector<std::uint32_t> ends;  // where each text ends in normalised
  std::vector<std::uint64_t> hashes;  // HashText of each text
  ScenarioWarnings warnings;        // texts cut to the handheld's 255 bytes
};

// Walks one scenario file (header included) and normalises, in instruction
// order and within a choice in item order, the text of every 0xFE and 0xFF
// instruction and every choice text of 0x58 0x01-0x03. Nothing else is
// kept. A text cut to the handheld's 255 bytes is noted in the warnings.
//
// Contract: reads only inside file; stops at the final 0x00, at the end of
// the data, or at an instruction the data ends inside (whose text, having
// lost its end, is not kept).
FileTexts FindFileTexts(job::ByteView file, const job::ProtagonistName& given_name,
                        const job::ProtagonistName& family_name);

// Interns a file's texts in their order.
void PoolFileTexts(const FileTexts& texts, TextPool& pool);

// Both steps: pools the texts of one file, its warnings added to warnings.
void CollectTexts(job::ByteView file, TextPool& pool, ScenarioWarnings& warnings);

}  // namespace scenario
