/*
 * Copies pictures of the same kind, finds a JPEG's pixel size without decoding it, and flattens
 * pixels with transparency onto a background colour. A copy runs from Clone through the virtual
 * CreateEmptyOfSameKind to the virtual Assign, so the base class needs no knowledge of the derived
 * ones. JPEG loading walks the marker segments first and keeps the bytes once a usable size is
 * found. Flattening turns 0xAARRGGBB pixels into the 0x00RRGGBB form that TBitmap holds.
 */
#include "platform/Graphics.h"

#include <stdexcept>

namespace pennaro {

namespace {

// Casting the pointer gives null on a mismatch, where casting the reference would throw
// std::bad_cast; callers are promised std::invalid_argument. The result refers to source itself,
// so nothing is copied here.
template <class T>
const T& SameKind(const TGraphic& source, const char* kindName) {
  const auto* s = dynamic_cast<const T*>(&source);
  if (s == nullptr) throw std::invalid_argument(std::string("cannot assign a different graphic to a ") + kindName);
  return *s;
}

int NonNegative(int v) { return v < 0 ? 0 : v; }

}  // namespace

std::unique_ptr<TGraphic> TGraphic::Clone() const {
  std::unique_ptr<TGraphic> copy = CreateEmptyOfSameKind();
  copy->Assign(*this);
  return copy;
}

// --- TBitmap -----------------------------------------------------------------------------------

TBitmap::TBitmap(int width, int height, std::uint32_t fill) { SetSize(width, height, fill); }

std::unique_ptr<TGraphic> TBitmap::CreateEmptyOfSameKind() const { return std::make_unique<TBitmap>(); }

void TBitmap::Assign(const TGraphic& source) {
  const TBitmap& s = SameKind<TBitmap>(source, "bitmap");
  if (&s == this) return;
  width_ = s.width_;
  height_ = s.height_;
  pixels_ = s.pixels_;
}

// Old content is discarded, not scaled or cropped. Negative sizes count as 0, and one zero side
// makes both zero: SetSize(5, 0) gives 0 x 0, so the size and the pixel count agree.
void TBitmap::SetSize(int width, int height, std::uint32_t fill) {
  width = NonNegative(width);
  height = NonNegative(height);
  if (width == 0 || height == 0) width = height = 0;
  pixels_.assign(std::size_t(width) * std::size_t(height), fill);
  width_ = width;
  height_ = height;
}

// --- TJPEGImage --------------------------------------------------------------------------------

std::unique_ptr<TGraphic> TJPEGImage::CreateEmptyOfSameKind() const {
  return std::make_unique<TJPEGImage>();
}

void TJPEGImage::Assign(const TGraphic& source) {
  const TJPEGImage& s = SameKind<TJPEGImage>(source, "JPEG image");
  if (&s == this) return;
  bytes_ = s.bytes_;
  width_ = s.width_;
  height_ = s.height_;
}

namespace {

// The cast to unsigned char stops bytes from 0x80 up being sign-extended where char is signed.
// Neither reader checks the index, so callers must.
unsigned Byte(const std::string& b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
// JPEG stores numbers high byte first: 01 E0 reads as 480.
unsigned Word(const std::string& b, std::size_t i) { return (Byte(b, i) << 8) | Byte(b, i + 1); }

// Frame headers: SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameMarker(unsigned m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Number of lines from a DNL segment (FF DC, length 4) after the first scan, for frames whose
// header leaves the height 0; 0 when there is none.
int LinesFromDNL(const std::string& b, std::size_t from) {
  // Goes byte by byte because compressed scan data carries no length to skip by. The bound leaves
  // room for the six bytes read: marker, length and line count.
  for (std::size_t i = from; i + 5 < b.size(); ++i)
    if (Byte(b, i) == 0xFF && Byte(b, i + 1) == 0xDC && Word(b, i + 2) == 4) return int(Word(b, i + 4));
  return 0;
}

// Walks the marker segments up to the first frame header. Every read is checked against the end.
bool ReadJPEGSize(const std::string& b, int& width, int& height) {
  const std::size_t n = b.size();
  if (n < 4 || Byte(b, 0) != 0xFF || Byte(b, 1) != 0xD8) return false;
  std::size_t i = 2;
  while (i < n) {
    if (Byte(b, i) != 0xFF) return false;  // segments must follow each other
    while (i < n && Byte(b, i) == 0xFF) ++i;  // fill bytes
    if (i >= n) return false;
    unsigned marker = Byte(b, i++);
    // These markers stand alone, so reading a length after them would take the next marker's bytes
    // for one.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA || marker == 0x00) return false;  // end or scan first
    if (i + 2 > n) return false;
    std::size_t length = Word(b, i);
    // The length counts its own two bytes, so less than 2 is malformed. With i at the length
    // field, adding the length lands on the next marker: a length of 16 at 4 leads to 20.
    if (length < 2 || i + length > n) return false;
    if (IsFrameMarker(marker)) {
      // Lf(2) P(1) Y(2) X(2) Nf(1)
      if (length < 8) return false;
      // Offsets count from the length field: two bytes of length and one of precision come before
      // the height.
      height = int(Word(b, i + 3));
      width = int(Word(b, i + 5));
      if (height == 0) height = LinesFromDNL(b, i + length);
      return width > 0 && height > 0;
    }
    i += length;
  }
  return false;
}

}  // namespace

// Replaces the old picture in either case: a failed load clears it as well. The size goes into
// locals first, because bytes is moved from afterwards.
bool TJPEGImage::LoadFromBytes(std::string bytes) {
  int width = 0, height = 0;
  if (!ReadJPEGSize(bytes, width, height)) {
    bytes_.clear();
    width_ = height_ = 0;
    return false;
  }
  bytes_ = std::move(bytes);
  width_ = width;
  height_ = height;
  return true;
}

// --- TMetafile, TIcon --------------------------------------------------------------------------

std::unique_ptr<TGraphic> TMetafile::CreateEmptyOfSameKind() const { return std::make_unique<TMetafile>(); }

void TMetafile::Assign(const TGraphic& source) {
  const TMetafile& s = SameKind<TMetafile>(source, "metafile");
  if (&s == this) return;
  bytes_ = s.bytes_;
  // The flag must travel with the bytes, since drawing and bitmap extraction choose the format's
  // reader by it.
  enhanced_ = s.enhanced_;
  width_ = s.width_;
  height_ = s.height_;
}

std::unique_ptr<TGraphic> TIcon::CreateEmptyOfSameKind() const { return std::make_unique<TIcon>(); }

void TIcon::Assign(const TGraphic& source) {
  const TIcon& s = SameKind<TIcon>(source, "icon");
  if (&s == this) return;
  bytes_ = s.bytes_;
  width_ = s.width_;
  height_ = s.height_;
}

// --- TPNGImage (decoding in PNGImage.cpp) ---------------------------------------------------

std::unique_ptr<TGraphic> TPNGImage::CreateEmptyOfSameKind() const { return std::make_unique<TPNGImage>(); }

void TPNGImage::Assign(const TGraphic& source) {
  const TPNGImage& s = SameKind<TPNGImage>(source, "PNG image");
  if (&s == this) return;
  width_ = s.width_;
  height_ = s.height_;
  pixels_ = s.pixels_;
}

std::unique_ptr<TBitmap> TPNGImage::ToBitmap(TColor backgroundColor) const {
  const TColor bg = ColorToRGB(backgroundColor == clNone ? clWhite : backgroundColor);
  const std::uint32_t bgR = GetRValue(bg), bgG = GetGValue(bg), bgB = GetBValue(bg);
  auto bitmap = std::make_unique<TBitmap>(width_, height_);
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* in = pixels_.data() + std::size_t(y) * width_;
    std::uint32_t* out = bitmap->ScanLine(y);
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t p = in[x];
      const std::uint32_t a = p >> 24;
      // Opaque pixels skip the blend, which would give the same colour, but their alpha must still
      // be masked off.
      if (a == 255) {
        out[x] = p & 0x00FFFFFF;
        continue;
      }
      // Rounded a * c + (255 - a) * background, over 255.
      auto mix = [a](std::uint32_t c, std::uint32_t b) { return (a * c + (255 - a) * b + 127) / 255; };
      // With a = 128, colour 200 over background 100 gives (25600 + 12700 + 127) / 255 = 150. A
      // result is at most 255, so no channel spills into its neighbour when shifted.
      out[x] = mix((p >> 16) & 0xFF, bgR) << 16 | mix((p >> 8) & 0xFF, bgG) << 8 | mix(p & 0xFF, bgB);
    }
  }
  return bitmap;
}

}  // namespace pennaro
