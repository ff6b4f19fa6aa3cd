// Unpacks the game's scenario archive into the work folder.
#pragma once

#include <cstddef>
#include <filesystem>

#include "job/host.h"
#include "job/worker_pool.h"
#include "scenario/work_folder.h"

namespace scenario {

// A few packed bytes can claim megabytes of file, and one block can serve
// any number of entries: a 2 MB archive could make a terabyte of files, all
// waiting in memory for their turn to be written. The game's scenario is a
// few megabytes.
inline constexpr std::size_t kMaxExtractedBytes = std::size_t{64} << 20;

// Entries cost memory and time even when they are broken and claim
// nothing: a 256 MiB archive can list 8 million, which took 18 s and
// 1.2 GB. The game's own reader sees at most the 65,535 entries that fit
// its 2 MiB.
inline constexpr std::size_t kMaxExtractedFiles = 65'535;

// Reads the archive at archive_path whole and writes every entry into
// work_folder under its own name. An archive that cannot be read shows
// "アーカイブファイルが読み込めませんでした" and extracts nothing. Entries with a
// name that could reach outside the folder, or whose block, sizes or copies
// lie outside the archive, are not written and are named in a notice; the
// others are extracted all the same. The files together are at most
// kMaxExtractedBytes, and at most kMaxExtractedFiles entries are taken:
// from the first entry that would pass either on, nothing more is written,
// and a notice names that entry. Returns false when the archive could not
// be read. pool: where the entries are unpacked side by side (without one,
// all on this thread).
bool ExtractScenarioArchive(const std::filesystem::path& archive_path, WorkFolder& work_folder, job::Host& host,
                            job::WorkerPool* pool = nullptr);

}  // namespace scenario
