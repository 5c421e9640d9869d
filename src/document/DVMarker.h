#pragma once
// List markers: the first item of every list paragraph, naming the list style and level the
// paragraph belongs to and carrying its number, which the document's marker list keeps up to date.
#include "document/DVItem.h"

namespace pennaro {

class TDVListLevel;
class TDVMarkerList;
class TDVStyle;

// Made with its list, level and restart; inserting it into a document (AppendItem, InsertItem)
// registers and numbers it. After changing ListIndex, LevelIndex, RestartNumbering or
// RestartValue of an inserted marker, call TCustomDVData::UpdateMarker. It writes no HTML of its
// own: the document writer opens its list item (see HTMLLists.h).
class TDVMarkerItemInfo : public TDVRectItemInfo {
 public:
  explicit TDVMarkerItemInfo(int listIndex = -1, int levelIndex = 0, int restartValue = 1,
                             bool restartNumbering = false)
      : TDVRectItemInfo(dvikListMarker),
        ListIndex(listIndex),
        LevelIndex(levelIndex),
        RestartNumbering(restartNumbering),
        RestartValue(restartValue) {}
  // A marker still in a marker list when it is freed takes itself out (and the rest is renumbered).
  ~TDVMarkerItemInfo() override;

  int ListIndex;   // index of its list style in ListStyles; negative: none
  int LevelIndex;  // 0 the outermost
  int ItemNumber = 1;  // kept by the marker list
  bool RestartNumbering;
  int RestartValue;  // the number of this marker when RestartNumbering is set

  // The marker list this marker is registered in, none while it is outside every document.
  const TDVMarkerList* MarkerList() const { return list_; }

 private:
  friend class TDVMarkerList;

  // Bookkeeping of the marker list: where the marker stands, under which list and level it was
  // counted, and what counting it changed, so that taking the last marker back is cheap.
  TDVMarkerList* list_ = nullptr;
  int listPos_ = -1;
  int countedList_ = -1;
  int countedLevel_ = 0;
  int replacedOrdinal_ = -1;  // the last marker at its level before it
  TDVMarkerItemInfo* replacedMarker_ = nullptr;
  int replacedDeepest_ = 0;
  int stepsTakenFrom_ = 0;  // where the steps it took off start in the list style's log
};

// Level levelNo of list style listIndex, the last level for a deeper number; none for a negative
// levelNo, without a style sheet, for a list index outside ListStyles or a list style without levels.
const TDVListLevel* ListLevelAt(const TDVStyle* style, int listIndex, int levelNo);

// The level that applies to the marker: level LevelIndex of its list style, the last level when
// LevelIndex is beyond it; none without a list style (negative ListIndex or no style sheet), for
// a negative LevelIndex, or when the list style has no levels.
const TDVListLevel* LevelOfMarker(const TDVMarkerItemInfo& marker, const TDVStyle* style);

}  // namespace pennaro
