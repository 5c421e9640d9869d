// InsertBuiltItem: the paragraph flags of the position, the pending bookmark and page break, and
// the insertion into the target document (at the insertion index) or into the current table cell
// or note text (at its end).
#include "readers/builder/DVRTFBuilder.h"

namespace pennaro {

void TDVRTFBuilder::InsertBuiltItem(TDVItemPtr<> item, std::string_view text, TDVRTFPosition position) {
  position = AdjustedPosition(position);
  switch (position) {
    case rtf_pos_SamePara: item->SetContinuesPara(true); break;
    case rtf_pos_LineBreak: item->SetLineBreakBefore(true); break;
    case rtf_pos_ParaBreak: {
      item->SetContinuesPara(false);
      item->SetLineBreakBefore(false);
      // Every paragraph start is seen: one without numbering ends a run of numbered ones.
      if (item->StyleNo != dvikListMarker && item->StyleNo != dvikTable && !reinsertingTableRow_ &&
          InsertListMarker(item->ParaNo))
        item->SetContinuesPara(true);
      break;
    }
  }

  if (pendingBookmark_) {
    item->SetCheckpoint(std::make_unique<TDVCPInfo>(std::move(*pendingBookmark_), false, 0));
    pendingBookmark_.reset();
  }
  if (pendingPageBreak_ == current_) {
    item->SetPageBreakBefore(true);
    pendingPageBreak_ = nullptr;
  }

  const int kind = item->StyleNo;
  if (current_ == &target_) {
    if (insertionIndex_ == 0 || target_.GetItem(insertionIndex_ - 1).IsFullLine()) item->SetContinuesPara(false);
    const int index = insertionIndex_;
    target_.InsertItem(index, text, std::move(item));
    ++insertionIndex_;
    if (kind == dvikListMarker) lastMarkerIndex_ = index;
    if (kind == dvikNoteReference) {
      lastNoteReferenceIndex_ = index;
      lastNoteReferenceDocument_ = &target_;
    } else {
      lastNoteReferenceIndex_ = -1;
      lastNoteReferenceDocument_ = nullptr;
    }
  } else {
    TCustomDVData& doc = *current_;
    const int count = doc.ItemCount();
    if (count == 0 || doc.GetItem(count - 1).IsFullLine()) item->SetContinuesPara(false);
    doc.InsertItem(count, text, std::move(item));
    if (kind == dvikListMarker) lastMarkerIndex_ = count;
    if (kind == dvikNoteReference) {
      lastNoteReferenceIndex_ = count;
      lastNoteReferenceDocument_ = &doc;
    }
  }
}

}  // namespace pennaro
