// EMF+ records, carried in comment records. Drawn: solid, hatched and gradient brushes (as one
// colour), pens, paths, rectangles, polygons, lines, ellipses, pies, arcs, Béziers, clearing, the
// world and page transforms, saved states and rectangle clips. Not drawn: text, images, regions,
// cardinal curves, path and region clips, and colours' partial transparency.
#include <cmath>
#include <map>

#include "platform/metafile/Players.h"

namespace pennaro::metafile {

namespace {

// Walks the EMF+ records held in one comment's data and turns the drawable ones into Canvas calls.
// Play cuts the data into records and hands them to State::Record, which either updates state (the
// object table, the transforms, the saved states, the clip) or draws. Drawing records name their
// pens, brushes and paths by id, so an object must be stored before the record that uses it.
// Shapes go through WithTransform, which sets mapping, pen and brush for one drawing and puts the
// canvas back. The state belongs to the player and so carries over from one Play call to the next.
constexpr double kPi = 3.14159265358979323846;

// The enum is unscoped so that its values compare directly with the 32-bit type read from a
// record. EndOfFile is handled in Play, the others in State::Record.
enum : std::uint32_t {
  Header = 0x4001, EndOfFile = 0x4002, Object = 0x4008, Clear = 0x4009, FillRects = 0x400A, DrawRects = 0x400B,
  FillPolygon = 0x400C, DrawLines = 0x400D, FillEllipse = 0x400E, DrawEllipse = 0x400F, FillPie = 0x4010,
  DrawPie = 0x4011, DrawArc = 0x4012, FillPath = 0x4014, DrawPath = 0x4015, DrawBeziers = 0x4019,
  Save = 0x4025, Restore = 0x4026, BeginContainer = 0x4027, BeginContainerNoParams = 0x4028,
  EndContainer = 0x4029, SetWorldTransform = 0x402A, ResetWorldTransform = 0x402B,
  MultiplyWorldTransform = 0x402C, TranslateWorldTransform = 0x402D, ScaleWorldTransform = 0x402E,
  RotateWorldTransform = 0x402F, SetPageTransform = 0x4030, ResetClip = 0x4031, SetClipRect = 0x4032,
};

// These are bits of a record's flags word, and their meaning depends on the record type: 0x2000
// means append for a transform and closed for DrawLines.
constexpr std::uint32_t kSolidColorFlag = 0x8000, kCompressedFlag = 0x4000, kRelativeFlag = 0x0800,
                        kAppendFlag = 0x2000, kClosedFlag = 0x2000;

// An ARGB colour; fully transparent ones draw nothing.
struct Colour {
  Rgb rgb = 0;
  bool visible = false;
};
// Alpha only decides whether the colour draws at all: 0x80FF0000 becomes a visible, full 0xFF0000,
// while 0x00FF0000 is invisible.
Colour ColourOf(std::uint32_t argb) { return {argb & 0xFFFFFF, (argb >> 24) != 0}; }

// points and types run in parallel, one type byte per point. DrawPathObject indexes both with the
// same counter, so a path must never be stored with differing lengths.
struct PlusPath {
  std::vector<Point> points;
  std::vector<std::uint8_t> types;
  bool winding = false;
};

// One record type serves all kinds: colour is filled for brushes and pens, width for pens, path
// for paths. Check kind before reading the others.
struct PlusObject {
  enum Kind { None, BrushKind, PenKind, PathKind } kind = None;
  Colour colour;
  double width = 0;
  PlusPath path;
};

}  // namespace

class EmfPlusPlayer::State {
 public:
  // dpi_ copies refDpi_ after the fallback to 96 has been applied, which relies on refDpi_ being
  // declared first. The matrix needs explicit initialising because cairo_matrix_t is a plain C
  // struct.
  State(Canvas& canvas, double refDpi) : canvas_(canvas), refDpi_(refDpi > 0 ? refDpi : 96), dpi_(refDpi_) {
    cairo_matrix_init_identity(&world_);
  }

