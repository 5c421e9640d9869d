// Enhanced metafile records: 32-bit (and 16-bit point) logical coordinates, a world transform,
// regions in device units. The device is the reference device of the header, whose frame
// rectangle is mapped onto the target bitmap.
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/CodePages.h"
#include "platform/metafile/Players.h"
#include "platform/metafile/RecordTypes.h"

namespace pennaro::metafile {

namespace {

// Bounds the object table. Add still replaces an existing index once the table is full.
constexpr std::size_t kMaxObjects = 65536;

// Turns metafile records into Canvas calls, one record at a time. Offsets count from the start of
// the record, whose type and size fill the first 8 bytes. Created objects wait in a table under
// the index the file gives them until a select record passes them to the canvas. EMF+ data found
// in comment records goes to plus_, which draws on the same canvas. The canvas is held by
// reference and must outlive the player.
class EmfPlayer {
 public:
  EmfPlayer(Canvas& canvas, double devicePixelsPerInch) : canvas_(canvas), plus_(canvas, devicePixelsPerInch) {}
  bool Play(std::uint32_t type, const RecordData& r);

 private:
  Point Pt(const RecordData& r, std::size_t at) const { return {double(r.I32(at)), double(r.I32(at + 4))}; }
  Rect Box(const RecordData& r, std::size_t at) const {
    return {double(r.I32(at)), double(r.I32(at + 4)), double(r.I32(at + 8)), double(r.I32(at + 12))};
  }
  // All or nothing: a count that is too large or runs past the record gives an empty list. Testing
  // the count first keeps the multiplication and the reservation bounded.
  std::vector<Point> Points(const RecordData& r, std::size_t at, std::size_t count, bool small) const {
    std::vector<Point> pts;
    const std::size_t each = small ? 4 : 8;
    if (count > kMaxPointsPerRecord || !r.Has(at, count * each)) return pts;
    pts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t p = at + i * each;
      pts.push_back(small ? Point{double(r.I16(p)), double(r.I16(p + 2))} : Pt(r, p));
    }
    return pts;
  }
  std::vector<std::vector<Point>> PolyPoints(const RecordData& r, bool small) const;
  std::vector<Rect> RegionRects(const RecordData& r, std::size_t at, std::size_t size) const;
  void Select(std::uint32_t index);
  // Returns null for an index that holds nothing. The pointer is into the map, so it must not be
  // kept past a delete of that index.
  const GdiObject* Object(std::uint32_t index) const {
    auto it = objects_.find(index);
    return it == objects_.end() ? nullptr : &it->second;
  }
  void Add(std::uint32_t index, GdiObject object) {
    if (objects_.size() < kMaxObjects || objects_.count(index)) objects_[index] = std::move(object);
  }
  // Reads four consecutive 32-bit fields: offset and size of the bitmap header, then offset and
  // size of the pixels. Without a header, or with either block outside the record, the result is
  // empty and its bitmap is null.
  DecodedDIB Dib(const RecordData& r, std::size_t offBmiAt, std::uint32_t usage) const {
    const std::size_t offBmi = r.U32(offBmiAt), cbBmi = r.U32(offBmiAt + 4);
    const std::size_t offBits = r.U32(offBmiAt + 8), cbBits = r.U32(offBmiAt + 12);
    if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits) || cbBmi == 0) return {};
    return DecodeRecordDIB(r.Slice(offBmi, cbBmi), r.Slice(offBits, cbBits), usage);
  }
  void Text(const RecordData& r, bool wide);
  void SmallText(const RecordData& r);
  void Blt(std::uint32_t type, const RecordData& r);
  void Gradient(const RecordData& r);

  Canvas& canvas_;
  EmfPlusPlayer plus_;
  std::map<std::uint32_t, GdiObject> objects_;
  // The font last selected through Select, kept here because its charset chooses the code page for
  // 8-bit text.
  Font font_;
};

