#include "html/HTMLWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <utility>

#include "document/CustomDVData.h"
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
#include "html/HTMLStyleCache.h"
#include "html/HTMLText.h"

namespace pennaro {

namespace {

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
      : doc_(document), ctx_(context), out_(context.Out), style_(context.Style), cache_(context.Cache),
        utf8_(context.UTF8()) {}

  void Write() {
    out_.WriteLine(cache_.BodyOpenTags(utf8_));
    const int count = doc_.ItemCount();
    for (int i = 0; i < count; ++i) WriteItem(i);
    CloseWrapper();
    if (ctx_.OpenListItem) {
      out_.WriteLine("</li>");
      CloseAllLists(ctx_, *ctx_.OpenListItem);
      ctx_.OpenListItem = nullptr;
    }
    if (ctx_.ParagraphOpen) {
      out_.WriteLine("</div>");
      ctx_.ParagraphOpen = false;
    }
    out_.WriteLine(cache_.BodyCloseTags());
    if (doc_.PendingCheckpoint()) WriteCheckpointAnchor(ctx_, false);
  }

 private:
  void WriteItem(int i) {
    const TCustomDVItemInfo& item = doc_.GetItem(i);
    const std::string_view text = doc_.GetItemText(i);

    if (!item.ContinuesPara()) {
      CloseWrapper();
      if (item.LineBreakBefore())
        out_.WriteLine("<br>");
      else
        StartParagraph(item);
    }

    if (item.Checkpoint()) {
      CloseWrapper();  // an anchor cannot hold another
      WriteCheckpointAnchor(ctx_, true);
    }

    // A text item of its own style needs no lookup.
    const int textStyleNo = item.StyleNo >= 0 && item.StyleNo != dvikDefaultTextStyle ? item.StyleNo
                                                                                    : ItemTextStyleNo(doc_, item);
    const THTMLTextStyleFacts* facts = textStyleNo >= 0 ? &cache_.TextStyle(textStyleNo) : nullptr;
    if (item.Hint().empty() && !IsJump(item, facts)) {
      CloseWrapper();
      if (!facts || !WritePlainText(item, text, textStyleNo, *facts)) WriteContent(i, item, text, textStyleNo, facts);
      return;
    }
    std::string hintAttribute = HintAttribute(item, textStyleNo);
    if (IsJump(item, facts)) {
      // The target kept for the item's tag, when it is safe to write.
      std::string anchor = AnchorStartTag(LinkHref(ctx_, doc_, item), hintAttribute);
      if (!anchor.empty()) {
        OpenWrapper(std::move(anchor), "</a>");
        WriteContent(i, item, text, textStyleNo, facts);
        return;
      }
    }
    if (facts && !facts->Excluded && !hintAttribute.empty())
      OpenWrapper("<span " + hintAttribute + ">", "</span>");
    else
      CloseWrapper();
    WriteContent(i, item, text, textStyleNo, facts);
  }

  // The runs of one link (or of one hint) share its anchor or span, so that a long target or tip
  // is written once, not once per run: an item whose start tag equals the open one goes inside it.
  void OpenWrapper(std::string startTag, std::string_view endTag) {
    if (startTag == wrapperStart_) return;
    CloseWrapper();
    out_.WriteStr(startTag);
    wrapperStart_ = std::move(startTag);
    wrapperEnd_ = endTag;
  }
  void CloseWrapper() {
    if (wrapperStart_.empty()) return;
    out_.WriteStr(wrapperEnd_);
    wrapperStart_.clear();
  }

  // The item in its font tags.
  void WriteContent(int i, const TCustomDVItemInfo& item, std::string_view text, int textStyleNo,
                    const THTMLTextStyleFacts* facts) {
    if (!facts) {
      SaveItemToHTML(ctx_, doc_, i, text);
      if (item.StyleNo == dvikBreak) out_.WriteLine();
      return;
    }
    if (facts->Excluded) return;
    if (textStyleNo != 0) out_.WriteTag(facts->Open(utf8_));
    if (item.StyleNo >= 0)
      WriteText(i, item, text, *facts);
    else
      SaveItemToHTML(ctx_, doc_, i, text);
    if (textStyleNo != 0) out_.WriteTag(facts->Close);
  }

