/*
 * Writes sequence fields, tabs, horizontal lines and checkpoint anchors into the save's output.
 * Document text passes through the context's code page conversion first and is escaped afterwards,
 * so the escaping sees the bytes that go into the file. Numbered labels also depend on
 * DocumentSequences having run before their text is read. The only state changed in the context,
 * apart from its output, is the checkpoint counter.
 */
#include "html/HTMLNonTextItems.h"

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DVSequences.h"
#include "document/DVStyle.h"
#include "html/HTMLItemWriter.h"
#include "html/HTMLOutput.h"
#include "html/HTMLSaveContext.h"
#include "html/HTMLText.h"

namespace pennaro {

TDVSequenceList& DocumentSequences(const TCustomDVData& document) {
  TDVSequenceList& sequences = const_cast<TCustomDVData&>(document).Sequences();
  sequences.Items();  // recomputes the numbers when the tree changed
  return sequences;
}

void WriteLabelText(THTMLSaveContext& context, const TCustomDVData& document, const TCustomDVItemInfo& item,
                    std::string_view label) {
  std::string scratch;
  const CodePage cp = context.Style.GetStyleCodePage(ItemTextStyleNo(document, item));
  WriteEscapedHTMLText(context.Out, context.DocumentText(label, cp, scratch));
}

void SaveSequenceItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                            std::string_view /*text*/, bool /*useCss*/) {
  const auto& item = dynamic_cast<const TDVSeqItemInfo&>(document.GetItem(itemNo));
  // Called for its effect alone: it brings the numbering up to date, so it must come before
  // item.Text is read.
  DocumentSequences(document);
  WriteLabelText(context, document, item, item.Text);
}

void SaveTabItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                       std::string_view /*text*/, bool /*useCss*/) {
  const auto& tab = dynamic_cast<const TDVTabItemInfo&>(document.GetItem(itemNo));
  const int n = context.Style.SpacesInTab > 0 ? context.Style.SpacesInTab : 8;
  std::string unit = " &nbsp;";
  // The unit counts as the two spaces it shows, not as its seven characters of markup.
  std::size_t unitLength = 2;
  if (!tab.Leader().empty()) {
    std::string scratch;
    const int styleNo = ItemTextStyleNo(document, tab);
    unit = EscapeHTMLText(context.DocumentText(tab.Leader(), context.Style.GetStyleCodePage(styleNo), scratch));
    // Measured in the leader's own bytes, before conversion and escaping, so a leader "&" counts
    // as 1 although "&amp;" is written.
    unitLength = tab.Leader().size();
  }
  // n divided by the unit's length, rounded up.
  const std::size_t count = (static_cast<std::size_t>(n) + unitLength - 1) / unitLength;
  // With 8 spaces, the default unit is written 4 times, and a leader of 3 bytes (8 + 3 - 1) / 3 =
  // 3 times.
  for (std::size_t i = 0; i < count; ++i) context.Out.WriteStr(unit);
}

void SaveBreakItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                         std::string_view /*text*/, bool /*useCss*/) {
  const auto& line = dynamic_cast<const TDVBreakItemInfo&>(document.GetItem(itemNo));
  std::string title;
  if (!line.Hint().empty()) {
    std::string scratch;
    title = HTMLTitleAttribute(context.DocumentText(line.Hint(), context.Style.GetStyleCodePage(-1), scratch)) + " ";
  }
  const std::string width = std::to_string(line.LineWidth);
  // Without a colour the attribute is left out altogether. The title brings its own trailing
  // space, so an empty one leaves no gap in either form.
  if (line.Color == clNone)
    context.Out.WriteStr("<hr noshade " + title + "size=" + width + ">");
  else
    context.Out.WriteStr("<hr noshade size=" + width + " " + title + "color=" + HTMLColor(line.Color, true) + ">");
}

void WriteCheckpointAnchor(THTMLSaveContext& context, bool precededByLineBreak) {
  if (precededByLineBreak) context.Out.WriteLine();
  // The number is written before the counter goes up. Call this once per checkpoint and in list
  // order, or bookmark links, numbered separately by THTMLBookmarkAnchors, point to the wrong
  // place.
  context.Out.WriteLine("<a name=DocViewCheckpoint" + std::to_string(context.CheckpointCounter) + "></a>");
  ++context.CheckpointCounter;
}

}  // namespace pennaro
