/*
 * Keeps list markers in document order and their numbers right as items enter and leave documents.
 * Registration collects the markers of the items, takes them out of any list they are in, finds
 * the nearest registered marker before them and inserts them after it. Changes at the end of the
 * list work on running counts: an added marker saves what it replaced, and a removed one puts that
 * back. A change further up runs Recount over the whole list instead. All of this needs counts_ to
 * match markers_, and countsStale_ tells when it does not.
 */
#include "document/DVMarkerList.h"

#include <algorithm>
#include <span>

#include "document/CustomDVData.h"
#include "document/DVStyle.h"
#include "document/DocViewError.h"

namespace pennaro {

namespace {

// Numbers wrap instead of overflowing (a restart value can be anything a file says).
int Next(int number) { return static_cast<int>(static_cast<unsigned>(number) + 1u); }

TDVMarkerItemInfo* AsMarker(TCustomDVItemInfo& item) {
  return item.StyleNo == dvikListMarker ? dynamic_cast<TDVMarkerItemInfo*>(&item) : nullptr;
}

bool SharesMarkerList(const TCustomDVItemInfo& item) {
  return item.SubDocumentCount() > 0 && !item.SubDocumentsKeepOwnMarkerLists();
}

bool Contains(const std::vector<int>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

void AddOnce(std::vector<int>& values, int value) {
  if (value >= 0 && !Contains(values, value)) values.push_back(value);
}

// The last marker of `list` within an item's sub-documents and their items, in document order.
TDVMarkerItemInfo* LastMarkerWithin(TCustomDVItemInfo& item, const TDVMarkerList& list);

// Looks at items itemNo - 1 down to 0, so passing ItemCount() searches the whole document. Markers
// that are not registered in `list` are passed over. Together with the two functions below it
// descends into nested sub-documents, last one first.
TDVMarkerItemInfo* LastMarkerBefore(TCustomDVData& document, int itemNo, const TDVMarkerList& list) {
  for (int i = itemNo - 1; i >= 0; --i) {
    TCustomDVItemInfo& item = document.GetItem(i);
    if (TDVMarkerItemInfo* marker = AsMarker(item)) {
      if (marker->MarkerList() == &list) return marker;
    } else if (TDVMarkerItemInfo* inside = LastMarkerWithin(item, list)) {
      return inside;
    }
  }
  return nullptr;
}

// `before` is exclusive: 2 searches sub-documents 1 and 0. A null sub-document is skipped.
TDVMarkerItemInfo* LastMarkerInSubDocuments(TCustomDVItemInfo& item, int before, const TDVMarkerList& list) {
  for (int s = before - 1; s >= 0; --s) {
    if (TCustomDVData* sub = item.SubDocument(s)) {
      if (TDVMarkerItemInfo* marker = LastMarkerBefore(*sub, sub->ItemCount(), list)) return marker;
    }
  }
  return nullptr;
}

TDVMarkerItemInfo* LastMarkerWithin(TCustomDVItemInfo& item, const TDVMarkerList& list) {
  return SharesMarkerList(item) ? LastMarkerInSubDocuments(item, item.SubDocumentCount(), list) : nullptr;
}

// The nearest marker of `list` before item itemNo of document in document order: backwards
// through the document, then through the earlier sub-documents of its parent item and on through
// the enclosing documents, up to the document that keeps the list.
TDVMarkerItemInfo* PrecedingMarker(TCustomDVData& document, int itemNo, const TDVMarkerList& list) {
  TCustomDVData* data = &document;
  for (int i = itemNo;;) {
    if (TDVMarkerItemInfo* marker = LastMarkerBefore(*data, i, list)) return marker;
    // Tested before the parent is dereferenced: the climb ends at the document that keeps the
    // list.
    if (data->KeepsOwnMarkerList()) return nullptr;
    TCustomDVItemInfo& parent = *data->ParentItem();
    int index = 0;
    while (index < parent.SubDocumentCount() && parent.SubDocument(index) != data) ++index;
    if (TDVMarkerItemInfo* marker = LastMarkerInSubDocuments(parent, index, list)) return marker;
    // The search goes on before the parent item, whose earlier sub-documents have just been
    // searched.
    i = parent.ItemNo();
    data = data->ParentData();
  }
}

}  // namespace

TDVMarkerList::~TDVMarkerList() {
  for (TDVMarkerItemInfo* marker : markers_) {
    // A marker that outlives the list would otherwise call Remove on it from its destructor.
    marker->list_ = nullptr;
    marker->countedList_ = -1;
  }
}

const TDVMarkerList::LastAtLevel* TDVMarkerList::ListCount::Find(int level) const {
  if (level >= 0 && level < kLowLevels) {
    const auto i = static_cast<std::size_t>(level);
    // A slot can exist without a marker, because low is also grown past levels that were not used;
    // ordinal -1 tells the two apart.
    return i < low.size() && low[i].ordinal >= 0 ? &low[i] : nullptr;
  }
  const auto found = other.find(level);
  return found == other.end() ? nullptr : &found->second;
}

// Makes the entry when there is none. The reference into low holds only until a call with a higher
// level makes the vector grow.
TDVMarkerList::LastAtLevel& TDVMarkerList::ListCount::At(int level) {
  if (level >= 0 && level < kLowLevels) {
    const auto i = static_cast<std::size_t>(level);
    // Asking for level 4 of an empty vector makes five slots, the first four without a marker.
    if (i >= low.size()) low.resize(i + 1);
    return low[i];
  }
  return other[level];
}

void TDVMarkerList::ListCount::Forget(int level) {
  if (level >= 0 && level < kLowLevels) {
    // Blanked instead of erased, since the index in low is the level.
    if (static_cast<std::size_t>(level) < low.size()) low[static_cast<std::size_t>(level)] = {};
  } else {
    other.erase(level);
  }
}

// With StartFrom 1 and dvloLevelReset, markers at levels 0, 1, 1, 0, 1 get 1, 1, 2, 2, 1. For the
// last one the same level offers 3 from ordinal 2, but the level 0 marker at ordinal 3 is nearer
// and sets the number back to 1.
int TDVMarkerList::NumberAfterCounted(const TDVMarkerItemInfo& marker) const {
  // Taken before the level is looked up, so a restarting marker gets its value even where no level
  // applies.
  if (marker.RestartNumbering) return marker.RestartValue;
  const TDVListLevel* level = LevelOfMarker(marker, style_);
  if (!level) return 0;
  const auto found = counts_.find(marker.ListIndex);
  if (found == counts_.end()) return level->StartFrom;
  const ListCount& counted = found->second;
  // The nearest earlier marker of the list style at the same level, or at a shallower one when the
  // level restarts after those, decides; without one, deeper markers before make it StartFrom + 1.
  const int k = marker.LevelIndex;
  int stop = -1;
  int number = level->StartFrom;
  if (const LastAtLevel* same = counted.Find(k)) {
    stop = same->ordinal;
    number = Next(same->marker->ItemNumber);
  }
  if (level->Options.Contains(TDVListLevelOption::dvloLevelReset)) {
    // Levels and ordinals both rise along steps, so the entry just before the first one with level
    // k or deeper is the latest shallower marker.
    const auto shallower = std::lower_bound(counted.steps.begin(), counted.steps.end(), k,
                                            [](const Step& step, int value) { return step.level < value; });
    if (shallower != counted.steps.begin() && std::prev(shallower)->ordinal > stop) {
      stop = std::prev(shallower)->ordinal;
      number = level->StartFrom;
    }
  }
  if (stop >= 0) return number;
  // A first marker at level 0 after one at level 2, with StartFrom 1, gets 2.
  return counted.deepest > k ? Next(level->StartFrom) : level->StartFrom;
}

void TDVMarkerList::AddToCounts(TDVMarkerItemInfo& marker) {
  ListCount& counted = counts_[marker.ListIndex];
  const int k = marker.LevelIndex;
  const int ordinal = counted.count;
  marker.countedList_ = marker.ListIndex;
  marker.countedLevel_ = k;
  // The old entry is saved in the marker before it is overwritten; TakeFromCounts restores it from
  // there.
  LastAtLevel& last = counted.At(k);
  marker.replacedOrdinal_ = last.ordinal;
  marker.replacedMarker_ = last.marker;
  last = {ordinal, &marker};
  marker.replacedDeepest_ = counted.deepest;
  counted.deepest = std::max(counted.deepest, k);
  // Steps at this level or deeper are followed by this marker now.
  marker.stepsTakenFrom_ = static_cast<int>(counted.takenSteps.size());
  // With steps at levels 0, 1, 2, a marker at level 1 logs 2 and then 1, leaving 0 and its own 1.
  // The undo drops that 1 and pops the log from its end, which gives 0, 1, 2 again.
  while (!counted.steps.empty() && counted.steps.back().level >= k) {
    counted.takenSteps.push_back(counted.steps.back());
    counted.steps.pop_back();
  }
  counted.steps.push_back({k, ordinal});
  ++counted.count;
}

void TDVMarkerList::TakeFromCounts(TDVMarkerItemInfo& marker) {
  // Goes by the list style the marker was counted under, since ListIndex may have been changed in
  // the meantime. A marker that was not counted has -1 here and changes nothing.
  const auto found = marker.countedList_ < 0 ? counts_.end() : counts_.find(marker.countedList_);
  marker.countedList_ = -1;
  if (found == counts_.end()) return;
  ListCount& counted = found->second;
  --counted.count;
  // No marker stood at this level before, so the entry goes away instead of being restored.
  if (marker.replacedOrdinal_ < 0)
    counted.Forget(marker.countedLevel_);
  else
    counted.At(marker.countedLevel_) = {marker.replacedOrdinal_, marker.replacedMarker_};
  counted.deepest = marker.replacedDeepest_;
  if (!counted.steps.empty()) counted.steps.pop_back();
  const auto from = static_cast<std::size_t>(marker.stepsTakenFrom_);
  while (counted.takenSteps.size() > from) {
    counted.steps.push_back(counted.takenSteps.back());
    counted.takenSteps.pop_back();
  }
}

void TDVMarkerList::Append(TDVMarkerItemInfo& marker) {
  markers_.push_back(&marker);
  marker.list_ = this;
  marker.listPos_ = Count() - 1;
  marker.countedList_ = -1;
  // A marker without a list style holds a place in the list but keeps its ItemNumber and is not
  // counted.
  if (marker.ListIndex < 0) return;
  // Numbered before it is counted, or it would find itself as the last marker of its level.
  marker.ItemNumber = NumberAfterCounted(marker);
  AddToCounts(marker);
}

void TDVMarkerList::Recount(int position, const std::vector<int>& lists) {
  // If an allocation throws halfway, the flag stays set and the next EnsureCounts starts over.
  countsStale_ = true;  // until the pass is through
  counts_.clear();
  for (int i = 0; i < Count(); ++i) {
    TDVMarkerItemInfo& marker = *markers_[static_cast<std::size_t>(i)];
    marker.listPos_ = i;
    marker.countedList_ = -1;
    if (marker.ListIndex < 0) continue;
    // Markers that keep their number are still counted below, because later numbers build on them.
    if (i >= position && Contains(lists, marker.ListIndex)) marker.ItemNumber = NumberAfterCounted(marker);
    AddToCounts(marker);
  }
  countsStale_ = false;
}

void TDVMarkerList::EnsureCounts() {
  // A position past the end and no list styles: the counts are rebuilt and no number changes.
  if (countsStale_) Recount(Count(), {});
}

void TDVMarkerList::Detach(TDVMarkerItemInfo& marker) noexcept {
  if (marker.list_ != this) return;
  const auto position = static_cast<std::size_t>(marker.listPos_);
  markers_.erase(markers_.begin() + static_cast<std::ptrdiff_t>(position));
  // No Recount follows here, so the positions behind the gap are moved up by hand.
  for (std::size_t i = position; i < markers_.size(); ++i) markers_[i]->listPos_ = static_cast<int>(i);
  marker.list_ = nullptr;
  // The counts may still point to the marker being freed, so they are dropped whole.
  counts_.clear();
  countsStale_ = true;
}

void TDVMarkerList::RenumberMarkers(int position) {
  EnsureCounts();
  if (position < 0 || position >= Count()) return;
  const int listIndex = markers_[static_cast<std::size_t>(position)]->ListIndex;
  if (listIndex < 0) return;
  Recount(position, {listIndex});
}

void TDVMarkerList::InsertAfter(const TDVMarkerItemInfo* after, const std::vector<TDVMarkerItemInfo*>& markers) {
  // Both checks come before the first change, so a refused call leaves the list as it was.
  if (after && after->list_ != this) throw EDocViewError("The marker is not in this marker list");
  for (const TDVMarkerItemInfo* marker : markers)
    if (marker->list_) throw EDocViewError("The marker is in a marker list already");
  EnsureCounts();
  const int position = after ? after->listPos_ + 1 : 0;
  // This also covers an empty list, where no `after` gives position 0 and Count() is 0.
  if (position == Count()) {
    for (TDVMarkerItemInfo* marker : markers) Append(*marker);
    return;
  }
  markers_.insert(markers_.begin() + position, markers.begin(), markers.end());
  std::vector<int> lists;
  for (TDVMarkerItemInfo* marker : markers) {
    marker->list_ = this;
    AddOnce(lists, marker->ListIndex);
  }
  // Sets listPos_ for all markers from their new places and numbers only the list styles that
  // gained one.
  Recount(position, lists);
}

void TDVMarkerList::Remove(std::span<TDVMarkerItemInfo* const> markers) {
  if (markers.empty()) return;
  int first = Count();
  for (const TDVMarkerItemInfo* marker : markers) {
    if (marker->list_ != this) throw EDocViewError("The marker is not in this marker list");
    first = std::min(first, marker->listPos_);
  }
  EnsureCounts();
  const int remaining = Count() - static_cast<int>(markers.size());
  // The markers must be distinct for this test. With five markers, taking out positions 3 and 4
  // gives first 3 and remaining 3, so they are the tail; positions 1 and 4 give 1 and 3.
  if (first == remaining) {
    // The last markers: take them back one by one, newest first.
    while (Count() > remaining) {
      TDVMarkerItemInfo& marker = *markers_.back();
      // Each marker saved the state from just before it was counted, so undoing them in another
      // order would restore wrong entries.
      TakeFromCounts(marker);
      marker.list_ = nullptr;
      markers_.pop_back();
    }
    return;
  }
  // The list styles of the markers taken out are renumbered, besides the one of the marker that
  // takes the first place; renumbering that one alone would leave the others' numbers stale.
  std::vector<int> lists;
  for (const TDVMarkerItemInfo* marker : markers) {
    AddOnce(lists, marker->ListIndex);
    // Differs from ListIndex when that was changed after counting; the style the marker was
    // counted under loses a marker too. It is read here because the loop further down clears it.
    AddOnce(lists, marker->countedList_);
  }
  for (int i = first; i < Count(); ++i) {
    const TDVMarkerItemInfo* follower = markers_[static_cast<std::size_t>(i)];
    if (std::find(markers.begin(), markers.end(), follower) == markers.end()) {
      AddOnce(lists, follower->ListIndex);
      break;
    }
  }
  for (TDVMarkerItemInfo* marker : markers) {
    // The null pointer is also the mark by which the erase below picks the markers to drop.
    marker->list_ = nullptr;
    marker->countedList_ = -1;
  }
  std::erase_if(markers_, [](const TDVMarkerItemInfo* m) { return m->list_ == nullptr; });
  Recount(first, lists);
}

namespace {

// The markers of an item and of the sub-documents that share its owner's list, in document
// order. Those sub-documents give up any list of their own.
void CollectMarkers(TCustomDVItemInfo& item, std::vector<TDVMarkerItemInfo*>& out,
                    void (*dropList)(TCustomDVData&)) {
  if (TDVMarkerItemInfo* marker = AsMarker(item)) {
    out.push_back(marker);
    return;
  }
  if (!SharesMarkerList(item)) return;
  for (int s = 0; s < item.SubDocumentCount(); ++s) {
    TCustomDVData* sub = item.SubDocument(s);
    if (!sub) continue;
    // When this frees a list, its destructor clears list_ in the markers, so LeaveLists finds
    // nothing to remove for them.
    if (dropList) dropList(*sub);
    for (int i = 0; i < sub->ItemCount(); ++i) CollectMarkers(sub->GetItem(i), out, dropList);
  }
}

}  // namespace

void TDVMarkerList::LeaveLists(std::vector<TDVMarkerItemInfo*> markers) {
  // One removal per list; the markers of one owner are all in one list.
  while (!markers.empty()) {
    TDVMarkerList* list = markers.front()->list_;
    std::vector<TDVMarkerItemInfo*> group;
    // Each round takes at least the front marker out, so the loop ends. Markers in no list are
    // dropped from the vector without a removal.
    std::erase_if(markers, [&](TDVMarkerItemInfo* m) {
      if (m->list_ != list) return false;
      if (list) group.push_back(m);
      return true;
    });
    if (list) list->Remove(group);
  }
}

void TDVMarkerList::UnregisterMarkers(TCustomDVData& document, int first, int count) {
  std::vector<TDVMarkerItemInfo*> markers;
  // Reads the items by index, so they must still be in the document when this is called.
  for (int i = first; i < first + count; ++i) CollectMarkers(document.GetItem(i), markers, nullptr);
  if (markers.empty()) return;
  LeaveLists(std::move(markers));
  TCustomDVData& owner = document.MarkerListOwner();
  // An empty list is freed; RegisterMarkers makes a new one when it is needed.
  if (owner.markerList_ && owner.markerList_->Empty()) owner.markerList_.reset();
}

void TDVMarkerList::RegisterMarkers(TCustomDVData& document, int first, int count) {
  if (count <= 0) return;
  // The items must already stand in the document when they are registered.
  if (first < 0 || first + count > document.ItemCount()) throw EDocViewError("Item index is out of bounds");
  std::vector<TDVMarkerItemInfo*> markers;
  const auto dropList = [](TCustomDVData& sub) {
    if (sub.markerList_) {
      // Markers still registered elsewhere are taken out below; this list only forgets them.
      sub.markerList_.reset();
    }
  };
  for (int i = first; i < first + count; ++i) CollectMarkers(document.GetItem(i), markers, dropList);
  if (markers.empty()) return;
  // Has to come before InsertAfter, which throws for a marker that still has a list. It works on a
  // copy, as the markers are needed again below.
  LeaveLists(markers);

  TCustomDVData& owner = document.MarkerListOwner();
  if (!owner.markerList_) owner.markerList_ = std::make_unique<TDVMarkerList>(owner.GetDVStyle());
  TDVMarkerList& list = *owner.markerList_;
  // Items at the end of the owner come after every marker it has.
  const TDVMarkerItemInfo* after = nullptr;
  if (&owner == &document && first + count == document.ItemCount())
    after = list.Empty() ? nullptr : list.markers_.back();
  else
    after = PrecedingMarker(document, first, list);
  list.InsertAfter(after, markers);
}

}  // namespace pennaro
