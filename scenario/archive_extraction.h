// Unpacks the game's scenario archive into the work folder.
#pragma once

#include <filesystem>

#include "job/host.h"
#include "job/worker_pool.h"
#include "scenario/work_folder.h"

namespace scenario {

// Reads the archive at archive_path whole and writes every entry into
// work_folder under its own name. An archive that cannot be read shows
// "アーカイブファイルが読み込めませんでした" and extracts nothing. Entries with a
// name that could reach outside the folder, or whose block, sizes or copies
// lie outside the archive, are not written and are named in a notice; the
// others are extracted all the same. Returns false when the archive could
// not be read. pool: where the entries are unpacked side by side (without
// one, all on this thread).
bool ExtractScenarioArchive(const std::filesystem::path& archive_path, WorkFolder& work_folder, job::Host& host,
                            job::WorkerPool* pool = nullptr);

}  // namespace scenario
