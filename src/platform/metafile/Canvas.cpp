/*
 * Carries out GDI-style drawing calls on a TBitmap through cairo. A shape normally passes Begin,
 * adds its outline in bitmap pixels through LogicalToBitmap, and ends in Finish, which fills and
 * strokes it with the brush and pen in dc_. Between BeginPath and EndPath, Finish leaves the
 * outline alone so that shapes gather into one path, which is later filled, stroked or made a
 * clip. Clip changes only set clipDirty_; ApplyClip hands them to cairo before the next drawing.
 * Work is charged against a budget, and once that is spent Begin refuses to draw.
 */
#include "platform/metafile/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/metafile/CanvasFonts.h"

namespace pennaro::metafile {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Coordinates beyond this are clamped: cairo keeps 24.8 fixed point.
constexpr double kFar = 4.0e6;
// Bitmap coordinates are clamped to this many bitmaps around the bitmap: a point further out
// is garbage, and curves and edges that far only cost the rasteriser time.
constexpr double kFarInBitmaps = 16;
// Bounds the memory a long run of SaveDC calls can take.
constexpr std::size_t kMaxSavedStates = 4096;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
// What one fill or stroke costs beyond its points and pixels (it takes some microseconds).
constexpr std::int64_t kPerFill = 256;

double Finite(double v, double far = kFar) {
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -far, far);
}

// v within lo..hi as an int; the clamping is done before the conversion, which would be
// undefined for a value out of range.
int ClampToInt(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;  // NaN too
  if (v >= hi) return hi;
  return int(v);
}

// Asked before a matrix is handed to cairo: setting a singular one puts the context into an error
// state that it does not leave, and later drawing on it would do nothing.
bool Invertible(const cairo_matrix_t& m) {
  cairo_matrix_t copy = m;
  const double det = m.xx * m.yy - m.xy * m.yx;
  return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(m.x0) && std::isfinite(m.y0) &&
         cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS;
}

// A copy of part of a bitmap (x0, y0, w, h within it) as a cairo surface: the bitmap itself is
// const and may be shared, and the part keeps filtering from reaching pixels outside it.
cairo_surface_t* SurfaceOf(const TBitmap& bitmap, int transparentColor, int x0, int y0, int w, int h) {
  // A negative transparentColor means that no colour is transparent, and the cheaper format
  // without alpha will do.
  const cairo_format_t format = transparentColor >= 0 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
  cairo_surface_t* s = cairo_image_surface_create(format, w, h);
  // A failed surface has no pixels to write. It is returned as it is, and the caller destroys it
  // like a good one.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  // Pixels are written directly, so cairo is told before (flush) and after (mark dirty); otherwise
  // it could work from stale contents.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
    const std::uint32_t* in = bitmap.ScanLine(y0 + y) + x0;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = in[x] & 0xFFFFFF;
      // The bitmap's top byte is ignored: a pixel becomes either 0, which is fully clear in
      // premultiplied ARGB, or its colour with alpha 0xFF.
      row[x] = transparentColor >= 0 && p == std::uint32_t(transparentColor) ? 0 : p | 0xFF000000;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

cairo_surface_t* SurfaceOf(const TBitmap& bitmap, int transparentColor) {
  return SurfaceOf(bitmap, transparentColor, 0, 0, bitmap.Width(), bitmap.Height());
}

// The tile repeated from the bitmap's origin as the source; the tile is released.
void SetTileSource(cairo_t* cr, cairo_surface_t* tile) {
  cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, p);
  // The context now holds the pattern and the pattern holds the tile, so both local references can
  // be dropped.
  cairo_pattern_destroy(p);
  cairo_surface_destroy(tile);
}

// One raster operation on 24-bit colours: each result bit is the operation's truth table at the
// bits of pattern, source and destination.
std::uint32_t Rop3(std::uint32_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // The truth table is the byte in bits 16-23, indexed by pattern * 4 + source * 2 + destination.
  // SRCCOPY has 0xCC, with bits 2, 3, 6 and 7 set: exactly the entries where the source bit is 1,
  // so the result is s.
  const std::uint32_t code = (rop >> 16) & 0xFF;
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code >> i & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  // The complements above set the top byte too; the mask takes it off again.
  return r & 0xFFFFFF;
}

// Compares the table entries that differ only in the source bit. For 0xCC, 0x33 against 0 differ,
// so the source matters; for 0x55 (invert destination) both sides are 0x11, so it does not.
bool RopUsesSource(std::uint32_t rop) {
  const std::uint32_t c = (rop >> 16) & 0xFF;
  return ((c >> 2) & 0x33) != (c & 0x33);
}

}  // namespace

// A COLORREF keeps red in its low byte, while Rgb keeps it in bits 16-23: 0x0000FF becomes
// 0xFF0000. Green stays where it is.
Rgb RgbOfColorRef(std::uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }

bool Canvas::WithinReach(const cairo_matrix_t& unitToBitmap) const {
  // The unit square's image: a curve built under a matrix that throws it further out than the
  // clamped points could go is garbage, and its flattening alone would take very long.
  const cairo_matrix_t& m = unitToBitmap;
  // The sums are the furthest any point with coordinates from -1 to 1 can land, so they also cover
  // the unit circle that ellipses and arcs are drawn from. A radius of zero fails the Invertible
  // test.
  return Invertible(m) && std::fabs(m.x0) + std::fabs(m.xx) + std::fabs(m.xy) <= far_ &&
         std::fabs(m.y0) + std::fabs(m.yx) + std::fabs(m.yy) <= far_;
}

