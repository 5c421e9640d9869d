#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzEntries.h"
#include "platform/DIB.h"
#include "platform/Graphics.h"
#include "platform/MetafileDrawing.h"
#include "platform/Metafiles.h"

namespace pennaro::fuzz {
namespace {

std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Reads a little-endian 16-bit value and moves past it; 0 when the data has run out.
int TakeWord(std::string_view& bytes) {
  if (bytes.size() < 2) return 0;
  const int v = static_cast<std::uint8_t>(bytes[0]) | (static_cast<std::uint8_t>(bytes[1]) << 8);
  bytes.remove_prefix(2);
  return v;
}

}  // namespace

// The first byte picks the form: a bitmap file, a packed DIB, or info and bits given apart (the
// second byte tells where the bits start), each with either colour usage.
int FuzzDIB(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t form = data[0];
  std::string_view rest = Bytes(data + 1, size - 1);
  const TDIBColorUsage usage = (form & 4) ? TDIBColorUsage::PaletteIndexes : TDIBColorUsage::RGBColors;
  std::unique_ptr<TBitmap> bitmap;
  switch (form & 3) {
    case 0: bitmap = DecodeBitmapFile(rest); break;
    case 1: bitmap = DecodePackedDIB(rest, usage); break;
    default: {
      if (rest.empty()) return 0;
      const std::size_t split = std::min<std::size_t>(static_cast<std::uint8_t>(rest[0]), rest.size() - 1);
      rest.remove_prefix(1);
      bitmap = DecodeDIB(rest.substr(0, split), rest.substr(split), usage);
    }
  }
  return bitmap ? 1 : 0;
}

// Width, height, planes and bits per pixel as four 16-bit words, then the bits.
int FuzzDDB(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = Bytes(data, size);
  const int width = TakeWord(rest);
  const int height = TakeWord(rest);
  const int planes = TakeWord(rest) & 0xFF;
  const int bitsPerPixel = TakeWord(rest) & 0xFF;
  return DecodeDDB(width, height, planes, bitsPerPixel, rest) ? 1 : 0;
}

// Both loads the reader uses, then the bitmap taken out of either format.
int FuzzMetafile(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  int made = 0;
  try {
    TMetafile windows;
    LoadWindowsMetafile(windows, bytes, 100, 100);
    made = 1;
  } catch (const EInvalidGraphic&) {
  }
  try {
    TMetafile file;
    LoadMetafile(file, bytes, 96);
    if (ExtractMetafileBitmap(file)) made = 1;
  } catch (const EInvalidGraphic&) {
  }
  if (ExtractEnhancedMetafileBitmap(bytes)) made = 1;
  if (ExtractWindowsMetafileBitmap(bytes)) made = 1;
  return made;
}

// The metafile drawn as the writer draws it, onto a bitmap of its size (at most 128 x 128, so
// that each run is quick): enhanced metafiles and placeable ones sized as a file is, others 64 x 48.
int FuzzMetafileDrawing(const std::uint8_t* data, std::size_t size) {
  TMetafile metafile;
  try {
    LoadMetafile(metafile, std::string(reinterpret_cast<const char*>(data), size), 96);
  } catch (const EInvalidGraphic&) {
    try {
      LoadWindowsMetafile(metafile, std::string(reinterpret_cast<const char*>(data), size), 64, 48);
    } catch (const EInvalidGraphic&) {
      return 0;
    }
  }
  TBitmap target(std::clamp(metafile.Width(), 1, 128), std::clamp(metafile.Height(), 1, 128));
  return DrawMetafile(metafile, target, 4'000'000) ? 1 : 0;
}

int FuzzJPEGHeader(const std::uint8_t* data, std::size_t size) {
  TJPEGImage image;
  return image.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size)) ? 1 : 0;
}

int FuzzPNG(const std::uint8_t* data, std::size_t size) {
  TPNGImage image;
  if (!image.LoadFromBytes(Bytes(data, size))) return 0;
  // Blending reads every pixel: a size that disagrees with the pixels shows here.
  const std::unique_ptr<TBitmap> flat = image.ToBitmap(clNone);
  return flat && flat->Width() == image.Width() && flat->Height() == image.Height() ? 1 : 0;
}

}  // namespace pennaro::fuzz
