// Windows metafile records. Parameters are stored last first; coordinates are 16-bit logical
// units. The device is the picture at 96 pixels per inch, mapped onto the target bitmap.
#include <algorithm>
#include <cmath>

#include "platform/CodePages.h"
#include "platform/DIB.h"
#include "platform/metafile/Players.h"
#include "platform/metafile/RecordTypes.h"

namespace pennaro::metafile {

namespace {

// Plays a Windows metafile onto a bitmap. PlayWindowsMetafile reads the optional placeable header
// and the standard one, sets up a canvas whose window covers the picture, then cuts the data into
// records and passes them to WmfPlayer::Play until one ends the walk. Create records fill slots in
// an object table, and later records select, use or delete those objects by slot number, so the
// table must assign slots exactly as the writer of the file expected. Drawing and state changes go
// straight to the canvas, while the selected font is also kept here to decode text.
constexpr std::size_t kMaxObjects = 65535;

// Offsets in this class count from the start of the record: four bytes of size and two of function
// come first, so parameters begin at 6.
class WmfPlayer {
 public:
  WmfPlayer(Canvas& canvas, std::size_t objectSlots) : canvas_(canvas) {
    // The header's object count is only a hint, held between 16 and 65535 slots.
    objects_.resize(std::clamp<std::size_t>(objectSlots, 16, kMaxObjects));
  }

  // False when the walk must end here.
  bool Play(std::uint32_t function, const RecordData& r);

 private:
  // y is stored before x.
  Point Pt(const RecordData& r, std::size_t at) const { return {double(r.I16(at + 2)), double(r.I16(at))}; }
  // left, top, right, bottom stored as bottom, right, top, left from at.
  Rect BoxReversed(const RecordData& r, std::size_t at) const {
    return {double(r.I16(at + 6)), double(r.I16(at + 4)), double(r.I16(at + 2)), double(r.I16(at))};
  }
  // Gives all points or none, so a result shorter than count tells the caller that the data ran
  // out.
  std::vector<Point> Points(const RecordData& r, std::size_t at, std::size_t count) const {
    std::vector<Point> pts;
    if (!r.Has(at, count * 4)) return pts;
    pts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) pts.push_back({double(r.I16(at + 4 * i)), double(r.I16(at + 4 * i + 2))});
    return pts;
  }
  // Takes the lowest free slot, the numbering rule of Windows metafiles: after slots 0 to 2 are
  // filled and 1 is deleted, the next object becomes 1. With no slot free the object is dropped.
  void Add(GdiObject object) {
    for (GdiObject& slot : objects_)
      if (slot.kind == GdiObject::None) {
        slot = std::move(object);
        return;
      }
  }
  // Null for an index out of range or an empty slot, so callers need a single test.
  const GdiObject* Object(std::uint32_t index) const {
    return index < objects_.size() && objects_[index].kind != GdiObject::None ? &objects_[index] : nullptr;
  }
  void Text(Point at, std::string_view bytes, const std::vector<double>& dx, std::uint32_t options, const Rect* rect) {
    const CodePage cp = CodePageOfCharset(font_.charset, CP_SYSTEM_ANSI);
    canvas_.TextOut(at, AnsiToUnicode(bytes, cp), dx, options, rect);
  }
  // dib.bitmap may be null here, for operations that use no source.
  void Bitmap(const Rect& dest, const DecodedDIB& dib, double sx, double sy, double sw, double sh, std::uint32_t rop) {
    canvas_.BitBlt(dest, dib.bitmap.get(), SourceRect(dib, sx, sy, sw, sh), rop);
  }
  RegionObject ReadRegion(const RecordData& r);

