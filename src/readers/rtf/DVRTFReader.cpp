// The reader's lexical layer: the input window, the main loop with its text, binary and hex
// modes, control words and symbols with their parameters, and the dispatch of keywords by kind.
#include "readers/rtf/DVRTFReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <streambuf>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pennaro {
namespace {

constexpr std::size_t kWindowSize = 4096;
constexpr std::int64_t kProgressThreshold = 20480;
constexpr std::size_t kKeptSavedStates = 64;
constexpr std::size_t kFastKeywordSpan = 64;

constexpr bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr std::array<bool, 256> MakeLetterTable() {
  std::array<bool, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = IsLetter(static_cast<std::uint8_t>(i));
  return t;
}
constexpr std::array<bool, 256> kLetter = MakeLetterTable();

inline std::uint64_t ToBigEndian(std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
  return v;
}
constexpr bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

int HexValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes that may join a run of plain text: everything the main loop or the character path
// treats specially is excluded.
constexpr std::array<bool, 256> MakePlainTable() {
  std::array<bool, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = true;
  for (int c : {0, 9, 10, 13, int('\\'), int('{'), int('}')}) t[static_cast<std::size_t>(c)] = false;
  return t;
}
constexpr std::array<bool, 256> kPlain = MakePlainTable();

// True when one of the eight bytes may be one that ends a plain run: below 14 (covers 0, 9, 10,
// 13) or '\\', '{', '}'. False positives only cost the byte-by-byte check.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;
constexpr std::uint64_t ZeroByteMarks(std::uint64_t v) { return (v - kOnes) & ~v & kHighs; }
// High bits of the bytes of x (little-endian order) that may end a plain run; the lowest mark is
// exact for its criterion, marks above it may be false.
constexpr std::uint64_t SpecialByteMarks(std::uint64_t x) {
  return ((x - kOnes * 14) & ~x & kHighs) | ZeroByteMarks(x ^ (kOnes * '\\')) | ZeroByteMarks(x ^ (kOnes * '{')) |
         ZeroByteMarks(x ^ (kOnes * '}'));
}

// High bits of the bytes of x (little-endian order) that are not ASCII letters: folded to lower
// case, a letter is 'a'..'z' with its own high bit clear.
constexpr std::uint64_t NonLetterMarks(std::uint64_t x) {
  const std::uint64_t v = (x | (kOnes * 0x20)) & ~kHighs;
  const std::uint64_t atLeastA = v + kOnes * (0x80 - 'a');
  const std::uint64_t pastZ = v + kOnes * (0x80 - 'z' - 1);
  return ~(atLeastA & ~pastZ & ~x) & kHighs;
}

// The number written by the first count (0..7) of the eight digit values of v (little-endian
// order, one per byte, 0..9 where counted).
constexpr std::uint64_t DigitsValue(std::uint64_t v, std::size_t count) {
  // The counted digits go to the top bytes, zeros (leading) before them; then pairs, fours and
  // the eight are combined by multiplication.
  v = count == 0 ? 0 : (v << (8 * (8 - count))) * (count < 8);
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
}

// How far pos is through size, in percent rounded to the nearest (0 for no size), kept within
// the byte the progress event carries.
std::uint8_t Percent(std::int64_t pos, std::int64_t size) {
  if (size <= 0) return 0;
  const std::int64_t v = (pos * 100 + size / 2) / size;
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

TDVRTFReader::TDVRTFReader() { Clear(); }

TDVRTFReader::~TDVRTFReader() = default;

void TDVRTFReader::Clear() {
  styleSheet_.Clear();
  fontTable_.Clear();
  colorTable_.clear();
  listTable_.clear();
  overrideTable_.clear();
  listIdIndex_.Clear();
  lsNumberIndex_.Clear();
  liveRecords_ = 0;
  for (SavedRecord& record : records_) {
    record.state->Release(spareBlocks_);
    record.kept = false;
  }
  spareBlocks_.Clear();
  nonCharWritten_ = true;
  if (records_.size() > kKeptSavedStates) records_.resize(kKeptSavedStates);
  savedIndex_.clear();
  tabsCompletedFrom_.Release();
  tabsCompleted_.Release();
  completedListTabPos_.reset();
  rowFinishedFrom_.Release();
  rowFinished_.Release();
  if (savedIndex_.capacity() > 4 * kKeptSavedStates) savedIndex_.shrink_to_fit();
  depth_ = 0;
  state_.Reset();
  CharPropsChanged();
  pending8_.clear();
  pendingW_.clear();
  position_ = rtf_pos_ParaBreak;
  hiddenStart_ = false;
  picture_.reset();
  pictureWritePos_ = 0;
  object_.reset();
  pendingMarker_.reset();
  codePage_ = DefCodePage;
  fallback_ = 1;
  skip_ = 0;
  binLeft_ = 0;
  star_ = false;
  hexHigh_ = 0;
  hexHaveHigh_ = false;
  pictureHexHigh_ = false;
  pictureNibble_ = 0;
  openTableLevels_ = 0;
  rowAlignment_ = 0;
  rowAlignmentSet_ = false;
  sectNumLevel_ = 0;
  shppictInserted_ = false;
  fontNameOpen_ = false;
  notePosition_ = rtf_pos_ParaBreak;
  rowOpen_ = false;
  rowOpenAroundNote_ = false;
  openLevelsAroundNote_ = 0;
  noteDefinesRows_ = false;
  shapePropertyName_.clear();
  shapeTextRead_ = false;
  afterShapeText_ = false;
  shapeTextDepths_.clear();
  objectInserted_ = false;
  pushedBack_ = false;
  last_ = 0;
  if (PixelsPerInch == 0) PixelsPerInch = 96;
}

namespace {

// A regular file read straight into the reader's window: no stream buffer between, and the
// size from fstat, so that finding it costs the load no seeks (a seek only moves the position
// the next read starts from). Articles are small, so these fixed costs of a file stream were a
// good part of reading one.
class TRegularFileBuffer : public std::streambuf {
 public:
  explicit TRegularFileBuffer(const std::string& fileName) : fd_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) size_ = info.st_size;
  }
  TRegularFileBuffer(const TRegularFileBuffer&) = delete;
  TRegularFileBuffer& operator=(const TRegularFileBuffer&) = delete;
  ~TRegularFileBuffer() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Regular() const { return size_ >= 0; }

 protected:
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    std::streamsize done = 0;
    if (gptr() != egptr() && n > 0) {  // the byte an underflow took
      *s = *gptr();
      gbump(1);
      done = 1;
    }
    while (done < n) {
      const ssize_t got = Read(s + done, n - done);
      if (got <= 0) break;
      done += got;
    }
    return done;
  }
  int_type underflow() override {
    if (gptr() != egptr()) return traits_type::to_int_type(*gptr());
    if (Read(&byte_, 1) != 1) return traits_type::eof();
    setg(&byte_, &byte_, &byte_ + 1);
    return traits_type::to_int_type(byte_);
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const off_type here = next_ - (egptr() - gptr());
    const off_type target = dir == std::ios_base::beg ? off : dir == std::ios_base::cur ? here + off : size_ + off;
    if (target < 0) return pos_type(off_type(-1));
    setg(nullptr, nullptr, nullptr);
    next_ = target;
    return pos_type(target);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  ssize_t Read(char* s, std::streamsize n) {
    if (next_ != at_) {
      if (::lseek(fd_, next_, SEEK_SET) < 0) return -1;
      at_ = next_;
    }
    ssize_t got;
    do got = ::read(fd_, s, static_cast<std::size_t>(n));
    while (got < 0 && errno == EINTR);
    if (got > 0) next_ = at_ += got;
    return got;
  }

  int fd_;
  off_type size_ = -1;  // -1: not a regular file
  off_type at_ = 0;     // the descriptor's position
  off_type next_ = 0;   // where the next read starts
  char byte_ = 0;
};

}  // namespace

