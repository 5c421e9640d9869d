#pragma once
// The device context the metafile players draw through: the drawing state of a Windows device
// context (objects, colours, modes, window and viewport, world transform, current position,
// clipping, the path bracket, saved states) over a cairo surface that is the target bitmap's own
// pixel buffer. Coordinates given to it are logical; it maps them to bitmap pixels itself.
// Work is counted against a budget: once spent, every drawing call does nothing.
#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace pennaro::metafile {

struct Point {
  double x = 0, y = 0;
};
struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// Colours are 0x00RRGGBB, as bitmap pixels are.
using Rgb = std::uint32_t;
Rgb RgbOfColorRef(std::uint32_t colorRef);  // 0x00BBGGRR with flag bits in the top byte
void SetSourceRgb(cairo_t* cr, Rgb c);

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };
struct Pen {
  PenStyle style = PenStyle::Solid;
  double width = 0;  // logical units; 0 is one pixel
  Rgb color = 0;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
  cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
};

enum class BrushStyle { Solid, Null, Hatched, Pattern };
struct Brush {
  BrushStyle style = BrushStyle::Solid;
  Rgb color = 0xFFFFFF;
  int hatch = 0;                          // HS_HORIZONTAL (0) .. HS_DIAGCROSS (5)
  std::shared_ptr<const TBitmap> pattern;  // for Pattern
};

struct Font {
  double height = 0;  // logical; negative: character height, positive: cell height
  double escapement = 0;  // tenths of a degree, counterclockwise
  int weight = 400;
  bool italic = false, underline = false, strikeout = false;
  int charset = 0;
  std::string face;  // UTF-8
};

// A set of pixel rectangles in bitmap pixels (regions and rectangular clips).
class Region {
 public:
  Region();
  explicit Region(const std::vector<Rect>& deviceRects);
  Region(const Region& other);
  Region& operator=(const Region& other);
  ~Region();
  cairo_region_t* Get() const { return region_; }

 private:
  cairo_region_t* region_;
};

// A logical region as a metafile defines it: rectangles in the units the record gives.
struct RegionObject {
  std::vector<Rect> rects;
};

enum RegionMode { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

struct GdiObject {
  enum Kind { None, PenKind, BrushKind, FontKind, RegionKind, Other } kind = None;
  Pen pen;
  Brush brush;
  Font font;
  RegionObject region;
};

enum MapMode { MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS, MM_ISOTROPIC, MM_ANISOTROPIC };

class Canvas {
 public:
  // Draws into target (its pixels are the surface). deviceToBitmap maps device pixels, the
  // units viewport extents and regions are given in, to bitmap pixels; devicePixelsPerMm is the
  // device resolution the fixed mapping modes use.
  Canvas(TBitmap& target, const cairo_matrix_t& deviceToBitmap, double devicePixelsPerMmX,
         double devicePixelsPerMmY, std::int64_t budget);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool Spent() const { return budget_ <= 0; }
  // Charges work to the budget (a record, points, pixels); false once it is spent.
  bool Charge(std::int64_t units);
  bool DrewSomething() const { return drew_; }

  // --- state
  void SetMapMode(int mode);
  void SetWindowOrg(double x, double y);
  void SetWindowExt(double x, double y);
  void SetViewportOrg(double x, double y);
  void SetViewportExt(double x, double y);
  void OffsetWindowOrg(double dx, double dy);
  void OffsetViewportOrg(double dx, double dy);
  void ScaleWindowExt(double xNum, double xDen, double yNum, double yDen);
  void ScaleViewportExt(double xNum, double xDen, double yNum, double yDen);
  // eM11, eM12, eM21, eM22, eDx, eDy; mode 1 identity, 2 left multiply, 3 right multiply, 4 set.
  void ModifyWorldTransform(const cairo_matrix_t& m, int mode);
  void SetBkColor(Rgb c) { dc_.bkColor = c; }
  void SetTextColor(Rgb c) { dc_.textColor = c; }
  void SetBkMode(int mode) { dc_.bkOpaque = mode == 2; }
  void SetPolyFillMode(int mode) { dc_.winding = mode == 2; }
  void SetTextAlign(int align) { dc_.textAlign = align; }
  void SetArcDirection(int dir) { dc_.clockwise = dir == 2; }
  void SetMiterLimit(double limit) { dc_.miterLimit = limit; }
  void SetRop2(int rop2) { dc_.rop2 = rop2; }
  void SetPen(const Pen& pen) { dc_.pen = pen; }
  void SetBrush(const Brush& brush) { dc_.brush = brush; }
  void SetFont(const Font& font) { dc_.font = font; }
  const Brush& CurrentBrush() const { return dc_.brush; }
  void SaveDC();
  void RestoreDC(int relative);  // negative: that many back; positive: that saved state

  // --- clipping (rectangles in logical units)
  void IntersectClipRect(const Rect& r);
  void ExcludeClipRect(const Rect& r);
  void OffsetClip(double dx, double dy);
  // Rectangles in device units (EMF) or logical units (WMF); none with RGN_COPY resets the clip.
  void SelectClipRegion(const std::vector<Rect>& rects, int mode, bool logical);
  void SelectClipPath(int mode);
  void ResetClip();

