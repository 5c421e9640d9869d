#include "document/DVItem.h"

#include <array>
#include <ostream>
#include <utility>

#include "document/CustomDVData.h"
#include "document/DVItemArena.h"

namespace pennaro {

void TDVItemDeleter::operator()(TCustomDVItemInfo* item) const {
  if (TDVItemArena* arena = item->Arena()) {
    item->~TCustomDVItemInfo();
    arena->Release();
  } else {
    delete item;
  }
}

const std::shared_ptr<const std::string> TCustomDVItemInfo::kNoHint;
const std::string TCustomDVItemInfo::kEmptyString;

TDVItemExtras& TCustomDVItemInfo::MutableExtras() {
  if (!extras_) extras_ = std::make_unique<TDVItemExtras>();
  return *extras_;
}

void TCustomDVItemInfo::DropEmptyExtras() {
  if (extras_ && extras_->Empty()) extras_.reset();
}

void TCustomDVItemInfo::SetTag(int tag) {
  if (tag == Tag()) return;
  MutableExtras().Tag = tag;
  DropEmptyExtras();
}

void TCustomDVItemInfo::SetHint(std::string_view hint) {
  if (hint == Hint()) return;
  SetHint(hint.empty() ? nullptr : std::make_shared<const std::string>(hint));
}

void TCustomDVItemInfo::SetHint(std::shared_ptr<const std::string> hint) {
  if (hint && hint->empty()) hint.reset();
  if (!hint && !extras_) return;
  MutableExtras().Hint = std::move(hint);
  DropEmptyExtras();
}

void TCustomDVItemInfo::SetCheckpoint(std::unique_ptr<TDVCPInfo> checkpoint) {
  SetCheckpointTaking(std::move(checkpoint));
}

std::unique_ptr<TDVCPInfo> TCustomDVItemInfo::SetCheckpointTaking(std::unique_ptr<TDVCPInfo> checkpoint) {
  if (!checkpoint && !extras_) return nullptr;
  std::unique_ptr<TDVCPInfo> old = std::exchange(MutableExtras().Checkpoint, std::move(checkpoint));
  DropEmptyExtras();
  return old;
}

void TDVTabItemInfo::SetLeader(std::string_view leader) {
  if (leader.empty() && !Extras()) return;
  MutableExtras().Leader.assign(leader);
  DropEmptyExtras();
}

int TDVCPInfo::ItemNo() const { return ItemInfo ? ItemInfo->ItemNo() : -1; }

void TCustomDVItemInfo::SetLineBreakBefore(bool on) {
  if (on && IsFullLine()) return;
  options_.Set(TDVItemOption::LineBreakBefore, on);
  if (on) options_.Exclude(TDVItemOption::ContinuesPara);
}

bool TCustomDVItemInfo::SetExtraIntProperty(int, int) { return false; }
bool TCustomDVItemInfo::GetExtraIntProperty(int, int&) const { return false; }

bool TCustomDVItemInfo::SetExtraStrProperty(int prop, const std::string& value) {
  if (prop != dvespHint) return false;
  SetHint(value);
  return true;
}

bool TCustomDVItemInfo::GetExtraStrProperty(int prop, std::string& value) const {
  if (prop != dvespHint) return false;
  value = Hint();
  return true;
}

namespace {

// Names in id order from 1.
constexpr std::array<std::string_view, 14> kIntPropertyNames = {
    "vshift", "vshiftabs", "width", "height", "transparent", "tmode", "tcolor",
    "minheightonpage", "spacing", "resizable", "unremovable", "nohtmlsize", "ainterval", "visible"};
constexpr std::array<std::string_view, 3> kStrPropertyNames = {"hint", "alt", "filename"};

template <std::size_t N>
int IdOf(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<int>(i) + 1;
  return 0;
}

template <std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, int id) {
  return id >= 1 && id <= static_cast<int>(N) ? names[id - 1] : std::string_view();
}

}  // namespace

int GetExtraIntPropertyId(std::string_view name) { return IdOf(kIntPropertyNames, name); }
int GetExtraStrPropertyId(std::string_view name) { return IdOf(kStrPropertyNames, name); }
std::string_view GetExtraIntPropertyName(int id) { return NameOf(kIntPropertyNames, id); }
std::string_view GetExtraStrPropertyName(int id) { return NameOf(kStrPropertyNames, id); }

