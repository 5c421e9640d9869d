#pragma once
// HTML of the non-text items and of checkpoint anchors.
#include <string>
#include <string_view>

namespace pennaro {

class TCustomDVData;
class TCustomDVItemInfo;
class TDVSequenceList;
class THTMLSaveContext;

// The sequence list of the document's tree, up to date. It is a cache of the tree: reading it
// changes nothing in the document, so a save of a const document may read it.
TDVSequenceList& DocumentSequences(const TCustomDVData& document);

// A label text (the number of a sequence, note or note reference item) as the file gets it:
// under the UTF-8 option converted from the code page of the item's text style, then escaped.
void WriteLabelText(THTMLSaveContext& context, const TCustomDVData& document, const TCustomDVItemInfo& item,
                    std::string_view label);

// A sequence field: its number as the document's numbering set it, escaped.
void SaveSequenceItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                            std::string_view text, bool useCss);

// A tab: SpacesInTab (8 when 0 or less) worth of " &nbsp;" units, or of its escaped leader.
void SaveTabItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                       std::string_view text, bool useCss);

// A horizontal line: "<hr noshade ...>" with its width, colour and hint; the document writer
// ends the line.
void SaveBreakItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                         std::string_view text, bool useCss);

// "<a name=DocViewCheckpointN></a>" and CR LF with the body's next checkpoint number, after a
// bare CR LF when precededByLineBreak.
void WriteCheckpointAnchor(THTMLSaveContext& context, bool precededByLineBreak);

}  // namespace pennaro
