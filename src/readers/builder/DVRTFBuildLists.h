#pragma once
// The list state of one load: the level map of old-style (\pn) numbering, the list map of the RTF
// list table and what the builder has applied to each list-table level.
#include <vector>

namespace pennaro {

class TCustomDVData;

// What the builder has done with one level of an RTF list in this load.
struct TDVRTFLevelUse {
  bool IndentsApplied = false;  // the first paragraph's indents went into the list style level
  bool SizeGiven = false;       // the level's marker font has its size
};

struct TDVRTFListState {
  // List style for old-style levels 1..11 in the current run of numbered paragraphs; empty
  // between runs.
  std::vector<int> LevelMap;
  // List style for each list of the RTF list table, in list-table order; made on first use.
  bool ListMapMade = false;
  std::vector<int> ListMap;
  std::vector<std::vector<TDVRTFLevelUse>> LevelUses;  // per list, per level
  // List styles at or beyond this index were made by this load.
  int FirstNewListStyle = 0;
  // The last inserted marker: its kind and the document it went into.
  bool LastMarkerOldStyle = false;
  TCustomDVData* MarkerDocument = nullptr;
};

}  // namespace pennaro
