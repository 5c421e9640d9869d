/*
 * Checks how Windows and enhanced metafiles are recognised, loaded and searched for a single
 * bitmap. Fixture files cover whole pictures, while small builders assemble headers and records in
 * memory so that a case can differ from a good file in one detail. The bytes go either straight to
 * an extraction function or first through a loader into a TMetafile, whose format then decides how
 * it is searched. A null result means there is no sole bitmap to take, whereas a failed load
 * throws EInvalidGraphic. The last test feeds cut and altered fixtures to both extractors.
 */
#include "platform/Metafiles.h"

#include <gtest/gtest.h>

#include <random>

#include "MetafileData.h"
#include "PictureData.h"

namespace pennaro {
namespace {

using testing::Bytes;
using testing::Emf;
using testing::EmfRec;
using testing::Placeable;
using testing::Wmf;
using testing::WmfRec;
using testing::ColorTable;
using testing::InfoHeader;
using testing::PictureFixture;

using testing::PixelsOf;
using testing::Rows;

// One 2 x 1 bitmap, 24 bits: red then yellow, two bytes of padding.
std::string SmallDib() { return InfoHeader(2, 1, 24).str() + Bytes().u32(0x00FF0000).u32(0x0000FFFF).str(); }
// Stored low byte first, the two words give 00 00 FF, 00 FF FF and 00 00. Pixels are blue, green,
// red, so these read as FF0000 and FFFF00.
const Rows kSmallDib = {{0xFF0000, 0xFFFF00}};

// The raster operation comes first, then the colour usage and eight 16-bit coordinates left at
// zero. Cases that expect a bitmap therefore also show that the drawing rectangles do not matter
// to extraction.
std::string StretchDib(const std::string& dib, std::uint16_t usage = 0) {
  return WmfRec(0x0F43, Bytes().u32(0x00CC0020).u16(usage).zeros(16).raw(dib).str());
}
// This record has no raster operation, so the DIB starts four bytes earlier in the parameters than
// in StretchDib.
std::string SetDibToDev(const std::string& dib, std::uint16_t usage = 0) {
  return WmfRec(0x0D33, Bytes().u16(usage).zeros(16).raw(dib).str());
}

// EMR_STRETCHDIBITS (81) or EMR_SETDIBITSTODEVICE (80) carrying info and bits.
std::string EmfBitmapRec(std::uint32_t type, const std::string& info, const std::string& bits,
                         std::uint32_t usage = 0) {
  // Offsets in the record count from its start, including the 8 bytes of type and size that EmfRec
  // puts in front of the parameters.
  const std::size_t fixed = type == 81 ? 80 : 76;
  Bytes p;
  // The four values after the rectangles are header offset, header size, bits offset and bits
  // size. With a 40-byte header and type 81 the header is at 80 and the bits at 120.
  p.zeros(16).zeros(24).u32(fixed).u32(info.size()).u32(fixed + info.size()).u32(bits.size()).u32(usage);
  // 60 bytes are written so far, so this adds 12 for type 81 and 8 for type 80. Without the exact
  // fill the offsets above would miss the data.
  p.zeros(fixed - 8 - p.size());
  return EmfRec(type, p.str() + info + bits);
}
// Header and bits are kept apart here because an enhanced record locates each by its own offset
// and size.
std::string SmallInfo() { return InfoHeader(2, 1, 24).str(); }
std::string SmallBits() { return Bytes().u32(0x00FF0000).u32(0x0000FFFF).str(); }

TEST(Metafiles, HeaderRules) {
  const std::string wmf = PictureFixture("onebitmap.wmf");
  const std::string emf = PictureFixture("onebitmap.emf");
  ASSERT_FALSE(wmf.empty());
  ASSERT_FALSE(emf.empty());
  EXPECT_TRUE(IsWindowsMetafileHeader(wmf));
  EXPECT_TRUE(IsStandardMetafileHeader(wmf));
  // The general check accepts a metafile with or without the placeable header, while the standard
  // check accepts just the bare form.
  EXPECT_TRUE(IsWindowsMetafileHeader(Placeable(100, 100, 1440, wmf)));
  EXPECT_FALSE(IsStandardMetafileHeader(Placeable(100, 100, 1440, wmf)));
  EXPECT_FALSE(IsWindowsMetafileHeader(emf));
  EXPECT_TRUE(IsEnhancedMetafileHeader(emf));
  EXPECT_FALSE(IsEnhancedMetafileHeader(wmf));

  // The three entries with a spoiled header field are a full 18 bytes long, so their length cannot
  // be what gets them refused.
  const struct {
    const char* name;
    std::string bytes;
  } invalid[] = {
      {"empty", ""},
      {"too short", wmf.substr(0, 17)},
      {"type 3", Bytes().u16(3).u16(9).u16(0x300).zeros(12).str()},
      {"header size 8", Bytes().u16(1).u16(8).u16(0x300).zeros(12).str()},
      {"version 0x200", Bytes().u16(1).u16(9).u16(0x200).zeros(12).str()},
      {"placeable key, no header", Placeable(1, 1, 1440, "garbage-garbage-garbage")},
      {"text", "{\\rtf1 not a metafile at all}"},
  };
  for (const auto& c : invalid) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(IsWindowsMetafileHeader(c.bytes));
    TMetafile m;
    // A try block is used instead of EXPECT_THROW so that the message can be compared as well as
    // the type.
    try {
      LoadWindowsMetafile(m, c.bytes, 10, 10);
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "Invalid metafile");
    }
  }
}

