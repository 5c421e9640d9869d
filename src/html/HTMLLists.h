#pragma once
// What the document writer needs of list markers: whether a marker's paragraph is a list item
// (and how it is numbered), and the list start and end tags between list items. The levels and
// numbering belong to list styles; a marker whose list style has no level for it is no list item,
// and its paragraph is written as a plain div.
#include <optional>

namespace pennaro {

class TDVStyle;
class TDVMarkerItemInfo;
class THTMLSaveContext;

struct THTMLListItem {
  bool Numbered = false;  // the level counts (decimal, alphabetic, roman, image-list counters)
  int ItemNumber = 1;     // the marker's number in its list
};

// The list item a marker opens; none when the marker belongs to no list level.
std::optional<THTMLListItem> ListItemOfMarker(const TDVStyle& style, const TDVMarkerItemInfo& marker);

// Writes the list end and start tags that lead from the list item open before (previous, or none)
// to the list and level of marker.
void OpenListsFor(THTMLSaveContext& context, const TDVMarkerItemInfo& marker,
                  const TDVMarkerItemInfo* previous);

// Closes every level of the list that openItem's list item is in.
void CloseAllLists(THTMLSaveContext& context, const TDVMarkerItemInfo& openItem);

}  // namespace pennaro
