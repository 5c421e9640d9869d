#pragma once
// Generated inputs that push one dimension of the engine to an extreme (depth, count, length),
// and a run of the command-line converter on them that measures time and peak memory. Shared by
// the pathological ctest cases and the N/4N benchmarks.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

namespace pennaro::pathological {

struct PathologicalCase {
  const char* name;
  const char* extension;  // "rtf", "txt" or "docx": picks the reader
  std::int64_t n;         // the size the suite runs; the benchmarks also run 4n
  // Writes the input of size n.
  void (*write)(std::ostream& out, std::int64_t n);
};

std::span<const PathologicalCase> PathologicalCases();
const PathologicalCase* FindPathologicalCase(const std::string& name);

// What one run of the converter did.
struct ConvertRun {
  int exitCode = -1;      // -1: killed by a signal
  int signal = 0;
  double seconds = 0;     // wall time
  std::int64_t peakRssBytes = 0;
  std::int64_t inputBytes = 0;
  std::int64_t outputBytes = 0;  // of the HTML file (its pictures not counted)
  std::string errorText;  // what it printed on standard error
};

// Runs convertExe INPUT OUTPUT.html --utf8 in a fresh scratch folder (removed afterwards) on the
// case's input of size n. addressSpaceLimit > 0 limits the child's address space (bytes).
ConvertRun RunConvert(const std::string& convertExe, const PathologicalCase& c, std::int64_t n,
                      std::int64_t addressSpaceLimit = 0);

// Peak memory allowed per input byte, with 100 MB on top.
inline constexpr std::int64_t kBytesPerInputByte = 64;

// The HTML of any article stays within this multiple of its input.
inline constexpr std::int64_t kOutputPerInputByte = 100;

// The memory a case must stay within.
inline std::int64_t PeakRssLimit(std::int64_t inputBytes) { return kBytesPerInputByte * inputBytes + 100 * 1024 * 1024; }

}  // namespace pennaro::pathological