void SetSourceRgb(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

// --- Region ------------------------------------------------------------------------------------

Region::Region() : region_(cairo_region_create()) {}

// Edges are rounded to the nearest pixel, halves upward, so 0.4 to 2.5 becomes 0 to 3. Swapped
// corners are put in order, and a rectangle that rounds to nothing is dropped. The limit of 2^24
// keeps the widths within an int.
Region::Region(const std::vector<Rect>& rects) : region_(cairo_region_create()) {
  for (const Rect& r : rects) {
    auto pixel = [](double v) { return ClampToInt(std::floor(v + 0.5), -(1 << 24), 1 << 24); };
    const int l = pixel(std::min(r.left, r.right)), t = pixel(std::min(r.top, r.bottom));
    const int rr = pixel(std::max(r.left, r.right)), b = pixel(std::max(r.top, r.bottom));
    if (rr <= l || b <= t) continue;
    const cairo_rectangle_int_t ri{l, t, rr - l, b - t};
    cairo_region_union_rectangle(region_, &ri);
  }
}

// A real copy, not another reference to the same cairo region: the clip methods change their copy
// while saved states still share the original.
Region::Region(const Region& other) : region_(cairo_region_copy(other.region_)) {}

Region& Region::operator=(const Region& other) {
  // Without this test, assigning a region to itself would destroy it before copying it.
  if (this != &other) {
    cairo_region_destroy(region_);
    region_ = cairo_region_copy(other.region_);
  }
  return *this;
}

Region::~Region() { cairo_region_destroy(region_); }

// --- Canvas: set-up and mapping ----------------------------------------------------------------

Canvas::Canvas(TBitmap& target, const cairo_matrix_t& deviceToBitmap, double pxPerMmX, double pxPerMmY,
               std::int64_t budget)
    : target_(target),
      surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.ScanLine(0)),
                                                   CAIRO_FORMAT_RGB24, target.Width(), target.Height(),
                                                   target.Width() * 4)),
      cr_(cairo_create(surface_)),
      deviceToBitmap_(deviceToBitmap),
      pxPerMmX_(pxPerMmX > 0 && std::isfinite(pxPerMmX) ? pxPerMmX : 96 / 25.4),
      pxPerMmY_(pxPerMmY > 0 && std::isfinite(pxPerMmY) ? pxPerMmY : 96 / 25.4),
      budget_(budget),
      far_(kFarInBitmaps * std::max(target.Width(), target.Height()) + 1024),
      fonts_(std::make_unique<Fonts>()) {
  // The surface made above draws straight into the target's pixels, so the target must outlive
  // this canvas, with its rows lying one after another from ScanLine(0) at 4 bytes a pixel.
  cairo_matrix_init_identity(&dc_.world);
  // A mapping that cannot be inverted is replaced by one device unit to one bitmap pixel.
  if (!Invertible(deviceToBitmap_)) cairo_matrix_init_identity(&deviceToBitmap_);
  cairo_set_tolerance(cr_, 0.25);
}

Canvas::~Canvas() {
  fonts_.reset();
  cairo_destroy(cr_);
  // Drawing that cairo still holds back has to reach the target's pixels before the surface is let
  // go.
  cairo_surface_flush(surface_);
  cairo_surface_destroy(surface_);
}

// Returns whether any budget is left after the charge. A negative cost counts as 0, so no call can
// win budget back.
bool Canvas::Charge(std::int64_t units) {
  budget_ -= std::max<std::int64_t>(units, 0);
  return budget_ > 0;
}

// The fixed metric and English modes turn a logical unit into millimetres and then into pixels;
// their y scale is negative because logical y points up there while device y points down. With 4
// pixels a millimetre, 100 units of MM_LOMETRIC are 10 mm, or 40 pixels. Modes without a case,
// MM_TEXT among them, keep a scale of 1.
cairo_matrix_t Canvas::PageToDevice() const {
  double sx = 1, sy = 1;
  switch (dc_.mapMode) {
    case MM_LOMETRIC: sx = pxPerMmX_ * 0.1, sy = -pxPerMmY_ * 0.1; break;
    case MM_HIMETRIC: sx = pxPerMmX_ * 0.01, sy = -pxPerMmY_ * 0.01; break;
    case MM_LOENGLISH: sx = pxPerMmX_ * 0.254, sy = -pxPerMmY_ * 0.254; break;
    case MM_HIENGLISH: sx = pxPerMmX_ * 0.0254, sy = -pxPerMmY_ * 0.0254; break;
    case MM_TWIPS: sx = pxPerMmX_ * 25.4 / 1440, sy = -pxPerMmY_ * 25.4 / 1440; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: {
      sx = dc_.windowExt.x != 0 ? dc_.viewportExt.x / dc_.windowExt.x : 1;
      sy = dc_.windowExt.y != 0 ? dc_.viewportExt.y / dc_.windowExt.y : 1;
      // A viewport extent of 0 would flatten the drawing and leave a matrix that cannot be
      // inverted.
      if (sx == 0) sx = 1;
      if (sy == 0) sy = 1;
      if (dc_.mapMode == MM_ISOTROPIC) {
        // Both axes take the smaller scale but keep their own direction: 2 and -0.5 become 0.5 and
        // -0.5.
        const double s = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
      }
      break;
    }
    default: break;
  }
  cairo_matrix_t m;
  // The offset puts the window origin on the viewport origin. With window origin 100, viewport
  // origin 10 and scale 2 it is 10 - 200 = -190, and logical 100 gives 200 - 190 = 10.
  cairo_matrix_init(&m, sx, 0, 0, sy, dc_.viewportOrg.x - dc_.windowOrg.x * sx, dc_.viewportOrg.y - dc_.windowOrg.y * sy);
  return m;
}

// While an override is set, LogicalToBitmap ignores the world transform, map mode, origins and
// extents. A null or singular matrix switches back to them.
void Canvas::OverrideMapping(const cairo_matrix_t* logicalToDevice) {
  overridden_ = logicalToDevice != nullptr && Invertible(*logicalToDevice);
  if (overridden_) override_ = *logicalToDevice;
}

cairo_matrix_t Canvas::LogicalToBitmap() const {
  cairo_matrix_t worldPage, all;
  if (overridden_) {
    cairo_matrix_multiply(&all, &override_, &deviceToBitmap_);
    return all;
  }
  const cairo_matrix_t page = PageToDevice();
  // cairo_matrix_multiply applies its second argument first and its third after it, so a point
  // goes through world, page and then bitmap mapping; swapping them would move and scale the
  // drawing wrongly.
  cairo_matrix_multiply(&worldPage, &dc_.world, &page);
  cairo_matrix_multiply(&all, &worldPage, &deviceToBitmap_);
  return all;
}

Point Canvas::Map(Point p) const {
  const cairo_matrix_t m = LogicalToBitmap();
  double x = p.x, y = p.y;
  cairo_matrix_transform_point(&m, &x, &y);
  // Clamped last, in bitmap pixels, since the range that matters is that of the coordinates cairo
  // receives.
  return {Finite(x, far_), Finite(y, far_)};
}

// The square root of the area factor, one figure for a mapping that may scale its axes
// differently: 2 across and 8 down give 4. Pen widths are scaled by it.
double Canvas::PixelScale() const {
  const cairo_matrix_t m = LogicalToBitmap();
  const double det = std::fabs(m.xx * m.yy - m.xy * m.yx);
  return std::isfinite(det) ? std::sqrt(det) : 1;
}

