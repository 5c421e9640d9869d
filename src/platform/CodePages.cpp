#include "platform/CodePages.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/UnicodeData.h"

namespace pennaro {

namespace {

constexpr char16_t kReplacementChar = 0xFFFD;
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t kIconvFailed = static_cast<std::size_t>(-1);

// ---------------------------------------------------------------------------------------------
// UTF-16 helpers

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code point at text[i]; units receives 1 or 2. An unpaired surrogate is returned as is.
char32_t CodePointAt(std::u16string_view text, std::size_t i, std::size_t& units) {
  char32_t c = text[i];
  if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
    units = 2;
    return 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
  }
  units = 1;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at p[i]. Returns false for an ill-formed sequence; next is then the
// end of its maximal subpart (so each ill-formed subpart becomes one U+FFFD).
bool DecodeUtf8At(const unsigned char* p, std::size_t n, std::size_t i, char32_t& cp,
                  std::size_t& next) {
  unsigned c = p[i];
  if (c < 0x80) {
    cp = c;
    next = i + 1;
    return true;
  }
  unsigned need = 0;
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;       // no overlong forms
    else if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;       // no overlong forms
    else if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    next = i + 1;
    return false;
  }
  std::size_t j = i + 1;
  for (unsigned k = 0; k < need; ++k, ++j) {
    if (j >= n || p[j] < lo || p[j] > hi) {
      next = j;
      return false;
    }
    cp = (cp << 6) | (p[j] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  next = j;
  return true;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(char16_t(0xD800 + (c >> 10)));
    out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(char16_t(c));
  }
}

// ---------------------------------------------------------------------------------------------
// Composite characters (base + nonspacing mark), for the composite check of the 8-bit conversion.

bool IsNonspacingMark(char32_t c) {
  using namespace unicode_data;
  if (c < 0x0300 || c > 0xFFFF) return false;
  const MarkRange* end = kNonspacingMarks + kNonspacingMarkCount;
  const MarkRange* it = std::upper_bound(kNonspacingMarks, end, c,
                                         [](char32_t v, const MarkRange& r) { return v < r.first; });
  return it != kNonspacingMarks && c <= (it - 1)->last;
}

// One bit per BMP character: a nonspacing mark or a mark that takes part in a composition (some
// of those, Indic vowel signs, are spacing marks).
class CombiningSet {
 public:
  // From the sorted, disjoint ranges and the composition marks directly: testing each of the
  // 64 K characters made the first conversion of a process cost some ten million instructions.
  CombiningSet() {
    using namespace unicode_data;
    for (std::size_t i = 0; i < kNonspacingMarkCount; ++i)
      for (char32_t c = std::max<char32_t>(kNonspacingMarks[i].first, 0x0300); c <= kNonspacingMarks[i].last; ++c)
        Add(c);
    for (std::size_t i = 0; i < kCompositionCount; ++i)
      if (kCompositions[i].mark >= 0x0300) Add(kCompositions[i].mark);
  }
  bool Contains(char32_t c) const { return c < 0x10000 && ((bits_[c >> 6] >> (c & 63)) & 1) != 0; }

 private:
  void Add(char32_t c) { bits_[c >> 6] |= std::uint64_t(1) << (c & 63); }

