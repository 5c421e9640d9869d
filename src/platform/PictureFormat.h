#pragma once
// What picture data is, by its own signature rather than by the label it arrives with: RTF
// writers put GIF or JPEG data under \pngblip, and a linked ".jpg" may be a PNG.
#include <memory>
#include <string_view>

#include "platform/Graphics.h"

namespace pennaro {

enum class TPictureFormat { Unknown, PNG, JPEG, GIF, BitmapFile, PackedDIB, EMF, WMF };

// The format the first bytes show: the PNG signature, a JPEG start of image, "GIF87a" or
// "GIF89a", "BM" followed by a DIB header, a DIB header alone (a known header size, one plane and
// a bit count a DIB can have), an enhanced metafile header record, or a Windows metafile header
// (placeable or standard). Unknown for anything else.
TPictureFormat PictureFormatOfBytes(std::string_view bytes);

// The raster picture the bytes hold in that format: PNG and GIF (its first frame) as a decoded
// PNG image, JPEG as a JPEG image that keeps the bytes, a bitmap file as a decoded bitmap. None for
// the other formats and for data that does not decode; a damaged bitmap file may also raise
// EInvalidGraphic.
std::unique_ptr<TGraphic> DecodeRasterPicture(TPictureFormat format, std::string_view bytes);

}  // namespace pennaro
