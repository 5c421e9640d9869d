#pragma once
// The numbering part of a .docx (numbering.xml): abstract numberings and the numberings that use
// them, written as the RTF list table (one list per abstract numbering) and list override table
// (one override per numbering, its start overrides as level overrides).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "readers/docx/DocxProperties.h"

namespace pennaro {

class TDocxNumbering {
 public:
  static constexpr int kLevels = 9;
  struct TLevel {
    std::int32_t Start = 1;
    int Format = 0;  // the RTF \levelnfc number
    std::string Text = "%1.";
    int Align = 0;
    TDocxParaProps Para;  // indents
  };
  struct TAbstract {
    std::array<TLevel, kLevels> Levels;
  };
  struct TNum {
    std::int32_t Abstract = -1;
    std::array<std::int32_t, kLevels> StartOverride{};  // 0: none; else start + 1
  };

  // Reads numbering.xml; false with error set for XML it cannot read (what was read stays).
  bool Read(std::string_view xml, std::string& error);

  // Whether numId names a numbering with levels; the level's indents go into para.
  bool Has(std::int32_t numId) const;
  void LevelIndents(std::int32_t numId, std::int32_t level, TDocxParaProps& para) const;

  // {\*\listtable ...}{\*\listoverridetable ...}, empty without numberings.
  std::string RtfTables() const;

  std::map<std::int32_t, TAbstract> Abstracts;
  std::map<std::int32_t, TNum> Nums;
};

}  // namespace pennaro
