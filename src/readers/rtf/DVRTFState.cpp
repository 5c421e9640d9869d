#include "readers/rtf/DVRTFState.h"

#include <algorithm>
#include <utility>

namespace pennaro {

TDVRTFBorderSide& TDVRTFParaBorder::EnsureSide(int index) {
  auto& side = Side.at(static_cast<std::size_t>(index));
  if (!side) side.emplace();
  return *side;
}

void TDVRTFParaBorder::Reset() {
  for (auto& side : Side)
    if (side) *side = TDVRTFBorderSide();
}

void TDVRTFMarkerProperties::AssignFixedAware(const TDVRTFMarkerProperties& source) {
  const std::int32_t level = Level;
  const std::int32_t font = MarkerFont;
  const std::int32_t size = MarkerSize;
  const TColor color = MarkerColor;
  *this = source;
  Level = level;
  if (source.FixedProps & rtf_mfp_Font) MarkerFont = font;
  if (source.FixedProps & rtf_mfp_Size) MarkerSize = size;
  if (source.FixedProps & rtf_mfp_Color) MarkerColor = color;
}

void TDVRTFCharProperties::Reset(std::int32_t fontNo, std::int32_t language) {
  Hidden = false;
  Size = 12;
  Color = clWindowText;
  BackColor = clNone;
  UnderlineColor = clNone;
  FontNo = fontNo;
  StyleFlags = 0;
  CapsFlags = 0;
  CharScale = 100;
  SubSuper = 0;
  VShift = 0;
  Spacing = 0;
  Language = language;
  FontNameOverride.clear();
  UnderlineKind = 0;
}

std::vector<TDVRTFMarkerProperties>& TDVRTFSectionProperties::EnsureLevelMarkers() {
  auto& markers = LevelMarkers.Ensure();
  if (markers.size() != 11) markers.resize(11);
  return markers;
}

void TDVRTFRowProperties::Reset() {
  TDVRTFParaBorder border = std::move(Border);
  border.Reset();
  TDVRTFCellPropsList cells = std::move(Cells);
  *this = TDVRTFRowProperties();
  Border = std::move(border);
  cells.assign(1, TDVRTFCellProperties());
  Cells = std::move(cells);
}

TDVRTFCellProperties& TDVRTFRowProperties::LastCell() {
  if (Cells.empty()) Cells.emplace_back();
  return Cells.back();
}

TColor MixShadingColors(TColor background, TColor pattern, std::int32_t s) {
  const TColor bg = ColorToRGB(background);
  const TColor fg = ColorToRGB(pattern);
  TColor result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::int64_t b = (bg >> shift) & 0xFF;
    const std::int64_t f = (fg >> shift) & 0xFF;
    const std::int64_t v = (b * (10000 - static_cast<std::int64_t>(s)) + f * s) / 10000;
    result |= static_cast<TColor>(v & 0xFF) << shift;
  }
  return result;
}

void TDVRTFReaderState::Reset() {
  DefLanguage = 0;
  CharProps.Reset(0, 0);
  ParaProps.Reset();
  SectProps.Reset();
  DocProps = TDVRTFDocProperties();
  RowProps.Release();
  InNote = false;
  BorderTarget = rtf_bt_Para;
  Destination = dst_Text;
  InputMode = rtf_im_Text;
  FieldInstruction.clear();
  BookmarkName.clear();
  FieldPictureDone = false;
  SkipFieldResult = false;
  FieldGraphic.reset();
  DefFontNum = 0;
  DefFontNo = -1;
  HeaderFooter = rtf_hft_None;
}

void TDVRTFReaderState::SaveFrom(const TDVRTFReaderState& c) {
  // Scalar blocks are copied whole; strings and owned records only when there is something to copy.
  DefLanguage = c.DefLanguage;
  static_cast<TDVRTFCharScalars&>(CharProps) = c.CharProps;
  if (!c.CharProps.FontNameOverride.empty() || !CharProps.FontNameOverride.empty())
    CharProps.FontNameOverride = c.CharProps.FontNameOverride;
  static_cast<TDVRTFParaScalars&>(ParaProps) = c.ParaProps;
  ParaProps.Border = c.ParaProps.Border;
  ParaProps.Marker = c.ParaProps.Marker;
  ParaProps.Tabs = c.ParaProps.Tabs;
  static_cast<TDVRTFSectionScalars&>(SectProps) = c.SectProps;
  SectProps.LevelMarkers = c.SectProps.LevelMarkers;
  DocProps = c.DocProps;
  RowProps = c.RowProps;
  InNote = c.InNote;
  BorderTarget = c.BorderTarget;
  Destination = c.Destination;
  InputMode = c.InputMode;
  if (!c.FieldInstruction.empty() || !FieldInstruction.empty()) FieldInstruction = c.FieldInstruction;
  SkipFieldResult = c.SkipFieldResult;
  HeaderFooter = c.HeaderFooter;
}

void TDVRTFReaderState::RestoreInto(TDVRTFReaderState& c) {
  // Owned records and strings are swapped back rather than copied; this record gets the group's
  // old values, which the next save overwrites (keeping their storage).
  c.DefLanguage = DefLanguage;
  static_cast<TDVRTFCharScalars&>(c.CharProps) = CharProps;
  if (!c.CharProps.FontNameOverride.empty() || !CharProps.FontNameOverride.empty())
    c.CharProps.FontNameOverride.swap(CharProps.FontNameOverride);
  static_cast<TDVRTFParaScalars&>(c.ParaProps) = ParaProps;
  c.ParaProps.Border.Swap(ParaProps.Border);
  c.ParaProps.Marker.Swap(ParaProps.Marker);
  c.ParaProps.Tabs.Swap(ParaProps.Tabs);
  static_cast<TDVRTFSectionScalars&>(c.SectProps) = SectProps;
  c.SectProps.LevelMarkers.Swap(SectProps.LevelMarkers);
  c.DocProps = DocProps;
  c.RowProps.Swap(RowProps);
  c.InNote = InNote;
  c.BorderTarget = BorderTarget;
  c.Destination = Destination;
  c.InputMode = InputMode;
  if (!c.FieldInstruction.empty() || !FieldInstruction.empty()) c.FieldInstruction.swap(FieldInstruction);
  c.SkipFieldResult = SkipFieldResult;
  c.HeaderFooter = HeaderFooter;
}

}  // namespace pennaro
