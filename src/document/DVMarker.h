#pragma once
// List markers: the item at the start of every list paragraph. Numbering and HTML come with
// list styles; the model keeps which list and level the paragraph belongs to.
#include "document/DVItem.h"

namespace pennaro {

class TDVMarkerItemInfo : public TDVRectItemInfo {
 public:
  TDVMarkerItemInfo(int listNo = -1, int level = 0) : TDVRectItemInfo(dvikListMarker), ListNo(listNo), Level(level) {}

  int ListNo;  // index in the style sheet's ListStyles, -1 for none
  int Level;
  int StartFrom = 1;
  bool Reset = false;
};

}  // namespace pennaro
