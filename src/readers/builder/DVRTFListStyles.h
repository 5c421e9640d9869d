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
// matches it and that no earlier list of the same map took. The styles are indexed once by every
// prefix of their levels, so a list costs the length of its levels, not the number of styles; the
// index lives from load to load and takes in the styles added since the last map.
class TDVRTFListMapIndex {
 public:
  // Starts the list map of a load: list styles 0 .. count - 1 of sheet are the candidates, none
  // of them taken.
  void BeginMap(const TDVStyle& sheet, int count);
  // The first untaken match, now taken; -1 when there is none.
  int Take(const std::vector<TDVRTFWantedLevel>& wanted);

 private:
  struct Node {
    std::vector<int> styles;  // ascending: the styles whose levels start with this node's path
    std::size_t cursor = 0;   // styles before it are all taken in this map
    unsigned map = 0;         // the map the cursor belongs to
  };
  void Clear();
  void Index(int styleNo);
  int Child(int node, const std::string& levelKey, bool create);

  const TDVStyle* sheet_ = nullptr;
  int indexed_ = 0;
  unsigned map_ = 0;  // counts the maps begun
  std::vector<Node> nodes_;
  std::unordered_map<std::string, int> children_;  // parent node and level key -> node
  std::vector<unsigned> takenIn_;  // per style: the map that took it, 0 for none
  std::string key_;  // scratch
};

// Finds the first list style, in index order, whose first level matches an old-style marker.
// Follows the sheet as it grows; a style whose first level changed is indexed again by Changed.
// Lives from load to load; every hit is checked against the style as it is.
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

// The list style indexes of a builder's settings, kept from load to load as the list styles are.
struct TDVRTFListIndexes {
  TDVRTFListMapIndex ListMap;
  TDVRTFOldStyleIndex OldStyles;
};

}  // namespace pennaro
