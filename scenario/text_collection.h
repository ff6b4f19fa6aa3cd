// Pass 1 of the scenario conversion: pools every message text of one file.
#pragma once

#include "job/bytes.h"
#include "scenario/scenario_warnings.h"
#include "scenario/text_pool.h"

namespace scenario {

// Walks one scenario file (header included) and interns, in instruction
// order and within a choice in item order, the text of every 0xFE and 0xFF
// instruction and every choice text of 0x58 0x01-0x03. Nothing else is
// kept. A text cut to the handheld's 255 bytes is noted in warnings.
//
// Contract: reads only inside file; stops at the final 0x00, at the end of
// the data, or at an instruction the data ends inside (whose text, having
// lost its end, is not pooled).
void CollectTexts(job::ByteView file, TextPool& pool, ScenarioWarnings& warnings);

}  // namespace scenario
