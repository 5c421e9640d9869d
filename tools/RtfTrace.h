#pragma once
// pennaro-convert --trace: runs the RTF reader with the settings and handlers an article load
// uses and prints one line per event, ending with the result line.
#include <istream>
#include <ostream>
#include <string>

namespace pennaro {

struct RtfTraceOptions {
  bool unicode = false;   // --unicode: OnNewUnicodeText
  bool objects = false;   // --objects: OnNewObject
  bool headers = false;   // --headers: OnHeaderFooter, reporting headers and footers as supported
  bool progress = false;  // --progress: OnProgress
  bool tables = false;    // --tables: the font, colour, list and list override tables after the parse
};

// Escapes a text for a trace line: bytes 0x20..0x7E as they are except '\' and '"', which get a
// backslash, every other byte as \xHH; the whole in double quotes.
std::string TraceQuote(const std::string& bytes);

// Traces inputPath to out; returns the exit code (0 when the parse result is 0, else 1).
int RunRtfTrace(const std::string& inputPath, const RtfTraceOptions& options, std::ostream& out);

// The same on a stream, with the base path given.
int RunRtfTraceStream(std::istream& input, const std::string& basePath, const RtfTraceOptions& options,
                      std::ostream& out);

}  // namespace pennaro