  std::array<std::uint64_t, 1024> bits_{};
};

const CombiningSet& Combining() {
  static const CombiningSet set;
  return set;
}

bool IsCombining(char32_t c) { return c >= 0x0300 && Combining().Contains(c); }

char32_t Compose(char32_t base, char32_t mark) {
  using namespace unicode_data;
  if (base > 0xFFFF || mark > 0xFFFF) return 0;
  const Composition* end = kCompositions + kCompositionCount;
  const Composition key{char16_t(base), char16_t(mark), 0};
  const Composition* it = std::lower_bound(
      kCompositions, end, key, [](const Composition& a, const Composition& b) {
        return a.base != b.base ? a.base < b.base : a.mark < b.mark;
      });
  return (it != end && it->base == base && it->mark == mark) ? it->composite : 0;
}

// The composition that makes c, or nullptr.
const unicode_data::Composition* Decomposition(char32_t c) {
  using unicode_data::Composition;
  static const std::vector<const Composition*> byComposite = [] {
    std::vector<const Composition*> v;
    for (std::size_t i = 0; i < unicode_data::kCompositionCount; ++i)
      v.push_back(&unicode_data::kCompositions[i]);
    std::sort(v.begin(), v.end(),
              [](const Composition* a, const Composition* b) { return a->composite < b->composite; });
    return v;
  }();
  if (c < 0xC0 || c > 0xFFFF) return nullptr;
  auto it = std::lower_bound(byComposite.begin(), byComposite.end(), c,
                             [](const Composition* a, char32_t v) { return a->composite < v; });
  return (it != byComposite.end() && (*it)->composite == c) ? *it : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Code page descriptions

enum class CodePageKind { SingleByte, MultiByte, Utf8 };

struct Utf8Form {
  char bytes[3];
  std::uint8_t length;
};

// A single-byte code page: byte -> UTF-16 and back, and byte -> UTF-8. Built once, then read-only.
struct SingleByteTable {
  std::array<char16_t, 256> toUnicode{};
  std::array<Utf8Form, 256> toUtf8{};
  bool asciiIdentity = true;  // bytes 0..127 are themselves (true for all but exotic code pages)
  // Reverse map in pages of 256 characters; page 0 is the empty page.
  std::array<std::uint8_t, 256> pageOf{};
  std::vector<std::array<std::int16_t, 256>> pages;

  int Encode(char32_t c) const {
    if (c > 0xFFFF) return -1;
    return pages[pageOf[c >> 8]][c & 0xFF];
  }

  void AddReverse(char16_t c, std::uint8_t byte) {
    if (pages.empty()) pages.emplace_back().fill(-1);
    std::uint8_t& page = pageOf[c >> 8];
    if (page == 0) {
      pages.emplace_back().fill(-1);
      page = std::uint8_t(pages.size() - 1);
    }
    std::int16_t& slot = pages[page][c & 0xFF];
    if (slot < 0) slot = byte;  // the lowest byte wins when two bytes give the same character
  }

  // Fills the reverse and UTF-8 maps from toUnicode; bytes marked in undefined get no reverse.
  void Finish(const std::array<bool, 256>& undefined) {
    if (pages.empty()) pages.emplace_back().fill(-1);
    for (int b = 0; b < 256; ++b) {
      char16_t c = toUnicode[b];
      if (!undefined[b]) AddReverse(c, std::uint8_t(b));
      std::string s;
      AppendUtf8(s, c);
      Utf8Form& f = toUtf8[b];
      std::memcpy(f.bytes, s.data(), s.size());
      f.length = std::uint8_t(s.size());
      if (b < 128 && c != b) asciiIdentity = false;
    }
  }
};

struct CodePageInfo {
  CodePage codePage = 0;
  CodePageKind kind = CodePageKind::SingleByte;
  const char* iconvName = nullptr;
  std::unique_ptr<SingleByteTable> table;
};

struct IconvEntry {
  CodePage codePage;
  const char* name;
  bool multiByte;
};

// Windows code pages and their glibc names. Stateful encodings (ISO-2022, HZ, UTF-7) and EBCDIC
// are left out: nothing this program reads uses them.
constexpr IconvEntry kIconvNames[] = {
    {437, "CP437", false},     {737, "CP737", false},     {775, "CP775", false},
    {850, "CP850", false},     {852, "CP852", false},     {855, "CP855", false},
    {857, "CP857", false},     {858, "CP858", false},     {860, "CP860", false},
    {861, "CP861", false},     {862, "CP862", false},     {863, "CP863", false},
    {864, "CP864", false},     {865, "CP865", false},     {866, "CP866", false},
    {869, "CP869", false},     {874, "CP874", false},     {932, "CP932", true},
    {936, "CP936", true},      {949, "CP949", true},      {950, "CP950", true},
    {1250, "CP1250", false},   {1251, "CP1251", false},   {1253, "CP1253", false},
    {1254, "CP1254", false},   {1255, "CP1255", false},   {1256, "CP1256", false},
    {1257, "CP1257", false},   {1258, "CP1258", false},   {1361, "CP1361", true},
    {10000, "MACINTOSH", false}, {10007, "MAC-CYRILLIC", false}, {10017, "MACUKRAINIAN", false},
    {10029, "MAC-CENTRALEUROPE", false}, {10079, "MAC-IS", false},
    {20127, "ASCII", false},   {20866, "KOI8-R", false},  {20932, "EUC-JP", true},
    {21866, "KOI8-U", false},  {28591, "ISO-8859-1", false}, {28592, "ISO-8859-2", false},
    {28593, "ISO-8859-3", false}, {28594, "ISO-8859-4", false}, {28595, "ISO-8859-5", false},
    {28596, "ISO-8859-6", false}, {28597, "ISO-8859-7", false}, {28598, "ISO-8859-8", false},
    {28599, "ISO-8859-9", false}, {28603, "ISO-8859-13", false}, {28605, "ISO-8859-15", false},
    {51932, "EUC-JP", true},   {51936, "EUC-CN", true},   {51949, "EUC-KR", true},
    {51950, "EUC-TW", true},   {54936, "GB18030", true},
};

// Closes an iconv descriptor on every path.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (cd_ != kNoIconv) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  iconv_t get() const { return cd_; }
  bool ok() const { return cd_ != kNoIconv; }

 private:
  iconv_t cd_;
};

std::unique_ptr<SingleByteTable> BuildWindows1252() {
  // Bytes 0x80..0x9F; 0 marks the five bytes Windows leaves undefined.
  static constexpr char16_t kRow8x9x[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  auto t = std::make_unique<SingleByteTable>();
  std::array<bool, 256> undefined{};
  for (int b = 0; b < 256; ++b) t->toUnicode[b] = char16_t(b);
  for (int b = 0x80; b < 0xA0; ++b)
    if (kRow8x9x[b - 0x80] != 0) t->toUnicode[b] = kRow8x9x[b - 0x80];
  // An undefined byte stays the C1 control of its value, both ways.
  t->Finish(undefined);
  return t;
}

// Symbol fonts: bytes 0x20..0xFF are U+F020..U+F0FF; control bytes stay controls so tabs and
// line ends survive. Back again, U+F000..U+F0FF give their low byte, and U+0000..U+00FF give
// the byte of the same value (text typed in a symbol font as plain letters).
std::unique_ptr<SingleByteTable> BuildSymbol() {
  auto t = std::make_unique<SingleByteTable>();
  std::array<bool, 256> undefined{};
  for (int b = 0; b < 256; ++b) t->toUnicode[b] = char16_t(b < 0x20 ? b : 0xF000 + b);
  t->Finish(undefined);
  for (int b = 0; b < 256; ++b) {
    t->AddReverse(char16_t(b), std::uint8_t(b));
    t->AddReverse(char16_t(0xF000 + b), std::uint8_t(b));
  }
  t->asciiIdentity = false;
  return t;
}

// Asks iconv for every byte on its own. Returns nullptr when the code page turns out to have
// multi-byte sequences (a byte that is only the start of a character).
std::unique_ptr<SingleByteTable> BuildFromIconv(const char* name, bool& multiByte) {
  multiByte = false;
  IconvHandle cd("UTF-16LE", name);
  if (!cd.ok()) return nullptr;
  auto t = std::make_unique<SingleByteTable>();
  std::array<bool, 256> undefined{};
  for (int b = 0; b < 256; ++b) {
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    char in = char(b);
    char* inp = &in;
    std::size_t inLeft = 1;
    char out[16];
    char* outp = out;
    std::size_t outLeft = sizeof out;
    bool defined = false;
    if (iconv(cd.get(), &inp, &inLeft, &outp, &outLeft) != kIconvFailed) {
      // Some converters hold a character back to combine it with the next one.
      iconv(cd.get(), nullptr, nullptr, &outp, &outLeft);
      if (outp - out == 2) {
        t->toUnicode[b] = char16_t(std::uint8_t(out[0]) | (std::uint8_t(out[1]) << 8));
        defined = true;
      }
    } else if (errno == EINVAL) {
      multiByte = true;
      return nullptr;
    }
    if (!defined) {
      undefined[b] = true;
      // Bytes up to 0x9F become the control of the same value and come back as that byte;
      // an undefined byte above has no character and reads as U+FFFD.
      if (b < 0xA0) {
        t->toUnicode[b] = char16_t(b);
        undefined[b] = false;
      } else {
        t->toUnicode[b] = kReplacementChar;
      }
    }
  }
  t->Finish(undefined);
  return t;
}

std::unique_ptr<CodePageInfo> BuildCodePage(CodePage cp) {
  auto info = std::make_unique<CodePageInfo>();
  info->codePage = cp;
  if (cp == CP_UTF8) {
    info->kind = CodePageKind::Utf8;
    return info;
  }
  if (cp == CP_SYSTEM_ANSI) {
    info->table = BuildWindows1252();
    return info;
  }
  if (cp == CP_SYMBOL) {
    info->table = BuildSymbol();
    return info;
  }
  const IconvEntry* entry = nullptr;
  for (const IconvEntry& e : kIconvNames)
    if (e.codePage == cp) entry = &e;
  if (entry == nullptr) return nullptr;
  info->iconvName = entry->name;
  bool multiByte = entry->multiByte;
  if (!multiByte) info->table = BuildFromIconv(entry->name, multiByte);
  if (multiByte) {
    IconvHandle a("UTF-16LE", entry->name), b(entry->name, "UTF-16LE");
    if (!a.ok() || !b.ok()) return nullptr;
    info->kind = CodePageKind::MultiByte;
    info->table.reset();
    return info;
  }
  if (!info->table) return nullptr;
  return info;
}

// The description of a resolved code page, or nullptr when this system cannot convert it.
// Descriptions are built once under the lock and never change or move afterwards; each thread
// remembers the last one it used, so the usual call takes no lock at all.
const CodePageInfo* FindCodePage(CodePage cp) {
  struct LastUsed {
    CodePage codePage = 0;
    const CodePageInfo* info = nullptr;
    bool valid = false;
  };
  thread_local LastUsed last;
  if (last.valid && last.codePage == cp) return last.info;

  static std::mutex mutex;
  static std::map<CodePage, std::unique_ptr<CodePageInfo>> registry;
  const CodePageInfo* info;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = registry.find(cp);
    if (it == registry.end()) it = registry.emplace(cp, BuildCodePage(cp)).first;
    info = it->second.get();
  }
  last = {cp, info, true};
  return info;
}

// ---------------------------------------------------------------------------------------------
// iconv descriptors for multi-byte code pages: one per thread, code page and direction, reset
// before each use and closed when the thread ends.

class IconvCache {
 public:
  IconvCache() = default;
  IconvCache(const IconvCache&) = delete;
  IconvCache& operator=(const IconvCache&) = delete;
  ~IconvCache() {
    for (const Entry& e : entries_) iconv_close(e.cd);
  }

