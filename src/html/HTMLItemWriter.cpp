/*
 * Finds the function that writes a non-text item by looking its kind up in one constant table, and
 * works out what text style an item is written in and whether it acts as a link. Callers get the
 * style number from ItemTextStyleNo first and pass it on to IsJumpItem, which uses it directly as
 * an index into TextStyles. No state is kept between calls.
 */
#include "html/HTMLItemWriter.h"

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DVStyle.h"
#include "html/HTMLNonTextItems.h"
#include "html/HTMLNotes.h"
#include "html/HTMLPictures.h"
#include "html/HTMLTable.h"

namespace pennaro {

namespace {

struct WriterEntry {
  int kind;
  THTMLItemWriter writer;
};

// One line per item kind that writes HTML of its own. List markers write nothing here: the
// document writer opens their list items.
constexpr WriterEntry kItemWriters[] = {
    {dvikBreak, &SaveBreakItemToHTML},
    {dvikTab, &SaveTabItemToHTML},
    {dvikPicture, &SavePictureItemToHTML},
    {dvikHotPicture, &SavePictureItemToHTML},
    {dvikSequence, &SaveSequenceItemToHTML},
    {dvikFootnote, &SaveNoteItemToHTML},
    {dvikEndnote, &SaveNoteItemToHTML},
    {dvikNoteReference, &SaveNoteReferenceItemToHTML},
    {dvikTable, &SaveTableItemToHTML},
};

}  // namespace

THTMLItemWriter FindHTMLItemWriter(int kind) {
  for (const WriterEntry& entry : kItemWriters)
    if (entry.kind == kind) return entry.writer;
  return nullptr;
}

void SaveItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                    std::string_view text, bool useCss) {
  // A kind without a table entry gives a null writer, and the item then adds nothing to the
  // output.
  if (THTMLItemWriter writer = FindHTMLItemWriter(document.GetItem(itemNo).StyleNo))
    writer(context, document, itemNo, text, useCss);
}

int ItemTextStyleNo(const TCustomDVData& document, const TCustomDVItemInfo& item) {
  if (item.StyleNo >= 0) return document.ResolveTextStyleNo(item);
  const int styleNo = item.GetAssociatedTextStyleNo();
  if (styleNo != dvikDefaultTextStyle) return styleNo;  // -1: a kind without a text style
  // The item asks for its paragraph's default style. Without a style object, or with a negative
  // DefStyleNo, style 0 is used, so this path never returns a negative number.
  const TDVStyle* style = document.GetDVStyle();
  const int def = style ? style->ParaStyles[item.ParaNo].DefStyleNo : -1;
  return def >= 0 ? def : 0;
}

bool IsJumpItem(const TDVStyle& style, const TCustomDVItemInfo& item, int textStyleNo) {
  // A hot picture is a link whatever its style, and a tab is none even in a link style. For other
  // kinds the test against 0 must precede the index, since -1 means no text style.
  switch (item.StyleNo) {
    case dvikHotPicture: return true;
    case dvikTab: return false;
    default: return textStyleNo >= 0 && style.TextStyles[textStyleNo].Jump;
  }
}

}  // namespace pennaro
