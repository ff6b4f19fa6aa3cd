// A game folder small enough to convert hundreds of times in a test: three
// small pictures spread over the image table, and a scenario archive of a
// few short files (one named by a row in lower case, one not in the table).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "image/image_name_table.h"
#include "job/bytes.h"
#include "job/file_access.h"
#include "tools/archive_packer.h"
#include "tools/pdt_encoder.h"
#include "tools/scenario_assembler.h"
#include "tools/synthetic_picture.h"

namespace testing_support {

inline bool WriteSmallGame(const std::filesystem::path& game) {
  std::error_code ec;
  std::filesystem::create_directories(game / "pdt", ec);
  std::filesystem::create_directories(game / "dat", ec);
  bool ok = !ec;
  const auto rows = image::ImageNameRows();
  const std::size_t picked[] = {0, rows.size() / 2, rows.size() - 1};
  std::uint32_t seed = 1;
  for (const std::size_t k : picked) {
    const std::filesystem::path file = game / "pdt" / (std::string(image::ImageNameOf(rows[k])) + ".PDT");
    ok = job::WriteFileSimple(file, tools::EncodePdt(tools::MakeScenePicture(40, 30, k % 2 == 0, seed++))) && ok;
  }

  tools::Script first;
  first.label("top").op(0xFF).str("\x82\x60\x82\x61").op(0x01);  // ＡＢ, then a key wait
  first.op(0x0B).sub(0x01).str(std::string(image::ImageNameOf(rows[0]))).num(0);
  first.op(0x16).sub(0x01).num(70).op(0x1C).target("top");
  tools::Script second;
  second.op(0xFE).str("\x82\xa0\x82\xa2").op(0x58).sub(0x01).num(1).byte(0xFF).str("\x82\xa4").byte(0x23);
  const tools::ArchiveFile files[] = {
      tools::PackedFile("SEEN050.TXT", first.File()),
      tools::PackedFile("seen070.txt", second.File()),
      tools::PackedFile("SEEN500.TXT", tools::Script().op(0xFE).str("\x82\xa6").File()),
      tools::PackedFile("SEEN600.TXT", tools::Script().op(0xFE).str("\x82\xa8").File()),
  };
  return job::WriteFileSimple(game / "dat" / "seen.txt", tools::BuildArchive(files)) && ok;
}

inline job::Bytes ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return job::Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every file under folder (paths relative to it) with its bytes.
inline std::map<std::string, job::Bytes> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, job::Bytes> files;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string relative = std::filesystem::relative(it->path(), folder, ec).generic_string();
    files[relative + (it->is_directory(ec) ? "/" : "")] = it->is_directory(ec) ? job::Bytes{} : ReadWholeFile(it->path());
  }
  return files;
}

}  // namespace testing_support