  // --- lines and shapes (logical units)
  void MoveTo(Point p);
  void LineTo(Point p);
  void Polyline(const std::vector<Point>& pts, bool fromCurrent);  // fromCurrent: PolylineTo
  void PolyBezier(const std::vector<Point>& pts, bool fromCurrent);
  void PolyPolygon(const std::vector<std::vector<Point>>& polys);
  void PolyPolyline(const std::vector<std::vector<Point>>& lines);
  void Rectangle(const Rect& r);
  void RoundRect(const Rect& r, double cornerW, double cornerH);
  void Ellipse(const Rect& r);
  enum ArcKind { Arc, Chord, Pie, ArcTo };
  void ArcShape(ArcKind kind, const Rect& box, Point start, Point end);
  void AngleArc(Point center, double radius, double startDeg, double sweepDeg);
  void SetPixel(Point p, Rgb c);
  void CloseFigure();

  // --- paths
  void BeginPath();
  void EndPath();
  void AbortPath();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();

  // --- regions (device rectangles for EMF, logical for WMF)
  void FillRegion(const std::vector<Rect>& rects, const Brush& brush, bool logical);
  void FrameRegion(const std::vector<Rect>& rects, const Brush& brush, double w, double h, bool logical);
  void InvertRegion(const std::vector<Rect>& rects, bool logical);

  // --- bitmaps: the source rectangle (pixels of src) drawn into the logical destination
  // rectangle with the raster operation; src may be null for operations without a source.
  void BitBlt(const Rect& dest, const TBitmap* src, const Rect& srcRect, std::uint32_t rop,
              int transparentColor = -1, double constantAlpha = 1.0);
  void GradientRect(const Rect& r, Rgb from, Rgb to, bool vertical);
  void FillTriangle(const Point pts[3], Rgb color);

  // --- text: UTF-16 at p (or the current position with TA_UPDATECP); dx the logical advances
  // (may be empty); clip and opaque rectangles as ExtTextOut gives them.
  void TextOut(Point p, const std::u16string& text, const std::vector<double>& dx, std::uint32_t options,
               const Rect* rect);

  // The world and page mappings composed: logical to bitmap pixels.
  cairo_matrix_t LogicalToBitmap() const;
  // Drawing through another logical-to-device mapping than the context's own (EMF+ records keep
  // their own transforms); none returns to the context's.
  void OverrideMapping(const cairo_matrix_t* logicalToDevice);
  const cairo_matrix_t& DeviceToBitmap() const { return deviceToBitmap_; }

 private:
  struct ClipState {
    std::shared_ptr<const Region> region;  // none: no rectangle clip
    std::vector<std::shared_ptr<cairo_path_t>> paths;  // bitmap pixels, each intersected
    bool empty = false;                                  // everything clipped away
  };
  struct DC {
    int mapMode = MM_TEXT;
    Point windowOrg, windowExt{1, 1}, viewportOrg, viewportExt{1, 1};
    cairo_matrix_t world;
    Point position;
    Pen pen;
    Brush brush;
    Font font;
    Rgb textColor = 0, bkColor = 0xFFFFFF;
    bool bkOpaque = true, winding = false, clockwise = false;
    int textAlign = 0, rop2 = 13;
    double miterLimit = 10;
    ClipState clip;
  };

  cairo_matrix_t PageToDevice() const;
  Point Map(Point p) const;
  Rect MapRect(const Rect& r, bool logical) const;
  double PixelScale() const;
  bool WithinReach(const cairo_matrix_t& unitToBitmap) const;
  void ApplyClip();
  void SetClipRegion(std::shared_ptr<const Region> region);
  Region ClipOrFull() const;
  bool Begin();  // false when nothing may be drawn (budget, clip); starts a fresh path unless in a path
  void Finish(bool fill, bool stroke);
  void SetBrushSource(const Brush& brush);
  bool SetPenSource();
  void AddPolygon(const std::vector<Point>& pts);
  void AddEllipse(const Rect& r);
  void AddArc(const Rect& box, Point start, Point end, bool withLine);
  void ChargeArea();
  void RasterOp(const Rect& deviceBox, const TBitmap* src, std::uint32_t rop, const cairo_matrix_t& srcToBitmap);
  std::vector<Rect> MapRegion(const std::vector<Rect>& rects, bool logical) const;
  void AddRegionPath(const std::vector<Rect>& rects, bool logical);

  TBitmap& target_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  cairo_matrix_t deviceToBitmap_;
  double pxPerMmX_, pxPerMmY_;
  std::int64_t budget_;
  double far_;  // bitmap coordinates are clamped to +-far_
  bool drew_ = false;
  bool clipDirty_ = true;
  bool inPath_ = false;
  std::shared_ptr<cairo_path_t> path_;  // the last closed path bracket, bitmap pixels
  DC dc_;
  std::vector<DC> saved_;
  bool overridden_ = false;
  cairo_matrix_t override_;

  class Fonts;
  std::unique_ptr<Fonts> fonts_;
};

// Lengths the records and their arrays may claim are checked against this many points.
inline constexpr std::size_t kMaxPointsPerRecord = 1 << 24;

}  // namespace pennaro::metafile
