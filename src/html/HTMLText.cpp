#include "html/HTMLText.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pennaro {

namespace {

void AppendDecimal(std::string& out, long value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7FULL;

// 0x80 in every byte of v that is zero, nothing elsewhere (no borrows between bytes).
constexpr std::uint64_t ZeroBytes(std::uint64_t v) { return ~(((v & kLows) + kLows) | v | kLows); }

std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

bool NeedsEscape(const char* p, std::size_t i, std::size_t n) {
  const char c = p[i];
  return c == '&' || c == '<' || c == '>' || (c == ' ' && i + 1 < n && p[i + 1] == ' ');
}

// The first position from i on that needs escaping ("&", "<", ">", or a space followed by a
// space), or n. Eight bytes at a time.
std::size_t NextEscape(const char* p, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
  // Sixteen at a time first: most text items are long runs of words without any of them.
  const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
  const __m128i space = _mm_set1_epi8(' ');
  for (; i + 17 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, amp), _mm_cmpeq_epi8(x, lt)),
                     _mm_or_si128(_mm_cmpeq_epi8(x, gt), _mm_and_si128(_mm_cmpeq_epi8(x, space),
                                                                       _mm_cmpeq_epi8(next, space))));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 9 <= n; i += 8) {
      const std::uint64_t x = Load8(p + i), next = Load8(p + i + 1);
      const std::uint64_t hits = ZeroBytes(x ^ ('&' * kOnes)) | ZeroBytes(x ^ ('<' * kOnes)) |
                                 ZeroBytes(x ^ ('>' * kOnes)) |
                                 (ZeroBytes(x ^ (' ' * kOnes)) & ZeroBytes(next ^ (' ' * kOnes)));
      if (hits) return i + static_cast<std::size_t>(std::countr_zero(hits) >> 3);
    }
  }
  while (i < n && !NeedsEscape(p, i, n)) ++i;
  return i;
}

}  // namespace

void AppendEscapedHTMLText(std::string& out, std::string_view text) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::size_t run = 0;  // start of the bytes not yet written
  std::size_t i = 0;
  while ((i = NextEscape(p, i, n)) < n) {
    if (p[i] == ' ' && (i + 1 == n || p[i + 1] != ' ')) {
      ++i;  // a lone space stays as it is: no need to cut the run here
      continue;
    }
    out.append(p + run, i - run);
    switch (p[i]) {
      case '&': out.append("&amp;", 5); ++i; break;
      case '<': out.append("&lt;", 4); ++i; break;
      case '>': out.append("&gt;", 4); ++i; break;
      default: {  // a run of spaces: all but the last become non-breaking
        std::size_t k = i;
        while (k < n && p[k] == ' ') ++k;
        for (; i + 1 < k; ++i) out.append("&nbsp;", 6);
        out.push_back(' ');
        i = k;
        break;
      }
    }
    run = i;
  }
  out.append(p + run, n - run);
}

std::string EscapeHTMLText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedHTMLText(out, text);
  return out;
}

// One unit of the Basic Multilingual Plane (not a surrogate) as UTF-8.
static void AppendUtf8(std::string& out, char16_t u) {
  if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
}

void AppendEscapedHTMLUnicodeText(std::string& out, std::u16string_view text, bool htmlCode, bool utf8) {
  bool afterSpace = true;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = text[i];
    if (u < 128) {
      if (htmlCode) {
        out.push_back(static_cast<char>(u));
        continue;
      }
      switch (u) {
        case u'&': out.append("&amp;"); break;
        case u'<': out.append("&lt;"); break;
        case u'>': out.append("&gt;"); break;
        case u' ':
          if (afterSpace || i + 1 == n) {
            out.append("&nbsp;");
            afterSpace = false;
          } else {
            out.push_back(' ');
            afterSpace = true;
          }
          continue;
        default: out.push_back(static_cast<char>(u)); break;
      }
      afterSpace = false;
      continue;
    }
    if (u == 160) {
      out.append("&nbsp;");
      continue;
    }
    long value = u;
    // A surrogate pair is one character: two references of its halves would show two U+FFFD.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      value = 0x10000 + ((long(u) - 0xD800) << 10) + (long(text[i + 1]) - 0xDC00);
      ++i;
    }
    if (utf8 && value <= 0xFFFF) {
      const char16_t unit = value >= 0xD800 && value <= 0xDFFF ? char16_t(0xFFFD) : u;
      AppendUtf8(out, unit);
      afterSpace = false;
      continue;
    }
    out.append("&#");
    AppendDecimal(out, value);
    out.push_back(';');
    afterSpace = false;
  }
}

std::string EscapeHTMLUnicodeText(std::u16string_view text, bool htmlCode, bool utf8) {
  std::string out;
  out.reserve(text.size());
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
