#pragma once
// Drawing a metafile picture: Windows metafiles (placeable or not) and enhanced metafiles (with
// their EMF+ records when those are the only drawing) rendered onto a bitmap. The data is
// untrusted: every read is checked, and the work one picture may take is bounded by a budget
// (records, points and pixels covered), after which drawing stops with what it has.
#include <cstdint>

#include "platform/Graphics.h"

namespace pennaro {

// Work one metafile picture may take, in the canvas's units (a record or a point is one, so are
// 16 pixels covered, a fill or a stroke is 256 more, a glyph 64 more): some seconds of drawing
// at most (a million strokes take about five).
inline constexpr std::int64_t kMetafileDrawingBudget = 400'000'000;

// Draws metafile onto target, which holds the background and is the picture at its drawn size
// (it may be a scaled-down copy of the picture's own size). False, with target unchanged, when
// the metafile draws nothing: its header is not valid or none of its records draws.
bool DrawMetafile(const TMetafile& metafile, TBitmap& target, std::int64_t budget = kMetafileDrawingBudget);

}  // namespace pennaro
