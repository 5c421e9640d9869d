// One pathological case through the Release converter: it must succeed, stay within
// PeakRssLimit and write at most kOutputPerInputByte bytes of HTML per input byte; time, memory
// and output are printed for the record. With --out-of-memory MB the child's
// address space is limited so that the load cannot fit: the converter must then say so and fail.
//   pennaro_pathological CONVERT_EXE CASE [--out-of-memory MB | --n N | --times K]
//   pennaro_pathological --list
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PathologicalCases.h"

using namespace pennaro::pathological;

namespace {

constexpr double kMB = 1024.0 * 1024.0;

int Usage() {
  std::fprintf(stderr, "usage: pennaro_pathological CONVERT_EXE CASE [--out-of-memory MB | --n N | --times K] | --list\n");
  return 2;
}

void Report(const PathologicalCase& c, std::int64_t n, const ConvertRun& run) {
  std::printf("%s: n=%lld, input %.1f MB, %.3f s, peak %.1f MB (%.1f bytes per input byte), limit %.1f MB, "
              "HTML %.1f MB (%.1f bytes per input byte)\n",
              c.name, static_cast<long long>(n), run.inputBytes / kMB, run.seconds, run.peakRssBytes / kMB,
              static_cast<double>(run.peakRssBytes) / static_cast<double>(run.inputBytes),
              PeakRssLimit(run.inputBytes) / kMB, run.outputBytes / kMB,
              static_cast<double>(run.outputBytes) / static_cast<double>(run.inputBytes));
  if (run.exitCode != 0) std::printf("exit code %d, signal %d, standard error:\n%s\n", run.exitCode, run.signal,
                                     run.errorText.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const PathologicalCase& c : PathologicalCases()) std::printf("%s\n", c.name);
    return 0;
  }
  if (argc != 3 && argc != 5) return Usage();
  const PathologicalCase* c = FindPathologicalCase(argv[2]);
  if (!c) {
    std::fprintf(stderr, "pennaro_pathological: no case %s\n", argv[2]);
    return 2;
  }
  std::int64_t n = c->n;
  if (argc == 5 && std::strcmp(argv[3], "--n") == 0) {
    n = std::atoll(argv[4]);  // another size, to see how a case grows
  } else if (argc == 5 && std::strcmp(argv[3], "--times") == 0) {
    n *= std::atoll(argv[4]);
  } else if (argc == 5) {
    if (std::strcmp(argv[3], "--out-of-memory") != 0) return Usage();
    const std::int64_t limit = std::atoll(argv[4]) * 1024 * 1024;
    const ConvertRun run = RunConvert(argv[1], *c, c->n, limit);
    Report(*c, c->n, run);
    const bool said = run.errorText.find("out of memory") != std::string::npos;
    if (run.exitCode == 1 && said) return 0;
    std::printf("FAILED: expected exit code 1 and \"out of memory\" within %s MB of address space\n", argv[4]);
    return 1;
  }
  const ConvertRun run = RunConvert(argv[1], *c, n);
  Report(*c, n, run);
  if (run.exitCode != 0) {
    std::printf("FAILED: the conversion did not succeed\n");
    return 1;
  }
  if (run.peakRssBytes > PeakRssLimit(run.inputBytes)) {
    std::printf("FAILED: peak memory above %lld x input + 100 MB\n", static_cast<long long>(kBytesPerInputByte));
    return 1;
  }
  if (run.outputBytes > kOutputPerInputByte * run.inputBytes) {
    std::printf("FAILED: HTML above %lld x input\n", static_cast<long long>(kOutputPerInputByte));
    return 1;
  }
  return 0;
}
