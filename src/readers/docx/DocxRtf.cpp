/*
 * Builds the pieces of RTF that the .docx reader puts together: escaped text, control words with
 * numbers, and the font and colour tables. Writing a run's properties registers its fonts and
 * colours on first use and returns to them by index afterwards. The header lists what has been
 * registered so far, so it has to be made after the runs have been written, even though it stands
 * before them in the RTF.
 */
#include "readers/docx/DocxRtf.h"

namespace pennaro {

namespace {

// Characters of a name that would end or break the table entry or group it stands in.
bool FitsName(char c) { return c != ';' && c != '{' && c != '}' && c != '\\' && static_cast<unsigned char>(c) >= ' '; }

void AppendUnicode(std::string& rtf, std::uint32_t code) {
  const auto one = [&rtf](std::uint32_t unit) {
    AppendRtfWord(rtf, "\\u", static_cast<std::int16_t>(static_cast<std::uint16_t>(unit)));
    rtf += '?';
  };
  if (code >= 0x10000) {
    code -= 0x10000;
    one(0xD800 + (code >> 10));
    one(0xDC00 + (code & 0x3FF));
  } else {
    one(code);
  }
}

void AppendText(std::string& rtf, std::string_view utf8, bool tabs) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      ++i;
      if (c == '\\' || c == '{' || c == '}') {
        rtf += '\\';
        rtf += static_cast<char>(c);
      } else if (c == '\t' && tabs) {
        // When tabs is false, a tab falls through to the next test and is dropped like other
        // control characters.
        rtf += "\\tab ";
      } else if (c >= ' ' && c != 0x7F) {
        rtf += static_cast<char>(c);
      }
      continue;
    }
    // The parser hands well-formed UTF-8 only; a stray byte is skipped all the same.
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size()) {
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte, 5, 4 or 3 of them. E2 82 AC starts as 2,
    // becomes 0x82 and ends as 0x20AC.
    std::uint32_t code = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    AppendUnicode(rtf, code);
  }
}

}  // namespace

// Adds no delimiter, so the caller must follow it with something that cannot extend the number,
// such as a backslash, a brace or a space.
void AppendRtfWord(std::string& rtf, std::string_view word, std::int64_t value) {
  rtf += word;
  rtf += std::to_string(value);
}

void AppendRtfText(std::string& rtf, std::string_view utf8) { AppendText(rtf, utf8, true); }
void AppendRtfPlain(std::string& rtf, std::string_view utf8) { AppendText(rtf, utf8, false); }

TDocxRtfTables::TDocxRtfTables(std::string defaultFont) {
  // Registered first so that it takes index 0, which FontIndex and AppendRunProps fall back to.
  FontIndex(defaultFont.empty() ? std::string("Times New Roman") : defaultFont);
}

int TDocxRtfTables::FontIndex(const std::string& name, bool symbol) {
  std::string key;
  for (const char c : name)
    if (FitsName(c)) key += c;
  if (key.empty()) return 0;
  // FitsName removes control characters, so this mark cannot occur in a name, and a symbol font
  // and a text font of the same name get separate entries.
  if (symbol) key.insert(0, 1, '\x01');
  const auto [it, added] = fontIndex_.emplace(key, static_cast<int>(fonts_.size()));
  if (added) fonts_.push_back({symbol ? key.substr(1) : key, symbol});
  return it->second;
}

int TDocxRtfTables::ColorIndex(std::int32_t rgb) {
  // One higher than the position in colors_, because the lone semicolon that Header writes after
  // \colortbl is entry 0.
  const auto [it, added] = colorIndex_.emplace(rgb, static_cast<int>(colors_.size()) + 1);
  if (added) colors_.push_back(rgb);
  return it->second;
}

std::string TDocxRtfTables::Header() const {
  std::string rtf = "{\\fonttbl";
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    AppendRtfWord(rtf, "{\\f", static_cast<std::int64_t>(i));
    rtf += fonts_[i].symbol ? "\\fnil\\fcharset2 " : "\\fnil\\fcharset0 ";
    AppendRtfPlain(rtf, fonts_[i].name);
    rtf += ";}";
  }
  rtf += "}{\\colortbl;";
  for (const std::int32_t rgb : colors_) {
    AppendRtfWord(rtf, "\\red", (rgb >> 16) & 0xFF);
    AppendRtfWord(rtf, "\\green", (rgb >> 8) & 0xFF);
    AppendRtfWord(rtf, "\\blue", rgb & 0xFF);
    rtf += ';';
  }
  rtf += "}\n";
  return rtf;
}

void TDocxRtfTables::AppendRunProps(std::string& rtf, const TDocxRunProps& p, const std::string& minorFont,
                                    const std::string& majorFont) {
  // The last branch yields the empty p.Font, so that every branch is an existing string and the
  // reference binds to no temporary.
  const std::string& font = !p.Font.empty() ? p.Font : p.FontTheme == 1 ? majorFont : p.FontTheme == 0 ? minorFont : p.Font;
  AppendRtfWord(rtf, "\\f", font.empty() ? 0 : FontIndex(font));
  // An unset size is negative and becomes 20 half-points, or 10 points.
  AppendRtfWord(rtf, "\\fs", p.HalfPoints > 0 ? p.HalfPoints : 20);
  // Off and unset both write nothing, which is right only because a run starts from plain text.
  if (p.Bold == 1) rtf += "\\b";
  if (p.Italic == 1) rtf += "\\i";
  if (p.Strike == 1) rtf += "\\strike";
  if (p.Caps == 1) rtf += "\\caps";
  if (p.Hidden == 1) rtf += "\\v";
  switch (p.Underline) {
    case 1: rtf += "\\ul"; break;
    case 2: rtf += "\\uldb"; break;
    case 3: rtf += "\\uld"; break;
    case 4: rtf += "\\uldash"; break;
    default: break;
  }
  if (p.VertAlign == 1) rtf += "\\super";
  if (p.VertAlign == 2) rtf += "\\sub";
  if (p.Color >= 0) AppendRtfWord(rtf, "\\cf", ColorIndex(p.Color));
  // Highlight hides shading; a highlight of -1 or unset lets the shading through.
  if (p.Highlight >= 0) AppendRtfWord(rtf, "\\highlight", ColorIndex(p.Highlight));
  else if (p.Shading >= 0) AppendRtfWord(rtf, "\\chcbpat", ColorIndex(p.Shading));
  // Ends the last control word, so that the run's text is not read as part of it.
  rtf += ' ';
}

}  // namespace pennaro
