/*
 * Builds one small article from its index alone, which seeds the random words and picks the second
 * font, the heading size and the second colour. The text is appended front to back: header tables,
 * heading, twelve paragraphs. Every word draw moves the same generator on, so changing one word
 * count changes the wording after it.
 */
#include "RtfBatchGenerator.h"

#include <cstdint>
#include <string_view>

namespace pennaro::bench {
namespace {

constexpr std::string_view kWords[] = {
    "market", "report", "prices", "rose", "in", "the", "spring", "and", "fell", "again", "after", "summer",
    "traders", "said", "that", "demand", "for", "coffee", "was", "strong", "while", "tea", "stayed", "flat"};
constexpr std::string_view kFonts[] = {"Arial", "Times New Roman", "Verdana", "Georgia", "Tahoma", "Calibri"};

// An xorshift step maps zero to zero, so a zero seed would repeat the first word for ever.
struct Rng {
  std::uint32_t s;
  std::uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
};

// Puts spaces only between words, so callers write those around groups.
void Words(std::string& out, Rng& rng, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += kWords[rng.Next() % std::size(kWords)];
  }
}

}  // namespace

std::string MakeBatchArticleRtf(int index) {
  // The product is unsigned and wraps: index 0 gives the seed 0x9E3779B9, index 1 gives 8.
  Rng rng{0x9E3779B9u ^ static_cast<std::uint32_t>(index * 2654435761u)};
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}";
  const std::string_view font = kFonts[static_cast<std::size_t>(index) % std::size(kFonts)];
  out += "{\\f1\\froman " + std::string(font) + ";}}";
  // One colour of the article's own: each article adds a few styles to the shared sheet.
  out += "{\\colortbl;\\red0\\green0\\blue255;\\red" + std::to_string(index % 256) + "\\green" +
         std::to_string((index / 256) * 40 % 256) + "\\blue80;}\n";
  // \fs counts half points: index 7 gives 28 + 2 * 2 = 32, a 16-point heading.
  out += "\\pard\\qc\\b\\f1\\fs" + std::to_string(28 + 2 * (index % 5)) + " ";
  Words(out, rng, 4);
  // The heading has no group of its own and \pard keeps character formatting, so bold must end
  // here.
  out += "\\b0\\par\n";
  for (int p = 0; p < 12; ++p) {
    out += "\\pard\\sa120\\f0\\fs20 ";
    Words(out, rng, 10);
    out += " {\\b ";
    Words(out, rng, 2);
    out += "} ";
    Words(out, rng, 8);
    out += " {\\i\\cf2 ";
    Words(out, rng, 3);
    out += "} ";
    Words(out, rng, 12);
    if (p == 3) out += "\\tab total {\\field{\\*\\fldinst HYPERLINK \"https://example.com/a" + std::to_string(index) +
                       "\"}{\\fldrslt\\cf1\\ul the figures}}";
    if (p == 7) out += "{\\super\\chftn}{\\footnote\\pard\\fs16{\\super\\chftn} Source: the office.}";
    out += ".\\par\n";
  }
  out += "}";
  return out;
}

}  // namespace pennaro::bench
