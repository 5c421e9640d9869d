#pragma once
// Footnotes and endnotes in HTML: the numbered link in the text, the number inside a note's own
// text, and the two note sections at the end of the main document.
#include <string>
#include <string_view>

namespace pennaro {

class TCustomDVData;
class THTMLSaveContext;

// dvikFootnote, dvikEndnote: `<a href="#footnoteN">` + the escaped number + `</a>`, N the note's
// position in the document's sequence list ("endnoteN" for endnotes).
void SaveNoteItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                        std::string_view text, bool useCss);

// dvikNoteReference: the number of the note whose text holds it, escaped.
void SaveNoteReferenceItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                                 std::string_view text, bool useCss);

// After the main document's body: the footnotes, then the endnotes, each class (when it has any)
// as one `<hr ...>` line and, per note in sequence-list order, its anchor and its text's body.
void WriteNoteSections(THTMLSaveContext& context, const TCustomDVData& mainDocument);

}  // namespace pennaro
