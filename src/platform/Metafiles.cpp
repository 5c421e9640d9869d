/*
 * Recognises Windows and enhanced metafiles by their headers, works out their pixel size when
 * loading, and pulls out the picture of a metafile that merely wraps one bitmap. Loading checks
 * the header before it touches the target, and throws EInvalidGraphic if it is not valid.
 * Extraction walks the records in order, passes over those that just set state, and hands bitmap
 * records to the DIB decoders. Any other record, a broken one or a second bitmap ends the walk
 * with no result, so a returned bitmap is the sole drawing found.
 */
#include "platform/Metafiles.h"

#include <cstdint>
#include <cstdlib>

#include "platform/DIB.h"
#include "platform/metafile/RecordTypes.h"

namespace pennaro {

namespace {

using namespace metafile;

// These readers take little-endian values and check no bounds; each caller compares sizes first.
std::uint32_t U8(std::string_view d, std::size_t i) { return static_cast<unsigned char>(d[i]); }
std::uint32_t U16(std::string_view d, std::size_t i) { return U8(d, i) | (U8(d, i + 1) << 8); }
std::uint32_t U32(std::string_view d, std::size_t i) { return U16(d, i) | (U16(d, i + 2) << 16); }
// Going through int16_t keeps the sign: FF FF reads as -1, not 65535.
std::int32_t I16(std::string_view d, std::size_t i) { return static_cast<std::int16_t>(U16(d, i)); }
std::int32_t I32(std::string_view d, std::size_t i) { return static_cast<std::int32_t>(U32(d, i)); }

constexpr std::size_t kPlaceableSize = 22;
// Equal to the 9 words that the header itself must state as its size.
constexpr std::size_t kStandardHeaderSize = 18;
constexpr std::size_t kEmfHeaderMin = 88;

bool IsPlaceable(std::string_view b) { return b.size() >= kPlaceableSize && U32(b, 0) == kPlaceableKey; }

// a x b / c rounded to the nearest integer, 0 for c = 0 and never negative.
int MulDivSize(std::int64_t a, std::int64_t b, std::int64_t c) {
  // An inverted or empty box gives a difference of 0 or less and so a size of 0.
  if (c <= 0 || a <= 0) return 0;
  // Adding half the divisor rounds to nearest: 1000 hundredths of a millimetre at 96 pixels per
  // inch give (96000 + 1270) / 2540 = 38.
  const std::int64_t r = (a * b + c / 2) / c;
  return r > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(r);
}

[[noreturn]] void InvalidMetafile() { throw EInvalidGraphic("Invalid metafile"); }

// Rejects other values before the cast, which relies on the enumerators being 0 and 1.
bool ColorUsage(std::uint32_t value, TDIBColorUsage& usage) {
  if (value > 1) return false;
  usage = static_cast<TDIBColorUsage>(value);
  return true;
}

// Collects the single bitmap of a record walk.
class BitmapCollector {
 public:
  // False when the walk must stop: a second bitmap, or one that cannot be decoded.
  bool Take(std::unique_ptr<TBitmap> bitmap) {
    // A second bitmap drops the first one too, since neither alone would be the whole picture.
    if (bitmap_ != nullptr || bitmap == nullptr) {
      bitmap_.reset();
      return false;
    }
    bitmap_ = std::move(bitmap);
    return true;
  }
  // Returns null so that a walk can drop its find and leave in one statement.
  std::unique_ptr<TBitmap> Fail() {
    bitmap_.reset();
    return nullptr;
  }
  // Null when the walk met no bitmap record.
  std::unique_ptr<TBitmap> Result() { return std::move(bitmap_); }

