#pragma once
// The document: an ordered list of (text, item) pairs over a style sheet, with the paragraph
// bookkeeping of appends and the chain of checkpoints in item order.
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/DVCheckpointChain.h"
#include "document/DVItem.h"
#include "document/DVItemArena.h"
#include "platform/CodePages.h"

namespace pennaro {

class TDVStyle;
class TDVSequenceList;
class TDVMarkerList;

class TCustomDVData {
 public:
  explicit TCustomDVData(TDVStyle* style = nullptr);
  virtual ~TCustomDVData();
  TCustomDVData(const TCustomDVData&) = delete;
  TCustomDVData& operator=(const TCustomDVData&) = delete;

  TDVStyle* GetDVStyle() const { return style_; }

  // A sub-document (a note's text, a table cell) knows the item that owns it and the document
  // that item stands in; a main document has neither. Set when the owning item is inserted.
  TCustomDVData* ParentData() const { return parentData_; }
  TCustomDVItemInfo* ParentItem() const { return parentItem_; }
  void SetParent(TCustomDVData* data, TCustomDVItemInfo* item) {
    parentData_ = data;
    parentItem_ = item;
  }
  // The main document at the top of the chain of parents (this one for a main document).
  TCustomDVData& RootData();
  const TCustomDVData& RootData() const { return const_cast<TCustomDVData*>(this)->RootData(); }

  int ItemCount() const { return static_cast<int>(items_.size()); }
  // Room for count more items, for a loader that knows how many it is about to append: the list
  // then grows once, instead of doubling (and holding old and new storage at its last step).
  void ReserveItems(int count);
  // Item access; an index outside the list raises EDocViewError "Item index is out of bounds".
  TCustomDVItemInfo& GetItem(int itemNo) {
    CheckIndex(itemNo);
    return *items_[static_cast<std::size_t>(itemNo)].item;
  }
  const TCustomDVItemInfo& GetItem(int itemNo) const {
    CheckIndex(itemNo);
    return *items_[static_cast<std::size_t>(itemNo)].item;
  }
  // The text lives in the document's memory until the next ClearItems. Each SetItemText keeps
  // a new copy there: merge runs of items in one step rather than one pair at a time.
  std::string_view GetItemText(int itemNo) const {
    CheckIndex(itemNo);
    return TextOf(*items_[static_cast<std::size_t>(itemNo)].item);
  }
  void SetItemText(int itemNo, std::string_view text);
  // Appends more to the item's text, in place when that text was the last one stored: a loader
  // that joins many runs into one item copies each run once.
  void AppendItemText(int itemNo, std::string_view more);
  int GetItemStyle(int itemNo) const { return GetItem(itemNo).StyleNo; }

  // Makes an item in this document's own memory, to be appended or inserted here (and only
  // here). Items made with std::make_unique work everywhere too; these are cheaper.
  template <typename T, typename... Args>
  TDVItemPtr<T> NewItem(Args&&... args) {
    std::uint32_t blockOffset = 0;
    void* memory = arena_->Allocate(sizeof(T), alignof(T), blockOffset);
    T* item;
    try {
      item = ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
      arena_->Release();
      throw;
    }
    item->arenaOffset_ = blockOffset;
    return TDVItemPtr<T>(item);
  }

  // Appends with paragraph bookkeeping: continues the current paragraph for ParaNo -1, pads a
  // list marker with an empty text item, honours NewParagraphsAllowed and attaches the pending
  // checkpoint.
  void AppendItem(std::string_view text, TDVItemPtr<> item);

  // Inserts at index (0..ItemCount) without paragraph bookkeeping, for builders that decide the
  // flags themselves. The item's checkpoint descriptor, if any, joins the chain in item order.
  void InsertItem(int index, std::string_view text, TDVItemPtr<> item);

  // Puts item in the place of the item at index, which is freed: the text, the checkpoint (the
  // new item must bring none) and the place in the chain stay; the flags are the new item's.
  void ReplaceItem(int index, TDVItemPtr<> item);

  // Removes every item whose entry in remove is true (remove has ItemCount() entries), in one
  // pass: checkpoints leave the chain, later items move up.
  void DeleteMarkedItems(const std::vector<bool>& remove);

  // Appends a text item. A negative style number becomes dvikDefaultTextStyle; paraNo -1
  // continues the current paragraph. For a Unicode style the item gets UnicodeText, and with
  // convert the 8-bit text is converted to UTF-16LE in the style's code page.
  void AppendTextItem(std::string_view text, int styleNo, int paraNo, int tag, bool convert);
  // The same, with every tab replaced by SpacesInTab spaces (8 without a style sheet).
  void AppendTextItemReplacingTabs(std::string_view text, int styleNo, int paraNo, int tag, bool convert);

