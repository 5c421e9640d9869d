/*
 * Copies list levels and hands out their marker font. A level owns its picture and font, so a copy
 * clones both, while the image list stays shared.
 */
#include "document/DVListStyle.h"

namespace pennaro {

namespace {

std::unique_ptr<TGraphic> CopyGraphic(const TGraphic* source) {
  if (!source) return nullptr;
  // Created through the source, so the copy has the same kind of graphic before Assign fills it.
  std::unique_ptr<TGraphic> copy = source->CreateEmptyOfSameKind();
  copy->Assign(*source);
  return copy;
}

const TDVMarkerFont kDefaultMarkerFont;

}  // namespace

TDVListLevel::TDVListLevel(const TDVListLevel& source)
    : ListType(source.ListType),
      StartFrom(source.StartFrom),
      ImageList(source.ImageList),
      ImageIndex(source.ImageIndex),
      FormatString(source.FormatString),
      FormatStringW(source.FormatStringW),
      LeftIndent(source.LeftIndent),
      FirstIndent(source.FirstIndent),
      MarkerIndent(source.MarkerIndent),
      MarkerAlignment(source.MarkerAlignment),
      Picture(CopyGraphic(source.Picture.get())),
      Options(source.Options),
      font_(source.font_ ? std::make_unique<TDVMarkerFont>(*source.font_) : nullptr) {}

TDVListLevel& TDVListLevel::operator=(const TDVListLevel& source) {
  if (this != &source) {
    // Cloning happens before this level is touched, so an exception leaves it unchanged.
    TDVListLevel copy(source);
    *this = std::move(copy);
  }
  return *this;
}

TDVMarkerFont& TDVListLevel::Font() {
  // Even a read through a non-const level makes the font, and HasFont() is true from then on.
  if (!font_) font_ = std::make_unique<TDVMarkerFont>();
  return *font_;
}

const TDVMarkerFont& TDVListLevel::Font() const { return font_ ? *font_ : kDefaultMarkerFont; }

bool IsNumberedLevel(const TDVListLevel& level) {
  return level.ListType >= TDVListType::dvlstDecimal && level.ListType <= TDVListType::dvlstImageListCounter;
}

}  // namespace pennaro
