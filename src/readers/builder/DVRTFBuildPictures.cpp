// Pictures: embedded and linked pictures become picture items (hot pictures inside hyperlinks)
// with their display size; a picture without graphic shows the invalid-picture image.
#include "readers/builder/DVRTFBuilder.h"

namespace pennaro {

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

  if (picture) {
    const bool metafile = item->Image->Kind() == TGraphicKind::Metafile;
    if (metafile || picture->ScaleX != 100) {
      const std::int64_t base = picture->PixelW > 0 ? picture->PixelW : item->Image->Width();
      item->ImageWidth = RTFRoundDiv(base * picture->ScaleX, 100);
    }
    if (metafile || picture->ScaleY != 100) {
      const std::int64_t base = picture->PixelH > 0 ? picture->PixelH : item->Image->Height();
      item->ImageHeight = RTFRoundDiv(base * picture->ScaleY, 100);
    }
  }
  item->ParaNo = ParaNoFor(position);
  if (hot) item->SetHint(fieldMemo_.screenTip);
  if (settings_.StoreImagesFileNames) item->ImageFileName = fileName;
  InsertBuiltItem(std::move(item), {}, position);
  inserted = true;
}

}  // namespace pennaro
