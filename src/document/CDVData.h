#pragma once
// The document: an ordered list of (text, item) pairs over a style sheet, with the paragraph
// bookkeeping of appends and the chain of checkpoints in item order.
#include <memory>
#include <string>
#include <vector>

#include "document/DVItem.h"
#include "platform/CodePages.h"

namespace pennaro {

class TDVStyle;

class TCustomDVData {
 public:
  explicit TCustomDVData(TDVStyle* style = nullptr) : style_(style) {}
  virtual ~TCustomDVData();
  TCustomDVData(const TCustomDVData&) = delete;
  TCustomDVData& operator=(const TCustomDVData&) = delete;

  TDVStyle* GetDVStyle() const { return style_; }

  int ItemCount() const { return static_cast<int>(items_.size()); }
  // Item access; an index outside the list raises EDocViewError "Item index is out of bounds".
  TCustomDVItemInfo& GetItem(int itemNo);
  const TCustomDVItemInfo& GetItem(int itemNo) const;
  const std::string& GetItemText(int itemNo) const;
  void SetItemText(int itemNo, std::string text);
  int GetItemStyle(int itemNo) const { return GetItem(itemNo).StyleNo; }

  // Appends with paragraph bookkeeping: continues the current paragraph for ParaNo -1, pads a
  // list marker with an empty text item, honours NewParagraphsAllowed and attaches the pending
  // checkpoint.
  void AppendItem(std::string text, std::unique_ptr<TCustomDVItemInfo> item);

  // Inserts at index (0..ItemCount) without paragraph bookkeeping, for builders that decide the
  // flags themselves. The item's checkpoint descriptor, if any, joins the chain in item order.
  void InsertItem(int index, std::string text, std::unique_ptr<TCustomDVItemInfo> item);

  // Appends a text item. A negative style number becomes dvikDefaultTextStyle; paraNo -1
  // continues the current paragraph. For a Unicode style the item gets UnicodeText, and with
  // convert the 8-bit text is converted to UTF-16LE in the style's code page.
  void AppendTextItem(std::string text, int styleNo, int paraNo, int tag, bool convert);
  // The same, with every tab replaced by SpacesInTab spaces (8 without a style sheet).
  void AppendTextItemReplacingTabs(std::string text, int styleNo, int paraNo, int tag, bool convert);

  // dvikDefaultTextStyle resolves to the paragraph style's DefStyleNo, or 0 when that is
  // negative; any other value is returned unchanged.
  int ResolveTextStyleNo(const TCustomDVItemInfo& item) const;

  bool StartsParagraph(int itemNo) const { return GetItem(itemNo).StartsParagraph(); }
  // Sets or clears PageBreakBefore, on the list marker before the item when there is one.
  void MarkPageBreak(int itemNo, bool on);
  bool PageBreakBefore(int itemNo) const { return GetItem(itemNo).PageBreakBefore(); }

  // Makes the pending checkpoint that the next appended item takes, unless one is pending
  // already; returns its number (its place in the chain once attached).
  int AddNamedCheckpoint(std::string name, bool raiseEvent, int tag);

  TDVCPInfo* FirstCheckpoint() const { return firstCP_; }
  TDVCPInfo* LastCheckpoint() const { return lastCP_; }
  // A checkpoint added after the last item; the HTML writer puts it after the body.
  TDVCPInfo* PendingCheckpoint() const { return pendingCP_.get(); }
  int CheckpointCount() const { return cpCount_; }

  // Whether a loaded form feed may start a new page: yes for a main document, no in table cells.
  virtual bool AllowsPageBreaks() const { return true; }

  bool NewParagraphsAllowed() const { return newParagraphsAllowed_; }
  void SetNewParagraphsAllowed(bool on) { newParagraphsAllowed_ = on; }

  // Code page of 8-bit text in a text style (see TDVStyle::GetStyleCodePage; CP_ACP without a
  // style sheet).
  CodePage GetStyleCodePage(int styleNo) const;

  // Frees every item with its checkpoint and drops the pending one; styles stay as they are.
  void ClearItems();

 private:
  struct Entry {
    std::string text;
    std::unique_ptr<TCustomDVItemInfo> item;
  };

  void CheckIndex(int itemNo) const;
  bool StyleIsUnicode(int resolvedStyleNo) const;
  void AdoptCheckpointDescriptor(TCustomDVItemInfo& item);
  void LinkCheckpoint(TDVCPInfo& cp, int itemNo);
  void InsertEntry(int index, std::string text, std::unique_ptr<TCustomDVItemInfo> item);
  std::unique_ptr<TDVTextItemInfo> MakeTextItem(std::string& text, int styleNo, int paraNo, int tag,
                                                bool convert);

  TDVStyle* style_;
  std::vector<Entry> items_;
  TDVCPInfo* firstCP_ = nullptr;
  TDVCPInfo* lastCP_ = nullptr;
  std::unique_ptr<TDVCPInfo> pendingCP_;
  int cpCount_ = 0;
  bool newParagraphsAllowed_ = true;
};

}  // namespace pennaro