  // IsJumpItem with the style's flag read from the facts.
  static bool IsJump(const TCustomDVItemInfo& item, const THTMLTextStyleFacts* facts) {
    switch (item.StyleNo) {
      case dvikHotPicture: return true;
      case dvikTab: return false;
      default: return facts && facts->Jump;
    }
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
    out_.WriteTag(cache_.ParagraphTag(item.ParaNo));
    ctx_.ParagraphOpen = true;
  }

  // title="..." of the item's hint; empty without a hint.
  std::string HintAttribute(const TCustomDVItemInfo& item, int textStyleNo) {
    if (item.Hint().empty()) return {};
    std::string scratch;
    return HTMLTitleAttribute(ctx_.DocumentText(item.Hint(), style_.GetStyleCodePage(textStyleNo), scratch));
  }

  void WriteText(int i, const TCustomDVItemInfo& item, std::string_view text, const THTMLTextStyleFacts& facts) {
    // An empty line is written as a line break so that the paragraph keeps its height.
    if (text.empty()) {
      if (!item.ContinuesPara() && (i + 1 == doc_.ItemCount() || doc_.GetItem(i + 1).StartsParagraph()))
        out_.WriteStr("<br>");
      return;
    }
    if (item.UnicodeText()) {
      WriteEscapedHTMLUnicodeText(out_, text, facts.HTMLCode, utf8_);
      return;
    }
    const THTMLByteForms* forms = utf8_ ? facts.CodePageFacts->ByteForms.get() : nullptr;
    if (!facts.HTMLCode && (!utf8_ || forms)) {
      WriteEscapedHTMLText(out_, text, forms);  // converted while escaped, in one pass
      return;
    }
    const std::string_view bytes = ctx_.DocumentText(text, facts.TextCodePage, scratch_);
    if (facts.HTMLCode)
      out_.WriteStr(bytes);
    else
      WriteEscapedHTMLText(out_, bytes);
  }

  // The usual item: 8-bit text in font tags, escaped (and converted) in one pass. False when the
  // item needs more than that.
  bool WritePlainText(const TCustomDVItemInfo& item, std::string_view text, int textStyleNo,
                      const THTMLTextStyleFacts& facts) {
    if (item.StyleNo < 0 || item.UnicodeText() || text.empty() || text.size() > kPlainTextMax || facts.Excluded ||
        facts.HTMLCode)
      return false;
    const THTMLByteForms* forms = utf8_ ? facts.CodePageFacts->ByteForms.get() : nullptr;
    if (utf8_ && !forms) return false;
    const THTMLTag& open = facts.Open(utf8_);
    const THTMLTag& close = facts.Close;
    const bool tags = textStyleNo != 0;
    char* o = out_.Room(open.size() + EscapedHTMLTextRoom(text.size()) + close.size() + 2 * THTMLTag::kSlack);
    if (tags) o = open.CopyTo(o);
    o = EscapeHTMLTextInto(o, text, forms);
    if (tags) o = close.CopyTo(o);
    out_.Commit(o);
    return true;
  }
  // Longer texts are written in pieces, so that the buffer stays near its usual size.
  static constexpr std::size_t kPlainTextMax = 8192;