// The rectangle's bounding box in bitmap pixels, from logical (or device) units.
Rect Canvas::MapRect(const Rect& r, bool logical) const {
  const cairo_matrix_t m = logical ? LogicalToBitmap() : deviceToBitmap_;
  // All four corners are mapped, because under a rotation or shear two opposite ones would not
  // give the bounding box.
  double xs[4] = {r.left, r.right, r.left, r.right}, ys[4] = {r.top, r.top, r.bottom, r.bottom};
  // Starts inside out, so that the first corner sets all four sides.
  Rect out{far_, far_, -far_, -far_};
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
    const double x = Finite(xs[i], far_), y = Finite(ys[i], far_);
    out.left = std::min(out.left, x), out.right = std::max(out.right, x);
    out.top = std::min(out.top, y), out.bottom = std::max(out.bottom, y);
  }
  return out;
}

void Canvas::SetMapMode(int mode) {
  if (mode >= MM_TEXT && mode <= MM_ANISOTROPIC) dc_.mapMode = mode;
}
void Canvas::SetWindowOrg(double x, double y) { dc_.windowOrg = {x, y}; }
void Canvas::SetWindowExt(double x, double y) {
  // Extents count only in the isotropic and anisotropic modes, so SetMapMode has to come first; in
  // other modes the call is ignored. Zero is refused because the window extent is a divisor in
  // PageToDevice.
  if (x != 0 && y != 0 && dc_.mapMode >= MM_ISOTROPIC) dc_.windowExt = {x, y};
}
void Canvas::SetViewportOrg(double x, double y) { dc_.viewportOrg = {x, y}; }
void Canvas::SetViewportExt(double x, double y) {
  if (x != 0 && y != 0 && dc_.mapMode >= MM_ISOTROPIC) dc_.viewportExt = {x, y};
}
void Canvas::OffsetWindowOrg(double dx, double dy) { dc_.windowOrg = {dc_.windowOrg.x + dx, dc_.windowOrg.y + dy}; }
void Canvas::OffsetViewportOrg(double dx, double dy) {
  dc_.viewportOrg = {dc_.viewportOrg.x + dx, dc_.viewportOrg.y + dy};
}
void Canvas::ScaleWindowExt(double xNum, double xDen, double yNum, double yDen) {
  // Goes through SetWindowExt so that its mode and zero tests hold here too. A zero denominator on
  // either axis leaves both extents as they were.
  if (xDen != 0 && yDen != 0) SetWindowExt(dc_.windowExt.x * xNum / xDen, dc_.windowExt.y * yNum / yDen);
}
void Canvas::ScaleViewportExt(double xNum, double xDen, double yNum, double yDen) {
  if (xDen != 0 && yDen != 0) SetViewportExt(dc_.viewportExt.x * xNum / xDen, dc_.viewportExt.y * yNum / yDen);
}

void Canvas::ModifyWorldTransform(const cairo_matrix_t& m, int mode) {
  cairo_matrix_t result;
  switch (mode) {
    case 1: cairo_matrix_init_identity(&dc_.world); return;
    case 2: cairo_matrix_multiply(&result, &m, &dc_.world); break;  // m first, then the current
    case 3: cairo_matrix_multiply(&result, &dc_.world, &m); break;
    case 4: result = m; break;
    default: return;
  }
  // A result that cannot be inverted is dropped and the transform in force stays.
  if (Invertible(result)) dc_.world = result;
}

void Canvas::SaveDC() {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(dc_);
}

// A negative number counts back from the newest saved state, and a positive one names a state by
// its place from 1. With three saved, -1 restores the third and 2 the second. The restored state
// and those saved after it are removed; 0 or a number out of range changes nothing.
void Canvas::RestoreDC(int relative) {
  std::size_t keep;
  if (relative < 0) {
    // Widened before the sign is changed, because the negative of the smallest int does not fit in
    // an int.
    const std::size_t back = std::size_t(-std::int64_t(relative));
    if (back > saved_.size()) return;
    keep = saved_.size() - back;
  } else if (relative > 0 && std::size_t(relative) <= saved_.size()) {
    keep = std::size_t(relative) - 1;
  } else {
    return;
  }
  dc_ = saved_[keep];
  saved_.resize(keep);
  // The restored state may carry another clip than the one cairo has now.
  clipDirty_ = true;
}

// --- clipping ----------------------------------------------------------------------------------

Region Canvas::ClipOrFull() const {
  // No region means no limit, but cairo's region operations need an actual one, so the whole
  // bitmap stands for it.
  if (dc_.clip.region) return *dc_.clip.region;
  return Region({Rect{0, 0, double(target_.Width()), double(target_.Height())}});
}

void Canvas::SetClipRegion(std::shared_ptr<const Region> region) {
  dc_.clip.region = std::move(region);
  clipDirty_ = true;
}

void Canvas::IntersectClipRect(const Rect& r) {
  Region combined = ClipOrFull();
  // The clip is kept in bitmap pixels, so later changes of mapping do not move it. Under a
  // rotation the rectangle's bounding box is what counts.
  const Region rect({MapRect(r, true)});
  cairo_region_intersect(combined.Get(), rect.Get());
  SetClipRegion(std::make_shared<Region>(combined));
}

void Canvas::ExcludeClipRect(const Rect& r) {
  Region combined = ClipOrFull();
  const Region rect({MapRect(r, true)});
  cairo_region_subtract(combined.Get(), rect.Get());
  // A new region is made instead of changing the current one, which states on the saved_ stack may
  // share.
  SetClipRegion(std::make_shared<Region>(combined));
}

void Canvas::OffsetClip(double dx, double dy) {
  if (!dc_.clip.region) return;
  const cairo_matrix_t m = LogicalToBitmap();
  double x = dx, y = dy;
  // Transformed as a distance, so the mapping's translation does not enter into it.
  cairo_matrix_transform_distance(&m, &x, &y);
  Region moved = *dc_.clip.region;
  cairo_region_translate(moved.Get(), int(std::lround(Finite(x))), int(std::lround(Finite(y))));
  SetClipRegion(std::make_shared<Region>(moved));
}

std::vector<Rect> Canvas::MapRegion(const std::vector<Rect>& rects, bool logical) const {
  std::vector<Rect> out;
  out.reserve(rects.size());
  for (const Rect& r : rects) out.push_back(MapRect(r, logical));
  return out;
}

