#pragma once
// Decoders for the Windows bitmap formats pictures arrive in: device-independent bitmaps (with
// or without the 14-byte file header) and device-dependent bitmaps given as raw bits. Each
// returns a 32-bit TBitmap, or none when the data is malformed, truncated or of a kind not
// decoded here (JPEG or PNG compression). No read goes past the data given, and no
// allocation is larger than what the data itself can fill.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Graphics.h"

namespace pennaro {

// How the colour table of a DIB is to be read: RGB entries, or 16-bit indexes into the logical
// palette in use (here the 20-colour default palette).
enum class TDIBColorUsage : std::uint32_t { RGBColors = 0, PaletteIndexes = 1 };

// A DIB given as two parts: the info header followed by its masks and colour table, and the
// pixel bits. Understands the 12-byte core header and the 40-byte header and its longer
// versions; 1, 4, 8, 16, 24 and 32 bits per pixel; bit-field masks; 8- and 4-bit run-length
// compression; bottom-up and top-down rows.
std::unique_ptr<TBitmap> DecodeDIB(std::string_view info, std::string_view bits,
                                   TDIBColorUsage usage = TDIBColorUsage::RGBColors);

// A packed DIB: info header, masks and colour table, then the bits right after them.
std::unique_ptr<TBitmap> DecodePackedDIB(std::string_view dib,
                                         TDIBColorUsage usage = TDIBColorUsage::RGBColors);

// A bitmap file: "BM", the 14-byte file header, then a packed DIB. The header's data offset is
// used when it points inside the data at or after the colour table; otherwise (0 included, as
// pictures built in memory carry it) the bits follow the colour table.
std::unique_ptr<TBitmap> DecodeBitmapFile(std::string_view file);

// A device-dependent bitmap: rows top-down, each padded to a multiple of 16 bits. The depth is
// planes x bits per pixel and must come to 1 (0 black, 1 white), 4 (the 16 standard colours),
// 8 (the default palette), 16 (5-5-5), 24 or 32 (blue, green, red order).
std::unique_ptr<TBitmap> DecodeDDB(int width, int height, int planes, int bitsPerPixel,
                                   std::string_view bits);

}  // namespace pennaro
