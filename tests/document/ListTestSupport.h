#pragma once
// Shared pieces of the list tests: list styles made from a short description, list paragraphs
// (a marker and its text) appended to any document, and the numbers of a marker list.
#include <memory>
#include <string>
#include <vector>

#include "document/CustomDVData.h"
#include "document/DVListStyle.h"
#include "document/DVMarker.h"
#include "document/DVMarkerList.h"
#include "document/DVStyle.h"

namespace pennaro::testing {

// One level of a list style to make.
struct LevelSpec {
  TDVListType type = TDVListType::dvlstDecimal;
  bool reset = true;  // dvloLevelReset
  int startFrom = 1;
};

// Adds a list style with the given levels; returns its index.
inline int AddListStyle(TDVStyle& style, const std::vector<LevelSpec>& levels) {
  TDVListInfo& list = style.ListStyles.Add();
  for (const LevelSpec& wanted : levels) {
    TDVListLevel& level = list.Levels.Add();
    level.ListType = wanted.type;
    level.StartFrom = wanted.startFrom;
    level.Options.Set(TDVListLevelOption::dvloLevelReset, wanted.reset);
  }
  return style.ListStyles.Count() - 1;
}

// A list paragraph: a marker starting a paragraph, then its text.
inline TDVMarkerItemInfo& AddListItem(TCustomDVData& into, int listIndex, int levelIndex, const std::string& text = "x",
                                      int restartValue = 1, bool restart = false) {
  auto marker = std::make_unique<TDVMarkerItemInfo>(listIndex, levelIndex, restartValue, restart);
  marker->ParaNo = 0;
  TDVMarkerItemInfo& ref = *marker;
  into.AppendItem("", std::move(marker));
  into.AppendTextItem(text, 0, -1, 0, false);
  return ref;
}

// The numbers of a document's marker list, in list order; empty without a list.
inline std::vector<int> Numbers(const TCustomDVData& document) {
  std::vector<int> numbers;
  if (const TDVMarkerList* list = document.MarkerList())
    for (int i = 0; i < list->Count(); ++i) numbers.push_back((*list)[i].ItemNumber);
  return numbers;
}

// The numbers by the plain rule: look back from each marker, nearest first. Markers without a
// list keep the number they have.
inline std::vector<int> LookBackNumbers(const std::vector<const TDVMarkerItemInfo*>& markers, const TDVStyle& style) {
  std::vector<int> numbers(markers.size(), 0);
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const TDVMarkerItemInfo& m = *markers[i];
    if (m.ListIndex < 0) {
      numbers[i] = m.ItemNumber;
      continue;
    }
    if (m.RestartNumbering) {
      numbers[i] = m.RestartValue;
      continue;
    }
    const TDVListLevel* v = LevelOfMarker(m, &style);
    if (!v) continue;
    int n = v->StartFrom;
    for (std::size_t j = i; j-- > 0;) {
      const TDVMarkerItemInfo& p = *markers[j];
      if (p.ListIndex != m.ListIndex) continue;
      if (p.LevelIndex == m.LevelIndex) {
        n = numbers[j] + 1;
        break;
      }
      if (v->Options.Contains(TDVListLevelOption::dvloLevelReset) && p.LevelIndex < m.LevelIndex) {
        n = v->StartFrom;
        break;
      }
      if (p.LevelIndex > m.LevelIndex) n = v->StartFrom + 1;
    }
    numbers[i] = n;
  }
  return numbers;
}

}  // namespace pennaro::testing
