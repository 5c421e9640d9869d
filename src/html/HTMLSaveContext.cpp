#include "html/HTMLSaveContext.h"

namespace pennaro {

bool THTMLSaveContext::AsciiUnchanged(CodePage cp) {
  for (const auto& [page, unchanged] : asciiUnchanged_)
    if (page == cp) return unchanged;
  // Not every code page keeps ASCII as it is (symbol fonts, some East Asian ones): ask once.
  std::string ascii(128, '\0');
  for (int i = 0; i < 128; ++i) ascii[i] = static_cast<char>(i);
  const bool unchanged = AnsiToUtf8(ascii, cp) == ascii;
  asciiUnchanged_.emplace_back(cp, unchanged);
  return unchanged;
}

std::string_view THTMLSaveContext::DocumentText(std::string_view text, CodePage cp, std::string& scratch) {
  if (!UTF8() || text.empty()) return text;
  if (IsAscii(text) && AsciiUnchanged(cp)) return text;
  scratch.clear();  // keeps its capacity: most items with a non-ASCII byte need no allocation
  AppendAnsiToUtf8(scratch, text, cp);
  return scratch;
}

}  // namespace pennaro