// The number of polygons is at 24, their point counts start at 32, and all points follow back to
// back. With two polygons of 3 and 4 small points, the points begin at 40 and the second polygon
// at 40 + 3 * 4 = 52.
std::vector<std::vector<Point>> EmfPlayer::PolyPoints(const RecordData& r, bool small) const {
  std::vector<std::vector<Point>> polys;
  const std::size_t n = r.U32(24);
  if (n > kMaxPointsPerRecord || !r.Has(32, n * 4)) return polys;
  std::size_t at = 32 + n * 4;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t count = r.U32(32 + 4 * i);
    polys.push_back(Points(r, at, count, small));
    // A size mismatch means Points refused the data, so the start of the next polygon can't be
    // relied on. The polygons read before it are kept.
    if (polys.back().size() != count) break;
    at += count * (small ? 4 : 8);
  }
  return polys;
}

// The rectangles of region data (a 32-byte header and its rectangles).
std::vector<Rect> EmfPlayer::RegionRects(const RecordData& r, std::size_t at, std::size_t size) const {
  std::vector<Rect> rects;
  if (!r.Has(at, size) || size < 32) return rects;
  // The stated count is capped by the room there is: 64 bytes hold (64 - 32) / 16 = 2 rectangles,
  // even if the header claims 100.
  const std::size_t count = std::min<std::size_t>(r.U32(at + 8), (size - 32) / 16);
  rects.reserve(count);
  for (std::size_t i = 0; i < count; ++i) rects.push_back(Box(r, at + 32 + 16 * i));
  return rects;
}

// The high bit marks a stock object, which needs no table entry. Other indexes refer to objects
// created by earlier records, and an unknown one leaves the current selection alone.
void EmfPlayer::Select(std::uint32_t index) {
  if (index & 0x80000000) {
    const std::uint32_t stock = index & 0x7FFFFFFF;
    static const std::uint32_t kGrays[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    // Stock numbers 0 to 4 run from the white brush to the black one. Numbers 18 and 19 are the DC
    // brush and pen, given their default white and black.
    if (stock <= 4) canvas_.SetBrush(BrushOf(0, kGrays[stock], 0));
    if (stock == 5) canvas_.SetBrush(BrushOf(1, 0, 0));
    if (stock == 18) canvas_.SetBrush(BrushOf(0, 0xFFFFFF, 0));
    if (stock == 6) canvas_.SetPen(PenOf(0, 0, 0xFFFFFF));
    if (stock == 7 || stock == 19) canvas_.SetPen(PenOf(0, 0, 0));
    if (stock == 8) canvas_.SetPen(PenOf(5, 0, 0));
    // Number 15 lies among the stock fonts but is the default palette. The fonts all become one
    // default font with a 13-unit character height.
    if (stock >= 10 && stock <= 17 && stock != 15) {
      font_ = Font{};
      font_.height = -13;
      canvas_.SetFont(font_);
    }
    return;
  }
  const GdiObject* o = Object(index);
  if (!o) return;
  // Palette entries have kind Other, so selecting one changes nothing.
  if (o->kind == GdiObject::PenKind) canvas_.SetPen(o->pen);
  if (o->kind == GdiObject::BrushKind) canvas_.SetBrush(o->brush);
  if (o->kind == GdiObject::FontKind) {
    font_ = o->font;
    canvas_.SetFont(o->font);
  }
}

// The string and the advances are found through offsets stored in the record, not at set
// positions. A string that does not lie wholly inside the record drops the whole call.
void EmfPlayer::Text(const RecordData& r, bool wide) {
  const Point at = Pt(r, 36);
  const std::size_t count = r.U32(44), offString = r.U32(48), offDx = r.U32(72);
  const std::uint32_t options = r.U32(52);
  const Rect rect = Box(r, 56);
  const std::size_t bytes = count * (wide ? 2 : 1);
  if (count > kMaxPointsPerRecord || !r.Has(offString, bytes)) return;
  const std::string_view raw = r.Slice(offString, bytes);
  std::u16string text;
  if (wide) {
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) text.push_back(char16_t(r.U16(offString + 2 * i)));
  } else {
    // Multi-byte code pages can yield fewer characters than bytes, so the text length may differ
    // from count here.
    text = AnsiToUnicode(raw, CodePageOfCharset(font_.charset, CP_SYSTEM_ANSI));
  }
  // Advances, or advance pairs with ETO_PDY.
  std::vector<double> dx;
  // With pairs, each step is 8 bytes and just the first value, the horizontal advance, is read. If
  // the array is absent or does not fit, dx stays empty and TextOut uses the font's advances.
  const std::size_t step = (options & 0x2000) ? 8 : 4;
  if (offDx != 0 && r.Has(offDx, count * step))
    for (std::size_t i = 0; i < count; ++i) dx.push_back(r.I32(offDx + step * i));
  // A rectangle without area becomes null, so the opaque and clipping options then have nothing to
  // act on.
  const bool hasRect = rect.right > rect.left && rect.bottom > rect.top;
  canvas_.TextOut(at, text, dx, options, hasRect ? &rect : nullptr);
}