TDVRTFReadResult TDVRTFReader::ParseFile(const std::string& FileName) {
  {
    TRegularFileBuffer buffer(FileName);
    if (buffer.Regular()) {
      std::istream stream(&buffer);
      return ParseStream(stream);
    }
  }
  // Anything else (missing, a directory, a device) goes through a file stream: it reads input
  // of no known size, and what it cannot open is rtf_rr_CannotOpen.
  std::ifstream file(FileName, std::ios::in | std::ios::binary);
  if (!file.is_open()) return rtf_rr_CannotOpen;
  return ParseStream(file);
}

TDVRTFReadResult TDVRTFReader::ParseStream(std::istream& Stream) {
  TDVRTFReadResult result = rtf_rr_Exception;
  progressOn_ = false;
  try {
    stream_ = &Stream;
    Stream.clear();
    inputSize_ = std::numeric_limits<std::int64_t>::max();
    const std::istream::pos_type start = Stream.tellg();
    if (start != std::istream::pos_type(-1)) {
      Stream.seekg(0, std::ios::end);
      const std::istream::pos_type end = Stream.tellg();
      Stream.seekg(start);
      if (end != std::istream::pos_type(-1)) inputSize_ = static_cast<std::int64_t>(end - start);
    }
    Stream.clear();
    streamPos_ = 0;
    Clear();
    window_ = std::make_unique<std::uint8_t[]>(kWindowSize);
    windowLen_ = kWindowSize;
    next_ = kWindowSize;
    progressOn_ = inputSize_ > kProgressThreshold &&
                  inputSize_ != std::numeric_limits<std::int64_t>::max() && OnProgress;
    if (progressOn_) OnProgress(*this, rtf_prg_Begin, 0);
    result = MainLoop();
  } catch (const std::bad_alloc&) {
    result = rtf_rr_Exception;
  } catch (...) {
    result = rtf_rr_Exception;
  }
  window_.reset();
  windowLen_ = 0;
  next_ = 0;
  pushedBack_ = false;
  stream_ = nullptr;
  if (progressOn_) {
    try {
      OnProgress(*this, rtf_prg_Done, 0);
    } catch (...) {
      if (result == rtf_rr_Ok) result = rtf_rr_Exception;
    }
  }
  return result;
}

