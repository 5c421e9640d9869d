// Metafiles written record by record, drawn, and checked by their pixels at chosen points: each
// kind of record in both formats, placeable and not, mapping modes and world transforms, and
// text in known installed faces.
#include "platform/MetafileDrawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "MetafileData.h"
#include "PictureData.h"
#include "SharedCorpus.h"
#include "platform/Metafiles.h"

namespace pennaro {
namespace {

using testing::Bytes;
using testing::Emf;
using testing::EmfRec;
using testing::InfoHeader;
using testing::Placeable;
using testing::Wmf;
using testing::WmfRec;

// Colour references (0x00BBGGRR) and the pixels they give (0x00RRGGBB).
constexpr std::uint32_t kRedRef = 0x0000FF, kBlueRef = 0xFF0000, kGreenRef = 0x00FF00;
// Against a colour reference, red and blue change places: builders take the Ref constants, probes
// take these. Green has the same value in both, so a green case alone would not notice a swap.
constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kBlack = 0;

// --- Windows metafile records, parameters in reading order (stored last first) ---

std::string WWord(std::initializer_list<int> words) {
  // Negative numbers keep their low 16 bits: -1 is stored as 0xFFFF, which a reader of signed
  // words takes as -1 again.
  Bytes b;
  for (int w : words) b.u16(std::uint16_t(w));
  return b.str();
}
std::string WMapMode(int mode) { return WmfRec(0x0103, WWord({mode})); }
std::string WWindowOrg(int x, int y) { return WmfRec(0x020B, WWord({y, x})); }
std::string WWindowExt(int x, int y) { return WmfRec(0x020C, WWord({y, x})); }
// A creation record names no slot: the object goes into the lowest free one of the table. The
// index for WSelect therefore follows from the order of creation, brushes, pens, fonts and regions
// counted together. Style 0 is a solid brush, 1 a null brush.
std::string WBrush(int style, std::uint32_t colorRef, int hatch = 0) {
  return WmfRec(0x02FC, Bytes().u16(style).u32(colorRef).u16(hatch).str());
}
// The width is stored as a point, so a y word of 0 follows it. Style 5 is the null pen, which
// keeps a black outline from being drawn around filled shapes.
std::string WPen(int style, int width, std::uint32_t colorRef) {
  return WmfRec(0x02FA, Bytes().u16(style).u16(width).u16(0).u32(colorRef).str());
}
std::string WSelect(int index) { return WmfRec(0x012D, WWord({index})); }
std::string WDelete(int index) { return WmfRec(0x01F0, WWord({index})); }
// Shared by the records whose parameters are one box: rectangle, ellipse, and the intersecting
// (0x0416) and excluding (0x0415) clips. Callers give left, top, right, bottom; the words go out
// in the opposite order.
std::string WBox(std::uint16_t function, int l, int t, int r, int b) { return WmfRec(function, WWord({b, r, t, l})); }
std::string WRect(int l, int t, int r, int b) { return WBox(0x041B, l, t, r, b); }
std::string WEllipse(int l, int t, int r, int b) { return WBox(0x0418, l, t, r, b); }
// w and h are the full size of the corner ellipse, not its radii. With 80 x 80 on a 100 x 100 box
// the corner's centre is (40, 40) and its radius 40, so (3, 3), about 52 away, stays white while
// (50, 3) is filled.
std::string WRoundRect(int l, int t, int r, int b, int w, int h) { return WmfRec(0x061C, WWord({h, w, b, r, t, l})); }
// The last two points give radials from the box's centre; the curve starts and ends where they
// cross the ellipse. For the chord from (100, 50) to (0, 50) the counterclockwise way is the upper
// half, hence red at (50, 30) and white at (50, 70).
std::string WArc(std::uint16_t function, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return WmfRec(function, WWord({ye, xe, ys, xs, b, r, t, l}));
}
// Point lists are the exception to the reversed order: the count comes first, then the points from
// first to last, each as x, y.
std::string WPoly(std::uint16_t function, const std::vector<std::pair<int, int>>& pts) {
  Bytes b;
  b.u16(pts.size());
  for (auto [x, y] : pts) b.u16(x).u16(y);
  return WmfRec(function, b.str());
}
// The point counts of all polygons stand together before the first point, so two loops are needed;
// writing each polygon's count next to its points would make a different record.
std::string WPolyPolygon(const std::vector<std::vector<std::pair<int, int>>>& polys) {
  Bytes b;
  b.u16(polys.size());
  for (const auto& p : polys) b.u16(p.size());
  for (const auto& p : polys)
    for (auto [x, y] : p) b.u16(x).u16(y);
  return WmfRec(0x0538, b.str());
}
// Mode 1 is the alternate rule, mode 2 the winding rule.
std::string WFillMode(int mode) { return WmfRec(0x0106, WWord({mode})); }
std::string WMoveTo(int x, int y) { return WmfRec(0x0214, WWord({y, x})); }
std::string WLineTo(int x, int y) { return WmfRec(0x0213, WWord({y, x})); }
// The raster operation takes the first two parameter words, and the box follows reversed. No
// bitmap is attached, so the operation can combine just the brush and the destination.
std::string WPatBlt(int x, int y, int w, int h, std::uint32_t rop) {
  return WmfRec(0x061D, Bytes().u32(rop).u16(h).u16(w).u16(y).u16(x).str());
}
std::string WStretchDib(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const std::string& dib,
                        std::uint32_t rop = 0x00CC0020) {
  // The 0 after the raster operation says that the bitmap's colour table holds RGB values. The
  // source box comes before the target box because of the reversed order, and the packed bitmap
  // ends the record.
  return WmfRec(0x0F43, Bytes().u32(rop).u16(0).u16(sh).u16(sw).u16(sy).u16(sx).u16(h).u16(w).u16(y).u16(x).raw(dib).str());
}
// A negative height asks for a character (em) height, a positive one for a cell height. The
// escapement is in tenths of a degree and is written twice, as the orientation of the glyphs too.
std::string WFont(const std::string& face, int height, int weight = 400, int escapement = 0, int charset = 0) {
  Bytes b;
  b.u16(height).u16(0).u16(escapement).u16(escapement).u16(weight).u8(0).u8(0).u8(0).u8(charset).u8(0).u8(0).u8(0).u8(0);
  std::string name = face;
  // The face field has a fixed 32 bytes: shorter names are filled with zeros, longer ones cut.
  name.resize(32, '\0');
  return WmfRec(0x02FB, b.raw(name).str());
}
// Values combine as flags: 0 is top left, 2 right, 6 centre, 24 baseline.
std::string WTextAlign(int align) { return WmfRec(0x012E, WWord({align})); }
std::string WBkMode(int mode) { return WmfRec(0x0102, WWord({mode})); }
std::string WBkColor(std::uint32_t colorRef) { return WmfRec(0x0201, Bytes().u32(colorRef).str()); }
std::string WTextColor(std::uint32_t colorRef) { return WmfRec(0x0209, Bytes().u32(colorRef).str()); }
std::string WTextOut(int x, int y, std::string text) {
  Bytes b;
  // The count is taken before the padding, so "HHH" is announced as 3 characters although 4 bytes
  // are stored. The other way round, the padding byte would be drawn as a character.
  b.u16(text.size());
  if (text.size() % 2) text.push_back('\0');
  return WmfRec(0x0521, b.raw(text).u16(y).u16(x).str());
}
std::string WExtTextOut(int x, int y, std::string text, const std::vector<int>& dx) {
  Bytes b;
  b.u16(y).u16(x).u16(text.size()).u16(0);
  // The advances go by the true length, kept before the padding byte is added. A text longer than
  // dx gets advances of 0 for the rest.
  const std::size_t n = text.size();
  if (text.size() % 2) text.push_back('\0');
  b.raw(text);
  for (std::size_t i = 0; i < n; ++i) b.u16(i < dx.size() ? dx[i] : 0);
  return WmfRec(0x0A32, b.str());
}
// A region of one rectangle.
std::string WRegion(int l, int t, int r, int b) {
  // 34 is the size of the whole region in bytes: 22 for the header with the bounding box, 12 for
  // its one scan. The scan runs from t to b and holds the pair l, r; its count of 2 is written
  // before and after the pair. Regions take a slot in the object table like brushes.
  return WmfRec(0x06FF, Bytes().u16(0).u16(6).u32(0).u16(34).u16(1).u16(4).u16(l).u16(t).u16(r).u16(b)
                            .u16(2).u16(t).u16(b).u16(l).u16(r).u16(2).str());
}

// A packed DIB of w x h pixels, 24 bits, rows top-down as given (0xRRGGBB).
std::string Dib(const std::vector<std::vector<std::uint32_t>>& rows) {
  // The width comes from the first row, so there must be at least one row and all rows must be of
  // equal length.
  const int h = int(rows.size()), w = int(rows[0].size());
  // The negative height marks the rows as top-down; with a positive one the first row would be the
  // bottom of the picture.
  Bytes b = InfoHeader(w, -h, 24);
  for (const auto& row : rows) {
    // Pixels are stored blue, green, red, so the lowest byte of 0xRRGGBB goes first.
    for (std::uint32_t p : row) b.u8(p).u8(p >> 8).u8(p >> 16);
    // Each row ends on a 4-byte boundary: 2 pixels take 6 bytes and get 2 of padding, 4 pixels
    // take 12 and get none.
    for (int pad = (4 - (w * 3) % 4) % 4; pad > 0; --pad) b.u8(0);
  }
  return b.str();
}

// --- Enhanced metafile records ---

std::uint32_t FloatBits(float f) {
  // Copying the bytes gives the float's bit pattern; a cast would convert the value, making 0.5 a
  // 0.
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
std::string EInts(std::uint32_t type, std::initializer_list<std::int32_t> values) {
  Bytes b;
  for (std::int32_t v : values) b.i32(v);
  return EmfRec(type, b.str());
}
// Enhanced records name their own handle, ih, so later selections do not depend on the order of
// creation as in Windows metafiles. Handle 0 belongs to the metafile itself, which is why the
// cases begin at 1.
std::string EBrush(int ih, int style, std::uint32_t colorRef, int hatch = 0) { return EInts(39, {ih, style, std::int32_t(colorRef), hatch}); }
std::string EPen(int ih, int style, int width, std::uint32_t colorRef) { return EInts(38, {ih, style, width, 0, std::int32_t(colorRef)}); }
std::string ESelect(std::uint32_t ih) { return EInts(37, {std::int32_t(ih)}); }
// The high bit marks stock objects, which are selected without having been created. They pass
// through ESelect as negative 32-bit numbers with the same bits.
constexpr std::uint32_t kNullPen = 0x80000008, kNullBrush = 0x80000005, kBlackBrush = 0x80000004;
std::string ERect(int l, int t, int r, int b) { return EInts(43, {l, t, r, b}); }
std::string EEllipse(int l, int t, int r, int b) { return EInts(42, {l, t, r, b}); }
// The cases use it for the pie (47). From (0, 50) to (50, 100) the default counterclockwise way
// covers the lower left quarter, so (30, 70) is red. After record 57 with value 2, clockwise, the
// same points cover the other three quarters, and (70, 30) is red instead.
std::string EArc(std::uint32_t type, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return EInts(type, {l, t, r, b, xs, ys, xe, ye});
}
// The 16 zero bytes are the bounds field, left empty, so a player that trusted it would draw
// nothing. EPoly differs just in its 32-bit coordinates.
std::string EPoly16(std::uint32_t type, const std::vector<std::pair<int, int>>& pts) {
  Bytes b;
  b.zeros(16).u32(pts.size());
  for (auto [x, y] : pts) b.u16(x).u16(y);
  return EmfRec(type, b.str());
}
std::string EPoly(std::uint32_t type, const std::vector<std::pair<int, int>>& pts) {
  Bytes b;
  b.zeros(16).u32(pts.size());
  for (auto [x, y] : pts) b.i32(x).i32(y);
  return EmfRec(type, b.str());
}
// A point becomes x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy. Record 35 sets the matrix and
// has no mode, so the default of -1 leaves the word out; record 36 combines the matrix with the
// current one and needs it.
std::string EXform(std::uint32_t type, float m11, float m12, float m21, float m22, float dx, float dy, int mode = -1) {
  Bytes b;
  for (float f : {m11, m12, m21, m22, dx, dy}) b.u32(FloatBits(f));
  if (mode >= 0) b.u32(mode);
  return EmfRec(type, b.str());
}
// The region is a 32-byte header and 16 bytes for each rectangle, 48 for one. Mode 5 replaces the
// current clip; sent with a region size of 0, it removes the clip, which one of the cases checks.
std::string EClipRegion(int mode, const std::vector<std::array<int, 4>>& rects) {
  Bytes data;
  data.u32(32).u32(1).u32(rects.size()).u32(rects.size() * 16).zeros(16);
  for (const auto& r : rects) data.i32(r[0]).i32(r[1]).i32(r[2]).i32(r[3]);
  return EmfRec(75, Bytes().u32(data.size()).u32(mode).raw(data.str()).str());
}
std::string EStretchDIBits(int x, int y, int w, int h, const std::string& dib, int sw, int sh, std::uint32_t rop = 0x00CC0020) {
  // Header and pixels are stored as two blocks, so the packed bitmap is cut after 40 bytes. That
  // holds for bitmaps with a plain 40-byte header and no colour table, such as those of 24 bits
  // used here.
  const std::string info = dib.substr(0, 40), bits = dib.substr(40);
  Bytes b;
  // Offsets count from the start of the record: 8 bytes of type and size and 72 of fixed fields
  // put the header at 80 and the pixels behind it, at 120.
  b.zeros(16).i32(x).i32(y).i32(0).i32(0).i32(sw).i32(sh).u32(80).u32(info.size()).u32(80 + info.size())
      .u32(bits.size()).u32(0).u32(rop).i32(w).i32(h).raw(info).raw(bits);
  return EmfRec(81, b.str());
}
std::string EBitBltNoSource(int x, int y, int w, int h, std::uint32_t rop) {
  Bytes b;
  // Offsets and sizes of the source bitmap are all 0, which says there is none. The raster
  // operation must then manage without a source, like the pattern copy and the blackness of the
  // cases.
  b.zeros(16).i32(x).i32(y).i32(w).i32(h).u32(rop).i32(0).i32(0).zeros(24).u32(0).u32(0).zeros(16);
  return EmfRec(76, b.str());
}
std::string EFont(int ih, const std::u16string& face, int height, int escapement = 0) {
  Bytes b;
  b.u32(ih).i32(height).i32(0).i32(escapement).i32(escapement).i32(400).u8(0).u8(0).u8(0).u8(0).zeros(4);
  // The name fills exactly 32 UTF-16 units, with zeros behind a shorter face.
  for (std::size_t i = 0; i < 32; ++i) b.u16(i < face.size() ? face[i] : 0);
  return EmfRec(82, b.str());
}
std::string ETextW(int x, int y, const std::u16string& text) {
  Bytes b;
  // 76 is the text's offset from the start of the record: 8 bytes of type and size and 68 of fixed
  // fields. The last field, the offset of the advances, is 0, as none are stored.
  b.zeros(16).u32(1).u32(0).u32(0).i32(x).i32(y).u32(text.size()).u32(76).u32(0).zeros(16).u32(0);
  for (char16_t c : text) b.u16(c);
  return EmfRec(84, b.str());
}
// EMF+ records in one comment: type, flags, data.
struct PlusRecord {
  std::uint16_t type, flags;
  std::string data;
};
std::string EPlus(const std::vector<PlusRecord>& records) {
  Bytes b;
  b.u32(0x2B464D45);
  // Each EMF+ record states its full size, with the 12 bytes of its own header, and then the size
  // of its data alone. Data has to come in multiples of 4 bytes, since nothing is padded here.
  for (const auto& r : records) b.u16(r.type).u16(r.flags).u32(12 + r.data.size()).u32(r.data.size()).raw(r.data);
  return EmfRec(70, Bytes().u32(b.size()).raw(b.str()).str());
}
// Flag 1 marks a dual file, in which the enhanced records alone already give the whole picture.
// Without it, the EMF+ records are the picture.
PlusRecord PlusHeader(bool dual) { return {0x4001, std::uint16_t(dual ? 1 : 0), Bytes().u32(0xDBC01002).u32(1).u32(96).u32(96).str()}; }
std::string PlusRectF(float x, float y, float w, float h) {
  return Bytes().u32(FloatBits(x)).u32(FloatBits(y)).u32(FloatBits(w)).u32(FloatBits(h)).str();
}

// The enhanced metafile's frame is 100 x 100 pixels of its reference device (3.2 pixels a mm).
std::string Emf100(const std::vector<std::string>& records) { return Emf(records, 3125, 3125); }

// --- drawing and checking ---

struct Probe {
  // rgb is a pixel value (0x00RRGGBB), not a colour reference.
  int x, y;
  std::uint32_t rgb;
};

// Compares blue, green and red separately, as a difference of the whole numbers would weigh red
// far more than blue. 0xFF0000 and 0xD00000 differ by 47 and pass at the default tolerance; the
// top byte is ignored.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 48) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// The picture gets the size of the target unless pictureW or pictureH is given; 0 means not given.
// The target starts white, so a white probe says that nothing was drawn there.
std::unique_ptr<TBitmap> Draw(const std::string& bytes, bool enhanced, int w = 100, int h = 100, int pictureW = 0,
                              int pictureH = 0) {
  TMetafile m;
  m.SetBytes(bytes, enhanced);
  m.SetSize(pictureW ? pictureW : w, pictureH ? pictureH : h);
  auto b = std::make_unique<TBitmap>(w, h, kWhite);
  // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
  // value. After a failure the caller still gets a bitmap to probe.
  EXPECT_TRUE(DrawMetafile(m, *b));
  return b;
}

// One parameter of the test suite. Its name also becomes the test's name, so names must still
// differ once their punctuation is replaced by underscores.
struct Case {
  const char* name;
  std::string bytes;
  bool enhanced;
  std::vector<Probe> probes;
};

// A window of 100 x 100 units on the 100 x 100 target makes one unit one pixel, so coordinates in
// the records and in the probes are the same numbers. No object is created here, and the first one
// in records gets slot 0.
std::string Std(const std::vector<std::string>& records) {
  std::vector<std::string> all = {WMapMode(8), WWindowOrg(0, 0), WWindowExt(100, 100)};
  all.insert(all.end(), records.begin(), records.end());
  return Wmf(all);
}

// The brush takes slot 0 and the null pen slot 1. Objects created by the records after these start
// at slot 2, which is why cases built with RedFill select or use index 2.
const std::vector<std::string> kRedFill = {WBrush(0, kRedRef), WSelect(0), WPen(5, 0, 0), WSelect(1)};
std::vector<std::string> RedFill(std::vector<std::string> then) {
  std::vector<std::string> all = kRedFill;
  all.insert(all.end(), then.begin(), then.end());
  return all;
}

// Probes come in pairs where they can, one inside the shape and one where a misread record would
// paint. The save and restore case shows the slots at work: red is 0 and blue 1, deleting the
// empty slot 2 must change nothing, blue is selected after the save, and restoring level -1 brings
// red back. The pen created next then lands in slot 2.
std::vector<Case> Cases() {
  // Red on the left, yellow on the right. Stretched whole, (25, 50) is red and (75, 50) yellow;
  // with source x = 1 and width 1 the target is all yellow. The AND case relies on 0xFFFF00 &
  // 0xFF0000 = 0xFF0000.
  const std::string dib = Dib({{kRed, 0xFFFF00}});
  // At (50, 50) a ray crosses both outlines. Two crossings are even, so the alternate rule leaves
  // a hole there, while (20, 50) lies inside the outer square alone and is filled under both
  // rules.
  const std::vector<std::pair<int, int>> outer = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
  // Runs in the same direction as outer, which gives the centre a winding number of 2 and lets the
  // winding rule fill it. Reversed, the number would be 0 and the two rules could not be told
  // apart.
  const std::vector<std::pair<int, int>> inner = {{30, 30}, {70, 30}, {70, 70}, {30, 70}};
  // Some numbers behind the probes: the quarter turn maps (x, y) to (100 - y, x), so the left half
  // becomes the top half. The left multiply halves first and then moves by 50, putting the square
  // at x 50 to 100, y 0 to 50. The isotropic case could scale by 10 and 5 and takes the smaller,
  // making 10 units 50 pixels. 1563 hundredths of a mm at 3.2 pixels a mm are 50 pixels. The
  // Bézier's middle is at y = (90 + 30 + 30 + 90) / 8 = 30.
  return {
      // Windows metafiles
      {"wmf rectangle", Std(RedFill({WRect(10, 10, 50, 50)})), false, {{30, 30, kRed}, {70, 70, kWhite}}},
      {"wmf placeable: the bounding box is the picture",
       Placeable(1000, 1000, 1440, Wmf({WBrush(0, kBlueRef), WSelect(0), WRect(0, 0, 500, 500)})), false,
       {{25, 25, kBlue}, {75, 75, kWhite}}},
      {"wmf window origin and extents with y up",
       Wmf({WMapMode(8), WWindowOrg(-50, 50), WWindowExt(100, -100), WBrush(0, kRedRef), WSelect(0), WPen(5, 0, 0),
            WSelect(1), WRect(0, 0, 50, 50)}),
       false, {{75, 25, kRed}, {25, 75, kWhite}, {75, 75, kWhite}}},
      {"wmf window scaled by its extents", Wmf({WMapMode(8), WWindowExt(1000, 1000), WBrush(0, kRedRef), WSelect(0), WRect(0, 0, 500, 1000)}), false,
       {{25, 50, kRed}, {75, 50, kWhite}}},
      {"wmf polygon", Std(RedFill({WPoly(0x0324, {{0, 0}, {100, 0}, {0, 100}})})), false, {{20, 20, kRed}, {80, 80, kWhite}}},
      {"wmf poly-polygon, alternate fill leaves the hole", Std(RedFill({WFillMode(1), WPolyPolygon({outer, inner})})), false,
       {{20, 50, kRed}, {50, 50, kWhite}}},
      {"wmf poly-polygon, winding fill fills it", Std(RedFill({WFillMode(2), WPolyPolygon({outer, inner})})), false,
       {{20, 50, kRed}, {50, 50, kRed}}},
      {"wmf ellipse", Std(RedFill({WEllipse(0, 0, 100, 100)})), false, {{50, 50, kRed}, {5, 5, kWhite}, {95, 95, kWhite}}},
      {"wmf round rectangle", Std(RedFill({WRoundRect(0, 0, 100, 100, 80, 80)})), false,
       {{50, 50, kRed}, {50, 3, kRed}, {3, 3, kWhite}}},
      {"wmf pie: counterclockwise from the start radial", Std(RedFill({WArc(0x081A, 0, 0, 100, 100, 100, 50, 50, 0)})), false,
       {{70, 30, kRed}, {30, 30, kWhite}, {70, 70, kWhite}}},
      {"wmf chord", Std(RedFill({WArc(0x0830, 0, 0, 100, 100, 100, 50, 0, 50)})), false,
       {{50, 30, kRed}, {50, 70, kWhite}}},
      {"wmf arc is a line only", Std({WPen(0, 6, kBlueRef), WSelect(0), WArc(0x0817, 0, 0, 100, 100, 100, 50, 0, 50)}), false,
       {{50, 2, kBlue}, {50, 50, kWhite}}},
      {"wmf pen line from the current position", Std({WPen(0, 10, kRedRef), WSelect(0), WMoveTo(0, 50), WLineTo(100, 50)}), false,
       {{50, 50, kRed}, {50, 30, kWhite}}},
      {"wmf polyline", Std({WPen(0, 6, kBlueRef), WSelect(0), WPoly(0x0325, {{10, 10}, {90, 10}, {90, 90}})}), false,
       {{50, 10, kBlue}, {90, 50, kBlue}, {50, 50, kWhite}}},
      {"wmf null pen and null brush draw nothing over a red fill",
       Std(RedFill({WRect(0, 0, 100, 100), WBrush(1, 0), WSelect(2), WRect(20, 20, 80, 80)})), false, {{50, 50, kRed}}},
      {"wmf stretched bitmap", Std({WStretchDib(0, 0, 100, 100, 0, 0, 2, 1, dib)}), false,
       {{25, 50, kRed}, {75, 50, 0xFFFF00}}},
      {"wmf part of a bitmap", Std({WStretchDib(0, 0, 100, 100, 1, 0, 1, 1, dib)}), false, {{25, 50, 0xFFFF00}}},
      {"wmf pattern copy with the brush", Std({WBrush(0, kGreenRef), WSelect(0), WPatBlt(0, 0, 50, 100, 0x00F00021)}), false,
       {{25, 50, kGreen}, {75, 50, kWhite}}},
      {"wmf destination inverted", Std({WPatBlt(0, 0, 100, 50, 0x00550009)}), false, {{50, 25, kBlack}, {50, 75, kWhite}}},
      {"wmf source and destination: AND of yellow over red leaves red",
       Std(RedFill({WRect(0, 0, 100, 100), WStretchDib(0, 0, 100, 100, 1, 0, 1, 1, dib, 0x008800C6)})), false,
       {{50, 50, kRed}}},
      {"wmf save and restore the context",
       Std({WBrush(0, kRedRef), WBrush(0, kBlueRef), WSelect(0), WDelete(2), WmfRec(0x001E), WSelect(1),
            WmfRec(0x0127, WWord({-1})), WPen(5, 0, 0), WSelect(2), WRect(0, 0, 100, 100)}),
       false, {{50, 50, kRed}}},
      {"wmf intersected clip", Std(RedFill({WBox(0x0416, 0, 0, 50, 100), WRect(0, 0, 100, 100)})), false,
       {{25, 50, kRed}, {75, 50, kWhite}}},
      {"wmf excluded clip", Std(RedFill({WBox(0x0415, 25, 25, 75, 75), WRect(0, 0, 100, 100)})), false,
       {{10, 10, kRed}, {50, 50, kWhite}}},
      {"wmf clip region", Std(RedFill({WRegion(50, 0, 100, 100), WmfRec(0x012C, WWord({2})), WRect(0, 0, 100, 100)})), false,
       {{25, 50, kWhite}, {75, 50, kRed}}},
      {"wmf fill region", Std({WBrush(0, kBlueRef), WRegion(0, 50, 100, 100), WmfRec(0x0228, WWord({1, 0}))}), false,
       {{50, 25, kWhite}, {50, 75, kBlue}}},
      // Enhanced metafiles
      {"emf rectangle with a stock brush", Emf100({ESelect(kBlackBrush), ERect(10, 10, 50, 50)}), true,
       {{30, 30, kBlack}, {70, 70, kWhite}}},
      {"emf brush and null pen", Emf100({EBrush(1, 0, kRedRef), ESelect(1), ESelect(kNullPen), EEllipse(0, 0, 100, 100)}), true,
       {{50, 50, kRed}, {3, 3, kWhite}}},
      {"emf frame maps onto the bitmap: half the frame is half the bitmap",
       Emf({EBrush(1, 0, kRedRef), ESelect(1), ERect(0, 0, 50, 100)}, 3125, 3125), true, {{20, 50, kRed}, {80, 50, kWhite}}},
      {"emf 16-bit polygon", Emf100({EBrush(1, 0, kRedRef), ESelect(1), ESelect(kNullPen), EPoly16(86, {{0, 0}, {100, 0}, {0, 100}})}), true,
       {{20, 20, kRed}, {80, 80, kWhite}}},
      {"emf 32-bit polyline", Emf100({EPen(1, 0, 8, kBlueRef), ESelect(1), EPoly(4, {{0, 50}, {100, 50}})}), true,
       {{50, 50, kBlue}, {50, 20, kWhite}}},
      {"emf Bézier", Emf100({EPen(1, 0, 6, kBlueRef), ESelect(1), EPoly16(85, {{0, 90}, {0, 10}, {100, 10}, {100, 90}})}), true,
       {{50, 31, kBlue}, {50, 70, kWhite}}},
      {"emf pie", Emf100({EBrush(1, 0, kRedRef), ESelect(1), ESelect(kNullPen), EArc(47, 0, 0, 100, 100, 0, 50, 50, 100)}), true,
       {{30, 70, kRed}, {70, 30, kWhite}, {70, 70, kWhite}}},
      {"emf clockwise arc direction", Emf100({EBrush(1, 0, kRedRef), ESelect(1), ESelect(kNullPen), EInts(57, {2}),
                                               EArc(47, 0, 0, 100, 100, 0, 50, 50, 100)}),
       true, {{30, 70, kWhite}, {70, 30, kRed}}},
      {"emf world transform: scale and move",
       Emf100({EXform(35, 2, 0, 0, 2, 50, 0), EBrush(1, 0, kRedRef), ESelect(1), ESelect(kNullPen), ERect(0, 0, 25, 25)}), true,
       {{75, 25, kRed}, {25, 25, kWhite}, {75, 75, kWhite}}},
      {"emf world transform: a quarter turn",
       Emf100({EXform(35, 0, 1, -1, 0, 100, 0), EBrush(1, 0, kRedRef), ESelect(1), ESelect(kNullPen), ERect(0, 0, 50, 100)}), true,
       {{50, 25, kRed}, {50, 75, kWhite}}},
      {"emf modified world transform (left multiply)",
       Emf100({EXform(35, 1, 0, 0, 1, 50, 0), EXform(36, 0.5, 0, 0, 0.5, 0, 0, 2), EBrush(1, 0, kRedRef), ESelect(1),
               ESelect(kNullPen), ERect(0, 0, 100, 100)}),
       true, {{75, 25, kRed}, {25, 25, kWhite}, {75, 75, kWhite}}},
      {"emf anisotropic window and viewport",
       Emf100({EInts(17, {8}), EInts(9, {10, 10}), EInts(11, {100, 100}), EBrush(1, 0, kRedRef), ESelect(1),
               ESelect(kNullPen), ERect(5, 0, 10, 5)}),
       true, {{75, 25, kRed}, {25, 25, kWhite}}},
      {"emf isotropic keeps the aspect",
       Emf100({EInts(17, {7}), EInts(9, {10, 20}), EInts(11, {100, 100}), EBrush(1, 0, kRedRef), ESelect(1),
               ESelect(kNullPen), ERect(0, 0, 10, 10)}),
       true, {{25, 25, kRed}, {75, 25, kWhite}}},
      {"emf fixed mapping mode with y up (hundredths of a mm)",
       Emf100({EInts(17, {3}), EBrush(1, 0, kRedRef), ESelect(1), ESelect(kNullPen), ERect(0, 0, 1563, -1563)}), true,
       {{25, 25, kRed}, {75, 25, kWhite}, {25, 75, kWhite}}},
      {"emf path filled",
       Emf100({EBrush(1, 0, kRedRef), ESelect(1), EmfRec(59), EInts(27, {0, 0}), EInts(54, {100, 0}), EInts(54, {0, 100}),
               EmfRec(61), EmfRec(60), EmfRec(62, Bytes().zeros(16).str())}),
       true, {{20, 20, kRed}, {80, 80, kWhite}}},
      {"emf path stroked", Emf100({EPen(1, 0, 8, kBlueRef), ESelect(1), EmfRec(59), EInts(27, {0, 50}), EInts(54, {100, 50}),
                                   EmfRec(60), EmfRec(64, Bytes().zeros(16).str())}),
       true, {{50, 50, kBlue}, {50, 20, kWhite}}},
      {"emf clip path", Emf100({EBrush(1, 0, kRedRef), ESelect(1), ESelect(kNullPen), EmfRec(59), EEllipse(0, 0, 100, 100),
                                EmfRec(60), EInts(67, {5}), ERect(0, 0, 100, 100)}),
       true, {{50, 50, kRed}, {3, 3, kWhite}}},
      {"emf clip region in device units",
       Emf100({EClipRegion(5, {{0, 0, 50, 50}}), EBrush(1, 0, kRedRef), ESelect(1), ESelect(kNullPen), ERect(0, 0, 100, 100)}), true,
       {{25, 25, kRed}, {75, 75, kWhite}, {75, 25, kWhite}}},
      {"emf clip reset by an empty copy",
       Emf100({EClipRegion(5, {{0, 0, 50, 50}}), EmfRec(75, Bytes().u32(0).u32(5).str()), EBrush(1, 0, kRedRef), ESelect(1),
               ESelect(kNullPen), ERect(0, 0, 100, 100)}),
       true, {{75, 75, kRed}}},
      {"emf intersect clip saved and restored",
       Emf100({EmfRec(33), EInts(30, {0, 0, 10, 10}), EInts(34, {-1}), EBrush(1, 0, kRedRef), ESelect(1), ESelect(kNullPen),
               ERect(0, 0, 100, 100)}),
       true, {{75, 75, kRed}}},
      {"emf hatched brush leaves the background between its lines",
       Emf100({EInts(18, {1}), EBrush(1, 2, kBlueRef, 4), ESelect(1), ESelect(kNullPen), ERect(0, 0, 100, 100)}), true,
       {{3, 7, kBlue}, {3, 3, kWhite}}},
      {"emf stretched DIB", Emf100({EStretchDIBits(0, 0, 100, 100, Dib({{kRed, 0xFFFF00}}), 2, 1)}), true,
       {{25, 50, kRed}, {75, 50, 0xFFFF00}}},
      {"emf bottom-up DIB keeps its first row at the bottom",
       Emf100({EStretchDIBits(0, 0, 100, 100, InfoHeader(1, 2, 24).str() + Bytes().u8(0).u8(0).u8(255).u8(0).u8(255).u8(0).u8(0).u8(0).str(), 1, 2)}),
       true, {{50, 75, kRed}, {50, 25, kBlue}}},
      {"emf pattern fill without a source", Emf100({EBrush(1, 0, kGreenRef), ESelect(1), EBitBltNoSource(0, 0, 50, 100, 0x00F00021)}), true,
       {{25, 50, kGreen}, {75, 50, kWhite}}},
      {"emf blackness", Emf100({EBitBltNoSource(50, 0, 50, 100, 0x00000042)}), true, {{25, 50, kWhite}, {75, 50, kBlack}}},
      {"emf gradient rectangle",
       Emf100({EmfRec(118, Bytes().zeros(16).u32(2).u32(1).u32(0).i32(0).i32(0).u16(0xFF00).u16(0).u16(0).u16(0)
                                .i32(100).i32(100).u16(0).u16(0).u16(0xFF00).u16(0).u32(0).u32(1).str())}),
       true, {{3, 50, kRed}, {97, 50, kBlue}, {50, 50, 0x800080}}},
      // EMF+
      {"emf+ only: its records draw",
       Emf100({EPlus({PlusHeader(false), {0x400A, 0x8000, Bytes().u32(0xFF00FF00).u32(1).raw(PlusRectF(0, 0, 50, 100)).str()}})}),
       true, {{25, 50, kGreen}, {75, 50, kWhite}}},
      {"emf+ only: a world transform and a brush object",
       Emf100({EPlus({PlusHeader(false), {0x4008, 0x0100 | 3, Bytes().u32(0xDBC01002).u32(0).u32(0xFFFF0000).str()},
                      {0x402D, 0, Bytes().u32(FloatBits(50)).u32(FloatBits(0)).str()},
                      {0x400E, 0, Bytes().u32(3).raw(PlusRectF(0, 0, 50, 50)).str()}})}),
       true, {{75, 25, kRed}, {25, 25, kWhite}, {75, 75, kWhite}}},
      {"emf+ dual: the enhanced records draw, the EMF+ ones do not",
       Emf100({EPlus({PlusHeader(true), {0x400A, 0x8000, Bytes().u32(0xFF00FF00).u32(1).raw(PlusRectF(0, 0, 100, 100)).str()}}),
               EBrush(1, 0, kBlueRef), ESelect(1), ESelect(kNullPen), ERect(0, 0, 50, 100)}),
       true, {{25, 50, kBlue}, {75, 50, kWhite}}},
  };
}

// Holds no state of its own; the metafile and its probes come in as the parameter.
class MetafileDrawingTest : public ::testing::TestWithParam<Case> {};

TEST_P(MetafileDrawingTest, DrawsTheExpectedPixels) {
  const Case& c = GetParam();
  const auto b = Draw(c.bytes, c.enhanced);
  // Checking goes on after a wrong point, so one run reports all the points of a case that differ.
  for (const Probe& p : c.probes)
    EXPECT_TRUE(Near(b->Pixel(p.x, p.y), p.rgb))
        << c.name << " at (" << p.x << ", " << p.y << "): " << std::hex << b->Pixel(p.x, p.y) << " not " << p.rgb;
}

INSTANTIATE_TEST_SUITE_P(Records, MetafileDrawingTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
  std::string name;
  // Test names may not hold spaces or punctuation. The cast matters for the bytes of "é", which
  // can be negative as char, and std::isalnum is undefined for such values.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// The ink of a text: its bounding box of dark pixels.
struct Ink {
  // Starts as an empty box turned inside out, so the first pixel found sets all four sides. If
  // none is found, Width() is -1 - 2^30 + 1, a large negative number that fails a lower limit.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  // Both edges belong to the ink, hence the + 1: a single column has width 1.
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};
// The tolerance of 100 counts the darker part of smoothed glyph edges as ink. Paler edge pixels
// are left out, one reason why the tests allow a pixel or two.
Ink InkOf(const TBitmap& b, std::uint32_t colour = kBlack) {
  Ink ink;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (Near(b.Pixel(x, y), colour, 100)) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

// The window equals the 400 x 100 target the callers draw on, so font heights and positions are in
// pixels. The font is the first object and gets slot 0. The background mode is transparent, but
// records come later and can set it again.
std::string TextWmf(const std::string& face, int height, std::vector<std::string> records, int escapement = 0) {
  std::vector<std::string> all = {WMapMode(8), WWindowExt(400, 100), WFont(face, height, 400, escapement), WSelect(0), WBkMode(1)};
  all.insert(all.end(), records.begin(), records.end());
  return Wmf(all);
}

TEST(MetafileText, HeightAndTopAlignmentPlaceTheCapitals) {
  // A character height of 40: capitals of DejaVu Sans are 0.73 em tall, under an ascent of 0.93 em.
  const auto b = Draw(TextWmf("DejaVu Sans", -40, {WTextOut(10, 10, "HHH")}), false, 400, 100);
  // By default the reference point is the top of the cell. The ascent of 0.93 x 40 = 37 puts the
  // baseline at 47, and capitals of 0.73 x 40 = 29 begin at 18. The left edge of 14 is x = 10 plus
  // the blank margin of the H.
  const Ink ink = InkOf(*b);
  EXPECT_NEAR(ink.Height(), 29, 2);
  EXPECT_NEAR(ink.top, 10 + 37 - 29, 2);
  EXPECT_NEAR(ink.left, 14, 2);
}

TEST(MetafileText, KnownFacesByTheirAdvances) {
  // Ten "i" against one: nine advances apart. DejaVu Sans Mono advances 0.602 em; Arial is drawn
  // in its metric-compatible installed face, whose "i" advances 0.222 em.
  const struct {
    const char* face;
    double advanceEm;
  } faces[] = {{"DejaVu Sans Mono", 0.602}, {"Arial", 0.2222}, {"DejaVu Sans", 0.2778}};
  for (const auto& f : faces) {
    const Ink one = InkOf(*Draw(TextWmf(f.face, -40, {WTextOut(10, 10, "i")}), false, 400, 100));
    const Ink ten = InkOf(*Draw(TextWmf(f.face, -40, {WTextOut(10, 10, "iiiiiiiiii")}), false, 400, 100));
    // Subtracting one "i" from ten removes the glyph's own ink width and leaves nine advances:
    // about 217 pixels for the Mono face, 80 for Arial and 100 for DejaVu Sans. A wrong substitute
    // face would miss by far more than 2.5.
    EXPECT_NEAR(ten.Width() - one.Width(), 9 * 40 * f.advanceEm, 2.5) << f.face;
  }
}

TEST(MetafileText, AlignmentAdvancesAndEscapement) {
  // Centred on x = 200, baseline at y = 60.
  const Ink centred = InkOf(*Draw(TextWmf("DejaVu Sans", -40, {WTextAlign(6 | 24), WTextOut(200, 60, "HHHH")}), false, 400, 100));
  // 6 | 24 is centre plus baseline. Capitals stand on the baseline at 60, so the last inked row is
  // 59.
  EXPECT_NEAR((centred.left + centred.right) / 2.0, 200, 2);
  EXPECT_NEAR(centred.bottom, 59, 2);
  // Right-aligned ends at x = 390.
  const Ink right = InkOf(*Draw(TextWmf("DejaVu Sans", -40, {WTextAlign(2), WTextOut(390, 10, "HHHH")}), false, 400, 100));
  // The advance, not the ink, ends at 390; the 4 pixels are the blank margin to the right of the
  // H.
  EXPECT_NEAR(right.right, 390 - 4, 3);
  // The advances given: the second glyph starts 200 units after the first.
  const Ink spread = InkOf(*Draw(TextWmf("DejaVu Sans", -40, {WExtTextOut(10, 10, "HH", {200, 0})}), false, 400, 100));
  const Ink single = InkOf(*Draw(TextWmf("DejaVu Sans", -40, {WExtTextOut(10, 10, "H", {0})}), false, 400, 100));
  // Both texts begin and end with the same glyph, so the margins cancel out and the difference is
  // the advance of 200. The last advance, 0, moves nothing that is drawn.
  EXPECT_NEAR(spread.Width(), 200 + single.Width(), 2);
  // A quarter turn: the text runs upwards from its reference point.
  const Ink turned = InkOf(*Draw(TextWmf("DejaVu Sans", -20, {WTextAlign(24), WTextOut(50, 95, "HHH")}, 900), false, 400, 100));
  EXPECT_GT(turned.Height(), 2 * turned.Width());
  EXPECT_LE(turned.bottom, 95);
  EXPECT_LE(turned.right, 50);
}

TEST(MetafileText, ColoursBackgroundAndEnhancedText) {
  // TextWmf has set the transparent mode already; mode 2 comes later in the record list and wins,
  // so the green background is painted.
  const auto opaque = Draw(TextWmf("DejaVu Sans", -40, {WTextColor(kRedRef), WBkMode(2), WBkColor(kGreenRef), WTextOut(10, 10, "H")}),
                              false, 400, 100);
  EXPECT_GE(InkOf(*opaque, kRed).Width(), 20);
  EXPECT_GE(InkOf(*opaque, kGreen).Height(), 40);  // the whole cell behind the glyph
  // Capitals of 0.73 x 30 are 22 pixels tall. The width of 35 needs both characters, so losing the
  // Greek letter, which is outside Latin-1, would show.
  const auto emf = Draw(Emf100({EFont(1, u"DejaVu Sans", -30), ESelect(1), EInts(18, {1}), ETextW(10, 10, u"HΣ")}), true);
  const Ink ink = InkOf(*emf);
  EXPECT_NEAR(ink.Height(), 22, 2);
  EXPECT_GE(ink.Width(), 35);
}

TEST(MetafileText, SymbolBytesAreTheirCharacters) {
  // "p" in the symbol font is pi, drawn like the pi of a Unicode text.
  const auto symbol = Draw(TextWmf("Symbol", -40, {WTextOut(10, 10, "p")}), false, 400, 100);
  TBitmap pi(400, 100, kWhite);
  {
    TMetafile m;
    // The frame of 12500 x 3125 hundredths of a mm is 400 x 100 pixels at 3.2 a mm, the same scale
    // as TextWmf. The mapping mode must come before the extents, which the fixed modes ignore.
    m.SetBytes(Emf({EInts(17, {8}), EInts(9, {400, 100}), EInts(11, {400, 100}), EFont(1, u"serif", -40), ESelect(1),
                    EInts(18, {1}), ETextW(10, 10, u"π")}, 12500, 3125), true);
    m.SetSize(400, 100);
    ASSERT_TRUE(DrawMetafile(m, pi));
  }
  const Ink a = InkOf(*symbol), b = InkOf(pi);
  // Sizes and left edge are compared, not pixels, since the two fonts asked for may draw their pi
  // a little differently.
  EXPECT_NEAR(a.Width(), b.Width(), 2);
  EXPECT_NEAR(a.Height(), b.Height(), 2);
  EXPECT_NEAR(a.left, b.left, 2);
}

TEST(MetafileDrawing, ATargetSmallerThanThePictureIsTheSamePictureScaled) {
  // A picture of 200 x 200 drawn onto 100 x 100: its left half is still the left half.
  const std::string wmf = Wmf({WBrush(0, kRedRef), WSelect(0), WRect(0, 0, 100, 200)});
  const auto b = Draw(wmf, false, 100, 100, 200, 200);
  EXPECT_TRUE(Near(b->Pixel(25, 50), kRed));
  EXPECT_TRUE(Near(b->Pixel(75, 50), kWhite));
}

TEST(MetafileDrawing, NothingToDrawLeavesTheTargetAndSaysSo) {
  // The cut-off metafile keeps 24 bytes: 18 of header and the rectangle's size and function, 6
  // more, but none of its four parameters. In the clipped case the rectangle is complete, yet no
  // pixel of it can appear.
  const struct {
    const char* name;
    std::string bytes;
    bool enhanced;
  } cases[] = {
      {"set-up records only", Wmf({WMapMode(8), WWindowExt(10, 10), WBrush(0, kRedRef)}), false},
      {"not a metafile", "not a metafile at all, only words", false},
      {"enhanced bytes called a Windows metafile", Emf100({ERect(0, 0, 10, 10)}), false},
      {"a record running past the end", Wmf({WRect(0, 0, 10, 10)}).substr(0, 24), false},
      {"everything clipped away", Std({WBox(0x0416, 0, 0, 0, 0), WRect(0, 0, 100, 100)}), false},
  };
  for (const auto& c : cases) {
    TMetafile m;
    m.SetBytes(c.bytes, c.enhanced);
    m.SetSize(20, 20);
    // An odd colour instead of white, so that even clearing the target to white before giving up
    // would be noticed.
    TBitmap b(20, 20, 0x123456);
    EXPECT_FALSE(DrawMetafile(m, b)) << c.name;
    // ASSERT stops at the first changed pixel; otherwise one bad case could report all 400.
    for (std::uint32_t p : b.Pixels()) ASSERT_EQ(p, 0x123456u) << c.name;
  }
}

TEST(MetafileDrawing, TheBudgetEndsTheDrawingWithWhatItHas) {
  // A rectangle, then many records that only set a mode, then another rectangle.
  std::vector<std::string> records = {WBrush(0, kRedRef), WSelect(0), WPen(5, 0, 0), WSelect(1), WRect(0, 0, 50, 100)};
  // With the three records of Std, the first rectangle is the 8th record and the last one the
  // 10009th. That leaves a wide gap for the limit of 5000 to fall into.
  for (int i = 0; i < 10000; ++i) records.push_back(WBkMode(1));
  records.push_back(WRect(50, 0, 100, 100));
  TMetafile m;
  m.SetBytes(Std(records), false);
  m.SetSize(100, 100);
  TBitmap limited(100, 100, kWhite), whole(100, 100, kWhite);
  // Still true although the drawing was cut short, because the first rectangle has been painted.
  // The call without a limit below shows that the second one is missing here for no other reason.
  ASSERT_TRUE(DrawMetafile(m, limited, 5000));
  EXPECT_TRUE(Near(limited.Pixel(25, 50), kRed));
  EXPECT_TRUE(Near(limited.Pixel(75, 50), kWhite));
  ASSERT_TRUE(DrawMetafile(m, whole));
  EXPECT_TRUE(Near(whole.Pixel(75, 50), kRed));
}

// The fixtures that also seed the fuzzer: a small chart and a drawing, loaded as files are.
TEST(MetafileDrawing, FixturesDrawAsTheirRecordsSay) {
  TMetafile chart, drawing;
  LoadMetafile(chart, testing::PictureFixture("chart.wmf"));
  LoadMetafile(drawing, testing::PictureFixture("drawing.emf"));
  // 200 twips are 200 / 1440 inch, at 96 pixels an inch 13.3, rounded to 13.
  ASSERT_EQ(chart.Width(), 13);  // 200 x 120 twips
  TBitmap big(400, 240, kWhite);
  // Twice the chart's 200 x 120 units, which is why the probes below are written as 2 * the
  // coordinate in the records. At its own 13 pixels the bars could not be told apart.
  chart.SetSize(400, 240);
  ASSERT_TRUE(DrawMetafile(chart, big));
  EXPECT_TRUE(Near(big.Pixel(2 * 55, 2 * 90), kRed));    // first bar, inside the clip
  EXPECT_TRUE(Near(big.Pixel(2 * 95, 2 * 50), 0x00AA00));  // the tallest bar
  EXPECT_TRUE(Near(big.Pixel(2 * 8, 2 * 8), kRed));        // the bitmap's first pixel
  EXPECT_TRUE(Near(big.Pixel(2 * 22, 2 * 22), kWhite));    // and its last
  EXPECT_GT(InkOf(big, 0x000080).Width(), 60);            // the title
  // drawing keeps the size it was loaded with, and is scaled to the 100 x 100 target.
  TBitmap d(100, 100, kWhite);
  ASSERT_TRUE(DrawMetafile(drawing, d));
  EXPECT_TRUE(Near(d.Pixel(30, 20), 0x00CCFF));  // the path's fill, moved by the world transform
  EXPECT_TRUE(Near(d.Pixel(95, 95), kWhite));    // outside the clip region
  EXPECT_GT(InkOf(d).Width(), 30);               // the text
}

// Every metafile picture of the shared corpora draws: the articles are converted elsewhere; here
// each \pict group with a metafile is taken out and drawn on its own.
std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  // The second name is made by joining string literals, so PENNARO_CORPUS_DIR has to be a literal
  // and not a variable.
  for (const char* dir : {PENNARO_CORPUS_DIR, PENNARO_CORPUS_DIR "-lo"}) {
    // A directory that is absent is passed over: one corpus is enough, and with neither the list
    // stays empty. Iterating over a missing directory would throw.
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.is_regular_file() && e.path().extension() == ".rtf") files.push_back(e.path());
  }
  return files;
}

// The hex data of each metafile picture (\emfblip or \wmetafileN) of an RTF file, decoded.
std::vector<std::pair<bool, std::string>> MetafilePictures(const std::string& rtf) {
  // The flag is true for an enhanced metafile and false for a Windows one; pictures keep their
  // order in the file.
  std::vector<std::pair<bool, std::string>> out;
  for (std::size_t at = rtf.find("{\\pict"); at != std::string::npos; at = rtf.find("{\\pict", at + 1)) {
    // The group without its nested groups (\picprop, \blipuid).
    std::string group;
    int depth = 0;
    // Begins behind the group's own brace, so depth 0 means text directly in the \pict group.
    for (std::size_t i = at + 1; i < rtf.size(); ++i) {
      // The depth grows at each opening brace, but the space is added just for those directly in
      // the group. Without it, "\picscalex100" before a nested group would run together with hex
      // digits after it.
      if (rtf[i] == '{' && depth++ == 0) group += ' ';  // a group ends the keyword before it
      // A closing brace at depth 0 ends the picture; deeper ones lower the depth by one.
      if (rtf[i] == '}' && depth-- == 0) break;
      // The brace that closes a nested group has already brought the depth back to 0, so it must
      // be kept out by its own test.
      if (depth == 0 && rtf[i] != '}') group += rtf[i];
    }
    const bool emf = group.find("\\emfblip") != std::string::npos;
    // Pictures of other kinds, such as PNG, have neither keyword. Past this line the group holds
    // at least one backslash, so the search for the last one finds it.
    if (!emf && group.find("\\wmetafile") == std::string::npos) continue;
    // The data follows the last keyword, its parameter and its delimiter.
    std::size_t data = group.rfind('\\') + 1;
    while (data < group.size() && std::isalpha(static_cast<unsigned char>(group[data]))) ++data;
    // In "\wmetafile8 0100" the letters, the 8 and the space are passed over and the data begins
    // at "0100". Skipping the parameter matters: its digits would otherwise count as hex and shift
    // every pair.
    if (data < group.size() && group[data] == '-') ++data;
    while (data < group.size() && std::isdigit(static_cast<unsigned char>(group[data]))) ++data;
    // One space belongs to the keyword as its delimiter.
    if (data < group.size() && group[data] == ' ') ++data;
    std::string bytes, hex;
    // Line breaks and other characters between the digits are dropped, as RTF writers wrap long
    // hex data.
    for (std::size_t i = data; i < group.size(); ++i)
      if (std::isxdigit(static_cast<unsigned char>(group[i]))) hex += group[i];
    // Two digits make a byte, "d7" giving 0xD7; a single digit left at the end is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    out.emplace_back(emf, bytes);
  }
  return out;
}

TEST(MetafileDrawing, EveryMetafilePictureOfTheCorporaDraws) {
  PENNARO_SKIP_WITHOUT_CORPUS();
  const std::vector<std::filesystem::path> files = CorpusFiles();
  // Without the corpora the test is skipped, not failed, as they lie outside the test's own
  // fixtures.
  if (files.empty()) GTEST_SKIP() << "../shared/corpus and ../shared/corpus-lo are not there";
  int drawn = 0;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    // The braces matter: with parentheses the line would declare a function. Binary mode above
    // keeps the file's bytes as they are.
    const std::string rtf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int index = 0;
    for (const auto& [enhanced, bytes] : MetafilePictures(rtf)) {
      // Counts metafile pictures from 1; other pictures in the file are not included in the number
      // shown on failure.
      ++index;
      TMetafile m;
      // MetafilePictures drops the size keywords, and the data of a Windows metafile in RTF
      // commonly has no placeable header, so a size of 300 x 200 is supplied. An enhanced metafile
      // has its frame in its header.
      ASSERT_NO_THROW(enhanced ? LoadMetafile(m, bytes) : LoadWindowsMetafile(m, bytes, 300, 200))
          << file << " picture " << index;
      // The lower limit avoids an empty bitmap for a picture of size 0, the upper one bounds
      // memory and time. Each side is limited by itself, so a huge picture may be drawn distorted;
      // the check is just that something is drawn.
      const int w = std::clamp(m.Width(), 1, 1500), h = std::clamp(m.Height(), 1, 1500);
      TBitmap b(w, h, kWhite);
      EXPECT_TRUE(DrawMetafile(m, b)) << file << " picture " << index << (enhanced ? " (enhanced)" : "");
      ++drawn;
    }
  }
  // Files without a single metafile picture would let the loop pass without testing anything, for
  // instance if MetafilePictures stopped finding them.
  EXPECT_GT(drawn, 0);
}

}  // namespace
}  // namespace pennaro
