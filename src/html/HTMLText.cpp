#include "html/HTMLText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "html/HTMLOutput.h"

namespace pennaro {

namespace {

// Room an escaped byte may take: "&nbsp;"; a unit of UTF-16: "&#1114111;" for a pair's first.
constexpr std::size_t kMaxEscapedByte = 6;
constexpr std::size_t kMaxEscapedUnit = 10;
// What one piece of a long text may take in the output buffer, so that it stays near its size.
constexpr std::size_t kSliceLength = 8192;
// Written whole at every step of the escaping, then only the bytes up to the next stop count.
constexpr std::size_t kBlock = 16;

// Writes what needs escaping at p[i] (a markup character, a space followed by a space, or with
// forms a byte above 127) at o; returns the end.
char* WriteStop(char* o, unsigned char c, const THTMLByteForms* forms) {
  switch (c) {
    case '&': std::memcpy(o, "&amp;", 5); return o + 5;
    case '<': std::memcpy(o, "&lt;", 4); return o + 4;
    case '>': std::memcpy(o, "&gt;", 4); return o + 4;
    case ' ': std::memcpy(o, "&nbsp;", 6); return o + 6;  // all but the last of a run of spaces
    default: {
      const THTMLByteForms::Form& f = forms->High(c);
      std::memcpy(o, f.bytes, 3);
      return o + f.length;
    }
  }
}

#if defined(__SSE2__)
// Copies n <= 16 bytes with two overlapping moves of a fixed size: no call for the short
// tails of most items.
inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// One bit per byte of x that needs escaping: "&", "<", ">", a space followed by a space (next
// holds the following bytes), and with kHigh a byte above 127.
template <bool kHigh>
inline unsigned StopMask(__m128i x, __m128i next) {
  const __m128i space = _mm_set1_epi8(' ');
  // "<" and ">" differ only in bit 1.
  const __m128i angle = _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(2)), _mm_set1_epi8('>'));
  const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('&')), angle),
                                    _mm_and_si128(_mm_cmpeq_epi8(x, space), _mm_cmpeq_epi8(next, space)));
  unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
  if constexpr (kHigh) mask |= static_cast<unsigned>(_mm_movemask_epi8(x));
  return mask;
}
#endif

// Escapes p[i, end) of a text of n bytes at o (the byte after end is looked at for a space
// pair), with forms for the bytes above 127 when kHigh. o needs room for kMaxEscapedByte bytes
// a byte and kBlock more. Returns the end.
template <bool kHigh>
inline char* EscapeSlice(char* o, const char* p, std::size_t i, std::size_t end, std::size_t n,
                         const THTMLByteForms* forms) {
#if defined(__SSE2__)
  alignas(16) char pad[2 * kBlock + 1];
  while (i < end) {
    const char* q = p + i;
    if (i + kBlock + 1 > n) {
      // The last bytes: read from a zeroed copy, so that no load passes the end of the text.
      std::memset(pad, 0, sizeof pad);
      CopyShort(pad, q, n - i);
      q = pad;
    }
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const unsigned mask = StopMask<kHigh>(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), x);  // then only the bytes before the stop count
    const std::size_t left = end - i;
    if (mask == 0 || static_cast<std::size_t>(std::countr_zero(mask)) >= left) {
      const std::size_t run = left < kBlock ? left : kBlock;
      o += run;
      i += run;
      continue;
    }
    const auto run = static_cast<std::size_t>(std::countr_zero(mask));
    o = WriteStop(o + run, static_cast<unsigned char>(p[i + run]), forms);
    i += run + 1;
  }
#else
  for (; i < end; ++i) {
    const char c = p[i];
    if (c == '&' || c == '<' || c == '>' || (c == ' ' && i + 1 < n && p[i + 1] == ' ') ||
        (kHigh && static_cast<unsigned char>(c) >= 0x80))
      o = WriteStop(o, static_cast<unsigned char>(c), forms);
    else
      *o++ = c;
  }
#endif
  return o;
}

char* Escape(char* o, const char* p, std::size_t i, std::size_t end, std::size_t n, const THTMLByteForms* forms) {
  return forms ? EscapeSlice<true>(o, p, i, end, n, forms) : EscapeSlice<false>(o, p, i, end, n, forms);
}

