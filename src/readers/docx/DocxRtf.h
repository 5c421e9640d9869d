#pragma once
// What the .docx reader writes for the RTF reader: text escaped for RTF (ASCII as is, the rest
// as \u escapes), and the font and colour tables the runs' control words point into.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "readers/docx/DocxProperties.h"

namespace pennaro {

// Appends UTF-8 text to RTF: tabs as \tab, other control characters dropped.
void AppendRtfText(std::string& rtf, std::string_view utf8);
// The same for text inside a field instruction or destination name (no \tab).
void AppendRtfPlain(std::string& rtf, std::string_view utf8);
// Appends " N" style numbers: a control word and its parameter.
void AppendRtfWord(std::string& rtf, std::string_view word, std::int64_t value);

class TDocxRtfTables {
 public:
  // defaultFont: font 0, the text's font where a run names none.
  explicit TDocxRtfTables(std::string defaultFont);
  int FontIndex(const std::string& name, bool symbol = false);
  // Index in the colour table (1 up; 0 is the automatic colour).
  int ColorIndex(std::int32_t rgb);
  // {\fonttbl ...}{\colortbl ...}
  std::string Header() const;

  // The control words of a run with these (resolved) properties, starting from plain text.
  // majorFont and minorFont are the theme's fonts.
  void AppendRunProps(std::string& rtf, const TDocxRunProps& props, const std::string& minorFont,
                      const std::string& majorFont);

 private:
  struct TFont {
    std::string name;
    bool symbol = false;
  };
  std::vector<TFont> fonts_;
  std::unordered_map<std::string, int> fontIndex_;
  std::vector<std::int32_t> colors_;
  std::unordered_map<std::int32_t, int> colorIndex_;
};

}  // namespace pennaro
