// Prints a libFuzzer dictionary of the RTF reader's control words, straight from its keyword
// table, so the fuzzers know every word the reader acts on.
#include <iostream>
#include <string>

#include "readers/rtf/DVRTFKeywords.h"

namespace {

// A dictionary value: printable bytes as they are, '\' and '"' escaped, others as \xHH.
std::string Quote(const std::string& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string s = "\"";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\\' || b == '"') {
      s += '\\';
      s += ch;
    } else if (b >= 0x20 && b < 0x7F) {
      s += ch;
    } else {
      s += "\\x";
      s += kHex[b >> 4];
      s += kHex[b & 15];
    }
  }
  return s + "\"";
}

}  // namespace

int main() {
  for (const pennaro::TDVRTFSymbol& symbol : pennaro::RTFKeywordsInSourceOrder()) {
    const std::string word = "\\" + std::string(symbol.keyword);
    std::cout << Quote(word) << "\n";
    // Destinations come after an opening brace, often starred.
    if (symbol.kind == pennaro::rtf_kk_Dest) std::cout << Quote("{\\*" + word) << "\n";
  }
  // What the tokenizer itself looks for.
  for (const char* extra : {"{", "}", "\\'", "\\*", "\\u", "\\uc", "\\bin", "{\\rtf1", "\\\r\n"})
    std::cout << Quote(extra) << "\n";
  return 0;
}