TEST(Metafiles, WindowsMetafileKeepsItsBytesAndTheGivenSize) {
  const std::string wmf = PictureFixture("vector.wmf");
  TMetafile m;
  // A bare Windows metafile does not state its size, so the caller's 96 x 48 has to come back
  // unchanged.
  LoadWindowsMetafile(m, wmf, 96, 48);
  EXPECT_EQ(m.Bytes(), wmf);
  EXPECT_FALSE(m.Enhanced());
  EXPECT_EQ(m.Width(), 96);
  EXPECT_EQ(m.Height(), 48);
}

TEST(Metafiles, LoadingAsAFileTakesEnhancedAndPlaceableOnly) {
  TMetafile m;
  const std::string emf = PictureFixture("onebitmap.emf");
  LoadMetafile(m, emf);
  EXPECT_TRUE(m.Enhanced());
  EXPECT_EQ(m.Bytes(), emf);
  EXPECT_EQ(m.Width(), 96);  // frame 2540 x 1270 hundredths of a millimetre at 96 per inch
  EXPECT_EQ(m.Height(), 48);
  // The third argument is pixels per inch: the frame is one inch wide, so the width doubles to
  // 192.
  LoadMetafile(m, emf, 192);
  EXPECT_EQ(m.Width(), 192);

  // 1000 units at 1000 per inch make one inch, hence 96 pixels, and 500 units make 48.
  const std::string placeable = Placeable(1000, 500, 1000, PictureFixture("vector.wmf"));
  LoadMetafile(m, placeable);
  EXPECT_FALSE(m.Enhanced());
  EXPECT_EQ(m.Bytes(), placeable);
  EXPECT_EQ(m.Width(), 96);
  EXPECT_EQ(m.Height(), 48);

  // A standard Windows metafile carries no size: as a file it is not taken.
  EXPECT_THROW(LoadMetafile(m, PictureFixture("vector.wmf")), EInvalidGraphic);
  EXPECT_THROW(LoadMetafile(m, "junk"), EInvalidGraphic);
  // A placeable header with an inch count of 0 loads with no size.
  LoadMetafile(m, Placeable(1000, 500, 0, PictureFixture("vector.wmf")));
  // The inch count is the divisor that turns units into pixels, so a count of 0 must be handled
  // apart from the usual sum.
  EXPECT_EQ(m.Width(), 0);
}

