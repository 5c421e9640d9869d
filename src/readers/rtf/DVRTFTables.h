#pragma once
// The document tables an RTF file declares: fonts, colours and the style sheet. The reader fills
// them; handlers read them while events fire and after the parse.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Colors.h"
#include "readers/rtf/DVRTFFirstIndex.h"
#include "readers/rtf/DVRTFState.h"

namespace pennaro {

struct TDVRTFFont {
  std::int32_t Num = 0;  // the \f number
  std::string FaceName;
  std::uint8_t FamilyKind = 0;   // 0..7 as \fnil .. \fbidi
  std::uint8_t CharsetCode = 1;  // \fcharset; 1 (default character set) when not given
  std::uint32_t CodePage = 0;    // \cpg; 0 when not given (the character set's then)
};

// Fonts in the order read; addressed by index (FontNo), not by number.
class TDVRTFFontList {
 public:
  std::size_t Count() const { return fonts_.size(); }
  bool Empty() const { return fonts_.empty(); }
  const TDVRTFFont& operator[](std::size_t i) const { return fonts_[i]; }
  TDVRTFFont& operator[](std::size_t i) { return fonts_[i]; }
  // The last font; throws std::out_of_range when there is none.
  TDVRTFFont& Last();
  TDVRTFFont& Add(std::int32_t num);
  void Clear() {
    fonts_.clear();
    index_.Clear();
  }
  // Index of the first font numbered num, else -1.
  int IndexOfNum(std::int32_t num) const;  // constant time: a file may have thousands of fonts
  // Index of font number num; else of the font numbered defFontNum; else 0.
  int Lookup(std::int32_t num, std::int32_t defFontNum) const;
  // Drops the charset suffix (" Greek", " Tur", " Baltic", " Cyr", " CE") of fonts whose charset
  // is the matching one.
  void StripCharsetSuffixes();

 private:
  std::vector<TDVRTFFont> fonts_;
  mutable TDVRTFFirstIndex index_;
};

// Colours in table order; entry 0 is normally the automatic colour (clWindowText).
using TDVRTFColorList = std::vector<TColor>;

struct TDVRTFStyleSheetEntry {
  TDVRTFParaProperties ParaProps;
  TDVRTFCharProperties CharProps;
  bool Additive = false;
  bool StyleHidden = false;
  std::int32_t StyleNum = 0;
  std::uint8_t StyleKind = 1;  // 0 character, 1 paragraph, 2 section
  std::int32_t OutlineLevel = -1;  // \outlinelevelN of the style (0 the top level), -1 none
  const TDVRTFStyleSheetEntry* BasedOn = nullptr;
  const TDVRTFStyleSheetEntry* NextStyle = this;
  std::string StyleName;

  TDVRTFStyleSheetEntry() = default;
  TDVRTFStyleSheetEntry(const TDVRTFStyleSheetEntry&) = delete;
  TDVRTFStyleSheetEntry& operator=(const TDVRTFStyleSheetEntry&) = delete;
};

class TDVRTFStyleSheet {
 public:
  std::size_t Count() const { return entries_.size(); }
  const TDVRTFStyleSheetEntry& operator[](std::size_t i) const { return *entries_[i]; }
  // The last entry; throws std::out_of_range when there is none.
  TDVRTFStyleSheetEntry& Last();
  TDVRTFStyleSheetEntry& Add();
  void Clear() {
    entries_.clear();
    index_.Clear();
  }
  // The first entry whose StyleNum is num, or nullptr. Only the last entry's number may still
  // change.
  const TDVRTFStyleSheetEntry* FindByNum(std::int32_t num) const;

 private:
  std::vector<std::unique_ptr<TDVRTFStyleSheetEntry>> entries_;
  mutable TDVRTFFirstIndex index_;
};

}  // namespace pennaro
