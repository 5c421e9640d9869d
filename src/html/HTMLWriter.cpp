#include "html/HTMLWriter.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "document/CDVData.h"
#include "document/DVItem.h"
#include "document/DVMarker.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "document/DocViewError.h"
#include "html/HTMLFontTags.h"
#include "html/HTMLItemWriter.h"
#include "html/HTMLLinkTargets.h"
#include "html/HTMLLists.h"
#include "html/HTMLNonTextItems.h"
#include "html/HTMLNotes.h"
#include "html/HTMLOutput.h"
#include "html/HTMLText.h"

namespace pennaro {

namespace {

std::string ParagraphStartTag(const TParaInfo& para) {
  std::string tag = "<div";
  switch (para.Alignment) {
    case TDVAlignment::dvaRight: tag += " align=right"; break;
    case TDVAlignment::dvaCenter: tag += " align=center"; break;
    case TDVAlignment::dvaJustify: tag += " align=justify"; break;
    default: break;
  }
  switch (para.BiDiMode) {
    case 1: tag += " dir=LTR"; break;  // dvbdLeftToRight
    case 2: tag += " dir=RTL"; break;  // dvbdRightToLeft
    default: break;
  }
  return tag + ">";
}

// Text of this style is raw RTF, not meant for HTML.
bool ExcludedFromHTML(const TFontInfo& f) {
  return f.Options.Contains(TDVTextOption::dvteoRTFCode) && !f.Options.Contains(TDVTextOption::dvteoHTMLCode);
}

// The anchor start tag of a jump item: its target (an href value) and its hint attribute; empty
// without both.
std::string AnchorStartTag(const std::string& target, const std::string& extra) {
  if (target.empty() && extra.empty()) return {};
  const std::string attributes = extra.empty() ? std::string() : " " + extra;
  return target.empty() ? "<a" + attributes + ">" : "<a href=\"" + target + "\"" + attributes + ">";
}

// One body: the base font, the item loop and the closing lines.
class BodyWriter {
 public:
  BodyWriter(const TCustomDVData& document, THTMLSaveContext& context)
      : doc_(document), ctx_(context), out_(context.Out), style_(context.Style) {}

  void Write() {
    out_.WriteLine(GetFontOpenTags(style_, 0, THTMLFontTagMode::Absolute, ctx_.UTF8()));
    const int count = doc_.ItemCount();
    for (int i = 0; i < count; ++i) WriteItem(i);
    if (ctx_.OpenListItem) {
      out_.WriteLine("</li>");
      CloseAllLists(ctx_, *ctx_.OpenListItem);
      ctx_.OpenListItem = nullptr;
    }
    if (ctx_.ParagraphOpen) {
      out_.WriteLine("</div>");
      ctx_.ParagraphOpen = false;
    }
    out_.WriteLine(GetFontCloseTags(style_, 0, THTMLFontTagMode::Absolute));
    if (doc_.PendingCheckpoint()) WriteCheckpointAnchor(ctx_, false);
  }

 private:
  void WriteItem(int i) {
    const TCustomDVItemInfo& item = doc_.GetItem(i);
    const std::string_view text = doc_.GetItemText(i);

    if (!item.ContinuesPara()) {
      if (item.LineBreakBefore())
        out_.WriteLine("<br>");
      else
        StartParagraph(item);
    }

    if (item.Checkpoint()) WriteCheckpointAnchor(ctx_, true);

    const int textStyleNo = ItemTextStyleNo(doc_, item);
    const StyleFacts* facts = textStyleNo >= 0 ? &Facts(textStyleNo) : nullptr;
    std::string hintAttribute;
    bool anchorWritten = false;
    if (!item.Hint().empty()) hintAttribute = HintAttribute(item, textStyleNo);
    if (IsJumpItem(style_, item, textStyleNo)) {
      // The target kept for the item's tag, when it is safe to write.
      const std::string anchor = AnchorStartTag(LinkHref(ctx_, doc_, item), hintAttribute);
      if (!anchor.empty()) {
        out_.WriteStr(anchor);
        anchorWritten = true;
        hintAttribute.clear();
      }
    }

    if (!facts) {
      SaveItemToHTML(ctx_, doc_, i, text);
      if (item.StyleNo == dvikBreak) out_.WriteLine();
    } else if (!facts->excluded) {
      if (!hintAttribute.empty()) out_.WriteStr("<span " + hintAttribute + ">");
      if (textStyleNo != 0) out_.WriteStr(facts->open);
      if (item.StyleNo >= 0)
        WriteText(i, item, text, *facts);
      else
        SaveItemToHTML(ctx_, doc_, i, text);
      if (textStyleNo != 0) out_.WriteStr(facts->close);
      if (!hintAttribute.empty()) out_.WriteStr("</span>");
    }

    if (anchorWritten) out_.WriteStr("</a>");
  }

