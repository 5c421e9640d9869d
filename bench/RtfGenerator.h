#pragma once
// Generated RTF inputs for the reader benchmark (deterministic for a given size).
#include <cstddef>
#include <string>

namespace pennaro::bench {

// Running text with a formatting change every few words: bold and italic groups, colour and
// size switches, hex escapes, Unicode escapes and paragraph breaks.
std::string MakeTextHeavyRtf(std::size_t bytes);

// Table rows with full row and cell definitions (borders, widths, shading) and short cell texts.
std::string MakeTableHeavyRtf(std::size_t bytes);

}  // namespace pennaro::bench
