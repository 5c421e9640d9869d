/*
 * Keeps a document's items in order and, as the list changes, updates what depends on that order:
 * item numbers, the checkpoint chain, the list marker registration and the sequence list. Text
 * appends run from MakeTextItem through ItemBytes to AppendItem, which does the paragraph
 * bookkeeping that InsertItem leaves out. Markers are unregistered while the items still stand at
 * their old indexes, before the list changes, and registered once the items are in place.
 * Sub-documents reach the shared sequence list through RootData and their marker list through
 * MarkerListOwner, so their parent links must be set before either is used.
 */
#include "document/CustomDVData.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "document/DVSequences.h"
#include "document/DVMarkerList.h"
#include "document/DVStyle.h"
#include "document/DocViewError.h"

namespace pennaro {

namespace {

const char kItemIndexOutOfBounds[] = "Item index is out of bounds";
constexpr int kSpacesInTabWithoutStyleSheet = 8;

// The text with every tab replaced by spaces, in scratch; text itself when it has no tab.
std::string_view ReplaceTabs(std::string_view text, bool unicode, int spaces, std::string& scratch) {
  // A quick test on single bytes. In UTF-16LE the byte 9 may also be half of another character,
  // such as U+0109; the loop below then copies that character unchanged.
  if (text.find('\t') == std::string_view::npos) return text;
  std::string& out = scratch;
  out.clear();
  out.reserve(text.size());
  if (unicode) {
    // Steps by whole two-byte units, so a tab is recognized only where a unit starts. With 8
    // spaces, the 6 bytes of "a", tab, "b" become 2 + 16 + 2 = 20.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      if (text[i] == '\t' && text[i + 1] == '\0') {
        for (int n = 0; n < spaces; ++n) out.append(" \0", 2);
      } else {
        out.append(text, i, 2);
      }
    }
    // An odd last byte belongs to no unit and is kept as it is.
    if (text.size() % 2 != 0) out.push_back(text.back());
  } else {
    for (char c : text) {
      if (c == '\t')
        out.append(static_cast<std::size_t>(spaces), ' ');
      else
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace

TCustomDVData::TCustomDVData(TDVStyle* style) : style_(style), arena_(std::make_unique<TDVItemArena>()) {}

TCustomDVData::~TCustomDVData() {
  markerList_.reset();  // first: its markers go with the items
  items_.clear();
  // Items made here but never handed over still point at the arena: leave it to them.
  TDVItemArena::Orphan(std::move(arena_));
}

// Throws in both cases and never returns: a null item and an item of another document only get
// different messages.
void TCustomDVData::RefuseItem(const TCustomDVItemInfo* item) {
  if (!item) throw EDocViewError("Cannot add an empty item");
  throw EDocViewError("Item belongs to another document");
}

void TCustomDVData::ThrowIndexOutOfBounds() { throw EDocViewError(kItemIndexOutOfBounds); }


void TCustomDVData::SetItemText(int itemNo, std::string_view text) {
  CheckIndex(itemNo);
  SetTextOf(*items_[itemNo].item, StoreText(text));
}

void TCustomDVData::AppendItemText(int itemNo, std::string_view more) {
  CheckIndex(itemNo);
  TCustomDVItemInfo& item = *items_[itemNo].item;
  const std::string_view text = TextOf(item);
  if (more.empty()) return;
  CheckTextSize(text.size() + more.size());
  // First tries to grow the text where it lies, which works only if the arena can give it the
  // bytes right behind its end. Then just the new part is copied, and repeated appends do not copy
  // the whole text each time.
  if (!text.empty() && arena_->ExtendText(text.data() + text.size(), more.size())) {
    std::memcpy(const_cast<char*>(text.data()) + text.size(), more.data(), more.size());
    SetTextOf(item, {text.data(), text.size() + more.size()});
    return;
  }
  // Otherwise old and new text are joined in a fresh block, and the item is pointed at it only
  // after both parts are copied.
  char* bytes = AllocateText(text.size() + more.size());
  if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
  std::memcpy(bytes + text.size(), more.data(), more.size());
  SetTextOf(item, {bytes, text.size() + more.size()});
}

void TCustomDVData::AppendItem(std::string_view text, TDVItemPtr<> item) {
  CheckOwnItem(item.get());
  const TCustomDVItemInfo* last = items_.empty() ? nullptr : items_.back().item.get();

  // A full-line item never continues a paragraph, even when asked to (ParaNo -1).
  if (item->ParaNo == -1 && last && !last->IsFullLine() && !item->IsFullLine()) {
    item->SetContinuesPara(true);
    item->ParaNo = last->ParaNo;
  } else {
    // A list marker is never left without text after it.
    if (last && last->StyleNo == dvikListMarker) {
      auto padding = NewItem<TDVTextItemInfo>(0);
      // The padding item goes through this same method, so it gets its own bookkeeping and takes a
      // checkpoint that is pending at this moment, ahead of the item being appended.
      AppendItem({}, std::move(padding));
    }
    // Read before the flags are rewritten. A line break is kept when it was asked for, and forced
    // when new paragraphs are not allowed, but never set on the first item or on a full-line item.
    const bool askedLineBreak = item->LineBreakBefore();
    item->SetContinuesPara(false);
    if (askedLineBreak || !newParagraphsAllowed_)
      item->SetLineBreakBefore(!items_.empty() && !item->IsFullLine());
    else
      item->SetLineBreakBefore(false);
    if (item->ParaNo == -1) item->ParaNo = 0;
  }

  // A checkpoint that came with the item is first made the pending one, so both kinds are attached
  // and chained by the same lines below.
  AdoptCheckpointDescriptor(*item);
  if (pendingCP_) {
    // The reference is taken before the move empties pendingCP_; the object itself stays where it
    // is and is now owned by the item.
    TDVCPInfo& cp = *pendingCP_;
    item->SetCheckpoint(std::move(pendingCP_));
    cp.ItemInfo = item.get();
    checkpoints_.Append(cp);
  }

  item->PrepareForInsertion(*this);
  AdoptSubDocuments(*item);
  // The item is not in the list yet, so the present count is the index it is about to get.
  item->SetItemNo(ItemCount());
  TCustomDVItemInfo& appended = *item;
  SetTextOf(appended, StoreText(text));
  items_.push_back({std::move(item)});
  SequenceItemInserted(appended);
  MarkersInserted(ItemCount() - 1);
}

void TCustomDVData::AdoptCheckpointDescriptor(TCustomDVItemInfo& item) {
  if (!item.Checkpoint()) return;
  if (pendingCP_) {
    item.SetCheckpoint(nullptr);  // the pending checkpoint wins
  } else {
    pendingCP_ = item.TakeCheckpoint();
    // Counted here because AppendItem does not count. A checkpoint from AddNamedCheckpoint was
    // already counted when it was made.
    ++cpCount_;
  }
}

void TCustomDVData::InsertItem(int index, std::string_view text, TDVItemPtr<> item) {
  CheckOwnItem(item.get());
  if (index < 0 || index > ItemCount()) throw EDocViewError(kItemIndexOutOfBounds);
  // A text item (StyleNo 0 or more) has no insertion hook, owns no documents and is neither a
  // list marker nor a sequence item: the calls for those are skipped for most items.
  const bool textItem = item->StyleNo >= 0;
  if (!textItem) {
    item->PrepareForInsertion(*this);
    AdoptSubDocuments(*item);
  }
  TCustomDVItemInfo& inserted = *item;
  SetTextOf(inserted, StoreText(text));
  if (index == ItemCount()) {  // the common case of a loader: appended
    inserted.SetItemNo(index);
    items_.push_back(Entry{std::move(item)});
  } else {
    items_.insert(items_.begin() + index, Entry{std::move(item)});
    // The items behind the new one have moved up by one, so their stored numbers are rewritten
    // too.
    for (int i = index; i < ItemCount(); ++i) items_[i].item->SetItemNo(i);
  }
  if (TDVCPInfo* cp = inserted.Checkpoint()) {
    ++cpCount_;
    // Done after the insertion, since LinkCheckpoint reads the item and its predecessors from the
    // list by index.
    LinkCheckpoint(*cp, index);
  }
  if (textItem) return;
  SequenceItemInserted(inserted);
  MarkersInserted(index);
}

// A document without a parent item always keeps its own list; otherwise the parent item decides
// for its sub-documents.
bool TCustomDVData::KeepsOwnMarkerList() const {
  return !parentItem_ || parentItem_->SubDocumentsKeepOwnMarkerLists();
}

// Climbs to the nearest document that keeps its own list, which may be this one. The climb ends at
// the root at the latest, because a document without a parent item keeps its own.
TCustomDVData& TCustomDVData::MarkerListOwner() {
  TCustomDVData* data = this;
  while (!data->KeepsOwnMarkerList()) data = data->parentData_;
  return *data;
}

// An existing but empty list is reported as null, so callers need only one test for "no markers".
const TDVMarkerList* TCustomDVData::MarkerList() const {
  return markerList_ && !markerList_->Empty() ? markerList_.get() : nullptr;
}

TDVMarkerList* TCustomDVData::MarkerList() {
  return markerList_ && !markerList_->Empty() ? markerList_.get() : nullptr;
}

void TCustomDVData::MarkersInserted(int itemNo) {
  const TCustomDVItemInfo& item = *items_[itemNo].item;
  // An item with sub-documents counts too, as the markers may be inside them.
  if (item.StyleNo == dvikListMarker || item.SubDocumentCount() > 0) RegisterMarkers(itemNo, 1);
}

void TCustomDVData::RegisterMarkers(int first, int count) {
  CheckRange(first, count);
  TDVMarkerList::RegisterMarkers(*this, first, count);
}

void TCustomDVData::UnregisterMarkers(int first, int count) {
  CheckRange(first, count);
  // Markers are registered only in the owner's list: without one there is nothing to take out.
  if (!MarkerListOwner().MarkerList()) return;
  TDVMarkerList::UnregisterMarkers(*this, first, count);
}

void TCustomDVData::UpdateMarker(int itemNo) {
  if (GetItem(itemNo).StyleNo != dvikListMarker) throw EDocViewError("The item is not a list marker");
  RegisterMarkers(itemNo, 1);
}

void TCustomDVData::ReplaceItem(int index, TDVItemPtr<> item) {
  CheckOwnItem(item.get());
  CheckIndex(index);
  // The old item's checkpoint moves to the new one below, and an item holds just one, so a second
  // could only be lost.
  if (item->Checkpoint()) throw EDocViewError("A replacing item keeps the checkpoint of the item it replaces");
  // The old item's markers and sequence items are dealt with while it is still in its slot; the
  // assignment to entry.item further down frees it.
  UnregisterMarkers(index, 1);
  Entry& entry = items_[index];
  SequenceItemsChanged(*entry.item);
  item->SetCheckpoint(entry.item->TakeCheckpoint());
  SetTextOf(*item, TextOf(*entry.item));
  // The checkpoint keeps its place in the chain, but its back pointer still names the old item.
  if (TDVCPInfo* cp = item->Checkpoint()) cp->ItemInfo = item.get();
  item->PrepareForInsertion(*this);
  AdoptSubDocuments(*item);
  item->SetItemNo(index);
  entry.item = std::move(item);
  SequenceItemInserted(*entry.item);
  MarkersInserted(index);
}

void TCustomDVData::DeleteMarkedItems(const std::vector<bool>& remove) {
  if (static_cast<int>(remove.size()) != ItemCount()) throw EDocViewError(kItemIndexOutOfBounds);
  // The markers of the removed items leave their list, one run of removed items at a time.
  for (int i = 0; i < ItemCount(); ++i) {
    if (!remove[i]) continue;
    int end = i + 1;
    while (end < ItemCount() && remove[end]) ++end;
    UnregisterMarkers(i, end - i);
    // end is either past the list or an item that stays, so the loop's own ++i may skip it. With
    // items 1 and 2 of 5 marked, end is 3, one call covers both, and the search goes on at 4.
    i = end;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!remove[i]) {
      // Items that stay close up towards the front in one pass, so the cost does not grow with the
      // number of gaps. kept is both the next free slot and the item's new number.
      if (kept != i) items_[kept] = std::move(items_[i]);
      items_[kept].item->SetItemNo(static_cast<int>(kept));
      ++kept;
      continue;
    }
    TCustomDVItemInfo& item = *items_[i].item;
    SequenceItemsChanged(item);
    if (TDVCPInfo* cp = item.Checkpoint()) {
      // The checkpoint leaves the chain before its item is freed, or its neighbours would point at
      // freed memory.
      checkpoints_.Remove(*cp, *cp);
      --cpCount_;
    }
    items_[i].item.reset();
  }
  items_.resize(kept);
}

// The list is made at first use and belongs to the root document, so all sub-documents share one.
// The methods below do nothing while it does not exist.
TDVSequenceList& TCustomDVData::Sequences() {
  TCustomDVData& root = RootData();
  if (!root.sequences_) root.sequences_ = std::make_unique<TDVSequenceList>(root);
  return *root.sequences_;
}

void TCustomDVData::SequenceItemInserted(TCustomDVItemInfo& item) {
  if (item.StyleNo >= 0) return;  // a text item is no sequence item and holds none
  TCustomDVData& root = RootData();
  if (root.sequences_) root.sequences_->ItemInserted(item, *this);
}

void TCustomDVData::SequenceItemsChanged(const TCustomDVItemInfo& item) {
  TCustomDVData& root = RootData();
  // A stale list needs no second invalidation, and that cheap test comes before the look into the
  // item.
  if (root.sequences_ && !root.sequences_->IsStale() && HoldsSequenceItems(item)) root.sequences_->Invalidate();
}

TCustomDVData& TCustomDVData::RootData() {
  TCustomDVData* data = this;
  while (data->parentData_) data = data->parentData_;
  return *data;
}

void TCustomDVData::AdoptSubDocuments(TCustomDVItemInfo& item) {
  for (int i = 0, n = item.SubDocumentCount(); i < n; ++i)
    if (TCustomDVData* sub = item.SubDocument(i)) sub->SetParent(this, &item);
}

void TCustomDVData::LinkCheckpoint(TDVCPInfo& cp, int itemNo) {
  // The checkpoint goes behind the nearest one in front of the item; with none there,
  // CheckpointBefore gives null and it becomes the first.
  cp.ItemInfo = items_[itemNo].item.get();
  checkpoints_.InsertAfter(CheckpointBefore(itemNo), cp, cp);
}

TDVCPInfo* TCustomDVData::CheckpointBefore(int itemNo) const {
  for (int i = itemNo - 1; i >= 0; --i)
    if (TDVCPInfo* cp = items_[i].item->Checkpoint()) return cp;
  return nullptr;
}

int TCustomDVData::ResolveTextStyleNo(const TCustomDVItemInfo& item) const {
  if (item.StyleNo != dvikDefaultTextStyle) return item.StyleNo;
  // ParaNo is used as an index here, so with a style sheet it must be a real paragraph style and
  // not the -1 that means "continue".
  const int def = style_ ? style_->ParaStyles[item.ParaNo].DefStyleNo : -1;
  return def >= 0 ? def : 0;
}

bool TCustomDVData::StyleIsUnicode(int resolvedStyleNo) const {
  return style_ && resolvedStyleNo >= 0 && style_->TextStyles[resolvedStyleNo].Unicode;
}

CodePage TCustomDVData::GetStyleCodePage(int styleNo) const {
  return style_ ? style_->GetStyleCodePage(styleNo) : CP_ACP;
}

TDVItemPtr<TDVTextItemInfo> TCustomDVData::MakeTextItem(int styleNo, int paraNo, int tag, int& resolved) {
  auto item = NewItem<TDVTextItemInfo>(styleNo < 0 ? dvikDefaultTextStyle : styleNo);
  item->SetTag(tag);
  // Resolve the style in the paragraph the item will belong to.
  const TCustomDVItemInfo* last = items_.empty() ? nullptr : items_.back().item.get();
  // With paraNo -1 after an item in paragraph style 2, the style is resolved in paragraph style 2,
  // as AppendItem will place it there; after a full-line item, or in an empty document, it is 0.
  item->ParaNo = paraNo != -1 ? paraNo : (last && !last->IsFullLine() ? last->ParaNo : 0);
  resolved = ResolveTextStyleNo(*item);
  // Puts back the value asked for, since AppendItem needs to see the -1 to continue the paragraph.
  item->ParaNo = paraNo;
  if (StyleIsUnicode(resolved)) item->SetUnicodeText(true);
  return item;
}

// The result points either at text or at scratch, so both must live until the bytes have been
// stored.
std::string_view TCustomDVData::ItemBytes(const TDVTextItemInfo& item, int resolvedStyleNo, std::string_view text,
                                          bool convert, std::string& scratch) const {
  if (!convert || !item.UnicodeText()) return text;
  scratch = PackUtf16LE(AnsiToUnicode(text, GetStyleCodePage(resolvedStyleNo)));
  return scratch;
}

void TCustomDVData::AppendTextItem(std::string_view text, int styleNo, int paraNo, int tag, bool convert) {
  int resolved;
  auto item = MakeTextItem(styleNo, paraNo, tag, resolved);
  std::string converted;
  const std::string_view bytes = ItemBytes(*item, resolved, text, convert, converted);
  AppendItem(bytes, std::move(item));
}

void TCustomDVData::AppendTextItemReplacingTabs(std::string_view text, int styleNo, int paraNo, int tag,
                                                bool convert) {
  int resolved;
  auto item = MakeTextItem(styleNo, paraNo, tag, resolved);
  // Two buffers are needed: ReplaceTabs clears its own before it reads the text, which may lie in
  // converted. The conversion comes first, so the tabs are replaced in the form the item stores.
  std::string converted;
  std::string replaced;
  const std::string_view bytes =
      ReplaceTabs(ItemBytes(*item, resolved, text, convert, converted), item->UnicodeText(),
                  style_ ? style_->SpacesInTab : kSpacesInTabWithoutStyleSheet, replaced);
  AppendItem(bytes, std::move(item));
}

void TCustomDVData::MarkPageBreak(int itemNo, bool on) {
  CheckIndex(itemNo);
  // The marker starts a list paragraph, so the break goes on it.
  const int target = itemNo > 0 && items_[itemNo - 1].item->StyleNo == dvikListMarker ? itemNo - 1 : itemNo;
  items_[target].item->SetPageBreakBefore(on);
}

int TCustomDVData::AddNamedCheckpoint(std::string name, bool raiseEvent, int tag) {
  // While a checkpoint is pending, a second call drops its own name, event flag and tag. With two
  // checkpoints attached, the first call returns 2, and another before the next append returns 2
  // again.
  if (!pendingCP_) {
    pendingCP_ = std::make_unique<TDVCPInfo>(std::move(name), raiseEvent, tag);
    ++cpCount_;
  }
  return cpCount_ - 1;
}

void TCustomDVData::CheckRange(int first, int count) const {
  // Compares count with what is left instead of adding it to first, which could overflow. In a
  // list of 5, first 5 with count 0 is allowed, and first 3 with count 3 is refused.
  if (first < 0 || count < 0 || first > ItemCount() || count > ItemCount() - first)
    throw EDocViewError(kItemIndexOutOfBounds);
}

void TCustomDVData::RenumberFrom(int itemNo) {
  for (int i = itemNo; i < ItemCount(); ++i) items_[i].item->SetItemNo(i);
}

void TCustomDVData::ItemListChanged(TCustomDVItemInfo& item) { SequenceItemsChanged(item); }

// Takes the checkpoints of a range out of chain and count and returns the first and last of them,
// or two nulls. The items still own them, so the caller either frees them with the items or links
// them into another chain.
std::pair<TDVCPInfo*, TDVCPInfo*> TCustomDVData::DetachCheckpoints(int first, int count) {
  TDVCPInfo* head = nullptr;
  TDVCPInfo* tail = nullptr;
  for (int i = first; i < first + count; ++i) {
    if (TDVCPInfo* cp = items_[i].item->Checkpoint()) {
      if (!head) head = cp;
      tail = cp;
      --cpCount_;
    }
  }
  if (!head) return {nullptr, nullptr};
  // The chain runs in item order, so the checkpoints of a range are one piece of it.
  checkpoints_.Remove(*head, *tail);
  return {head, tail};
}

void TCustomDVData::DeleteItems(int first, int count) {
  CheckRange(first, count);
  if (count == 0) return;
  UnregisterMarkers(first, count);
  // Everything that looks at the items runs before the erase, which frees them.
  for (int i = first; i < first + count; ++i) ItemListChanged(*items_[i].item);
  DetachCheckpoints(first, count);
  items_.erase(items_.begin() + first, items_.begin() + first + count);
  RenumberFrom(first);
}

void TCustomDVData::MoveItems(int first, int count, TCustomDVData& target, int targetIndex) {
  CheckRange(first, count);
  if (targetIndex < 0 || targetIndex > target.ItemCount()) throw EDocViewError(kItemIndexOutOfBounds);
  if (&target == this) throw EDocViewError("Cannot move items within their own document");
  // Climbs from the target towards the root. If the way passes through one of the items to be
  // moved, the target lies inside that item, and the move would make the item its own ancestor.
  for (const TCustomDVData* data = &target; data; data = data->parentData_) {
    const TCustomDVItemInfo* owner = data->parentItem_;
    if (data->parentData_ == this && owner && owner->ItemNo() >= first && owner->ItemNo() < first + count)
      throw EDocViewError("Cannot move an item into its own sub-document");
  }
  if (count == 0) return;

  // Everything that may fail comes first, so a failure leaves both documents as they were. Texts
  // are copied: this document may be cleared or freed before the items are.
  std::vector<Entry> moved(static_cast<std::size_t>(count));
  std::vector<std::string_view> movedTexts;
  movedTexts.reserve(static_cast<std::size_t>(count));
  const std::size_t needed = target.items_.size() + static_cast<std::size_t>(count);
  // At least doubles the capacity when it grows, so that many small moves into one target do not
  // copy its list each time. The insert below then finds its room ready.
  if (needed > target.items_.capacity()) target.items_.reserve(std::max(needed, 2 * target.items_.capacity()));
  for (int i = first; i < first + count; ++i) movedTexts.push_back(target.StoreText(TextOf(*items_[i].item)));

  UnregisterMarkers(first, count);
  for (int i = first; i < first + count; ++i) ItemListChanged(*items_[i].item);
  const auto [head, tail] = DetachCheckpoints(first, count);
  for (int i = 0; i < count; ++i) {
    moved[i].item = std::move(items_[first + i].item);
    SetTextOf(*moved[i].item, movedTexts[i]);
  }
  items_.erase(items_.begin() + first, items_.begin() + first + count);
  RenumberFrom(first);

  target.items_.insert(target.items_.begin() + targetIndex, std::make_move_iterator(moved.begin()),
                       std::make_move_iterator(moved.end()));
  target.RenumberFrom(targetIndex);

  if (head) {
    // Appended: the target's last checkpoint comes before them, without a search.
    TDVCPInfo* prev = targetIndex == target.ItemCount() - count ? target.checkpoints_.Last()
                                                                 : target.CheckpointBefore(targetIndex);
    target.checkpoints_.InsertAfter(prev, *head, *tail);
    // Stops at tail and not at null, because after the linking tail->Next may lead on to
    // checkpoints the target already had.
    for (TDVCPInfo* cp = head; cp; cp = cp == tail ? nullptr : cp->Next) ++target.cpCount_;
  }

  for (int i = targetIndex; i < targetIndex + count; ++i) {
    TCustomDVItemInfo& item = *target.items_[i].item;
    item.MovedTo(target);
    target.AdoptSubDocuments(item);
    target.ItemListChanged(item);
  }
  // Comes last, since finding the list's owner climbs the parent links set in the loop above.
  target.RegisterMarkers(targetIndex, count);
}

// Takes over the whole content by exchanging the members, so no item or text is copied. This
// document is emptied first, which leaves the source empty after the exchange. The arenas change
// places together with the items and texts that lie in them.
void TCustomDVData::TakeItemsFrom(TCustomDVData& source) {
  if (&source == this) return;
  for (const TCustomDVData* data = this; data; data = data->parentData_)
    if (data == &source) throw EDocViewError("Cannot move an item into its own sub-document");
  if (!items_.empty()) DeleteItems(0, ItemCount());
  ClearItems();
  source.UnregisterMarkers(0, source.ItemCount());
  // Tells the source's root about the loss while the items still belong to it; the loop after the
  // exchange does the same for their new root.
  for (Entry& entry : source.items_) source.ItemListChanged(*entry.item);

  std::swap(arena_, source.arena_);
  std::swap(items_, source.items_);
  std::swap(pendingCP_, source.pendingCP_);
  std::swap(checkpoints_, source.checkpoints_);
  std::swap(cpCount_, source.cpCount_);

  for (Entry& entry : items_) {
    entry.item->MovedTo(*this);
    AdoptSubDocuments(*entry.item);
    ItemListChanged(*entry.item);
  }
  RegisterMarkers(0, ItemCount());
}

void TCustomDVData::ClearItems() {
  if (TDVSequenceList* list = RootData().sequences_.get()) list->Invalidate();
  if (markerList_)
    markerList_.reset();
  else if (!KeepsOwnMarkerList())
    UnregisterMarkers(0, ItemCount());
  items_.clear();
  // The arena is reused from its start, so this must wait until the items, whose memory and texts
  // lie in it, are gone.
  arena_->Rewind();
  pendingCP_.reset();
  checkpoints_ = {};
  cpCount_ = 0;
  ItemsCleared();
}

void TCustomDVData::ReserveItems(int count) {
  if (count <= 0) return;
  const std::size_t needed = items_.size() + static_cast<std::size_t>(count);
  // Geometric past the first reservation, so that many small loads into one document stay linear.
  if (needed > items_.capacity()) items_.reserve(items_.empty() ? needed : std::max(needed, 2 * items_.capacity()));
}

}  // namespace pennaro
