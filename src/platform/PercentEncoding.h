#pragma once
// %XX escapes of link targets and file names: the value of a hexadecimal digit and the decoding
// that leaves escapes of CR and LF as they are (a decoded line break would cut the name).
#include <string>
#include <string_view>

namespace pennaro {

// 0-15 for a hexadecimal digit, -1 for anything else.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the escape %XX at text[i] (two hexadecimal digits after it), -1 when there is none.
inline int PercentEscapeAt(std::string_view text, std::size_t i) {
  if (text[i] != '%' || i + 2 >= text.size()) return -1;
  const int high = HexDigitValue(text[i + 1]), low = HexDigitValue(text[i + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Every %XX escape decoded except %0D and %0A.
inline std::string PercentDecodedKeepingLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int value = PercentEscapeAt(text, i);
    if (value >= 0 && value != '\r' && value != '\n') {
      out.push_back(static_cast<char>(value));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace pennaro
