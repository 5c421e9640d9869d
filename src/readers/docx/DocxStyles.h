#pragma once
// The style part of a .docx (styles.xml) and the theme's fonts: each style's own formatting and
// the formatting a paragraph, run or table takes from its style with everything it is based on.
#include <string>
#include <string_view>
#include <unordered_map>

#include "readers/docx/DocxProperties.h"

namespace pennaro {

class TDocxStyles {
 public:
  // Reads styles.xml; false with error set for XML it cannot read (what was read stays).
  bool Read(std::string_view xml, std::string& error);
  // Takes the minor and major Latin fonts of theme1.xml.
  void ReadTheme(std::string_view xml);

  // docDefaults, then the paragraph style chain (the default paragraph style for an empty id).
  void ParagraphStyle(std::string_view styleId, TDocxParaProps& para, TDocxRunProps& run) const;
  // The character style chain over run.
  void CharacterStyle(std::string_view styleId, TDocxRunProps& run) const;
  // Whether a table of this style draws cell borders.
  bool TableStyleHasBorders(std::string_view styleId) const;

  const std::string& MinorFont() const { return minorFont_; }
  const std::string& MajorFont() const { return majorFont_; }
  // The font of text with no font of its own.
  std::string DefaultFont() const;

  struct TStyle {
    char Type = 'p';  // p, c, t (table) or n (numbering)
    std::string Name;
    std::string BasedOn;
    TDocxParaProps Para;
    TDocxRunProps Run;
    std::int8_t Borders = -1;
  };
  TStyle& Add(std::string id) { return styles_[std::move(id)]; }
  TDocxParaProps DefaultPara;
  TDocxRunProps DefaultRun;
  std::string DefaultParagraphStyle;

 private:
  const TStyle* Find(std::string_view id) const;

  std::unordered_map<std::string, TStyle> styles_;
  std::string minorFont_, majorFont_;
};

}  // namespace pennaro
