#include "html/HTMLLists.h"

#include <string>

#include "document/DVMarker.h"
#include "document/DVStyle.h"
#include "html/HTMLOutput.h"
#include "html/HTMLSaveContext.h"

namespace pennaro {

namespace {

struct ListLevelTags {
  std::string open;
  std::string close;
};

// The tags of level levelNo of list style listNo (the last level for a deeper number); none when
// the list style has no levels. List styles carry no levels yet.
std::optional<ListLevelTags> LevelTags(const TDVStyle& /*style*/, int /*listNo*/, int /*levelNo*/) {
  return std::nullopt;
}

// Closes the levels from `from` down to just above `to`, opens those above `from` up to `to`,
// then ends the line when the level changed.
void ChangeListLevel(THTMLSaveContext& context, const TDVMarkerItemInfo& marker, int from, int to) {
  for (int d = from; d > to; --d)
    if (auto tags = LevelTags(context.Style, marker.ListNo, d)) context.Out.WriteStr(tags->close);
  for (int e = from + 1; e <= to; ++e)
    if (auto tags = LevelTags(context.Style, marker.ListNo, e)) context.Out.WriteStr(tags->open);
  if (from != to) context.Out.WriteLine();
}

}  // namespace

std::optional<THTMLListItem> ListItemOfMarker(const TDVStyle& style, const TDVMarkerItemInfo& marker) {
  if (marker.ListNo < 0 || !LevelTags(style, marker.ListNo, marker.Level)) return std::nullopt;
  return THTMLListItem{};
}

void OpenListsFor(THTMLSaveContext& context, const TDVMarkerItemInfo& marker,
                  const TDVMarkerItemInfo* previous) {
  if (previous && previous->ListNo == marker.ListNo) {
    ChangeListLevel(context, *previous, previous->Level, marker.Level);
    return;
  }
  if (previous) ChangeListLevel(context, *previous, previous->Level, -1);
  ChangeListLevel(context, marker, -1, marker.Level);
}

void CloseAllLists(THTMLSaveContext& context, const TDVMarkerItemInfo& openItem) {
  ChangeListLevel(context, openItem, openItem.Level, -1);
}

}  // namespace pennaro
