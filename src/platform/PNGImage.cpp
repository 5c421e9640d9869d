// PNG decoding through libpng's simplified reading interface: it reads every colour type and
// bit depth into one 8-bit BGRA layout and reports failures as results, not as long jumps.
#include <png.h>

#include <cstring>

#include "platform/Graphics.h"

namespace pennaro {

namespace {

// Frees libpng's reading state on every path.
struct PNGReadGuard {
  png_image& image;
  ~PNGReadGuard() { png_image_free(&image); }
};

std::uint32_t BigEndian32(std::string_view b, std::size_t i) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(b[i + k]);
  return v;
}

// Whether a chunk before the image data says how the colour values are encoded (gamma, sRGB or
// an ICC profile).
bool DeclaresColourEncoding(std::string_view b) {
  for (std::size_t i = 8; i + 8 <= b.size();) {
    const std::uint32_t length = BigEndian32(b, i);
    const std::string_view type = b.substr(i + 4, 4);
    if (type == "IDAT" || type == "IEND") return false;
    if (type == "gAMA" || type == "sRGB" || type == "iCCP") return true;
    if (length > b.size()) return false;
    i += 12 + std::size_t{length};
  }
  return false;
}

}  // namespace

bool TPNGImage::LoadFromBytes(std::string_view bytes) {
  width_ = height_ = 0;
  pixels_.clear();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  PNGReadGuard guard{image};
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  // The header's size is checked before anything is allocated for it.
  const std::int64_t pixels = std::int64_t{image.width} * std::int64_t{image.height};
  if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFF || image.height > 0x7FFFFFFF ||
      pixels > MaxPixels)
    return false;
  std::vector<std::uint32_t> decoded;
  if ((image.format & PNG_FORMAT_FLAG_LINEAR) != 0 && !DeclaresColourEncoding(bytes)) {
    // 16-bit data that says nothing of its encoding: libpng would take it as linear light and
    // brighten it on the way to 8 bits. Read as it is (libpng then changes nothing but
    // premultiplies the alpha), and keep the high byte of each colour as stored. The 8 bytes of
    // a pixel are read into the room of two, and each becomes its 4 in place.
    image.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
    decoded.resize(static_cast<std::size_t>(pixels) * 2);
    if (!png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) return false;
    auto* raw = reinterpret_cast<unsigned char*>(decoded.data());
    for (std::size_t i = 0; i < static_cast<std::size_t>(pixels); ++i) {
      std::uint16_t p[4];
      std::memcpy(p, raw + 8 * i, sizeof p);
      const std::uint32_t a = p[3];
      auto stored = [a](std::uint32_t c) -> std::uint32_t {
        if (a == 0) return 0;
        const std::uint32_t v = (c * 65535 + a / 2) / a;
        return (v > 65535 ? 65535 : v) >> 8;
      };
      const std::uint32_t argb = (a >> 8) << 24 | stored(p[0]) << 16 | stored(p[1]) << 8 | stored(p[2]);
      std::memcpy(raw + 4 * i, &argb, sizeof argb);
    }
    decoded.resize(static_cast<std::size_t>(pixels));
    decoded.shrink_to_fit();
  } else {
    // B, G, R, A in memory is 0xAARRGGBB in a little-endian 32-bit word.
    image.format = PNG_FORMAT_BGRA;
    decoded.resize(static_cast<std::size_t>(pixels));
    if (!png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) return false;
  }
  static_assert(sizeof(std::uint32_t) == 4);
  width_ = static_cast<int>(image.width);
  height_ = static_cast<int>(image.height);
  pixels_ = std::move(decoded);
  return true;
}

}  // namespace pennaro
