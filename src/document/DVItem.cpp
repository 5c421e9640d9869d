/*
 * Implements item destruction, the paragraph line-break flag, and the storage of tag, hint,
 * checkpoint and tab leader in a separately allocated block. Setters create that block on demand
 * and free it once nothing is left in it.
 */
#include "document/DVItem.h"

#include <ostream>
#include <utility>

#include "document/CustomDVData.h"
#include "document/DVItemArena.h"

namespace pennaro {

void TDVItemDeleter::operator()(TCustomDVItemInfo* item) const {
  // The arena is found through a field of the item, so it must be read before the destructor runs.
  // Release comes last: it may delete an orphaned arena along with the block holding the item.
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
  // Also keeps a tag of 0 from allocating extras, since Tag() already reads 0 without them.
  if (tag == Tag()) return;
  MutableExtras().Tag = tag;
  DropEmptyExtras();
}

void TCustomDVItemInfo::SetHint(std::string_view hint) {
  if (hint == Hint()) return;
  SetHint(hint.empty() ? nullptr : std::make_shared<const std::string>(hint));
}

void TCustomDVItemInfo::SetHint(std::shared_ptr<const std::string> hint) {
  // An empty string must become null, or Empty() would count it as a hint and keep the extras
  // allocated.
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
  // The old checkpoint is moved out for TakeCheckpoint to return; SetCheckpoint drops it, which
  // destroys it. Its Prev and Next are not touched here.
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

TCustomDVNoteItemInfo::TCustomDVNoteItemInfo(int kind, const TCustomDVData& owner)
    : TDVSeqItemInfo(kind), document_(std::make_unique<TCustomDVData>(owner.GetDVStyle())) {}

// Defined here because destroying document_ needs the complete TCustomDVData, which the header
// only declares.
TCustomDVNoteItemInfo::~TCustomDVNoteItemInfo() = default;

}  // namespace pennaro