  // dvikDefaultTextStyle resolves to the paragraph style's DefStyleNo, or 0 when that is
  // negative; any other value is returned unchanged.
  int ResolveTextStyleNo(const TCustomDVItemInfo& item) const;

  bool StartsParagraph(int itemNo) const { return GetItem(itemNo).StartsParagraph(); }
  // Sets or clears PageBreakBefore, on the list marker before the item when there is one.
  void MarkPageBreak(int itemNo, bool on);
  bool PageBreakBefore(int itemNo) const { return GetItem(itemNo).PageBreakBefore(); }

  // Makes the pending checkpoint that the next appended item takes, unless one is pending
  // already; returns its number (its place in the chain once attached).
  int AddNamedCheckpoint(std::string name, bool raiseEvent, int tag);

  TDVCPInfo* FirstCheckpoint() const { return checkpoints_.First(); }
  TDVCPInfo* LastCheckpoint() const { return checkpoints_.Last(); }
  // A checkpoint added after the last item; the HTML writer puts it after the body.
  TDVCPInfo* PendingCheckpoint() const { return pendingCP_.get(); }
  int CheckpointCount() const { return cpCount_; }

  // Whether a loaded form feed may start a new page: yes for a main document, no in table cells.
  virtual bool AllowsPageBreaks() const { return true; }

  bool NewParagraphsAllowed() const { return newParagraphsAllowed_; }
  void SetNewParagraphsAllowed(bool on) { newParagraphsAllowed_ = on; }

  // Code page of 8-bit text in a text style (see TDVStyle::GetStyleCodePage; CP_ACP without a
  // style sheet).
  CodePage GetStyleCodePage(int styleNo) const;

  // The sequence list of the whole tree (this document's root), made on first use.
  TDVSequenceList& Sequences();
  // Every path that removes or moves an item calls this (on any document of the tree): when the
  // item is or holds a sequence or note item, the root's sequence list is recomputed on its next
  // read. AppendItem and InsertItem do it themselves; ClearItems empties the list.
  void SequenceItemsChanged(const TCustomDVItemInfo& item);

  // List markers. A main document keeps one marker list for its markers and those of all its
  // table cells, in document order; a note's text keeps its own (see TDVMarkerList). AppendItem,
  // InsertItem, DeleteItems, MoveItems, TakeItemsFrom and ClearItems keep it up to date.
  bool KeepsOwnMarkerList() const;  // a main document or a note's text
  // The nearest document, from this one up through its parents, that keeps a marker list.
  TCustomDVData& MarkerListOwner();
  // This document's own marker list; none while it has no markers or keeps no list.
  const TDVMarkerList* MarkerList() const;
  TDVMarkerList* MarkerList();
  // For any other way of putting items first .. first + count - 1 here (after they arrived):
  // their markers, and those of their sub-documents, join the owner's list in document order,
  // leaving any list they were still in.
  void RegisterMarkers(int first, int count);
  // For any other way of taking those items out (call it while they are still here): their
  // markers leave the list and the rest is renumbered.
  void UnregisterMarkers(int first, int count);
  // After ListIndex, LevelIndex, RestartNumbering or RestartValue of the marker at itemNo
  // changed: it is registered again and the numbers are brought up to date.
  void UpdateMarker(int itemNo);

 protected:
  // Called at the end of ClearItems: what a document keeps for its items goes with them.
  virtual void ItemsCleared() {}

 public:

  // Frees every item with its checkpoint and drops the pending one; styles stay as they are.
  // Sub-documents (table cells, note texts) go with the items that own them.
  void ClearItems();

  // Frees items first .. first + count - 1 with their checkpoints (unlinked from the chain and
  // no longer counted) and their sub-documents; later items move up. A range outside the list
  // raises EDocViewError "Item index is out of bounds" and changes nothing.
  void DeleteItems(int first, int count);

  // Moves items first .. first + count - 1 unchanged (ParaNo, paragraph flags, tags, texts) to
  // index targetIndex (0..target.ItemCount()) of target, which may be a cell or note text of any
  // document. Their checkpoints leave this chain and join target's in item order, with both
  // counts and all item numbers kept right; their sub-documents get target as parent. The items
  // stay in the memory of the document that made them: when that document is freed first, the
  // last of them frees it. Bad ranges, target == this, or a target inside one of the moved items
  // raise EDocViewError and change nothing.
  void MoveItems(int first, int count, TCustomDVData& target, int targetIndex);

  // Empties this document, then takes every item of source with its memory, its whole checkpoint
  // chain and its pending checkpoint; source is left empty. Cheaper than MoveItems for filling a
  // cell from a scratch document: nothing is copied and no memory is left behind.
  void TakeItemsFrom(TCustomDVData& source);

