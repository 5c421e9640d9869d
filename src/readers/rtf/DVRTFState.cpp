/*
 * Saves the live group state into records and puts it back, with reset, border, marker and colour
 * helpers for the properties in that state. SaveFrom compares the live state with the previous
 * record and the spare blocks, points at a block that matches and copies only what differs;
 * RestoreInto copies the blocks back. Release hands suitable blocks to the spares, where the next
 * SaveFrom can find them. Holds, RestoreInto and SharesGrowingParts dereference the three blocks
 * untested, so a record must have been filled by SaveFrom and not released since.
 */
#include "readers/rtf/DVRTFState.h"

#include <atomic>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace pennaro {

const std::string TDVRTFSharedString::kEmpty;

// Starts at 1, which leaves version 0 to mean empty. Relaxed order is enough: the numbers only
// have to differ, and no other data is published through the counter.
std::uint64_t TDVRTFSharedString::NextVersion() {
  static std::atomic<std::uint64_t> last{0};  // readers of several threads draw from one count
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// With two holders of "abc", the first to add d makes the buffer "abcd" and its own size 4, while
// the other still reads 3. When that one adds x, the buffer size 4 differs from its 3, so it
// copies "abc" and ends with "abcx".
void TDVRTFSharedString::push_back(char c) {
  if (!p_) {
    p_ = std::make_shared<std::string>();
  } else if (p_->size() != size_) {
    // Another holder appended past this one's part: this one goes on with a copy of its own.
    if (p_.use_count() > 1)
      p_ = std::make_shared<std::string>(*p_, 0, size_);
    else
      p_->resize(size_);
  }
  p_->push_back(c);
  ++size_;
  version_ = NextVersion();
}

TDVRTFBorderSide& TDVRTFParaBorder::EnsureSide(int index) {
  // An index outside 0..3 throws std::out_of_range; a negative one becomes a huge size_t and
  // throws too.
  auto& side = Side.at(static_cast<std::size_t>(index));
  if (!side) side.emplace();
  return *side;
}

// Existing sides stay present with default values, and an absent side does not compare equal to a
// default one.
void TDVRTFParaBorder::Reset() {
  for (auto& side : Side)
    if (side) *side = TDVRTFBorderSide();
}

void TDVRTFMarkerProperties::AssignFixedAware(const TDVRTFMarkerProperties& source) {
  // Taken before the whole copy below, which overwrites all four.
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

// Generation is left as it was, so the reader has to renew it after this call.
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
  // Ensure separates the list from other holders before it is resized or handed out for writing. A
  // copied list already has its 11 entries and keeps their values.
  auto& markers = LevelMarkers.Ensure();
  if (markers.size() != 11) markers.resize(11);
  return markers;
}

void TDVRTFRowProperties::Reset() {
  // The border is carried around the assignment, so sides made earlier remain present, with
  // default values.
  TDVRTFParaBorder border = std::move(Border);
  border.Reset();
  *this = TDVRTFRowProperties();
  Border = std::move(border);
}

TDVRTFCellProperties& TDVRTFRowProperties::LastCell() { return Cells.back(); }


TColor MixShadingColors(TColor background, TColor pattern, std::int32_t s) {
  const TColor bg = ColorToRGB(background);
  const TColor fg = ColorToRGB(pattern);
  TColor result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::int64_t b = (bg >> shift) & 0xFF;
    const std::int64_t f = (fg >> shift) & 0xFF;
    // Weight 0 gives the background and 10000 the pattern. Background 255, pattern 0 and s 2500
    // give 1912500 / 10000 = 191, the fraction dropped.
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

namespace {

// Equal bytes mean equal values (the records hold no floating point), and a block saved from the
// state keeps its bytes, so this settles the common case in a few loads. Bytes that differ may be
// padding only: the fields are compared then.
template <class T>
bool SameValues(const T& a, const T& b) {
  // The size limit keeps the tail load below inside the record.
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) >= 8);
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  auto load = [](const unsigned char* p) {
    std::uint64_t v;
    // memcpy reads the bytes without alignment or aliasing trouble.
    std::memcpy(&v, p, 8);
    return v;
  };
  std::uint64_t diff = 0;
  for (std::size_t i = 0; i + 8 <= sizeof(T); i += 8) diff |= load(pa + i) ^ load(pb + i);
  // The last load overlaps the one before it: a 28-byte record is read at 0, 8 and 16, then at 20.
  if constexpr (sizeof(T) % 8 != 0) diff |= load(pa + sizeof(T) - 8) ^ load(pb + sizeof(T) - 8);
  return diff == 0 || a == b;
}

bool SameChar(const TDVRTFCharProperties& a, const TDVRTFCharProperties& b) {
  // The scalar base is named explicitly because the full record holds a shared pointer and is not
  // trivially copyable. Generation is not compared.
  return SameValues<TDVRTFCharScalars>(a, b) && a.FontNameOverride.SameAs(b.FontNameOverride);
}

// Borders, markers and tabs match by identity, so equal lists built separately count as different;
// that costs an extra block, never a wrong share.
bool SamePara(const TDVRTFParaProperties& a, const TDVRTFParaProperties& b) {
  return SameValues<TDVRTFParaScalars>(a, b) && a.Border.SameAs(b.Border) && a.Marker.SameAs(b.Marker) &&
         a.Tabs.SameAs(b.Tabs);
}

bool SameLayout(const TDVRTFSavedLayout& a, const TDVRTFReaderState& b) {
  return a.DefLanguage == b.DefLanguage && SameValues<TDVRTFSectionScalars>(a.SectProps, b.SectProps) &&
         a.SectProps.LevelMarkers.SameAs(b.SectProps.LevelMarkers) && SameValues(a.DocProps, b.DocProps);
}

}  // namespace