  void Record(std::uint32_t type, std::uint32_t flags, const RecordData& d, bool& dual, bool& seenHeader);

 private:
  // Gives all count points or none: relative coordinates, too large a count or missing bytes
  // return an empty vector. The count limit is tested before count * each is used, and the reserve
  // happens only once the bytes are known to be there.
  std::vector<Point> Points(const RecordData& d, std::size_t at, std::size_t count, std::uint32_t flags) const {
    std::vector<Point> pts;
    const bool small = flags & kCompressedFlag;
    const std::size_t each = small ? 4 : 8;
    if ((flags & kRelativeFlag) || count > kMaxPointsPerRecord || !d.Has(at, count * each)) return pts;
    pts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t p = at + i * each;
      pts.push_back(small ? Point{double(d.I16(p)), double(d.I16(p + 2))} : Point{d.F32(p), d.F32(p + 4)});
    }
    return pts;
  }
  // Converts stored x, y, width and height to edges: 10, 20, 30, 40 becomes {10, 20, 40, 60}. The
  // length is not checked here; fields past the end of the record read as 0.
  Rect RectAt(const RecordData& d, std::size_t at, std::uint32_t flags) const {
    const bool small = flags & kCompressedFlag;
    const double x = small ? d.I16(at) : d.F32(at), y = small ? d.I16(at + 2) : d.F32(at + 4);
    const double w = small ? d.I16(at + 4) : d.F32(at + 8), h = small ? d.I16(at + 6) : d.F32(at + 12);
    return {x, y, x + w, y + h};
  }
  // value is either an ARGB colour or an object id, as the flag bit says. An id that is absent or
  // not a brush gives the default, invisible colour, which makes WithTransform skip the drawing.
  Colour BrushColour(std::uint32_t flags, std::uint32_t value) const {
    if (flags & kSolidColorFlag) return ColourOf(value);
    auto it = objects_.find(value & 0xFF);
    return it != objects_.end() && it->second.kind == PlusObject::BrushKind ? it->second.colour : Colour{};
  }
  // The pointer leads into objects_ and is good only until an object record replaces or erases
  // that id, so use it within the current record.
  const PlusObject* PenObject(std::uint32_t id) const {
    auto it = objects_.find(id & 0xFF);
    return it != objects_.end() && it->second.kind == PlusObject::PenKind ? &it->second : nullptr;
  }
  void ReadObject(std::uint32_t flags, const RecordData& d);
  static Colour ReadBrush(const RecordData& d, std::size_t at);

