#pragma once
// Runs the RTF event trace on an in-memory input and returns its lines. Text lines whose
// formatting is all default are shortened to `text POS "TEXT"`.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "RtfTrace.h"

namespace pennaro::test {

inline constexpr std::string_view kDefaultTextSuffix =
    " f=0 fs=12 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0";

struct TraceRun {
  bool markers = false;  // keep the "updatemarker" lines
  RtfTraceOptions options;
  std::string basePath;  // for linked pictures
};

inline std::vector<std::string> TraceLines(const std::string& rtf, const TraceRun& run = {}) {
  std::istringstream in(rtf);
  std::ostringstream out;
  RunRtfTraceStream(in, run.basePath, run.options, out);
  std::vector<std::string> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) {
    if (!run.markers && line == "updatemarker") continue;
    if (line.rfind("text ", 0) == 0 && line.size() > kDefaultTextSuffix.size() &&
        line.compare(line.size() - kDefaultTextSuffix.size(), kDefaultTextSuffix.size(), kDefaultTextSuffix) == 0)
      line.resize(line.size() - kDefaultTextSuffix.size());
    lines.push_back(line);
  }
  return lines;
}

// One row of a trace table: RTF input and the lines it must give.
struct TraceCase {
  std::string name;
  std::string rtf;
  std::vector<std::string> expected;
  TraceRun run = {};
};

inline void RunCases(const std::vector<TraceCase>& cases) {
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TraceLines(c.rtf, c.run), c.expected) << "input: " << c.rtf.substr(0, 300);
  }
}

// The code of the last line of a trace, "result N" with N a known code; false without one.
inline bool EndsWithResultLine(const std::string& out, int* code = nullptr) {
  static const std::regex re(R"(result ([0-9]|1[01])\n$)");
  std::smatch m;
  if (!std::regex_search(out, m, re)) return false;
  if (code) *code = std::stoi(m[1]);
  return true;
}

// The trace with every optional handler assigned; returns its result code (-1, and a test
// failure, when the trace has no result line).
inline int TraceWithEveryHandler(const std::string& rtf, const std::string& basePath = "",
                                 std::string* output = nullptr) {
  std::istringstream in(rtf);
  std::ostringstream out;
  RtfTraceOptions options;
  options.unicode = true;
  options.objects = true;
  options.headers = true;
  options.tables = true;
  RunRtfTraceStream(in, basePath, options, out);
  const std::string s = out.str();
  if (output) *output = s;
  int code = -1;
  if (!EndsWithResultLine(s, &code)) ADD_FAILURE() << "no result line for: " << rtf.substr(0, 200);
  return code;
}

}  // namespace pennaro::test
