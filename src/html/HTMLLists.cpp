#include "html/HTMLLists.h"

#include <algorithm>

#include "document/DVListStyle.h"
#include "document/DVMarker.h"
#include "document/DVStyle.h"
#include "html/HTMLOutput.h"
#include "html/HTMLSaveContext.h"

namespace pennaro {

std::optional<THTMLListItem> ListItemOfMarker(const TDVStyle& style, const TDVMarkerItemInfo& marker) {
  const TDVListLevel* level = LevelOfMarker(marker, &style);
  if (!level) return std::nullopt;
  return THTMLListItem{IsNumberedLevel(*level), marker.ItemNumber};
}

std::string ListTypeAttribute(const TDVListLevel& level) {
  switch (level.ListType) {
    case TDVListType::dvlstLowerAlpha: return " type=\"a\"";
    case TDVListType::dvlstUpperAlpha: return " type=\"A\"";
    case TDVListType::dvlstLowerRoman: return " type=\"i\"";
    case TDVListType::dvlstUpperRoman: return " type=\"I\"";
    default: return {};
  }
}

std::string ListOpenTag(const TDVListLevel& level) {
  // The style part after the type attribute is empty in this writing mode.
  return IsNumberedLevel(level) ? "<ol" + ListTypeAttribute(level) + ">" : std::string("<ul>");
}

std::string ListCloseTag(const TDVListLevel& level) { return IsNumberedLevel(level) ? "</ol>" : "</ul>"; }

namespace {

// Each level number opens an element of its own, and a file may name any level: deeper levels are
// written as this one, so that a few bytes of input cannot ask for gigabytes of tags. Lists have
// at most nine levels in the files this system reads.
constexpr int kDeepestWrittenLevel = 31;

}  // namespace

void ChangeListLevel(THTMLOutput& out, const TDVStyle& style, const TDVMarkerItemInfo& marker, int from, int to) {
  from = std::min(from, kDeepestWrittenLevel);
  to = std::min(to, kDeepestWrittenLevel);
  for (int d = from; d > to; --d)
    if (const TDVListLevel* level = ListLevelAt(&style, marker.ListIndex, d)) out.WriteStr(ListCloseTag(*level));
  for (int e = from + 1; e <= to; ++e)
    if (const TDVListLevel* level = ListLevelAt(&style, marker.ListIndex, e)) out.WriteStr(ListOpenTag(*level));
  if (from != to) out.WriteLine();
}

void OpenListsFor(THTMLSaveContext& context, const TDVMarkerItemInfo& marker,
                  const TDVMarkerItemInfo* previous) {
  if (previous && previous->ListIndex == marker.ListIndex) {
    ChangeListLevel(context.Out, context.Style, *previous, previous->LevelIndex, marker.LevelIndex);
    return;
  }
  if (previous) ChangeListLevel(context.Out, context.Style, *previous, previous->LevelIndex, -1);
  ChangeListLevel(context.Out, context.Style, marker, -1, marker.LevelIndex);
}

void CloseAllLists(THTMLSaveContext& context, const TDVMarkerItemInfo& openItem) {
  ChangeListLevel(context.Out, context.Style, openItem, openItem.LevelIndex, -1);
}

}  // namespace pennaro
