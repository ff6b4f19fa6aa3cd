// The image database build on a real (generated) game folder: the records
// it writes, bad pictures, and the same bytes whatever the thread count.
#include "image/image_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "image/image_name_table.h"
#include "image/image_record.h"
#include "job/byte_reader.h"
#include "job/file_access.h"
#include "job/palm_database.h"
#include "job/texts.h"
#include "tests/recording_host.h"
#include "tests/temp_folder.h"
#include "tools/pdt_encoder.h"
#include "tools/sample_game.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RecordingHost;

// Gives an empty result when the file cannot be opened.
job::Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return job::Bytes(std::istreambuf_iterator<char>(in), {});
}

// Record k of a written image database.
job::ByteView Record(const job::Bytes& db, std::size_t k) {
  // The record list starts at byte 78 with 8 bytes per entry, the first four being the record's
  // offset, big-endian. A record ends where the next begins, so record 1 is bounded by the values
  // at 86 and 94. The last record has no following entry and cannot be read this way.
  const std::size_t start = job::LoadU32BE(db, 78 + 8 * k);
  const std::size_t end = job::LoadU32BE(db, 78 + 8 * (k + 1));
  return job::ByteView(db).subspan(start, end - start);
}

// The generated game is costly enough to share: it is written once for the suite and only read by
// the tests, while each test gets an output folder of its own.
class ImageDatabaseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new testing_support::TempFolder();
    ASSERT_TRUE(tools::WriteSampleGame(game_->path()));
  }
  static void TearDownTestSuite() { delete game_; }

  // Each call writes to the same file name in out_, so the bytes are returned by value and stay
  // valid after the next build.
  job::Bytes Build(int format, unsigned threads, RecordingHost& host) {
    job::ConversionSettings settings;
    settings.game_folder = game_->path();
    settings.output_folder = out_.path();
    settings.format_code = format;
    settings.worker_threads = threads;
    image::BuildImageDatabase(settings, host, 1000, 0);
    return ReadAll(out_.path() / "sorelpdt.pdb");
  }

  static testing_support::TempFolder* game_;
  testing_support::TempFolder out_;
};
testing_support::TempFolder* ImageDatabaseTest::game_ = nullptr;

TEST_F(ImageDatabaseTest, RecordsAreThePicturesInTableOrder) {
  RecordingHost host;
  const job::Bytes db = Build(job::kFormat320Colour8, 4, host);
  // Checked before any record is looked up, since a failed build would give an empty buffer.
  ASSERT_GT(db.size(), 9980u);
  // The record count of a Palm database is a 16-bit big-endian number at byte 76.
  EXPECT_EQ(job::LoadU16BE(db, 76), 824u);
  const auto pictures = tools::MakeSamplePictures();
  image::PictureWork work;
  std::size_t checked = 0;
  for (const tools::SamplePicture& p : pictures) {
    // Image numbers start at 1 and 0 means not found, hence the minus one when the record is
    // fetched below.
    const int number = image::FindImageNumber(p.name);
    ASSERT_NE(number, 0) << p.name;
    // Converts the picture directly, without the database build, to get the bytes its record must
    // hold.
    const image::ImageRecordResult expected = image::ConvertPdtToRecord(tools::EncodePdt(p.picture), 0x90, work);
    const job::ByteView got = Record(db, static_cast<std::size_t>(number - 1));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.record.begin(), expected.record.end())) << p.name;
    // Format 0x90 plus 2 for window match.
    EXPECT_EQ(got[0], 0x92);
    ++checked;
  }
  EXPECT_EQ(checked, pictures.size());
  // A row without a picture holds the missing-image marker.
  const job::ByteView missing = Record(db, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(missing.begin(), missing.end()), std::vector<std::uint8_t>(4, 0xFF));
  // Pictures that are simply absent raise no notice.
  EXPECT_TRUE(host.notices.empty());
}

TEST_F(ImageDatabaseTest, OutputIsTheSameForEveryThreadCount) {
  for (int format : {job::kFormat160Grey4, job::kFormat320Colour8}) {
    RecordingHost one_host, many_host;
    const job::Bytes one = Build(format, 1, one_host);
    const job::Bytes many = Build(format, 7, many_host);
    // Compares whole files, so record order and offsets must match as well as the pictures.
    EXPECT_EQ(one, many) << format;
    // Progress and status run in table order either way.
    EXPECT_EQ(one_host.events, many_host.events);
  }
}

// A game copied from a disc may have its picture folder and names in lower
// case; every picture is found all the same, on one thread and on several.
TEST_F(ImageDatabaseTest, PictureNamesInAnotherCaseGiveTheSameDatabase) {
  RecordingHost host;
  // The reference comes from the original folder; both lower-case builds below must reproduce it.
  const job::Bytes expected = Build(job::kFormat320Colour8, 1, host);
  testing_support::TempFolder lower;
  fs::create_directories(lower.path() / "pdt");
  std::size_t copied = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(game_->path() / "pdt")) {
    std::string name = e.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    fs::copy_file(e.path(), lower.path() / "pdt" / name);
    ++copied;
  }
  // An empty source folder would leave nothing to test.
  ASSERT_GT(copied, 0u);
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    job::ConversionSettings settings;
    settings.game_folder = lower.path();
    settings.output_folder = out_.path();
    settings.format_code = job::kFormat320Colour8;
    settings.worker_threads = threads;
    RecordingHost lower_host;
    image::BuildImageDatabase(settings, lower_host, 1000, 0);
    // A plain comparison inside EXPECT_TRUE keeps a mismatch from printing two whole databases.
    EXPECT_TRUE(ReadAll(out_.path() / "sorelpdt.pdb") == expected);
    EXPECT_EQ(lower_host.notices, host.notices);
  }
}