// The compact text record has no string offset: characters start at 36, or at 52 when a rectangle
// comes first. Flag 0x100 says the rectangle is absent and 0x200 that characters take one byte
// each.
void EmfPlayer::SmallText(const RecordData& r) {
  const Point at = Pt(r, 8);
  const std::size_t count = r.U32(16);
  const std::uint32_t options = r.U32(20);
  std::size_t pos = 36;
  Rect rect;
  const bool hasRect = !(options & 0x100);
  if (hasRect) {
    rect = Box(r, 36);
    pos = 52;
  }
  std::u16string text;
  if (count > kMaxPointsPerRecord) return;
  if (options & 0x200) {
    if (!r.Has(pos, count)) return;
    text = AnsiToUnicode(r.Slice(pos, count), CodePageOfCharset(font_.charset, CP_SYSTEM_ANSI));
  } else {
    if (!r.Has(pos, count * 2)) return;
    for (std::size_t i = 0; i < count; ++i) text.push_back(char16_t(r.U16(pos + 2 * i)));
  }
  // The mask drops the flags that describe the record's own layout and leaves the drawing options.
  // This record has no advances, so dx is empty.
  canvas_.TextOut(at, text, {}, options & 0xFF, hasRect ? &rect : nullptr);
}

// The four record types share one layout up to byte 100, where all but EMR_BITBLT add a source
// size. For EMR_BITBLT the source is as large as the destination.
void EmfPlayer::Blt(std::uint32_t type, const RecordData& r) {
  const double x = r.I32(24), y = r.I32(28), w = r.I32(32), h = r.I32(36);
  const std::uint32_t rop = r.U32(40);
  const double sx = r.I32(44), sy = r.I32(48);
  const bool sized = type != EMR_BITBLT;
  const double sw = sized ? r.I32(100) : w, sh = sized ? r.I32(104) : h;
  const DecodedDIB dib = Dib(r, 84, r.U32(80));
  // A zero header size means there is no source at all, which is valid for raster operations that
  // use just the brush or destination. A source that is present but can't be decoded skips the
  // record.
  const bool hasSource = r.U32(88) != 0;
  if (hasSource && !dib.bitmap) return;
  const Rect src = SourceRect(dib, sx, sy, sw, sh);
  // The field at 40 changes meaning with the type. Here it is a blend function whose third byte is
  // the constant opacity, so 128 gives 128 / 255, about 0.5. For EMR_TRANSPARENTBLT it is the
  // colour to leave out, and otherwise it is the raster operation.
  if (type == EMR_ALPHABLEND) {
    if (dib.bitmap) canvas_.BitBlt({x, y, x + w, y + h}, dib.bitmap.get(), src, 0x00CC0020, -1, r.U8(42) / 255.0);
  } else if (type == EMR_TRANSPARENTBLT) {
    if (dib.bitmap) canvas_.BitBlt({x, y, x + w, y + h}, dib.bitmap.get(), src, 0x00CC0020, int(RgbOfColorRef(rop)));
  } else {
    canvas_.BitBlt({x, y, x + w, y + h}, dib.bitmap.get(), src, rop);
  }
}

