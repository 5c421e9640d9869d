#pragma once
// Finds the first style, in index order, that matches a run or a paragraph, without scanning the
// style sheet: hash maps keyed on the compared properties give the lowest matching index. The
// index follows the sheet as it grows (styles added by any reader) and is rebuilt when the sheet
// changes otherwise; styles are not expected to change in place once added, and a hit that no
// longer matches makes it rebuild.
#include <string>
#include <unordered_map>
#include <vector>

#include "document/DVStyle.h"

namespace pennaro {

// A paragraph as the builder matches it: the converted values, and whether the paragraph sets its
// line spacing (LineSpacingMult not 0) with its percent.
struct TDVRTFParaQuery {
  TParaInfo Values;
  bool HasBorder = false;
  bool LineSpacingMult = true;
  int LineSpacingPercent = 100;
};

// The match rules themselves, one style at a time.
bool TextStyleMatches(const TFontInfo& style, const TFontInfo& run, bool jumpEither);
bool ParaStyleMatches(const TParaInfo& style, const TDVRTFParaQuery& paragraph, bool tabsCompared);

class TDVRTFStyleIndex {
 public:
  // Lowest index of a text style matching run (its Jump either way when jumpEither), -1 if none.
  int FindTextStyle(const TDVStyle& sheet, const TFontInfo& run, bool jumpEither);
  // Lowest index of a paragraph style matching paragraph, -1 if none.
  int FindParaStyle(const TDVStyle& sheet, const TDVRTFParaQuery& paragraph);

 private:
  void Sync(const TDVStyle& sheet);
  void Rebuild(const TDVStyle& sheet);
  int LookUpText(const TDVStyle& sheet, const TFontInfo& run, bool jump);
  int LookUpPara(const TDVStyle& sheet, const TDVRTFParaQuery& paragraph);

  const TDVStyle* sheet_ = nullptr;
  int textCount_ = 0;  // styles indexed so far
  int paraCount_ = 0;
  std::unordered_map<std::string, int> text_;                // key -> lowest index
  std::unordered_map<std::string, std::vector<int>> para_;  // key -> indexes, ascending
  std::string key_;  // scratch
};

}  // namespace pennaro