TEST(Metafiles, FixturesYieldTheirBitmapOrNone) {
  auto b = ExtractWindowsMetafileBitmap(PictureFixture("onebitmap.wmf"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PixelsOf(*b), (Rows{{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}}));

  b = ExtractEnhancedMetafileBitmap(PictureFixture("onebitmap.emf"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PixelsOf(*b), (Rows{{0x102030, 0xA0B0C0, 0xFFFF00}, {0xFFFF00, 0xA0B0C0, 0x102030}}));

  // A readable metafile that only draws shapes gives null, not an exception.
  EXPECT_EQ(ExtractWindowsMetafileBitmap(PictureFixture("vector.wmf")), nullptr);
  EXPECT_EQ(ExtractEnhancedMetafileBitmap(PictureFixture("vector.emf")), nullptr);

  // By the metafile's own format.
  TMetafile m;
  // LoadMetafile refuses a standard Windows metafile, so this one needs the loader that is given a
  // size.
  LoadWindowsMetafile(m, PictureFixture("onebitmap.wmf"), 2, 2);
  EXPECT_NE(ExtractMetafileBitmap(m), nullptr);
  LoadMetafile(m, PictureFixture("onebitmap.emf"));
  EXPECT_NE(ExtractMetafileBitmap(m), nullptr);
  LoadMetafile(m, PictureFixture("vector.emf"));
  EXPECT_EQ(ExtractMetafileBitmap(m), nullptr);
}

TEST(Metafiles, WindowsRecordWalk) {
  const std::string dib = SmallDib();
  // Records that prepare the drawing state without painting; the walk must pass over them wherever
  // they stand.
  const std::vector<std::string> setup = {
      WmfRec(0x020C, Bytes().u16(1).u16(2).str()),  // SETWINDOWEXT
      WmfRec(0x020B, Bytes().u16(0).u16(0).str()),  // SETWINDOWORG
      WmfRec(0x020E, Bytes().u16(1).u16(2).str()),  // SETVIEWPORTEXT
      WmfRec(0x0103, Bytes().u16(8).str()),         // SETMAPMODE
      WmfRec(0x0107, Bytes().u16(3).str()),         // SETSTRETCHBLTMODE
      WmfRec(0x0209, Bytes().u32(0).str()),         // SETTEXTCOLOR
      WmfRec(0x0201, Bytes().u32(0xFFFFFF).str()),  // SETBKCOLOR
      WmfRec(0x001E),                               // SAVEDC
      WmfRec(0x0127, Bytes().u16(0xFFFF).str()),    // RESTOREDC
      WmfRec(0x012D, Bytes().u16(0).str()),         // SELECTOBJECT
      WmfRec(0x0234, Bytes().u16(0).str()),         // SELECTPALETTE
      WmfRec(0x0626, Bytes().u16(15).u16(0).str()), // ESCAPE
      WmfRec(0x012C, Bytes().u16(0).str()),         // SELECTCLIPREGION
  };
  // The first list is taken by value, so appending leaves the shared set-up list intact. Argument
  // order decides whether set-up comes before or after the bitmap.
  auto with = [&](std::vector<std::string> records, const std::vector<std::string>& more) {
    records.insert(records.end(), more.begin(), more.end());
    return records;
  };
  std::string rle = InfoHeader(2, 1, 8, 1, 1).str() + ColorTable({0}) + "\x02\x00\x00\x01";
  std::string tooLong = Wmf({StretchDib(dib)});
  // Byte 18 follows the 18-byte file header and is the low byte of the record's size in words.
  // 0x7F claims 127 words where the record has 38.
  tooLong[18] = '\x7F';  // first record claims more words than there are

  // A bitmap is expected when there is exactly one bitmap record and everything else is accepted
  // set-up. A second bitmap, a line or an unlisted record gives null, as does damaged data. The
  // size 0 case matters because such a record would not move the walk forward.
  const struct {
    const char* name;
    std::string wmf;
    bool bitmap;
  } cases[] = {
      {"every set-up record and one stretch-DIB", Wmf(with(setup, {StretchDib(dib)})), true},
      {"set-up after the bitmap", Wmf(with({StretchDib(dib)}, setup)), true},
      {"set-DIB-to-device", Wmf({SetDibToDev(dib)}), true},
      {"placeable", Placeable(2, 1, 96, Wmf({StretchDib(dib)})), true},
      {"no end record", Wmf({StretchDib(dib)}, false), true},
      {"two bitmaps", Wmf({StretchDib(dib), SetDibToDev(dib)}), false},
      {"bitmap then a line", Wmf({StretchDib(dib), WmfRec(0x0213, Bytes().u16(5).u16(5).str())}), false},
      {"viewport origin is not passed over", Wmf({WmfRec(0x020D, Bytes().u16(0).u16(0).str()), StretchDib(dib)}),
       false},
      {"set-up only", Wmf(setup), false},
      {"colour usage 2", Wmf({StretchDib(dib, 2)}), false},
      {"truncated DIB", Wmf({StretchDib(dib.substr(0, dib.size() - 3))}), false},
      {"record past the end", tooLong, false},
      {"record of size 0", Wmf({Bytes().u32(0).u16(0x0F43).str()}), false},
      {"not a metafile", "plain bytes, not a metafile", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = ExtractWindowsMetafileBitmap(c.wmf);
    // A mismatch ends the whole test here, so later cases do not run; the trace names the one that
    // failed.
    ASSERT_EQ(b != nullptr, c.bitmap);
    if (b) {
      EXPECT_EQ(PixelsOf(*b), kSmallDib);
    }
  }
  // The record's DIB may be run-length compressed: two pixels of colour 0, then the end.
  auto b = ExtractWindowsMetafileBitmap(Wmf({StretchDib(rle)}));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PixelsOf(*b), (Rows{{0x000000, 0x000000}}));
}

TEST(Metafiles, EnhancedRecordWalk) {
  const std::string info = SmallInfo(), bits = SmallBits();
  const std::vector<std::string> setup = {
      EmfRec(9, Bytes().i32(2).i32(1).str()),   EmfRec(10, Bytes().i32(0).i32(0).str()),
      EmfRec(11, Bytes().i32(2).i32(1).str()),  EmfRec(17, Bytes().u32(8).str()),
      EmfRec(21, Bytes().u32(3).str()),         EmfRec(24, Bytes().u32(0).str()),
      EmfRec(25, Bytes().u32(0xFFFFFF).str()),  EmfRec(33),
      EmfRec(34, Bytes().i32(-1).str()),        EmfRec(37, Bytes().u32(0x80000000).str()),
      EmfRec(48, Bytes().u32(0x8000000F).str()), EmfRec(70, Bytes().u32(4).raw("abcd").str()),
      EmfRec(75, Bytes().u32(0).u32(5).str()),
  };
  auto with = [&](std::vector<std::string> records, const std::vector<std::string>& more) {
    records.insert(records.end(), more.begin(), more.end());
    return records;
  };
  const std::string stretch = EmfBitmapRec(81, info, bits);
  std::string badOffset = stretch;
  // Byte 48 holds the header offset: 8 bytes of type and size, 16 of bounds and 24 of coordinates
  // precede it. Adding the 40-byte header size to 0x7FFFFFFF would overflow a signed 32-bit sum.
  badOffset.replace(48, 4, Bytes().u32(0x7FFFFFFF).str());
  std::string badSize = Emf({stretch});
  // The first record after the 88-byte file header has its size 4 bytes in. In 32-bit arithmetic
  // 88 + 0xFFFFFFF0 wraps to 72, so a bounds check on that sum would wrongly pass.
  badSize.replace(88 + 4, 4, Bytes().u32(0xFFFFFFF0).str());

  // In the short-bits case 5 bytes remain, but the second pixel takes bytes 3 to 5, so its last
  // byte is missing.
  const struct {
    const char* name;
    std::string emf;
    bool bitmap;
  } cases[] = {
      {"every set-up record and one stretch-DIB-bits", Emf(with(setup, {stretch})), true},
      {"set-DIB-bits-to-device", Emf({EmfBitmapRec(80, info, bits)}), true},
      {"palette indexes", Emf({EmfBitmapRec(81, InfoHeader(1, 1, 8, 0, 1).u16(13).u16(0).str(),
                                            Bytes().u32(0).str(), 1)}),
       true},
      {"two bitmaps", Emf({stretch, stretch}), false},
      {"bitmap then a line", Emf({stretch, EmfRec(54, Bytes().i32(5).i32(5).str())}), false},
      {"set-up only", Emf(setup), false},
      {"header offset outside the record", Emf({badOffset}), false},
      {"bits too short", Emf({EmfBitmapRec(81, info, bits.substr(0, 5))}), false},
      {"colour usage 7", Emf({EmfBitmapRec(81, info, bits, 7)}), false},
      {"record size past the end", badSize, false},
      {"not a metafile", PictureFixture("onebitmap.wmf"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = ExtractEnhancedMetafileBitmap(c.emf);
    ASSERT_EQ(b != nullptr, c.bitmap);
    if (!b) continue;
    // The case name selects the expectation, so renaming that entry means changing this text too.
    if (std::string(c.name) == "palette indexes") {
      // With usage 1 the colour table holds 16-bit palette indexes: pixel value 0 picks table
      // entry 0, which holds 13.
      EXPECT_EQ(b->Pixel(0, 0), 0xFF0000u);  // default palette entry 13
    } else {
      EXPECT_EQ(PixelsOf(*b), kSmallDib);
    }
  }
}

TEST(Metafiles, TruncatedAndMutatedMetafilesNeverReadOutOfBounds) {
  for (const char* name : {"onebitmap.wmf", "onebitmap.emf", "vector.wmf", "vector.emf"}) {
    SCOPED_TRACE(name);
    const std::string file = PictureFixture(name);
    // Results are ignored because a cut may still leave a readable bitmap, for instance when just
    // the end record is lost. A bad read shows up only as a crash or through a memory checker.
    for (std::size_t n = 0; n < file.size(); ++n) {
      const std::string cut = file.substr(0, n);
      (void)ExtractWindowsMetafileBitmap(cut);
      (void)ExtractEnhancedMetafileBitmap(cut);
    }
    // The fixed seed, renewed for each file, repeats the same changes on every run, so a failure
    // can be reproduced.
    std::mt19937 rng(777);
    int found = 0;
    for (int round = 0; round < 2000; ++round) {
      // Each round starts from the intact file, so changes do not pile up.
      std::string m = file;
      // The new value is drawn before the position, since the right side of an assignment is
      // evaluated first. It may equal the old byte, leaving the file as it was.
      m[rng() % m.size()] = static_cast<char>(rng());
      found += ExtractWindowsMetafileBitmap(m) != nullptr;
      found += ExtractEnhancedMetafileBitmap(m) != nullptr;
    }
    // Most single-byte changes leave the one-bitmap files readable.
    if (std::string(name).starts_with("onebitmap")) {
      EXPECT_GT(found, 0);
    } else {
      // No change tried here may make a bitmap appear in a drawing that has none.
      EXPECT_EQ(found, 0);
    }
  }
}

}  // namespace
}  // namespace pennaro