  iconv_t Get(const CodePageInfo& info, bool toUnicode) {
    for (const Entry& e : entries_) {
      if (e.codePage == info.codePage && e.toUnicode == toUnicode) {
        iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
        return e.cd;
      }
    }
    iconv_t cd = toUnicode ? iconv_open("UTF-16LE", info.iconvName)
                           : iconv_open(info.iconvName, "UTF-16LE");
    if (cd == kNoIconv) return kNoIconv;
    entries_.push_back({info.codePage, toUnicode, cd});
    return cd;
  }

 private:
  struct Entry {
    CodePage codePage;
    bool toUnicode;
    iconv_t cd;
  };
  std::vector<Entry> entries_;
};

IconvCache& ThreadIconvCache() {
  thread_local IconvCache cache;
  return cache;
}

// ---------------------------------------------------------------------------------------------
// 8-bit -> UTF-16

std::u16string DecodeSingleByte(std::string_view text, const SingleByteTable& t) {
  std::u16string out(text.size(), u'\0');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = t.toUnicode[p[i]];
  return out;
}

void AppendUtf16LEBytes(std::u16string& out, const char* begin, const char* end) {
  for (const char* p = begin; p + 1 < end; p += 2)
    out.push_back(char16_t(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8)));
}

// Converts in chunks; a byte that starts no valid sequence becomes '?' and the conversion goes on
// with the next byte; a sequence cut off at the end becomes one '?'.
std::u16string DecodeMultiByte(std::string_view text, const CodePageInfo& info) {
  iconv_t cd = ThreadIconvCache().Get(info, true);
  if (cd == kNoIconv) return {};
  std::u16string out;
  out.reserve(text.size());
  char buffer[4096];
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char* outp = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
    int error = errno;
    AppendUtf16LEBytes(out, buffer, outp);
    if (r != kIconvFailed) break;
    if (error == E2BIG) continue;
    out.push_back(u'?');
    if (error == EILSEQ) {
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    break;  // EINVAL: truncated sequence at the end
  }
  char* outp = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &outp, &outLeft);
  AppendUtf16LEBytes(out, buffer, outp);
  return out;
}

