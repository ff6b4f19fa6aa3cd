// The scenario database assembled in memory: pass 1 over every file, the
// text layout, passes 2 and 3 over every file, and the record list. No
// files, no user interface: the build feeds it file contents and tells the
// user what it reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "job/bytes.h"
#include "job/conversion_settings.h"
#include "job/palm_database.h"
#include "scenario/handheld_emitter.h"
#include "scenario/scenario_rewriter.h"
#include "scenario/scenario_warnings.h"
#include "scenario/text_collection.h"
#include "scenario/text_pool.h"

namespace scenario {

// What the rewritten bytecode of one file became.
struct ConvertedFile {
  std::size_t length = 0;         // even
  std::uint32_t split = 0;        // 0, or where the second record begins (unrounded)
  std::size_t first_record = 0;   // bytes of the first record
  std::size_t second_record = 0;  // bytes of the second record (0 when not split)
  ScenarioWarnings warnings;
};

// One file after passes 2 and 3, before it joins the record list.
struct RewrittenFile {
  job::Bytes code;           // even length
  std::uint32_t split = 0;   // as ConvertedFile::split
  ScenarioWarnings warnings;
};

class ScenarioDatabaseBuilder {
 public:
  ScenarioDatabaseBuilder(const job::ProtagonistName& protagonist_given_name,
                          const job::ProtagonistName& protagonist_family_name, ImageNumberLookup images);

  // Pass 1 over the next file, files in table order. A file that could not
  // be read is given as an empty one.
  ScenarioWarnings CollectFile(job::ByteView file);
  // The same in two steps, so that files can be decoded side by side: the
  // texts of any file, on any thread (the names are fixed at construction),
  // then their pooling, files in table order.
  FileTexts FindTexts(job::ByteView file) const;
  ScenarioWarnings PoolTexts(FileTexts texts);
  // What PoolTexts gave the texts of the file-th file it pooled (from 0), or
  // nothing for a file it did not pool. Emptied once that file is added.
  const PooledTexts* PooledTextsOf(std::size_t file) const {
    return file < pooled_files_.size() ? &pooled_files_[file] : nullptr;
  }

  // Fixes every text's position; once, after the last CollectFile (also
  // when pass 1 was cut short).
  void LayOutTexts();

  // Passes 2 and 3 over the next file, files in table order; the file's
  // first record, and its second when it is split, join the record list.
  ConvertedFile ConvertFile(job::ByteView file);
  // The same in two steps, so that files can be rewritten side by side once
  // the texts are laid out: passes 2 and 3 over any file, changing nothing
  // of the builder (several threads may call it at once, each with offsets
  // of its own, if images and the offset check allow that too), then the
  // file's records joining the list, files in table order. pooled, when
  // given, is what pass 1 pooled from the file: when the file still holds
  // the bytes pass 1 read, pass 2's offsets are those pass 1 counted and
  // pass 3 finishes the bytecode pass 1 drafted, taking the texts' indexes
  // from pass 1 too, without a walk of its own.
  RewrittenFile RewriteFile(job::ByteView file, const ImageNumberLookup& images, OffsetMap& offsets,
                            const PooledTexts* pooled = nullptr) const;
  ConvertedFile AddFile(RewrittenFile rewritten);

  // Compares every instruction pass 3 writes with pass 2's map (tests), in
  // the files pass 3 walks again (a finished draft has no other offsets).
  void set_offset_check(OffsetMismatch check) { offset_check_ = std::move(check); }

  const TextPool& text_pool() const { return pool_; }
  const TextRecords& text_records() const { return text_records_; }
  // Texts the text records had no room for (they read as empty texts).
  std::size_t unplaced_texts() const { return pool_.size() - text_records_.placed_texts; }

  // The record list as the database stores it, offsets relative to the
  // start of the record data: the scenario records in table order, then
  // the text records, then the entry of the empty last record at the end
  // of the data. The header counts every one of them.
  std::vector<job::RecordEntry> RecordEntries() const;
  job::ByteView scenario_data() const { return scenario_data_; }
  job::ByteView text_data() const { return text_records_.data; }

 private:
  TextPool pool_;
  std::vector<PooledTexts> pooled_files_;  // per file, in pooling order
  ImageNumberLookup images_;
  TextRecords text_records_;
  OffsetMap offsets_;
  OffsetMismatch offset_check_;
  job::Bytes scenario_data_;
  std::vector<job::RecordEntry> scenario_entries_;
  std::uint32_t files_converted_ = 0;
};

}  // namespace scenario
