// tidemark: converts an installed game into the two databases of the
// handheld player, and shows what the handheld will read from them.
#include <cstdio>
#include <string_view>

#include "cli/commands.h"
#include "cli/memory_policy.h"

namespace {

// Goes to stdout with status 0 when help is asked for, and to stderr with status 2 when the
// command is absent or unknown.
constexpr const char* kUsage =
    "usage: tidemark COMMAND [ARGS]\n"
    "  convert --game DIR [--out DIR] [--format F] [--mode M] ...\n"
    "                        write sorelpdt.pdb and sorelsen.pdb from a game\n"
    "  inspect FILE.pdb [--json]    check a database as the handheld reads it\n"
    "  preview sorelpdt.pdb --out DIR [--scale N]\n"
    "                        write every picture and a contact sheet as PNG\n"
    "  texts sorelsen.pdb           list every pooled text\n"
    "  disasm sorelsen.pdb [--file SEEN050]\n"
    "                        list the handheld bytecode\n"
    "  --help, --version\n"
    "Run 'tidemark COMMAND --help' for the options of a command.\n";

}  // namespace

int main(int argc, char** argv) {
  cli::KeepFreedMemoryInProcess();
  // Without a command argv[1] is not a string to read, and the range argv + 2 to argv + argc below
  // would run backwards.
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string_view command = argv[1];
  // Holds what follows the command: one element for "tidemark texts a.pdb", where argc is 3, and
  // none when argc is 2.
  const cli::Arguments args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::puts("tidemark Version.0.07 (file version 0.7.0.418)");
    return 0;
  }
  // What the command returns becomes the exit status of the process.
  if (command == "convert") return cli::RunConvertCommand(args);
  if (command == "inspect") return cli::RunInspectCommand(args);
  if (command == "preview") return cli::RunPreviewCommand(args);
  if (command == "texts") return cli::RunTextsCommand(args);
  if (command == "disasm") return cli::RunDisasmCommand(args);
  // The %.*s form prints a string_view by its length, which printf wants as an int.
  std::fprintf(stderr, "tidemark: unknown command %.*s\n%s", static_cast<int>(command.size()), command.data(), kUsage);
  return 2;
}
