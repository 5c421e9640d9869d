/*
 * Appends plain text to a document as text items, tab items and page breaks. LoadText opens a file
 * for LoadTextFromStream, which reads all the bytes, settles their encoding and calls one of the
 * two SplitText overloads: 8-bit text, or UTF-16 under a Unicode text style. Both run a Splitter,
 * which cuts the text at control characters. Exceptions in these steps come back as false, and
 * items appended before a failure stay in the document, as does a text style added to the style
 * sheet.
 */
#include "readers/TextLoader.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "document/CDVData.h"
#include "document/DVItem.h"
#include "document/DVStyle.h"
#include "platform/CodePages.h"

namespace pennaro {

namespace {

// Restores the document's NewParagraphsAllowed on every way out of a load.
class NewParagraphsGuard {
 public:
  explicit NewParagraphsGuard(TCustomDVData& data) : data_(data), saved_(data.NewParagraphsAllowed()) {}
  ~NewParagraphsGuard() { data_.SetNewParagraphsAllowed(saved_); }
  NewParagraphsGuard(const NewParagraphsGuard&) = delete;
  NewParagraphsGuard& operator=(const NewParagraphsGuard&) = delete;

 private:
  TCustomDVData& data_;
  bool saved_;
};

// One run of the splitter over 8-bit bytes or UTF-16 code units. Segments go to the document as
// text items of textStyleNo; tabs (while they are items) become tab items of the same style.
template <typename Ch>
class Splitter {
 public:
  // A firstParaNo of 0 or more makes the first segment start a paragraph; a negative one lets it
  // continue the document's last paragraph. otherParaNo serves each later paragraph.
  Splitter(TCustomDVData& data, std::basic_string_view<Ch> text, int textStyleNo, int firstParaNo,
           int otherParaNo, bool asSingleParagraph, bool convert, int tag)
      : data_(data),
        text_(text),
        styleNo_(textStyleNo),
        otherParaNo_(otherParaNo),
        asSingleParagraph_(asSingleParagraph),
        convert_(convert),
        tag_(tag),
        paraPending_(firstParaNo >= 0),
        paraNo_(firstParaNo) {
    const TDVStyle* style = data.GetDVStyle();
    // Without a style sheet the document replaces tabs by 8 spaces, so they are no items then.
    tabsAsItems_ = style && style->SpacesInTab <= 0;
  }

  // Each separator first flushes the text before it, so that text still gets the old paragraph
  // state, and only then changes the state for what follows.
  void Run() {
    constexpr Ch kTab = 9, kLF = 10, kFF = 12, kCR = 13;
    const std::size_t n = text_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Ch c = text_[i];
      // The second half of a CR LF or LF CR pair is dropped here. In "a\r\nb" the CR flushes "a"
      // and sets LF as the character to skip, so "b" starts the next paragraph. In "a\r\rb" the
      // second CR is no match and adds an empty paragraph between them.
      if (hasSkip_) {
        hasSkip_ = false;
        if (c == skip_) {
          segStart_ = i + 1;
          continue;
        }
      }
      // Where char is signed, bytes above 127 are negative and miss the first test, but the second
      // passes them as text. Other control characters stay in the segment too, as do tabs when
      // they are no items.
      if (c > kCR || (c != kLF && c != kFF && c != kCR && (c != kTab || !tabsAsItems_))) continue;
      Flush(i);
      segStart_ = i + 1;
      switch (c) {
        case kTab: AppendTab(); break;
        case kLF: StartParagraph(kCR); break;
        case kCR: StartParagraph(kLF); break;
        default:  // form feed
          // No skip is set here: in "\f\r\n" the CR flushes an empty paragraph that carries the
          // page break, and the following text starts another one.
          pageBreakPending_ = data_.AllowsPageBreaks();
          paraPending_ = true;
          paraNo_ = otherParaNo_;
          break;
      }
    }
    Flush(n);
  }

 private:
  void StartParagraph(Ch skip) {
    paraPending_ = true;
    paraNo_ = otherParaNo_;
    skip_ = skip;
    hasSkip_ = true;
  }

  void AppendTab() {
    auto tab = std::make_unique<TDVTabItemInfo>(styleNo_);
    tab->ParaNo = paraPending_ ? paraNo_ : -1;
    data_.AppendItem(std::string(), std::move(tab));
    paraPending_ = false;
  }

