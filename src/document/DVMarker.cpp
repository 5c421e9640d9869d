/*
 * Ties a marker's lifetime to its marker list and finds the list level that applies to a marker.
 */
#include "document/DVMarker.h"

#include <algorithm>

#include "document/DVMarkerList.h"
#include "document/DVStyle.h"

namespace pennaro {

TDVMarkerItemInfo::~TDVMarkerItemInfo() {
  if (!list_) return;
  TDVMarkerItemInfo* const self = this;
  // No exception may leave a destructor, and the list must not keep a pointer to a freed marker.
  try {
    list_->Remove({&self, 1});
  } catch (...) {
    list_->Detach(*this);  // out of memory while renumbering
  }
}

const TDVListLevel* ListLevelAt(const TDVStyle* style, int listIndex, int levelNo) {
  if (!style || levelNo < 0 || !style->ListStyles.IsValidIndex(listIndex)) return nullptr;
  const TDVListLevelCollection& levels = style->ListStyles[listIndex].Levels;
  if (levels.Count() == 0) return nullptr;
  // With three levels, levelNo 5 gives index 2.
  return &levels[std::min(levelNo, levels.Count() - 1)];
}

const TDVListLevel* LevelOfMarker(const TDVMarkerItemInfo& marker, const TDVStyle* style) {
  return ListLevelAt(style, marker.ListIndex, marker.LevelIndex);
}

}  // namespace pennaro
