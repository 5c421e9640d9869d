/*
 * Builds style records from styles.xml and answers which formatting a style id stands for. Read
 * streams the XML through one handler that fills the style map and the document defaults;
 * ReadTheme uses a second handler for the two theme fonts. The queries follow BasedOn ids through
 * the map only when asked, so a style may be declared before its base, but reading has to come
 * first.
 */
#include "readers/docx/DocxStyles.h"

#include <vector>

namespace pennaro {

namespace {

// Base chains longer than this are taken as a loop.
constexpr int kMaxChain = 32;

// A heading level from a style name "heading N" in any letter case: N - 1, else -1.
int HeadingLevelOfName(std::string_view name) {
  constexpr std::string_view kHeading = "heading ";
  // Exactly one character may follow the prefix: "Heading 3" gives 2, while "heading 10" is one
  // character too long and gives -1.
  if (name.size() != kHeading.size() + 1) return -1;
  for (std::size_t i = 0; i < kHeading.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kHeading[i]) return -1;
  }
  const char digit = name.back();
  return digit >= '1' && digit <= '9' ? digit - '1' : -1;
}

class TStylesHandler : public TDocxXmlHandler {
 public:
  explicit TStylesHandler(TDocxStyles& styles) : styles_(styles) {}

  void StartElement(std::string_view name, const TDocxAttributes& a) override {
    ++depth_;
    if (skipAt_) return;
    // These subtrees hold formatting that is not the style's own, such as that of the paragraph
    // mark (w:rPr inside w:pPr). Without the skip their properties would land in the style's Run
    // and Para.
    if ((name == "w:rPr" && inPara_) || name == "w:tblStylePr" || name == "w:rPrChange" || name == "w:pPrChange" || name == "w:latentStyles") {
      skipAt_ = depth_;
      return;
    }
    if (name == "w:style") {
      const std::string_view type = DocxAttribute(a, "w:type");
      std::string id(DocxAttribute(a, "w:styleId").substr(0, 256));
      // A repeated id gets its existing record, which is then reset, so the last definition wins.
      // The pointer stays good while more styles are added, as unordered_map does not move its
      // elements.
      style_ = &styles_.Add(id);
      *style_ = TDocxStyles::TStyle();
      style_->Type = type == "character" ? 'c' : type == "table" ? 't' : type == "numbering" ? 'n' : 'p';
      const std::string_view isDefault = DocxAttribute(a, "w:default");
      if (style_->Type == 'p' && (isDefault == "1" || isDefault == "true" || isDefault == "on"))
        styles_.DefaultParagraphStyle = id;
      return;
    }
    if (name == "w:rPrDefault") inDefaults_ = true;
    if (name == "w:pPrDefault") inDefaults_ = true;
    if (name == "w:rPr") inRun_ = true;
    if (name == "w:pPr") inPara_ = true;
    if (name == "w:tblBorders") inBorders_ = true;
    TDocxRunProps* run = inDefaults_ ? &styles_.DefaultRun : style_ ? &style_->Run : nullptr;
    TDocxParaProps* para = inDefaults_ ? &styles_.DefaultPara : style_ ? &style_->Para : nullptr;
    if (inRun_ && run) {
      ReadRunProperty(name, a, *run);
    } else if (inPara_ && para) {
      ReadParaProperty(name, a, *para);
    } else if (inBorders_ && style_) {
      const std::string_view val = DocxAttribute(a, "w:val");
      // One visible edge settles it: top "nil" gives 0, then bottom "single" gives 1, and a later
      // "none" cannot undo that. With no edge listed Borders stays -1, which leaves the answer to
      // the base style.
      if (name != "w:tblBorders" && style_->Borders != 1) style_->Borders = val == "nil" || val == "none" ? 0 : 1;
    } else if (style_ && name == "w:name") {
      style_->Name.assign(DocxAttribute(a, "w:val").substr(0, 256));
      const int level = HeadingLevelOfName(style_->Name);
      if (level >= 0 && style_->Para.Outline < 0) style_->Para.Outline = static_cast<std::int8_t>(level);
    } else if (style_ && name == "w:basedOn") {
      style_->BasedOn.assign(DocxAttribute(a, "w:val").substr(0, 256));
    }
  }

