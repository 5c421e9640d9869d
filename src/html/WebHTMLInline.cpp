#include "html/WebHTMLInline.h"

#include "document/DVFontInfo.h"
#include "document/DVStyle.h"
#include "html/HTMLOutput.h"
#include "html/HTMLPictures.h"
#include "html/HTMLText.h"
#include "platform/CodePages.h"

namespace pennaro {

namespace {

// The automatic text colour and black are the site's text colour.
bool IsDefaultTextColor(TColor color) {
  return color == clWindowText || color == clNone || ColorToRGB(color) == clBlack;
}

// The blue of links (#0000ff, and #0563c1 of a common word processor's link style): text in it
// would read as a link that is not there, so it takes the site's text colour.
bool IsLinkColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return rgb == 0xFF0000 || rgb == 0xC16305;
}

// A highlight worth keeping: not none, not the page's white.
bool IsHighlight(TColor color) { return color != clNone && ColorToRGB(color) != clWhite; }

// A font name as a CSS string: only letters, digits, spaces, "-" and "_" (nothing that could end
// the string or the declaration), then escaped for the attribute.
std::string CssFontName(const std::string& utf8Name) {
  std::string safe;
  for (char c : utf8Name) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' || u == '-' ||
        u == '_' || u >= 0x80)
      safe.push_back(c);
  }
  return EscapeHTMLAttribute(safe);
}

}  // namespace

TWebStyleTags TWebStyleTagCache::Make(int textStyleNo) const {
  const TFontInfo& f = style_.TextStyles[textStyleNo];
  const TFontInfo& base = style_.TextStyles[0];
  TWebStyleTags result;
  for (const bool inLink : {false, true}) {
    TWebTags& tags = inLink ? result.InLink : result.Plain;
    std::string css;
    if (formatting_ != TWebFormatting::Structure) {
      if (!inLink && !IsDefaultTextColor(f.Color) && !IsLinkColor(f.Color)) css += "color:" + HTMLColor(f.Color, false) + ";";
      if (IsHighlight(f.BackColor)) css += "background-color:" + HTMLColor(f.BackColor, false) + ";";
    }
    if (formatting_ == TWebFormatting::All) {
      if (!SameTextIgnoringCase(f.FontName, base.FontName)) {
        const std::string name = CssFontName(AnsiToUtf8(f.FontName, style_.GetStyleCodePage(textStyleNo)));
        if (!name.empty()) css += "font-family:'" + name + "';";
      }
      if (f.Size != base.Size && f.Size > 0 && f.Size < 1000) css += "font-size:" + std::to_string(f.Size) + "pt;";
    }
    if (!css.empty()) {
      css.pop_back();  // the last ";"
      tags.push_back({"<span style=\"" + css + "\">", "</span>"});
    }
    if (f.Style.Contains(TFontStyle::fsBold)) tags.push_back({"<strong>", "</strong>"});
    if (f.Style.Contains(TFontStyle::fsItalic)) tags.push_back({"<em>", "</em>"});
    if (!inLink && f.Style.Contains(TFontStyle::fsUnderline)) tags.push_back({"<u>", "</u>"});
    if (f.Style.Contains(TFontStyle::fsStrikeOut)) tags.push_back({"<s>", "</s>"});
    const bool sub = f.SubSuperScriptType == TDVSubSuperScriptType::dvsssSubscript ||
                     (f.SubSuperScriptType == TDVSubSuperScriptType::dvsssNormal && f.VShift < 0);
    const bool sup = f.SubSuperScriptType == TDVSubSuperScriptType::dvsssSuperScript ||
                     (f.SubSuperScriptType == TDVSubSuperScriptType::dvsssNormal && f.VShift > 0);
    if (sub) tags.push_back({"<sub>", "</sub>"});
    if (sup) tags.push_back({"<sup>", "</sup>"});
  }
  return result;
}

const TWebStyleTags& TWebStyleTagCache::Of(int textStyleNo) {
  if (!style_.TextStyles.IsValidIndex(textStyleNo)) {
    // Every bad number reads the one substitute style.
    if (substitute_.Plain.empty() && substitute_.InLink.empty()) substitute_ = Make(textStyleNo);
    return substitute_;
  }
  const auto at = static_cast<std::size_t>(textStyleNo);
  if (at >= tags_.size()) tags_.resize(at + 1);
  if (!tags_[at]) tags_[at] = std::make_unique<TWebStyleTags>(Make(textStyleNo));
  return *tags_[at];
}

void TWebInlineStack::CloseFormatting() {
  if (!open_) return;
  for (auto tag = open_->rbegin(); tag != open_->rend(); ++tag) out_.WriteStr(tag->Close);
  open_ = nullptr;
}

void TWebInlineStack::CloseAll() {
  CloseFormatting();
  if (!link_.empty()) {
    out_.WriteStr("</a>");
    link_.clear();
  }
}

void TWebInlineStack::Set(std::string_view link, const TWebTags& tags) {
  if (link == link_ && open_ == &tags) return;  // the usual case: the same run goes on
  if (link != link_) {
    CloseAll();
    if (!link.empty()) {
      out_.WriteStr(link);
      link_ = link;
    }
  } else {
    CloseFormatting();
  }
  for (const TWebTag& tag : tags) out_.WriteStr(tag.Open);
  open_ = &tags;
}

}  // namespace pennaro
