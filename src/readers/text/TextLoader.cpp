#include "readers/text/TextLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "document/CustomDVData.h"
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

  // The number of items Run appends, without appending them.
  std::size_t CountItems() {
    counting_ = true;
    Run();
    return counted_;
  }

  void Run() {
    constexpr Ch kTab = 9, kLF = 10, kFF = 12, kCR = 13;
    const std::size_t n = text_.size();
    std::size_t i = 0;
    while ((i = NextControl(i)) < n) {
      const Ch c = text_[i];
      if (c != kLF && c != kFF && c != kCR && (c != kTab || !tabsAsItems_)) {
        ++i;  // vertical tab and the other control characters are text
        continue;
      }
      Flush(i);
      segStart_ = ++i;
      switch (c) {
        case kTab: AppendTab(); break;
        case kLF:
        case kCR:
          paraPending_ = true;
          paraNo_ = otherParaNo_;
          // CR LF and LF CR are one line end: the other one right after is swallowed.
          if (i < n && text_[i] == (c == kLF ? kCR : kLF)) segStart_ = ++i;
          break;
        default:  // form feed
          pageBreakPending_ = !counting_ && data_.AllowsPageBreaks();
          paraPending_ = true;
          paraNo_ = otherParaNo_;
          break;
      }
    }
    Flush(n);
  }

 private:
  // The first position from i on that holds a code unit below 14 (the splitter's control
  // characters are all there), or the end. Eight bytes at a time for 8-bit text.
  std::size_t NextControl(std::size_t i) const {
    const std::size_t n = text_.size();
    if constexpr (sizeof(Ch) == 1 && std::endian::native == std::endian::little) {
      const char* p = text_.data();
      constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
      for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        // Flags bytes below 14; the lowest flag is always a true one.
        const std::uint64_t below = (x - 14 * kOnes) & ~x & kHighs;
        if (below) return i + static_cast<std::size_t>(std::countr_zero(below) >> 3);
      }
    }
    while (i < n && static_cast<std::make_unsigned_t<Ch>>(text_[i]) > 13) ++i;
    return i;
  }

  void AppendTab() {
    if (counting_) {
      ++counted_;
      paraPending_ = false;
      return;
    }
    auto tab = data_.NewItem<TDVTabItemInfo>(styleNo_);
    tab->ParaNo = paraPending_ ? paraNo_ : -1;
    data_.AppendItem({}, std::move(tab));
    paraPending_ = false;
  }

  void Flush(std::size_t end) {
    const auto segment = text_.substr(segStart_, end - segStart_);
    if (segment.empty() && !paraPending_) return;
    if (counting_) {
      ++counted_;
      paraPending_ = false;
      return;
    }
    AppendSegment(segment, paraPending_ || pageBreakPending_ ? paraNo_ : -1);
    paraPending_ = false;
    if (pageBreakPending_) {
      data_.MarkPageBreak(data_.ItemCount() - 1, true);
      pageBreakPending_ = false;
    }
    if (asSingleParagraph_ && firstParagraph_) {
      firstParagraph_ = false;
      data_.SetNewParagraphsAllowed(false);
    }
  }

  void AppendSegment(std::basic_string_view<Ch> segment, int paraNo) {
    std::string packed;
    std::string_view text;
    if constexpr (sizeof(Ch) == 1) {
      text = segment;
    } else {
      packed = PackUtf16LE(segment);
      text = packed;
    }
    if (tabsAsItems_)
      data_.AppendTextItem(text, styleNo_, paraNo, tag_, convert_);
    else
      data_.AppendTextItemReplacingTabs(text, styleNo_, paraNo, tag_, convert_);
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
  bool paraPending_;
  int paraNo_;
  bool pageBreakPending_ = false;
  bool firstParagraph_ = true;
  bool counting_ = false;
  std::size_t counted_ = 0;
};

template <typename Ch>
TTextLoadResult RunSplitter(TCustomDVData& data, std::basic_string_view<Ch> text, int textStyleNo,
                            int firstParaNo, int otherParaNo, bool asSingleParagraph, bool convert, int tag) {
  NewParagraphsGuard guard(data);
  try {
    // Counted first: a file of only tabs or line ends is one item per byte, and a list that
    // doubled its way there would hold up to three times the room at its last step.
    const std::size_t items =
        Splitter<Ch>(data, text, textStyleNo, firstParaNo, otherParaNo, asSingleParagraph, convert, tag)
            .CountItems();
    data.ReserveItems(static_cast<int>(std::min<std::size_t>(items, INT_MAX)));
    Splitter<Ch>(data, text, textStyleNo, firstParaNo, otherParaNo, asSingleParagraph, convert, tag)
        .Run();
    return TTextLoadResult::Ok;
  } catch (const std::bad_alloc&) {
    return TTextLoadResult::OutOfMemory;
  } catch (...) {
    return TTextLoadResult::CannotRead;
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

void ReplaceZeroBytes(char* p, std::size_t size) {
  char* const end = p + size;
  while ((p = static_cast<char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)))) != nullptr) *p++ = '?';
}

