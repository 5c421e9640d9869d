// Sequence fields and notes: sequence items, note references, footnotes and endnotes with their
// own texts, entered and left through the table-and-note stack.
#include "readers/builder/DVRTFBuilder.h"

#include "document/DVSequences.h"

namespace pennaro {

namespace {

// Inserts sequence items and note references, and moves the builder into and out of note texts.
// Starting a note text turns the last reference item into a footnote, saves the enclosing document
// on tableAndNoteStack_ and makes the note's own document current_; ending it restores the saved
// one. A footnote can become an endnote while its text is being read, keeping what was read so
// far. The last reference index and document must be kept in step with current_, as they decide
// which item is replaced.
bool SameNameIgnoringCase(const std::string& a, const char* b) { return SameTextIgnoringCase(a, std::string(b)); }

TDVSeqType SeqTypeOf(TDVRTFSeqType type) {
  switch (type) {
    case rtf_seq_LowerAlpha: return TDVSeqType::dvseqLowerAlpha;
    case rtf_seq_UpperAlpha: return TDVSeqType::dvseqUpperAlpha;
    case rtf_seq_LowerRoman: return TDVSeqType::dvseqLowerRoman;
    case rtf_seq_UpperRoman: return TDVSeqType::dvseqUpperRoman;
    case rtf_seq_Arabic: break;
  }
  return TDVSeqType::dvseqDecimal;
}

// A note item taking over the fields of the item it replaces (the document moves the checkpoint).
template <typename Note>
void TakeOverFields(Note& note, TCustomDVItemInfo& from) {
  note.ParaNo = from.ParaNo;
  note.SetTag(from.Tag());
  note.SetHint(from.SharedHint());
  note.SetUnicodeText(from.UnicodeText());
  if (from.ContinuesPara()) note.SetContinuesPara(true);
  if (from.LineBreakBefore()) note.SetLineBreakBefore(true);
  if (from.PageBreakBefore()) note.SetPageBreakBefore(true);
  // Only label items have a text style to hand over; for other kinds the note keeps its own.
  if (auto* label = dynamic_cast<TDVLabelItemInfo*>(&from)) note.TextStyleNo = label->TextStyleNo;
}

}  // namespace

void TDVRTFBuilder::NewSeq(TDVRTFPosition position, const std::string& name, TDVRTFSeqType type, bool reset,
                           std::int32_t startFrom) {
  // The position is adjusted first because both the paragraph number and the insertion depend on
  // it.
  position = AdjustedPosition(position);
  auto item = NewItem<TDVSeqItemInfo>();
  // The names of the note sequences are taken.
  item->SeqName = SameNameIgnoringCase(name, "@footnote@") || SameNameIgnoringCase(name, "@endnote@") ? "_" + name : name;
  item->NumberType = SeqTypeOf(type);
  item->StartFrom = startFrom;
  item->Reset = reset;
  item->TextStyleNo = TextStyleForRun(false, false);
  item->ParaNo = ParaNoFor(position);
  InsertBuiltItem(std::move(item), {}, position);
}

void TDVRTFBuilder::Note(TDVRTFNoteEventType what, TDVRTFPosition position) {
  switch (what) {
    case rtf_nk_RefMark: InsertNoteReference(position); break;
    case rtf_nk_TextStart: StartNoteText(position); break;
    case rtf_nk_Endnote: MakeEndnote(); break;
    case rtf_nk_TextEnd: EndNoteText(); break;
  }
}

void TDVRTFBuilder::InsertNoteReference(TDVRTFPosition position) {
  position = AdjustedPosition(position);
  auto item = NewItem<TDVNoteReferenceItemInfo>();
  // The reference asks for a protected style, which MatchTextStyle gives the dvprDoNotAutoSwitch
  // option.
  item->TextStyleNo = TextStyleForRun(false, true);
  item->ParaNo = ParaNoFor(position);
  InsertBuiltItem(std::move(item), {}, position);
}

void TDVRTFBuilder::StartNoteText(TDVRTFPosition position) {
  // A note text without a reference in this document gets one here, so there is an item to
  // replace.
  if (lastNoteReferenceIndex_ < 0 || lastNoteReferenceDocument_ != current_) InsertNoteReference(position);
  TCustomDVData& doc = *current_;
  const int index = lastNoteReferenceIndex_;
  auto note = doc.NewItem<TDVFootnoteItemInfo>(doc);
  note->SeqName = "@footnote@";
  TakeOverFields(*note, doc.GetItem(index));
  // Taken before the move empties note; the item itself lives on in the document.
  TDVFootnoteItemInfo& footnote = *note;
  // Replaced in place; the document's numbering learns of it as of any insertion.
  doc.ReplaceItem(index, std::move(note));

  // The enclosing document is saved before current_ changes, or EndNoteText could not return to
  // it.
  tableAndNoteStack_.push_back({current_, nullptr});
  current_ = &footnote.Document();
}

void TDVRTFBuilder::MakeEndnote() {
  if (tableAndNoteStack_.empty() || lastNoteReferenceIndex_ < 0) return;
  TCustomDVData* noteText = current_;
  TCustomDVItemInfo* owner = noteText->ParentItem();
  TCustomDVData* enclosing = noteText->ParentData();
  // The kind check must come before the cast, and text owned by anything but a footnote is left as
  // it is.
  if (!owner || !enclosing || owner->StyleNo != dvikFootnote) return;
  auto& footnote = static_cast<TDVFootnoteItemInfo&>(*owner);
  auto endnote = enclosing->NewItem<TDVEndnoteItemInfo>(*enclosing);
  endnote->SeqName = "@endnote@";
  TakeOverFields(*endnote, footnote);
  // What was read of the note's text so far goes with it.
  endnote->SwapDocument(footnote);
  TDVEndnoteItemInfo& made = *endnote;
  // The swap has to come first, since the footnote gives up its place here.
  enclosing->ReplaceItem(footnote.ItemNo(), std::move(endnote));
  // current_ must follow the text into its new owner. The stack entry stays valid because the
  // enclosing document is the same.
  current_ = &made.Document();
  lastNoteReferenceIndex_ = -1;
  lastNoteReferenceDocument_ = nullptr;
}

void TDVRTFBuilder::EndNoteText() {
  // Cleared even when the stack is empty, so the next note text cannot replace an item of this
  // one.
  lastNoteReferenceIndex_ = -1;
  lastNoteReferenceDocument_ = nullptr;
  if (tableAndNoteStack_.empty()) return;
  // Copied, because pop_back ends the life of the stack entry.
  const TDVRTFSavedDocument saved = tableAndNoteStack_.back();
  tableAndNoteStack_.pop_back();
  current_ = saved.Document;
}

}  // namespace pennaro
