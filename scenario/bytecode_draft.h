// A file's handheld bytecode as far as its own bytes decide it. Pass 1
// walks every file anyway; on that walk it writes each instruction as
// pass 3 would, except the fields that need what only exists later: text
// positions (the laid-out pool), jump offsets (the file's whole offset
// map) and image numbers (looked up where the user is told of unknown
// names). Those are left as zeros and noted, with the warnings, in the
// order pass 3 would meet them. Pass 3 of a file that still holds the
// bytes pass 1 read then only fills in the notes, instead of decoding and
// translating the file a second time.
#pragma once

#include <cstdint>
#include <vector>

#include "job/bytes.h"
#include "scenario/scenario_warnings.h"

namespace scenario {

struct EmitterResolvers;

// One field a draft leaves to pass 3, or one warning to give in its place.
struct DraftNote {
  enum class Kind : std::uint8_t { kText, kJumpTarget, kImageName, kWarning };
  Kind kind = Kind::kWarning;
  WarningKind warning = WarningKind::kValueTooLarge;  // of kWarning
  std::uint32_t instruction = 0;  // code offset of the instruction, for warnings
  std::uint32_t at = 0;           // where the field's bytes stand in the draft's code
  // kText: the text's offset in the file and its size; kImageName: the
  // name's offset in names and its size; kJumpTarget: the target in start.
  std::uint32_t start = 0;
  std::uint32_t size = 0;
};

struct BytecodeDraft {
  job::Bytes code;                // the bytecode, split marker and final pad included
  std::vector<DraftNote> notes;   // in the order pass 3 resolves them
  job::Bytes names;               // the image names of kImageName notes, back to back
};

// The finished bytecode: the draft's code with every noted field resolved
// through resolvers (the same lookups and warnings, in the same order, as
// writing the file instruction by instruction). file: the bytes the draft
// was made from; a text note stands for the text at its place there.
job::Bytes FinishDraft(const BytecodeDraft& draft, job::ByteView file, EmitterResolvers& resolvers);

}  // namespace scenario