std::u16string DecodeWith(std::string_view text, CodePage cp) {
  const CodePageInfo* info = FindCodePage(cp);
  if (info == nullptr) return {};
  switch (info->kind) {
    case CodePageKind::SingleByte: return DecodeSingleByte(text, *info->table);
    case CodePageKind::Utf8: return Utf8ToUtf16(text);
    case CodePageKind::MultiByte: return DecodeMultiByte(text, *info);
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// UTF-16 -> 8-bit

struct EncodeResult {
  std::string bytes;
  bool lossy = false;  // a '?' stands for a character, or a nonspacing mark was dropped
};

// Character by character, with the composite check: a base followed by a nonspacing mark is
// written as the precomposed character when the code page has it; a character the code page lacks
// is written decomposed when it has all the parts; a nonspacing mark it lacks is dropped; any
// other character it lacks becomes '?'. enc(c, out) appends the 8-bit form of c or returns false;
// single(u) is a shortcut giving the one byte of a UTF-16 unit, or -1 to take the full path.
template <class Encoder, class SingleByte>
EncodeResult EncodeByCharacter(std::u16string_view text, Encoder&& enc, SingleByte&& single) {
  EncodeResult r;
  std::string& out = r.bytes;
  out.reserve(text.size());
  char32_t lastBase = 0;       // the character written last (0: none a mark could join)
  std::size_t lastStart = 0;   // where its bytes start in out
  bool lastSubstituted = false;
  const CombiningSet& combining = Combining();

  // Appends c exactly or through its canonical decomposition.
  auto encodeOrDecompose = [&](auto& self, char32_t c) -> bool {
    if (enc(c, out)) return true;
    const unicode_data::Composition* d = Decomposition(c);
    if (d == nullptr) return false;
    std::size_t mark = out.size();
    if (self(self, d->base) && enc(d->mark, out)) return true;
    out.resize(mark);
    return false;
  };

  for (std::size_t i = 0; i < text.size();) {
    if (const char16_t u = text[i]; !combining.Contains(u)) {
      if (const int b = single(u); b >= 0) {
        if (lastSubstituted) r.lossy = true;
        lastSubstituted = false;
        lastStart = out.size();
        lastBase = u;
        out.push_back(char(b));
        ++i;
        continue;
      }
    }
    std::size_t units;
    char32_t c = CodePointAt(text, i, units);
    i += units;
    if (lastBase != 0 && IsCombining(c)) {
      if (char32_t composite = Compose(lastBase, c); composite != 0) {
        std::string saved = out.substr(lastStart);
        out.resize(lastStart);
        if (encodeOrDecompose(encodeOrDecompose, composite)) {
          lastBase = composite;
          lastSubstituted = false;
          continue;
        }
        out += saved;
      }
    }
    if (IsCombining(c)) {
      if (!enc(c, out)) {
        if (IsNonspacingMark(c)) {
          r.lossy = true;  // dropped
        } else {
          out.push_back('?');
          r.lossy = true;
        }
      }
      lastBase = 0;
      continue;
    }
    if (lastSubstituted) r.lossy = true;
    lastStart = out.size();
    lastBase = c;
    lastSubstituted = false;
    if (!encodeOrDecompose(encodeOrDecompose, c)) {
      out.push_back('?');
      lastSubstituted = true;
    }
  }
  if (lastSubstituted) r.lossy = true;
  return r;
}

EncodeResult EncodeSingleByte(std::u16string_view text, const SingleByteTable& t) {
  return EncodeByCharacter(
      text,
      [&t](char32_t c, std::string& out) {
        int b = t.Encode(c);
        if (b < 0) return false;
        out.push_back(char(b));
        return true;
      },
      [&t](char16_t u) { return t.Encode(u); });
}

bool HasCombining(std::u16string_view text) {
  const CombiningSet& combining = Combining();
  for (char16_t c : text)
    if (combining.Contains(c)) return true;
  return false;
}

// One iconv pass. Characters iconv refuses go through the decomposition, else become '?'.
// With exact, a character that iconv maps to a different one (a one-way mapping) makes the result
// lossy; the bytes are still those iconv gave.
EncodeResult EncodeMultiByteBulk(std::u16string_view text, const CodePageInfo& info, iconv_t cd) {
  EncodeResult r;
  std::string packed = PackUtf16LE(text);
  r.bytes.reserve(text.size() * 2);
  char buffer[4096];
  char* in = packed.data();
  std::size_t inLeft = packed.size();
  while (inLeft > 0) {
    char* outp = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t n = iconv(cd, &in, &inLeft, &outp, &outLeft);
    int error = errno;
    r.bytes.append(buffer, outp);
    if (n != kIconvFailed) {
      if (n > 0) r.lossy = true;  // iconv counts its irreversible mappings
      break;
    }
    if (error == E2BIG) continue;
    std::size_t index = std::size_t(in - packed.data()) / 2;
    std::size_t units = 1;
    bool done = false;
    if (error == EILSEQ && index < text.size()) {
      char32_t c = CodePointAt(text, index, units);
      if (const unicode_data::Composition* d = Decomposition(c); d != nullptr) {
        // Rare path: the parts go through a descriptor of their own, this one is mid-conversion.
        IconvHandle partsCd(info.iconvName, "UTF-16LE");
        if (partsCd.ok()) {
          const char16_t parts[2] = {d->base, d->mark};
          EncodeResult p = EncodeMultiByteBulk(std::u16string_view(parts, 2), info, partsCd.get());
          if (!p.lossy) {
            r.bytes += p.bytes;
            done = true;
          }
        }
      }
    }
    if (!done) {
      r.bytes.push_back('?');  // also EINVAL: a high surrogate at the very end
      r.lossy = true;
    }
    std::size_t skip = std::min(inLeft, units * 2);
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* outp = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &outp, &outLeft);
  r.bytes.append(buffer, outp);
  return r;
}

EncodeResult EncodeMultiByte(std::u16string_view text, const CodePageInfo& info, bool exact) {
  iconv_t cd = ThreadIconvCache().Get(info, false);
  if (cd == kNoIconv) return {};
  if (!HasCombining(text)) {
    EncodeResult r = EncodeMultiByteBulk(text, info, cd);
    // Some glibc mappings are one-way (U+00A5 -> 0x5C in 932): exact means it reads back the same.
    if (exact && !r.lossy && DecodeMultiByte(r.bytes, info) != text) r.lossy = true;
    return r;
  }
  // Text with combining marks: character by character, each character checked on its own.
  IconvHandle back("UTF-16LE", info.iconvName);
  return EncodeByCharacter(text, [&](char32_t c, std::string& out) {
    char16_t units[2];
    std::size_t count = 1;
    if (c >= 0x10000) {
      units[0] = char16_t(0xD800 + ((c - 0x10000) >> 10));
      units[1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
      count = 2;
    } else {
      units[0] = char16_t(c);
    }
    std::string packed = PackUtf16LE(std::u16string_view(units, count));
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = packed.data();
    std::size_t inLeft = packed.size();
    char buffer[16];
    char* outp = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t n = iconv(cd, &in, &inLeft, &outp, &outLeft);
    if (n == kIconvFailed) return false;
    iconv(cd, nullptr, nullptr, &outp, &outLeft);
    std::string bytes(buffer, outp);
    if (exact) {
      if (n > 0 || !back.ok()) return false;
      iconv(back.get(), nullptr, nullptr, nullptr, nullptr);
      char* bin = bytes.data();
      std::size_t binLeft = bytes.size();
      char ubuf[16];
      char* uout = ubuf;
      std::size_t uLeft = sizeof ubuf;
      if (iconv(back.get(), &bin, &binLeft, &uout, &uLeft) == kIconvFailed) return false;
      if (std::size_t(uout - ubuf) != packed.size() ||
          std::memcmp(ubuf, packed.data(), packed.size()) != 0)
        return false;
    }
    out += bytes;
    return true;
  }, [](char16_t) { return -1; });
}

EncodeResult EncodeUtf8(std::u16string_view text) {
  EncodeResult r;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t units;
    char32_t c = CodePointAt(text, i, units);
    i += units;
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) r.lossy = true;
  }
  r.bytes = Utf16ToUtf8(text);
  return r;
}

// nullopt-like: an empty result with converted == false when the code page cannot convert.
EncodeResult EncodeWith(std::u16string_view text, CodePage cp, bool exact, bool& converted) {
  converted = false;
  const CodePageInfo* info = FindCodePage(cp);
  if (info == nullptr) return {};
  converted = true;
  switch (info->kind) {
    case CodePageKind::SingleByte: return EncodeSingleByte(text, *info->table);
    case CodePageKind::Utf8: return EncodeUtf8(text);
    case CodePageKind::MultiByte: {
      EncodeResult r = EncodeMultiByte(text, *info, exact);
      if (r.bytes.empty() && !text.empty() && !r.lossy) converted = false;  // descriptor failed
      return r;
    }
  }
  return {};
}

std::size_t CodePointCount(std::u16string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) {
    std::size_t units;
    CodePointAt(text, i, units);
    i += units;
  }
  return n;
}

}  // namespace