// A file descriptor closed on every way out.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// read() with EINTR retried; -1 on an error.
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// The whole file in one piece; false when it cannot be opened or read. One heap block on purpose:
// taking it makes the allocator first merge the many small blocks that the last clear of the
// document freed, so that the new items are laid out one after another instead of being
// scattered over the old ones (reading and freeing them later is then several times faster).
bool ReadFile(const std::string& fileName, std::string& bytes) {
  FileHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) return false;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  // The size is a hint: files that grow or report none (pipes, /proc) are read to their end. One
  // byte more than the size lets the end show without growing.
  bytes.resize(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1);
  std::size_t size = 0;
  for (;;) {
    if (size == bytes.size()) bytes.resize(2 * size);
    const ssize_t got = ReadSome(file.Get(), bytes.data() + size, bytes.size() - size);
    if (got < 0) return false;
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
    // A short read that brought a regular file to the size it reported is its end: no
    // further read needed to hear so.
    if (S_ISREG(info.st_mode) && size == static_cast<std::size_t>(info.st_size) && size < bytes.size()) break;
  }
  bytes.resize(size);
  return true;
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
    stream.clear();
    stream.seekg(pos);
  }
  // Not seekable: read in pieces.
  char buffer[65536];
  while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(stream.gcount()));
    if (!stream) break;
  }
  return !stream.bad();
}

}  // namespace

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

namespace {

TTextLoadResult Split8(TCustomDVData& data, std::string_view text, int styleNo, int firstParaNo, int otherParaNo,
                       bool asSingleParagraph, bool convert, int tag) {
  return RunSplitter<char>(data, text, styleNo < 0 ? dvikDefaultTextStyle : styleNo, firstParaNo, otherParaNo,
                           asSingleParagraph, convert, tag);
}

TTextLoadResult SplitUnicode(TCustomDVData& data, std::u16string_view text, int styleNo, int firstParaNo,
                             int otherParaNo, bool asSingleParagraph, int tag) {
  int unicodeStyleNo;
  try {
    TDVStyle* style = data.GetDVStyle();
    // Without a style sheet there is no Unicode style to put the text in.
    if (!style)
      return Split8(data, UnicodeToAnsi(text, CP_ACP), styleNo, firstParaNo, otherParaNo, asSingleParagraph,
                    false, tag);
    unicodeStyleNo = UnicodeCopyOfTextStyle(*style, ResolveRequestedStyle(data, styleNo, firstParaNo));
  } catch (const std::bad_alloc&) {
    return TTextLoadResult::OutOfMemory;
  } catch (...) {
    return TTextLoadResult::CannotRead;
  }
  return RunSplitter<char16_t>(data, text, unicodeStyleNo, firstParaNo, otherParaNo, asSingleParagraph, false,
                               tag);
}

}  // namespace

bool SplitText(TCustomDVData& data, std::string_view text, int styleNo, int firstParaNo,
               int otherParaNo, bool asSingleParagraph, bool convert, int tag) {
  return Split8(data, text, styleNo, firstParaNo, otherParaNo, asSingleParagraph, convert, tag) ==
         TTextLoadResult::Ok;
}

bool SplitText(TCustomDVData& data, std::u16string_view text, int styleNo, int firstParaNo,
               int otherParaNo, bool asSingleParagraph, int tag) {
  return SplitUnicode(data, text, styleNo, firstParaNo, otherParaNo, asSingleParagraph, tag) ==
         TTextLoadResult::Ok;
}

namespace {

TTextLoadResult LoadBytes(TCustomDVData& data, char* bytes, std::size_t size, int styleNo, int paraNo,
                          bool asSingleParagraph) {
  try {
    if (size == 0) return TTextLoadResult::Ok;
    ReplaceZeroBytes(bytes, size);

    std::string_view body(bytes, size);
    const bool bom = body.starts_with("\xEF\xBB\xBF");
    if (bom) body.remove_prefix(3);
    if (body.empty()) return TTextLoadResult::Ok;  // a byte order mark alone is an empty file
    std::string converted;
    if (!IsAscii(body) && (bom || IsValidUtf8(body))) {
      const std::u16string unicode = Utf8ToUtf16(body);
      const int resolved = ResolveRequestedStyle(data, styleNo, paraNo);
      const CodePage cp = data.GetStyleCodePage(resolved);
      if (!EncodeExactly(unicode, cp, converted)) {
        if (data.GetDVStyle())
          return SplitUnicode(data, std::u16string_view(unicode), styleNo, paraNo, paraNo, asSingleParagraph, 0);
        converted = UnicodeToAnsi(unicode, cp);
      }
      body = converted;
    }
    return Split8(data, body, styleNo, paraNo, paraNo, asSingleParagraph, true, 0);
  } catch (const std::bad_alloc&) {
    return TTextLoadResult::OutOfMemory;
  } catch (...) {
    return TTextLoadResult::CannotRead;
  }
}

}  // namespace

bool LoadTextFromStream(TCustomDVData& data, std::istream& stream, int styleNo, int paraNo,
                        bool asSingleParagraph) {
  try {
    std::string bytes;
    if (!ReadRest(stream, bytes)) return false;
    return LoadBytes(data, bytes.data(), bytes.size(), styleNo, paraNo, asSingleParagraph) == TTextLoadResult::Ok;
  } catch (...) {
    return false;
  }
}

TTextLoadResult LoadTextFile(TCustomDVData& data, const std::string& fileName, int styleNo, int paraNo,
                             bool asSingleParagraph) {
  try {
    std::string bytes;
    if (!ReadFile(fileName, bytes)) return TTextLoadResult::CannotRead;
    return LoadBytes(data, bytes.data(), bytes.size(), styleNo, paraNo, asSingleParagraph);
  } catch (const std::bad_alloc&) {
    return TTextLoadResult::OutOfMemory;
  } catch (...) {
    return TTextLoadResult::CannotRead;
  }
}

bool LoadText(TCustomDVData& data, const std::string& fileName, int styleNo, int paraNo,
              bool asSingleParagraph) {
  return LoadTextFile(data, fileName, styleNo, paraNo, asSingleParagraph) == TTextLoadResult::Ok;
}

}  // namespace pennaro