bool TDVRTFReader::Refill() {
  if (progressOn_) OnProgress(*this, rtf_prg_Step, Percent(streamPos_, inputSize_));
  std::size_t want = kWindowSize;
  if (inputSize_ - streamPos_ < static_cast<std::int64_t>(kWindowSize))
    want = static_cast<std::size_t>(inputSize_ - streamPos_);
  stream_->read(reinterpret_cast<char*>(window_.get()), static_cast<std::streamsize>(want));
  const std::size_t got = static_cast<std::size_t>(stream_->gcount());
  streamPos_ += static_cast<std::int64_t>(got);
  windowLen_ = got;
  next_ = 0;
  if (got == 0) {
    // The stream ended before the size it reported (or never reported one).
    inputSize_ = streamPos_;
    return false;
  }
  return true;
}

TDVRTFReadResult TDVRTFReader::MainLoop() {
  TDVRTFReadResult r = rtf_rr_Ok;
  for (;;) {
    // Straight from the window while it lasts; a pushed-back byte or a refill the long way.
    std::uint8_t c;
    if (!pushedBack_ && next_ < windowLen_) {
      c = window_[next_++];
    } else {
      if (AtEnd()) break;
      c = Fetch();
    }
    const TDVRTFInputMode mode = state_.InputMode;
    if (mode == rtf_im_Binary) {
      r = CharacterPath(c);
      if (r != rtf_rr_Ok) return r;
      continue;
    }
    switch (c) {
      case '\n':
      case '\r':
        continue;
      case '\\':
        r = ReadKeyword();
        break;
      case '{':
        skip_ = 0;
        r = OpenGroup();
        break;
      case '}':
        skip_ = 0;
        r = CloseGroup();
        if (r != rtf_rr_Ok) return r;
        if (depth_ == 0) return EndOfLoop();
        continue;
      default:
        if (mode == rtf_im_Text) {
          if (skip_ > 0) {
            --skip_;
            continue;
          }
          r = PlainTextRun(c);
        } else if (mode == rtf_im_Hex) {
          r = HexDigit(c);
        } else {
          return rtf_rr_InternalState;
        }
        break;
    }
    if (r != rtf_rr_Ok) return r;
  }
  return EndOfLoop();
}

TDVRTFReadResult TDVRTFReader::EndOfLoop() {
  FireUpdateMarker();
  for (std::int32_t i = 0; i < openTableLevels_; ++i) {
    bool processed = true;
    FireTable(rtf_tbl_CloseAtEnd, processed);
  }
  openTableLevels_ = 0;
  // The placeholder the last ';' of the colour table appended. A table whose last colour lacks
  // its ';' ends with a real colour, which is kept.
  if (!colorTable_.empty() && colorTable_.back() == clWindowText) colorTable_.pop_back();
  if (depth_ > 0) return rtf_rr_UnclosedGroup;
  return Flush(0);
}

