/*
 * Numbers hyperlink targets and, for an item in a document at any depth, goes through the root
 * document to its component to look the tag up.
 */
#include "document/DocView.h"

namespace pennaro {

int TDVHyperlinkTargets::Add(const std::string& target, CodePage codePage) {
  // A new target's tag is its index in targets_ plus one, which Find subtracts again. A repeated
  // target returns its first tag and keeps its first code page.
  const auto [found, added] = tags_.try_emplace(target, Count() + 1);
  if (added) targets_.push_back({target, codePage});
  return found->second;
}

const TDVHyperlinkTarget* TDVHyperlinkTargets::Find(int tag) const {
  return tag >= 1 && tag <= Count() ? &targets_[static_cast<std::size_t>(tag - 1)] : nullptr;
}

void TDVHyperlinkTargets::Clear() {
  targets_.clear();
  tags_.clear();
}

void TDocViewData::ItemsCleared() { owner_.HyperlinkTargets.Clear(); }

TDocView* DocViewOf(const TCustomDVData& document) {
  const auto* data = dynamic_cast<const TDocViewData*>(&document.RootData());
  return data ? &data->Owner() : nullptr;
}

const TDVHyperlinkTarget* HyperlinkTargetOf(const TCustomDVData& document, const TCustomDVItemInfo& item) {
  const TDocView* view = item.Tag() != 0 ? DocViewOf(document) : nullptr;
  return view ? view->HyperlinkTargets.Find(item.Tag()) : nullptr;
}

}  // namespace pennaro
