// Replays the saved inputs through the fuzz entries and checks what the engine reported: every
// crash or hang a fuzzer finds is kept here, with the reduced inputs of faults found otherwise
// (state copied per group, tables searched per keyword), which also seed the fuzzers. Every file
// under tests/data/fuzz must have its row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FuzzEntries.h"

namespace pennaro::fuzz {
namespace {

const std::filesystem::path kFuzzData = std::filesystem::path(PENNARO_TEST_DATA_DIR) / "fuzz";

using Entry = int (*)(const std::uint8_t*, std::size_t);

struct Finding {
  const char* file;  // under tests/data/fuzz, in the folder of the target it goes through
  Entry entry;
  int expected;  // what the entry returns
};

// The reader gives 0 for a result of 0, else 1; articles 1 when they loaded plus 2 when they were
// saved; pictures 1 when they decoded.
const Finding kFindings[] = {
    {"rtf_reader/nested-fields.rtf", FuzzRtfReader, 0},
    {"rtf_reader/cells-in-their-own-groups.rtf", FuzzRtfReader, 0},
    {"rtf_reader/tabs-then-nested-groups.rtf", FuzzRtfReader, 0},
    {"rtf_reader/instruction-then-nested-groups.rtf", FuzzRtfReader, 0},
    {"rtf_article/fonts-used-in-text.rtf", FuzzRtfArticle, 3},
    {"rtf_article/lists-used-in-text.rtf", FuzzRtfArticle, 3},
    // What real-world writers write: slips in the font table, other code pages, text boxes and
    // shape pictures, notes with \intbl, rows without \intbl or defined in a group of their own.
    {"rtf_article/shapes-notes-and-rows.rtf", FuzzRtfArticle, 3},
    // A Windows metafile 1 511 811 pixels wide (the file has an RTF error further on): its
    // rectangle failed the whole save, now it is drawn smaller.
    {"rtf_article/metafile-wider-than-a-jpeg.rtf", FuzzRtfArticle, 2},
    // A metafile whose rectangle asked for a 7.8 GB bitmap (libFuzzer's out-of-memory).
    {"rtf_article/metafile-of-gigabytes.rtf", FuzzRtfArticle, 2},
    // A world transform of 10^31 under an arc: its flattening into millions of curves took
    // minutes; shapes thrown that far out are passed over.
    {"metafile_drawing/curves-under-a-huge-world-transform.emf", FuzzMetafileDrawing, 1},
    // A bitmap record whose source rectangle ends 3.6 billion pixels out: converted to an int
    // before it was clamped.
    {"metafile_drawing/source-rectangle-beyond-an-int.emf", FuzzMetafileDrawing, 1},
    // A line spacing whose hundredfold overflowed an int in the paragraph style.
    {"rtf_article/line-spacing-overflow.rtf", FuzzRtfArticle, 2},
    // Picture data that does not decode ended the article at the picture (result 10, the words
    // after it lost): now it is no picture and the article goes on.
    {"rtf_article/jpeg-without-start-of-image.rtf", FuzzRtfArticle, 3},
    {"rtf_article/jpeg-with-zero-length-table.rtf", FuzzRtfArticle, 3},
    {"rtf_article/packed-dib-a-few-bytes-short.rtf", FuzzRtfArticle, 3},
    {"rtf_article/run-length-dib-that-cannot-be.rtf", FuzzRtfArticle, 3},
    {"rtf_article/bitmap-without-its-bits.rtf", FuzzRtfArticle, 3},
};

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzFindingTest : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzFindingTest, ReplaysWithTheRecordedOutcome) {
  const Finding& f = GetParam();
  const std::vector<std::uint8_t> bytes = ReadAll(kFuzzData / f.file);
  ASSERT_FALSE(bytes.empty()) << f.file;
  EXPECT_EQ(f.entry(bytes.data(), bytes.size()), f.expected) << f.file;
}

INSTANTIATE_TEST_SUITE_P(Saved, FuzzFindingTest, ::testing::ValuesIn(kFindings));

// The generated .docx seeds (tests/data/docx/make-seeds.py) load whole and are written.
TEST(FuzzSeeds, DocxSeedsLoadAndSave) {
  const std::filesystem::path seeds = std::filesystem::path(PENNARO_TEST_DATA_DIR) / "docx";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    if (entry.path().extension() != ".seed") continue;
    const std::vector<std::uint8_t> bytes = ReadAll(entry.path());
    EXPECT_EQ(FuzzDocxArticle(bytes.data(), bytes.size()), 3) << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0) << "no seeds in " << seeds;
}

TEST(FuzzFindings, EverySavedInputHasItsRow) {
  std::set<std::string> listed;
  for (const Finding& f : kFindings) listed.insert(f.file);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kFuzzData)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().lexically_relative(kFuzzData).generic_string();
    EXPECT_TRUE(listed.count(name)) << name << " has no row in kFindings";
  }
}

}  // namespace
}  // namespace pennaro::fuzz
