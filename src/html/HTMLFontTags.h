#pragma once
// Font tags of a text style: font (size, color, face), b, i, u, s, sub and sup, either in full
// (the base font of a body) or relative to text style 0 (every other run).
#include <string>

namespace pennaro {

class TDVStyle;

enum class THTMLFontTagMode { Absolute, RelativeToBase };

// With utf8, the face name is converted from the style's code page to UTF-8.
std::string GetFontOpenTags(const TDVStyle& style, int textStyleNo, THTMLFontTagMode mode, bool utf8 = false);
std::string GetFontCloseTags(const TDVStyle& style, int textStyleNo, THTMLFontTagMode mode);

}  // namespace pennaro
