// pennaro-convert: command-line front on the engine.
//   pennaro-convert --trace [--unicode] [--objects] [--headers] [--progress] [--tables] INPUT.rtf
#include <cstring>
#include <iostream>
#include <string>

#include "RtfTrace.h"

namespace {

int Usage() {
  std::cerr << "usage: pennaro-convert --trace [--unicode] [--objects] [--headers] [--progress] [--tables] "
               "INPUT.rtf\n";
  return 2;
}

int TraceMain(int argc, char** argv) {
  pennaro::RtfTraceOptions options;
  std::string input;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--unicode")
      options.unicode = true;
    else if (arg == "--objects")
      options.objects = true;
    else if (arg == "--headers")
      options.headers = true;
    else if (arg == "--progress")
      options.progress = true;
    else if (arg == "--tables")
      options.tables = true;
    else if (arg.rfind("--", 0) == 0 || !input.empty())
      return Usage();
    else
      input = arg;
  }
  if (input.empty()) return Usage();
  return pennaro::RunRtfTrace(input, options, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--trace") == 0) return TraceMain(argc, argv);
  return Usage();
}
