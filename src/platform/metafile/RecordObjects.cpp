// What the two formats share: pens, brushes and bitmaps as their records describe them.
#include "platform/DIB.h"
#include "platform/metafile/Players.h"

namespace pennaro::metafile {

namespace {

bool BottomUp(std::string_view info) {
  const RecordData r(info);
  if (r.U32(0) == 12) return true;  // the core header has no top-down form
  return r.I32(8) > 0;
}

TDIBColorUsage Usage(std::uint32_t usage) {
  return usage == 1 ? TDIBColorUsage::PaletteIndexes : TDIBColorUsage::RGBColors;
}

}  // namespace

DecodedDIB DecodeRecordDIB(std::string_view info, std::string_view bits, std::uint32_t usage) {
  DecodedDIB out;
  if (usage > 2) return out;
  out.bitmap = DecodeDIB(info, bits, Usage(usage));
  out.bottomUp = BottomUp(info);
  return out;
}

DecodedDIB DecodeRecordPackedDIB(std::string_view dib, std::uint32_t usage) {
  DecodedDIB out;
  if (usage > 2) return out;
  out.bitmap = DecodePackedDIB(dib, Usage(usage));
  out.bottomUp = BottomUp(dib);
  return out;
}

Rect SourceRect(const DecodedDIB& dib, double x, double y, double w, double h) {
  if (!dib.bitmap) return {x, y, x + w, y + h};
  const double top = dib.bottomUp ? dib.bitmap->Height() - (y + h) : y;
  return {x, top, x + w, top + h};
}

Pen PenOf(std::uint32_t style, double width, std::uint32_t colorRef) {
  Pen pen;
  switch (style & 0x0F) {
    case 1: pen.style = PenStyle::Dash; break;
    case 2: pen.style = PenStyle::Dot; break;
    case 3: pen.style = PenStyle::DashDot; break;
    case 4: pen.style = PenStyle::DashDotDot; break;
    case 5: pen.style = PenStyle::Null; break;
    default: pen.style = PenStyle::Solid; break;  // solid, inside frame, user and alternate styles
  }
  pen.width = width < 0 ? -width : width;
  pen.color = RgbOfColorRef(colorRef);
  switch (style & 0x0F00) {
    case 0x0100: pen.cap = CAIRO_LINE_CAP_SQUARE; break;
    case 0x0200: pen.cap = CAIRO_LINE_CAP_BUTT; break;
    default: pen.cap = CAIRO_LINE_CAP_ROUND; break;
  }
  switch (style & 0xF000) {
    case 0x1000: pen.join = CAIRO_LINE_JOIN_BEVEL; break;
    case 0x2000: pen.join = CAIRO_LINE_JOIN_MITER; break;
    default: pen.join = CAIRO_LINE_JOIN_ROUND; break;
  }
  return pen;
}

Brush BrushOf(std::uint32_t style, std::uint32_t colorRef, std::uint32_t hatch) {
  Brush brush;
  brush.color = RgbOfColorRef(colorRef);
  switch (style) {
    case 1: brush.style = BrushStyle::Null; break;
    case 2:
      brush.style = BrushStyle::Hatched;
      brush.hatch = hatch <= 5 ? int(hatch) : 0;
      break;
    default: brush.style = BrushStyle::Solid; break;
  }
  return brush;
}

}  // namespace pennaro::metafile
