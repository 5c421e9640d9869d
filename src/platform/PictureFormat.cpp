/*
 * Recognises picture data by its leading bytes and decodes the raster kinds. PictureFormatOfBytes
 * tries the fixed signatures first, then the DIB and metafile headers, which have to be judged
 * field by field. DecodeRasterPicture takes the format as given and does not test it again, so a
 * caller passes on the answer for the same bytes.
 */
#include "platform/PictureFormat.h"

#include <cstdint>

#include "platform/DIB.h"
#include "platform/Metafiles.h"

namespace pennaro {

namespace {

// Little-endian, and the caller makes sure that i + 1 lies inside d. The casts to unsigned char
// keep a byte such as 0x80 from being sign-extended over the high bits.
std::uint32_t U16(std::string_view d, std::size_t i) {
  return static_cast<unsigned char>(d[i]) | static_cast<std::uint32_t>(static_cast<unsigned char>(d[i + 1])) << 8;
}
std::uint32_t U32(std::string_view d, std::size_t i) { return U16(d, i) | U16(d, i + 2) << 16; }

bool IsDIBBitCount(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The core header (12 bytes) and the info header and its longer versions, with one plane.
bool IsDIBHeader(std::string_view b) {
  // 16 bytes reach just past the last field read below, the bit count at offsets 14 and 15.
  if (b.size() < 16) return false;
  const std::uint32_t size = U32(b, 0);
  // The core header has 16-bit width and height, so its planes and bit count come four bytes
  // earlier than in the longer headers.
  if (size == 12) return U16(b, 8) == 1 && IsDIBBitCount(U16(b, 10));
  if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124) return false;
  // A compressed DIB may also carry JPEG or PNG data (bit count 0).
  const std::uint32_t bits = U16(b, 14);
  return U16(b, 12) == 1 && (IsDIBBitCount(bits) || bits == 0);
}

}  // namespace

TPictureFormat PictureFormatOfBytes(std::string_view b) {
  if (b.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return TPictureFormat::PNG;
  if (b.starts_with("\xFF\xD8\xFF")) return TPictureFormat::JPEG;
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return TPictureFormat::GIF;
  // The offset is held to the length because substr throws when it starts past the end; a bare
  // "BM" leaves an empty view, which IsDIBHeader refuses.
  if (b.starts_with("BM") && IsDIBHeader(b.substr(14 <= b.size() ? 14 : b.size()))) return TPictureFormat::BitmapFile;
  if (IsDIBHeader(b)) return TPictureFormat::PackedDIB;
  if (IsEnhancedMetafileHeader(b)) return TPictureFormat::EMF;
  if (IsWindowsMetafileHeader(b)) return TPictureFormat::WMF;
  return TPictureFormat::Unknown;
}

std::unique_ptr<TGraphic> DecodeRasterPicture(TPictureFormat format, std::string_view bytes) {
  switch (format) {
    case TPictureFormat::PNG:
    case TPictureFormat::GIF: {
      auto image = std::make_unique<TPNGImage>();
      const bool loaded = format == TPictureFormat::PNG ? image->LoadFromBytes(bytes) : image->LoadGIFFromBytes(bytes);
      if (!loaded) return nullptr;
      return image;
    }
    case TPictureFormat::JPEG: {
      auto jpeg = std::make_unique<TJPEGImage>();
      if (!jpeg->LoadFromBytes(std::string(bytes))) return nullptr;
      return jpeg;
    }
    case TPictureFormat::BitmapFile: return DecodeBitmapFile(bytes);
    default: return nullptr;
  }
}

}  // namespace pennaro