  Canvas& canvas_;
  std::vector<GdiObject> objects_;
  Font font_;
};

RegionObject WmfPlayer::ReadRegion(const RecordData& r) {
  RegionObject region;
  // The region's own data starts at 6, after the record header: the number of scans is 12 bytes
  // into it and the first scan 22.
  const std::uint32_t scans = r.U16(6 + 12);
  std::size_t at = 6 + 22;
  for (std::uint32_t s = 0; s < scans && r.Has(at, 6); ++s) {
    const std::uint32_t count = r.U16(at);
    const double top = r.I16(at + 2), bottom = r.I16(at + 4);
    if (!r.Has(at + 6, std::size_t(count) * 2 + 2)) break;
    // The count is of x values, taken in pairs as left and right, so 4 values give two rectangles
    // sharing one top and bottom.
    for (std::uint32_t i = 0; i + 1 < count; i += 2)
      region.rects.push_back({double(r.I16(at + 6 + 2 * i)), top, double(r.I16(at + 8 + 2 * i)), bottom});
    // A scan is 6 bytes of head, its x values and a closing 2-byte word: with 4 values, 6 + 8 + 2
    // = 16 bytes.
    at += 6 + std::size_t(count) * 2 + 2;
  }
  if (scans == 0) {
    // No scans: the bounding box alone.
    region.rects.push_back({double(r.I16(20)), double(r.I16(22)), double(r.I16(24)), double(r.I16(26))});
  }
  return region;
}

// Only the end record gives false. A record with missing or odd parameters is skipped or drawn
// with zeros, and the walk goes on.
bool WmfPlayer::Play(std::uint32_t function, const RecordData& r) {
  switch (function) {
    case META_EOF: return false;
    case META_SAVEDC: canvas_.SaveDC(); break;
    case META_RESTOREDC: canvas_.RestoreDC(r.I16(6)); break;
    case META_SETBKMODE: canvas_.SetBkMode(int(r.U16(6))); break;
    case META_SETMAPMODE: canvas_.SetMapMode(int(r.U16(6))); break;
    case META_SETROP2: canvas_.SetRop2(int(r.U16(6))); break;
    case META_SETPOLYFILLMODE: canvas_.SetPolyFillMode(int(r.U16(6))); break;
    case META_SETTEXTALIGN: canvas_.SetTextAlign(int(r.U16(6))); break;
    case META_SETBKCOLOR: canvas_.SetBkColor(RgbOfColorRef(r.U32(6))); break;
    case META_SETTEXTCOLOR: canvas_.SetTextColor(RgbOfColorRef(r.U32(6))); break;
    case META_SETWINDOWORG: canvas_.SetWindowOrg(r.I16(8), r.I16(6)); break;
    case META_SETWINDOWEXT: canvas_.SetWindowExt(r.I16(8), r.I16(6)); break;
    case META_OFFSETWINDOWORG: canvas_.OffsetWindowOrg(r.I16(8), r.I16(6)); break;
    // Last parameter first: the order is x numerator, x denominator, y numerator, y denominator,
    // read from 12 down to 6.
    case META_SCALEWINDOWEXT: canvas_.ScaleWindowExt(r.I16(12), r.I16(10), r.I16(8), r.I16(6)); break;
    // The viewport is the picture itself: records that would move it off are passed over.
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETVIEWPORTORG:
    case META_SCALEVIEWPORTEXT: break;
    case META_MOVETO: canvas_.MoveTo(Pt(r, 6)); break;
    case META_LINETO: canvas_.LineTo(Pt(r, 6)); break;
    case META_EXCLUDECLIPRECT: canvas_.ExcludeClipRect(BoxReversed(r, 6)); break;
    case META_INTERSECTCLIPRECT: canvas_.IntersectClipRect(BoxReversed(r, 6)); break;
    case META_OFFSETCLIPRGN: canvas_.OffsetClip(r.I16(8), r.I16(6)); break;
    case META_RECTANGLE: canvas_.Rectangle(BoxReversed(r, 6)); break;
    case META_ELLIPSE: canvas_.Ellipse(BoxReversed(r, 6)); break;
    // The corner's height and width come first, which moves the box to 10.
    case META_ROUNDRECT: canvas_.RoundRect(BoxReversed(r, 10), r.I16(8), r.I16(6)); break;
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
      const Canvas::ArcKind kind = function == META_ARC ? Canvas::Arc : function == META_PIE ? Canvas::Pie : Canvas::Chord;
      // Stored in reverse, the end point is at 6, the start point at 10 and the box at 14.
      canvas_.ArcShape(kind, BoxReversed(r, 14), Pt(r, 10), Pt(r, 6));
      break;
    }
    case META_SETPIXEL: canvas_.SetPixel(Pt(r, 10), RgbOfColorRef(r.U32(6))); break;
    case META_POLYGON:
    case META_POLYLINE: {
      // The count is signed; a negative one becomes 0 before the cast, which would otherwise make
      // it huge.
      const std::vector<Point> pts = Points(r, 8, std::size_t(std::max(0, r.I16(6))));
      if (function == META_POLYGON)
        canvas_.PolyPolygon({pts});
      else
        canvas_.Polyline(pts, false);
      break;
    }
    case META_POLYPOLYGON: {
      const std::size_t n = r.U16(6);
      if (!r.Has(8, n * 2)) break;
      std::vector<std::vector<Point>> polys;
      // The counts of all polygons come first, then their points in one run, so at moves on by
      // each polygon's size.
      std::size_t at = 8 + n * 2;
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t count = r.U16(8 + 2 * i);
        polys.push_back(Points(r, at, count));
        // Once one polygon is cut short the later offsets mean nothing; those already read are
        // still drawn.
        if (polys.back().size() != count) break;
        at += count * 4;
      }
      canvas_.PolyPolygon(polys);
      break;
    }
    case META_TEXTOUT: {
      const std::size_t count = r.U16(6);
      // Text is padded to an even length, so 5 characters take 6 bytes and the position follows at
      // 14.
      const std::size_t padded = (count + 1) & ~std::size_t(1);
      const std::string_view text = r.Slice(8, count);
      if (r.Has(8 + padded, 4)) Text(Pt(r, 8 + padded), text, {}, 0, nullptr);
      break;
    }
    case META_EXTTEXTOUT: {
      const std::size_t count = r.U16(10);
      const std::uint32_t options = r.U16(12);
      std::size_t at = 14;
      Rect rect;
      // Options 2 (opaque) and 4 (clipped) each mean that a rectangle is present. It takes 8 bytes
      // and moves the text from 14 to 22; unlike the boxes elsewhere it is stored left, top,
      // right, bottom.
      const bool hasRect = (options & 6) != 0;
      if (hasRect) {
        rect = {double(r.I16(14)), double(r.I16(16)), double(r.I16(18)), double(r.I16(20))};
        at = 22;
      }
      const std::string_view text = r.Slice(at, count);
      std::vector<double> dx;
      const std::size_t dxAt = at + ((count + 1) & ~std::size_t(1));
      // Spacing is used only when there is a value for every character; otherwise dx stays empty.
      if (r.Has(dxAt, count * 2))
        for (std::size_t i = 0; i < count; ++i) dx.push_back(r.I16(dxAt + 2 * i));
      Text(Pt(r, 6), text, dx, options, hasRect ? &rect : nullptr);
      break;
    }
    case META_PATBLT: {
      const double x = r.I16(16), y = r.I16(14), w = r.I16(12), h = r.I16(10);
      // No source bitmap: the raster operation works with the brush and the destination alone.
      canvas_.BitBlt({x, y, x + w, y + h}, nullptr, {}, r.U32(6));
      break;
    }
    case META_STRETCHDIB: {
      const DecodedDIB dib = DecodeRecordPackedDIB(r.From(28), r.U16(10));
      const double x = r.I16(26), y = r.I16(24), w = r.I16(22), h = r.I16(20);
      if (dib.bitmap) Bitmap({x, y, x + w, y + h}, dib, r.I16(18), r.I16(16), r.I16(14), r.I16(12), r.U32(6));
      break;
    }
    case META_SETDIBTODEV: {
      const DecodedDIB dib = DecodeRecordPackedDIB(r.From(24), r.U16(6));
      const double x = r.I16(22), y = r.I16(20), w = r.I16(18), h = r.I16(16);
      // This record carries no raster operation, so SRCCOPY is given, and the source is as large
      // as the destination.
      if (dib.bitmap) Bitmap({x, y, x + w, y + h}, dib, r.I16(14), r.I16(12), w, h, 0x00CC0020);
      break;
    }
    case META_DIBSTRETCHBLT:
    case META_DIBBITBLT:
    case META_STRETCHBLT:
    case META_BITBLT: {
      const bool stretch = function == META_DIBSTRETCHBLT || function == META_STRETCHBLT;
      // Without a bitmap the record's length in words is the function's high byte plus 3. For
      // META_BITBLT, 0x0922, that is 9 + 3 = 12 words, or 24 bytes; any other length means a
      // bitmap follows.
      const bool withBitmap = r.Size() / 2 != ((function >> 8) + 3);
      // With a bitmap: rop, [source size,] source corner, destination; without: a reserved word
      // after the source corner.
      const std::size_t src = 10 + (stretch ? 4 : 0);
      // A plain blit has its destination at 14 with a bitmap and at 16 without; a stretching one
      // at 18 and 20.
      const std::size_t dst = src + 4 + (withBitmap ? 0 : 2);
      const double x = r.I16(dst + 6), y = r.I16(dst + 4), w = r.I16(dst + 2), h = r.I16(dst);
      const double sw = stretch ? r.I16(12) : w, sh = stretch ? r.I16(10) : h;
      DecodedDIB dib;
      if (withBitmap) {
        const std::size_t at = dst + 8;
        if (function == META_DIBSTRETCHBLT || function == META_DIBBITBLT) {
          dib = DecodeRecordPackedDIB(r.From(at), 0);
        } else {
          // The older records hold a device-dependent bitmap, whose ten-byte header comes before
          // its bits.
          const std::string_view bits = r.From(at + 10);
          dib.bitmap = DecodeDDB(r.I16(at + 2), r.I16(at + 4), int(r.U8(at + 8)), int(r.U8(at + 9)), bits);
        }
        // A bitmap that was announced but cannot be decoded cancels the blit; going on with null
        // would turn it into an operation without a source.
        if (!dib.bitmap) break;
      }
      Bitmap({x, y, x + w, y + h}, dib, r.I16(src + 2), r.I16(src), sw, sh, r.U32(6));
      break;
    }
    case META_CREATEPENINDIRECT: Add(PenObject(PenOf(r.U16(6), r.I16(8), r.U32(12)))); break;
    case META_CREATEBRUSHINDIRECT: Add(BrushObject(BrushOf(r.U16(6), r.U32(8), r.U16(12)))); break;
    case META_DIBCREATEPATTERNBRUSH: Add(PatternBrushObject(DecodeRecordPackedDIB(r.From(10), r.U16(8)).bitmap)); break;
    case META_CREATEPATTERNBRUSH:
      Add(PatternBrushObject(DecodeDDB(r.I16(8), r.I16(10), int(r.U8(14)), int(r.U8(15)), r.From(38))));
      break;
    case META_CREATEFONTINDIRECT: Add(FontObject(r, 6, false)); break;
    case META_CREATEREGION: {
      GdiObject o;
      o.kind = GdiObject::RegionKind;
      o.region = ReadRegion(r);
      Add(o);
      break;
    }
    case META_CREATEPALETTE: {
      // Palettes are not used, but one must still fill a slot, or every object created after it
      // would get the wrong number.
      GdiObject o;
      o.kind = GdiObject::Other;
      Add(o);
      break;
    }
    case META_SELECTOBJECT: {
      const GdiObject* o = Object(r.U16(6));
      // Selecting an empty slot leaves the current tools as they are.
      if (!o) break;
      if (o->kind == GdiObject::PenKind) canvas_.SetPen(o->pen);
      if (o->kind == GdiObject::BrushKind) canvas_.SetBrush(o->brush);
      if (o->kind == GdiObject::FontKind) {
        // Text needs the charset to decode its bytes, so a copy is kept here; it outlives the
        // deletion of the slot.
        font_ = o->font;
        canvas_.SetFont(o->font);
      }
      if (o->kind == GdiObject::RegionKind) canvas_.SelectClipRegion(o->region.rects, RGN_COPY, true);
      break;
    }
    case META_SELECTCLIPREGION: {
      const GdiObject* o = Object(r.U16(6));
      // Any index that does not name a region removes the clip.
      if (o && o->kind == GdiObject::RegionKind)
        canvas_.SelectClipRegion(o->region.rects, RGN_COPY, true);
      else
        canvas_.ResetClip();
      break;
    }
    case META_DELETEOBJECT:
      // Clearing the slot makes it free for the next Add, as the numbering requires.
      if (r.U16(6) < objects_.size()) objects_[r.U16(6)] = GdiObject{};
      break;
    case META_FILLREGION:
    case META_PAINTREGION:
    case META_FRAMEREGION:
    case META_INVERTREGION: {
      const GdiObject* region = Object(r.U16(6));
      if (!region || region->kind != GdiObject::RegionKind) break;
      // May be null: painting takes the canvas's current brush and inverting needs none, so only
      // fill and frame test it.
      const GdiObject* brush = Object(r.U16(8));
      if (function == META_PAINTREGION) {
        canvas_.FillRegion(region->region.rects, canvas_.CurrentBrush(), true);
      } else if (function == META_INVERTREGION) {
        canvas_.InvertRegion(region->region.rects, true);
      } else if (brush && brush->kind == GdiObject::BrushKind) {
        if (function == META_FILLREGION)
          canvas_.FillRegion(region->region.rects, brush->brush, true);
        else
          canvas_.FrameRegion(region->region.rects, brush->brush, r.I16(12), r.I16(10), true);
      }
      break;
    }
    default: break;  // palettes, escapes and the rest draw nothing here
  }
  return true;
}

}  // namespace

