#pragma once
// The list structure of a body: whether a marker's paragraph is a list item (and how it is
// numbered), and the nested <ol>/<ul> start and end tags between list items. A marker whose list
// style has no level for it is no list item, and its paragraph is written as a plain div.
#include <optional>
#include <string>

namespace pennaro {

class TDVStyle;
class TDVListLevel;
class TDVMarkerItemInfo;
class THTMLOutput;
class THTMLSaveContext;

struct THTMLListItem {
  bool Numbered = false;  // the level counts (decimal, alphabetic, roman, image-list counters)
  int ItemNumber = 1;     // the marker's number in its list
};

// The list item a marker opens; none when the marker belongs to no list level.
std::optional<THTMLListItem> ListItemOfMarker(const TDVStyle& style, const TDVMarkerItemInfo& marker);

// " type="a"" and the like for alphabetic and roman levels; empty for every other type.
std::string ListTypeAttribute(const TDVListLevel& level);
// "<ol type=...>" for a numbered level, "<ul>" otherwise.
std::string ListOpenTag(const TDVListLevel& level);
// "</ol>" for a numbered level, "</ul>" otherwise.
std::string ListCloseTag(const TDVListLevel& level);

// Closes the levels from `from` down to just above `to` and opens those above `from` up to `to`,
// all of the list style of marker (a number beyond its last level meaning the last level), then
// ends the line when the two differ. to = -1 closes every level. Levels past 31 count as 31.
void ChangeListLevel(THTMLOutput& out, const TDVStyle& style, const TDVMarkerItemInfo& marker, int from, int to);

// Writes the list end and start tags that lead from the list item open before (previous, or none)
// to the list and level of marker.
void OpenListsFor(THTMLSaveContext& context, const TDVMarkerItemInfo& marker,
                  const TDVMarkerItemInfo* previous);

// Closes every level of the list that openItem's list item is in.
void CloseAllLists(THTMLSaveContext& context, const TDVMarkerItemInfo& openItem);

}  // namespace pennaro
