#pragma once
// The marker list: the list markers of a main document and of all its table cells, in document
// order, each numbered within its list style. A note's text keeps a list of its own, so a list
// inside a footnote numbers within that note.
//
// Numbering follows RenumberMarkers: a marker's number comes from the nearest earlier marker of
// its list style at the same level (plus one), restarts at StartFrom after a shallower marker when
// its level has dvloLevelReset, and is StartFrom + 1 for a first marker that follows only deeper
// ones. The list keeps, per list style, the last marker of each level, so a marker added at the
// end is numbered without looking back; anything else renumbers in one pass over the list.
#include <climits>
#include <span>
#include <unordered_map>
#include <vector>

#include "document/DVMarker.h"

namespace pennaro {

class TCustomDVData;

class TDVMarkerList {
 public:
  explicit TDVMarkerList(const TDVStyle* style) : style_(style) {}
  // Forgets its markers (they stay as they are, registered nowhere).
  ~TDVMarkerList();
  TDVMarkerList(const TDVMarkerList&) = delete;
  TDVMarkerList& operator=(const TDVMarkerList&) = delete;

  int Count() const { return static_cast<int>(markers_.size()); }
  bool Empty() const { return markers_.empty(); }
  TDVMarkerItemInfo& operator[](int position) const { return *markers_.at(static_cast<std::size_t>(position)); }
  // Position of a marker of this list, -1 for any other.
  int IndexOf(const TDVMarkerItemInfo& marker) const { return marker.list_ == this ? marker.listPos_ : -1; }

  // Puts markers (in document order) right after `after` (a marker of this list; none: at the
  // front) and renumbers from there.
  void InsertAfter(const TDVMarkerItemInfo* after, const std::vector<TDVMarkerItemInfo*>& markers);
  // Takes markers of this list out and renumbers from where the first one stood.
  void Remove(std::span<TDVMarkerItemInfo* const> markers);

  // RenumberMarkers: the markers from position on whose ListIndex is that of the marker at
  // position get their numbers again; nothing when position is past the end or that ListIndex
  // is negative.
  void RenumberMarkers(int position);

  // Keeping the lists of documents up to date. Registering markers that are still in a list
  // takes them out of it first; the markers of a note's text stay in the note's own list.
  //
  // The markers of items first .. first + count - 1 of document (and of their sub-documents)
  // join the marker list of the document's owner, right after the nearest marker before them in
  // document order: backwards through the document, then through the earlier sub-documents of
  // the item that owns it and on through the enclosing documents. Sub-documents of those items
  // that kept a list of their own while they stood in no document give it up.
  static void RegisterMarkers(TCustomDVData& document, int first, int count);
  // The markers of those items and of their sub-documents leave their lists.
  static void UnregisterMarkers(TCustomDVData& document, int first, int count);

 private:
  friend class TDVMarkerItemInfo;  // Detach

  // What the markers counted so far say about one list style: per level the last marker there;
  // the deepest level; and the steps, the markers no later marker at the same or a shallower
  // level has followed, with levels and places rising (the nearest shallower marker of any level
  // is one binary search away). Steps that a marker took off are logged until it is taken back.
  struct LastAtLevel {
    int ordinal = -1;  // place among the markers of the list style; -1: none at this level
    TDVMarkerItemInfo* marker = nullptr;
  };
  struct Step {
    int level;
    int ordinal;
  };
  struct ListCount {
    int count = 0;
    int deepest = INT_MIN;
    std::vector<LastAtLevel> low;  // levels 0 .. kLowLevels - 1
    std::unordered_map<int, LastAtLevel> other;
    std::vector<Step> steps;
    std::vector<Step> takenSteps;

    const LastAtLevel* Find(int level) const;
    LastAtLevel& At(int level);
    void Forget(int level);
  };
  static constexpr int kLowLevels = 16;

  // The number the marker gets after the markers counted so far.
  int NumberAfterCounted(const TDVMarkerItemInfo& marker) const;
  void AddToCounts(TDVMarkerItemInfo& marker);
  void TakeFromCounts(TDVMarkerItemInfo& marker);  // only for the last marker counted in its list style
  void Append(TDVMarkerItemInfo& marker);
  // For a marker freed while still here when renumbering failed (out of memory): it leaves the
  // list without renumbering, and the counts are made again by the next change.
  void Detach(TDVMarkerItemInfo& marker) noexcept;

  // Takes the markers out of the lists they are in (markers in none stay so).
  static void LeaveLists(std::vector<TDVMarkerItemInfo*> markers);
  // Counts every marker again from the front; markers from position on whose ListIndex is in
  // lists are numbered anew.
  void Recount(int position, const std::vector<int>& lists);
  void EnsureCounts();  // after a failed pass or a Detach

  const TDVStyle* style_;
  std::vector<TDVMarkerItemInfo*> markers_;
  std::unordered_map<int, ListCount> counts_;
  bool countsStale_ = false;
};

}  // namespace pennaro