  // One drawing through the EMF+ transform with a pen and a brush of our own; the context's
  // own state is kept around it.
  template <class Draw>
  void WithTransform(const Colour* fill, const PlusObject* pen, Draw draw) {
    // Leaves before SaveDC when neither fill nor pen would show, so the save and the restore below
    // stay paired.
    if ((!fill || !fill->visible) && (!pen || !pen->colour.visible)) return;
    canvas_.SaveDC();
    const cairo_matrix_t m = ToDevice();
    // m must live until the override is cleared below, which is why it is a local of this function
    // and not a temporary.
    canvas_.OverrideMapping(&m);
    // Both tools are set each time, style 1 being the null brush and style 5 the null pen. Without
    // that, a fill would be outlined with whatever pen the canvas last had, and an outline would
    // be filled.
    canvas_.SetBrush(fill && fill->visible ? BrushOf(0, ColorRef(fill->rgb), 0) : BrushOf(1, 0, 0));
    canvas_.SetPen(pen && pen->colour.visible ? PenOf(0, pen->width, ColorRef(pen->colour.rgb)) : PenOf(5, 0, 0));
    draw();
    canvas_.OverrideMapping(nullptr);
    canvas_.RestoreDC(-1);
  }
  // Swaps red and blue, because PenOf and BrushOf take a COLORREF: 0xFF8000 becomes 0x0080FF.
  static std::uint32_t ColorRef(Rgb c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }
  // Builds the world transform followed by the page scale. For units 3 to 6, dpi_ cancels out:
  // unit 3, with 72 to the inch, scales by 96 / 72 = 1.33 at a refDpi_ of 96. Other units count as
  // pixels at dpi_, so a picture made at 192 dpi shrinks by 96 / 192 = 0.5. The range test also
  // keeps the zero table entries from being divided by.
  cairo_matrix_t ToDevice() const {
    static const double kUnitsPerInch[] = {0, 0, 0, 72, 1, 300, 25.4};
    const double perUnit = unit_ >= 3 && unit_ <= 6 ? dpi_ / kUnitsPerInch[unit_] : 1;
    cairo_matrix_t page, m;
    const double s = pageScale_ * perUnit * refDpi_ / dpi_;
    cairo_matrix_init_scale(&page, s, s);
    cairo_matrix_multiply(&m, &world_, &page);
    return m;
  }
  // cairo applies its first operand first. With a world that moves x by 10 and a new scale of 2, x
  // = 1 goes to 22 when appended (move, then scale) and to 12 otherwise (scale, then move).
  void Multiply(const cairo_matrix_t& by, bool append) {
    cairo_matrix_t r;
    if (append)
      cairo_matrix_multiply(&r, &world_, &by);
    else
      cairo_matrix_multiply(&r, &by, &world_);
    world_ = r;
  }
  void DrawPathObject(const PlusPath& path, bool fill, bool stroke);
  // Finds where the arc starts and ends on the ellipse inside r. For {0, 0, 100, 50}, start 0 and
  // sweep 90 it gives from (100, 25) and to (50, 50). The caller has to turn away angles that are
  // not finite.
  void ArcPoints(const Rect& r, double start, double sweep, Point& from, Point& to) const {
    const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const double rx = (r.right - r.left) / 2, ry = (r.bottom - r.top) / 2;
    // Angles are clockwise from the x axis (y down).
    const double a1 = start * kPi / 180, a2 = (start + sweep) * kPi / 180;
    from = {cx + rx * std::cos(a1), cy + ry * std::sin(a1)};
    to = {cx + rx * std::cos(a2), cy + ry * std::sin(a2)};
  }

  Canvas& canvas_;
  // refDpi_ is the resolution drawn at and stays fixed; dpi_ is the one the picture was made for,
  // and a header record may change it.
  double refDpi_, dpi_;
  cairo_matrix_t world_;
  // Any value outside 3 to 6, such as this initial one, is treated as pixels by ToDevice.
  int unit_ = 2;
  double pageScale_ = 1;
  // Keyed by the low byte of the id, so it holds at most 256 objects.
  std::map<std::uint32_t, PlusObject> objects_;
  struct Saved {
    cairo_matrix_t world;
    int unit;
    double pageScale;
  };
  // Keyed by the index the saving record carries. Plain saves and containers share the map, and an
  // entry is erased once it has been restored.
  std::map<std::uint32_t, Saved> saved_;
};