[[gnu::always_inline]] inline TDVRTFReadResult TDVRTFReader::PlainTextRun(std::uint8_t first) {
  if (state_.Destination != dst_Text || !kPlain[first]) return CharacterPath(first);
  // A run of ordinary bytes in the text destination: one table update and one append, exactly
  // as adding the bytes one by one would do. The run starts at the byte just fetched.
  UpdateTableLevels(true);
  if (!pendingW_.empty()) {
    const TDVRTFReadResult r = Flush(0);
    if (r != rtf_rr_Ok) return r;
  }
  const std::uint8_t* w = window_.get();
  std::size_t end = next_;
#if defined(__SSE2__)
  // Sixteen bytes a compare: stop at the first byte below 14 or equal to '\\', '{' or '}'; the
  // bytes below 14 that are plain after all are passed by the byte loop.
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i open = _mm_set1_epi8('{');
  const __m128i close = _mm_set1_epi8('}');
  const __m128i thirteen = _mm_set1_epi8(13);
  auto marks = [&](std::size_t at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + at));
    // Unsigned x < 14 is min(x, 13) == x.
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(x, thirteen), x);
    const __m128i hit = _mm_or_si128(_mm_or_si128(low, _mm_cmpeq_epi8(x, backslash)),
                                     _mm_or_si128(_mm_cmpeq_epi8(x, open), _mm_cmpeq_epi8(x, close)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
  };
  // Thirty-two bytes a step: most runs end within the first, so its branch is well predicted.
  while (end + 32 <= windowLen_) {
    const std::uint32_t mask = marks(end) | marks(end + 16) << 16;
    if (mask != 0) {
      end += static_cast<std::size_t>(std::countr_zero(mask));
      goto found;
    }
    end += 32;
  }
  if (end + 16 <= windowLen_) {
    const std::uint32_t mask = marks(end);
    if (mask != 0) {
      end += static_cast<std::size_t>(std::countr_zero(mask));
      goto found;
    }
    end += 16;
  }
#endif
  while (end + 8 <= windowLen_) {
    std::uint64_t x;
    std::memcpy(&x, w + end, 8);
    const std::uint64_t special = SpecialByteMarks(x);
    if (special != 0) {
      end += static_cast<std::size_t>(std::countr_zero(special)) / 8;
      break;
    }
    end += 8;
  }
#if defined(__SSE2__)
found:
#endif
  while (end < windowLen_ && kPlain[w[end]]) ++end;
  pending8_.append(reinterpret_cast<const char*>(w + next_ - 1), end - next_ + 1);
  last_ = w[end - 1];
  next_ = end;
  pushedBack_ = false;
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::HexDigit(std::uint8_t c) {
  nonCharWritten_ = true;
  const int v = HexValue(c);
  if (v < 0) return rtf_rr_BadHex;
  if (!hexHaveHigh_) {
    hexHigh_ = static_cast<std::uint8_t>(v);
    hexHaveHigh_ = true;
    return rtf_rr_Ok;
  }
  const auto byte = static_cast<std::uint8_t>(hexHigh_ * 16 + v);
  hexHaveHigh_ = false;
  state_.InputMode = rtf_im_Text;
  if (skip_ > 0) {
    --skip_;
    return rtf_rr_Ok;
  }
  return CharacterPath(byte);
}

[[gnu::always_inline]] inline const TDVRTFSymbol* TDVRTFReader::LookUpKeyword(std::string_view keyword,
                                                                           TKeywordKey key) {
  if (keyword.size() > 16) return FindRTFKeyword(keyword, key.head);
  TKeywordMemo& memo =
      keywordMemo_[((key.head ^ (key.tail * 0xC2B2AE3D27D4EB4Full) ^ keyword.size()) * 0x9E3779B97F4A7C15ull) >> 56];
  if (memo.length == keyword.size() && memo.key.head == key.head && memo.key.tail == key.tail) return memo.symbol;
  const TDVRTFSymbol* symbol = FindRTFKeyword(keyword, key.head);
  memo = {key, keyword.size(), symbol};
  return symbol;
}

[[gnu::always_inline]] inline TDVRTFReadResult TDVRTFReader::PropertyKeyword(const TDVRTFSymbol& sym,
                                                                         std::int32_t param, bool hasParam) {
  const std::int32_t value = (sym.useDefault || !hasParam) ? sym.defaultValue : param;
  if (state_.Destination == dst_Text && sym.scope == rtf_sc_Char) {
    const TDVRTFReadResult r = FlushWithTableOpening();
    if (r != rtf_rr_Ok) return r;
    // Character formatting in the text, the most common keyword of all.
    if (sym.index >= 0 && sym.index <= rtf_pa_LastCharacter)
      return CharacterProperty(static_cast<TDVRTFPropAction>(sym.index), value);
  }
  nonCharWritten_ = true;
  return PropertyAction(sym.index, value, hasParam);
}

// Inlined into the readers of keywords: the word's numbers and parameter stay in registers.
[[gnu::always_inline]] inline TDVRTFReadResult TDVRTFReader::DispatchKeyword(std::string_view keyword, TKeywordKey key,
                                                                         std::int32_t param, bool hasParam) {
  if (OnTranslateKeyword) {
    translated_.clear();
    bool doDefault = true;
    OnTranslateKeyword(*this, keyword, param, hasParam, translated_, doDefault);
    if (!translated_.empty()) {
      const TDVRTFReadResult r = TranslatedText(keyword, doDefault);
      if (r != rtf_rr_Ok) return r;
      // The word now lies where TranslatedText moved it (the view is taken by value, so that in
      // the common case it stays in registers).
      if (doDefault)
        keyword = keyword.size() > 16 ? std::string_view(keyword_) : std::string_view(shortKeyword_, keyword.size());
    }
    if (!doDefault) return rtf_rr_Ok;
  }

  const TDVRTFSymbol* sym = LookUpKeyword(keyword, key);
  const bool star = star_;
  star_ = false;
  if (sym == nullptr) {
    nonCharWritten_ = true;
    if (star) state_.Destination = dst_Skip;
    return rtf_rr_Ok;
  }
  // Each kind in a function of its own, so this stays small on the path every keyword takes.
  if (sym->kind == rtf_kk_Prop) return PropertyKeyword(*sym, param, hasParam);
  return OtherKeyword(*sym, param);
}

TDVRTFReadResult TDVRTFReader::ReadKeyword() {
  // Common case: the word, its parameter and its delimiter all lie within kFastKeywordSpan bytes
  // well inside the window, and are read in place (eight bytes at a time, up to eight past them).
  if (pushedBack_ || windowLen_ - next_ < kFastKeywordSpan + 8) return ReadKeywordByBytes();
  const std::uint8_t* const w = window_.get();
  const std::uint8_t* const k = w + next_;
  std::uint64_t head;
  std::memcpy(&head, k, 8);
  // Most words end within their first eight bytes, found from the bytes' high bits.
  const std::uint64_t nonLetters = NonLetterMarks(head);
  if (nonLetters & 0x80) {  // a control symbol
    ++next_;
    return DispatchKeyword(std::string_view(reinterpret_cast<const char*>(k), 1), {std::uint64_t{k[0]} << 56, 0}, 0,
                           false);
  }
  std::size_t length = 8;
  if (nonLetters != 0) {
    length = static_cast<std::size_t>(std::countr_zero(nonLetters)) / 8;
  } else {
    while (length < kFastKeywordSpan && kLetter[k[length]]) ++length;
    if (length == kFastKeywordSpan) return ReadKeywordByBytes();
  }
  TKeywordKey key{ToBigEndian(head), 0};
  if (length < 8) {
    key.head &= ~std::uint64_t{0} << (64 - 8 * length);
  } else if (length > 8) {
    std::memcpy(&key.tail, k + 8, 8);
    key.tail = ToBigEndian(key.tail);
    if (length < 16) key.tail &= ~std::uint64_t{0} << (128 - 8 * length);
  }
  const std::uint8_t* p = k + length;
  const bool negative = *p == '-';
  p += negative;
  // Up to seven digits without a branch per digit; more go one by one.
  std::uint64_t eight;
  std::memcpy(&eight, p, 8);
  eight ^= kOnes * '0';  // digits become 0..9
  const std::uint64_t nonDigits = (((eight & ~kHighs) + kOnes * (0x80 - 10)) | eight) & kHighs;
  const std::size_t count = nonDigits == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(nonDigits)) / 8;
  std::int64_t value = static_cast<std::int64_t>(DigitsValue(eight, count));
  const std::uint8_t* const digits = p;
  p += count;
  const std::uint8_t* const limit = k + kFastKeywordSpan;
  if (count == 8) {
    value = 0;
    p = digits;
    while (p < limit && IsDigit(*p)) {
      if (value <= std::numeric_limits<std::int32_t>::max()) value = value * 10 + (*p - '0');
      ++p;
    }
  }
  if (p >= limit) return ReadKeywordByBytes();
  const bool hasParam = p != digits;
  p += *p == ' ';  // the delimiter; any other byte is read next
  next_ = static_cast<std::size_t>(p - w);
  last_ = p[-1];
  std::int32_t param = 0;
  if (hasParam && value <= std::numeric_limits<std::int32_t>::max()) param = static_cast<std::int32_t>(value);
  // The dispatch moves the word out of the window before anything may refill it.
  return DispatchKeyword(std::string_view(reinterpret_cast<const char*>(k), length), key, negative ? -param : param,
                         hasParam);
}

