#pragma once
// Plain-text articles for the text benchmarks: many short lines of words, columns separated by
// tabs, blank lines, the odd double space, markup character and form feed; CR LF line ends.
// The same size and flavour always give the same bytes.
#include <cstddef>
#include <string>

namespace pennaro::bench {

enum class TextFlavor {
  Ascii,     // 7-bit text
  Latin,     // UTF-8 whose characters all exist in Windows-1252 (accents, typographic quotes)
  Cyrillic,  // UTF-8 that Windows-1252 cannot hold: loaded as Unicode text items
};

std::string GenerateArticleText(std::size_t bytes, TextFlavor flavor = TextFlavor::Ascii);

}  // namespace pennaro::bench
