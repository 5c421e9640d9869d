// pennaro_bench_textgen OUTPUT [MEGABYTES] [ascii|latin|cyrillic]: writes a benchmark article
// (5 MB of 7-bit text by default), for measuring pennaro-convert from the command line.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "TextGenerator.h"

// Reads the arguments by position, generates the whole text in memory and writes it in one go. The
// exit code is 2 for arguments it refuses, 1 when the file cannot be written and 0 on success.
int main(int argc, char** argv) {
  using pennaro::bench::TextFlavor;
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: pennaro_bench_textgen OUTPUT [MEGABYTES] [ascii|latin|cyrillic]\n";
    return 2;
  }
  // Fractions work: 0.5 gives at least 524288 bytes.
  const double megabytes = argc > 2 ? std::atof(argv[2]) : 5.0;
  const std::string flavorName = argc > 3 ? argv[3] : "ascii";
  TextFlavor flavor = TextFlavor::Ascii;
  if (flavorName == "latin")
    flavor = TextFlavor::Latin;
  else if (flavorName == "cyrillic")
    flavor = TextFlavor::Cyrillic;
  else if (flavorName != "ascii" || megabytes <= 0) {
    std::cerr << "usage: pennaro_bench_textgen OUTPUT [MEGABYTES] [ascii|latin|cyrillic]\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << pennaro::bench::GenerateArticleText(static_cast<std::size_t>(megabytes * 1024 * 1024), flavor);
  // Closing flushes the buffer, so a full disk may show only now; the test of the stream has to
  // come after it.
  out.close();
  if (!out) {
    std::cerr << "pennaro_bench_textgen: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