TDVRTFReadResult TDVRTFReader::ReadKeywordByBytes() {
  if (AtEnd()) return rtf_rr_EndInKeyword;
  std::uint8_t c = Fetch();
  if (!IsLetter(c)) {
    shortKeyword_[0] = static_cast<char>(c);
    return DispatchKeyword(std::string_view(shortKeyword_, 1), {std::uint64_t{c} << 56, 0}, 0, false);
  }
  keyword_.assign(1, static_cast<char>(c));
  // Letters: straight from the window while it lasts, byte by byte across its end.
  for (;;) {
    if (!pushedBack_ && next_ < windowLen_) {
      const std::uint8_t* w = window_.get();
      std::size_t end = next_;
      while (end < windowLen_ && IsLetter(w[end])) ++end;
      keyword_.append(reinterpret_cast<const char*>(w + next_), end - next_);
      next_ = end;
      if (end < windowLen_) break;
    }
    if (AtEnd()) return DispatchKeyword(keyword_, 0, false);
    c = Fetch();
    if (!IsLetter(c)) {
      PushBack();
      break;
    }
    keyword_.push_back(static_cast<char>(c));
  }
  c = Fetch();

  bool negative = false;
  if (c == '-') {
    negative = true;
    if (AtEnd()) return DispatchKeyword(keyword_, 0, false);
    c = Fetch();
  }
  if (IsDigit(c)) {
    std::int64_t value = 0;
    bool overflow = false;
    bool ended = false;
    for (;;) {
      if (!overflow) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) overflow = true;
      }
      if (AtEnd()) {
        ended = true;
        break;
      }
      c = Fetch();
      if (!IsDigit(c)) break;
    }
    std::int32_t param = overflow ? 0 : static_cast<std::int32_t>(value);
    if (negative) param = -param;
    if (!ended && c != ' ') PushBack();
    return DispatchKeyword(keyword_, param, true);
  }
  if (c != ' ') PushBack();
  return DispatchKeyword(keyword_, 0, false);
}