  // Sends the text from segStart_ up to end. An empty segment is still sent when a paragraph is
  // pending, which keeps blank lines and gives text ending in a line break an empty last
  // paragraph. A paragraph number of -1 means the item continues the current paragraph.
  void Flush(std::size_t end) {
    const auto segment = text_.substr(segStart_, end - segStart_);
    if (segment.empty() && !paraPending_) return;
    AppendSegment(segment, paraPending_ || pageBreakPending_ ? paraNo_ : -1);
    paraPending_ = false;
    if (pageBreakPending_) {
      // The mark goes on the last item of the document, so it must follow the append.
      data_.MarkPageBreak(data_.ItemCount() - 1, true);
      pageBreakPending_ = false;
    }
    // New paragraphs are switched off only after the first segment is in, so that one can still
    // start its own paragraph.
    if (asSingleParagraph_ && firstParagraph_) {
      firstParagraph_ = false;
      data_.SetNewParagraphsAllowed(false);
    }
  }

  // Text items hold their text as a byte string. UTF-16 text is stored in it as little-endian byte
  // pairs, so styleNo_ must be a Unicode style then.
  void AppendSegment(std::basic_string_view<Ch> segment, int paraNo) {
    std::string text;
    if constexpr (sizeof(Ch) == 1)
      text.assign(segment.data(), segment.size());
    else
      text = PackUtf16LE(segment);
    if (tabsAsItems_)
      data_.AppendTextItem(std::move(text), styleNo_, paraNo, tag_, convert_);
    else
      data_.AppendTextItemReplacingTabs(std::move(text), styleNo_, paraNo, tag_, convert_);
  }

  TCustomDVData& data_;
  std::basic_string_view<Ch> text_;
  int styleNo_;
  int otherParaNo_;
  bool asSingleParagraph_;
  bool convert_;
  int tag_;
  bool tabsAsItems_ = true;

  std::size_t segStart_ = 0;
  // Set while the next item has to start a paragraph; paraNo_ is the number it takes.
  bool paraPending_;
  int paraNo_;
  bool pageBreakPending_ = false;
  bool hasSkip_ = false;
  Ch skip_ = 0;
  bool firstParagraph_ = true;
};

template <typename Ch>
bool RunSplitter(TCustomDVData& data, std::basic_string_view<Ch> text, int textStyleNo,
                 int firstParaNo, int otherParaNo, bool asSingleParagraph, bool convert, int tag) {
  // Built outside the try block, so the flag is restored after a caught exception as well.
  NewParagraphsGuard guard(data);
  try {
    Splitter<Ch>(data, text, textStyleNo, firstParaNo, otherParaNo, asSingleParagraph, convert, tag)
        .Run();
    return true;
  } catch (...) {
    return false;
  }
}

// The text style the items of a load resolve to: dvikDefaultTextStyle takes the DefStyleNo of the
// paragraph the text starts in.
int ResolveRequestedStyle(const TCustomDVData& data, int styleNo, int paraNo) {
  if (styleNo >= 0) return styleNo;
  TDVTextItemInfo probe(dvikDefaultTextStyle);
  if (paraNo >= 0)
    probe.ParaNo = paraNo;
  else
    probe.ParaNo = data.ItemCount() > 0 ? data.GetItem(data.ItemCount() - 1).ParaNo : 0;
  return data.ResolveTextStyleNo(probe);
}

bool HasBytesAbove127(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
}

// Reads everything from the stream's position on. False on a read error.
bool ReadRest(std::istream& stream, std::string& bytes) {
  if (!stream) return false;
  const std::istream::pos_type pos = stream.tellg();
  if (pos != std::istream::pos_type(-1)) {
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(pos);
    if (end != std::istream::pos_type(-1) && end >= pos && stream) {
      bytes.resize(static_cast<std::size_t>(end - pos));
      if (bytes.empty()) return true;
      stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return stream.gcount() == static_cast<std::streamsize>(bytes.size()) && !stream.bad();
    }
    // A failed seek leaves the stream in a failed state, in which the reads below would deliver
    // nothing.
    stream.clear();
    stream.seekg(pos);
  }
  // Not seekable: read in pieces.
  char buffer[65536];
  // The last piece is usually short and sets the fail bit, so gcount decides whether there is
  // something to keep. Of 100000 bytes, the first pass takes 65536 and the second 34464.
  while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(stream.gcount()));
    if (!stream) break;
  }
  return !stream.bad();
}

}  // namespace