// at points to the brush's first word; the type is in the second and the colours lie at offsets
// that depend on it. Types without a case become opaque mid-grey, and a solid brush whose colour
// is cut off reads as 0 and so is invisible.
Colour EmfPlusPlayer::State::ReadBrush(const RecordData& d, std::size_t at) {
  switch (d.U32(at + 4)) {
    case 0: return ColourOf(d.U32(at + 8));   // solid
    case 1: return ColourOf(d.U32(at + 12));  // hatch: its foreground
    case 4: {                                 // linear gradient: the mean of its two ends
      const std::uint32_t a = d.U32(at + 32), b = d.U32(at + 36);
      // Colour channels are averaged but alpha takes the larger end, so a gradient that fades to
      // nothing still draws: 0xFFFF0000 and 0x000000FF give 0xFF7F007F.
      auto mean = [&](int shift) { return (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2; };
      return ColourOf(std::max(a >> 24, b >> 24) << 24 | mean(16) << 16 | mean(8) << 8 | mean(0));
    }
    default: return ColourOf(0xFF808080);
  }
}

// The low byte of flags is the id and the next seven bits are the kind: 1 is a brush, 2 a pen, 3 a
// path.
void EmfPlusPlayer::State::ReadObject(std::uint32_t flags, const RecordData& d) {
  if (flags & 0x8000) return;  // continued objects are images and the like
  const std::uint32_t id = flags & 0xFF, kind = (flags >> 8) & 0x7F;
  PlusObject o;
  if (kind == 1) {
    o.kind = PlusObject::BrushKind;
    o.colour = ReadBrush(d, 0);
  } else if (kind == 2) {
    o.kind = PlusObject::PenKind;
    const std::uint32_t penFlags = d.U32(8);
    o.width = d.F32(16);
    // A width that is negative, infinite or not a number is replaced by 0 before it can reach the
    // canvas.
    if (!std::isfinite(o.width) || o.width < 0) o.width = 0;
    // The optional fields the flags announce come before the pen's brush.
    std::size_t at = 20;
    // Each set flag moves at past one optional field, in flag order, so a field missed here would
    // make the brush be read from the wrong place. Flags 0x06, for example, skip two 4-byte fields
    // and put the brush at 28.
    if (penFlags & 0x01) at += 24;
    for (std::uint32_t bit = 0x02; bit <= 0x80; bit <<= 1)
      if (penFlags & bit) at += 4;
    // Here and for 0x400 the leading count is of 4-byte items, so 3 items take 16 bytes; for 0x800
    // and 0x1000 it is a length in bytes.
    if (penFlags & 0x100) at += 4 + std::size_t(d.U32(at)) * 4;
    if (penFlags & 0x200) at += 4;
    if (penFlags & 0x400) at += 4 + std::size_t(d.U32(at)) * 4;
    if (penFlags & 0x800) at += 4 + std::size_t(d.U32(at));
    if (penFlags & 0x1000) at += 4 + std::size_t(d.U32(at));
    // A damaged count can carry at past the end; the pen is then kept with its width and drawn in
    // opaque black.
    o.colour = d.Has(at, 12) ? ReadBrush(d, at) : ColourOf(0xFF000000);
  } else if (kind == 3) {
    o.kind = PlusObject::PathKind;
    const std::size_t count = d.U32(4);
    const std::uint32_t pathFlags = d.U32(8);
    o.path.points = Points(d, 12, count, pathFlags);
    const std::size_t typesAt = 12 + count * ((pathFlags & kCompressedFlag) ? 4 : 8);
    // Stores nothing unless all points and all type bytes are present, which keeps the two vectors
    // equally long. Paths with relative points also end here, since Points gives none for them.
    if (o.path.points.size() != count || !d.Has(typesAt, count)) return;
    for (std::size_t i = 0; i < count; ++i) o.path.types.push_back(std::uint8_t(d.U8(typesAt + i)));
    o.path.winding = pathFlags & 0x2000;
  } else {
    // An unsupported kind still takes over its id, so the old object goes; otherwise later records
    // would draw with a stale pen or brush.
    objects_.erase(id);
    return;
  }
  objects_[id] = std::move(o);
}

// Replays the stored points as a canvas path. The low three bits of a type choose move (0), curve
// (3) or line, and 0x80 closes the figure. Fill modes are the Windows ones, 2 for winding and 1
// for alternate.
void EmfPlusPlayer::State::DrawPathObject(const PlusPath& path, bool fill, bool stroke) {
  canvas_.SetPolyFillMode(path.winding ? 2 : 1);
  canvas_.BeginPath();
  for (std::size_t i = 0; i < path.points.size(); ++i) {
    const int kind = path.types[i] & 0x07;
    if (kind == 0) {
      canvas_.MoveTo(path.points[i]);
    } else if (kind == 3 && i + 2 < path.points.size()) {
      // A curve uses three points, two controls and an end, and starts at the current position.
      // For types 0, 3, 3, 3 the curve takes points 1 to 3 and i moves to 3, so the close bit is
      // read from the curve's last point. A curve with fewer than three points left is drawn as
      // lines.
      canvas_.PolyBezier({path.points[i], path.points[i + 1], path.points[i + 2]}, true);
      i += 2;
    } else {
      canvas_.LineTo(path.points[i]);
    }
    if (path.types[i] & 0x80) canvas_.CloseFigure();
  }
  canvas_.EndPath();
  if (fill && stroke)
    canvas_.StrokeAndFillPath();
  else if (fill)
    canvas_.FillPath();
  else
    canvas_.StrokePath();
}

// Applies one record. dual and seenHeader are the player's own fields, passed by reference so that
// its accessors report them; until a header arrives, other records are ignored.
void EmfPlusPlayer::State::Record(std::uint32_t type, std::uint32_t flags, const RecordData& d, bool& dual,
                                  bool& seenHeader) {
  if (type == Header) {
    seenHeader = true;
    dual = flags & 1;
    const double dpiX = d.U32(8);
    // An implausible resolution leaves dpi_ as it was; ToDevice divides by it, so it must not
    // become 0.
    if (dpiX > 0 && dpiX < 100000) dpi_ = dpiX;
    return;
  }
  if (!seenHeader || dual) return;  // dual metafiles draw their EMF records
  switch (type) {
    case Object: ReadObject(flags, d); break;
    case Clear: {
      const Colour c = ColourOf(d.U32(0));
      if (!c.visible) break;
      canvas_.SaveDC();
      // Clearing covers the whole bitmap whatever the clip; the RestoreDC below brings the clip
      // back.
      canvas_.ResetClip();
      const cairo_matrix_t& toBitmap = canvas_.DeviceToBitmap();
      cairo_matrix_t fromBitmap = toBitmap;
      // Each way out after SaveDC needs its own RestoreDC, this failure included.
      if (cairo_matrix_invert(&fromBitmap) != CAIRO_STATUS_SUCCESS) {
        canvas_.RestoreDC(-1);
        break;
      }
      canvas_.OverrideMapping(&fromBitmap);  // logical units are bitmap pixels here
      canvas_.SetPen(PenOf(5, 0, 0));
      canvas_.SetBrush(BrushOf(0, ColorRef(c.rgb), 0));
      canvas_.Rectangle({-1, -1, 1e6, 1e6});
      canvas_.OverrideMapping(nullptr);
      canvas_.RestoreDC(-1);
      break;
    }
    case FillRects:
    case DrawRects: {
      const bool fill = type == FillRects;
      // A fill record starts with its brush, which pushes the count to 4 and the rectangles to 8;
      // an outline record has its pen id in flags and starts with the count.
      const std::size_t at = fill ? 8 : 4, count = d.U32(fill ? 4 : 0);
      const std::size_t each = (flags & kCompressedFlag) ? 8 : 16;
      if (count > kMaxPointsPerRecord || !d.Has(at, count * each)) break;
      const Colour colour = fill ? BrushColour(flags, d.U32(0)) : Colour{};
      WithTransform(fill ? &colour : nullptr, fill ? nullptr : PenObject(flags), [&] {
        for (std::size_t i = 0; i < count && !canvas_.Spent(); ++i) canvas_.Rectangle(RectAt(d, at + i * each, flags));
      });
      break;
    }
    case FillPolygon: {
      const Colour colour = BrushColour(flags, d.U32(0));
      const std::vector<Point> pts = Points(d, 8, d.U32(4), flags);
      WithTransform(&colour, nullptr, [&] { canvas_.PolyPolygon({pts}); });
      break;
    }
    case DrawLines:
    case DrawBeziers: {
      std::vector<Point> pts = Points(d, 4, d.U32(0), flags);
      if (pts.empty()) break;
      // Closing repeats the first point, so a four-point outline becomes five points. The empty
      // check above makes front() valid.
      if (type == DrawLines && (flags & kClosedFlag)) pts.push_back(pts.front());
      WithTransform(nullptr, PenObject(flags), [&] {
        if (type == DrawLines)
          canvas_.Polyline(pts, false);
        else
          canvas_.PolyBezier(pts, false);
      });
      break;
    }
    case FillEllipse: {
      const Colour colour = BrushColour(flags, d.U32(0));
      const Rect r = RectAt(d, 4, flags);
      WithTransform(&colour, nullptr, [&] { canvas_.Ellipse(r); });
      break;
    }
    case DrawEllipse: {
      const Rect r = RectAt(d, 0, flags);
      WithTransform(nullptr, PenObject(flags), [&] { canvas_.Ellipse(r); });
      break;
    }
    case FillPie:
    case DrawPie:
    case DrawArc: {
      const bool fill = type == FillPie;
      // FillPie has its brush in front, so its angles and rectangle sit four bytes later than in
      // the other two.
      const std::size_t at = fill ? 4 : 0;
      const double start = d.F32(at), sweep = d.F32(at + 4);
      // A zero sweep puts both end points in the same place, where they no longer tell an empty
      // arc from a full turn.
      if (!std::isfinite(start) || !std::isfinite(sweep) || sweep == 0) break;
      const Rect r = RectAt(d, at + 8, flags);
      Point from, to;
      ArcPoints(r, start, sweep, from, to);
      const Colour colour = fill ? BrushColour(flags, d.U32(0)) : Colour{};
      WithTransform(fill ? &colour : nullptr, fill ? nullptr : PenObject(flags), [&] {
        // Clockwise sweeps on a y-down page: the context's clockwise arc direction.
        canvas_.SetArcDirection(sweep > 0 ? 2 : 1);
        // A full turn would also make from and to coincide, and 450 degrees would look like 90, so
        // these are drawn as whole ellipses.
        if (std::fabs(sweep) >= 360)
          canvas_.Ellipse(r);
        else
          canvas_.ArcShape(type == DrawArc ? Canvas::Arc : Canvas::Pie, r, from, to);
      });
      break;
    }
    case FillPath:
    case DrawPath: {
      auto it = objects_.find(flags & 0xFF);
      if (it == objects_.end() || it->second.kind != PlusObject::PathKind) break;
      const bool fill = type == FillPath;
      const Colour colour = fill ? BrushColour(flags, d.U32(0)) : Colour{};
      const PlusPath& path = it->second.path;
      // The path's id occupies the low byte of flags, so the pen's id comes from the data here,
      // unlike in the other outline records.
      WithTransform(fill ? &colour : nullptr, fill ? nullptr : PenObject(d.U32(0)),
                    [&] { DrawPathObject(path, fill, !fill); });
      break;
    }
    case SetWorldTransform:
    case MultiplyWorldTransform: {
      cairo_matrix_t m;
      cairo_matrix_init(&m, d.F32(0), d.F32(4), d.F32(8), d.F32(12), d.F32(16), d.F32(20));
      cairo_matrix_t check = m;
      // The inversion is tried on a copy because it overwrites its argument. It turns away
      // matrices that flatten the plane, but does not judge the offsets, so these are checked
      // separately.
      if (cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS || !std::isfinite(m.x0) || !std::isfinite(m.y0)) break;
      if (type == SetWorldTransform)
        world_ = m;
      else
        Multiply(m, flags & kAppendFlag);
      break;
    }
    case ResetWorldTransform: cairo_matrix_init_identity(&world_); break;
    case TranslateWorldTransform:
    case ScaleWorldTransform:
    case RotateWorldTransform: {
      cairo_matrix_t m;
      // A rotation has only one number; its b then reads past the data as 0 and passes the finite
      // check.
      const double a = d.F32(0), b = d.F32(4);
      if (!std::isfinite(a) || !std::isfinite(b)) break;
      if (type == TranslateWorldTransform) cairo_matrix_init_translate(&m, a, b);
      if (type == ScaleWorldTransform) {
        // A zero factor would leave a world matrix that cannot be inverted.
        if (a == 0 || b == 0) break;
        cairo_matrix_init_scale(&m, a, b);
      }
      if (type == RotateWorldTransform) cairo_matrix_init_rotate(&m, a * kPi / 180);
      Multiply(m, flags & kAppendFlag);
      break;
    }
    case SetPageTransform: {
      const double scale = d.F32(0);
      if (std::isfinite(scale) && scale > 0) pageScale_ = scale;
      unit_ = int(flags & 0xFF);
      break;
    }
    case Save:
    case BeginContainerNoParams:
      // The cap bounds the memory a long run of saves can take; from then on saves are ignored.
      if (saved_.size() < 4096) saved_[d.U32(0)] = {world_, unit_, pageScale_};
      break;
    case BeginContainer:
      // The index comes after 32 bytes that are not used here.
      if (saved_.size() < 4096) saved_[d.U32(32)] = {world_, unit_, pageScale_};
      break;
    case Restore:
    case EndContainer: {
      auto it = saved_.find(d.U32(0));
      if (it == saved_.end()) break;
      world_ = it->second.world;
      unit_ = it->second.unit;
      pageScale_ = it->second.pageScale;
      saved_.erase(it);
      break;
    }
    case ResetClip: canvas_.ResetClip(); break;
    case SetClipRect: {
      const Rect r = RectAt(d, 0, 0);
      const std::uint32_t mode = (flags >> 8) & 0x0F;
      const cairo_matrix_t m = ToDevice();
      // The override makes the rectangle count in EMF+ coordinates. There is no SaveDC around it,
      // because restoring would throw away the clip that later records need.
      canvas_.OverrideMapping(&m);
      // Mode 0 replaces the clip by resetting and then intersecting, 1 intersects and 4 excludes;
      // other modes leave the clip alone.
      if (mode == 0) canvas_.ResetClip();
      if (mode == 0 || mode == 1) canvas_.IntersectClipRect(r);
      if (mode == 4) canvas_.ExcludeClipRect(r);
      canvas_.OverrideMapping(nullptr);
      break;
    }
    default: break;  // text, images, regions and curves: not drawn
  }
}

EmfPlusPlayer::EmfPlusPlayer(Canvas& canvas, double devicePixelsPerInch)
    : state_(std::make_unique<State>(canvas, devicePixelsPerInch)) {}

// Defined here because unique_ptr can delete State only where the class is complete.
EmfPlusPlayer::~EmfPlusPlayer() = default;

void EmfPlusPlayer::Play(std::string_view records) {
  const RecordData all(records);
  std::size_t pos = 0;
  // pos never exceeds the size, so the unsigned subtraction cannot wrap.
  while (records.size() - pos >= 12) {
    const std::uint32_t type = all.U16(pos), flags = all.U16(pos + 2);
    const std::uint32_t size = all.U32(pos + 4), dataSize = all.U32(pos + 8);
    // size counts the 12-byte header, so a smaller value is malformed and 0 would loop forever.
    // dataSize may be less than the rest because of padding: size 28 with dataSize 14 leaves 2
    // bytes unused.
    if (size < 12 || size > records.size() - pos || dataSize > size - 12) return;
    if (type == EndOfFile) return;
    state_->Record(type, flags, RecordData(records.substr(pos + 12, dataSize)), dual_, seenHeader_);
    pos += size;
  }
}

}  // namespace pennaro::metafile
