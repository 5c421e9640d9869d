#pragma once
// The picture classes items own: a graphic base with its pixel size, and bitmap, JPEG image,
// metafile and icon. Decoders and encoders live beside them in their own files.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Colors.h"

namespace pennaro {

enum class TGraphicKind { Bitmap, JPEGImage, Metafile, Icon, PNGImage };

// Raised when picture data cannot be made into a graphic ("Invalid metafile" and the like).
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TGraphic {
 public:
  virtual ~TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  virtual TGraphicKind Kind() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  // An empty graphic of the same kind; then Assign copies this one into it. Together they make
  // the deep copy the document uses.
  virtual std::unique_ptr<TGraphic> CreateEmptyOfSameKind() const = 0;
  // Copies source into this graphic. Throws std::invalid_argument when the kinds differ.
  virtual void Assign(const TGraphic& source) = 0;
  std::unique_ptr<TGraphic> Clone() const;

 protected:
  TGraphic() = default;
};

// 32-bit bitmap; pixels are 0x00RRGGBB (alpha byte unused), rows top-down.
class TBitmap final : public TGraphic {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, std::uint32_t fill = 0x00FFFFFF);

  TGraphicKind Kind() const override { return TGraphicKind::Bitmap; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::unique_ptr<TGraphic> CreateEmptyOfSameKind() const override;
  void Assign(const TGraphic& source) override;

  void SetSize(int width, int height, std::uint32_t fill = 0x00FFFFFF);
  std::uint32_t Pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
  void SetPixel(int x, int y, std::uint32_t rgb) { pixels_[std::size_t(y) * width_ + x] = rgb; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
  std::uint32_t* ScanLine(int y) { return pixels_.data() + std::size_t(y) * width_; }
  const std::uint32_t* ScanLine(int y) const { return pixels_.data() + std::size_t(y) * width_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// A JPEG image keeps its file bytes unchanged; its size is read from the frame header.
class TJPEGImage final : public TGraphic {
 public:
  TJPEGImage() = default;
  TGraphicKind Kind() const override { return TGraphicKind::JPEGImage; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::unique_ptr<TGraphic> CreateEmptyOfSameKind() const override;
  void Assign(const TGraphic& source) override;

  // Keeps bytes and reads the size from the first frame header (SOF0..SOF15, not DHT, JPG or
  // DAC; a height of 0 is taken from the DNL segment). False, and an empty image without bytes,
  // when there is no SOI, no complete frame header before the first scan, or a zero size.
  bool LoadFromBytes(std::string bytes);
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int width_ = 0;
  int height_ = 0;
};

// A Windows (WMF) or enhanced (EMF) metafile kept as its bytes, with the pixel size it is shown at.
class TMetafile final : public TGraphic {
 public:
  TMetafile() = default;
  TGraphicKind Kind() const override { return TGraphicKind::Metafile; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::unique_ptr<TGraphic> CreateEmptyOfSameKind() const override;
  void Assign(const TGraphic& source) override;

  void SetBytes(std::string bytes, bool enhanced) { bytes_ = std::move(bytes); enhanced_ = enhanced; }
  void SetSize(int width, int height) { width_ = width; height_ = height; }
  const std::string& Bytes() const { return bytes_; }
  bool Enhanced() const { return enhanced_; }

 private:
  std::string bytes_;
  bool enhanced_ = true;
  int width_ = 0;
  int height_ = 0;
};

// An icon kept as its .ico bytes with its pixel size.
class TIcon final : public TGraphic {
 public:
  TIcon() = default;
  TGraphicKind Kind() const override { return TGraphicKind::Icon; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::unique_ptr<TGraphic> CreateEmptyOfSameKind() const override;
  void Assign(const TGraphic& source) override;

  void SetBytes(std::string bytes) { bytes_ = std::move(bytes); }
  void SetSize(int width, int height) { width_ = width; height_ = height; }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int width_ = 0;
  int height_ = 0;
};

// A PNG picture, decoded on load into 32-bit pixels 0xAARRGGBB (rows top-down, alpha straight).
// GIF pictures are decoded into the same form: what both need is pixels with transparency, blended
// over the page colour when written.
class TPNGImage final : public TGraphic {
 public:
  // Decoding refuses pictures of more pixels than this (160 MB of pixels), before anything is
  // allocated for them (GIF pictures too).
  static constexpr std::int64_t MaxPixels = 40'000'000;

  TPNGImage() = default;
  TGraphicKind Kind() const override { return TGraphicKind::PNGImage; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::unique_ptr<TGraphic> CreateEmptyOfSameKind() const override;
  void Assign(const TGraphic& source) override;

  // Decodes PNG file bytes (every bit depth and colour type, palettes and tRNS transparency).
  // False, and an empty image, when the data is not a PNG, is damaged or has more than MaxPixels.
  bool LoadFromBytes(std::string_view bytes);
  // Decodes the first frame of GIF file bytes: its transparent colour as alpha 0, as is the part
  // of the logical screen the frame does not cover. False, and an empty image, when the data is
  // not a GIF, is damaged or has more than MaxPixels.
  bool LoadGIFFromBytes(std::string_view bytes);
  std::uint32_t Pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

  // The picture over a background: each pixel blended by its alpha over the background colour
  // (an explicit colour or a system colour; clNone counts as white).
  std::unique_ptr<TBitmap> ToBitmap(TColor backgroundColor) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// The picture shown for a picture that cannot be had: a 32 x 32 bitmap of our own design.
const TBitmap& InvalidPictureImage();

}  // namespace pennaro