TDVRTFReadResult TDVRTFReader::TranslatedText(std::string_view keyword, bool doDefault) {
  // The character path may refill the window the word lies in, or call the hook again.
  if (doDefault && keyword.size() > 16)
    keyword_.assign(keyword);
  else if (doDefault)
    std::memmove(shortKeyword_, keyword.data(), keyword.size());
  const std::string text = translated_;
  for (const char ch : text) {
    const TDVRTFReadResult r = CharacterPath(static_cast<std::uint8_t>(ch));
    if (r != rtf_rr_Ok) return r;
  }
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::OtherKeyword(const TDVRTFSymbol& sym, std::int32_t param) {
  nonCharWritten_ = true;
  switch (sym.kind) {
    case rtf_kk_Char:
      if (skip_ > 0) {
        --skip_;
        return rtf_rr_Ok;
      }
      return CharacterPath(static_cast<std::uint8_t>(sym.index));
    case rtf_kk_WideChar:
      if (skip_ > 0) {
        --skip_;
        return rtf_rr_Ok;
      }
      if (state_.Destination == dst_Text && OnNewUnicodeText)
        return UnicodePath(static_cast<char16_t>(sym.defaultValue));
      return CharacterPath(static_cast<std::uint8_t>(sym.index));
    case rtf_kk_Dest:
      if (state_.Destination == dst_Skip) return rtf_rr_Ok;
      return DestinationAction(sym.index, param);
    case rtf_kk_Special:
      switch (sym.index) {
        case rtf_sk_Bin:
          // A run of N >= 1 bytes covers exactly the next N bytes; \bin0 reads none.
          if (param > 0) {
            state_.InputMode = rtf_im_Binary;
            binLeft_ = param;
          }
          return rtf_rr_Ok;
        case rtf_sk_Hex:
          if (state_.Destination != dst_Skip) {
            state_.InputMode = rtf_im_Hex;
            hexHaveHigh_ = false;
          }
          return rtf_rr_Ok;
        case rtf_sk_Star:
          if (state_.Destination != dst_Skip) star_ = true;
          return rtf_rr_Ok;
        default:
          return rtf_rr_BadKeywordEntry;
      }
    case rtf_kk_Prop:
      break;
  }
  return rtf_rr_BadKeywordEntry;
}

}  // namespace pennaro
