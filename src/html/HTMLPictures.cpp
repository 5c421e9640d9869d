#include "html/HTMLPictures.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DVStyle.h"
#include "html/HTMLOutput.h"
#include "html/HTMLSaveContext.h"
#include "html/HTMLText.h"
#include "html/HTMLWriter.h"
#include "platform/Graphics.h"
#include "platform/JPEGEncoder.h"
#include "platform/MetafileDrawing.h"

namespace pennaro {

namespace {

// The number of a file name "base part" + digits + "." + anything; 0 for any other name.
int PictureNumberOf(std::string_view name, std::string_view stem) {
  if (name.substr(0, stem.size()) != stem) return 0;
  name.remove_prefix(stem.size());
  long long number = 0;
  std::size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && number < INT_MAX)
    number = number * 10 + (name[digits++] - '0');
  if (digits == 0 || digits >= name.size() || name[digits] != '.' || number >= INT_MAX) return 0;
  return static_cast<int>(number);
}

// The highest picture number of the files in base's folder ("DIR/" or "DIR/prefix").
int HighestPictureNumber(const std::string& base) {
  const std::size_t slash = base.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : base.substr(0, slash + 1);
  const std::string_view stem = std::string_view(base).substr(slash == std::string::npos ? 0 : slash + 1);
  int highest = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    highest = std::max(highest, PictureNumberOf(it->path().filename().native(), stem));
  return highest;  // a folder that cannot be listed: the exclusive create still skips every taken name
}

}  // namespace

int THTMLPictureNumbering::Last(const std::string& base) {
  const auto it = last_.find(base);
  if (it != last_.end()) return it->second;
  return last_[base] = HighestPictureNumber(base);
}

void THTMLPictureNumbering::Taken(const std::string& base, int number) {
  int& last = last_[base];
  if (number > last) last = number;
  ++filesWritten_;
}

namespace {

std::string SystemError(const std::string& what, const std::string& fileName) {
  return what + " \"" + fileName + "\": " + std::strerror(errno);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

struct ImageFile {
  std::string FileName;
  FileDescriptor File;
};

// The base of picture file names: ImagesPrefix when it is an absolute path, else Path followed
// by it.
std::string ImageFileBase(const THTMLSaveContext& context) {
  if (!context.ImagesPrefix.empty() && context.ImagesPrefix.front() == '/') return context.ImagesPrefix;
  return context.Path + context.ImagesPrefix;
}

// The next free number: the image counter goes up until a name can be created. The file is made
// exclusively (O_EXCL), so an existing file, or one another import makes at the same moment, is
// never overwritten: its number is skipped.
ImageFile GetNextImageFileName(THTMLSaveContext& context, std::string_view extension) {
  const std::string base = ImageFileBase(context);
  THTMLPictureNumbering* numbering = context.Pictures.Numbering;
  int number = context.ImageCounter;
  if (numbering) number = std::max(number, numbering->Last(base));
  for (;;) {
    if (number == INT_MAX) throw std::runtime_error("No picture file number is left for \"" + base + "\"");
    ++number;
    std::string fileName = base + std::to_string(number) + std::string(extension);
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      context.ImageCounter = number;
      if (numbering) numbering->Taken(base, number);
      return ImageFile{std::move(fileName), FileDescriptor(fd)};
    }
    if (errno != EEXIST) throw std::runtime_error(SystemError("Cannot create the picture file", fileName));
  }
}

void WriteAll(ImageFile& file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.File.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(SystemError("Cannot write the picture file", file.FileName));
    done += static_cast<std::size_t>(n);
  }
  if (::close(file.File.Release()) != 0) throw std::runtime_error(SystemError("Cannot write the picture file", file.FileName));
}

// 0x00BBGGRR colour (system colours resolved, clNone white) as a bitmap pixel 0x00RRGGBB.
std::uint32_t BackgroundPixel(TColor color) {
  const TColor rgb = ColorToRGB(color == clNone ? clWhite : color);
  return std::uint32_t(GetRValue(rgb)) << 16 | std::uint32_t(GetGValue(rgb)) << 8 | GetBValue(rgb);
}

// The pixel size a rectangle is drawn at. It holds no detail, so one larger than a JPEG may be
// (65 500 pixels a side) or than 16 million pixels (64 MB, 4 000 x 4 000) is drawn smaller in
// the same proportions: a size read from the file (\picw of a metafile) must not decide how
// much memory a save takes.
std::pair<int, int> DrawnRectangleSize(int width, int height) {
  constexpr double kMaxSide = 65500;
  constexpr double kMaxPixels = 16'000'000;
  if (width <= 0 || height <= 0) return {width, height};  // no rectangle at all
  const double w = width, h = height;
  double scale = std::min({1.0, kMaxSide / w, kMaxSide / h});
  if (w * h * scale * scale > kMaxPixels) scale = std::sqrt(kMaxPixels / (w * h));
  if (scale >= 1.0) return {width, height};
  // A hair above the product, so that a side scaled to the limit exactly is not one short.
  const auto side = [scale](double v) { return std::max(1, static_cast<int>(std::floor(v * scale + 1e-6))); };
  return {side(w), side(h)};
}