bool PlayWindowsMetafile(std::string_view bytes, TBitmap& target, int pictureWidth, int pictureHeight,
                         std::int64_t budget) {
  if (target.Empty()) return false;
  RecordData all(bytes);
  Rect window{0, 0, double(pictureWidth), double(pictureHeight)};
  // The placeable header is 22 bytes long and gives the picture's bounds, which replace the pixel
  // size as the window. all keeps viewing the whole input after bytes is cut.
  if (all.U32(0) == kPlaceableKey) {
    window = {double(all.I16(6)), double(all.I16(8)), double(all.I16(10)), double(all.I16(12))};
    // substr throws when it starts past the end, hence the min.
    bytes = bytes.substr(std::min<std::size_t>(22, bytes.size()));
  }
  RecordData header(bytes);
  if (bytes.size() < 18) return false;
  // The header gives its own size in 16-bit words: 9 means 18 bytes.
  const std::size_t headerSize = std::size_t(header.U16(2)) * 2;
  const std::size_t objects = header.U16(10);

  // The device is the picture at its own pixel size; the target may be a scaled copy of it.
  const double pw = pictureWidth > 0 ? pictureWidth : target.Width(), ph = pictureHeight > 0 ? pictureHeight : target.Height();
  cairo_matrix_t toBitmap;
  // A picture 200 wide on a target 100 wide is scaled by 0.5.
  cairo_matrix_init_scale(&toBitmap, target.Width() / pw, target.Height() / ph);
  Canvas canvas(target, toBitmap, 96 / 25.4, 96 / 25.4, budget);
  // The mode goes first because in GDI extents only take effect in the isotropic and anisotropic
  // modes. Window records in the file can replace the window set here.
  canvas.SetMapMode(MM_ANISOTROPIC);
  canvas.SetViewportOrg(0, 0);
  canvas.SetViewportExt(pw, ph);
  canvas.SetWindowOrg(window.left, window.top);
  canvas.SetWindowExt(window.right - window.left, window.bottom - window.top);

  WmfPlayer player(canvas, objects);
  std::size_t pos = headerSize;
  // headerSize comes from the file and may lie past the end, so pos is tested before the unsigned
  // subtraction.
  while (pos <= bytes.size() && bytes.size() - pos >= 6) {
    // Doubled in 64 bits: in 32 bits a size of 0x80000003 words would wrap to 6 and look valid.
    const std::uint64_t size = std::uint64_t(header.U32(pos)) * 2;
    // A size under 6 could not hold the record's own header, and 0 would never advance.
    if (size < 6 || size > bytes.size() - pos) break;
    // Each record is charged to the budget, even one that draws nothing, so a long run of empty
    // records is bounded too.
    if (!canvas.Charge(1)) break;
    const RecordData record(bytes.substr(pos, std::size_t(size)));
    if (!player.Play(header.U16(pos + 4), record)) break;
    pos += std::size_t(size);
  }
  return canvas.DrewSomething();
}

}  // namespace pennaro::metafile
