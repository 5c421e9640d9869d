#include "readers/builder/DVRTFMerge.h"

#include <string>
#include <string_view>
#include <vector>

#include "document/DVStyle.h"

namespace pennaro {

namespace {

bool MergeAllowed(const TCustomDVData& doc, const TCustomDVItemInfo& a, bool aEmpty, const TCustomDVItemInfo& b,
                  bool bEmpty) {
  // Text items are those with a text style number (dvikDefaultTextStyle included).
  if (a.StyleNo < 0 || b.StyleNo < 0 || !b.ContinuesPara()) return false;
  // A checkpoint marks its own item: the item that carries one stays (this keeps bookmarks on
  // empty items too).
  if (b.Checkpoint()) return false;
  if (aEmpty || bEmpty) return true;
  if (a.StyleNo != b.StyleNo || a.Hint() != b.Hint() || a.Tag() != b.Tag()) return false;
  const TDVStyle* style = doc.GetDVStyle();
  if (!style) return true;
  const TFontInfo& fa = style->TextStyles[doc.ResolveTextStyleNo(a)];
  const TFontInfo& fb = style->TextStyles[doc.ResolveTextStyleNo(b)];
  if (fa.Unicode != fb.Unicode || a.UnicodeText() != b.UnicodeText()) return false;
  return !fa.Protection.Contains(TDVProtectOption::dvprModifyProtect) &&
         !fa.Protection.Contains(TDVProtectOption::dvprConcateProtect);
}

}  // namespace

bool CanMergeTextItems(const TCustomDVData& doc, int a, int b) {
  return MergeAllowed(doc, doc.GetItem(a), doc.GetItemText(a).empty(), doc.GetItem(b), doc.GetItemText(b).empty());
}

void MergeLoadedItems(TCustomDVData& doc, int first, int last) {
  if (last >= doc.ItemCount()) last = doc.ItemCount() - 1;
  if (first < -1) first = -1;
  if (last <= first) return;

  for (int i = first + 1; i <= last; ++i) {
    TCustomDVItemInfo& item = doc.GetItem(i);
    if (item.StyleNo >= 0) continue;  // text items own no documents
    for (int s = 0, n = item.SubDocumentCount(); s < n; ++s)
      if (TCustomDVData* sub = item.SubDocument(s)) MergeLoadedItems(*sub, -1, sub->ItemCount() - 1);
  }

  // From the end backwards, as pairs merge one after the other; the head of a group of merged
  // items gathers the texts (in reverse order) and gets them once when the group ends.
  std::vector<bool> remove;
  // The texts of the group being merged, from its last item back; filled only once a pair of it
  // merges, as most items merge with nothing.
  std::vector<std::string_view> pieces;
  std::string joined;
  int head = last;
  TCustomDVItemInfo* b = &doc.GetItem(last);
  std::string_view headText = doc.GetItemText(last);
  std::size_t groupBytes = headText.size();
  auto startGroup = [&](int index, TCustomDVItemInfo& item, std::string_view text) {
    head = index;
    b = &item;
    headText = text;
    pieces.clear();
    groupBytes = text.size();
  };
  auto endGroup = [&] {
    if (pieces.size() < 2) return;
    joined.clear();
    joined.reserve(groupBytes);
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) joined.append(*piece);
    doc.SetItemText(head, joined);
  };

  for (int i = last; i >= first + 1 && i >= 1; --i) {
    TCustomDVItemInfo& a = doc.GetItem(i - 1);
    const std::string_view aText = doc.GetItemText(i - 1);
    if (!MergeAllowed(doc, a, aText.empty(), *b, groupBytes == 0)) {
      endGroup();
      startGroup(i - 1, a, aText);
      continue;
    }
    if (pieces.empty()) pieces.push_back(headText);
    if (remove.empty()) remove.assign(static_cast<std::size_t>(doc.ItemCount()), false);
    remove[static_cast<std::size_t>(head)] = true;
    if (aText.empty()) {
      // The empty item takes on what the text it gets is: its style, its form, its link.
      a.StyleNo = b->StyleNo;
      a.SetUnicodeText(b->UnicodeText());
      a.SetTag(b->Tag());
      a.SetHint(b->SharedHint());
    }
    head = i - 1;
    b = &a;
    pieces.push_back(aText);
    groupBytes += aText.size();
  }
  endGroup();
  if (!remove.empty()) doc.DeleteMarkedItems(remove);
}

}  // namespace pennaro
