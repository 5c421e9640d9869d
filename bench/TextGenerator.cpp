/*
 * Builds the text line by line from pseudo-random draws: GenerateArticleText picks the kind of
 * line and its separators, and AppendWord adds the words. One local Random serves both, and each
 * draw advances its state. An added, dropped or reordered Below call therefore changes the bytes
 * that follow it, and benchmark figures from before and after no longer describe the same input.
 */
#include "TextGenerator.h"

#include <cstdint>

namespace pennaro::bench {

namespace {

// xorshift64*: the same sequence on every platform and library.
class Random {
 public:
  // Gives 0 to n - 1; n must not be zero, since it divides.
  std::uint32_t Below(std::uint32_t n) {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1DULL) >> 32) % n;
  }

 private:
  // Must not be zero: shifts and xors keep a zero state at zero, so every draw would give 0.
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

void AppendWord(std::string& out, Random& rnd, TextFlavor flavor) {
  static const char* const kLatin[] = {"caf\xC3\xA9", "na\xC3\xAFve", "\xE2\x80\x9Cquoted\xE2\x80\x9D", "M\xC3\xBCller",
                                       "10\xE2\x82\xAC", "\xC3\xA0"};
  static const char* const kCyrillic[] = {"\xD0\xB4\xD0\xBE\xD0\xBC", "\xD0\xBC\xD0\xB8\xD1\x80",
                                          "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82"};
  if (flavor != TextFlavor::Ascii && rnd.Below(6) == 0) {
    // The bounds 6 and 3 are the table lengths, so they have to change with the tables.
    out += flavor == TextFlavor::Latin ? kLatin[rnd.Below(6)] : kCyrillic[rnd.Below(3)];
    return;
  }
  const std::uint32_t length = 2 + rnd.Below(9);
  for (std::uint32_t i = 0; i < length; ++i) out.push_back(static_cast<char>('a' + rnd.Below(26)));
}

}  // namespace

std::string GenerateArticleText(std::size_t bytes, TextFlavor flavor) {
  Random rnd;
  std::string out;
  // The loop checks the size only before a line, so the last line may run past the limit; its 12
  // words at most fit in the slack.
  out.reserve(bytes + 256);
  std::uint32_t lines = 0;
  while (out.size() < bytes) {
    ++lines;
    if (lines % 2000 == 0) out.push_back('\f');
    const std::uint32_t kind = rnd.Below(12);
    if (kind == 0) {  // blank line
      out += "\r\n";
      continue;
    }
    if (kind == 1) out.push_back('\t');  // indented line
    const bool columns = kind >= 8;      // a third of the lines: tab-separated columns
    const std::uint32_t words = 3 + rnd.Below(10);
    for (std::uint32_t w = 0; w < words; ++w) {
      if (w > 0) {
        // In a column line a tab precedes words 3, 6 and 9, counted from 0, so a column holds
        // three words.
        if (columns && w % 3 == 0)
          out.push_back('\t');
        else if (rnd.Below(40) == 0)
          out += "  ";
        else
          out.push_back(' ');
      }
      if (rnd.Below(80) == 0) out += rnd.Below(2) ? "& " : "<";
      AppendWord(out, rnd, flavor);
    }
    out += ".\r\n";
  }
  return out;
}

}  // namespace pennaro::bench