// Returns the first Unicode style that otherwise equals styleNo, so repeated loads share one. A
// new copy goes at the end of the list, which leaves existing style numbers valid.
int UnicodeCopyOfTextStyle(TDVStyle& style, int styleNo) {
  const TFontInfo& source = style.TextStyles[styleNo];
  const TDVFontInfoProperties ignoreUnicode{TDVFontInfoProperty::dvfiUnicode};
  for (int i = 0; i < style.TextStyles.Count(); ++i) {
    const TFontInfo& candidate = style.TextStyles[i];
    if (candidate.Unicode && candidate.IsEqual(source, ignoreUnicode)) return i;
  }
  TFontInfo copy(source);  // source may be the invalid-style substitute; copy it first
  copy.Unicode = true;
  copy.Standard = false;
  style.TextStyles.Add(copy);
  return style.TextStyles.Count() - 1;
}

bool SplitText(TCustomDVData& data, std::string_view text, int styleNo, int firstParaNo,
               int otherParaNo, bool asSingleParagraph, bool convert, int tag) {
  return RunSplitter<char>(data, text, styleNo < 0 ? dvikDefaultTextStyle : styleNo, firstParaNo,
                           otherParaNo, asSingleParagraph, convert, tag);
}

bool SplitText(TCustomDVData& data, std::u16string_view text, int styleNo, int firstParaNo,
               int otherParaNo, bool asSingleParagraph, int tag) {
  int unicodeStyleNo;
  try {
    TDVStyle* style = data.GetDVStyle();
    // Without a style sheet there is no Unicode style to put the text in.
    if (!style)
      return SplitText(data, UnicodeToAnsi(text, CP_ACP), styleNo, firstParaNo, otherParaNo,
                       asSingleParagraph, false, tag);
    unicodeStyleNo = UnicodeCopyOfTextStyle(*style, ResolveRequestedStyle(data, styleNo, firstParaNo));
  } catch (...) {
    return false;
  }
  return RunSplitter<char16_t>(data, text, unicodeStyleNo, firstParaNo, otherParaNo,
                               asSingleParagraph, false, tag);
}

bool LoadTextFromStream(TCustomDVData& data, std::istream& stream, int styleNo, int paraNo,
                        bool asSingleParagraph) {
  std::string bytes;
  try {
    if (!ReadRest(stream, bytes)) return false;
    // The splitter would turn empty text into an empty paragraph when paraNo is 0 or more.
    if (bytes.empty()) return true;
    std::replace(bytes.begin(), bytes.end(), '\0', '?');

    std::string_view body = bytes;
    const bool bom = body.starts_with("\xEF\xBB\xBF");
    if (bom) body.remove_prefix(3);
    if (body.empty()) return true;  // a byte order mark alone is an empty file
    // Pure ASCII needs no decoding. Without a byte order mark the bytes must be valid UTF-8: C3 A9
    // is decoded to U+00E9, while a lone E9 goes to the splitter unchanged.
    if (HasBytesAbove127(body) && (bom || IsValidUtf8(body))) {
      const std::u16string unicode = Utf8ToUtf16(body);
      const int resolved = ResolveRequestedStyle(data, styleNo, paraNo);
      const CodePage cp = data.GetStyleCodePage(resolved);
      // Text that fits the style's code page stays 8-bit and needs no Unicode style. Without a
      // style sheet it is converted even if it does not fit.
      if (!data.GetDVStyle() || CanEncode(unicode, cp)) {
        bytes = UnicodeToAnsi(unicode, cp);
        // The assignment replaced the buffer that body pointed into.
        body = bytes;
      } else {
        return SplitText(data, std::u16string_view(unicode), styleNo, paraNo, paraNo,
                         asSingleParagraph, 0);
      }
    }
    return SplitText(data, body, styleNo, paraNo, paraNo, asSingleParagraph, true, 0);
  } catch (...) {
    return false;
  }
}

bool LoadText(TCustomDVData& data, const std::string& fileName, int styleNo, int paraNo,
              bool asSingleParagraph) {
  try {
    // Binary mode keeps the line breaks as stored and the byte count equal to the size ReadRest
    // measures.
    std::ifstream file(fileName, std::ios::in | std::ios::binary);
    if (!file.is_open()) return false;
    return LoadTextFromStream(data, file, styleNo, paraNo, asSingleParagraph);
  } catch (...) {
    return false;
  }
}

}  // namespace pennaro
