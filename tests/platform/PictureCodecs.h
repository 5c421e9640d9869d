#pragma once
// Test-side codecs: PNG bytes made with libpng from a table of pixels, and JPEG files decoded
// back into a bitmap, to check what the engine reads and writes.
#include <png.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace pennaro::testing {

// PNG file bytes of width x height pixels 0xAARRGGBB, top row first; with alpha false the
// alpha bytes are dropped (an RGB file).
inline std::string EncodePNG(int width, int height, const std::vector<std::uint32_t>& argb, bool alpha = true) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t p : argb) {
    bytes.push_back(std::uint8_t(p));
    bytes.push_back(std::uint8_t(p >> 8));
    bytes.push_back(std::uint8_t(p >> 16));
    if (alpha) bytes.push_back(std::uint8_t(p >> 24));
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bytes.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

struct DecodedJPEG {
  std::unique_ptr<TBitmap> bitmap;  // none when the bytes do not decode
  bool progressive = false;
  int components = 0;
};

namespace detail {
struct JPEGTestErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};
inline void JPEGTestErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JPEGTestErrors*>(cinfo->err)->jump, 1); }
inline bool DecodeJPEGInto(const std::string& bytes, std::vector<std::uint8_t>& rgb, int& w, int& h,
                           bool& progressive, int& components) {
  jpeg_decompress_struct cinfo;
  JPEGTestErrors errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JPEGTestErrorExit;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  w = static_cast<int>(cinfo.output_width);
  h = static_cast<int>(cinfo.output_height);
  progressive = cinfo.progressive_mode;
  components = cinfo.num_components;
  rgb.resize(std::size_t(w) * std::size_t(h) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + std::size_t(cinfo.output_scanline) * std::size_t(w) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}
}  // namespace detail

inline DecodedJPEG DecodeJPEG(const std::string& bytes) {
  DecodedJPEG result;
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (!detail::DecodeJPEGInto(bytes, rgb, w, h, result.progressive, result.components)) return result;
  result.bitmap = std::make_unique<TBitmap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = rgb.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
      result.bitmap->SetPixel(x, y, std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
    }
  return result;
}

// Bytes as lower-case hex digits, as RTF carries picture data.
inline std::string HexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// Whether two 0x00RRGGBB colours are within tolerance per channel (JPEG is lossy).
inline bool NearColor(std::uint32_t a, std::uint32_t b, int tolerance = 6) {
  for (int shift : {0, 8, 16}) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

}  // namespace pennaro::testing
