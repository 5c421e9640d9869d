// Picture formats by their signature.
#include "platform/PictureFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "PictureData.h"

namespace pennaro {
namespace {

using testing::PictureFixture;

TEST(PictureFormat, BySignature) {
  struct Case {
    const char* name;
    std::string bytes;
    TPictureFormat format;
  };
  const std::string bmp = PictureFixture("rgb24.bmp");
  const Case cases[] = {
      {"PNG", PictureFixture("tiny.png"), TPictureFormat::PNG},
      {"JPEG", PictureFixture("tiny.jpg"), TPictureFormat::JPEG},
      {"GIF89a", PictureFixture("tiny.gif"), TPictureFormat::GIF},
      {"GIF87a", "GIF87a\x01\x00", TPictureFormat::GIF},
      {"bitmap file", bmp, TPictureFormat::BitmapFile},
      {"packed DIB", bmp.substr(14), TPictureFormat::PackedDIB},
      {"enhanced metafile", PictureFixture("vector.emf"), TPictureFormat::EMF},
      {"Windows metafile", PictureFixture("vector.wmf"), TPictureFormat::WMF},
      {"placeable Windows metafile",
       std::string("\xD7\xCD\xC6\x9A", 4) + std::string(18, '\0') + PictureFixture("vector.wmf"), TPictureFormat::WMF},
      {"empty", "", TPictureFormat::Unknown},
      {"a PNG signature cut short", "\x89PNG\r\n", TPictureFormat::Unknown},
      {"JPEG start of image without a marker after it", "\xFF\xD8\x00", TPictureFormat::Unknown},
      {"BM and no DIB header", "BM" + std::string(40, '\0'), TPictureFormat::Unknown},
      {"a DIB header of two planes", bmp.substr(14, 12) + "\x02" + bmp.substr(27), TPictureFormat::Unknown},
      {"text", "GIF89 is a format", TPictureFormat::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureFormatOfBytes(c.bytes), c.format) << c.name;
}

}  // namespace
}  // namespace pennaro
