#pragma once
// Text-level pieces of the HTML writer: escaping of 8-bit and UTF-16 text, colours, font sizes
// and character set names.
#include <string>
#include <string_view>

#include "platform/Colors.h"

namespace pennaro {

// "&", ">" and "<" as entities; a run of n >= 2 spaces as n - 1 times "&nbsp;" and one space.
// Everything else (quotes, tabs, bytes 128-255) as it is. Linear in the length of the text.
std::string EscapeHTMLText(std::string_view text);
void AppendEscapedHTMLText(std::string& out, std::string_view text);

// UTF-16 code units to ASCII: markup characters and the spaces that would collapse as entities,
// everything above 127 as a numeric character reference (a surrogate pair as one). With htmlCode,
// units below 128 are written as they are. With utf8, characters above 127 of the Basic
// Multilingual Plane are written as UTF-8 instead (no-break spaces stay "&nbsp;"), characters
// beyond it stay references (3-byte utf8 columns cannot hold them) and a lone surrogate becomes
// U+FFFD (its UTF-8 form would be invalid).
std::string EscapeHTMLUnicodeText(std::u16string_view text, bool htmlCode = false, bool utf8 = false);
void AppendEscapedHTMLUnicodeText(std::string& out, std::u16string_view text, bool htmlCode, bool utf8 = false);

// "#rrggbb" in lower case, in double quotes when quoted; clWindowText is black, system colours
// are resolved, clNone gives an empty string.
std::string HTMLColor(TColor color, bool quoted);

// Point size to HTML font size 1-7.
int HTMLFontSize(int pointSize);

// The charset name of the meta line for a Windows character set; empty for 1 (default), 2 (symbol)
// and every number without a name.
std::string_view HTMLCharsetName(int charset);

}  // namespace pennaro
