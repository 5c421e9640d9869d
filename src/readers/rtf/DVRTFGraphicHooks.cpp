/*
 * Builds an empty graphic object for a requested kind, and supplies a post-processing step that
 * leaves its argument untouched.
 */
#include "readers/rtf/DVRTFGraphicHooks.h"

namespace pennaro {

std::unique_ptr<TGraphic> MakeEmptyGraphic(TGraphicKind kind) {
  switch (kind) {
    case TGraphicKind::Bitmap: return std::make_unique<TBitmap>();
    case TGraphicKind::JPEGImage: return std::make_unique<TJPEGImage>();
    case TGraphicKind::Metafile: return std::make_unique<TMetafile>();
    case TGraphicKind::Icon: return std::make_unique<TIcon>();
    case TGraphicKind::PNGImage: return std::make_unique<TPNGImage>();
  }
  // A kind outside these cases gives null, which ObtainLinkedPicture would dereference.
  return nullptr;
}

void PostProcessGraphic(TGraphic& /*graphic*/) {}

}  // namespace pennaro