void Canvas::SelectClipRegion(const std::vector<Rect>& rects, int mode, bool logical) {
  // Copying an empty list takes the clip away altogether; an empty region would instead shut out
  // all drawing.
  if (mode == RGN_COPY && rects.empty()) {
    ResetClip();
    return;
  }
  const Region given(MapRegion(rects, logical));
  Region combined = ClipOrFull();
  switch (mode) {
    case RGN_AND: cairo_region_intersect(combined.Get(), given.Get()); break;
    case RGN_OR:
      if (!dc_.clip.region) return;  // everything already
      cairo_region_union(combined.Get(), given.Get());
      break;
    case RGN_XOR: cairo_region_xor(combined.Get(), given.Get()); break;
    case RGN_DIFF: cairo_region_subtract(combined.Get(), given.Get()); break;
    case RGN_COPY:
      // Copying replaces the whole clip, paths included. The other modes change the region and
      // leave the paths, which ApplyClip still applies on top.
      combined = given;
      dc_.clip.paths.clear();
      break;
    default: return;
  }
  SetClipRegion(std::make_shared<Region>(combined));
}

void Canvas::SelectClipPath(int mode) {
  if (!path_) return;
  if (mode == RGN_COPY) {
    dc_.clip.region.reset();
    dc_.clip.paths.assign(1, path_);
  } else if (mode == RGN_AND) {
    // Paths are kept side by side because cairo intersects each new clip with the last. The limit
    // of 16 bounds the work ApplyClip has to repeat.
    if (dc_.clip.paths.size() < 16) dc_.clip.paths.push_back(path_);
  }
  path_.reset();
  clipDirty_ = true;
}

void Canvas::ResetClip() {
  dc_.clip = ClipState{};
  clipDirty_ = true;
}

// Rebuilds cairo's clip from nothing, because cairo can only narrow a clip, not widen it. The
// region's rectangles go in as one path and so count as their union; each clip path then cuts that
// down further. The current path is lost, so this must not run while a path is being gathered.
void Canvas::ApplyClip() {
  cairo_reset_clip(cr_);
  cairo_new_path(cr_);
  dc_.clip.empty = false;
  if (dc_.clip.region) {
    const int n = cairo_region_num_rectangles(dc_.clip.region->Get());
    // Noted so that Begin can turn drawing away before any outline is built.
    if (n == 0) dc_.clip.empty = true;
    Charge(n);
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(dc_.clip.region->Get(), i, &r);
      cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    }
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
  }
  for (const auto& path : dc_.clip.paths) {
    cairo_append_path(cr_, path.get());
    cairo_set_fill_rule(cr_, dc_.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
  }
  clipDirty_ = false;
}

// --- drawing -----------------------------------------------------------------------------------

bool Canvas::Begin() {
  // False means that the caller draws nothing. In an open path the outline so far is kept and the
  // clip is left alone, since both ApplyClip and a new path would wipe it out.
  if (Spent()) return false;
  if (inPath_) return true;
  if (clipDirty_) ApplyClip();
  if (dc_.clip.empty) return false;
  cairo_new_path(cr_);
  return true;
}

// Costs one unit for every 16 pixels of the path's bounding box within the bitmap: a box of 400 by
// 200 costs 5000. What lies outside the bitmap is free here.
void Canvas::ChargeArea() {
  double x1, y1, x2, y2;
  cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
  x1 = std::max(x1, 0.0), y1 = std::max(y1, 0.0);
  x2 = std::min(x2, double(target_.Width())), y2 = std::min(y2, double(target_.Height()));
  if (x2 > x1 && y2 > y1) Charge(std::int64_t((x2 - x1) * (y2 - y1) / 16));
}

void Canvas::SetBrushSource(const Brush& brush) {
  if (brush.style == BrushStyle::Pattern && brush.pattern && !brush.pattern->Empty()) {
    SetTileSource(cr_, SurfaceOf(*brush.pattern, -1));
    return;
  }
  if (brush.style != BrushStyle::Hatched) {
    SetSourceRgb(cr_, brush.color);
    return;
  }
  // An 8 x 8 tile: the hatch lines in the brush colour over the background colour (or clear).
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* t = cairo_create(s);
  if (dc_.bkOpaque) {
    SetSourceRgb(t, dc_.bkColor);
    cairo_paint(t);
  }
  SetSourceRgb(t, brush.color);
  // Without antialiasing, each cell of the tile is either fully set or not at all.
  cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
  const int h = brush.hatch;
  for (int i = 0; i < 8; ++i) {
    // Hatches 4 and 5 are the crossed kinds: each passes two of these tests and so gets both sets
    // of lines.
    if (h == 0 || h == 4) cairo_rectangle(t, i, 7, 1, 1);       // horizontal
    if (h == 1 || h == 4) cairo_rectangle(t, 0, i, 1, 1);       // vertical
    if (h == 2 || h == 5) cairo_rectangle(t, i, i, 1, 1);       // forward diagonal
    if (h == 3 || h == 5) cairo_rectangle(t, 7 - i, i, 1, 1);   // backward diagonal
  }
  cairo_fill(t);
  cairo_destroy(t);
  SetTileSource(cr_, s);
}

// Prepares width, joins, dashes and colour for a stroke; false means that nothing is to be
// stroked. The width is in bitmap pixels, as the outline is stroked with no matrix set.
bool Canvas::SetPenSource() {
  const Pen& pen = dc_.pen;
  if (pen.style == PenStyle::Null || dc_.rop2 == 11) return false;  // R2_NOP draws nothing
  // A pen wider than four bitmaps covers all it can; wider still only costs the stroker time.
  const double widest = 4.0 * std::max(target_.Width(), target_.Height()) + 16;
  // A pen of width 2 at a scale of 3 is 6 pixels wide. Zero width, or one that scales to less than
  // a pixel, gives 1 pixel, so that thin lines do not fade away.
  const double width = pen.width <= 0 ? 1.0 : std::clamp(pen.width * PixelScale(), 1.0, widest);
  cairo_set_line_width(cr_, width);
  cairo_set_line_join(cr_, pen.join);
  cairo_set_miter_limit(cr_, std::clamp(dc_.miterLimit, 1.0, 100.0));
  cairo_line_cap_t cap = pen.cap;
  // Pattern lengths of one-pixel pens; wider pens stretch them by their width.
  static const double kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                      kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  const double* dashes = nullptr;
  int count = 0;
  switch (pen.style) {
    case PenStyle::Dash: dashes = kDash, count = 2; break;
    case PenStyle::Dot: dashes = kDot, count = 2; break;
    case PenStyle::DashDot: dashes = kDashDot, count = 4; break;
    case PenStyle::DashDotDot: dashes = kDashDotDot, count = 6; break;
    default: break;
  }
  if (count > 0) {
    double scaled[6];
    // At a width of 6 the unit is 2, so a dash of 18 with a gap of 6 becomes 36 and 12.
    const double unit = width > 1.5 ? width / 3 : 1;
    for (int i = 0; i < count; ++i) scaled[i] = dashes[i] * unit;
    cairo_set_dash(cr_, scaled, count, 0);
    // Round or square caps reach half the width past each end. At a width of 6, dots have gaps of
    // 6, which two such caps would close.
    cap = CAIRO_LINE_CAP_BUTT;
  } else {
    // The dash pattern stays in the context, so a solid pen has to clear what an earlier one set.
    cairo_set_dash(cr_, nullptr, 0, 0);
  }
  cairo_set_line_cap(cr_, cap);
  SetSourceRgb(cr_, pen.color);
  return true;
}