// One unit of the Basic Multilingual Plane (not a surrogate) as UTF-8.
char* WriteUtf8(char* o, char16_t u) {
  if (u < 0x800) {
    *o++ = static_cast<char>(0xC0 | (u >> 6));
  } else {
    *o++ = static_cast<char>(0xE0 | (u >> 12));
    *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  }
  *o++ = static_cast<char>(0x80 | (u & 0x3F));
  return o;
}

char* WriteDecimal(char* o, long value) {
  return std::to_chars(o, o + 24, value).ptr;
}

// The UTF-16 units of a u16string_view or of the document's packed form.
struct Utf16Units {
  std::u16string_view text;
  char16_t operator[](std::size_t i) const { return text[i]; }
};
struct PackedUtf16LEUnits {
  const unsigned char* bytes;
  char16_t operator[](std::size_t i) const { return char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)); }
};

// Escapes units [i, end) of a text of n units at o (kMaxEscapedUnit bytes of room a unit);
// afterSpace carries from slice to slice. Returns the end; i ends at end, or one past it when a
// surrogate pair spans the cut.
template <typename Units>
char* EscapeUnicodeSlice(char* o, const Units& text, std::size_t& i, std::size_t end, std::size_t n,
                         bool htmlCode, bool utf8, bool& afterSpace) {
  for (; i < end; ++i) {
    const char16_t u = text[i];
    if (u < 128) {
      if (htmlCode) {
        *o++ = static_cast<char>(u);
        continue;
      }
      switch (u) {
        case u'&': std::memcpy(o, "&amp;", 5); o += 5; break;
        case u'<': std::memcpy(o, "&lt;", 4); o += 4; break;
        case u'>': std::memcpy(o, "&gt;", 4); o += 4; break;
        case u' ':
          if (afterSpace || i + 1 == n) {
            std::memcpy(o, "&nbsp;", 6);
            o += 6;
            afterSpace = false;
          } else {
            *o++ = ' ';
            afterSpace = true;
          }
          continue;
        default: *o++ = static_cast<char>(u); break;
      }
      afterSpace = false;
      continue;
    }
    if (u == 160) {
      std::memcpy(o, "&nbsp;", 6);
      o += 6;
      continue;
    }
    long value = u;
    // A surrogate pair is one character: two references of its halves would show two U+FFFD.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      value = 0x10000 + ((long(u) - 0xD800) << 10) + (long(text[i + 1]) - 0xDC00);
      ++i;
    }
    afterSpace = false;
    if (utf8 && value <= 0xFFFF) {
      o = WriteUtf8(o, value >= 0xD800 && value <= 0xDFFF ? char16_t(0xFFFD) : u);
      continue;
    }
    *o++ = '&';
    *o++ = '#';
    o = WriteDecimal(o, value);
    *o++ = ';';
  }
  return o;
}

template <typename Units>
void WriteUnicode(THTMLOutput& out, const Units& units, std::size_t n, bool htmlCode, bool utf8) {
  bool afterSpace = true;
  for (std::size_t i = 0; i < n;) {
    const std::size_t end = std::min(n, i + kSliceLength);
    out.Commit(EscapeUnicodeSlice(out.Room(kMaxEscapedUnit * (end - i) + 1), units, i, end, n, htmlCode, utf8,
                                  afterSpace));
  }
}

}  // namespace

std::unique_ptr<THTMLByteForms> THTMLByteForms::Make(CodePage cp) {
  if (!ConvertsByteByByte(cp)) return nullptr;
  auto forms = std::make_unique<THTMLByteForms>();
  for (int b = 0; b < 256; ++b) {
    const std::string utf8 = AnsiToUtf8(std::string(1, static_cast<char>(b)), cp);
    if (b < 128) {
      if (utf8.size() != 1 || utf8[0] != static_cast<char>(b)) return nullptr;
      continue;
    }
    if (utf8.empty() || utf8.size() > 3 || utf8.find_first_of("&<> ") != std::string::npos) return nullptr;
    Form& f = forms->high_[static_cast<std::size_t>(b - 128)];
    std::memcpy(f.bytes, utf8.data(), utf8.size());
    f.length = static_cast<std::uint8_t>(utf8.size());
  }
  return forms;
}