  const TCustomDVData& doc_;
  THTMLSaveContext& ctx_;
  THTMLOutput& out_;
  const TDVStyle& style_;
  THTMLStyleCache& cache_;
  const bool utf8_;
  std::string scratch_;
  std::string wrapperStart_;  // the start tag of the open anchor or span; empty when none is open
  std::string_view wrapperEnd_;
};

void WriteHead(THTMLSaveContext& ctx, const TDocView& docView, const std::string& title) {
  THTMLOutput& out = ctx.Out;
  out.WriteStr("<html><head><title>");
  out.WriteStr(title);
  out.WriteLine("</title>");
  std::string_view charset = HTMLCharsetName(ctx.Style.TextStyles[0].Charset);
  // Converted text is UTF-8 whatever the style's character set says.
  if (!charset.empty() && ctx.UTF8()) charset = "utf-8";
  if (!charset.empty()) {
    out.WriteStr("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=");
    out.WriteStr(charset);
    out.WriteLine("\">");
  }
  out.WriteLine("</head>");
  out.WriteStr("<body");
  if (ctx.BackgroundColor != clNone) {
    out.WriteStr(" bgcolor=");
    out.WriteStr(HTMLColor(ctx.BackgroundColor, true));
  }
  const std::pair<std::string_view, int> margins[] = {{" leftmargin=", docView.LeftMargin},
                                                       {" topmargin=", docView.TopMargin},
                                                       {" rightmargin=", docView.RightMargin},
                                                       {" bottommargin=", docView.BottomMargin}};
  for (const auto& [name, value] : margins) {
    out.WriteStr(name);
    char digits[16];
    out.WriteStr(std::string_view(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)));
  }
  out.WriteLine(">");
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

namespace {

// The whole save into out (flushed at the end); false when it failed, out then keeping what was
// written up to the failure.
bool SaveHTMLToOutput(const TDocView& docView, THTMLOutput& out, const std::string& path, const std::string& title,
                      const std::string& imagesPrefix, TDVSaveOptions options, const THTMLPictureTarget& pictures) {
  try {
    const TDVStyle& style = docView.Style();
    int imageCounter = 0;
    const TColor background = docView.Color != clNone ? docView.Color : style.Color;
    THTMLSaveContext context(out, style, path, imagesPrefix, background, imageCounter, options, pictures);
    // Links to bookmarks point at the anchors of the main body's checkpoints.
    const THTMLBookmarkAnchors bookmarks(docView.Data());
    context.BookmarkAnchors = &bookmarks;
    THTMLLinkHrefs hrefs;
    context.LinkHrefs = &hrefs;
    const bool fragment = options.Contains(TDVSaveOption::dvsoBodyFragment);
    if (!fragment) WriteHead(context, docView, title);
    BodyWriter(docView.Data(), context).Write();
    WriteNoteSections(context, docView.Data());
    if (!fragment) out.WriteLine("</body></html>");
    out.Flush();
    return true;
  } catch (...) {
    try {
      out.Flush();  // keep what was written up to the failure
    } catch (...) {
    }
    return false;
  }
}

}  // namespace

bool SaveHTMLToStream(const TDocView& docView, std::ostream& stream, const std::string& path,
                      const std::string& title, const std::string& imagesPrefix, TDVSaveOptions options,
                      const THTMLPictureTarget& pictures) {
  THTMLOutput out(stream);
  if (!SaveHTMLToOutput(docView, out, path, title, imagesPrefix, options, pictures)) return false;
  try {
    stream.flush();
  } catch (...) {
    return false;
  }
  return static_cast<bool>(stream);
}

bool SaveHTML(const TDocView& docView, const std::string& fileName, const std::string& title,
              const std::string& imagesPrefix, TDVSaveOptions options, const THTMLPictureTarget& pictures) {
  try {
    // Straight to the file: the output buffers already, and a file stream costs more to set up
    // than a small article takes to write.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool written;
    {
      THTMLOutput out(fd);
      written = SaveHTMLToOutput(docView, out, DirectoryOfFileName(fileName), title, imagesPrefix, options, pictures);
    }
    const bool closed = ::close(fd) == 0;
    return written && closed;
  } catch (...) {
    return false;
  }
}

}  // namespace pennaro