TEST_F(ImageDatabaseTest, CancelMidwayWithWorkersWritesNothing) {
  for (unsigned threads : {1u, 6u}) {
    job::ConversionSettings settings;
    settings.game_folder = game_->path();
    settings.output_folder = out_.path();
    settings.worker_threads = threads;
    RecordingHost host;
    // The callback holds settings by reference and raises the cancel flag from inside the build,
    // at the 300th poll.
    host.on_yield = [&](int poll) {
      if (poll == 300) settings.cancel = 1;
    };
    image::BuildImageDatabase(settings, host, 1000, 0);
    // The output folder is new for this test, so a file here could only come from a cancelled
    // build.
    EXPECT_FALSE(fs::exists(out_.path() / "sorelpdt.pdb")) << threads;
    // Shows both that the build got as far as poll 300 and that it did not poll again once
    // cancelled.
    EXPECT_EQ(host.polls, 300) << threads;
  }
}

TEST(ImageDatabaseBadInput, BrokenPicturesBecomeMissingWithANotice) {
  testing_support::TempFolder game, out;
  fs::create_directories(game.path() / "pdt");
  const auto rows = image::ImageNameRows();
  // Row n of the name table becomes record n, so the broken picture is record 0 and the good one
  // record 1.
  const std::string first(image::ImageNameOf(rows[0])), second(image::ImageNameOf(rows[1]));
  std::ofstream(game.path() / "pdt" / (first + ".PDT"), std::ios::binary) << "PDT11\0\0\0 not a picture";
  // A valid picture after the broken one must not inherit its leftovers.
  tools::PdtPicture flat;
  flat.width = 8;
  flat.height = 8;
  flat.bgr.assign(8 * 8 * 3, 200);
  const job::Bytes good = tools::EncodePdt(flat);
  ASSERT_TRUE(job::WriteFileSimple(game.path() / "pdt" / (second + ".PDT"), good));

  job::ConversionSettings settings;
  settings.game_folder = game.path();
  settings.output_folder = out.path();
  // With a single thread the good picture is handled after the broken one, which the check for
  // leftovers depends on.
  settings.worker_threads = 1;
  RecordingHost host;
  image::BuildImageDatabase(settings, host, 1000, 0);
  const job::Bytes db = ReadAll(out.path() / "sorelpdt.pdb");
  const job::ByteView broken = Record(db, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(broken.begin(), broken.end()), std::vector<std::uint8_t>(4, 0xFF));
  // The default format is in use here, so the kind is 0x12 and not the 0x92 of the 320 colour
  // format.
  EXPECT_EQ(Record(db, 1)[0], 0x12);
  // One notice for the broken file and none for all the rows that have no file.
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0], job::text::FormatMessage(job::text::kBrokenPdt, first + ".PDT"));
}

TEST(ImageDatabaseBadInput, RecordsTooLargeForTheDeviceAreKeptWithANotice) {
  // Noise packs badly: 800 x 600 at 320x320 8-bit is 120,000 converted bytes.
  testing_support::TempFolder game, out;
  fs::create_directories(game.path() / "pdt");
  tools::PdtPicture noise;
  noise.width = 800;
  noise.height = 600;
  noise.bgr.resize(800 * 600 * 3);
  // A fixed seed gives the same noise, and so the same record size, on every run.
  std::uint32_t x = 12345;
  for (std::uint8_t& b : noise.bgr) {
    x = x * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat after short periods
    // and would pack too well.
    b = static_cast<std::uint8_t>(x >> 24);
  }
  const std::string name(image::ImageNameOf(image::ImageNameRows()[5]));
  const job::Bytes pdt = tools::EncodePdt(noise);
  ASSERT_TRUE(job::WriteFileSimple(game.path() / "pdt" / (name + ".PDT"), pdt));

  job::ConversionSettings settings;
  settings.game_folder = game.path();
  settings.output_folder = out.path();
  settings.format_code = job::kFormat320Colour8;
  RecordingHost host;
  image::BuildImageDatabase(settings, host, 1000, 0);
  const job::Bytes db = ReadAll(out.path() / "sorelpdt.pdb");
  // The record is written at full length, past the limit, rather than cut or replaced by the
  // missing marker.
  EXPECT_GT(Record(db, 5).size(), job::kMaxRecordSize);
  ASSERT_EQ(host.notices.size(), 1u);
  // This notice names the picture without its extension, unlike the one for a broken file.
  EXPECT_EQ(host.notices[0], job::text::FormatMessage(job::text::kImageRecordTooLarge, name));
}

}  // namespace
