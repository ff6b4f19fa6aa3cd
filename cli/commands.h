// Subcommands of the tidemark command line. Each takes the arguments after
// its name and returns the process exit status (0 ok, 1 a failure was
// reported, 2 usage error).
#pragma once

#include <string_view>
#include <vector>

namespace cli {

using Arguments = std::vector<std::string_view>;

int RunConvertCommand(const Arguments& args);
// Readers of the finished databases, as the handheld sees them.
int RunInspectCommand(const Arguments& args);
int RunPreviewCommand(const Arguments& args);
int RunTextsCommand(const Arguments& args);
int RunDisasmCommand(const Arguments& args);

}  // namespace cli
