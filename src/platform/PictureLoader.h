#pragma once
// Loads a picture file that a document links to rather than embeds.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Graphics.h"

namespace pennaro {

// The largest picture file read: a bitmap of the pixel cap at 32 bits a pixel, with room for its
// headers. A larger file is refused by its size, before a byte of it is read.
inline constexpr std::int64_t kMaxPictureFileBytes = 4 * TPNGImage::MaxPixels + 65536;

// Only files named ".jpg", ".jpeg", ".png", ".gif" or ".bmp" (any case) are read, and their
// bytes say what they hold: JPEG data gives a JPEG image that keeps the file's bytes, PNG and GIF
// data (the first frame) a decoded image, a bitmap file a decoded bitmap. Any other name, a file
// that is missing, not a regular file or larger than kMaxPictureFileBytes, or data that is none of
// these or does not load gives none.
std::unique_ptr<TGraphic> LoadPictureFile(const std::string& fileName);

// Whether fileName names an existing file that lies in folder or a folder below it, both with
// their symbolic links and "." and ".." resolved: a link cannot lead out of the tree, however it
// is spelt.
bool IsInFolderTree(const std::string& fileName, const std::string& folder);

}  // namespace pennaro
