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
  // B, G, R, A in memory is 0xAARRGGBB in a little-endian 32-bit word.
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> decoded(static_cast<std::size_t>(pixels));
  if (!png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) return false;
  static_assert(sizeof(std::uint32_t) == 4);
  width_ = static_cast<int>(image.width);
  height_ = static_cast<int>(image.height);
  pixels_ = std::move(decoded);
  return true;
}

}  // namespace pennaro
