/*
 * Grows an RTF document from a fixed header until it reaches the wanted size, either as running
 * text or as table rows. Both generators start a new random sequence from the same seed, so a size
 * always gives the same bytes. They stop only after a whole word or row and then close the group
 * the header opened, so the result ends a little above the size.
 */
#include "RtfGenerator.h"

#include <cstdint>
#include <string_view>

namespace pennaro::bench {
namespace {

constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
    "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}"
    "{\\f2\\fmodern\\fcharset0 Courier New;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\stylesheet{\\ql\\f0\\fs24 Normal;}{\\s1\\ql\\b\\f1\\fs32 heading 1;}}\r\n"
    "{\\info{\\title Generated}{\\author Pennaro bench}}\r\n"
    "\\viewkind4\\uc1\\pard\\plain\\f0\\fs24\r\n";

constexpr std::string_view kWords[] = {
    "lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "do",
    "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua", "enim",
    "minim", "veniam", "quis", "nostrud", "exercitation", "ullamco", "laboris", "nisi", "aliquip", "commodo"};

// A small deterministic generator (xorshift).
struct Rng {
  std::uint32_t s = 0x9E3779B9u;
  std::uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
};

}  // namespace

std::string MakeTextHeavyRtf(std::size_t bytes) {
  std::string out(kHeader);
  out.reserve(bytes + 256);
  Rng rng;
  int wordsInPara = 0;
  while (out.size() < bytes) {
    const std::string_view w = kWords[rng.Next() % std::size(kWords)];
    // About one word in four carries a formatting change.
    switch (rng.Next() % 32) {
      case 0: out += "{\\b "; out += w; out += '}'; break;
      case 1: out += "{\\i "; out += w; out += '}'; break;
      // The digit is 1 to 3, matching the colour table. The space after \cf0 only ends the control
      // word; the one that separates the words is added after the switch.
      case 2: out += "\\cf"; out += static_cast<char>('1' + rng.Next() % 3); out += ' '; out += w; out += "\\cf0 "; break;
      case 3: out += "\\fs20 "; out += w; out += "\\fs24 "; break;
      case 4: out += "{\\ul\\f1 "; out += w; out += '}'; break;
      case 5: out += w; out += "\\'e9"; break;
      case 6: out += w; out += " \\u8364?"; break;
      case 7: out += "\\ldblquote "; out += w; out += "\\rdblquote "; break;
      default: out += w; break;
    }
    out += ' ';
    // The limit is drawn again at each word, so a paragraph may end from its 40th word on and has
    // at most 79.
    if (++wordsInPara >= 40 + static_cast<int>(rng.Next() % 40)) {
      out += "\\par\r\n";
      // \par keeps paragraph formatting, so these settings also hold for the paragraphs that
      // follow.
      if (rng.Next() % 4 == 0) out += "\\pard\\qj\\li360\\sa120 ";
      wordsInPara = 0;
    }
  }
  out += "\\par}\r\n";
  return out;
}

std::string MakeTableHeavyRtf(std::size_t bytes) {
  std::string out(kHeader);
  out.reserve(bytes + 512);
  Rng rng;
  int row = 0;
  while (out.size() < bytes) {
    const int cells = 3 + static_cast<int>(rng.Next() % 4);
    out += "\\trowd\\trgaph108\\trleft-108\\trqc\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3";
    out += "\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\r\n";
    for (int c = 0; c < cells; ++c) {
      if (row % 5 == 0) out += "\\clcbpat2\\clshdng2000";
      out += "\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
             "\\clbrdrr\\brdrs\\brdrw10\\clftsWidth3\\clwWidth2000\\cellx";
      // \cellx takes the right edge of the cell, not its width: the third cell ends at 6000.
      out += std::to_string(2000 * (c + 1));
      out += "\r\n";
    }
    out += "\\pard\\intbl\\itap1\\ql ";
    // A row needs as many \cell marks as \cellx edges, hence the same count in both loops.
    for (int c = 0; c < cells; ++c) {
      out += "{\\b ";
      out += kWords[rng.Next() % std::size(kWords)];
      out += "} ";
      out += kWords[rng.Next() % std::size(kWords)];
      out += ' ';
      // There are at most six cells, so the numbers never repeat: row 12 holds 120 to 125 at most.
      out += std::to_string(row * 10 + c);
      out += "\\cell ";
    }
    out += "\\row\r\n";
    ++row;
  }
  out += "\\pard\\par}\r\n";
  return out;
}

}  // namespace pennaro::bench
