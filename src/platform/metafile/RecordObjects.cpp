// What the two formats share: pens, brushes and bitmaps as their records describe them.
#include <algorithm>

#include "platform/CodePages.h"
#include "platform/DIB.h"
#include "platform/metafile/Players.h"

namespace pennaro::metafile {

namespace {

// Turns the pens, brushes, fonts and bitmaps described in metafile records into the canvas's own
// types. The DIB functions decode the pixels and also note, from the sign of the header's height,
// whether the rows were stored bottom-up; SourceRect needs that to find a record's source area in
// the decoded bitmap. The object functions wrap a result in a GdiObject whose kind tells which
// member is filled.
bool BottomUp(std::string_view info) {
  const RecordData r(info);
  if (r.U32(0) == 12) return true;  // the core header has no top-down form
  return r.I32(8) > 0;
}

TDIBColorUsage Usage(std::uint32_t usage) {
  return usage == 1 ? TDIBColorUsage::PaletteIndexes : TDIBColorUsage::RGBColors;
}

}  // namespace

// bitmap stays null for a usage above 2, so callers must test it before use.
DecodedDIB DecodeRecordDIB(std::string_view info, std::string_view bits, std::uint32_t usage) {
  DecodedDIB out;
  if (usage > 2) return out;
  out.bitmap = DecodeDIB(info, bits, Usage(usage));
  out.bottomUp = BottomUp(info);
  return out;
}

// A packed DIB begins with its header, so the same bytes serve BottomUp.
DecodedDIB DecodeRecordPackedDIB(std::string_view dib, std::uint32_t usage) {
  DecodedDIB out;
  if (usage > 2) return out;
  out.bitmap = DecodePackedDIB(dib, Usage(usage));
  out.bottomUp = BottomUp(dib);
  return out;
}

Rect SourceRect(const DecodedDIB& dib, double x, double y, double w, double h) {
  if (!dib.bitmap) return {x, y, x + w, y + h};
  // Bottom-up sources measure y from the last row: in a bitmap 100 high, y = 10 and h = 20 give
  // rows 70 to 90.
  const double top = dib.bottomUp ? dib.bitmap->Height() - (y + h) : y;
  return {x, top, x + w, top + h};
}

// style packs three choices: line style in the low four bits, cap in 0x0F00 and join in 0xF000. So
// 0x2101 is dashed with square caps and mitred joins.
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
      // Hatches are numbered 0 to 5; a larger number falls back to 0.
      brush.hatch = hatch <= 5 ? int(hatch) : 0;
      break;
    default: brush.style = BrushStyle::Solid; break;
  }
  return brush;
}

GdiObject PenObject(const Pen& pen) {
  GdiObject o;
  o.kind = GdiObject::PenKind;
  o.pen = pen;
  return o;
}

GdiObject BrushObject(const Brush& brush) {
  GdiObject o;
  o.kind = GdiObject::BrushKind;
  o.brush = brush;
  return o;
}

GdiObject PatternBrushObject(std::shared_ptr<const TBitmap> pattern) {
  if (!pattern) return BrushObject(BrushOf(0, 0x808080, 0));
  Brush brush;
  brush.style = BrushStyle::Pattern;
  brush.pattern = std::move(pattern);
  return BrushObject(brush);
}

GdiObject FontObject(const RecordData& r, std::size_t at, bool wide) {
  // Height, width, escapement, orientation and weight, then italic, underline, strike-out and
  // character set bytes, four more bytes, and the face name.
  const std::size_t field = wide ? 4 : 2;
  // Reads the i-th numeric field at the record's field size, so weight (4) is 16 bytes in for wide
  // fonts and 8 for narrow ones.
  auto number = [&](int i) { return wide ? r.I32(at + i * field) : r.I16(at + i * field); };
  GdiObject o;
  o.kind = GdiObject::FontKind;
  Font& f = o.font;
  f.height = number(0);
  f.escapement = number(2);
  f.weight = number(4);
  const std::size_t bytes = at + 5 * field;
  f.italic = r.U8(bytes) != 0;
  f.underline = r.U8(bytes + 1) != 0;
  f.strikeout = r.U8(bytes + 2) != 0;
  f.charset = int(r.U8(bytes + 3));
  const std::size_t face = bytes + 8;
  if (wide) {
    std::u16string name;
    // The name ends at a zero, after 32 units or at the end of the record, whichever comes first.
    for (std::size_t i = 0; i < 32 && r.Has(face + 2 * i, 2) && r.U16(face + 2 * i) != 0; ++i)
      name.push_back(char16_t(r.U16(face + 2 * i)));
    f.face = Utf16ToUtf8(name);
  } else {
    std::string_view name = r.From(face).substr(0, 32);
    // find gives npos when there is no terminator, and min turns that into the full length.
    name = name.substr(0, std::min(name.find('\0'), name.size()));
    // Charset 2, the symbol set, is replaced by 0 only to decode the name; f.charset keeps 2 for
    // the text drawn later.
    f.face = AnsiToUtf8(name, CodePageOfCharset(f.charset == 2 ? 0 : f.charset, CP_SYSTEM_ANSI));
  }
  return o;
}

}  // namespace pennaro::metafile