  void StartParagraph(const TCustomDVItemInfo& item) {
    if (ctx_.OpenListItem) out_.WriteLine("</li>");  // the list item stays recorded
    if (ctx_.ParagraphOpen) {
      out_.WriteLine("</div>");
      ctx_.ParagraphOpen = false;
    }
    if (item.StyleNo == dvikListMarker) {
      const auto& marker = dynamic_cast<const TDVMarkerItemInfo&>(item);
      if (const std::optional<THTMLListItem> listItem = ListItemOfMarker(style_, marker)) {
        OpenListsFor(ctx_, marker, ctx_.OpenListItem);
        ctx_.OpenListItem = &marker;
        out_.WriteStr(listItem->Numbered ? "<li value=" + std::to_string(listItem->ItemNumber) + ">"
                                         : std::string("<li>"));
        return;
      }
    }
    if (item.StyleNo == dvikBreak) return;  // a horizontal line opens no paragraph element
    if (ctx_.OpenListItem) {
      CloseAllLists(ctx_, *ctx_.OpenListItem);
      ctx_.OpenListItem = nullptr;
    }
    out_.WriteStr(ParagraphTag(item.ParaNo));
    ctx_.ParagraphOpen = true;
  }

  // title="..." with the hint's double quotes turned into apostrophes; empty without a hint.
  std::string HintAttribute(const TCustomDVItemInfo& item, int textStyleNo) {
    if (item.Hint().empty()) return {};
    std::string scratch;
    std::string hint(ctx_.DocumentText(item.Hint(), style_.GetStyleCodePage(textStyleNo), scratch));
    for (char& c : hint)
      if (c == '"') c = '\'';
    return "title=\"" + hint + "\"";
  }

  // Room up to index, grown by doubling: a table cell or note body of a few styles costs as
  // little as they, however large the style sheet of a long import run has grown.
  static std::size_t GrownSize(std::size_t size, int index) {
    return std::max(static_cast<std::size_t>(index) + 1, 2 * size);
  }

  // What the writer needs of a text style, worked out once per style and body.
  struct StyleFacts {
    bool made = false;
    bool excluded = false;  // raw RTF: nothing of it goes into the HTML
    bool htmlCode = false;  // raw HTML: written unescaped
    CodePage codePage = CP_ACP;
    std::string open, close;  // font tags relative to text style 0
  };

  const StyleFacts& Facts(int textStyleNo) {
    StyleFacts* facts = &substituteFacts_;  // every bad number reads the one substitute style
    if (style_.TextStyles.IsValidIndex(textStyleNo)) {
      if (textStyleNo >= static_cast<int>(facts_.size())) facts_.resize(GrownSize(facts_.size(), textStyleNo));
      facts = &facts_[static_cast<std::size_t>(textStyleNo)];
    }
    if (!facts->made) {
      const TFontInfo& f = style_.TextStyles[textStyleNo];
      facts->excluded = ExcludedFromHTML(f);
      facts->htmlCode = f.Options.Contains(TDVTextOption::dvteoHTMLCode);
      facts->codePage = style_.GetStyleCodePage(textStyleNo);
      facts->open = GetFontOpenTags(style_, textStyleNo, THTMLFontTagMode::RelativeToBase, ctx_.UTF8());
      facts->close = GetFontCloseTags(style_, textStyleNo, THTMLFontTagMode::RelativeToBase);
      facts->made = true;
    }
    return *facts;
  }

  void WriteText(int i, const TCustomDVItemInfo& item, std::string_view text, const StyleFacts& facts) {
    // An empty line is written as a line break so that the paragraph keeps its height.
    if (text.empty() && !item.ContinuesPara() &&
        (i + 1 == doc_.ItemCount() || doc_.GetItem(i + 1).StartsParagraph())) {
      out_.WriteStr("<br>");
      return;
    }
    if (item.UnicodeText()) {
      AppendEscapedHTMLUnicodeText(out_.Buffer(), UnpackUtf16LE(text), facts.htmlCode, ctx_.UTF8());
    } else {
      const std::string_view bytes = ctx_.DocumentText(text, facts.codePage, scratch_);
      if (facts.htmlCode)
        out_.Buffer().append(bytes);
      else
        AppendEscapedHTMLText(out_.Buffer(), bytes);
    }
    out_.FlushIfFull();
  }