// -----------------------------------------------------------------------------------------------

CodePage CodePageOfCharset(int charset, CodePage defaultCodePage) {
  switch (charset) {
    case 0: return 1252;      // ANSI
    case 1: return defaultCodePage;
    case 2: return CP_SYMBOL;
    case 77: return 10000;    // Mac Roman
    case 128: return 932;     // Shift JIS
    case 129: return 949;     // Hangul
    case 130: return 1361;    // Johab
    case 134: return 936;     // GB 2312
    case 136: return 950;     // Big5
    case 161: return 1253;    // Greek
    case 162: return 1254;    // Turkish
    case 163: return 1258;    // Vietnamese
    case 177: return 1255;    // Hebrew
    case 178: return 1256;    // Arabic
    case 186: return 1257;    // Baltic
    case 204: return 1251;    // Cyrillic
    case 222: return 874;     // Thai
    case 238: return 1250;    // Eastern European
    case 254: return 437;     // PC 437
    case 255: return 437;     // OEM
    default: return defaultCodePage;
  }
}

CodePage ResolveCodePage(CodePage cp) {
  switch (cp) {
    case CP_ACP: return CP_SYSTEM_ANSI;
    case CP_OEMCP: return 437;
    case CP_MACCP: return 10000;
    case CP_THREAD_ACP: return CP_SYSTEM_ANSI;
    default: return cp;
  }
}