 private:
  struct Entry {
    TDVItemPtr<> item;  // its text in arena_
  };
  // A stored text is its length in four bytes, then its bytes; items point at the bytes.
  static constexpr std::size_t kTextLengthBytes = sizeof(std::uint32_t);
  static std::string_view TextOf(const TCustomDVItemInfo& item) {
    if (!item.text_) return {};
    std::uint32_t size;
    std::memcpy(&size, item.text_ - kTextLengthBytes, sizeof size);
    return {item.text_, size};
  }
  // text is empty or was stored by StoreText (or grown in place from such a text).
  static void SetTextOf(TCustomDVItemInfo& item, std::string_view text) {
    if (text.empty()) {
      item.text_ = nullptr;
      return;
    }
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(const_cast<char*>(text.data()) - kTextLengthBytes, &size, sizeof size);
    item.text_ = text.data();
  }

  void CheckIndex(int itemNo) const {
    if (static_cast<unsigned>(itemNo) >= items_.size()) ThrowIndexOutOfBounds();
  }
  [[noreturn]] static void ThrowIndexOutOfBounds();
  static void CheckTextSize(std::size_t size) {
    if (size > UINT32_MAX) throw std::length_error("An item's text is 4 GB or longer");
  }
  bool StyleIsUnicode(int resolvedStyleNo) const;
  void AdoptCheckpointDescriptor(TCustomDVItemInfo& item);
  void LinkCheckpoint(TDVCPInfo& cp, int itemNo);
  // The checkpoint of the nearest item before itemNo that has one.
  TDVCPInfo* CheckpointBefore(int itemNo) const;
  void CheckOwnItem(const TCustomDVItemInfo* item) const {
    if (!item || (item->arenaOffset_ != 0 && item->Arena() != arena_.get())) RefuseItem(item);
  }
  [[noreturn]] static void RefuseItem(const TCustomDVItemInfo* item);
  std::string_view StoreText(std::string_view text) {
    if (text.empty()) return {};
    CheckTextSize(text.size());
    char* bytes = AllocateText(text.size());
    std::memcpy(bytes, text.data(), text.size());
    return {bytes, text.size()};
  }
  // Room for a text of size bytes after its length; the caller fills it, SetTextOf sets the length.
  char* AllocateText(std::size_t size) {
    return arena_->AllocateText(kTextLengthBytes + size, alignof(std::uint32_t)) + kTextLengthBytes;
  }
  // A text item for AppendTextItem, with UnicodeText set from the style it resolves to.
  TDVItemPtr<TDVTextItemInfo> MakeTextItem(int styleNo, int paraNo, int tag, int& resolvedStyleNo);
  // The item's text as stored: converted to UTF-16LE for a Unicode style when asked.
  std::string_view ItemBytes(const TDVTextItemInfo& item, int resolvedStyleNo, std::string_view text,
                             bool convert, std::string& scratch) const;

  // Makes this document the parent of the item's sub-documents.
  void AdoptSubDocuments(TCustomDVItemInfo& item);
  // Keeps the root's sequence list in step with an item just inserted here.
  void SequenceItemInserted(TCustomDVItemInfo& item);

  void CheckRange(int first, int count) const;
  // Unlinks the checkpoints of items first .. first + count - 1 from the chain; returns the first
  // and last of them (both null when none), still linked to each other.
  std::pair<TDVCPInfo*, TDVCPInfo*> DetachCheckpoints(int first, int count);
  void RenumberFrom(int itemNo);
  // Called for every item that DeleteItems, MoveItems or TakeItemsFrom takes out of this document
  // (before it leaves) or puts into it (after it arrived): the sequence list of the tree learns of
  // the change here (marker lists through RegisterMarkers and UnregisterMarkers).
  void ItemListChanged(TCustomDVItemInfo& item);
  // Registers the markers of the item just put at itemNo, if it is or holds any.
  void MarkersInserted(int itemNo);
  friend class TDVMarkerList;  // makes, drops and fills the lists of owners

  TDVStyle* style_;
  TCustomDVData* parentData_ = nullptr;
  TCustomDVItemInfo* parentItem_ = nullptr;
  std::unique_ptr<TDVItemArena> arena_;  // before items_: it outlives them
  std::vector<Entry> items_;
  TDVCheckpointChain checkpoints_;
  std::unique_ptr<TDVCPInfo> pendingCP_;
  int cpCount_ = 0;
  bool newParagraphsAllowed_ = true;
  std::unique_ptr<TDVSequenceList> sequences_;  // the root's only
  std::unique_ptr<TDVMarkerList> markerList_;  // owners only, while they have markers
};

}  // namespace pennaro
