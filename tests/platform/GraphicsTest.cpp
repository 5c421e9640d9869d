/*
 * Exercises the five graphic kinds through their common interface, then the bitmap, the JPEG
 * header scan and the placeholder image on their own. The generic tests build a 3 by 2 sample of a
 * kind, flatten it to a string, change the original and compare strings, so one loop covers every
 * kind. The JPEG tests assemble their streams by hand and damage them in one place at a time,
 * since only the size is checked and no pixels are decoded.
 */
#include "platform/Graphics.h"

#include "PictureCodecs.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace pennaro {
namespace {

// Every sample is 3 by 2, which lets the clone test expect one size for all kinds. The width and
// height differ so that swapping them shows.
std::unique_ptr<TGraphic> MakeSample(TGraphicKind kind) {
  switch (kind) {
    case TGraphicKind::Bitmap: {
      auto b = std::make_unique<TBitmap>(3, 2, 0x00112233);
      b->SetPixel(2, 1, 0x00ABCDEF);
      return b;
    }
    case TGraphicKind::JPEGImage: {
      auto j = std::make_unique<TJPEGImage>();
      // SOI, SOF0 (height 2, width 3, one component), EOI.
      EXPECT_TRUE(j->LoadFromBytes(std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x02\x00\x03\x01\x01\x11\x00\xFF\xD9", 17)));
      return j;
    }
    case TGraphicKind::Metafile: {
      auto m = std::make_unique<TMetafile>();
      m->SetBytes("\x01\x00\x09\x00wmf-bytes", false);
      m->SetSize(3, 2);
      return m;
    }
    case TGraphicKind::Icon: {
      auto i = std::make_unique<TIcon>();
      // The explicit length keeps the zero bytes, which would otherwise end the string at its
      // first character.
      i->SetBytes(std::string("\x00\x00\x01\x00ico", 7));
      i->SetSize(3, 2);
      return i;
    }
    case TGraphicKind::PNGImage: {
      auto p = std::make_unique<TPNGImage>();
      // The pixels mix opaque, half-transparent and fully transparent values, so a copy that lost
      // its alpha would compare unequal.
      EXPECT_TRUE(p->LoadFromBytes(testing::EncodePNG(3, 2, {0xFF112233, 0x80445566, 0, 1, 2, 0xFFABCDEF})));
      return p;
    }
  }
  // Reached only for a value without a case; the callers take their kinds from kKinds, and each of
  // those has one.
  return nullptr;
}

// Everything a graphic holds, for comparing copies.
std::string Contents(const TGraphic& g) {
  // The kind and size lead the string, so graphics with equal data but different shapes still
  // differ. At most one of the casts below matches and appends the data.
  std::string s = std::to_string(int(g.Kind())) + ":" + std::to_string(g.Width()) + "x" +
                  std::to_string(g.Height()) + ":";
  if (auto* b = dynamic_cast<const TBitmap*>(&g))
    for (std::uint32_t p : b->Pixels()) s += std::to_string(p) + ",";
  if (auto* j = dynamic_cast<const TJPEGImage*>(&g)) s += j->Bytes();
  if (auto* m = dynamic_cast<const TMetafile*>(&g)) s += m->Bytes() + (m->Enhanced() ? "E" : "W");
  if (auto* i = dynamic_cast<const TIcon*>(&g)) s += i->Bytes();
  if (auto* p = dynamic_cast<const TPNGImage*>(&g))
    for (int y = 0; y < p->Height(); ++y)
      for (int x = 0; x < p->Width(); ++x) s += std::to_string(p->Pixel(x, y)) + ",";
  return s;
}

// Changes the original after copying.
void Change(TGraphic& g) {
  // Each branch must alter something that Contents() reports, or the clone test fails at its check
  // that the original changed. The JPEG is a progressive frame 7 wide and 9 high that stops right
  // after its frame header.
  if (auto* b = dynamic_cast<TBitmap*>(&g)) b->SetPixel(0, 0, 0x00FF0000);
  if (auto* j = dynamic_cast<TJPEGImage*>(&g))
    j->LoadFromBytes(std::string("\xFF\xD8\xFF\xC2\x00\x0B\x08\x00\x09\x00\x07\x01\x01\x11\x00", 15));
  if (auto* m = dynamic_cast<TMetafile*>(&g)) {
    m->SetBytes("other", true);
    m->SetSize(5, 5);
  }
  if (auto* i = dynamic_cast<TIcon*>(&g)) {
    i->SetBytes("other");
    i->SetSize(16, 16);
  }
  if (auto* p = dynamic_cast<TPNGImage*>(&g)) p->LoadFromBytes(testing::EncodePNG(1, 1, {0xFF000000}));
}

// A kind added here also needs a branch in MakeSample(), Contents() and Change().
constexpr TGraphicKind kKinds[] = {TGraphicKind::Bitmap, TGraphicKind::JPEGImage,
                                   TGraphicKind::Metafile, TGraphicKind::Icon, TGraphicKind::PNGImage};

TEST(Graphics, CloneIsADeepCopyOfEveryKind) {
  for (TGraphicKind kind : kKinds) {
    SCOPED_TRACE(int(kind));
    std::unique_ptr<TGraphic> original = MakeSample(kind);
    ASSERT_EQ(original->Kind(), kind);
    EXPECT_FALSE(original->Empty());
    EXPECT_EQ(original->Width(), 3);
    EXPECT_EQ(original->Height(), 2);

    std::unique_ptr<TGraphic> empty = original->CreateEmptyOfSameKind();
    EXPECT_EQ(empty->Kind(), kind);
    EXPECT_TRUE(empty->Empty());

    const std::string before = Contents(*original);
    std::unique_ptr<TGraphic> copy = original->Clone();
    EXPECT_EQ(Contents(*copy), before);
    // Changing the original after the copy was taken is what exposes a shared buffer; comparing
    // the two beforehand would pass either way.
    Change(*original);
    EXPECT_NE(Contents(*original), before);
    EXPECT_EQ(Contents(*copy), before) << "the copy shares nothing with the original";

    copy->Assign(*copy);  // self-assignment keeps the contents
    EXPECT_EQ(Contents(*copy), before);
    empty->Assign(*original);
    EXPECT_EQ(Contents(*empty), Contents(*original));
  }
}

TEST(Graphics, AssignAcrossKindsThrows) {
  for (TGraphicKind target : kKinds) {
    for (TGraphicKind source : kKinds) {
      if (target == source) continue;
      std::unique_ptr<TGraphic> t = MakeSample(target);
      const std::string before = Contents(*t);
      // Covers all 20 ordered pairs of different kinds. The throw must come before the target is
      // touched, as its contents are compared afterwards.
      EXPECT_THROW(t->Assign(*MakeSample(source)), std::invalid_argument)
          << int(source) << " into " << int(target);
      EXPECT_EQ(Contents(*t), before);
    }
  }
}

TEST(Graphics, BitmapSizeAndPixels) {
  TBitmap b(4, 3, 0x00010203);
  EXPECT_EQ(b.Pixels().size(), 12u);
  EXPECT_EQ(b.Pixel(3, 2), 0x00010203u);
  // Writes through the row pointer: row 1, column 2 is the pixel read back as Pixel(2, 1).
  b.ScanLine(1)[2] = 7;
  EXPECT_EQ(b.Pixel(2, 1), 7u);
  // Resizing refills the whole bitmap, so neither the 7 nor the old fill colour survives.
  b.SetSize(2, 2, 0);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Pixels(), std::vector<std::uint32_t>(4, 0));
  // One bad dimension empties both: -1 by 5 becomes 0 by 0, not 0 by 5.
  for (auto [w, h] : {std::pair{-1, 5}, {5, 0}, {0, 0}, {3, -2}}) {
    TBitmap e(w, h);
    EXPECT_TRUE(e.Empty());
    EXPECT_EQ(e.Width(), 0);
    EXPECT_EQ(e.Height(), 0);
    EXPECT_TRUE(e.Pixels().empty());
  }
}

// A small JPEG stream of our own: SOI, APP0, DQT, DHT whose body looks like a size, the frame
// header, SOS and EOI.
std::string HandMadeJPEG(unsigned char sofMarker, unsigned height, unsigned width) {
  std::string s("\xFF\xD8", 2);
  s += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  s += std::string("\xFF\xDB\x00\x05\x00\x01\x02", 7);
  // Read as a frame header, this body would give 99 by 99 (0x0063 twice), so a scan that takes
  // 0xC4 for a frame marker reports the wrong size.
  s += std::string("\xFF\xFF\xC4\x00\x09\x08\x00\x63\x00\x63\x01\x01", 12);  // a fill byte before DHT
  // Height precedes width, both high byte first: 480 by 640 is stored as 01 E0 02 80. The length
  // 0x11 counts itself, the precision, the size, the component count and three components of 3
  // bytes: 2 + 1 + 4 + 1 + 9 = 17.
  s += std::string("\xFF", 1) + char(sofMarker) + std::string("\x00\x11\x08", 3) + char(height >> 8) +
       char(height & 0xFF) + char(width >> 8) + char(width & 0xFF) +
       std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  // The scan data contains FF 00, a stuffed data byte and not a marker, which a search for later
  // markers has to step over.
  s += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x12\x34\xFF\x00\x56", 15);
  s += std::string("\xFF\xD9", 2);
  return s;
}

TEST(Graphics, JPEGSizeFromTheFrameHeader) {
  // 0xC4, 0xC8 and 0xCC lie in the same range but are not frame headers; a rejection case below
  // covers them.
  for (unsigned char sof : {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC9, 0xCA, 0xCF}) {
    TJPEGImage j;
    const std::string bytes = HandMadeJPEG(sof, 480, 640);
    EXPECT_TRUE(j.LoadFromBytes(bytes)) << std::hex << int(sof);
    EXPECT_EQ(j.Width(), 640);
    EXPECT_EQ(j.Height(), 480);
    EXPECT_EQ(j.Bytes(), bytes) << "bytes are kept unchanged";
  }
  TJPEGImage big;
  EXPECT_TRUE(big.LoadFromBytes(HandMadeJPEG(0xC0, 65535, 65535)));
  EXPECT_EQ(big.Width(), 65535);
  EXPECT_EQ(big.Height(), 65535);
}

TEST(Graphics, JPEGWithoutAFrameHeaderIsRejected) {
  std::string noSOF = HandMadeJPEG(0xC0, 2, 3);
  noSOF[noSOF.find("\xFF\xC0")] = 0;  // no longer a marker: the segment chain breaks there
  // A complete frame header follows the scan header here, but it comes too late to count.
  std::string sosFirst("\xFF\xD8\xFF\xDA\x00\x02\xFF\xC0\x00\x0B\x08\x00\x02\x00\x03\x01\x01\x11\x00", 19);
  // Segment lengths include their own two bytes, so 1 is impossible, and a frame header of length
  // 5 ends before its width.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"no SOI", HandMadeJPEG(0xC0, 2, 3).substr(2)},
      {"not JPEG", "GIF89a........"},
      {"broken chain", noSOF},
      {"scan before frame", sosFirst},
      {"only DHT, JPG and DAC", std::string("\xFF\xD8\xFF\xC4\x00\x09\x08\x00\x63\x00\x63\x01\x01"
                                            "\xFF\xC8\x00\x09\x08\x00\x63\x00\x63\x01\x01"
                                            "\xFF\xCC\x00\x09\x08\x00\x63\x00\x63\x01\x01\xFF\xD9", 37)},
      {"segment length below 2", std::string("\xFF\xD8\xFF\xE0\x00\x01\xFF\xC0\x00\x0B\x08\x00\x02\x00\x03\x01", 16)},
      {"frame header too short", std::string("\xFF\xD8\xFF\xC0\x00\x05\x08\x00\x02\x00\xFF\xD9", 12)},
      {"zero width", HandMadeJPEG(0xC0, 2, 0)},
      {"zero height, no DNL", HandMadeJPEG(0xC0, 0, 3)},
  };
  for (const auto& [name, bytes] : cases) {
    TJPEGImage j;
    // Starts from a loaded picture, so a failed load has to clear the old size and bytes as well.
    ASSERT_TRUE(j.LoadFromBytes(HandMadeJPEG(0xC0, 5, 5)));
    EXPECT_FALSE(j.LoadFromBytes(bytes)) << name;
    EXPECT_TRUE(j.Empty()) << name;
    EXPECT_TRUE(j.Bytes().empty()) << name;
  }
}

TEST(Graphics, JPEGTruncatedAnywhere) {
  const std::string full = HandMadeJPEG(0xC0, 300, 200);
  // The scan header starts where the frame header ends, at offset 58. A prefix of 57 bytes already
  // holds the size but is still refused, because the frame segment must be complete; from 58 on,
  // missing scan data does not matter.
  const std::size_t frameEnd = full.find("\xFF\xDA");
  for (std::size_t n = 0; n <= full.size(); ++n) {
    TJPEGImage j;
    bool ok = j.LoadFromBytes(full.substr(0, n));
    EXPECT_EQ(ok, n >= frameEnd) << "prefix of " << n << " bytes";
    if (ok) {
      EXPECT_EQ(j.Width(), 200);
      EXPECT_EQ(j.Height(), 300);
    }
  }
}

TEST(Graphics, JPEGHeightFromDNL) {
  std::string s = HandMadeJPEG(0xC0, 0, 64);
  // Inserted before the two bytes of EOI, after the scan data. The frame header gives height 0,
  // and this segment supplies 0x0030, which is 48.
  s.insert(s.size() - 2, std::string("\xFF\xDC\x00\x04\x00\x30", 6));
  TJPEGImage j;
  EXPECT_TRUE(j.LoadFromBytes(s));
  EXPECT_EQ(j.Width(), 64);
  EXPECT_EQ(j.Height(), 48);
}

TEST(Graphics, InvalidPictureImage) {
  const TBitmap& image = InvalidPictureImage();
  EXPECT_EQ(&image, &InvalidPictureImage()) << "built once";
  ASSERT_EQ(image.Width(), 32);
  ASSERT_EQ(image.Height(), 32);
  // Three sample points stand for the three colours: a corner for the frame, the left side for the
  // background and the centre for the cross.
  const std::uint32_t frame = image.Pixel(0, 0);
  const std::uint32_t background = image.Pixel(3, 16);
  const std::uint32_t cross = image.Pixel(16, 16);
  EXPECT_NE(frame, background);
  EXPECT_NE(cross, background);
  EXPECT_NE(cross, frame);
  // Only the top and right edges are checked; the symmetry loop below carries the result to the
  // other two.
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(image.Pixel(i, 0), frame);
    EXPECT_EQ(image.Pixel(31, i), frame);
  }
  // The arms run along the diagonals, where x equals y or x + y is 31, as in 23 + 8.
  EXPECT_EQ(image.Pixel(8, 8), cross);
  EXPECT_EQ(image.Pixel(23, 8), cross);
  EXPECT_EQ(image.Pixel(8, 23), cross);
  EXPECT_EQ(image.Pixel(16, 8), background);
  for (int y = 0; y < 32; ++y)  // symmetric both ways
    for (int x = 0; x < 32; ++x) {
      EXPECT_EQ(image.Pixel(x, y), image.Pixel(31 - x, y));
      EXPECT_EQ(image.Pixel(x, y), image.Pixel(x, 31 - y));
    }

  std::unique_ptr<TGraphic> copy = image.Clone();  // what a picture item without a graphic gets
  ASSERT_EQ(copy->Kind(), TGraphicKind::Bitmap);
  EXPECT_EQ(static_cast<const TBitmap&>(*copy).Pixels(), image.Pixels());
  // The image is one shared object, so painting on a clone must leave it alone, or later users
  // would get the altered picture.
  static_cast<TBitmap&>(*copy).SetPixel(16, 16, 0);
  EXPECT_EQ(image.Pixel(16, 16), cross);
}

}  // namespace
}  // namespace pennaro