// Vertices of 16 bytes start at 36, followed by index groups: three indexes per triangle in mode
// 2, two per rectangle otherwise. Both counts are limited before they are multiplied.
void EmfPlayer::Gradient(const RecordData& r) {
  const std::size_t nVer = r.U32(24), nTri = r.U32(28);
  const std::uint32_t mode = r.U32(32);
  if (nVer > kMaxPointsPerRecord || nTri > kMaxPointsPerRecord || !r.Has(36, nVer * 16)) return;
  // Returns false for an index beyond the vertex array, and the caller then skips that one shape
  // and goes on with the next.
  auto vertex = [&](std::size_t i, Point& p, Rgb& c) {
    if (i >= nVer) return false;
    const std::size_t at = 36 + 16 * i;
    p = Pt(r, at);
    // Channels are 16 bits wide and just the high byte is kept, so 0xFF00 becomes 0xFF. The fourth
    // channel, alpha, is not read.
    c = (r.U16(at + 8) >> 8) << 16 | (r.U16(at + 10) >> 8) << 8 | (r.U16(at + 12) >> 8);
    return true;
  };
  const std::size_t at = 36 + nVer * 16;
  const std::size_t each = mode == 2 ? 12 : 8;
  if (!r.Has(at, nTri * each)) return;
  for (std::size_t i = 0; i < nTri; ++i) {
    Point p[3];
    Rgb c[3];
    if (mode == 2) {
      bool ok = true;
      for (int k = 0; k < 3; ++k) ok = ok && vertex(r.U32(at + each * i + 4 * k), p[k], c[k]);
      if (!ok) continue;
      // Flat in the mean colour of the corners.
      auto mean = [&](int shift) { return ((c[0] >> shift & 0xFF) + (c[1] >> shift & 0xFF) + (c[2] >> shift & 0xFF)) / 3; };
      // Corners of pure red, green and blue each add 255 / 3 = 85 to one channel, giving 0x555555.
      canvas_.FillTriangle(p, mean(16) << 16 | mean(8) << 8 | mean(0));
    } else {
      if (!vertex(r.U32(at + each * i), p[0], c[0]) || !vertex(r.U32(at + each * i + 4), p[1], c[1])) continue;
      canvas_.GradientRect({p[0].x, p[0].y, p[1].x, p[1].y}, c[0], c[1], mode == 1);
    }
  }
}

