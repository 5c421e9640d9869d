// InsertBuiltItem: the paragraph flags of the position, the pending bookmark and page break, and
// the insertion into the target document (at the insertion index) or into the current table cell
// or note text (at its end); entering and leaving the documents of table cells.
#include "readers/builder/DVRTFBuilder.h"

#include "document/DVTableCell.h"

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
      if (item->StyleNo != dvikListMarker && item->StyleNo != dvikTable && InsertListMarker(item->ParaNo))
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

void TDVRTFBuilder::EnterTable(TDVRTFTableRecord& table, TCustomDVData& cell) {
  tableAndNoteStack_.push_back({current_, &table});
  current_ = &cell;
}

void TDVRTFBuilder::LeaveTable(int stackIndex) {
  TCustomDVData* cellDocument = current_;
  const TDVRTFSavedDocument saved = tableAndNoteStack_[static_cast<std::size_t>(stackIndex)];
  // At the end of the input a note's text may still be open inside the table: it ends here.
  tableAndNoteStack_.resize(static_cast<std::size_t>(stackIndex));
  if (pendingPageBreak_ == cellDocument) pendingPageBreak_ = saved.Document;
  current_ = saved.Document;
}

bool TDVRTFBuilder::TakePageBreak(const TCustomDVData& document) {
  if (pendingPageBreak_ != &document) return false;
  pendingPageBreak_ = nullptr;
  return true;
}

void TDVRTFBuilder::InsertEmptyParagraph() {
  NewText({}, rtf_pos_ParaBreak);
  UpdateMarker();
}

void TDVRTFBuilder::InsertTable(TDVItemPtr<> table) {
  const bool held = TakePageBreak(*current_);
  InsertBuiltItem(std::move(table), {}, rtf_pos_ParaBreak);
  if (held) pendingPageBreak_ = current_;
}

void TDVRTFBuilder::ReturnUnplacedItems(std::vector<std::unique_ptr<TDVTableCellData>>& cells) {
  TCustomDVData& document = *current_;
  for (auto& cell : cells) {
    const int count = cell->ItemCount();
    if (count == 0) continue;
    if (TakePageBreak(document)) cell->GetItem(0).SetPageBreakBefore(true);
    cell->GetItem(0).SetContinuesPara(false);
    if (&document == &target_) {
      cell->MoveItems(0, count, document, insertionIndex_);
      insertionIndex_ += count;
    } else {
      cell->MoveItems(0, count, document, document.ItemCount());
    }
  }
  lastMarkerIndex_ = -1;
  lastNoteReferenceIndex_ = -1;
  lastNoteReferenceDocument_ = nullptr;
}

}  // namespace pennaro
