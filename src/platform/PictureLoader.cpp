#include "platform/PictureLoader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/DIB.h"

namespace pennaro {

namespace {

enum class PictureType { None, JPEG, Bitmap };

PictureType TypeByExtension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return PictureType::None;
  const std::size_t slash = fileName.rfind('/');
  if (slash != std::string::npos && slash > dot) return PictureType::None;
  std::string ext = fileName.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == "jpg" || ext == "jpeg") return PictureType::JPEG;
  if (ext == "bmp") return PictureType::Bitmap;
  return PictureType::None;
}

// The whole file; false when it is not a regular file (a FIFO or a device would block or never
// end) or cannot be read.
bool ReadRegularFile(const std::string& fileName, std::string& bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::unique_ptr<TGraphic> LoadPictureFile(const std::string& fileName) {
  const PictureType type = TypeByExtension(fileName);
  if (type == PictureType::None) return nullptr;
  std::string bytes;
  if (!ReadRegularFile(fileName, bytes)) return nullptr;
  if (type == PictureType::JPEG) {
    auto jpeg = std::make_unique<TJPEGImage>();
    if (!jpeg->LoadFromBytes(std::move(bytes))) return nullptr;
    return jpeg;
  }
  return DecodeBitmapFile(bytes);
}

}  // namespace pennaro
