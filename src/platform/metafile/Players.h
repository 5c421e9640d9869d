#pragma once
// The record players: each walks one metafile format's records and draws them through a Canvas.
// A record that is malformed or runs past the data ends the walk; what was drawn stays.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/metafile/Canvas.h"
#include "platform/metafile/RecordData.h"

namespace pennaro::metafile {

// A Windows metafile (placeable or not) drawn onto target; pictureWidth and pictureHeight are the
// picture's own pixel size, which target may be a scaled copy of. False when nothing was drawn.
bool PlayWindowsMetafile(std::string_view bytes, TBitmap& target, int pictureWidth, int pictureHeight,
                         std::int64_t budget);
// An enhanced metafile, with its EMF+ records where they are the only drawing.
bool PlayEnhancedMetafile(std::string_view bytes, TBitmap& target, std::int64_t budget);

// The top-down bitmap a DIB stands for and whether its rows were stored bottom-up (source
// rectangles of bottom-up DIBs are measured from their last row).
struct DecodedDIB {
  std::shared_ptr<const TBitmap> bitmap;
  bool bottomUp = false;
};
DecodedDIB DecodeRecordDIB(std::string_view info, std::string_view bits, std::uint32_t usage);
DecodedDIB DecodeRecordPackedDIB(std::string_view dib, std::uint32_t usage);

// The source rectangle of a bitmap record in the decoded (top-down) bitmap.
Rect SourceRect(const DecodedDIB& dib, double x, double y, double w, double h);

// Windows pen and brush styles as the canvas takes them.
Pen PenOf(std::uint32_t style, double width, std::uint32_t colorRef);
Brush BrushOf(std::uint32_t style, std::uint32_t colorRef, std::uint32_t hatch);

// Objects as the players keep them: a pen, a brush, a pattern brush (grey when its bitmap
// does not decode), a font.
GdiObject PenObject(const Pen& pen);
GdiObject BrushObject(const Brush& brush);
GdiObject PatternBrushObject(std::shared_ptr<const TBitmap> pattern);
// A logical font at `at`: 16-bit fields and an 8-bit face name in the font's character set
// (Windows metafiles), or 32-bit fields and a UTF-16 face name (enhanced metafiles).
GdiObject FontObject(const RecordData& r, std::size_t at, bool wide);

// The EMF+ records of one metafile, fed comment by comment. Drawn only when the metafile is
// EMF+ only; in a dual metafile the EMF records that follow draw the same picture.
class EmfPlusPlayer {
 public:
  explicit EmfPlusPlayer(Canvas& canvas, double devicePixelsPerInch);
  ~EmfPlusPlayer();
  // One comment record's data after the "EMF+" signature.
  void Play(std::string_view records);
  bool Dual() const { return dual_; }
  bool SeenHeader() const { return seenHeader_; }

 private:
  class State;
  std::unique_ptr<State> state_;
  bool dual_ = false;
  bool seenHeader_ = false;
};

}  // namespace pennaro::metafile
