/*
 * Writes a document as structural HTML for a web page, whole or as a fragment, to a stream or a
 * file. Each save builds one WebWriter, which cuts the text into paragraphs, writes these as
 * headings, lists, tables and plain blocks, and puts the footnotes and endnotes after them. Cells
 * and notes are documents too and go through the same block and inline methods. The writer carries
 * state from call to call (open elements, a pending line break, the read-more marker), so content
 * must be written in document order. Exceptions end at the save functions, which answer with
 * false.
 */
#include "html/WebHTMLWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DVListStyle.h"
#include "document/DVMarker.h"
#include "document/DVSequences.h"
#include "document/DVStyle.h"
#include "document/DVTable.h"
#include "document/DocView.h"
#include "html/HTMLItemWriter.h"
#include "html/HTMLLinkTargets.h"
#include "html/HTMLNonTextItems.h"
#include "html/HTMLOutput.h"
#include "html/HTMLPictures.h"
#include "html/HTMLStyleCache.h"
#include "html/HTMLTable.h"
#include "html/HTMLText.h"
#include "html/HTMLWriter.h"
#include "html/WebHTMLInline.h"

namespace pennaro {

namespace {

// "h1" to "h6" for a heading level of 1 to 6. Built by appending: GCC 12 warns falsely
// (-Wrestrict) on `"h" + std::to_string(level)` once it is inlined.
std::string HeadingElement(int level) {
  std::string element(1, 'h');
  element += static_cast<char>('0' + level);
  return element;
}

// Lists nest at most this deep in the HTML; deeper levels are written as the last one.
constexpr int kDeepestListLevel = 8;

// Centred and right-aligned text keep their alignment; justified text only with all formatting:
// it is a choice of typography, as fonts are, which the site's style sheet makes.
std::string_view AlignmentDeclaration(TDVAlignment alignment, TWebFormatting formatting) {
  switch (alignment) {
    case TDVAlignment::dvaRight: return "text-align:right";
    case TDVAlignment::dvaCenter: return "text-align:center";
    case TDVAlignment::dvaJustify: return formatting == TWebFormatting::All ? "text-align:justify" : std::string_view();
    case TDVAlignment::dvaLeft: break;
  }
  return {};
}

// " style=\"...\"" of the declarations, empty when both are.
std::string StyleAttribute(std::string_view first, std::string_view second = {}) {
  if (first.empty() && second.empty()) return {};
  std::string css(first);
  // The semicolon stands only between two declarations: "vertical-align:middle" and
  // "text-align:center" give style="vertical-align:middle;text-align:center", one alone has none.
  if (!first.empty() && !second.empty()) css += ';';
  css += second;
  return " style=\"" + css + "\"";
}

// The values of the type attribute of ol. They are views of literals, so an OpenList can keep one
// for as long as it likes.
std::string_view ListTypeValue(TDVListType type) {
  switch (type) {
    case TDVListType::dvlstLowerAlpha: return "a";
    case TDVListType::dvlstUpperAlpha: return "A";
    case TDVListType::dvlstLowerRoman: return "i";
    case TDVListType::dvlstUpperRoman: return "I";
    default: return {};  // decimal: the default of <ol>
  }
}

// Text of one byte per character: spaces, tabs and the byte 0xA0 count as blank, and so does empty
// text. The cast matters where char is signed, as 0xA0 would compare as a negative number.
bool IsBlank8(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && static_cast<unsigned char>(c) != 0xA0) return false;
  return true;
}

// The same test for text packed as two bytes per character, low byte first: the bytes 20 00 make
// 0x0020, a space. An odd byte at the end is not looked at.
bool IsBlankUtf16(std::string_view packed) {
  for (std::size_t i = 0; i + 1 < packed.size(); i += 2) {
    const unsigned u = static_cast<unsigned char>(packed[i]) | static_cast<unsigned char>(packed[i + 1]) << 8;
    if (u != ' ' && u != '\t' && u != 0xA0) return false;
  }
  return true;
}

// One paragraph of a document: items [First, End).
struct Paragraph {
  int First = 0;
  int End = 0;
};

// A list open in the body: its list style and level, the kind of its element and whether an li
// is open in it.
struct OpenList {
  int ListIndex = -1;
  int Level = 0;
  bool Numbered = false;
  std::string_view Type;
  // The number of the last item written; start - 1 in a list just opened, so that its first item
  // needs no value attribute.
  int LastNumber = 0;
  bool ItemOpen = false;
};

// One object serves one save. The main text, the cells and the notes share its inline stack, and a
// paragraph closes all its elements before the next begins, so one stack is enough.
class WebWriter {
 public:
  // Numbers the checkpoints and notes before anything is written, because a link may point to a
  // bookmark further on and a note mark to a note at the end. An empty IdPrefix must be tested
  // here: WebIdPrefix would turn it into "a".
  WebWriter(const TDocView& docView, THTMLSaveContext& context, const TWebHTMLOptions& options)
      : main_(docView.Data()),
        ctx_(context),
        out_(context.Out),
        style_(context.Style),
        options_(options),
        prefix_(options.IdPrefix.empty() ? std::string() : WebIdPrefix(options.IdPrefix) + "-"),
        tags_(style_, options.Formatting),
        inline_(out_),
        bookmarks_(main_) {
    int number = 0;
    // Counted from 0 through all checkpoints, named or not; BookmarkId compares these numbers with
    // those of AnchorOf, so both must count alike.
    for (const TDVCPInfo* cp = main_.FirstCheckpoint(); cp; cp = cp->Next) checkpointNumbers_[cp] = number++;
    int footnotes = 0, endnotes = 0;
    for (const TDVSeqItemInfo* item : DocumentSequences(main_).Items()) {
      // Footnotes and endnotes count apart, each from 1, as their two lists at the end do.
      if (item->StyleNo == dvikFootnote) noteNumbers_[item] = ++footnotes;
      if (item->StyleNo == dvikEndnote) noteNumbers_[item] = ++endnotes;
    }
  }

