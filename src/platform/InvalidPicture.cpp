#include <cstdlib>

#include "platform/Graphics.h"

namespace pennaro {

namespace {

// A white card with a grey frame and a red cross: plainly "no picture here" at any zoom.
std::unique_ptr<const TBitmap> MakeInvalidPicture() {
  constexpr int kSize = 32;
  constexpr int kMargin = 6;
  constexpr std::uint32_t kWhite = 0x00FFFFFF;
  constexpr std::uint32_t kGrey = 0x00808080;
  constexpr std::uint32_t kRed = 0x00E02020;
  auto b = std::make_unique<TBitmap>(kSize, kSize, kWhite);
  for (int i = 0; i < kSize; ++i) {
    b->SetPixel(i, 0, kGrey);
    b->SetPixel(i, kSize - 1, kGrey);
    b->SetPixel(0, i, kGrey);
    b->SetPixel(kSize - 1, i, kGrey);
  }
  // Both diagonals, three pixels wide, symmetric about the centre.
  for (int y = kMargin; y < kSize - kMargin; ++y)
    for (int x = kMargin; x < kSize - kMargin; ++x)
      if (std::abs(x - y) <= 1 || std::abs(x + y - (kSize - 1)) <= 1) b->SetPixel(x, y, kRed);
  return b;
}

}  // namespace

const TBitmap& InvalidPictureImage() {
  static const std::unique_ptr<const TBitmap> image = MakeInvalidPicture();
  return *image;
}

}  // namespace pennaro
