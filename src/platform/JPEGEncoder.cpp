#include "platform/JPEGEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace pennaro {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the
// encoder with the message kept.
struct JPEGErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JPEGErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void OutputMessage(j_common_ptr) {}  // warnings are not printed

// The encode itself, free of objects with destructors so that the long jump skips none. Returns
// false with errors.message set on failure; *buffer (malloc'd by libjpeg) is freed by the caller.
bool Compress(const TBitmap& bitmap, JPEGErrorManager& errors, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.output_message = OutputMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
  // Pixels 0x00RRGGBB are the bytes B, G, R, unused in memory.
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);  // YCbCr, baseline Huffman coding
  jpeg_set_quality(&cinfo, JPEGQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(bitmap.ScanLine(static_cast<int>(cinfo.next_scanline))));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::string EncodeJPEG(const TBitmap& bitmap) {
  if (bitmap.Empty()) throw EInvalidGraphic("Cannot encode an empty bitmap as JPEG");
  JPEGErrorManager errors{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = Compress(bitmap, errors, &buffer, &size);
  std::string bytes;
  if (ok && buffer != nullptr) bytes.assign(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  if (!ok) throw EInvalidGraphic(std::string("JPEG encoding failed: ") + errors.message);
  return bytes;
}

}  // namespace pennaro