bool IsCodePageSupported(CodePage cp) { return FindCodePage(ResolveCodePage(cp)) != nullptr; }

std::u16string AnsiToUnicode(std::string_view text, CodePage cp) {
  if (text.empty()) return {};
  std::u16string result = DecodeWith(text, ResolveCodePage(cp));
  if (result.empty() && cp != CP_ACP) result = DecodeWith(text, CP_SYSTEM_ANSI);
  if (result.empty()) result.assign(text.size(), u'?');
  return result;
}

std::string UnicodeToAnsi(std::u16string_view text, CodePage cp) {
  if (text.empty()) return {};
  bool converted;
  std::string result = EncodeWith(text, ResolveCodePage(cp), false, converted).bytes;
  if (result.empty() && cp != CP_ACP) result = EncodeWith(text, CP_SYSTEM_ANSI, false, converted).bytes;
  if (result.empty()) result.assign(CodePointCount(text), '?');
  return result;
}

bool EncodeExactly(std::u16string_view text, CodePage cp, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  bool converted;
  EncodeResult r = EncodeWith(text, ResolveCodePage(cp), true, converted);
  // A code page this system lacks converts through the system code page (see UnicodeToAnsi).
  if (!converted && cp != CP_ACP) r = EncodeWith(text, CP_SYSTEM_ANSI, true, converted);
  if (!converted || r.lossy || r.bytes.empty()) return false;
  out = std::move(r.bytes);
  return true;
}