  // A fragment is the blocks and the note sections alone, for a page that has its own head and
  // body; title is then not used.
  void WriteDocument(const std::string& title) {
    if (!options_.Fragment) {
      out_.WriteStr("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
      WriteEscapedHTMLText(out_, title);
      out_.WriteStr("</title>\n</head>\n<body>\n");
    }
    WriteBlocks(main_, true);
    WriteNoteSection(dvikFootnote);
    WriteNoteSection(dvikEndnote);
    if (!options_.Fragment) out_.WriteStr("</body>\n</html>\n");
  }

 private:
  // ---- blocks

  std::vector<Paragraph> ParagraphsOf(const TCustomDVData& doc) const {
    std::vector<Paragraph> paragraphs;
    const int count = doc.ItemCount();
    for (int i = 0; i < count; ++i) {
      if (i == 0 || doc.GetItem(i).StartsParagraph()) {
        if (!paragraphs.empty()) paragraphs.back().End = i;
        // End starts as the end of the document and is cut back when a later paragraph begins:
        // with 7 items and a second paragraph at item 4 the result is [0, 4) and [4, 7). An empty
        // document gives no paragraphs.
        paragraphs.push_back({i, count});
      }
    }
    return paragraphs;
  }

  // Whether the paragraph shows anything: text other than spaces, or an item other than tabs,
  // list markers and note references. A paragraph that does not is left out, with the one rule
  // that it keeps a bookmark of the main text (links to it must find it).
  bool HasContent(const TCustomDVData& doc, const Paragraph& p, bool main) {
    for (int i = p.First; i < p.End; ++i) {
      const TCustomDVItemInfo& item = doc.GetItem(i);
      if (main && item.Checkpoint() && !BookmarkId(item.Checkpoint()).empty()) return true;
      switch (item.StyleNo) {
        case dvikTab:
        case dvikListMarker:
        case dvikNoteReference: continue;
        case dvikPicture:
        case dvikHotPicture: {
          const auto& picture = static_cast<const TDVGraphicItemInfo&>(item);
          // A picture without image data would write no element, so by itself it does not keep its
          // paragraph.
          if (picture.Image && !picture.Image->Empty()) return true;
          continue;
        }
        default: break;
      }
      if (item.StyleNo < 0) {
        // These kinds show something whatever their content is. The other negative kinds do not
        // count, so a paragraph of nothing else is left out.
        if (item.StyleNo == dvikTable || item.StyleNo == dvikBreak || item.StyleNo == dvikSequence ||
            item.StyleNo == dvikFootnote || item.StyleNo == dvikEndnote || item.StyleNo == dvikLabel)
          return true;
        continue;
      }
      const std::string_view text = doc.GetItemText(i);
      // Text of an excluded style is skipped by WriteInline as well; the two tests must agree, or
      // an empty element would be written.
      if (ctx_.Cache.TextStyle(doc.ResolveTextStyleNo(item)).Excluded) continue;
      if (item.UnicodeText() ? !IsBlankUtf16(text) : !IsBlank8(text)) return true;
    }
    return false;
  }

  // Only a marker that is the paragraph's first item makes it a list item. A marker whose level
  // cannot be found gives null, and the paragraph is then written as an ordinary one.
  const TDVMarkerItemInfo* ListMarkerOf(const TCustomDVData& doc, const Paragraph& p) const {
    const TCustomDVItemInfo& first = doc.GetItem(p.First);
    if (first.StyleNo != dvikListMarker) return nullptr;
    const auto& marker = static_cast<const TDVMarkerItemInfo&>(first);
    return LevelOfMarker(marker, &style_) ? &marker : nullptr;
  }

  int HeadingLevel(const TCustomDVItemInfo& first) const {
    const int level = style_.ParaStyles[first.ParaNo].HeadingLevel;
    if (level == 0) return 0;
    // The offset is limited again here because options need not come from the command line. The
    // sum is limited too: level 2 with offset 1 gives h3, level 5 with offset 3 gives 8 and so h6.
    // Level 0 has returned above, so plain text never becomes a heading.
    return std::clamp(level + std::clamp(options_.HeadingOffset, 0, 5), 1, 6);
  }

  // A document's paragraphs as blocks. The main text (top) also gets page breaks and the
  // read-more marker.
  void WriteBlocks(const TCustomDVData& doc, bool top) {
    // The open lists, outermost first. An item leaves its li and its list open, as the next
    // paragraph may continue them; whatever is not a list item must call CloseLists before it
    // writes.
    std::vector<OpenList> lists;
    bool anyWritten = false;
    bool inTextBox = false;  // the paragraphs of a text box are a block of their own
    for (const Paragraph& p : ParagraphsOf(doc)) {
      const TCustomDVItemInfo& first = doc.GetItem(p.First);
      if (!HasContent(doc, p, top)) continue;
      const bool textBox = style_.ParaStyles[first.ParaNo].Options.Contains(TDVParaOption::dvpaoTextBox);
      const TDVMarkerItemInfo* marker = ListMarkerOf(doc, p);
      const int heading = HeadingLevel(first);
      // The split never falls inside a text box or a list: the intro text is whole HTML.
      if (top && options_.ReadMore == TWebReadMore::Paragraphs && !readMoreWritten_ &&
          topParagraphs_ >= options_.ReadMoreParagraphs && !textBox && (lists.empty() || !marker)) {
        // With ReadMoreParagraphs at 2 the marker goes before the third paragraph that has
        // content. If that one continues an open list, the marker waits for the first paragraph
        // after the list; a text with no further paragraph gets no marker.
        CloseLists(lists);
        if (inTextBox) out_.WriteStr("</aside>\n");
        inTextBox = false;
        out_.WriteStr(kReadMoreMarker);
        readMoreWritten_ = true;
      }
      if (textBox != inTextBox) {
        // Lists close before the aside opens or closes, so that neither element overlaps the
        // other.
        CloseLists(lists);
        out_.WriteStr(textBox ? "<aside>\n" : "</aside>\n");
        inTextBox = textBox;
      }
      // A page break before the first written paragraph is dropped, as it would separate nothing.
      if (top && first.PageBreakBefore() && anyWritten) {
        CloseLists(lists);
        // The read-more marker takes the place of the first page break; later breaks are written
        // as such if PageBreaks asks for them.
        if (options_.ReadMore == TWebReadMore::FirstPageBreak && !readMoreWritten_) {
          out_.WriteStr(kReadMoreMarker);
          readMoreWritten_ = true;
        } else if (options_.PageBreaks) {
          out_.WriteStr("<hr class=\"system-pagebreak\">\n");
        }
      }
      // Counts paragraphs with content, among them tables, rules and each list item. Paragraphs in
      // cells and notes do not count, as they are written with top false.
      if (top) ++topParagraphs_;
      anyWritten = true;
      if (first.StyleNo == dvikTable) {
        CloseLists(lists);
        WriteTable(static_cast<const TDVTableItemInfo&>(first));
        continue;
      }
      if (first.StyleNo == dvikBreak) {
        CloseLists(lists);
        out_.WriteStr("<hr>\n");
        continue;
      }
      if (marker) {
        WriteListItem(doc, p, *marker, heading, lists);
        continue;
      }
      // An ordinary paragraph ends all open lists, so a numbered list that goes on after it is
      // opened anew, with a start attribute for its number.
      CloseLists(lists);
      const std::string align =
          StyleAttribute(AlignmentDeclaration(style_.ParaStyles[first.ParaNo].Alignment, options_.Formatting));
      const std::string element = heading ? HeadingElement(heading) : std::string("p");
      out_.WriteStr("<" + element);
      WriteParagraphId(doc, p);
      out_.WriteStr(align);
      out_.WriteStr(">");
      WriteInline(doc, p);
      out_.WriteStr("</" + element + ">\n");
    }
    CloseLists(lists);
    if (inTextBox) out_.WriteStr("</aside>\n");
  }

  // The paragraph's first bookmark as the id of its element.
  void WriteParagraphId(const TCustomDVData& doc, const Paragraph& p) {
    // Only the main text has numbered bookmarks; a cell or a note gets no ids from here.
    if (&doc != &main_) return;
    const TCustomDVItemInfo& first = doc.GetItem(p.First);
    if (!first.Checkpoint()) return;
    const std::string id = BookmarkId(first.Checkpoint());
    if (id.empty()) return;
    out_.WriteStr(" id=\"" + id + "\"");
    // Remembered so that WriteInline, which meets the same checkpoint on the first item, does not
    // write its id a second time.
    paragraphIdWritten_ = first.Checkpoint();
  }

  // "bm-P-N" for the first checkpoint of each bookmark name of the main text; empty for others.
  std::string BookmarkId(const TDVCPInfo* cp) const {
    // Of two checkpoints with the same name only the first gets an id, since ids must be unique in
    // a page. With the prefix "news-", checkpoint 4 becomes "bm-news-4"; without a prefix, "bm-4".
    const auto found = checkpointNumbers_.find(cp);
    if (found == checkpointNumbers_.end() || cp->Name.empty() || bookmarks_.AnchorOf(cp->Name) != found->second)
      return {};
    return "bm-" + prefix_ + std::to_string(found->second);
  }

  // ---- lists

  void CloseLists(std::vector<OpenList>& lists) {
    while (!lists.empty()) CloseInnermostList(lists);
  }

  // Ends the innermost list only. The item of the outer list that holds it stays open and is
  // closed later by its own list.
  void CloseInnermostList(std::vector<OpenList>& lists) {
    if (lists.back().ItemOpen) out_.WriteStr("</li>");
    out_.WriteStr(lists.back().Numbered ? "</ol>\n" : "</ul>\n");
    lists.pop_back();
  }

  // Opens one list element and pushes its entry, without an li. A level the style does not have is
  // written as a bullet list.
  void OpenListLevel(std::vector<OpenList>& lists, const TDVMarkerItemInfo& marker, int level, int start) {
    const TDVListLevel* listLevel = ListLevelAt(&style_, marker.ListIndex, level);
    OpenList open;
    open.ListIndex = marker.ListIndex;
    open.Level = level;
    open.Numbered = listLevel && IsNumberedLevel(*listLevel);
    open.Type = listLevel && open.Numbered ? ListTypeValue(listLevel->ListType) : std::string_view();
    if (!open.Numbered) {
      out_.WriteStr("<ul>");
    } else {
      out_.WriteStr("<ol");
      if (!open.Type.empty()) out_.WriteStr(" type=\"" + std::string(open.Type) + "\"");
      // 1 is what ol starts with anyway, so only another number is written.
      if (start != 1) out_.WriteStr(" start=\"" + std::to_string(start) + "\"");
      out_.WriteStr(">");
    }
    open.LastNumber = start - 1;
    lists.push_back(open);
  }

  // A list item; a numbered heading (a heading with a list marker) is a list item holding its
  // heading, so that it keeps its number.
  void WriteListItem(const TCustomDVData& doc, const Paragraph& p, const TDVMarkerItemInfo& marker, int heading,
                     std::vector<OpenList>& lists) {
    // A marker of level 12 is written at level 8. From here on a list of level n is the entry n of
    // lists, so an item of this level needs level + 1 open lists.
    const int level = std::clamp(marker.LevelIndex, 0, kDeepestListLevel);
    const TDVListLevel* listLevel = ListLevelAt(&style_, marker.ListIndex, level);
    const bool numbered = listLevel && IsNumberedLevel(*listLevel);
    const std::string_view type = numbered ? ListTypeValue(listLevel->ListType) : std::string_view();
    // All open levels belong to one list style, so testing the outermost is enough.
    if (!lists.empty() && lists.front().ListIndex != marker.ListIndex) CloseLists(lists);
    while (static_cast<int>(lists.size()) > level + 1) CloseInnermostList(lists);
    // The same level of another kind (bullets after numbers) is a list of its own.
    if (static_cast<int>(lists.size()) == level + 1 && (lists.back().Numbered != numbered || lists.back().Type != type))
      CloseInnermostList(lists);
    // A list of the right level and kind is still open: its last item ends here and the new one
    // joins it. Deeper lists were closed above, inside that item.
    if (static_cast<int>(lists.size()) == level + 1) {
      if (lists.back().ItemOpen) out_.WriteStr("</li>\n");
      lists.back().ItemOpen = false;
    }
    while (static_cast<int>(lists.size()) < level + 1) {
      // Only the list of the item itself starts at the item's number. An item of level 2 with no
      // list open gives a list, an li, a list, an li and then its own list.
      const bool target = static_cast<int>(lists.size()) == level;
      OpenListLevel(lists, marker, static_cast<int>(lists.size()), target ? marker.ItemNumber : 1);
      if (!target) {
        out_.WriteStr("<li>");  // a level skipped over still holds the deeper list in an item
        lists.back().ItemOpen = true;
      }
    }
    OpenList& list = lists.back();
    out_.WriteStr("<li");
    // A value is written only where the browser would count differently: after item 3 an item 4
    // needs none, an item 7 gets value="7". A new list starts at its item's number, so its first
    // item has none.
    if (list.Numbered && marker.ItemNumber != list.LastNumber + 1)
      out_.WriteStr(" value=\"" + std::to_string(marker.ItemNumber) + "\"");
    WriteParagraphId(doc, p);
    out_.WriteStr(">");
    list.LastNumber = marker.ItemNumber;
    // The li stays open so that a list one level deeper can be written inside it.
    list.ItemOpen = true;
    const std::string element = heading ? HeadingElement(heading) : std::string();
    if (heading) out_.WriteStr("<" + element + ">");
    WriteInline(doc, p);
    if (heading) out_.WriteStr("</" + element + ">");
  }

  // ---- inline content

  // The start tag of a jump item's link; empty when it has no safe target.
  std::string LinkStartTag(const TCustomDVData& doc, const TCustomDVItemInfo& item, int textStyleNo) {
    // Without a kept target, or with one that is refused below, href stays empty and the text is
    // written without a link.
    const TDVHyperlinkTarget* kept = HyperlinkTargetOf(doc, item);
    std::string href;
    if (kept) {
      const std::string& target = kept->Target;
      if (target.starts_with('#')) {
        // A target such as "#intro" names a bookmark of this document. It is changed to the id
        // BookmarkId gives that bookmark, so the two must build it alike. The id needs no
        // escaping, as WebIdPrefix leaves only a-z, 0-9 and hyphens. An unknown name gives a
        // negative number and no link.
        const int anchor = bookmarks_.AnchorOf(target.substr(1));
        if (anchor >= 0) href = "#bm-" + prefix_ + std::to_string(anchor);
      } else if (IsSafeLinkTarget(target)) {
        std::string scratch;
        href = EscapeHTMLAttribute(ctx_.DocumentText(target, kept->TargetCodePage, scratch));
      }
    }
    if (href.empty()) return {};
    std::string tag = "<a href=\"" + href + "\"";
    if (!item.Hint().empty()) {
      std::string scratch;
      tag += " title=\"" +
             EscapeHTMLAttribute(ctx_.DocumentText(item.Hint(), style_.GetStyleCodePage(textStyleNo), scratch)) + "\"";
    }
    return tag + ">";
  }

  // Writes the items of one paragraph between tags the caller has written. It starts with no
  // element open and closes all of its own at the end, so calls must not nest: inline_ and
  // pendingBreak_ belong to one paragraph at a time.
  void WriteInline(const TCustomDVData& doc, const Paragraph& p) {
    const bool main = &doc == &main_;
    for (int i = p.First; i < p.End; ++i) {
      const TCustomDVItemInfo& item = doc.GetItem(i);
      // Written once the elements the next content needs are open: "<strong>a</strong><br>b".
      pendingBreak_ = i > p.First && item.LineBreakBefore();
      // A bookmark further on in the paragraph, or one WriteParagraphId did not write, becomes an
      // empty span. This comes before the switch, so that the id exists even if its item is
      // skipped.
      if (main && item.Checkpoint() && item.Checkpoint() != paragraphIdWritten_) {
        const std::string id = BookmarkId(item.Checkpoint());
        if (!id.empty()) out_.WriteStr("<span id=\"" + id + "\"></span>");
      }
      const int textStyleNo = ItemTextStyleNo(doc, item);
      switch (item.StyleNo) {
        case dvikListMarker:
        case dvikNoteReference: continue;  // the list and the note list number them
        case dvikFootnote:
        case dvikEndnote:
          WriteNoteMark(static_cast<const TCustomDVNoteItemInfo&>(item));
          continue;
        case dvikPicture:
        case dvikHotPicture:
          // A picture takes its link but no text formatting, which is what -1 asks for.
          SetInline(doc, item, -1);
          WritePicture(static_cast<const TDVGraphicItemInfo&>(item));
          continue;
        default: break;
      }
      if (textStyleNo < 0) continue;  // kinds without HTML of their own here
      const THTMLTextStyleFacts& facts = ctx_.Cache.TextStyle(textStyleNo);
      if (facts.Excluded) continue;
      SetInline(doc, item, textStyleNo);
      // Numbers from 0 are text, negative ones are other kinds of item. A tab becomes four
      // no-break spaces, because browsers collapse ordinary white space.
      if (item.StyleNo >= 0)
        WriteText(item, doc.GetItemText(i), facts);
      else if (item.StyleNo == dvikTab)
        out_.WriteStr("&nbsp;&nbsp;&nbsp;&nbsp;");
      else if (const auto* label = dynamic_cast<const TDVLabelItemInfo*>(&item))
        WriteLabelText(ctx_, doc, item, label->Text);
    }
    FlushBreak();
    // The caller writes the end tag of the block next, so nothing may stay open inside it.
    inline_.CloseAll();
    paragraphIdWritten_ = nullptr;
  }

  // Writes the line break owed to the current item, at most once: the flag is cleared, so the call
  // after the last item adds no second one.
  void FlushBreak() {
    if (!pendingBreak_) return;
    out_.WriteStr("<br>\n");
    pendingBreak_ = false;
  }

  // The open elements for an item: its link, then its text style's formatting (none for -1).
  void SetInline(const TCustomDVData& doc, const TCustomDVItemInfo& item, int textStyleNo) {
    // The inline stack keeps a pointer to the tags it was given until the next change, so this
    // empty set has to outlive the call.
    static const TWebTags kNone;
    std::string link;
    // Runs of one link give equal start tags, by which the stack sees that the link can stay open.
    if (IsJumpItem(style_, item, textStyleNo)) link = LinkStartTag(doc, item, textStyleNo);
    if (textStyleNo < 0) {
      inline_.Set(link, kNone);
    } else {
      const TWebStyleTags& tags = tags_.Of(textStyleNo);
      inline_.Set(link, link.empty() ? tags.Plain : tags.InLink);
    }
    // Comes after Set: two runs of one style stay in one strong element with the break inside,
    // while a break before a run of another style stands after the old end tag.
    FlushBreak();
  }

  // Text reaches the output in one of three ways: two-byte text is converted directly, text of a
  // code page with ready byte forms uses these, and other text goes through DocumentText first.
  // All three escape it.
  void WriteText(const TCustomDVItemInfo& item, std::string_view text, const THTMLTextStyleFacts& facts) {
    if (text.empty()) return;
    if (item.UnicodeText()) {
      WriteEscapedHTMLUnicodeText(out_, text, false, true);
      return;
    }
    // Raw HTML of a style is escaped all the same: nothing of the input is written as markup.
    if (const THTMLByteForms* forms = facts.CodePageFacts->ByteForms.get()) {
      WriteEscapedHTMLText(out_, text, forms);
      return;
    }
    WriteEscapedHTMLText(out_, ctx_.DocumentText(text, facts.TextCodePage, scratch_));
  }

  // Saves the picture through SavePictureFile and writes an img pointing to the location it
  // returns. Without an image or a location nothing is written, not even the alt text.
  void WritePicture(const TDVGraphicItemInfo& item) {
    if (!item.Image) return;
    const std::string location = SavePictureFile(ctx_, *item.Image, ctx_.BackgroundColor);
    if (location.empty()) return;
    std::string tag = "<img src=\"" + EscapeHTMLAttribute(location) + "\" alt=\"";
    std::string scratch;
    const CodePage cp = style_.GetStyleCodePage(-1);
    tag += EscapeHTMLAttribute(ctx_.DocumentText(item.Alt, cp, scratch)) + "\"";
    if (!item.NoHTMLImageSize) {
      // A size set on the item wins over that of the image, for width and height separately: a
      // width of 0 on the item with an image 640 wide gives 640.
      const int width = item.ImageWidth > 0 ? item.ImageWidth : item.Image->Width();
      const int height = item.ImageHeight > 0 ? item.ImageHeight : item.Image->Height();
      // Both sizes are written or neither, so a height without a width is left to the browser.
      if (width > 0 && height > 0)
        tag += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
    }
    if (!item.Hint().empty())
      tag += " title=\"" + EscapeHTMLAttribute(ctx_.DocumentText(item.Hint(), cp, scratch)) + "\"";
    out_.WriteStr(tag + ">");
  }

  // ---- notes

  std::string NoteId(const TCustomDVItemInfo& note, bool reference) const {
    // The map is keyed by the address of the TDVSeqItemInfo part, so the note is cast to that type
    // before the search.
    const auto found = noteNumbers_.find(static_cast<const TDVSeqItemInfo*>(&note));
    const int number = found == noteNumbers_.end() ? 0 : found->second;
    const std::string kind = note.StyleNo == dvikEndnote ? "en" : "fn";
    // The second footnote is "fn-2" in the list and "fnref-2" at its mark, or "fn-news-2" and
    // "fnref-news-2" with a prefix. Mark and list link to each other by these ids, so both must
    // take them from here.
    return kind + (reference ? "ref-" : "-") + prefix_ + std::to_string(number);
  }

  // The mark stands outside the run's elements: a link cannot hold its link, and the notes'
  // numbers are plain.
  void WriteNoteMark(const TCustomDVNoteItemInfo& note) {
    // Closing first puts a pending line break outside the old formatting as well. The next item
    // opens its elements again through SetInline.
    inline_.CloseAll();
    FlushBreak();
    DocumentSequences(main_);  // brings the label up to date
    out_.WriteStr("<sup><a href=\"#" + NoteId(note, false) + "\" id=\"" + NoteId(note, true) + "\">");
    WriteLabelText(ctx_, note.Document(), note, note.Text);
    out_.WriteStr("</a></sup>");
  }

  // Writes the notes of one class as a numbered list after the main text. Without such notes there
  // is no section at all.
  void WriteNoteSection(int noteClass) {
    std::vector<const TCustomDVNoteItemInfo*> notes;
    // The same sequence and order as in the constructor, so the numbers of the list agree with
    // those in the ids.
    for (const TDVSeqItemInfo* item : DocumentSequences(main_).Items())
      if (item->StyleNo == noteClass) notes.push_back(static_cast<const TCustomDVNoteItemInfo*>(item));
    if (notes.empty()) return;
    const bool endnotes = noteClass == dvikEndnote;
    out_.WriteStr(endnotes ? "<section class=\"endnotes\">\n<ol type=\"i\">\n" : "<section class=\"footnotes\">\n<ol>\n");
    for (const TCustomDVNoteItemInfo* note : notes) {
      out_.WriteStr("<li id=\"" + NoteId(*note, false) + "\">");
      WriteContainerContent(note->Document());
      // The link back follows the note's last character: a space before it would be text of its own.
      out_.WriteStr("<a href=\"#" + NoteId(*note, true) + "\">&#8617;</a></li>\n");
    }
    out_.WriteStr("</ol>\n</section>\n");
  }

  // ---- containers: table cells and notes

  // A container holding one plain paragraph gets its content directly (its alignment as the
  // container's style is the caller's); anything else as blocks.
  const Paragraph* SingleParagraph(const TCustomDVData& doc, std::vector<Paragraph>& paragraphs) {
    // The result points into the caller's vector, which must live and stay unchanged while it is
    // used.
    paragraphs = ParagraphsOf(doc);
    const Paragraph* single = nullptr;
    for (const Paragraph& p : paragraphs) {
      if (!HasContent(doc, p, false)) continue;
      // A second paragraph with content ends the search. Null thus means none, several or one that
      // needs an element of its own; a caller that must tell these apart looks at paragraphs
      // itself.
      if (single) return nullptr;
      single = &p;
    }
    if (!single) return nullptr;
    const TCustomDVItemInfo& first = doc.GetItem(single->First);
    if (first.StyleNo == dvikTable || first.StyleNo == dvikBreak || ListMarkerOf(doc, *single) || HeadingLevel(first))
      return nullptr;
    return single;
  }

  // Fills an element the caller has opened. Blocks are written with top false, so page breaks and
  // the read-more marker stay out of notes.
  void WriteContainerContent(const TCustomDVData& doc) {
    std::vector<Paragraph> paragraphs;
    if (const Paragraph* single = SingleParagraph(doc, paragraphs)) {
      WriteInline(doc, *single);
      return;
    }
    out_.WriteStr("\n");
    WriteBlocks(doc, false);
  }

  // ---- tables

  static std::string_view VAlignStyle(TDVCellVAlign align) {
    switch (align) {
      case TDVCellVAlign::dvcMiddle: return "vertical-align:middle";
      case TDVCellVAlign::dvcBottom: return "vertical-align:bottom";
      default: return {};
    }
  }

  void WriteTable(const TDVTableItemInfo& table) {
    const bool bordered = HTMLTableBorder(table) > 0;
    out_.WriteStr(bordered ? "<table border=\"1\">\n" : "<table>\n");
    const TDVTableRows& rows = table.Rows();
    // Keeps the count within the table, as the tags below depend on r meeting it.
    const int headingRows = std::clamp(table.HeadingRowCount, 0, rows.Count());
    for (int r = 0; r < rows.Count(); ++r) {
      const bool heading = r < headingRows;
      if (r == 0 && heading) out_.WriteStr("<thead>\n");
      // With 5 rows and 2 heading rows, thead opens before row 0 and gives way to tbody before row
      // 2. Without heading rows tbody opens before row 0.
      if (r == headingRows) out_.WriteStr(headingRows > 0 ? "</thead>\n<tbody>\n" : "<tbody>\n");
      out_.WriteStr("<tr>");
      // Only slots that hold a cell write one; for a slot without, Cell gives null.
      for (int c = 0; c < rows[r].SlotCount(); ++c)
        if (const TDVTableCellData* cell = rows[r].Cell(c)) WriteCell(*cell, heading);
      out_.WriteStr("</tr>\n");
    }
    // If all rows are heading rows the loop never reached tbody, so it is thead that is still
    // open. A table without rows has neither.
    if (rows.Count() > 0) out_.WriteStr(headingRows == rows.Count() ? "</thead>\n" : "</tbody>\n");
    out_.WriteStr("</table>\n");
  }

  // Writes a cell with its spans; a span of 1 is the default of HTML and is left out.
  void WriteCell(const TDVTableCellData& cell, bool heading) {
    const std::string_view element = heading ? "th" : "td";
    std::string tag(1, '<');
    tag += element;
    if (cell.SpanColumns() != 1) tag += " colspan=\"" + std::to_string(cell.SpanColumns()) + "\"";
    if (cell.SpanRows() != 1) tag += " rowspan=\"" + std::to_string(cell.SpanRows()) + "\"";
    std::vector<Paragraph> paragraphs;
    const Paragraph* single = SingleParagraph(cell, paragraphs);
    // A single paragraph has no p element to carry its alignment, so the cell takes it. Several
    // paragraphs each carry their own, and the cell is given none.
    const std::string_view align =
        single ? AlignmentDeclaration(style_.ParaStyles[cell.GetItem(single->First).ParaNo].Alignment, options_.Formatting)
               : std::string_view();
    tag += StyleAttribute(VAlignStyle(cell.VAlign), align);
    out_.WriteStr(tag + ">");
    if (single) {
      WriteInline(cell, *single);
    } else {
      bool any = false;
      // Separates a cell of several blocks from one without content, which becomes an empty
      // element without even a line break in it.
      for (const Paragraph& p : paragraphs) any = any || HasContent(cell, p, false);
      if (any) {
        out_.WriteStr("\n");
        WriteBlocks(cell, false);
      }
    }
    out_.WriteStr("</" + std::string(element) + ">");
  }

  // Members are initialised in this order: tags_ uses style_, inline_ uses out_ and bookmarks_
  // uses main_, so each must stay below what it needs. inline_ also stays below tags_, whose tags
  // it points to, and so is destroyed first.
  const TCustomDVData& main_;
  THTMLSaveContext& ctx_;
  THTMLOutput& out_;
  const TDVStyle& style_;
  const TWebHTMLOptions& options_;
  std::string prefix_;  // "P-" or empty
  TWebStyleTagCache tags_;
  TWebInlineStack inline_;
  const THTMLBookmarkAnchors bookmarks_;
  std::unordered_map<const TDVCPInfo*, int> checkpointNumbers_;
  std::unordered_map<const TDVSeqItemInfo*, int> noteNumbers_;  // per class, from 1
  // The checkpoint whose id the current block element carries; null again after each paragraph's
  // content.
  const TDVCPInfo* paragraphIdWritten_ = nullptr;
  bool pendingBreak_ = false;
  int topParagraphs_ = 0;
  // Shared by both ways of placing the marker, so that a save writes it at most once.
  bool readMoreWritten_ = false;
  std::string scratch_;
};

// The common part of both saves. It lets no exception out: failure is the false it returns.
bool SaveWebToOutput(const TDocView& docView, THTMLOutput& out, const std::string& path, const std::string& title,
                     const std::string& imagesPrefix, const TWebHTMLOptions& options,
                     const THTMLPictureTarget& pictures) {
  try {
    const TDVStyle& style = docView.Style();
    int imageCounter = 0;
    // The background handed to the picture code: the view's own colour, or the style's where the
    // view has none.
    const TColor background = docView.Color != clNone ? docView.Color : style.Color;
    THTMLSaveContext context(out, style, path, imagesPrefix, background, imageCounter,
                             TDVSaveOptions{TDVSaveOption::dvsoUTF8}, pictures);
    WebWriter(docView, context, options).WriteDocument(title);
    // Part of the try, so that an exception while the last of the output is written also makes the
    // save fail.
    out.Flush();
    return true;
  } catch (...) {
    // Passes on what was written before the failure. The result is false already, so a second
    // exception here is dropped.
    try {
      out.Flush();
    } catch (...) {
    }
    return false;
  }
}

}  // namespace

bool SaveWebHTMLToStream(const TDocView& docView, std::ostream& stream, const std::string& path,
                         const std::string& title, const std::string& imagesPrefix, const TWebHTMLOptions& options,
                         const THTMLPictureTarget& pictures) {
  THTMLOutput out(stream);
  if (!SaveWebToOutput(docView, out, path, title, imagesPrefix, options, pictures)) return false;
  // flush throws if the caller has turned on exceptions for the stream; otherwise an error only
  // shows in its state, which the return value tests.
  try {
    stream.flush();
  } catch (...) {
    return false;
  }
  return static_cast<bool>(stream);
}

bool SaveWebHTML(const TDocView& docView, const std::string& fileName, const std::string& title,
                 const std::string& imagesPrefix, const TWebHTMLOptions& options, const THTMLPictureTarget& pictures) {
  try {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // The inner block ends the life of out before the descriptor it writes to is closed.
    bool written;
    {
      THTMLOutput out(fd);
      written = SaveWebToOutput(docView, out, DirectoryOfFileName(fileName), title, imagesPrefix, options, pictures);
    }
    // Closed in a statement of its own, so that it happens after a failed write too. An error that
    // close reports counts as a failed save, since some file systems report a failed write only
    // then.
    const bool closed = ::close(fd) == 0;
    return written && closed;
  } catch (...) {
    return false;
  }
}

// Cuts at the first marker and leaves the marker out of both parts. Without one, the whole text is
// the first part and the second is empty. Both are views into html, which must outlive them.
std::pair<std::string_view, std::string_view> SplitReadMore(std::string_view html) {
  const std::size_t at = html.find(kReadMoreMarker);
  if (at == std::string_view::npos) return {html, {}};
  return {html.substr(0, at), html.substr(at + kReadMoreMarker.size())};
}

// Keeps ASCII letters, lowered, and digits; each run of other characters becomes one hyphen: "My
// Article #2" gives "my-article-2". Bytes beyond ASCII count as other characters. Different names
// can give the same prefix.
std::string WebIdPrefix(std::string_view name) {
  std::string prefix;
  bool gap = false;
  for (char c : name) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      // The hyphen is written only when a kept character follows, so there is none at the end, and
      // none at the start while prefix is empty.
      if (gap && !prefix.empty()) prefix.push_back('-');
      prefix.push_back(lower);
      gap = false;
    } else {
      gap = true;
    }
  }
  // A name with no letter or digit still gives a prefix that can be used.
  return prefix.empty() ? std::string("a") : prefix;
}

}  // namespace pennaro
