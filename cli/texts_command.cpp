// tidemark texts sorelsen.pdb: every pooled text in text-position order,
// one a line: the position (6 hex digits, as the bytecode writes it), a
// tab, the text in UTF-8.
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/database_file.h"
#include "cli/handheld_text.h"
#include "handheld/pdb_reader.h"
#include "handheld/scenario_database_check.h"

namespace cli {
namespace {

constexpr const char* kTextsUsage =
    "usage: tidemark texts sorelsen.pdb\n"
    "  Lists every pooled text with its text position (record x 65536 + offset,\n"
    "  in hexadecimal), converted to UTF-8. Faults of the text records go to\n"
    "  stderr and make the exit status 1.\n";

}  // namespace

int RunTextsCommand(const Arguments& args) {
  std::string_view path;
  for (const std::string_view a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kTextsUsage, stdout);
      return 0;
    }
    if ((!a.empty() && a[0] == '-') || !path.empty()) {
      std::fputs(kTextsUsage, stderr);
      return 2;
    }
    path = a;
  }
  if (path.empty()) {
    std::fputs(kTextsUsage, stderr);
    return 2;
  }
  const auto file = ReadDatabaseFile("texts", std::filesystem::path(path));
  if (!file) return 1;
  if (handheld::IdentifyDatabase(*file) != handheld::DatabaseKind::kScenario) {
    std::fprintf(stderr, "tidemark texts: %.*s is not a scenario database (type \"aSNX\", creator \"Sorl\")\n",
                 static_cast<int>(path.size()), path.data());
    return 1;
  }
  const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(*file);
  std::string out;
  for (const handheld::PooledText& t : report.texts.texts) {
    char position[16];
    std::snprintf(position, sizeof position, "%06X\t", t.position);
    out += position;
    out += HandheldTextToUtf8(t.bytes);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Only what bears on the texts: the file layout and the text records.
  std::vector<std::string> faults = report.pdb.faults;
  faults.insert(faults.end(), report.texts.faults.begin(), report.texts.faults.end());
  for (const std::string& f : faults) std::fprintf(stderr, "tidemark texts: fault: %s\n", f.c_str());
  return faults.empty() ? 0 : 1;
}

}  // namespace cli
