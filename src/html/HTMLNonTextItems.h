#pragma once
// HTML of the non-text items and of checkpoint anchors.
#include <string>

namespace pennaro {

class TCustomDVData;
class THTMLSaveContext;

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
