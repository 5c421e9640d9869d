#include "html/HTMLText.h"

#include <array>
#include <charconv>

namespace pennaro {

namespace {

constexpr std::array<bool, 256> MakeSpecialTable() {
  std::array<bool, 256> t{};
  t['&'] = t['<'] = t['>'] = t[' '] = true;
  return t;
}
constexpr std::array<bool, 256> kSpecial = MakeSpecialTable();

void AppendDecimal(std::string& out, long value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

}  // namespace

void AppendEscapedHTMLText(std::string& out, std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i;
    while (j < n && !kSpecial[static_cast<unsigned char>(text[j])]) ++j;
    out.append(text.data() + i, j - i);
    if (j == n) break;
    switch (text[j]) {
      case '&': out.append("&amp;"); ++j; break;
      case '<': out.append("&lt;"); ++j; break;
      case '>': out.append("&gt;"); ++j; break;
      default: {  // a run of spaces: all but the last become non-breaking
        std::size_t k = j;
        while (k < n && text[k] == ' ') ++k;
        for (std::size_t s = j + 1; s < k; ++s) out.append("&nbsp;");
        out.push_back(' ');
        j = k;
        break;
      }
    }
    i = j;
  }
}

std::string EscapeHTMLText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedHTMLText(out, text);
  return out;
}

void AppendEscapedHTMLUnicodeText(std::string& out, std::u16string_view text, bool htmlCode) {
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
    out.append("&#");
    AppendDecimal(out, value);
    out.push_back(';');
    afterSpace = false;
  }
}

std::string EscapeHTMLUnicodeText(std::u16string_view text, bool htmlCode) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedHTMLUnicodeText(out, text, htmlCode);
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
