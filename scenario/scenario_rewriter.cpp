/*
 * Decodes one scenario file and emits each instruction as handheld bytecode through the shared
 * resolvers. Offsets count from where the call began appending, so out may already hold data. Jump
 * targets need the offset map filled beforehand.
 */
#include "scenario/scenario_rewriter.h"

#include <limits>

#include "scenario/handheld_bytecode.h"
#include "scenario/handheld_translation.h"
#include "scenario/instruction_decoder.h"

namespace scenario {
namespace {

// No written length reaches this, so one comparison also covers a split that is absent or already
// marked.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

}  // namespace

std::size_t RewriteScenario(job::ByteView file, std::uint32_t split, EmitterResolvers& resolvers, job::Bytes& out,
                            const OffsetMismatch& check) {
  const std::size_t start = out.size();
  std::size_t pending_split = split != 0 ? split : kNever;
  const auto written = [&] { return out.size() - start; };
  const auto verify = [&](std::size_t code_offset) {
    const std::optional<std::uint32_t> mapped = resolvers.offsets.Find(static_cast<std::uint32_t>(code_offset));
    if (!mapped || *mapped != written()) check(code_offset, mapped, written());
  };

  InstructionWalker walker(CodeOf(file), WalkMode::kConversion);
  DecodedInstruction ins;
  while (walker.Next(ins)) {
    if (ins.final) break;
    if (written() >= pending_split) {
      AppendSplitMarker(out, start);
      pending_split = kNever;
    }
    // Comes after the marker, because the mapped offset is where the instruction itself lands.
    if (check) verify(ins.offset);
    HandheldEmitter writer(out, resolvers);
    EmitInstruction(ins, writer);
    // Runs after emitting, so a key wait's code offset must map to the end of the emitted
    // instruction.
    if (check) {
      for (const DecodedOperand& op : ins.operands) {
        if (op.kind == DecodedKind::kKeyWait) verify(op.offset);
      }
    }
  }
  if (written() % 2 != 0) out.push_back(0);
  return written();
}

}  // namespace scenario