  // The paragraph start tag of each paragraph style, made once per body.
  const std::string& ParagraphTag(int paraNo) {
    if (!style_.ParaStyles.IsValidIndex(paraNo)) {
      substituteParaTag_ = ParagraphStartTag(style_.ParaStyles[paraNo]);
      return substituteParaTag_;
    }
    if (paraNo >= static_cast<int>(paraTags_.size())) paraTags_.resize(GrownSize(paraTags_.size(), paraNo));
    std::string& tag = paraTags_[static_cast<std::size_t>(paraNo)];
    if (tag.empty()) tag = ParagraphStartTag(style_.ParaStyles[paraNo]);
    return tag;
  }

  const TCustomDVData& doc_;
  THTMLSaveContext& ctx_;
  THTMLOutput& out_;
  const TDVStyle& style_;
  std::vector<StyleFacts> facts_;
  StyleFacts substituteFacts_;
  std::vector<std::string> paraTags_;
  std::string substituteParaTag_;
  std::string scratch_;
};

void WriteHead(THTMLSaveContext& ctx, const TDocView& docView, const std::string& title) {
  THTMLOutput& out = ctx.Out;
  out.WriteLine("<html><head><title>" + title + "</title>");
  std::string_view charset = HTMLCharsetName(ctx.Style.TextStyles[0].Charset);
  // Converted text is UTF-8 whatever the style's character set says.
  if (!charset.empty() && ctx.UTF8()) charset = "utf-8";
  if (!charset.empty())
    out.WriteLine("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + std::string(charset) + "\">");
  out.WriteLine("</head>");
  out.WriteStr("<body");
  if (ctx.BackgroundColor != clNone) out.WriteStr(" bgcolor=" + HTMLColor(ctx.BackgroundColor, true));
  out.WriteLine(" leftmargin=" + std::to_string(docView.LeftMargin) + " topmargin=" + std::to_string(docView.TopMargin) +
                " rightmargin=" + std::to_string(docView.RightMargin) +
                " bottommargin=" + std::to_string(docView.BottomMargin) + ">");
}

}  // namespace

std::string DirectoryOfFileName(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

void SaveHTMLBody(const TCustomDVData& document, const THTMLSaveContext& enclosing, TColor backgroundColor) {
  if (document.GetDVStyle() != &enclosing.Style) throw EDocViewError("The document has another style sheet");
  THTMLSaveContext context = enclosing.ForNestedBody(backgroundColor);
  BodyWriter(document, context).Write();
}

bool SaveHTMLToStream(const TDocView& docView, std::ostream& stream, const std::string& path,
                      const std::string& title, const std::string& imagesPrefix, TDVSaveOptions options,
                      const THTMLPictureTarget& pictures) {
  THTMLOutput out(stream);
  try {
    const TDVStyle& style = docView.Style();
    int imageCounter = 0;
    const TColor background = docView.Color != clNone ? docView.Color : style.Color;
    THTMLSaveContext context(out, style, path, imagesPrefix, background, imageCounter, options, pictures);
    // Links to bookmarks point at the anchors of the main body's checkpoints.
    const THTMLBookmarkAnchors bookmarks(docView.Data());
    context.BookmarkAnchors = &bookmarks;
    const bool fragment = options.Contains(TDVSaveOption::dvsoBodyFragment);
    if (!fragment) WriteHead(context, docView, title);
    BodyWriter(docView.Data(), context).Write();
    WriteNoteSections(context, docView.Data());
    if (!fragment) out.WriteLine("</body></html>");
    out.Flush();
    stream.flush();
    return static_cast<bool>(stream);
  } catch (...) {
    try {
      out.Flush();  // keep what was written up to the failure
    } catch (...) {
    }
    return false;
  }
}

bool SaveHTML(const TDocView& docView, const std::string& fileName, const std::string& title,
              const std::string& imagesPrefix, TDVSaveOptions options, const THTMLPictureTarget& pictures) {
  try {
    std::ofstream file;
    file.rdbuf()->pubsetbuf(nullptr, 0);  // THTMLOutput buffers already
    file.open(fileName, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file.is_open()) return false;
    const bool written =
        SaveHTMLToStream(docView, file, DirectoryOfFileName(fileName), title, imagesPrefix, options, pictures);
    file.close();
    return written && !file.fail();
  } catch (...) {
    return false;
  }
}

}  // namespace pennaro
