#pragma once
// Table items: a full-line item holding a grid of cells. The grid, its operations and its HTML
// come with table items; the model needs the kind in its class tree now.
#include "document/DVItem.h"

namespace pennaro {

class TDVTableItemInfo : public TDVFullLineItemInfo {
 public:
  TDVTableItemInfo() : TDVFullLineItemInfo(dvikTable) {}
};

}  // namespace pennaro
