// Pictures: embedded and linked pictures become picture items (hot pictures inside hyperlinks)
// with their display size; a picture without graphic shows the invalid-picture image.
#include "readers/builder/DVRTFBuilder.h"

#include <algorithm>

namespace pennaro {

namespace {

// A display side no sane picture needs: the side of a square of the pixel cap.
constexpr std::int64_t kMaxDisplaySide = 6324;
static_assert(kMaxDisplaySide * kMaxDisplaySide <= TPNGImage::MaxPixels);

// The size the writer meant: the goal size (in PixelW, PixelH) or else the picture's own, scaled
// by \picscalex and \picscaley; a side that comes to 0 or less keeps its own size. Set only where
// it differs from the picture's own size, or for a metafile (whose own size is only what it was
// loaded at). A side above kMaxDisplaySide (a scale of 2 000 000 000 %) shrinks to it, the other
// in proportion.
void SetDisplaySize(TDVGraphicItemInfo& item, const TDVRTFPicture& picture) {
  const std::int64_t ownWidth = item.Image->Width(), ownHeight = item.Image->Height();
  std::int64_t width = RTFRoundDiv((picture.PixelW > 0 ? picture.PixelW : ownWidth) * picture.ScaleX, 100);
  std::int64_t height = RTFRoundDiv((picture.PixelH > 0 ? picture.PixelH : ownHeight) * picture.ScaleY, 100);
  if (width <= 0) width = ownWidth;
  if (height <= 0) height = ownHeight;
  const bool metafile = item.Image->Kind() == TGraphicKind::Metafile;
  if (!metafile && width == ownWidth && height == ownHeight) return;
  const std::int64_t larger = std::max(width, height);
  if (larger > kMaxDisplaySide) {
    width = std::max<std::int64_t>(1, RTFRoundDiv(width * kMaxDisplaySide, larger));
    height = std::max<std::int64_t>(1, RTFRoundDiv(height * kMaxDisplaySide, larger));
  }
  item.ImageWidth = static_cast<int>(width);
  item.ImageHeight = static_cast<int>(height);
}

}  // namespace

void TDVRTFBuilder::ImportPicture(const std::string& location, std::unique_ptr<TGraphic>& graphic, bool& /*invalid*/) {
  // The component may supply the graphic; without an answer the reader loads the file itself.
  if (component_.OnImportPicture) component_.OnImportPicture(component_, location, graphic);
}

void TDVRTFBuilder::NewPicture(const TDVRTFPicture* picture, std::unique_ptr<TGraphic>& graphic,
                               TDVRTFPosition position, const std::string& fileName, bool& inserted) {
  position = AdjustedPosition(position);
  if (!graphic) {
    // Only embedded pictures come without a graphic. A shape's picture is followed by its
    // alternative picture, which is read instead.
    if (picture && picture->FromShpPict) return;
    graphic = style_.InvalidPicture().Clone();
  }

  const TDVRTFHyperlinkField* field = HyperlinkField();
  const bool hot = field != nullptr;
  int kind = dvikPicture;
  int tag = 0;
  if (hot) {
    std::string noText;
    ReadHyperlink(*field, kind, tag, noText);
  }
  TDVItemPtr<TDVGraphicItemInfo> item;
  if (kind == dvikHotPicture)
    item = NewItem<TDVHotGraphicItemInfo>(std::move(graphic));
  else
    item = NewItem<TDVGraphicItemInfo>(std::move(graphic));
  item->SetTag(tag);
  item->VAlign = TDVVAlign::dvvaBaseline;

  if (picture) SetDisplaySize(*item, *picture);
  item->ParaNo = ParaNoFor(position);
  if (hot) item->SetHint(fieldMemo_.screenTip);
  if (settings_.StoreImagesFileNames) item->ImageFileName = fileName;
  InsertBuiltItem(std::move(item), {}, position);
  inserted = true;
}

}  // namespace pennaro
