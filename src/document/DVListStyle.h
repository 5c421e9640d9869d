#pragma once
// List styles of the style sheet. The levels and numbering come with list markers; the style
// sheet only needs to own the collection.
#include "document/DVStyleEntry.h"

namespace pennaro {

class TDVListInfo : public TCustomDVInfo {
 public:
  TDVListInfo() : TCustomDVInfo("List Style") {}

  int ListId = 0;
  bool OneLevelPreview = false;
};

}  // namespace pennaro
