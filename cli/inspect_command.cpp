// tidemark inspect FILE.pdb [--json]: checks either database as the
// handheld reads it and lists what it holds; exit status 1 when anything
// is wrong, one line per fault.
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/database_file.h"
#include "cli/json_writer.h"
#include "handheld/image_database_check.h"
#include "handheld/pdb_reader.h"
#include "handheld/scenario_database_check.h"
#include "handheld/scenario_file_names.h"
#include "image/image_name_table.h"
#include "job/file_access.h"

namespace cli {
namespace {

// Goes to stdout with status 0 for --help, and to stderr with status 2 for a wrong command line, a
// status the text itself does not list.
constexpr const char* kInspectUsage =
    "usage: tidemark inspect FILE.pdb [--json]\n"
    "  Checks sorelpdt.pdb or sorelsen.pdb as the handheld reads it: header,\n"
    "  record list, unique IDs, record sizes and every record's content.\n"
    "  Exit status 0 when the database is sound, 1 when anything is wrong.\n";

// The index k counts from 0, as the records do, so record 0 takes the first row of the name table.
// A record beyond the table is still named, by its index: "#" and the number.
std::string ImageName(std::size_t k) {
  const auto rows = image::ImageNameRows();
  if (k < rows.size()) return std::string(image::ImageNameOf(rows[k]));
  // Appended rather than "#" + ..., which GCC 12 mistakes for an overlapping copy.
  std::string number = "#";
  // Appending in two steps is deliberate; joining them in one expression brings the compiler's
  // complaint back.
  number += std::to_string(k);
  return number;
}

// Expects the low four bits already cleared, as InspectImages does. In the four known values 0x80
// goes with the larger size and 0x10 with 8-bit colour, so 0x90 is both.
const char* FormatName(std::uint8_t format) {
  switch (format) {
    case 0x00: return "160x160, 4-bit grey";
    case 0x10: return "160x160, 8-bit colour";
    case 0x80: return "320x320, 4-bit grey";
    case 0x90: return "320x320, 8-bit colour";
    default: return "a format the converter does not write";
  }
}

void PrintFaults(const std::vector<std::string>& faults) {
  if (faults.empty()) {
    std::puts("no faults");
    return;
  }
  std::printf("%zu fault%s:\n", faults.size(), faults.size() == 1 ? "" : "s");
  for (const std::string& f : faults) std::printf("fault: %s\n", f.c_str());
}

// Adds its two keys to an object the caller has opened and must close. "ok" is derived from the
// same list, so it cannot disagree with "faults", and every JSON result of this command ends with
// the pair.
void JsonFaults(JsonWriter& json, const std::vector<std::string>& faults) {
  json.Key("faults");
  json.BeginArray();
  for (const std::string& f : faults) json.String(f);
  json.EndArray();
  json.Key("ok");
  json.Bool(faults.empty());
}

void JsonHeader(JsonWriter& json, const handheld::PdbFile& pdb) {
  json.Key("header");
  json.BeginObject();
  json.Key("name"); json.String(pdb.header.name);
  json.Key("type"); json.String(pdb.header.type);
  json.Key("creator"); json.String(pdb.header.creator);
  // The count stated in the header and the number of entries in the parsed list are given side by
  // side, so that a difference between them can be seen.
  json.Key("num_records"); json.Number(pdb.header.num_records);
  json.Key("entries"); json.Number(static_cast<std::int64_t>(pdb.entries.size()));
  json.Key("data_start"); json.Number(static_cast<std::int64_t>(pdb.data_start));
  json.EndObject();
}

// Counts first, then prints the same report as JSON or as a table. Both forms return the same
// status, which depends on the report's fault list alone; a record marked missing does not by
// itself change it here.
int InspectImages(const std::string& shown, job::ByteView file, bool as_json) {
  const handheld::ImageDatabaseReport report = handheld::CheckImageDatabase(file);
  std::size_t missing = 0;
  std::size_t pictures = 0;
  int format = -1;
  for (const auto& r : report.records) {
    // A record that was not located is neither a picture nor missing, so the two counts can add up
    // to less than the number of records: of five records with one not located and one missing,
    // three are pictures.
    if (!r.located) continue;
    if (r.missing) ++missing;
    else ++pictures;
    // The first picture decides the format shown in the summary, and -1 means there was none. Only
    // the high four bits count: a kind of 0x92 gives 0x90, shown as "320x320, 8-bit colour".
    if (!r.missing && format < 0) format = r.kind & 0xF0;
  }
  if (as_json) {
    JsonWriter json;
    json.BeginObject();
    json.Key("file"); json.String(shown);
    json.Key("database"); json.String("image");
    json.Key("size"); json.Number(static_cast<std::int64_t>(file.size()));
    JsonHeader(json, report.pdb);
    json.Key("records");
    json.BeginArray();
    for (std::size_t k = 0; k < report.records.size(); ++k) {
      const auto& r = report.records[k];
      json.BeginObject();
      json.Key("index"); json.Number(static_cast<std::int64_t>(k));
      json.Key("name"); json.String(ImageName(k));
      json.Key("offset"); json.Number(r.file_offset);
      json.Key("size"); json.Number(static_cast<std::int64_t>(r.record_size));
      json.Key("located"); json.Bool(r.located);
      json.Key("missing"); json.Bool(r.missing);
      // The picture keys are left out when there is no picture to describe, so a reader of the
      // JSON has to look at "located" and "missing" before asking for them.
      if (r.located && !r.missing) {
        json.Key("kind"); json.Number(r.kind);
        json.Key("method"); json.Number(r.method);
        json.Key("width"); json.Number(r.width);
        json.Key("height"); json.Number(r.rows);
        json.Key("packed"); json.Number(static_cast<std::int64_t>(r.packed_size));
        json.Key("unpacked"); json.Number(static_cast<std::int64_t>(r.unpacked_size));
      }
      if (!r.fault.empty()) { json.Key("fault"); json.String(r.fault); }
      json.EndObject();
    }
    json.EndArray();
    json.Key("pictures"); json.Number(static_cast<std::int64_t>(pictures));
    // At this level "missing" is a count, while inside a record the same key is true or false.
    json.Key("missing"); json.Number(static_cast<std::int64_t>(missing));
    JsonFaults(json, report.faults);
    json.EndObject();
    std::printf("%s\n", json.text().c_str());
  } else {
    std::printf("%s: image database \"%s\", %u records, %zu bytes\n", shown.c_str(), report.pdb.header.name.c_str(),
                report.pdb.header.num_records, file.size());
    std::printf("%6s  %-9s %-7s %4s %6s  %-9s %8s %9s\n", "record", "image", "kind", "meth", "offset", "size",
                "packed", "unpacked");
    for (std::size_t k = 0; k < report.records.size(); ++k) {
      const auto& r = report.records[k];
      const std::string name = ImageName(k);
      if (!r.located) {
        std::printf("%6zu  %-9s not found in the file\n", k, name.c_str());
      } else if (r.missing) {
        std::printf("%6zu  %-9s missing (FF FF FF FF)\n", k, name.c_str());
      } else {
        // Two ints of up to 11 characters each, the "x" and the closing zero make 24, so no pair
        // of values is cut short.
        char size[24];
        std::snprintf(size, sizeof size, "%dx%d", r.width, r.rows);
        // The four spaces after the kind keep the columns under their headings: "0x90" and four
        // spaces take 8 characters, as the 7-wide heading and its space do. The fault goes last
        // because its length is open.
        std::printf("%6zu  %-9s 0x%02X    %4d %6u  %-9s %8zu %9zu%s%s\n", k, name.c_str(), r.kind, r.method,
                    r.file_offset, size, r.packed_size, r.unpacked_size, r.fault.empty() ? "" : "  broken: ",
                    r.fault.c_str());
      }
    }
    std::printf("%zu pictures, %zu missing", pictures, missing);
    if (format >= 0) std::printf(", format 0x%02X (%s)", format, FormatName(static_cast<std::uint8_t>(format)));
    std::printf("\n");
    PrintFaults(report.faults);
  }
  return report.faults.empty() ? 0 : 1;
}

// Follows the same plan as InspectImages, with one row or JSON object for each scenario file.
// Entry numbers in the report are indexes into pdb.records, which is where the sizes come from.
int InspectScenario(const std::string& shown, job::ByteView file, bool as_json) {
  const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(file);
  const auto& pdb = report.pdb;
  auto counts = [](const handheld::ScenarioCode& code, std::size_t& jumps, std::size_t& texts) {
    // Resets both results, which the callers pass in uninitialised. Fields are counted, not
    // instructions, so one instruction with three targets adds three jumps, and a text used twice
    // counts twice.
    jumps = texts = 0;
    for (const auto& ins : code.instructions) {
      for (const auto& f : ins.fields) {
        if (f.role == handheld::FieldRole::kTarget) ++jumps;
        if (f.role == handheld::FieldRole::kText) ++texts;
      }
    }
  };
  if (as_json) {
    JsonWriter json;
    json.BeginObject();
    json.Key("file"); json.String(shown);
    json.Key("database"); json.String("scenario");
    json.Key("size"); json.Number(static_cast<std::int64_t>(file.size()));
    JsonHeader(json, pdb);
    json.Key("scenario_files");
    json.BeginArray();
    for (std::size_t n = 0; n < report.files.size(); ++n) {
      const auto& f = report.files[n];
      std::size_t jumps, texts;
      counts(f.code, jumps, texts);
      json.BeginObject();
      json.Key("name"); json.String(std::string(handheld::ScenarioFileName(n)));
      json.Key("first_record"); json.Number(static_cast<std::int64_t>(f.first_entry));
      json.Key("first_size"); json.Number(static_cast<std::int64_t>(pdb.records[f.first_entry].bytes.size()));
      // The second-record keys and the split offset appear only for a file stored in two records;
      // their absence is how a reader of the JSON recognises a file in one.
      if (f.has_second) {
        json.Key("second_record"); json.Number(static_cast<std::int64_t>(f.second_entry));
        json.Key("second_size"); json.Number(static_cast<std::int64_t>(pdb.records[f.second_entry].bytes.size()));
        json.Key("split_offset"); json.Number(f.code.split_offset);
      }
      json.Key("instructions"); json.Number(static_cast<std::int64_t>(f.code.instructions.size()));
      json.Key("jumps"); json.Number(static_cast<std::int64_t>(jumps));
      json.Key("text_references"); json.Number(static_cast<std::int64_t>(texts));
      json.EndObject();
    }
    json.EndArray();
    json.Key("text_records");
    json.BeginArray();
    for (const std::size_t i : report.text_entries) {
      json.BeginObject();
      json.Key("record"); json.Number(static_cast<std::int64_t>(i));
      json.Key("size"); json.Number(static_cast<std::int64_t>(pdb.records[i].bytes.size()));
      json.EndObject();
    }
    json.EndArray();
    // The number of texts in the pool, not of uses; the uses are given for each file as
    // "text_references".
    json.Key("texts"); json.Number(static_cast<std::int64_t>(report.texts.texts.size()));
    json.Key("notes");
    json.BeginArray();
    // Notes are passed on for information and have no part in "ok" or in the exit status.
    for (const std::string& note : report.notes) json.String(note);
    json.EndArray();
    JsonFaults(json, report.faults);
    json.EndObject();
    std::printf("%s\n", json.text().c_str());
  } else {
    std::printf("%s: scenario database \"%s\", %u records (%zu scenario files, %zu text records, end entry), %zu bytes\n",
                shown.c_str(), pdb.header.name.c_str(), pdb.header.num_records, report.files.size(),
                report.text_entries.size(), file.size());
    std::printf("%-8s %-26s %12s %6s %6s\n", "file", "records", "instructions", "jumps", "texts");
    for (std::size_t n = 0; n < report.files.size(); ++n) {
      const auto& f = report.files[n];
      std::size_t jumps, texts;
      counts(f.code, jumps, texts);
      char records[80];
      if (f.has_second) {
        std::snprintf(records, sizeof records, "#%zu %zu + #%zu %zu bytes", f.first_entry,
                      pdb.records[f.first_entry].bytes.size(), f.second_entry,
                      pdb.records[f.second_entry].bytes.size());
      } else {
        std::snprintf(records, sizeof records, "#%zu %zu bytes", f.first_entry, pdb.records[f.first_entry].bytes.size());
      }
      const std::string_view name = handheld::ScenarioFileName(n);
      // A string_view need not end in a zero byte, so its length is given as the precision; the 8
      // still pads the column, also when the file has no name.
      std::printf("%-8.*s %-26s %12zu %6zu %6zu", static_cast<int>(name.size()), name.data(), records,
                  f.code.instructions.size(), jumps, texts);
      if (f.has_second) std::printf("  split at %05X", f.code.split_offset);
      std::printf("\n");
    }
    std::printf("%zu text records:", report.text_entries.size());
    for (const std::size_t i : report.text_entries) std::printf(" #%zu %zu bytes;", i, pdb.records[i].bytes.size());
    std::printf(" %zu texts\n", report.texts.texts.size());
    for (const std::string& note : report.notes) std::printf("note: %s\n", note.c_str());
    PrintFaults(report.faults);
  }
  return report.faults.empty() ? 0 : 1;
}

}  // namespace

// Options may stand before or after the path, and the first argument that is no option is taken as
// the path. Returns 2 for a wrong command line, 1 for a file that cannot be read, is not
// recognised or has faults, and 0 otherwise.
int RunInspectCommand(const Arguments& args) {
  std::string_view path;
  bool as_json = false;
  for (const std::string_view a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kInspectUsage, stdout);
      return 0;
    }
    if (a == "--json") {
      as_json = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "tidemark inspect: unknown option %.*s\n%s", static_cast<int>(a.size()), a.data(),
                   kInspectUsage);
      return 2;
    } else if (path.empty()) {
      path = a;
    } else {
      std::fputs(kInspectUsage, stderr);
      return 2;
    }
  }
  if (path.empty()) {
    std::fputs(kInspectUsage, stderr);
    return 2;
  }
  const std::filesystem::path file_path(path);
  const auto file = ReadDatabaseFile("inspect", file_path);
  // The reason is already on stderr. Even with --json nothing goes to stdout in this case, unlike
  // for a file that was read but not recognised.
  if (!file) return 1;
  const std::string shown = job::PathForDisplay(file_path);
  switch (handheld::IdentifyDatabase(*file)) {
    case handheld::DatabaseKind::kImage: return InspectImages(shown, *file, as_json);
    case handheld::DatabaseKind::kScenario: return InspectScenario(shown, *file, as_json);
    case handheld::DatabaseKind::kUnknown: break;
  }
  // Type and creator are part of the header, so a file shorter than that gets its own reason
  // instead of a remark about their values.
  const std::string fault = file->size() < handheld::kPdbHeaderSize
                                ? "the file is too short for a database header"
                                : "type and creator are neither \"aC18\"/\"Sorl\" (images) nor \"aSNX\"/\"Sorl\" (scenario)";
  if (as_json) {
    JsonWriter json;
    json.BeginObject();
    json.Key("file"); json.String(shown);
    // Null in place of "image" or "scenario" marks an unrecognised file, while "faults" and "ok"
    // keep their usual form, so one check of "ok" serves for all results.
    json.Key("database"); json.Null();
    JsonFaults(json, {fault});
    json.EndObject();
    std::printf("%s\n", json.text().c_str());
  } else {
    std::printf("%s: not a database of the handheld player\nfault: %s\n", shown.c_str(), fault.c_str());
  }
  return 1;
}

}  // namespace cli
