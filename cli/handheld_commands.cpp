/*
 * Command entry points that ignore their arguments and pass their name to one helper, which prints
 * a line on stderr and returns 2, so that callers see a failure.
 */
#include <cstdio>

#include "cli/commands.h"

namespace cli {
namespace {

int NotYetAvailable(const char* name) {
  std::fprintf(stderr, "tidemark %s: not available in this build yet\n", name);
  return 2;
}

}  // namespace

// Placeholders until the database readers exist.
int RunInspectCommand(const Arguments&) { return NotYetAvailable("inspect"); }
int RunPreviewCommand(const Arguments&) { return NotYetAvailable("preview"); }
int RunTextsCommand(const Arguments&) { return NotYetAvailable("texts"); }
int RunDisasmCommand(const Arguments&) { return NotYetAvailable("disasm"); }

}  // namespace cli
