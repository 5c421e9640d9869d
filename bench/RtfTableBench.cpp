// RTF tables through the builder: generated articles read with the main window's settings. Each
// case runs at 1 000 and 10 000 rows so the cost per row can be compared.
//   ShiftingEdges: every row brings new cell edges (and a new left edge), the input that grows a
//                  literal grid as rows x rows; past the growth bound new edges snap.
//   SameEdges:     five cells of the same edges in every row, a plain grid.
//   Form:          rows alternating between two layouts of ten cells whose edges interleave, so
//                  the table has 21 columns and every row holds merged cells.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "ScratchArticle.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "readers/builder/DVRTFProps.h"

namespace pennaro::bench {
namespace {

const char* const kHeader = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\fs20 ";

std::string ShiftingEdges(int rows) {
  std::string rtf = kHeader;
  for (int r = 0; r < rows; ++r)
    rtf += "\\trowd\\trleft" + std::to_string(r % 7) + "\\cellx" + std::to_string(1000 + 3 * r) + "\\cellx" +
           std::to_string(5000 + 5 * r) + "\\intbl Row " + std::to_string(r) + "\\cell text\\cell\\row\n";
  return rtf + "}";
}

std::string Rows(int rows, int cells, int step, int offsetOfOddRows) {
  std::string rtf = kHeader;
  for (int r = 0; r < rows; ++r) {
    rtf += "\\trowd\\trgaph108";
    const int offset = r % 2 == 1 ? offsetOfOddRows : 0;
    for (int c = 0; c < cells; ++c)
      rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx" + std::to_string(step * (c + 1) + offset);
    rtf += "\\pard\\intbl ";
    for (int c = 0; c < cells; ++c) rtf += "Cell " + std::to_string(r) + "." + std::to_string(c) + "\\cell ";
    rtf += "\\row\n";
  }
  return rtf + "\\pard\\par}";
}

void Run(benchmark::State& state, const std::string& rtf) {
  const ScratchArticle file(rtf);
  const std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView view(*style);
  view.RTFReadProperties = std::make_shared<TDVRTFReaderProperties>(MainWindowRTFReadProperties());
  for (auto _ : state) {
    state.PauseTiming();
    view.Clear();
    state.ResumeTiming();
    if (LoadRTF(view.Data(), file.Path()) != rtf_rr_Ok) throw std::runtime_error("load failed");
    benchmark::DoNotOptimize(view.Data().ItemCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rtf.size()));
}

void BM_ShiftingEdges(benchmark::State& state) { Run(state, ShiftingEdges(static_cast<int>(state.range(0)))); }
void BM_SameEdges(benchmark::State& state) { Run(state, Rows(static_cast<int>(state.range(0)), 5, 1800, 0)); }
void BM_Form(benchmark::State& state) { Run(state, Rows(static_cast<int>(state.range(0)), 10, 900, 450)); }

BENCHMARK(BM_ShiftingEdges)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameEdges)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Form)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pennaro::bench

BENCHMARK_MAIN();
