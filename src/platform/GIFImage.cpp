// GIF decoding through giflib's low-level reading calls: only the records up to the first
// image are read (an animation's other frames are never decoded), and the picture goes into
// the same straight-alpha pixels as a PNG.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/Graphics.h"

namespace pennaro {

namespace {

struct GIFSource {
  std::string_view bytes;
  std::size_t next = 0;
};

int ReadGIFBytes(GifFileType* gif, GifByteType* into, int wanted) {
  auto& source = *static_cast<GIFSource*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(wanted, 0)), source.bytes.size() - source.next);
  std::memcpy(into, source.bytes.data() + source.next, n);
  source.next += n;
  return static_cast<int>(n);
}

// Closes giflib's reading state on every path.
struct GIFReadGuard {
  GifFileType* gif;
  ~GIFReadGuard() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

// The transparent colour index of a graphic control extension, or NO_TRANSPARENT_COLOR.
int TransparentIndex(const GifByteType* extension) {
  GraphicsControlBlock control;
  if (extension[0] < 4 || DGifExtensionToGCB(extension[0], extension + 1, &control) != GIF_OK)
    return NO_TRANSPARENT_COLOR;
  return control.TransparentColor;
}

}  // namespace

bool TPNGImage::LoadGIFFromBytes(std::string_view bytes) {
  width_ = height_ = 0;
  pixels_.clear();
  GIFSource source{bytes};
  int error = 0;
  GIFReadGuard guard{DGifOpen(&source, ReadGIFBytes, &error)};
  GifFileType* gif = guard.gif;
  if (!gif) return false;
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) != GIF_OK || record == TERMINATE_RECORD_TYPE) return false;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(gif, &code, &extension) != GIF_OK) return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && extension) transparent = TransparentIndex(extension);
      while (extension)
        if (DGifGetExtensionNext(gif, &extension) != GIF_OK) return false;
      continue;
    }
    if (record == IMAGE_DESC_RECORD_TYPE) break;
  }
  if (DGifGetImageDesc(gif) != GIF_OK) return false;
  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colors || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) return false;
  // The first frame on the logical screen, which it may overrun; the rest of the screen stays
  // transparent. The size is checked before anything is allocated for it.
  const std::int64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
  const std::int64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
  if (width * height > MaxPixels) return false;
  std::vector<std::uint32_t> decoded(static_cast<std::size_t>(width * height), 0);
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  auto writeRow = [&](int row) {
    std::uint32_t* out = decoded.data() + static_cast<std::size_t>(frame.Top + row) * width + frame.Left;
    for (int x = 0; x < frame.Width; ++x) {
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparent || index >= colors->ColorCount) continue;  // stays transparent
      const GifColorType& c = colors->Colors[index];
      out[x] = 0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
    }
  };
  if (frame.Interlace) {
    // Rows 0, 8, 16, ...; then 4, 12, ...; then 2, 6, ...; then 1, 3, ...
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) {
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) return false;
        writeRow(row);
      }
  } else {
    for (int row = 0; row < frame.Height; ++row) {
      if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) return false;
      writeRow(row);
    }
  }
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  pixels_ = std::move(decoded);
  return true;
}

}  // namespace pennaro
