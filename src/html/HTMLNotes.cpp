/*
 * Writes footnotes and endnotes as links in the text and as two sections of note bodies that those
 * links jump to. Link and target agree because both build their name with AnchorName from the
 * note's index in the same sequence list. Every number shown is read after DocumentSequences has
 * refreshed it. Note bodies go through SaveHTMLBody with the same context, so they share the
 * save's output.
 */
#include "html/HTMLNotes.h"

#include <vector>

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DVSequences.h"
#include "document/DVStyle.h"
#include "html/HTMLNonTextItems.h"
#include "html/HTMLOutput.h"
#include "html/HTMLSaveContext.h"
#include "html/HTMLText.h"
#include "html/HTMLWriter.h"

namespace pennaro {

namespace {

// The position counts all entries of the sequence list, not just notes of this class, so the
// numbers in the names can have gaps and differ from the number shown.
std::string AnchorName(const TCustomDVItemInfo& note, int position) {
  return (note.StyleNo == dvikEndnote ? "endnote" : "footnote") + std::to_string(position);
}

}  // namespace

void SaveNoteItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                        std::string_view /*text*/, bool /*useCss*/) {
  const auto& note = dynamic_cast<const TCustomDVNoteItemInfo&>(document.GetItem(itemNo));
  // This call also refreshes note.Text, which is read two lines below.
  const int position = DocumentSequences(document).IndexOf(note);
  context.Out.WriteStr("<a href=\"#" + AnchorName(note, position) + "\">");
  WriteLabelText(context, document, note, note.Text);
  context.Out.WriteStr("</a>");
}

void SaveNoteReferenceItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                                 std::string_view /*text*/, bool /*useCss*/) {
  const auto& reference = dynamic_cast<const TDVNoteReferenceItemInfo&>(document.GetItem(itemNo));
  // The number of the note that owns this text; a reference outside a note keeps its own text.
  const auto* note = dynamic_cast<const TCustomDVNoteItemInfo*>(document.ParentItem());
  if (note) DocumentSequences(document);  // brings the note's number up to date
  WriteLabelText(context, document, reference, note ? note->Text : reference.Text);
}

void WriteNoteSections(THTMLSaveContext& context, const TCustomDVData& mainDocument) {
  TDVSequenceList& sequences = DocumentSequences(mainDocument);
  for (const int noteClass : {dvikFootnote, dvikEndnote}) {
    // The notes of a class are gathered first, so that an empty class writes no line and no list
    // iteration is open while SaveHTMLBody runs.
    std::vector<const TCustomDVNoteItemInfo*> notes;
    // The kind check is what makes the static_cast valid: items of these two kinds are note items.
    for (const TDVSeqItemInfo* item : sequences.Items())
      if (item->StyleNo == noteClass) notes.push_back(static_cast<const TCustomDVNoteItemInfo*>(item));
    if (notes.empty()) continue;
    context.Out.WriteLine("<hr noshade color=" + HTMLColor(0xC0C0C0, true) +
                          " width=\"30%\" align=\"left\" size=\"2\" >");
    for (const TCustomDVNoteItemInfo* note : notes) {
      // The anchor goes directly before the body, so the link lands at the start of the note.
      context.Out.WriteStr("<a name=\"" + AnchorName(*note, sequences.IndexOf(*note)) + "\"></a>");
      SaveHTMLBody(note->Document(), context, context.BackgroundColor);
    }
  }
}

}  // namespace pennaro