void Canvas::Finish(bool fill, bool stroke) {
  // The outline stays in the context for EndPath to collect; nothing is charged for its area or
  // painted yet.
  if (inPath_) return;
  ChargeArea();
  Charge((fill ? kPerFill : 0) + (stroke ? kPerFill : 0));
  // The cost is taken before painting, so a shape that uses up the budget is dropped rather than
  // drawn.
  if (Spent()) {
    cairo_new_path(cr_);
    return;
  }
  if (fill && dc_.brush.style != BrushStyle::Null) {
    SetBrushSource(dc_.brush);
    cairo_set_fill_rule(cr_, dc_.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    // The outline is preserved for the stroke, which comes second so that the border lies over the
    // fill.
    cairo_fill_preserve(cr_);
    drew_ = true;
  }
  if (stroke && SetPenSource()) {
    cairo_stroke_preserve(cr_);
    drew_ = true;
  }
  cairo_new_path(cr_);
}

void Canvas::AddPolygon(const std::vector<Point>& pts) {
  if (pts.empty()) return;
  Charge(std::int64_t(pts.size()));
  // One matrix serves all the points; calling Map for each would build it again every time.
  const cairo_matrix_t m = LogicalToBitmap();
  for (std::size_t i = 0; i < pts.size(); ++i) {
    double x = pts[i].x, y = pts[i].y;
    cairo_matrix_transform_point(&m, &x, &y);
    if (i == 0)
      cairo_move_to(cr_, Finite(x, far_), Finite(y, far_));
    else
      cairo_line_to(cr_, Finite(x, far_), Finite(y, far_));
  }
  cairo_close_path(cr_);
}

void Canvas::MoveTo(Point p) {
  dc_.position = p;
  if (inPath_) {
    const Point d = Map(p);
    cairo_move_to(cr_, d.x, d.y);
  }
}

void Canvas::LineTo(Point p) {
  if (Begin()) {
    const Point a = Map(dc_.position), b = Map(p);
    // Outside a path the line starts at the current position. Inside one it goes on from cairo's
    // current point, so that the figure stays connected and can be joined and closed.
    if (!inPath_ || !cairo_has_current_point(cr_)) cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    Charge(1);
    Finish(false, true);
  }
  // Moves on even when nothing was drawn, so that later calls relative to it still start in the
  // right place.
  dc_.position = p;
}

void Canvas::Polyline(const std::vector<Point>& pts, bool fromCurrent) {
  if (pts.empty()) return;
  if (Begin()) {
    Charge(std::int64_t(pts.size()));
    std::size_t i = 0;
    // Without fromCurrent the first point is only the start and is used up here; with it, the list
    // holds nothing but line ends.
    Point first = fromCurrent ? Map(dc_.position) : Map(pts[i++]);
    if (!inPath_ || !fromCurrent || !cairo_has_current_point(cr_)) cairo_move_to(cr_, first.x, first.y);
    for (; i < pts.size(); ++i) {
      const Point d = Map(pts[i]);
      cairo_line_to(cr_, d.x, d.y);
    }
    Finish(false, true);
  }
  if (fromCurrent) dc_.position = pts.back();
}

void Canvas::PolyBezier(const std::vector<Point>& pts, bool fromCurrent) {
  if (pts.empty()) return;
  if (Begin()) {
    Charge(std::int64_t(pts.size()) * 4);
    std::size_t i = 0;
    const Point first = fromCurrent ? Map(dc_.position) : Map(pts[i++]);
    if (!inPath_ || !fromCurrent || !cairo_has_current_point(cr_)) cairo_move_to(cr_, first.x, first.y);
    // Each curve takes two control points and an end. Seven points without fromCurrent give curves
    // from points 1-3 and 4-6 after start point 0; a remainder of one or two points is not drawn.
    for (; i + 2 < pts.size(); i += 3) {
      const Point a = Map(pts[i]), b = Map(pts[i + 1]), c = Map(pts[i + 2]);
      cairo_curve_to(cr_, a.x, a.y, b.x, b.y, c.x, c.y);
    }
    Finish(false, true);
  }
  if (fromCurrent) dc_.position = pts.back();
}

void Canvas::PolyPolygon(const std::vector<std::vector<Point>>& polys) {
  if (!Begin()) return;
  // All the polygons go into one path, so the fill rule works across them: with even-odd, a
  // polygon inside another leaves a hole.
  for (const auto& poly : polys) AddPolygon(poly);
  Finish(true, true);
}

void Canvas::PolyPolyline(const std::vector<std::vector<Point>>& lines) {
  if (!Begin()) return;
  for (const auto& line : lines) {
    Charge(std::int64_t(line.size()));
    for (std::size_t i = 0; i < line.size(); ++i) {
      const Point d = Map(line[i]);
      if (i == 0)
        cairo_move_to(cr_, d.x, d.y);
      else
        cairo_line_to(cr_, d.x, d.y);
    }
  }
  Finish(false, true);
}

void Canvas::Rectangle(const Rect& r) {
  if (!Begin()) return;
  // Four mapped corners rather than a box, so that a rotated world transform gives a rotated
  // rectangle.
  AddPolygon({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
  Finish(true, true);
}

void Canvas::AddEllipse(const Rect& r) {
  const double rx = std::fabs(r.right - r.left) / 2, ry = std::fabs(r.bottom - r.top) / 2;
  // The ellipse is a unit circle seen through a matrix that moves it to the box's centre and
  // scales it by the radii. A box with no width or height adds nothing, as WithinReach refuses it.
  cairo_matrix_t m = LogicalToBitmap();
  cairo_matrix_translate(&m, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  cairo_matrix_scale(&m, rx, ry);
  if (!WithinReach(m)) return;
  cairo_save(cr_);
  cairo_set_matrix(cr_, &m);
  // Keeps cairo from drawing a line from the last point to the start of the circle.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr_);
  // The matrix is put back before the stroke; left in place it would distort the pen along with
  // the circle.
  cairo_restore(cr_);
}

void Canvas::Ellipse(const Rect& r) {
  if (!Begin()) return;
  AddEllipse(r);
  Finish(true, true);
}

void Canvas::RoundRect(const Rect& r, double cornerW, double cornerH) {
  if (!Begin()) return;
  const double l = std::min(r.left, r.right), rt = std::max(r.left, r.right);
  const double t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
  // A corner cannot take more than half a side: on a 100 by 40 rectangle, corners of 60 by 60 get
  // radii of 30 and 20.
  const double rx = std::min(std::fabs(cornerW) / 2, (rt - l) / 2), ry = std::min(std::fabs(cornerH) / 2, (b - t) / 2);
  cairo_matrix_t corner = LogicalToBitmap();
  cairo_matrix_translate(&corner, l, t);
  cairo_matrix_scale(&corner, rt - l, b - t);
  const cairo_matrix_t base = LogicalToBitmap();
  if (rx <= 0 || ry <= 0 || !WithinReach(corner)) {
    AddPolygon({{l, t}, {rt, t}, {rt, b}, {l, b}});
    Finish(true, true);
    return;
  }
  cairo_save(cr_);
  cairo_set_matrix(cr_, &base);
  cairo_new_sub_path(cr_);
  // The centres run from top right to bottom right, bottom left and top left. Quarter i covers (i
  // - 1) * 90 to i * 90 degrees, so the first goes from -90 to 0, and cairo_arc joins each quarter
  // to the one before with a straight side.
  const double cx[4] = {rt - rx, rt - rx, l + rx, l + rx}, cy[4] = {t + ry, b - ry, b - ry, t + ry};
  for (int i = 0; i < 4; ++i) {
    cairo_save(cr_);
    cairo_translate(cr_, cx[i], cy[i]);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, (i - 1) * kPi / 2, i * kPi / 2);
    cairo_restore(cr_);
  }
  cairo_close_path(cr_);
  cairo_restore(cr_);
  Finish(true, true);
}

void Canvas::AddArc(const Rect& box, Point start, Point end, bool withLine) {
  const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const double rx = std::fabs(box.right - box.left) / 2, ry = std::fabs(box.bottom - box.top) / 2;
  cairo_matrix_t m = LogicalToBitmap();
  // Counterclockwise as the device shows it: on a y-down device that is the negative direction
  // of a mapping that keeps orientation.
  const bool flips = m.xx * m.yy - m.xy * m.yx < 0;
  bool negative = !flips;
  if (dc_.clockwise) negative = !negative;
  cairo_matrix_translate(&m, cx, cy);
  cairo_matrix_scale(&m, rx, ry);
  // Also guards the divisions below: with a radius of 0 the matrix cannot be inverted and the
  // method ends here.
  if (!WithinReach(m)) return;
  // Dividing by the radii takes the points into the unit circle's own coordinates. They need not
  // lie on the ellipse, as only their direction from the centre counts.
  const double a1 = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
  double a2 = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
  // Start and end in the same direction mean the whole ellipse; cairo would otherwise draw an
  // empty arc.
  if (a1 == a2) a2 = negative ? a1 - 2 * kPi : a1 + 2 * kPi;
  cairo_save(cr_);
  cairo_set_matrix(cr_, &m);
  // With a current point cairo_arc first draws a line to the start of the arc, which pies and
  // ArcTo want; a new sub-path prevents it for the others.
  if (!withLine) cairo_new_sub_path(cr_);
  if (negative)
    cairo_arc_negative(cr_, 0, 0, 1, a1, a2);
  else
    cairo_arc(cr_, 0, 0, 1, a1, a2);
  cairo_restore(cr_);
}

void Canvas::ArcShape(ArcKind kind, const Rect& box, Point start, Point end) {
  if (Begin()) {
    // Starting at the centre gives the first radius, as AddArc joins on with a line; closing the
    // path gives the second.
    if (kind == Pie) {
      const Point c = Map({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
      cairo_move_to(cr_, c.x, c.y);
      AddArc(box, start, end, true);
      cairo_close_path(cr_);
    } else if (kind == ArcTo) {
      const Point p = Map(dc_.position);
      if (!inPath_ || !cairo_has_current_point(cr_)) cairo_move_to(cr_, p.x, p.y);
      AddArc(box, start, end, true);
    } else {
      AddArc(box, start, end, false);
      if (kind == Chord) cairo_close_path(cr_);
    }
    Charge(8);
    Finish(kind == Chord || kind == Pie, true);
  }
  if (kind == ArcTo) {
    // The current position ends on the arc, at the radial through the end point.
    const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const double rx = std::fabs(box.right - box.left) / 2, ry = std::fabs(box.bottom - box.top) / 2;
    // An empty box has no arc to end on, so the position stays where it was.
    if (rx > 0 && ry > 0) {
      const double a = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
      dc_.position = {cx + rx * std::cos(a), cy + ry * std::sin(a)};
    }
  }
}

void Canvas::AngleArc(Point center, double radius, double startDeg, double sweepDeg) {
  if (!std::isfinite(startDeg) || !std::isfinite(sweepDeg) || !std::isfinite(radius)) return;
  // The sweep is limited to ten turns either way, since each further turn only goes over the same
  // circle again.
  const double a1 = startDeg * kPi / 180, a2 = (startDeg + std::clamp(sweepDeg, -3600.0, 3600.0)) * kPi / 180;
  // Angles are counterclockwise with y up.
  const Point from{center.x + radius * std::cos(a1), center.y - radius * std::sin(a1)};
  const Point to{center.x + radius * std::cos(a2), center.y - radius * std::sin(a2)};
  if (Begin()) {
    const Point p = Map(dc_.position);
    if (!inPath_ || !cairo_has_current_point(cr_)) cairo_move_to(cr_, p.x, p.y);
    cairo_matrix_t m = LogicalToBitmap();
    cairo_matrix_translate(&m, center.x, center.y);
    // The negative y scale makes y point up in the circle's coordinates, so growing angles run
    // counterclockwise, in agreement with from and to above.
    cairo_matrix_scale(&m, radius, -radius);
    if (WithinReach(m)) {
      cairo_save(cr_);
      cairo_set_matrix(cr_, &m);
      if (a2 >= a1)
        cairo_arc(cr_, 0, 0, 1, a1, a2);
      else
        cairo_arc_negative(cr_, 0, 0, 1, a1, a2);
      cairo_restore(cr_);
    } else {
      // The circle is empty or out of reach, so only the line that leads up to its start is drawn.
      const Point d = Map(from);
      cairo_line_to(cr_, d.x, d.y);
    }
    Charge(8);
    Finish(false, true);
  }
  dc_.position = to;
}

void Canvas::SetPixel(Point p, Rgb c) {
  if (!Begin() || inPath_) return;
  const Point d = Map(p);
  // The pixel is the one that holds the mapped point: (3.7, 2.2) colours pixel (3, 2) whole,
  // without blending.
  cairo_rectangle(cr_, std::floor(d.x), std::floor(d.y), 1, 1);
  SetSourceRgb(cr_, c);
  cairo_fill(cr_);
  drew_ = true;
}

void Canvas::CloseFigure() {
  if (inPath_ && cairo_has_current_point(cr_)) cairo_close_path(cr_);
}

// --- paths -------------------------------------------------------------------------------------

void Canvas::BeginPath() {
  // The clip must be brought up to date now: ApplyClip clears the current path, and Begin does not
  // call it while a path is open.
  if (clipDirty_) ApplyClip();
  cairo_new_path(cr_);
  inPath_ = true;
  path_.reset();
}

void Canvas::EndPath() {
  if (!inPath_) return;
  inPath_ = false;
  // The copy is in bitmap pixels, so a later change of mapping does not affect it. It is shared
  // because SelectClipPath may keep it in the clip, and in saved states, after path_ is reset.
  path_ = std::shared_ptr<cairo_path_t>(cairo_copy_path(cr_), cairo_path_destroy);
  cairo_new_path(cr_);
}

void Canvas::AbortPath() {
  inPath_ = false;
  path_.reset();
  cairo_new_path(cr_);
}

void Canvas::FillPath() {
  // path_ is set by EndPath and cleared by BeginPath, so this acts on a finished path and not on
  // one still being gathered. Once drawn, the path is used up.
  if (!path_ || !Begin()) return;
  cairo_append_path(cr_, path_.get());
  Finish(true, false);
  path_.reset();
}

void Canvas::StrokePath() {
  if (!path_ || !Begin()) return;
  cairo_append_path(cr_, path_.get());
  Finish(false, true);
  path_.reset();
}

void Canvas::StrokeAndFillPath() {
  if (!path_ || !Begin()) return;
  cairo_append_path(cr_, path_.get());
  Finish(true, true);
  path_.reset();
}

// --- regions -----------------------------------------------------------------------------------

void Canvas::AddRegionPath(const std::vector<Rect>& rects, bool logical) {
  Charge(std::int64_t(rects.size()));
  for (const Rect& r : MapRegion(rects, logical)) cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void Canvas::FillRegion(const std::vector<Rect>& rects, const Brush& brush, bool logical) {
  // Begin is also true inside an open path; the second test keeps the region's rectangles out of
  // the path being gathered.
  if (!Begin() || inPath_) return;
  AddRegionPath(rects, logical);
  ChargeArea();
  if (brush.style != BrushStyle::Null && !Spent()) {
    SetBrushSource(brush);
    // Rectangles of a list may overlap. MapRect gives them all the same direction, so winding
    // fills the overlap, where even-odd would leave it blank.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
    drew_ = true;
  }
  cairo_new_path(cr_);
}

void Canvas::FrameRegion(const std::vector<Rect>& rects, const Brush& brush, double w, double h, bool logical) {
  if (!Begin() || inPath_) return;
  AddRegionPath(rects, logical);
  const cairo_matrix_t m = logical ? LogicalToBitmap() : deviceToBitmap_;
  double x = w, y = h;
  // The frame's width and height are turned into pixels and the larger becomes the line width,
  // from 1 to 1000.
  cairo_matrix_transform_distance(&m, &x, &y);
  cairo_set_line_width(cr_, std::clamp(std::max(std::fabs(x), std::fabs(y)), 1.0, 1000.0));
  cairo_set_dash(cr_, nullptr, 0, 0);
  SetBrushSource(brush);
  cairo_stroke(cr_);
  drew_ = true;
}

void Canvas::InvertRegion(const std::vector<Rect>& rects, bool logical) {
  // Without a source RasterOp does not use the matrix, so any would do.
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  for (const Rect& r : MapRegion(rects, logical)) {
    if (Spent()) return;
    RasterOp(r, nullptr, 0x00550009, identity);  // DSTINVERT
  }
}

// --- bitmaps -----------------------------------------------------------------------------------

void Canvas::RasterOp(const Rect& box, const TBitmap* src, std::uint32_t rop, const cairo_matrix_t& srcToBitmap) {
  // cairo has no ternary raster operations, so the result is worked out by hand: the source is
  // drawn into a temporary surface, each pixel is combined with brush colour and target through
  // Rop3, and the outcome is painted back.
  if (!Begin() || inPath_) return;
  // Widened to whole pixels and cut to the bitmap, so that the row accesses below stay inside the
  // target.
  const int x0 = ClampToInt(std::floor(box.left), 0, target_.Width()), y0 = ClampToInt(std::floor(box.top), 0, target_.Height());
  const int x1 = ClampToInt(std::ceil(box.right), 0, target_.Width()), y1 = ClampToInt(std::ceil(box.bottom), 0, target_.Height());
  if (x1 <= x0 || y1 <= y0) return;
  const int w = x1 - x0, h = y1 - y0;
  // Charged before the temporary surface is allocated.
  if (!Charge(kPerFill + std::int64_t(w) * h / 4)) return;
  cairo_surface_t* temp = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(temp) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(temp);
    return;
  }
  if (src && RopUsesSource(rop)) {
    cairo_t* t = cairo_create(temp);
    cairo_matrix_t m = srcToBitmap;
    cairo_matrix_t shift;
    cairo_matrix_init_translate(&shift, -x0, -y0);
    // Moves the drawing so that bitmap pixel (x0, y0) falls on pixel (0, 0) of the temporary
    // surface.
    cairo_matrix_multiply(&m, &m, &shift);
    if (Invertible(m)) {
      cairo_surface_t* s = SurfaceOf(*src, -1);
      cairo_set_matrix(t, &m);
      cairo_set_source_surface(t, s, 0, 0);
      // Repeats the edge pixels outward; otherwise filtering at the border would mix in
      // transparent black.
      cairo_pattern_set_extend(cairo_get_source(t), CAIRO_EXTEND_PAD);
      cairo_paint(t);
      cairo_surface_destroy(s);
    }
    cairo_destroy(t);
  }
  cairo_surface_flush(temp);
  // The loop reads the target's rows directly, so drawing that cairo still holds back has to be
  // written to them first.
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(temp);
  const int stride = cairo_image_surface_get_stride(temp);
  const std::uint32_t pattern = dc_.brush.color;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
    const std::uint32_t* dst = target_.ScanLine(y0 + y) + x0;
    for (int x = 0; x < w; ++x) row[x] = Rop3(rop, pattern, row[x] & 0xFFFFFF, dst[x] & 0xFFFFFF);
  }
  cairo_surface_mark_dirty(temp);
  // Back through the clip, within the destination's own outline.
  cairo_new_path(cr_);
  cairo_rectangle(cr_, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_set_source_surface(cr_, temp, x0, y0);
  cairo_fill(cr_);
  cairo_surface_destroy(temp);
  drew_ = true;
}

void Canvas::BitBlt(const Rect& dest, const TBitmap* src, const Rect& srcRect, std::uint32_t rop, int transparentColor,
                    double constantAlpha) {
  if (!Begin() || inPath_) return;
  if (src && src->Empty()) return;
  const double sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  const double dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  cairo_matrix_t srcToBitmap = LogicalToBitmap();
  if (src && sw != 0 && sh != 0) {
    // cairo applies the latest call first, so a source point loses the source origin, is scaled,
    // and is then moved to the destination. Ten pixels drawn 40 wide at 100 put source offset 5 at
    // 5 * 4 + 100 = 120. A negative width or height mirrors the picture.
    cairo_matrix_translate(&srcToBitmap, dest.left, dest.top);
    cairo_matrix_scale(&srcToBitmap, dw / sw, dh / sh);
    cairo_matrix_translate(&srcToBitmap, -srcRect.left, -srcRect.top);
  }
  const Rect box = MapRect(dest, true);
  // The operation is told by its truth-table byte, whatever the other bits of the code hold.
  const bool plainCopy = rop == SRCCOPY || (((rop >> 16) & 0xFF) == 0xCC);
  const bool patternFill = ((rop >> 16) & 0xFF) == 0xF0;
  if (plainCopy && src && sw != 0 && sh != 0) {
    if (!Invertible(srcToBitmap)) return;
    const double area = std::max(0.0, std::min(box.right, double(target_.Width())) - std::max(box.left, 0.0)) *
                        std::max(0.0, std::min(box.bottom, double(target_.Height())) - std::max(box.top, 0.0));
    if (!Charge(kPerFill + std::int64_t(area / 16) + std::int64_t(src->Width()) * src->Height() / 16)) return;
    // Only the source rectangle's pixels are taken.
    const int sx0 = ClampToInt(std::floor(std::min(srcRect.left, srcRect.right)), 0, src->Width() - 1);
    const int sy0 = ClampToInt(std::floor(std::min(srcRect.top, srcRect.bottom)), 0, src->Height() - 1);
    // At least one pixel is taken even when the rectangle lies outside the source, so the surface
    // never has a size of 0.
    const int sx1 = ClampToInt(std::ceil(std::max(srcRect.left, srcRect.right)), sx0 + 1, src->Width());
    const int sy1 = ClampToInt(std::ceil(std::max(srcRect.top, srcRect.bottom)), sy0 + 1, src->Height());
    cairo_surface_t* s = SurfaceOf(*src, transparentColor, sx0, sy0, sx1 - sx0, sy1 - sy0);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    // The copied part starts at its own (0, 0), so the mapping is shifted by where that part lies
    // in the source.
    cairo_matrix_translate(&srcToBitmap, sx0, sy0);
    cairo_matrix_t inverse = srcToBitmap;
    // A cairo pattern's matrix leads from the drawing to the pattern, the reverse of the mapping
    // built here.
    cairo_matrix_invert(&inverse);
    cairo_pattern_set_matrix(p, &inverse);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    // Enlarged pixels stay square, as the device draws them; reduced ones are averaged.
    const double enlarge = std::fabs(srcToBitmap.xx * srcToBitmap.yy - srcToBitmap.xy * srcToBitmap.yx);
    cairo_pattern_set_filter(p, enlarge >= 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    AddPolygon({{dest.left, dest.top}, {dest.right, dest.top}, {dest.right, dest.bottom}, {dest.left, dest.bottom}});
    // The destination's outline becomes an extra clip for the paint; the restore takes it away and
    // leaves the drawing's own clip in force.
    cairo_save(cr_);
    cairo_clip(cr_);
    cairo_set_source(cr_, p);
    cairo_paint_with_alpha(cr_, std::clamp(constantAlpha, 0.0, 1.0));
    cairo_restore(cr_);
    cairo_pattern_destroy(p);
    cairo_surface_destroy(s);
    drew_ = true;
    return;
  }
  // Filled through the brush source so that hatches and bitmap patterns show; RasterOp knows only
  // the brush's plain colour.
  if (patternFill) {
    AddPolygon({{dest.left, dest.top}, {dest.right, dest.top}, {dest.right, dest.bottom}, {dest.left, dest.bottom}});
    ChargeArea();
    if (dc_.brush.style != BrushStyle::Null && !Spent()) {
      SetBrushSource(dc_.brush);
      cairo_fill(cr_);
      drew_ = true;
    }
    cairo_new_path(cr_);
    return;
  }
  RasterOp(box, src, rop, srcToBitmap);
}

void Canvas::GradientRect(const Rect& r, Rgb from, Rgb to, bool vertical) {
  if (!Begin() || inPath_) return;
  // The colour line runs between two mapped corners, so the gradient turns and mirrors together
  // with the rectangle.
  const Point a = Map({r.left, r.top}), b = vertical ? Map({r.left, r.bottom}) : Map({r.right, r.top});
  AddPolygon({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
  ChargeArea();
  cairo_pattern_t* p = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
  cairo_pattern_add_color_stop_rgb(p, 0, (from >> 16 & 0xFF) / 255.0, (from >> 8 & 0xFF) / 255.0, (from & 0xFF) / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, (to >> 16 & 0xFF) / 255.0, (to >> 8 & 0xFF) / 255.0, (to & 0xFF) / 255.0);
  cairo_set_source(cr_, p);
  cairo_fill(cr_);
  cairo_pattern_destroy(p);
  drew_ = true;
}

void Canvas::FillTriangle(const Point pts[3], Rgb color) {
  // As in the other direct fills, an open path is left untouched and nothing is painted.
  if (!Begin() || inPath_) return;
  AddPolygon({pts[0], pts[1], pts[2]});
  ChargeArea();
  SetSourceRgb(cr_, color);
  cairo_fill(cr_);
  drew_ = true;
}

}  // namespace pennaro::metafile
