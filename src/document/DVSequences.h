#pragma once
// The sequence list of a document tree: every sequence field, footnote and endnote of the main
// document, its note texts and its table cells, in document order, with the label texts (the
// formatted numbers) that the HTML writer prints.
//
// Document order: the items of the main document in turn, each item followed by the items of
// its sub-documents (SubDocument(0), SubDocument(1), ...), recursively.
//
// Keeping it right. The list belongs to the root document (TCustomDVData::Sequences()). Every
// path that inserts, removes or moves an item must call TCustomDVData::SequenceItemsChanged(item)
// on a document of the tree (after inserting, before or after removing): when the item is, or
// holds in its sub-documents, a sequence or note item, the root's list is marked stale and is
// recomputed from the document on its next read. An item that lands at the very end of document
// order is appended at once, with its label text, so a document built by appending costs one pass
// in total. ClearItems empties the list.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/DVItem.h"

namespace pennaro {

class TCustomDVData;

class TDVSequenceList {
 public:
  // Reads the tree as it stands.
  explicit TDVSequenceList(TCustomDVData& root) : root_(root) { Refresh(); }
  TDVSequenceList(const TDVSequenceList&) = delete;
  TDVSequenceList& operator=(const TDVSequenceList&) = delete;

  // All sequence and note items in document order, label texts set (recomputed when stale).
  const std::vector<TDVSeqItemInfo*>& Items();
  // 0-based position in Items(), -1 when the item is not in the tree.
  int IndexOf(const TDVSeqItemInfo& item);
  // Forget the order; the next read recomputes it from the document.
  void Invalidate();
  bool IsStale() const { return stale_; }

  // For the document: an item was inserted into owner (a document of this tree).
  void ItemInserted(TCustomDVItemInfo& item, TCustomDVData& owner);

 private:
  void Refresh();
  void Collect(TCustomDVData& data);
  void Append(TDVSeqItemInfo& item);
  bool IsAtEndOfTree(const TCustomDVItemInfo& item, const TCustomDVData& owner) const;

  TCustomDVData& root_;
  std::vector<TDVSeqItemInfo*> items_;
  std::unordered_map<const TDVSeqItemInfo*, int> positions_;
  std::unordered_map<std::string, int> lastValues_;  // counter key -> value of its last item
  bool stale_ = true;
};

// Sequence fields (dvikSequence) and notes (dvikFootnote, dvikEndnote).
bool IsSequenceItem(const TCustomDVItemInfo& item);
// The item is a sequence or note item or holds one in its sub-documents, at any depth.
bool HoldsSequenceItems(const TCustomDVItemInfo& item);

// The number value formatted by a numbering type: decimal; letters A..Z, AA.. (empty below 1);
// greedy Roman numerals ("?" below 1); lower-case variants of both.
std::string FormatSequenceNumber(int value, TDVSeqType type);

}  // namespace pennaro
