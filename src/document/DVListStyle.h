#pragma once
// List styles of the style sheet: the nesting levels of a bulleted or numbered list, each with its
// numbering type, start value, indents, marker font and text template.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "document/DVStyleEntry.h"
#include "document/EnumSet.h"
#include "platform/Colors.h"
#include "platform/Graphics.h"

namespace pennaro {

// Kind of marker and of numbering of a level; the values are the stored numbers.
enum class TDVListType : std::uint8_t {
  dvlstBullet = 0,
  dvlstPicture = 1,
  dvlstImageList = 2,
  dvlstDecimal = 3,
  dvlstLowerAlpha = 4,
  dvlstUpperAlpha = 5,
  dvlstLowerRoman = 6,
  dvlstUpperRoman = 7,
  dvlstImageListCounter = 8,
  dvlstUnicodeBullet = 9
};

// Numbering switches; as a set their values are 1, 2 and 4. Only dvloLevelReset changes numbers.
enum class TDVListLevelOption : std::uint8_t { dvloContinuous, dvloLevelReset, dvloLegalStyleNumbering };
using TDVListLevelOptions = EnumSet<TDVListLevelOption>;

enum class TDVMarkerAlignment : std::uint8_t { dvmaLeft, dvmaRight, dvmaCenter };

// Font of a level's marker text; style bits as in TFontInfo::Style (fsBold = bit 0, ...).
struct TDVMarkerFont {
  std::string Name = "Arial";
  int Size = 10;  // points
  std::uint8_t Charset = 1;  // DEFAULT_CHARSET
  std::uint8_t Style = 0;
  TColor Color = clWindowText;

  bool operator==(const TDVMarkerFont&) const = default;
};

// Images for picture markers; shared by the levels that use it, never changed through them.
struct TDVImageList {
  std::vector<std::shared_ptr<const TGraphic>> Images;
};

class TDVListLevel {
 public:
  TDVListLevel() = default;
  TDVListLevel(const TDVListLevel& source);  // deep copy: picture and marker font
  TDVListLevel& operator=(const TDVListLevel& source);
  TDVListLevel(TDVListLevel&&) noexcept = default;
  TDVListLevel& operator=(TDVListLevel&&) noexcept = default;

  TDVListType ListType = TDVListType::dvlstBullet;
  int StartFrom = 1;
  std::shared_ptr<const TDVImageList> ImageList;
  int ImageIndex = 0;
  std::string FormatString = "\xB7";
  std::u16string FormatStringW;  // template for dvlstUnicodeBullet
  int LeftIndent = 0;            // pixels
  int FirstIndent = 10;
  int MarkerIndent = 0;
  TDVMarkerAlignment MarkerAlignment = TDVMarkerAlignment::dvmaLeft;
  std::unique_ptr<TGraphic> Picture;  // for dvlstPicture
  TDVListLevelOptions Options{TDVListLevelOption::dvloContinuous, TDVListLevelOption::dvloLevelReset};

  // The marker font is made on first use; until then the level reads as having the default one.
  TDVMarkerFont& Font();
  const TDVMarkerFont& Font() const;
  bool HasFont() const { return font_ != nullptr; }

 private:
  std::unique_ptr<TDVMarkerFont> font_;
};

// Decimal, alphabetic, roman and image-list counter levels count; bullets and pictures do not.
bool IsNumberedLevel(const TDVListLevel& level);

// The levels of a list style, index 0 the outermost. Added levels keep their place in memory.
class TDVListLevelCollection {
 public:
  int Count() const { return static_cast<int>(levels_.size()); }
  TDVListLevel& operator[](int index) { return levels_.at(static_cast<std::size_t>(index)); }
  const TDVListLevel& operator[](int index) const { return levels_.at(static_cast<std::size_t>(index)); }
  TDVListLevel& Add() { return levels_.emplace_back(); }
  TDVListLevel& Add(const TDVListLevel& source) { return levels_.emplace_back(source); }
  void Clear() { levels_.clear(); }

 private:
  std::deque<TDVListLevel> levels_;
};

class TDVListInfo : public TCustomDVInfo {
 public:
  TDVListInfo() : TCustomDVInfo("List Style") {}

  TDVListLevelCollection Levels;
  bool OneLevelPreview = false;
  int ListId = 0;  // stored under "ListId" when list styles are saved
};

}  // namespace pennaro
