#pragma once
// List styles from RTF numbering: the level a list-table level or an old-style (\pn) marker
// asks for, the rules by which an existing list style matches it, and the indexes that find the
// first match, in index order, without scanning the style sheet.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/DVListStyle.h"
#include "document/DVStyle.h"
#include "readers/rtf/DVRTFLists.h"
#include "readers/rtf/DVRTFTables.h"

namespace pennaro {

// A level as an RTF list level describes it, with the second spelling its format may have in a
// matching style (the placeholder of level 0 written "%0:s").
struct TDVRTFWantedLevel {
  TDVListLevel Level;
  std::string AltFormat;
};

// The level of a new list style for an RTF list level (font from the font table, lengths in
// pixels at pixelsPerInch), bullets in Symbol and Wingdings turned into 8-bit bullets.
TDVRTFWantedLevel ListLevelFromRTF(const TDVRTFListLevel97& rtf, const TDVRTFFontList& fonts, int pixelsPerInch);

// Whether a style level matches the wanted level of an RTF list.
bool ListLevelMatches(const TDVListLevel& style, const TDVRTFWantedLevel& wanted);
// Whether a list style has at least the RTF list's levels, each matching.
bool ListStyleMatches(const TDVListInfo& style, const std::vector<TDVRTFWantedLevel>& wanted);

// An old-style marker's wanted first level. Not compared: StartFrom and Options.
TDVRTFWantedLevel OldStyleLevel(const TDVRTFMarkerProperties& marker, const std::string& fontName, int leftIndent,
                                int firstIndent, int markerIndent, int markerSpace);
bool OldStyleLevelMatches(const TDVListLevel& style, const TDVRTFWantedLevel& wanted);

// Finds, for each list of an RTF list table in turn, the first list style below a bound that
// matches it and that no earlier list took. The styles are indexed once by every prefix of their
// levels, so a list costs the length of its levels, not the number of styles.
class TDVRTFListMapIndex {
 public:
  // Indexes list styles 0 .. count - 1 of sheet.
  TDVRTFListMapIndex(const TDVStyle& sheet, int count);
  // The first untaken match, now taken; -1 when there is none.
  int Take(const std::vector<TDVRTFWantedLevel>& wanted);

 private:
  struct Node {
    std::vector<int> styles;  // ascending: the styles whose levels start with this node's path
    std::size_t cursor = 0;   // styles before it are all taken
  };
  int Child(int node, const std::string& levelKey, bool create);

  const TDVStyle& sheet_;
  std::vector<Node> nodes_;
  std::unordered_map<std::string, int> children_;  // parent node and level key -> node
  std::vector<bool> taken_;
  std::string key_;  // scratch
};

// Finds the first list style, in index order, whose first level matches an old-style marker.
// Follows the sheet as it grows; a style whose first level changed is indexed again by Changed.
class TDVRTFOldStyleIndex {
 public:
  int Find(const TDVStyle& sheet, const TDVRTFWantedLevel& wanted);
  void Changed(const TDVStyle& sheet, int styleNo);

 private:
  void Sync(const TDVStyle& sheet);
  void Put(const TDVStyle& sheet, int styleNo);

  const TDVStyle* sheet_ = nullptr;
  std::vector<std::string> keys_;  // per indexed style; empty for one without levels
  std::vector<bool> keyed_;
  std::unordered_map<std::string, std::vector<int>> buckets_;  // key -> styles, ascending
  std::string key_;  // scratch
};

}  // namespace pennaro