bool TDVNonTextItemInfo::SetExtraIntProperty(int prop, int value) {
  if (prop != dveipUnremovable) return TCustomDVItemInfo::SetExtraIntProperty(prop, value);
  Unremovable = value != 0;
  return true;
}

bool TDVNonTextItemInfo::GetExtraIntProperty(int prop, int& value) const {
  if (prop != dveipUnremovable) return TCustomDVItemInfo::GetExtraIntProperty(prop, value);
  value = Unremovable ? 1 : 0;
  return true;
}

bool TDVRectItemInfo::SetExtraIntProperty(int prop, int value) {
  switch (prop) {
    case dveipVShift: VShift = value; return true;
    case dveipVShiftAbs: VShiftAbs = value != 0; return true;
    case dveipSpacing: SetSpacing(value); return true;
    default: return TDVNonTextItemInfo::SetExtraIntProperty(prop, value);
  }
}

bool TDVRectItemInfo::GetExtraIntProperty(int prop, int& value) const {
  switch (prop) {
    case dveipVShift: value = VShift; return true;
    case dveipVShiftAbs: value = VShiftAbs ? 1 : 0; return true;
    case dveipSpacing: value = Spacing(); return true;
    default: return TDVNonTextItemInfo::GetExtraIntProperty(prop, value);
  }
}

bool TDVGraphicItemInfo::SetExtraIntProperty(int prop, int value) {
  switch (prop) {
    case dveipWidth: ImageWidth = value; return true;
    case dveipHeight: ImageHeight = value; return true;
    case dveipMinHeightOnPage: MinHeightOnPage = value; return true;
    case dveipResizable: Resizable = value != 0; return true;
    case dveipNoHTMLImageSize: NoHTMLImageSize = value != 0; return true;
    case dveipAnimationInterval: Interval = value; return true;
    case dveipVisible: Visible = value != 0; return true;
    case dveipTransparent:
      if (!IsBitmap()) return false;
      Transparent = value != 0;
      return true;
    case dveipTransparentMode:
      if (!IsBitmap()) return false;
      TransparentMode = value != 0 ? TDVTransparentMode::tmFixed : TDVTransparentMode::tmAuto;
      return true;
    case dveipTransparentColor:
      if (!IsBitmap()) return false;
      TransparentColor = static_cast<TColor>(value);
      return true;
    default: return TDVRectItemInfo::SetExtraIntProperty(prop, value);
  }
}

bool TDVGraphicItemInfo::GetExtraIntProperty(int prop, int& value) const {
  switch (prop) {
    case dveipWidth: value = ImageWidth; return true;
    case dveipHeight: value = ImageHeight; return true;
    case dveipMinHeightOnPage: value = MinHeightOnPage; return true;
    case dveipResizable: value = Resizable ? 1 : 0; return true;
    case dveipNoHTMLImageSize: value = NoHTMLImageSize ? 1 : 0; return true;
    case dveipAnimationInterval: value = Interval; return true;
    case dveipVisible: value = Visible ? 1 : 0; return true;
    case dveipTransparent:
      if (!IsBitmap()) return false;
      value = Transparent ? 1 : 0;
      return true;
    case dveipTransparentMode:
      if (!IsBitmap()) return false;
      value = static_cast<int>(TransparentMode);
      return true;
    case dveipTransparentColor:
      if (!IsBitmap()) return false;
      value = static_cast<int>(TransparentColor);
      return true;
    default: return TDVRectItemInfo::GetExtraIntProperty(prop, value);
  }
}

bool TDVGraphicItemInfo::SetExtraStrProperty(int prop, const std::string& value) {
  switch (prop) {
    case dvespAlt: Alt = value; return true;
    case dvespFileName: ImageFileName = value; return true;
    default: return TDVRectItemInfo::SetExtraStrProperty(prop, value);
  }
}

bool TDVGraphicItemInfo::GetExtraStrProperty(int prop, std::string& value) const {
  switch (prop) {
    case dvespAlt: value = Alt; return true;
    case dvespFileName: value = ImageFileName; return true;
    default: return TDVRectItemInfo::GetExtraStrProperty(prop, value);
  }
}

TCustomDVNoteItemInfo::TCustomDVNoteItemInfo(int kind, const TCustomDVData& owner)
    : TDVSeqItemInfo(kind), document_(std::make_unique<TCustomDVData>(owner.GetDVStyle())) {}

TCustomDVNoteItemInfo::~TCustomDVNoteItemInfo() = default;

}  // namespace pennaro
