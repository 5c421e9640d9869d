#pragma once
// JPEG encoding of bitmaps for picture files: baseline, colour (YCbCr), quality 90.
#include <string>

#include "platform/Graphics.h"

namespace pennaro {

inline constexpr int JPEGQuality = 90;

// The JPEG file bytes of the bitmap. Throws EInvalidGraphic for an empty bitmap or when the
// encoder fails.
std::string EncodeJPEG(const TBitmap& bitmap);

}  // namespace pennaro
