#pragma once
// What the HTML writer works out from the style sheet and keeps with it from save to save: the
// font tags and facts of each text style, the start tag of each paragraph style and the
// conversion facts of each code page. Every entry remembers the properties it was made from and
// is checked against the style once per save (paragraph tags at every use), so styles changed or
// added between saves are made again; nothing needs to be told of a change.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/DVFontInfo.h"
#include "document/DVParaInfo.h"
#include "document/DVStyle.h"
#include "html/HTMLOutput.h"
#include "html/HTMLText.h"

namespace pennaro {

// How 8-bit text of a code page goes into a UTF-8 file.
struct THTMLCodePageFacts {
  bool AsciiUnchanged = false;                // ASCII text converts to itself
  std::unique_ptr<THTMLByteForms> ByteForms;  // convert and escape in one pass; none: convert first
};

// What the writer needs of a text style.
struct THTMLTextStyleFacts {
  bool Excluded = false;  // raw RTF: nothing of it goes into the HTML
  bool HTMLCode = false;  // raw HTML: written unescaped
  bool Jump = false;
  CodePage TextCodePage = CP_ACP;
  const THTMLCodePageFacts* CodePageFacts = nullptr;
  THTMLTag Close;  // font close tags relative to text style 0
  // Font open tags relative to text style 0; with the UTF-8 option the face name is converted.
  const THTMLTag& Open(bool utf8) const { return open_[utf8]; }

 private:
  friend class THTMLStyleCache;
  THTMLTag open_[2];
};

class THTMLStyleCache final : public TDVStyleDerivedData {
 public:
  explicit THTMLStyleCache(const TDVStyle& style) : style_(style) {}

  // The cache kept with style, made on its first save.
  static THTMLStyleCache& Of(const TDVStyle& style);

  // Starts a save: entries are checked again at their first use, and all of them are made again
  // when text style 0 (which the others are relative to) or the default code page changed.
  void BeginSave();

  const THTMLTextStyleFacts& TextStyle(int textStyleNo) {
    // Most items find their style already checked in this save.
    const auto at = static_cast<std::size_t>(textStyleNo);
    if (style_.TextStyles.IsValidIndex(textStyleNo) && at < text_.size())
      if (const TextEntry* entry = text_[at].get(); entry && entry->checkedInSave == save_) return entry->facts;
    return CheckedTextStyle(textStyleNo);
  }
  // The font tags of text style 0 in full, opening and closing a body.
  const std::string& BodyOpenTags(bool utf8);
  const std::string& BodyCloseTags();
  const THTMLTag& ParagraphTag(int paraNo) {
    const auto at = static_cast<std::size_t>(paraNo);
    if (style_.ParaStyles.IsValidIndex(paraNo) && at < paragraphs_.size())
      if (const ParagraphEntry* entry = paragraphs_[at].get(); entry && entry->Matches(style_.ParaStyles[paraNo]))
        return entry->tag;
    return CheckedParagraphTag(paraNo);
  }
  const THTMLCodePageFacts& CodePageFacts(CodePage cp);

 private:
  // The text style properties the facts and tags are made from.
  struct TextKey {
    std::string FontName;
    int Size = 0;
    TColor Color = clNone;
    int VShift = 0;
    TFontStyles Style;
    TDVTextOptions Options;
    TDVSubSuperScriptType SubSuperScriptType = TDVSubSuperScriptType::dvsssNormal;
    std::uint8_t Charset = 0;
    bool Jump = false;

    static TextKey Of(const TFontInfo& f);
    bool Matches(const TFontInfo& f) const;
  };
  struct TextEntry {
    bool made = false;
    std::uint64_t checkedInSave = 0;
    TextKey key;
    THTMLTextStyleFacts facts;
  };
  struct ParagraphEntry {
    bool made = false;
    TDVAlignment alignment = TDVAlignment::dvaLeft;
    std::uint8_t biDiMode = 0;
    THTMLTag tag;
    bool Matches(const TParaInfo& para) const {
      return made && alignment == para.Alignment && biDiMode == para.BiDiMode;
    }
  };

  const THTMLTextStyleFacts& CheckedTextStyle(int textStyleNo);
  const THTMLTag& CheckedParagraphTag(int paraNo);
  void Make(TextEntry& entry, int textStyleNo);
  const THTMLTag& Tag(ParagraphEntry& entry, const TParaInfo& para);

  const TDVStyle& style_;
  std::uint64_t save_ = 0;
  TextKey base_;
  CodePage defCodePage_ = CP_ACP;
  bool baseMade_ = false;
  std::string bodyOpen_[2];
  std::string bodyClose_;
  // Entries keep their place while the tables grow: a nested body may add one while the item
  // around it still reads its own.
  std::vector<std::unique_ptr<TextEntry>> text_;
  TextEntry substituteText_;  // every bad number reads the one substitute style
  std::vector<std::unique_ptr<ParagraphEntry>> paragraphs_;
  ParagraphEntry substituteParagraph_;
  std::vector<std::pair<CodePage, std::unique_ptr<THTMLCodePageFacts>>> codePages_;
};

}  // namespace pennaro