  void EndElement(std::string_view name) override {
    if (skipAt_) {
      // Compares before lowering: with skipAt_ 3, a child closing at depth 4 only brings depth_ to
      // 3, and the skipped element's own end then clears the mark.
      if (depth_-- == skipAt_) skipAt_ = 0;
      return;
    }
    --depth_;
    if (name == "w:style") style_ = nullptr;
    if (name == "w:rPrDefault" || name == "w:pPrDefault") inDefaults_ = false;
    if (name == "w:rPr") inRun_ = false;
    if (name == "w:pPr") inPara_ = false;
    if (name == "w:tblBorders") inBorders_ = false;
  }

  void Characters(std::string_view) override {}

 private:
  TDocxStyles& styles_;
  TDocxStyles::TStyle* style_ = nullptr;
  int depth_ = 0;
  int skipAt_ = 0;
  bool inDefaults_ = false, inRun_ = false, inPara_ = false, inBorders_ = false;
};

// Takes a:latin only inside the major or minor font element, and only while that font is still
// empty, so the first typeface found stays.
class TThemeHandler : public TDocxXmlHandler {
 public:
  TThemeHandler(std::string& minor, std::string& major) : minor_(minor), major_(major) {}
  void StartElement(std::string_view name, const TDocxAttributes& a) override {
    if (name == "a:majorFont") target_ = &major_;
    else if (name == "a:minorFont") target_ = &minor_;
    else if (name == "a:latin" && target_ && target_->empty())
      target_->assign(DocxAttribute(a, "typeface").substr(0, 64));
  }
  void EndElement(std::string_view name) override {
    if (name == "a:majorFont" || name == "a:minorFont") target_ = nullptr;
  }
  void Characters(std::string_view) override {}

 private:
  std::string& minor_;
  std::string& major_;
  std::string* target_ = nullptr;
};

}  // namespace

bool TDocxStyles::Read(std::string_view xml, std::string& error) {
  TStylesHandler handler(*this);
  return ParseDocxXml(handler, xml, error, "styles: ");
}

void TDocxStyles::ReadTheme(std::string_view xml) {
  TThemeHandler handler(minorFont_, majorFont_);
  std::string error;
  ParseDocxXml(handler, xml, error);  // a damaged theme leaves the fonts it gave
}

const TDocxStyles::TStyle* TDocxStyles::Find(std::string_view id) const {
  const auto it = styles_.find(std::string(id));
  return it == styles_.end() ? nullptr : &it->second;
}

void TDocxStyles::ParagraphStyle(std::string_view styleId, TDocxParaProps& para, TDocxRunProps& run) const {
  para.Apply(DefaultPara);
  run.Apply(DefaultRun);
  std::vector<const TStyle*> chain;
  const TStyle* style = Find(styleId.empty() ? std::string_view(DefaultParagraphStyle) : styleId);
  // An id the map does not hold falls back to the default paragraph style, whereas CharacterStyle
  // leaves run as it is.
  if (!style && !styleId.empty()) style = Find(DefaultParagraphStyle);
  while (style && chain.size() < kMaxChain) {
    chain.push_back(style);
    style = style->BasedOn.empty() ? nullptr : Find(style->BasedOn);
  }
  // The chain was gathered from the style up to its root, so it is applied backwards: for a style
  // based on Normal, Normal goes first and the style itself last.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    para.Apply((*it)->Para);
    run.Apply((*it)->Run);
  }
}

void TDocxStyles::CharacterStyle(std::string_view styleId, TDocxRunProps& run) const {
  std::vector<const TStyle*> chain;
  for (const TStyle* style = styleId.empty() ? nullptr : Find(styleId); style && chain.size() < kMaxChain;
       style = style->BasedOn.empty() ? nullptr : Find(style->BasedOn))
    chain.push_back(style);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) run.Apply((*it)->Run);
}

bool TDocxStyles::TableStyleHasBorders(std::string_view styleId) const {
  int steps = 0;
  // The nearest style with a setting decides: 0 ends the walk with false, and only -1 moves on to
  // the base.
  for (const TStyle* style = styleId.empty() ? nullptr : Find(styleId); style && steps < kMaxChain;
       style = style->BasedOn.empty() ? nullptr : Find(style->BasedOn), ++steps)
    if (style->Borders >= 0) return style->Borders == 1;
  return false;
}

std::string TDocxStyles::DefaultFont() const {
  TDocxParaProps para;
  TDocxRunProps run;
  ParagraphStyle({}, para, run);
  // A font named by the defaults or the default style's chain wins over the theme's.
  if (!run.Font.empty()) return run.Font;
  return run.FontTheme == 1 ? majorFont_ : minorFont_;
}

}  // namespace pennaro