void AppendEscapedHTMLText(std::string& out, std::string_view text, const THTMLByteForms* forms) {
  const std::size_t at = out.size();
  out.resize(at + kMaxEscapedByte * text.size() + kBlock);
  const char* end = Escape(out.data() + at, text.data(), 0, text.size(), text.size(), forms);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendEscapedHTMLText(std::string& out, std::string_view text) { AppendEscapedHTMLText(out, text, nullptr); }

static_assert(EscapedHTMLTextRoom(1) == kMaxEscapedByte + kBlock);

char* EscapeHTMLTextInto(char* o, std::string_view text, const THTMLByteForms* forms) {
  const std::size_t n = text.size();
  return forms ? EscapeSlice<true>(o, text.data(), 0, n, n, forms) : EscapeSlice<false>(o, text.data(), 0, n, n, nullptr);
}

void WriteEscapedHTMLText(THTMLOutput& out, std::string_view text, const THTMLByteForms* forms) {
  const std::size_t n = text.size();
  if (n <= kSliceLength) {  // the usual item: one piece
    out.Commit(EscapeHTMLTextInto(out.Room(EscapedHTMLTextRoom(n)), text, forms));
    return;
  }
  for (std::size_t i = 0; i < n;) {
    const std::size_t end = std::min(n, i + kSliceLength);
    out.Commit(Escape(out.Room(kMaxEscapedByte * (end - i) + kBlock), text.data(), i, end, n, forms));
    i = end;
  }
}

std::string EscapeHTMLAttribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string HTMLTitleAttribute(std::string_view text) {
  if (text.empty()) return {};
  return "title=\"" + EscapeHTMLAttribute(text) + "\"";
}

std::string EscapeHTMLText(std::string_view text) {
  std::string out;
  AppendEscapedHTMLText(out, text);
  return out;
}

void AppendEscapedHTMLUnicodeText(std::string& out, std::u16string_view text, bool htmlCode, bool utf8) {
  const std::size_t at = out.size();
  out.resize(at + kMaxEscapedUnit * text.size() + 1);
  bool afterSpace = true;
  std::size_t i = 0;
  const char* end =
      EscapeUnicodeSlice(out.data() + at, Utf16Units{text}, i, text.size(), text.size(), htmlCode, utf8, afterSpace);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void WriteEscapedHTMLUnicodeText(THTMLOutput& out, std::string_view packedUtf16LE, bool htmlCode, bool utf8) {
  WriteUnicode(out, PackedUtf16LEUnits{reinterpret_cast<const unsigned char*>(packedUtf16LE.data())},
               packedUtf16LE.size() / 2, htmlCode, utf8);
}

std::string EscapeHTMLUnicodeText(std::u16string_view text, bool htmlCode, bool utf8) {
  std::string out;
  AppendEscapedHTMLUnicodeText(out, text, htmlCode, utf8);
  return out;
}

std::string HTMLColor(TColor color, bool quoted) {
  if (color == clNone) return {};
  const TColor rgb = color == clWindowText ? clBlack : IsSystemColor(color) ? ColorToRGB(color) : color;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  if (quoted) s.push_back('"');
  s.push_back('#');
  for (std::uint8_t byte : {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)}) {
    s.push_back(kHex[byte >> 4]);
    s.push_back(kHex[byte & 15]);
  }
  if (quoted) s.push_back('"');
  return s;
}

int HTMLFontSize(int pointSize) {
  if (pointSize <= 8) return 1;
  if (pointSize <= 10) return 2;
  if (pointSize <= 12) return 3;
  if (pointSize <= 14) return 4;
  if (pointSize <= 18) return 5;
  if (pointSize <= 24) return 6;
  return 7;
}

std::string_view HTMLCharsetName(int charset) {
  switch (charset) {
    case 0: return "Windows-1252";
    case 128: return "shift_jis";
    case 129: return "EUC-KR";
    case 130: return "CP1361";
    case 134: return "gb2312";
    case 136: return "big5";
    case 161: return "Windows-1253";
    case 162: return "Windows-1254";
    case 163: return "Windows-1258";
    case 177: return "Windows-1255";
    case 178: return "Windows-1256";
    case 186: return "Windows-1257";
    case 204: return "Windows-1251";
    case 222: return "Windows-874";
    case 238: return "Windows-1250";
    case 255: return "ascii";
    default: return {};
  }
}

}  // namespace pennaro
