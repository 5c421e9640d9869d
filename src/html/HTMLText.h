#pragma once
// Text-level pieces of the HTML writer: escaping of 8-bit and UTF-16 text, colours, font sizes
// and character set names.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/CodePages.h"
#include "platform/Colors.h"

namespace pennaro {

class THTMLOutput;

// The UTF-8 of each byte above 127 of a code page that converts byte by byte and keeps ASCII as
// it is, so that 8-bit text is converted and escaped in one pass.
class THTMLByteForms {
 public:
  struct Form {
    char bytes[3];
    std::uint8_t length;
  };
  // None when cp converts otherwise, changes an ASCII byte, or gives a byte a form with a markup
  // character or a space in it (escaping after the conversion would then read that form).
  static std::unique_ptr<THTMLByteForms> Make(CodePage cp);
  const Form& High(unsigned char byte) const { return high_[byte - 128]; }

 private:
  std::array<Form, 128> high_{};
};

// "&", ">" and "<" as entities; a run of n >= 2 spaces as n - 1 times "&nbsp;" and one space.
// Everything else (quotes, tabs, bytes 128-255) as it is. Linear in the length of the text.
std::string EscapeHTMLText(std::string_view text);
void AppendEscapedHTMLText(std::string& out, std::string_view text);
// The same with every byte above 127 written as its UTF-8 form (no forms: as it is), which is
// the escaping of the text converted to UTF-8.
void AppendEscapedHTMLText(std::string& out, std::string_view text, const THTMLByteForms* forms);
void WriteEscapedHTMLText(THTMLOutput& out, std::string_view text, const THTMLByteForms* forms = nullptr);
// The same written at o, which has room for EscapedHTMLTextRoom(text.size()) bytes; returns the end.
constexpr std::size_t EscapedHTMLTextRoom(std::size_t n) { return 6 * n + 16; }
char* EscapeHTMLTextInto(char* o, std::string_view text, const THTMLByteForms* forms);

// The value of any attribute written in double quotes: "&", "<", ">" and the double quote as
// entities, everything else as it is.
std::string EscapeHTMLAttribute(std::string_view text);
// `title="` + the text escaped as an attribute + `"` (a hint or screen tip); empty for no text.
std::string HTMLTitleAttribute(std::string_view text);

// UTF-16 code units to ASCII: markup characters and the spaces that would collapse as entities,
// everything above 127 as a numeric character reference (a surrogate pair as one). With htmlCode,
// units below 128 are written as they are. With utf8, characters above 127 of the Basic
// Multilingual Plane are written as UTF-8 instead (no-break spaces stay "&nbsp;"), characters
// beyond it stay references (3-byte utf8 columns cannot hold them) and a lone surrogate becomes
// U+FFFD (its UTF-8 form would be invalid).
std::string EscapeHTMLUnicodeText(std::u16string_view text, bool htmlCode = false, bool utf8 = false);
void AppendEscapedHTMLUnicodeText(std::string& out, std::u16string_view text, bool htmlCode, bool utf8 = false);
// The same from the document's form of Unicode text (two bytes a unit, little-endian).
void WriteEscapedHTMLUnicodeText(THTMLOutput& out, std::string_view packedUtf16LE, bool htmlCode, bool utf8);

// "#rrggbb" in lower case, in double quotes when quoted; clWindowText is black, system colours
// are resolved, clNone gives an empty string.
std::string HTMLColor(TColor color, bool quoted);

// Point size to HTML font size 1-7.
int HTMLFontSize(int pointSize);

// The charset name of the meta line for a Windows character set; empty for 1 (default), 2 (symbol)
// and every number without a name.
std::string_view HTMLCharsetName(int charset);

}  // namespace pennaro