namespace {

// The block to save for value: one of the candidates when it holds the same values, else a copy.
template <class Block, class Value, class Same, class Copy>
std::shared_ptr<const Block> ShareOrCopy(const std::shared_ptr<const Block>* previous,
                                         const std::shared_ptr<const Block>& spare, const Value& value, Same same,
                                         Copy copy) {
  // Only the outer pointer is tested, so a previous record must still hold its blocks.
  if (previous && same(**previous, value)) return *previous;
  if (spare && same(*spare, value)) return spare;
  // The copy also takes a share in the growing parts, so the live state's next write to one of
  // them through Ensure copies it first.
  return std::make_shared<const Block>(copy(value));
}

constexpr auto CopyChar = [](const TDVRTFCharProperties& c) { return c; };
constexpr auto CopyPara = [](const TDVRTFParaProperties& p) { return p; };
constexpr auto CopyLayout = [](const TDVRTFReaderState& c) {
  return TDVRTFSavedLayout{c.DefLanguage, c.SectProps, c.DocProps};
};

}  // namespace

void TDVRTFSavedState::SaveFrom(const TDVRTFReaderState& c, const TDVRTFSavedState* previous,
                                const TDVRTFSpareBlocks& spare) {
  CharProps = ShareOrCopy(previous ? &previous->CharProps : nullptr, spare.CharProps, c.CharProps, SameChar, CopyChar);
  ParaProps = ShareOrCopy(previous ? &previous->ParaProps : nullptr, spare.ParaProps, c.ParaProps, SamePara, CopyPara);
  Layout = ShareOrCopy(previous ? &previous->Layout : nullptr, spare.Layout, c, SameLayout, CopyLayout);
  RowProps = c.RowProps;
  FieldInstruction = c.FieldInstruction;
  InNote = c.InNote;
  BorderTarget = c.BorderTarget;
  Destination = c.Destination;
  InputMode = c.InputMode;
  SkipFieldResult = c.SkipFieldResult;
  HeaderFooter = c.HeaderFooter;
}

// False can also mean equal text or tabs held in separate buffers.
bool TDVRTFSavedState::Holds(const TDVRTFReaderState& c) const {
  // The small fields first: a record that differs mostly differs there.
  return Destination == c.Destination && InputMode == c.InputMode && InNote == c.InNote &&
         BorderTarget == c.BorderTarget && SkipFieldResult == c.SkipFieldResult && HeaderFooter == c.HeaderFooter &&
         RowProps.SameAs(c.RowProps) && FieldInstruction.SameAs(c.FieldInstruction) && SameLayout(*Layout, c) &&
         SameChar(*CharProps, c.CharProps) && SamePara(*ParaProps, c.ParaProps);
}

// Fields the record lacks, such as BookmarkName and DefFontNo, keep what the group set. While the
// record lives, the first write to a restored border, marker, tab list or row copies it.
void TDVRTFSavedState::RestoreInto(TDVRTFReaderState& c) const {
  c.CharProps = *CharProps;
  c.ParaProps = *ParaProps;
  c.DefLanguage = Layout->DefLanguage;
  c.SectProps = Layout->SectProps;
  c.DocProps = Layout->DocProps;
  c.RowProps = RowProps;
  c.FieldInstruction = FieldInstruction;
  c.InNote = InNote;
  c.BorderTarget = BorderTarget;
  c.Destination = Destination;
  c.InputMode = InputMode;
  c.SkipFieldResult = SkipFieldResult;
  c.HeaderFooter = HeaderFooter;
}

// Counts a part as soon as it is present, whether or not another holder exists.
bool TDVRTFSavedState::SharesGrowingParts() const {
  const TDVRTFParaProperties& p = *ParaProps;
  return CharProps->FontNameOverride.Shares() || p.Border || p.Marker || p.Tabs || Layout->SectProps.LevelMarkers ||
         RowProps || FieldInstruction.Shares();
}

void TDVRTFSavedState::Release(TDVRTFSpareBlocks& spare) {
  // Has to run before the resets, which would drop the blocks it moves out.
  spare.Keep(*this);
  CharProps.reset();
  ParaProps.reset();
  Layout.reset();
  RowProps.Release();
  FieldInstruction.clear();
}

// A block that is refused stays in the record, and the spare kept earlier in that slot remains.
void TDVRTFSpareBlocks::Keep(TDVRTFSavedState& record) {
  if (record.CharProps && !record.CharProps->FontNameOverride.Shares()) CharProps = std::move(record.CharProps);
  if (const TDVRTFParaProperties* p = record.ParaProps.get(); p && !p->Border && !p->Marker && !p->Tabs)
    ParaProps = std::move(record.ParaProps);
  if (record.Layout && !record.Layout->SectProps.LevelMarkers) Layout = std::move(record.Layout);
}

// Blocks that saved records still point to live on.
void TDVRTFSpareBlocks::Clear() {
  CharProps.reset();
  ParaProps.reset();
  Layout.reset();
}

}  // namespace pennaro