 private:
  std::unique_ptr<TBitmap> bitmap_;
};

}  // namespace

bool IsStandardMetafileHeader(std::string_view b) {
  if (b.size() < kStandardHeaderSize) return false;
  const std::uint32_t type = U16(b, 0), headerWords = U16(b, 2), version = U16(b, 4);
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

bool IsWindowsMetafileHeader(std::string_view b) {
  // A placeable header is an extra in front, so the standard header must still follow it.
  if (IsPlaceable(b)) return IsStandardMetafileHeader(b.substr(kPlaceableSize));
  return IsStandardMetafileHeader(b);
}

bool IsEnhancedMetafileHeader(std::string_view b) {
  // The size test comes first, so the reads up to offset 43 stay inside the data.
  return b.size() >= kEmfHeaderMin && U32(b, 0) == EMR_HEADER && U32(b, 4) >= kEmfHeaderMin &&
         U32(b, 40) == kEmfSignature;
}

// Takes the size from the caller, so a file without a placeable header is accepted here, unlike in
// LoadMetafile.
void LoadWindowsMetafile(TMetafile& target, std::string bytes, int width, int height) {
  if (!IsWindowsMetafileHeader(bytes)) InvalidMetafile();
  target.SetBytes(std::move(bytes), false);
  target.SetSize(width < 0 ? 0 : width, height < 0 ? 0 : height);
}

// Needs a header that tells the picture's size: enhanced or placeable. A plain Windows metafile is
// refused.
void LoadMetafile(TMetafile& target, std::string bytes, int pixelsPerInch) {
  int width = 0, height = 0;
  bool enhanced = false;
  if (IsEnhancedMetafileHeader(bytes)) {
    enhanced = true;
    // rclFrame: left, top, right, bottom in hundredths of a millimetre.
    width = MulDivSize(std::int64_t{I32(bytes, 32)} - I32(bytes, 24), pixelsPerInch, 2540);
    // There are 2540 hundredths of a millimetre to the inch, so a frame 5080 high at 96 pixels per
    // inch is 192 pixels. Widening before the subtraction keeps extreme coordinates from
    // overflowing.
    height = MulDivSize(std::int64_t{I32(bytes, 36)} - I32(bytes, 28), pixelsPerInch, 2540);
  } else if (IsPlaceable(bytes) && IsWindowsMetafileHeader(bytes)) {
    // Bounding box in logical units, Inch units to the inch.
    const std::int64_t inch = U16(bytes, 14);
    // A box 2880 units wide at 1440 to the inch is 192 pixels at 96 pixels per inch. An inch of 0
    // gives size 0 instead of a division by zero.
    width = MulDivSize(std::int64_t{I16(bytes, 10)} - I16(bytes, 6), pixelsPerInch, inch);
    height = MulDivSize(std::int64_t{I16(bytes, 12)} - I16(bytes, 8), pixelsPerInch, inch);
  } else {
    InvalidMetafile();
  }
  // The bytes are moved away here, so the header fields must have been read by now.
  target.SetBytes(std::move(bytes), enhanced);
  target.SetSize(width, height);
}

std::unique_ptr<TBitmap> ExtractEnhancedMetafileBitmap(std::string_view emf) {
  if (!IsEnhancedMetafileHeader(emf)) return nullptr;
  BitmapCollector found;
  std::size_t pos = 0;
  // pos never passes the end, because each size is checked against what is left; the unsigned
  // subtraction cannot wrap.
  while (emf.size() - pos >= 8) {
    const std::uint32_t type = U32(emf, pos);
    const std::uint32_t size = U32(emf, pos + 4);
    // The minimum of 8 also guarantees progress: a size of 0 would loop for ever.
    if (size < 8 || size > emf.size() - pos) return found.Fail();
    const std::string_view rec = emf.substr(pos, size);
    switch (type) {
      case EMR_HEADER:
      case EMR_SETWINDOWEXTEX:
      case EMR_SETWINDOWORGEX:
      case EMR_SETVIEWPORTEXTEX:
      case EMR_EOF:
      case EMR_SETMAPMODE:
      case EMR_SETSTRETCHBLTMODE:
      case EMR_SETTEXTCOLOR:
      case EMR_SETBKCOLOR:
      case EMR_SAVEDC:
      case EMR_RESTOREDC:
      case EMR_SELECTOBJECT:
      case EMR_SELECTPALETTE:
      case EMR_GDICOMMENT:
      case EMR_EXTSELECTCLIPRGN:
        break;
      case EMR_SETDIBITSTODEVICE:
      case EMR_STRETCHDIBITS: {
        // Both carry offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc and iUsageSrc at 48..67.
        const std::size_t minimum = type == EMR_STRETCHDIBITS ? 80 : 76;
        TDIBColorUsage usage{};
        // The fixed part must be present before the offsets in it are read.
        if (rec.size() < minimum || !ColorUsage(U32(rec, 64), usage)) return found.Fail();
        const std::size_t offBmi = U32(rec, 48), cbBmi = U32(rec, 52);
        const std::size_t offBits = U32(rec, 56), cbBits = U32(rec, 60);
        // Offsets count from the start of the record. Comparing each length with what remains
        // after its offset avoids a sum that could overflow.
        if (offBmi > rec.size() || cbBmi > rec.size() - offBmi || offBits > rec.size() ||
            cbBits > rec.size() - offBits)
          return found.Fail();
        // Take has already dropped the bitmap when it returns false, so plain null is enough.
        if (!found.Take(DecodeDIB(rec.substr(offBmi, cbBmi), rec.substr(offBits, cbBits), usage)))
          return nullptr;
        break;
      }
      default:
        // An unlisted record may draw something the bitmap lacks, so the metafile does not count
        // as a mere wrapper.
        return found.Fail();
    }
    if (type == EMR_EOF) break;
    pos += size;
  }
  return found.Result();
}

std::unique_ptr<TBitmap> ExtractWindowsMetafileBitmap(std::string_view wmf) {
  if (!IsWindowsMetafileHeader(wmf)) return nullptr;
  if (IsPlaceable(wmf)) wmf = wmf.substr(kPlaceableSize);
  BitmapCollector found;
  // The header check has ensured these 18 bytes, so the first subtraction below cannot wrap.
  std::size_t pos = kStandardHeaderSize;
  while (wmf.size() - pos >= 6) {
    // Doubled in 64 bits: 0x80000000 words would wrap to 0 in 32.
    const std::uint64_t size = std::uint64_t{U32(wmf, pos)} * 2;  // in 16-bit words
    const std::uint32_t function = U16(wmf, pos + 4);
    if (size < 6 || size > wmf.size() - pos) return found.Fail();
    const std::string_view rec = wmf.substr(pos, static_cast<std::size_t>(size));
    switch (function) {
      case META_EOF:
      case META_SAVEDC:
      case META_SETMAPMODE:
      case META_SETSTRETCHBLTMODE:
      case META_RESTOREDC:
      case META_SELECTCLIPREGION:
      case META_SELECTOBJECT:
      case META_SETBKCOLOR:
      case META_SETTEXTCOLOR:
      case META_SETWINDOWORG:
      case META_SETWINDOWEXT:
      case META_SETVIEWPORTEXT:
      case META_SELECTPALETTE:
      case META_ESCAPE:
        break;
      case META_STRETCHDIB:
      case META_SETDIBTODEV: {
        // The colour usage and the packed DIB that ends the record.
        const std::size_t usageAt = function == META_STRETCHDIB ? 10 : 6;
        // The DIB follows the fixed fields: 6 bytes of record header, 4 of raster operation in the
        // stretching record alone, 2 of usage and 16 of coordinates, making 28 or 24.
        const std::size_t dibAt = function == META_STRETCHDIB ? 28 : 24;
        TDIBColorUsage usage{};
        if (rec.size() < dibAt || !ColorUsage(U16(rec, usageAt), usage)) return found.Fail();
        if (!found.Take(DecodePackedDIB(rec.substr(dibAt), usage))) return nullptr;
        break;
      }
      default:
        return found.Fail();
    }
    if (function == META_EOF) break;
    pos += static_cast<std::size_t>(size);
  }
  return found.Result();
}

// Goes by the stored flag, not by the bytes; the chosen walk still checks its own header and gives
// null if it does not match.
std::unique_ptr<TBitmap> ExtractMetafileBitmap(const TMetafile& metafile) {
  return metafile.Enhanced() ? ExtractEnhancedMetafileBitmap(metafile.Bytes())
                             : ExtractWindowsMetafileBitmap(metafile.Bytes());
}

}  // namespace pennaro