// Returns false for the end record alone, which stops the caller's loop. Types without a case are
// passed over and playback continues.
bool EmfPlayer::Play(std::uint32_t type, const RecordData& r) {
  switch (type) {
    case EMR_EOF: return false;
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: {
      // In this group each 16-bit type has a higher number than the 32-bit ones, and
      // EMR_POLYBEZIER16 is the lowest of them, so one comparison is enough.
      const bool small = type >= EMR_POLYBEZIER16;
      const std::vector<Point> pts = Points(r, 28, r.U32(24), small);
      if (type == EMR_POLYGON || type == EMR_POLYGON16) canvas_.PolyPolygon({pts});
      if (type == EMR_POLYLINE || type == EMR_POLYLINE16) canvas_.Polyline(pts, false);
      if (type == EMR_POLYLINETO || type == EMR_POLYLINETO16) canvas_.Polyline(pts, true);
      if (type == EMR_POLYBEZIER || type == EMR_POLYBEZIER16) canvas_.PolyBezier(pts, false);
      if (type == EMR_POLYBEZIERTO || type == EMR_POLYBEZIERTO16) canvas_.PolyBezier(pts, true);
      break;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16: canvas_.PolyPolyline(PolyPoints(r, type == EMR_POLYPOLYLINE16)); break;
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16: canvas_.PolyPolygon(PolyPoints(r, type == EMR_POLYPOLYGON16)); break;
    case EMR_SETWINDOWEXTEX: canvas_.SetWindowExt(r.I32(8), r.I32(12)); break;
    case EMR_SETWINDOWORGEX: canvas_.SetWindowOrg(r.I32(8), r.I32(12)); break;
    case EMR_SETVIEWPORTEXTEX: canvas_.SetViewportExt(r.I32(8), r.I32(12)); break;
    case EMR_SETVIEWPORTORGEX: canvas_.SetViewportOrg(r.I32(8), r.I32(12)); break;
    case EMR_SCALEVIEWPORTEXTEX: canvas_.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case EMR_SCALEWINDOWEXTEX: canvas_.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case EMR_SETPIXELV: canvas_.SetPixel(Pt(r, 8), RgbOfColorRef(r.U32(16))); break;
    case EMR_SETMAPMODE: canvas_.SetMapMode(int(r.U32(8))); break;
    case EMR_SETBKMODE: canvas_.SetBkMode(int(r.U32(8))); break;
    case EMR_SETPOLYFILLMODE: canvas_.SetPolyFillMode(int(r.U32(8))); break;
    case EMR_SETROP2: canvas_.SetRop2(int(r.U32(8))); break;
    case EMR_SETTEXTALIGN: canvas_.SetTextAlign(int(r.U32(8))); break;
    case EMR_SETTEXTCOLOR: canvas_.SetTextColor(RgbOfColorRef(r.U32(8))); break;
    case EMR_SETBKCOLOR: canvas_.SetBkColor(RgbOfColorRef(r.U32(8))); break;
    case EMR_SETARCDIRECTION: canvas_.SetArcDirection(int(r.U32(8))); break;
    case EMR_SETMITERLIMIT: canvas_.SetMiterLimit(r.U32(8)); break;
    case EMR_OFFSETCLIPRGN: canvas_.OffsetClip(r.I32(8), r.I32(12)); break;
    case EMR_MOVETOEX: canvas_.MoveTo(Pt(r, 8)); break;
    case EMR_LINETO: canvas_.LineTo(Pt(r, 8)); break;
    case EMR_EXCLUDECLIPRECT: canvas_.ExcludeClipRect(Box(r, 8)); break;
    case EMR_INTERSECTCLIPRECT: canvas_.IntersectClipRect(Box(r, 8)); break;
    case EMR_SAVEDC: canvas_.SaveDC(); break;
    case EMR_RESTOREDC: canvas_.RestoreDC(r.I32(8)); break;
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
      cairo_matrix_t m;
      // The file stores M11, M12, M21, M22, Dx, Dy, the same order as cairo's xx, yx, xy, yy, x0,
      // y0, so no swapping is needed.
      cairo_matrix_init(&m, r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28));
      // A set record carries no mode field, so it passes 4, the mode that replaces the transform
      // instead of multiplying it.
      canvas_.ModifyWorldTransform(m, type == EMR_SETWORLDTRANSFORM ? 4 : int(r.U32(32)));
      break;
    }
    case EMR_SELECTOBJECT: Select(r.U32(8)); break;
    case EMR_DELETEOBJECT: objects_.erase(r.U32(8)); break;
    // The width is stored as a point. Its x is at 16 and its unused y at 20, which is why the
    // colour comes from 24.
    case EMR_CREATEPEN: Add(r.U32(8), PenObject(PenOf(r.U32(12), r.I32(16), r.U32(24)))); break;
    case EMR_EXTCREATEPEN: {
      const std::uint32_t style = r.U32(28);
      // The stored width counts only for geometric pens, marked by 0x00010000. Cosmetic pens get
      // width 0.
      Pen pen = PenOf(style, (style & 0x00010000) ? double(r.U32(32)) : 0.0, r.U32(40));
      if (r.U32(36) == 1) pen.style = PenStyle::Null;  // a hollow brush draws nothing
      Add(r.U32(8), PenObject(pen));
      break;
    }
    case EMR_CREATEBRUSHINDIRECT: Add(r.U32(8), BrushObject(BrushOf(r.U32(12), r.U32(16), r.U32(20)))); break;
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
      // Both types keep their bitmap fields at 16, but a monochrome brush ignores the stored
      // colour usage and decodes with 0.
      Add(r.U32(8), PatternBrushObject(Dib(r, 16, type == EMR_CREATEMONOBRUSH ? 0 : r.U32(12)).bitmap));
      break;
    case EMR_EXTCREATEFONTINDIRECTW: Add(r.U32(8), FontObject(r, 12, true)); break;
    case EMR_CREATEPALETTE: {
      // Palettes are not used for drawing, but storing an entry replaces whatever the index held
      // before, so a later select can't pick up an outdated object.
      GdiObject o;
      o.kind = GdiObject::Other;
      Add(r.U32(8), o);
      break;
    }
    case EMR_ANGLEARC: canvas_.AngleArc(Pt(r, 8), r.U32(16), r.F32(20), r.F32(24)); break;
    case EMR_ELLIPSE: canvas_.Ellipse(Box(r, 8)); break;
    case EMR_RECTANGLE: canvas_.Rectangle(Box(r, 8)); break;
    case EMR_ROUNDRECT: canvas_.RoundRect(Box(r, 8), r.I32(24), r.I32(28)); break;
    case EMR_ARC: canvas_.ArcShape(Canvas::Arc, Box(r, 8), Pt(r, 24), Pt(r, 32)); break;
    case EMR_CHORD: canvas_.ArcShape(Canvas::Chord, Box(r, 8), Pt(r, 24), Pt(r, 32)); break;
    case EMR_PIE: canvas_.ArcShape(Canvas::Pie, Box(r, 8), Pt(r, 24), Pt(r, 32)); break;
    case EMR_ARCTO: canvas_.ArcShape(Canvas::ArcTo, Box(r, 8), Pt(r, 24), Pt(r, 32)); break;
    case EMR_BEGINPATH: canvas_.BeginPath(); break;
    case EMR_ENDPATH: canvas_.EndPath(); break;
    case EMR_CLOSEFIGURE: canvas_.CloseFigure(); break;
    case EMR_FILLPATH: canvas_.FillPath(); break;
    case EMR_STROKEANDFILLPATH: canvas_.StrokeAndFillPath(); break;
    case EMR_STROKEPATH: canvas_.StrokePath(); break;
    case EMR_SELECTCLIPPATH: canvas_.SelectClipPath(int(r.U32(8))); break;
    case EMR_ABORTPATH: canvas_.AbortPath(); break;
    case EMR_GDICOMMENT: {
      const std::size_t size = r.U32(8);
      // The size includes the 4-byte signature, so the EMF+ payload starts at 16 and is size - 4
      // bytes long. Comments with another signature are ignored.
      if (size >= 4 && r.Has(12, size) && r.U32(12) == kEmfPlusSignature) plus_.Play(r.Slice(16, size - 4));
      break;
    }
    case EMR_FILLRGN:
    case EMR_PAINTRGN: {
      const bool fill = type == EMR_FILLRGN;
      // A fill record has its brush index at 28, which pushes the region data to 32. A paint
      // record uses the current brush, so its data starts at 28.
      const std::vector<Rect> rects = RegionRects(r, fill ? 32 : 28, r.U32(24));
      const GdiObject* brush = fill ? Object(r.U32(28)) : nullptr;
      if (!fill)
        canvas_.FillRegion(rects, canvas_.CurrentBrush(), false);
      else if (brush && brush->kind == GdiObject::BrushKind)
        canvas_.FillRegion(rects, brush->brush, false);
      break;
    }
    case EMR_FRAMERGN: {
      // The frame's width and height sit at 32 and 36, between the brush index and the region data
      // at 40.
      const GdiObject* brush = Object(r.U32(28));
      if (brush && brush->kind == GdiObject::BrushKind)
        canvas_.FrameRegion(RegionRects(r, 40, r.U32(24)), brush->brush, r.I32(32), r.I32(36), false);
      break;
    }
    case EMR_INVERTRGN: canvas_.InvertRegion(RegionRects(r, 28, r.U32(24)), false); break;
    case EMR_EXTSELECTCLIPRGN: {
      const std::size_t size = r.U32(8);
      // A record without region data gives an empty list, which is still passed on together with
      // the mode.
      canvas_.SelectClipRegion(RegionRects(r, 16, size), int(r.U32(12)), false);
      break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT: Blt(type, r); break;
    case EMR_SETDIBITSTODEVICE:
    case EMR_STRETCHDIBITS: {
      const double x = r.I32(24), y = r.I32(28), sx = r.I32(32), sy = r.I32(36), sw = r.I32(40), sh = r.I32(44);
      const DecodedDIB dib = Dib(r, 48, r.U32(64));
      // Unlike Blt, this has no form without a source, so a missing or undecodable bitmap ends the
      // record.
      if (!dib.bitmap) break;
      const bool stretch = type == EMR_STRETCHDIBITS;
      // Only the stretching type stores a raster operation at 68 and a destination size at 72. The
      // other type has different fields there, so it copies at the source size.
      const double w = stretch ? r.I32(72) : sw, h = stretch ? r.I32(76) : sh;
      canvas_.BitBlt({x, y, x + w, y + h}, dib.bitmap.get(), SourceRect(dib, sx, sy, sw, sh),
                     stretch ? r.U32(68) : 0x00CC0020);
      break;
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: Text(r, type == EMR_EXTTEXTOUTW); break;
    case EMR_SMALLTEXTOUT: SmallText(r); break;
    case EMR_GRADIENTFILL: Gradient(r); break;
    default: break;  // palettes, colour management, pixel formats and the rest draw nothing
  }
  return true;
}

}  // namespace

