#pragma once
// What picture data is, by its own signature rather than by the label it arrives with: RTF
// writers put GIF or JPEG data under \pngblip, and a linked ".jpg" may be a PNG.
#include <string_view>

namespace pennaro {

enum class TPictureFormat { Unknown, PNG, JPEG, GIF, BitmapFile, PackedDIB, EMF, WMF };

// The format the first bytes show: the PNG signature, a JPEG start of image, "GIF87a" or
// "GIF89a", "BM" followed by a DIB header, a DIB header alone (a known header size, one plane and
// a bit count a DIB can have), an enhanced metafile header record, or a Windows metafile header
// (placeable or standard). Unknown for anything else.
TPictureFormat PictureFormatOfBytes(std::string_view bytes);

}  // namespace pennaro
