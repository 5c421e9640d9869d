/*
 * Builds the opening and closing tag strings that surround text of one style, either complete or
 * as the difference from text style 0. Both functions work out the same differences independently,
 * so a condition changed in one must change in the other for the tags to pair up. Opening goes
 * font, character styles, script; closing runs in reverse to keep the nesting valid.
 */
#include "html/HTMLFontTags.h"

#include "document/DVStyle.h"
#include "html/HTMLText.h"
#include "platform/CodePages.h"

namespace pennaro {

namespace {

struct StyleTag {
  TFontStyle style;
  const char* open;
  const char* close;
};
// In opening order; closing runs backwards.
constexpr StyleTag kStyleTags[] = {
    {TFontStyle::fsBold, "<b>", "</b>"},
    {TFontStyle::fsItalic, "<i>", "</i>"},
    {TFontStyle::fsUnderline, "<u>", "</u>"},
    {TFontStyle::fsStrikeOut, "<s>", "</s>"},
};

// fsStrikeOut, fsUnderline, fsItalic, fsBold: close tags of the styles in set.
void AppendCloses(std::string& s, TFontStyles set) {
  for (int i = 3; i >= 0; --i)
    if (set.Contains(kStyleTags[i].style)) s += kStyleTags[i].close;
}
void AppendOpens(std::string& s, TFontStyles set) {
  for (const StyleTag& t : kStyleTags)
    if (set.Contains(t.style)) s += t.open;
}

// "sub", "sup" or nothing.
const char* ScriptTag(const TFontInfo& f) {
  switch (f.SubSuperScriptType) {
    case TDVSubSuperScriptType::dvsssSubscript: return "sub";
    case TDVSubSuperScriptType::dvsssSuperScript: return "sup";
    // Without an explicit script type the sign of VShift decides: negative gives sub, positive
    // sup, zero no tag.
    default: return f.VShift < 0 ? "sub" : f.VShift > 0 ? "sup" : nullptr;
  }
}

// Must test the same three properties as the attributes in GetFontOpenTags, or a font element
// would be left open or closed twice.
bool FontDiffers(const TFontInfo& f, const TFontInfo& base) {
  return f.Size != base.Size || f.Color != base.Color || !SameTextIgnoringCase(f.FontName, base.FontName);
}

}  // namespace

std::string GetFontOpenTags(const TDVStyle& style, int textStyleNo, THTMLFontTagMode mode, bool utf8) {
  const TFontInfo& f = style.TextStyles[textStyleNo];
  const TFontInfo& base = style.TextStyles[0];
  const bool absolute = mode == THTMLFontTagMode::Absolute;
  std::string s;

  std::string attributes;
  if (absolute || f.Size != base.Size) attributes += " size=" + std::to_string(HTMLFontSize(f.Size));
  if (absolute || f.Color != base.Color) attributes += " color=" + HTMLColor(f.Color, true);
  if (absolute || !SameTextIgnoringCase(f.FontName, base.FontName)) {
    attributes += " face=\"";
    // Conversion comes before escaping, so the escaping works on the bytes that are written out.
    attributes += EscapeHTMLAttribute(utf8 ? AnsiToUtf8(f.FontName, style.GetStyleCodePage(textStyleNo)) : f.FontName);
    attributes += '"';
  }
  if (!attributes.empty()) s += "<font" + attributes + ">";

  if (absolute) {
    AppendOpens(s, f.Style);
  } else {
    // A run may lack a style that the base has switched on. With a bold base and an italic run
    // this closes b and opens i; GetFontCloseTags then closes i and opens b again.
    AppendCloses(s, base.Style - f.Style);
    AppendOpens(s, f.Style - base.Style);
  }

  if (const char* script = ScriptTag(f)) s += std::string("<") + script + ">";
  return s;
}

std::string GetFontCloseTags(const TDVStyle& style, int textStyleNo, THTMLFontTagMode mode) {
  const TFontInfo& f = style.TextStyles[textStyleNo];
  const TFontInfo& base = style.TextStyles[0];
  const bool absolute = mode == THTMLFontTagMode::Absolute;
  std::string s;
  if (const char* script = ScriptTag(f)) s += std::string("</") + script + ">";
  if (absolute) {
    AppendCloses(s, f.Style);
  } else {
    AppendCloses(s, f.Style - base.Style);
    AppendOpens(s, base.Style - f.Style);
  }
  if (absolute || FontDiffers(f, base)) s += "</font>";
  return s;
}

}  // namespace pennaro
