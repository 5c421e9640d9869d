#pragma once
// Loads a picture file by its extension, for pictures that documents link to rather than embed.
#include <memory>
#include <string>

#include "platform/Graphics.h"

namespace pennaro {

// ".jpg" and ".jpeg" (any case) give a JPEG image that keeps the file's bytes; ".bmp" a decoded
// bitmap. Any other extension, a file that is missing or not a regular file, or data that does not
// load gives none.
std::unique_ptr<TGraphic> LoadPictureFile(const std::string& fileName);

}  // namespace pennaro
