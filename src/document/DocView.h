#pragma once
// The document component: one document over a style sheet that belongs to its owner and
// outlives it, with the hyperlink hooks and a handle on the settings a reader keeps for it.
// Loaders fill Data(); the HTML writer reads it.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/CustomDVData.h"
#include "document/DVStyle.h"
#include "platform/CodePages.h"
#include "platform/Graphics.h"

namespace pennaro {

class TDocView;
class TDVRTFReaderProperties;

// Formats a reader may report to the read-hyperlink event.
enum class TDVLoadFormat : std::uint8_t { dvlfText = 0, dvlfHTML = 1, dvlfRTF = 2 };

// Raised for every hyperlink a reader meets: Target as read (8-bit text in TargetCodePage),
// Extras the rest of the field instruction. It may change StyleNo (kept when left negative),
// Tag and ItemText. Tag comes preset with what the event gave the earlier items of the same
// link (0 for its first).
using TDVReadHyperlinkEvent =
    std::function<void(TDocView& Sender, const std::string& Target, const std::string& Extras,
                       TDVLoadFormat DocFormat, CodePage TargetCodePage, int& StyleNo, int& Tag,
                       std::string& ItemText)>;

// Asked for the graphic of a linked picture; leaving Graphic empty lets the reader load the file.
using TDVImportPictureEvent =
    std::function<void(TDocView& Sender, const std::string& Location, std::unique_ptr<TGraphic>& Graphic)>;

// Page layout an RTF file declares, in twips; copied by LoadRTF with ReadDocParameters.
struct TDVDocParameters {
  int PageWidth = 12240;
  int PageHeight = 15840;
  int LeftMargin = 1800;
  int TopMargin = 1440;
  int RightMargin = 1800;
  int BottomMargin = 1440;
  int HeaderY = 720;
  int FooterY = 720;
  bool Landscape = false;
};

struct TDVHyperlinkTarget {
  std::string Target;  // 8-bit text
  CodePage TargetCodePage = CP_ACP;
};

// Link targets kept for one load, one tag (1, 2, ...) per distinct target, so that runs of one
// link keep equal tags and merge.
class TDVHyperlinkTargets {
 public:
  int Add(const std::string& target, CodePage codePage);
  // The target of a tag, nullptr for 0 or an unknown tag.
  const TDVHyperlinkTarget* Find(int tag) const;
  void Clear();
  int Count() const { return static_cast<int>(targets_.size()); }

 private:
  std::vector<TDVHyperlinkTarget> targets_;
  std::unordered_map<std::string, int> tags_;  // target bytes -> tag
};

// The component's main document: knows its component, and empties the component's hyperlink
// targets with its items.
class TDocViewData : public TCustomDVData {
 public:
  TDocViewData(TDVStyle& style, TDocView& owner) : TCustomDVData(&style), owner_(owner) {}
  TDocView& Owner() const { return owner_; }

 protected:
  void ItemsCleared() override;

 private:
  TDocView& owner_;
};

class TDocView {
 public:
  explicit TDocView(TDVStyle& style) : style_(style), data_(style, *this) {}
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

  // Settings of the RTF reader's LoadRTF (readers/builder/DVRTFProps.h), which the readers make
  // and keep here from load to load; a component without them reads no RTF.
  std::shared_ptr<TDVRTFReaderProperties> RTFReadProperties;
  TDVReadHyperlinkEvent OnReadHyperlink;
  TDVImportPictureEvent OnImportPicture;
  TDVDocParameters DocParameters;
  // Targets that the read-hyperlink event of the article loader keeps; emptied with the items.
  TDVHyperlinkTargets HyperlinkTargets;

 private:
  TDVStyle& style_;
  TDocViewData data_;
};

// The component whose tree holds document (a note text or table cell at any depth reaches it
// through its root); nullptr for a document outside every component.
TDocView* DocViewOf(const TCustomDVData& document);

// The kept target of an item's tag in document's component, nullptr when there is none.
const TDVHyperlinkTarget* HyperlinkTargetOf(const TCustomDVData& document, const TCustomDVItemInfo& item);

}  // namespace pennaro
