/*
 * Numbers the sequence fields, footnotes and endnotes of a document tree and writes each label
 * into its item's Text. Refresh walks the tree depth first through Collect, and Append gives each
 * item met a value from a map of counters, so the order of the walk decides the numbers. Items and
 * IndexOf rebuild first when the list is stale. ItemInserted keeps a current list current by
 * appending a lone item at the end, and drops the list in other cases that touch the numbering.
 */
#include "document/DVSequences.h"

#include <array>
#include <utility>

#include "document/CustomDVData.h"
#include "document/DVStyle.h"

namespace pennaro {

namespace {

// Sequences count by name without regard to case; notes count by kind, whatever their name.
std::string CounterKey(const TDVSeqItemInfo& item) {
  if (item.StyleNo == dvikFootnote) return "@footnote@";
  if (item.StyleNo == dvikEndnote) return "@endnote@";
  std::string key = item.SeqName;
  // Folds ASCII letters only: "Figure" and "FIGURE" share a counter, while other characters must
  // match byte for byte.
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return key;
}

std::string RomanNumber(int value, bool lower) {
  if (value < 1) return "?";
  static constexpr std::array<std::pair<int, const char*>, 13> kSteps = {{
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}}};
  std::string out;
  // The subtractive pairs are steps of their own, so the greedy walk needs no special case: 1994
  // gives M, CM, XC, IV.
  for (const auto& [step, letters] : kSteps) {
    for (; value >= step; value -= step) out += letters;
  }
  if (lower)
    for (char& c : out) c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

std::string AlphaNumber(int value, bool lower) {
  std::string out;
  // There is no zero digit, hence the value - 1 in both places. 28 gives 27 % 26 = 1, "B", then 27
  // / 26 = 1 gives "A" in front: "AB". 26 gives "Z" and stops, as 25 / 26 is 0.
  for (; value > 0; value = (value - 1) / 26)
    out.insert(out.begin(), static_cast<char>((lower ? 'a' : 'A') + (value - 1) % 26));
  return out;
}

}  // namespace

std::string FormatSequenceNumber(int value, TDVSeqType type) {
  switch (type) {
    case TDVSeqType::dvseqLowerAlpha: return AlphaNumber(value, true);
    case TDVSeqType::dvseqUpperAlpha: return AlphaNumber(value, false);
    case TDVSeqType::dvseqLowerRoman: return RomanNumber(value, true);
    case TDVSeqType::dvseqUpperRoman: return RomanNumber(value, false);
    case TDVSeqType::dvseqDecimal: break;
  }
  return std::to_string(value);
}

bool IsSequenceItem(const TCustomDVItemInfo& item) {
  return item.StyleNo == dvikSequence || item.StyleNo == dvikFootnote || item.StyleNo == dvikEndnote;
}

bool HoldsSequenceItems(const TCustomDVItemInfo& item) {
  if (IsSequenceItem(item)) return true;
  for (int i = 0, n = item.SubDocumentCount(); i < n; ++i) {
    const TCustomDVData* sub = item.SubDocument(i);
    if (!sub) continue;
    for (int j = 0, m = sub->ItemCount(); j < m; ++j)
      if (HoldsSequenceItems(sub->GetItem(j))) return true;
  }
  return false;
}

const std::vector<TDVSeqItemInfo*>& TDVSequenceList::Items() {
  if (stale_) Refresh();
  return items_;
}

int TDVSequenceList::IndexOf(const TDVSeqItemInfo& item) {
  if (stale_) Refresh();
  const auto found = positions_.find(&item);
  return found == positions_.end() ? -1 : found->second;
}

// Drops the raw item pointers at once instead of only setting the flag, because a removed item may
// be freed before the next read. The counters go too, so that a rebuild starts counting afresh.
void TDVSequenceList::Invalidate() {
  stale_ = true;
  items_.clear();
  positions_.clear();
  lastValues_.clear();
}

void TDVSequenceList::Refresh() {
  Invalidate();
  Collect(root_);
  stale_ = false;
}

void TDVSequenceList::Collect(TCustomDVData& data) {
  for (int i = 0, n = data.ItemCount(); i < n; ++i) {
    TCustomDVItemInfo& item = data.GetItem(i);
    // The item comes before its sub-documents, so a note gets its number ahead of any note inside
    // its own text.
    if (IsSequenceItem(item)) Append(static_cast<TDVSeqItemInfo&>(item));
    for (int s = 0, count = item.SubDocumentCount(); s < count; ++s)
      if (TCustomDVData* sub = item.SubDocument(s)) Collect(*sub);
  }
}

void TDVSequenceList::Append(TDVSeqItemInfo& item) {
  const bool note = item.StyleNo != dvikSequence;
  auto [last, first] = lastValues_.try_emplace(CounterKey(item), 0);
  // Reset counts for sequence fields only. After a 4 the next item gets 5; one with Reset and
  // StartFrom 10 gets 10, and its successor 11. A name met for the first time starts at 1.
  const int value = !note && item.Reset ? item.StartFrom : (first ? 1 : last->second + 1);
  last->second = value;

  TDVSeqType type = item.NumberType;
  if (note) {
    const TDVStyle* style = root_.GetDVStyle();
    const bool footnote = item.StyleNo == dvikFootnote;
    type = style ? (footnote ? style->FootnoteNumbering : style->EndnoteNumbering)
                 : (footnote ? TDVSeqType::dvseqDecimal : TDVSeqType::dvseqLowerRoman);
  }
  item.Text = FormatSequenceNumber(value, type);
  positions_.emplace(&item, static_cast<int>(items_.size()));
  items_.push_back(&item);
}

bool TDVSequenceList::IsAtEndOfTree(const TCustomDVItemInfo& item, const TCustomDVData& owner) const {
  const TCustomDVItemInfo* current = &item;
  const TCustomDVData* data = &owner;
  // Climbs from the item to the root. At each level the item must be the last of its document, and
  // that document the last sub-document of its parent item; otherwise something follows it in
  // document order.
  while (true) {
    const int count = data->ItemCount();
    if (count == 0 || &data->GetItem(count - 1) != current) return false;
    const TCustomDVData* parent = data->ParentData();
    if (!parent) return data == &root_;
    const TCustomDVItemInfo* parentItem = data->ParentItem();
    const int subs = parentItem->SubDocumentCount();
    if (subs == 0 || parentItem->SubDocument(subs - 1) != data) return false;
    current = parentItem;
    data = parent;
  }
}

void TDVSequenceList::ItemInserted(TCustomDVItemInfo& item, TCustomDVData& owner) {
  if (stale_ || !HoldsSequenceItems(item)) return;
  // Append numbers a single item, so an item that brings numbered items in its sub-documents needs
  // a full rebuild.
  bool subDocumentsHoldSome = false;
  for (int s = 0, count = item.SubDocumentCount(); s < count && !subDocumentsHoldSome; ++s)
    if (const TCustomDVData* sub = item.SubDocument(s))
      for (int j = 0, m = sub->ItemCount(); j < m && !subDocumentsHoldSome; ++j)
        subDocumentsHoldSome = HoldsSequenceItems(sub->GetItem(j));
  if (subDocumentsHoldSome || !IsAtEndOfTree(item, owner)) {
    Invalidate();
    return;
  }
  // The item holds a sequence item but its sub-documents have none, so it must be one itself; the
  // cast relies on this.
  Append(static_cast<TDVSeqItemInfo&>(item));
}

}  // namespace pennaro
