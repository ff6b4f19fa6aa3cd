/*
 * Turns a draft into finished bytecode by overwriting the zeroed fields in a copy of its code.
 * Every field already has its final width, so no byte moves and the noted positions stay valid
 * throughout.
 */
#include "scenario/bytecode_draft.h"

#include <string_view>

#include "scenario/handheld_bytecode.h"
#include "scenario/handheld_emitter.h"

namespace scenario {

job::Bytes FinishDraft(const BytecodeDraft& draft, job::ByteView file, EmitterResolvers& resolvers) {
  job::Bytes code = draft.code;
  for (const DraftNote& note : draft.notes) {
    switch (note.kind) {
      case DraftNote::Kind::kText:
        StoreP24(code, note.at, resolvers.TextPosition(file.subspan(note.start, note.size), note.instruction));
        break;
      case DraftNote::Kind::kJumpTarget:
        StoreJ24(code, note.at, resolvers.RewrittenTarget(note.start, note.instruction));
        break;
      case DraftNote::Kind::kImageName: {
        // Here start counts from the beginning of names, not of file; names has no separators, so
        // size alone ends the view.
        const std::string_view name(reinterpret_cast<const char*>(draft.names.data()) + note.start, note.size);
        StoreW16(code, note.at, static_cast<std::uint32_t>(resolvers.images(name)));
        break;
      }
      case DraftNote::Kind::kWarning:
        resolvers.warnings.push_back({note.warning, note.instruction});
        break;
    }
  }
  return code;
}

}  // namespace scenario
