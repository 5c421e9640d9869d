#pragma once
// The document component: one document over a style sheet that belongs to its owner and
// outlives it. Loaders fill Data(); the HTML writer reads it.
#include "document/CDVData.h"
#include "document/DVStyle.h"

namespace pennaro {

class TDocView {
 public:
  explicit TDocView(TDVStyle& style) : style_(style), data_(&style) {}
  TDocView(const TDocView&) = delete;
  TDocView& operator=(const TDocView&) = delete;

  TDVStyle& Style() const { return style_; }
  TCustomDVData& Data() { return data_; }
  const TCustomDVData& Data() const { return data_; }
  void Clear() { data_.ClearItems(); }

  // Layout properties the HTML writer reads; the main window keeps these defaults.
  TColor Color = clNone;  // background; clNone: the style sheet's Color
  int LeftMargin = 5;
  int TopMargin = 5;
  int RightMargin = 5;
  int BottomMargin = 5;

 private:
  TDVStyle& style_;
  TCustomDVData data_;
};

}  // namespace pennaro
