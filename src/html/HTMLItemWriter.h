#pragma once
// The item-writer interface: the document writer hands every item that is not plain text to the
// writer of its kind. Writers write with WriteStr (no CR LF of their own unless their format says
// so) through the save context, which also carries the image counter they may advance.
#include <string>

namespace pennaro {

class TCustomDVData;
class TCustomDVItemInfo;
class TDVStyle;
class THTMLSaveContext;

// useCss is false in the writing mode of this system.
using THTMLItemWriter = void (*)(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                                 std::string_view text, bool useCss);

// The writer of an item kind (a negative StyleNo); nullptr for kinds that write nothing.
// New kinds join the table in HTMLItemWriter.cpp.
THTMLItemWriter FindHTMLItemWriter(int kind);

// Writes item itemNo of document with the writer of its kind.
void SaveItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                    std::string_view text, bool useCss = false);

// The text style a non-text item is written in (tabs, labels, sequences, notes and note
// references), resolved like a text item's; -1 for kinds without one. For a text item, its
// resolved text style.
int ItemTextStyleNo(const TCustomDVData& document, const TCustomDVItemInfo& item);

// Text items, labels, sequences and notes in a link style, hotspots and pictures in links.
// textStyleNo is ItemTextStyleNo of the item.
bool IsJumpItem(const TDVStyle& style, const TCustomDVItemInfo& item, int textStyleNo);

}  // namespace pennaro