bool CanEncode(std::u16string_view text, CodePage cp) {
  std::string bytes;
  return EncodeExactly(text, cp, bytes);
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    if (!DecodeUtf8At(p, n, i, cp, i)) return false;
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::u16string out;
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      out.push_back(char16_t(p[i++]));
      continue;
    }
    char32_t cp;
    if (DecodeUtf8At(p, n, i, cp, i)) AppendUtf16(out, cp);
    else out.push_back(kReplacementChar);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t i = 0; i < text.size();) {
    char16_t u = text[i];
    if (u < 0x80) {
      out.push_back(char(u));
      ++i;
      continue;
    }
    std::size_t units;
    char32_t c = CodePointAt(text, i, units);
    i += units;
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) c = kReplacementChar;
    AppendUtf8(out, c);
  }
  return out;
}

namespace {

// The first byte at or after p that is not ASCII, or end.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t high = word & 0x8080808080808080u;
    if (high == 0) continue;
    if constexpr (std::endian::native == std::endian::little) return p + std::countr_zero(high) / 8;
    break;
  }
  while (p != end && *p < 0x80) ++p;
  return p;
}

}  // namespace

void AppendAnsiToUtf8(std::string& out, std::string_view text, CodePage cp) {
  if (text.empty()) return;
  const CodePageInfo* info = FindCodePage(ResolveCodePage(cp));
  if (info == nullptr && cp != CP_ACP) info = FindCodePage(CP_SYSTEM_ANSI);
  if (info != nullptr && info->kind == CodePageKind::SingleByte) {
    const SingleByteTable& t = *info->table;
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    const std::size_t at = out.size();
    if (t.asciiIdentity) {
      // Document text is mostly ASCII: its runs are skipped a word at a time and copied whole.
      std::size_t length = text.size();
      for (const auto* p = SkipAscii(begin, end); p != end; p = SkipAscii(p + 1, end))
        length += std::size_t(t.toUtf8[*p].length) - 1;
      out.resize(at + length + 3);
      char* o = out.data() + at;
      for (const auto* p = begin; p != end;) {
        const auto* q = SkipAscii(p, end);
        std::memcpy(o, p, std::size_t(q - p));
        o += q - p;
        if (q == end) break;
        const Utf8Form& f = t.toUtf8[*q];
        std::memcpy(o, f.bytes, 3);
        o += f.length;
        p = q + 1;
      }
      out.resize(at + length);
      return;
    }
    std::size_t length = 0;
    for (const auto* p = begin; p != end; ++p) length += t.toUtf8[*p].length;
    // Three bytes of slack: every form is copied whole, then only its length counts.
    out.resize(at + length + 3);
    char* o = out.data() + at;
    for (const auto* p = begin; p != end; ++p) {
      const Utf8Form& f = t.toUtf8[*p];
      std::memcpy(o, f.bytes, 3);
      o += f.length;
    }
    out.resize(std::size_t(o - out.data()));
    return;
  }
  if (info != nullptr && info->kind == CodePageKind::Utf8 && IsValidUtf8(text)) {
    out.append(text);
    return;
  }
  out += Utf16ToUtf8(AnsiToUnicode(text, cp));
}

