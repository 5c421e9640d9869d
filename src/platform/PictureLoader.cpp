#include "platform/PictureLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/DIB.h"
#include "platform/PictureFormat.h"

namespace pennaro {

namespace {

// Whether the name ends in an extension of the raster pictures a document may link to (any case):
// only such files are read, whatever their bytes then turn out to be.
bool HasPictureExtension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return false;
  const std::size_t slash = fileName.rfind('/');
  if (slash != std::string::npos && slash > dot) return false;
  std::string ext = fileName.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == "jpg" || ext == "jpeg" || ext == "bmp" || ext == "png" || ext == "gif";
}

// The whole file; false when it is not a regular file (a FIFO or a device would block or never
// end), is larger than kMaxPictureFileBytes or cannot be read. The size is that of the file
// opened, checked before reading.
bool ReadRegularFile(const std::string& fileName, std::string& bytes) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxPictureFileBytes;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        ok = false;
      else if (n == 0)
        bytes.resize(done);  // the file shrank: what it had
      else
        done += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::unique_ptr<TGraphic> LoadPictureFile(const std::string& fileName) {
  if (!HasPictureExtension(fileName)) return nullptr;
  std::string bytes;
  if (!ReadRegularFile(fileName, bytes)) return nullptr;
  // The bytes decide how the file is decoded: a linked ".jpg" is often a PNG, or the reverse.
  return DecodeRasterPicture(PictureFormatOfBytes(bytes), bytes);
}

bool IsInFolderTree(const std::string& fileName, const std::string& folder) {
  if (fileName.empty() || folder.empty()) return false;
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::canonical(fileName, ec);
  if (ec) return false;
  const std::filesystem::path tree = std::filesystem::canonical(folder, ec);
  if (ec) return false;
  // Component by component: "/doc" does not hold "/doc2/x.jpg".
  const auto [treeEnd, fileAt] = std::mismatch(tree.begin(), tree.end(), file.begin(), file.end());
  return treeEnd == tree.end() && fileAt != file.end();
}

}  // namespace pennaro
