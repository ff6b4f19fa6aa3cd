// Extraction of any archive into a work folder under a scratch folder of
// this process: whatever the entry names and blocks, every file written
// is a plain file directly inside the work folder, nothing appears beside
// it, and the clean-up leaves the output folder as empty as it was.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "job/file_access.h"
#include "scenario/archive_extraction.h"
#include "scenario/work_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path& ScratchFolder() {
  static const fs::path folder = [] {
    std::error_code ec;
    const fs::path shm = "/dev/shm";
    std::string pattern = ((fs::is_directory(shm, ec) ? shm : fs::temp_directory_path()) /
                           "tidemark-fuzz-extract-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    return fs::path(pattern);
  }();
  return folder;
}

struct RemoveAtExit {
  ~RemoveAtExit() {
    std::error_code ec;
    fs::remove_all(ScratchFolder(), ec);
  }
} remove_at_exit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& root = ScratchFolder();
  const fs::path archive = root / "seen.txt";
  const fs::path out = root / "out";
  std::error_code ec;
  fs::create_directory(out, ec);
  FUZZ_CHECK(job::WriteFileSimple(archive, job::ByteView(data, size)));

  fuzzing::QuietHost host;
  scenario::WorkFolder work(out);
  FUZZ_CHECK(work.created_by_this_run());
  FUZZ_CHECK(scenario::ExtractScenarioArchive(archive, work, host));

  const std::set<std::string> written(work.written().begin(), work.written().end());
  for (const std::string& name : written) FUZZ_CHECK(scenario::IsSafeFileName(name));
  std::size_t seen = 0;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& p = it->path();
    if (p == archive || p == out || p == work.path()) continue;
    // Anything else must be one of the extracted files, right in the work folder.
    if (p.parent_path() != work.path() || written.count(p.filename().string()) == 0 ||
        !fs::is_regular_file(fs::symlink_status(p, ec))) {
      std::fprintf(stderr, "unexpected path: %s\n", p.string().c_str());
      std::abort();
    }
    ++seen;
  }
  FUZZ_CHECK(!ec);
  FUZZ_CHECK(seen == written.size());

  work.Clean();
  FUZZ_CHECK(!fs::exists(work.path(), ec));
  FUZZ_CHECK(fs::is_empty(out, ec));
  fs::remove(archive, ec);
  return 0;
}