// Plays the whole file onto target, stretching its frame over the full bitmap. Returns false if
// the target is empty, the header is unusable or nothing was drawn. The budget limits the drawing
// work, and whatever was drawn before it ran out remains.
bool PlayEnhancedMetafile(std::string_view bytes, TBitmap& target, std::int64_t budget) {
  const RecordData header(bytes);
  if (target.Empty() || header.U32(0) != EMR_HEADER || header.U32(4) < 88 || header.Short()) return false;
  // The reference device's resolution and the frame in its pixels.
  const double devW = header.I32(72), devH = header.I32(76), mmW = header.I32(80), mmH = header.I32(84);
  // A device 1920 pixels and 508 mm wide gives about 3.78 pixels per mm. Without usable sizes, 96
  // pixels per inch gives the same 3.78.
  const double pxPerMmX = devW > 0 && mmW > 0 ? devW / mmW : 96 / 25.4;
  const double pxPerMmY = devH > 0 && mmH > 0 ? devH / mmH : 96 / 25.4;
  // The frame is stored in hundredths of a millimetre, so 10000 at 3.78 pixels per mm becomes 378
  // pixels.
  Rect frame{header.I32(24) * pxPerMmX / 100, header.I32(28) * pxPerMmY / 100, header.I32(32) * pxPerMmX / 100,
             header.I32(36) * pxPerMmY / 100};
  // An empty frame is replaced by the bounds, which are in device pixels with inclusive edges: 0
  // to 99 is 100 wide, hence the added 1.
  if (frame.right - frame.left <= 0 || frame.bottom - frame.top <= 0)
    frame = {double(header.I32(8)), double(header.I32(12)), header.I32(16) + 1.0, header.I32(20) + 1.0};
  // Besides rejecting an empty picture, this keeps the divisions below away from zero.
  if (frame.right - frame.left <= 0 || frame.bottom - frame.top <= 0) return false;
  cairo_matrix_t toBitmap;
  cairo_matrix_init_scale(&toBitmap, target.Width() / (frame.right - frame.left), target.Height() / (frame.bottom - frame.top));
  // Cairo applies the translation added last to points first. A frame from 100 to 300 on a
  // 400-pixel bitmap has scale 2, so 100 maps to 0 and 300 to 400.
  cairo_matrix_translate(&toBitmap, -frame.left, -frame.top);
  Canvas canvas(target, toBitmap, pxPerMmX, pxPerMmY, budget);
  EmfPlayer player(canvas, pxPerMmX * 25.4);

  std::size_t pos = 0;
  // pos never passes the end, so the unsigned subtraction can't wrap. The walk starts at the
  // header record itself, which Play passes over.
  while (bytes.size() - pos >= 8) {
    const std::uint32_t type = header.U32(pos), size = header.U32(pos + 4);
    // A size below 8 could not even cover the type and size fields, and a size of 0 would repeat
    // the same record forever. Damage ends playback but keeps what is already drawn.
    if (size < 8 || size > bytes.size() - pos) break;
    // Each record costs at least one unit, so a file full of records that draw nothing still uses
    // up the budget.
    if (!canvas.Charge(1)) break;
    if (!player.Play(type, RecordData(bytes.substr(pos, size)))) break;
    pos += size;
  }
  return canvas.DrewSomething();
}

}  // namespace pennaro::metafile
