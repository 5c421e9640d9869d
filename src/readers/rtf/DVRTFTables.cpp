/*
 * Appends fonts and style entries in reading order and finds them by document number through an
 * index that is given the current count and a number getter. Add returns a blank entry to fill in.
 * Suffix stripping reads CharsetCode and FaceName, so both must be set first.
 */
#include "readers/rtf/DVRTFTables.h"

#include <stdexcept>
#include <string_view>

namespace pennaro {
namespace {

// word must be lower case, as only the letters of name are folded.
bool EndsWithSuffixIgnoringCase(const std::string& name, std::string_view word) {
  // " word" at the end, and the name longer than the word.
  if (name.size() <= word.size() || name.size() < word.size() + 1) return false;
  const std::size_t start = name.size() - word.size();
  if (name[start - 1] != ' ') return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = name[start + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace

TDVRTFFont& TDVRTFFontList::Last() {
  if (fonts_.empty()) throw std::out_of_range("List index out of bounds (font table is empty)");
  return fonts_.back();
}

// The reference holds only until the next Add or Clear, as growth may move the fonts.
TDVRTFFont& TDVRTFFontList::Add(std::int32_t num) {
  fonts_.emplace_back();
  fonts_.back().Num = num;
  return fonts_.back();
}

int TDVRTFFontList::IndexOfNum(std::int32_t num) const {
  return index_.Find(num, fonts_.size(), [this](std::size_t i) { return fonts_[i].Num; });
}

int TDVRTFFontList::Lookup(std::int32_t num, std::int32_t defFontNum) const {
  int i = IndexOfNum(num);
  if (i < 0) i = IndexOfNum(defFontNum);
  // An empty table gives 0 too, so check the result against Count().
  return i < 0 ? 0 : i;
}

void TDVRTFFontList::StripCharsetSuffixes() {
  for (auto& font : fonts_) {
    std::string_view word;
    switch (font.CharsetCode) {
      case 161: word = "greek"; break;
      case 162: word = "tur"; break;
      case 186: word = "baltic"; break;
      case 204: word = "cyr"; break;
      case 238: word = "ce"; break;
      default: continue;
    }
    // "Arial CE" with charset 238: start is 6, name[5] is the space, and 8 - 2 - 1 leaves "Arial".
    if (EndsWithSuffixIgnoringCase(font.FaceName, word))
      font.FaceName.resize(font.FaceName.size() - word.size() - 1);
  }
}

TDVRTFStyleSheetEntry& TDVRTFStyleSheet::Last() {
  if (entries_.empty()) throw std::out_of_range("List index out of bounds (style sheet is empty)");
  return *entries_.back();
}

TDVRTFStyleSheetEntry& TDVRTFStyleSheet::Add() {
  // One heap block per entry: growth moves only the pointers, so BasedOn and NextStyle stay valid
  // until Clear.
  entries_.push_back(std::make_unique<TDVRTFStyleSheetEntry>());
  return *entries_.back();
}

const TDVRTFStyleSheetEntry* TDVRTFStyleSheet::FindByNum(std::int32_t num) const {
  const std::int32_t i = index_.Find(num, entries_.size(), [this](std::size_t k) { return entries_[k]->StyleNum; });
  return i < 0 ? nullptr : entries_[static_cast<std::size_t>(i)].get();
}

}  // namespace pennaro