// The picture as a JPEG file, for every kind but JPEG images (whose bytes are the file).
std::string EncodedJPEG(const TGraphic& picture, TColor backgroundColor) {
  switch (picture.Kind()) {
    case TGraphicKind::Bitmap: return EncodeJPEG(static_cast<const TBitmap&>(picture));
    case TGraphicKind::PNGImage: return EncodeJPEG(*static_cast<const TPNGImage&>(picture).ToBitmap(backgroundColor));
    case TGraphicKind::JPEGImage:
    case TGraphicKind::Metafile:
    case TGraphicKind::Icon: break;
  }
  // Drawn on a rectangle of the background colour: a metafile's drawing when it has one, the
  // rectangle alone for icons and metafiles that draw nothing.
  const auto [width, height] = DrawnRectangleSize(picture.Width(), picture.Height());
  TBitmap canvas(width, height, BackgroundPixel(backgroundColor));
  if (picture.Kind() == TGraphicKind::Metafile && !DrawMetafile(static_cast<const TMetafile&>(picture), canvas))
    canvas.SetSize(width, height, BackgroundPixel(backgroundColor));
  return EncodeJPEG(canvas);
}

bool HasPixels(const TGraphic& picture) {
  if (picture.Empty()) return false;
  if (picture.Kind() == TGraphicKind::JPEGImage) return !static_cast<const TJPEGImage&>(picture).Bytes().empty();
  return true;
}

std::string FileNamePart(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Location of a written file for src: the picture URL and the file name, or the directory part
// of ImagesPrefix and the file name.
std::string PictureLocation(const THTMLSaveContext& context, const std::string& fileName) {
  const std::string name = FileNamePart(fileName);
  if (!context.Pictures.URL.empty()) {
    std::string url = context.Pictures.URL;
    if (url.back() == '/') url.pop_back();
    return url + "/" + name;
  }
  std::string directory = DirectoryOfFileName(context.ImagesPrefix);
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory + name;
}

std::string_view AlignmentAttribute(TDVVAlign align) {
  switch (align) {
    case TDVVAlign::dvvaMiddle: return " align=middle";
    case TDVVAlign::dvvaAbsTop: return " align=abstop";
    case TDVVAlign::dvvaAbsBottom: return " align=absbottom";
    case TDVVAlign::dvvaAbsMiddle: return " align=absmiddle";
    case TDVVAlign::dvvaBaseline: break;
  }
  return {};
}

// The attribute list: its parts joined by spaces between one leading and one trailing space;
// a single space when there is none.
std::string AttributeList(THTMLSaveContext& context, const TDVGraphicItemInfo& item) {
  std::string list;
  auto add = [&list](const std::string& part) { list += part + " "; };
  if ((item.ImageWidth > 0 || item.ImageHeight > 0) && !item.NoHTMLImageSize) {
    const int width = item.ImageWidth > 0 ? item.ImageWidth : item.Image->Width();
    const int height = item.ImageHeight > 0 ? item.ImageHeight : item.Image->Height();
    add("width=" + std::to_string(width) + " height=" + std::to_string(height));
  }
  const CodePage cp = context.Style.GetStyleCodePage(-1);
  std::string scratch;
  if (!item.Alt.empty()) add("alt=\"" + EscapeHTMLAttribute(context.DocumentText(item.Alt, cp, scratch)) + "\"");
  if (item.Spacing() > 0) {
    const std::string spacing = std::to_string(item.Spacing());
    add("hspace=" + spacing + " vspace=" + spacing);
  }
  if (!item.Hint().empty()) add(HTMLTitleAttribute(context.DocumentText(item.Hint(), cp, scratch)));
  return " " + list;
}

}  // namespace

namespace {

std::string WritePictureFile(THTMLSaveContext& context, const TGraphic& picture, TColor backgroundColor) {
  if (!HasPixels(picture)) return {};
  // Encoded before a name is taken: a picture that fails leaves no file and no number behind.
  // JPEG images are written from their own bytes, uncopied.
  std::string encoded;
  if (picture.Kind() != TGraphicKind::JPEGImage) encoded = EncodedJPEG(picture, backgroundColor);
  const std::string& bytes =
      picture.Kind() == TGraphicKind::JPEGImage ? static_cast<const TJPEGImage&>(picture).Bytes() : encoded;
  ImageFile file = GetNextImageFileName(context, ".jpg");
  try {
    WriteAll(file, bytes);
  } catch (...) {
    ::unlink(file.FileName.c_str());  // made by us a moment ago: no half picture stays
    throw;
  }
  if (context.Pictures.WrittenFiles) context.Pictures.WrittenFiles->push_back(file.FileName);
  return PictureLocation(context, file.FileName);
}

}  // namespace

std::string SavePictureFile(THTMLSaveContext& context, const TGraphic& picture, TColor backgroundColor) {
  try {
    return WritePictureFile(context, picture, backgroundColor);
  } catch (const std::exception& e) {
    // The save only fails; the run says which file and why.
    if (context.Pictures.Numbering) context.Pictures.Numbering->SetProblem(e.what());
    throw;
  }
}

void SavePictureItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                           std::string_view /*text*/, bool /*useCss*/) {
  const auto& item = dynamic_cast<const TDVGraphicItemInfo&>(document.GetItem(itemNo));
  if (!item.Image) return;
  std::string location = SavePictureFile(context, *item.Image, context.BackgroundColor);
  if (location.empty()) return;
  for (char& c : location)
    if (c == '\\') c = '/';
  // A picture URL is outside input: its src is escaped as a whole.
  if (!context.Pictures.URL.empty()) location = EscapeHTMLAttribute(location);
  context.Out.WriteStr("<img" + std::string(AlignmentAttribute(item.VAlign)) + AttributeList(context, item) +
                       "src=\"" + location + "\">");
}

}  // namespace pennaro
