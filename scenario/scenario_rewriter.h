// Pass 3 of the scenario conversion: writes one file's handheld bytecode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "job/bytes.h"
#include "scenario/handheld_emitter.h"

namespace scenario {

// Called where an instruction starts at another rewritten offset than pass 2
// mapped for it (mapped is empty when pass 2 mapped nothing there). That is
// a fault of the converter, never of the input; tests fail on it.
using OffsetMismatch =
    std::function<void(std::size_t code_offset, std::optional<std::uint32_t> mapped, std::size_t written)>;

// Walks one scenario file (header included) and appends its handheld
// bytecode to out: texts become text positions, image names image numbers,
// scenario numbers scenario record indices, and jump targets the rewritten
// offsets resolvers.offsets holds (filled by MapScenarioOffsets for this
// file). Where split (MapScenarioOffsets' result) is nonzero, the split
// marker goes at the head of the first instruction at or after it: a pad
// byte if that offset is odd, then the 4-byte big-endian offset of the byte
// after the marker. A splitting jump that is the file's last instruction
// gets no marker. A file whose bytecode would end at an odd offset gets a
// trailing zero byte. Returns the length appended, always even; what could
// not be written faithfully is in resolvers.warnings.
//
// Contract: reads only inside file; stops at the final 0x00, at the end of
// the data, or after an instruction the data ends inside (writing nothing
// for that one); writes only by appending to out. If check is given, every
// instruction start is compared with the offset map.
std::size_t RewriteScenario(job::ByteView file, std::uint32_t split, EmitterResolvers& resolvers, job::Bytes& out,
                            const OffsetMismatch& check = nullptr);

}  // namespace scenario