bool ConvertsByteByByte(CodePage cp) {
  const CodePageInfo* info = FindCodePage(ResolveCodePage(cp));
  if (info == nullptr && cp != CP_ACP) info = FindCodePage(CP_SYSTEM_ANSI);
  return info != nullptr && info->kind == CodePageKind::SingleByte;
}

std::string AnsiToUtf8(std::string_view text, CodePage cp) {
  std::string out;
  AppendAnsiToUtf8(out, text, cp);
  return out;
}

std::string PackUtf16LE(std::u16string_view text) {
  std::string out(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    out[2 * i] = char(text[i] & 0xFF);
    out[2 * i + 1] = char(text[i] >> 8);
  }
  return out;
}

std::u16string UnpackUtf16LE(std::string_view bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8));
  return out;
}

bool IsAscii(std::string_view bytes) {
  // Blocks of 64 bytes OR-ed together vectorise; the exit test runs once per block.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (; n >= 64; p += 64, n -= 64) {
    unsigned char acc = 0;
    for (int i = 0; i < 64; ++i) acc |= p[i];
    if (acc & 0x80) return false;
  }
  unsigned char acc = 0;
  for (std::size_t i = 0; i < n; ++i) acc |= p[i];
  return (acc & 0x80) == 0;
}

}  // namespace pennaro
