// Long tables: a 100 000 x 5 table built row by row as the RTF builder grows it (a one-row
// buffer table per RTF row whose cells hand their items to the new row of the table), with and
// without a first column merged over every row, and the table written as HTML. Reports time and
// heap bytes per cell.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "document/DVStyle.h"
#include "document/DVTable.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"

namespace pennaro::bench {
namespace {

constexpr int kColumns = 5;

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Counts the bytes written and keeps none.
class CountingBuffer : public std::streambuf {
 public:
  std::size_t Bytes() const { return bytes_; }

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes_ += static_cast<std::size_t>(n);
    return n;
  }
  int overflow(int c) override {
    ++bytes_;
    return c;
  }

 private:
  std::size_t bytes_ = 0;
};

// Appends rows rows of kColumns cells to the table in doc, each cell one paragraph of text. With
// mergedColumn, column 0 is one cell that grows down over every row, as vertically merged RTF
// cells do.
TDVTableItemInfo& BuildTable(TCustomDVData& doc, int rows, bool mergedColumn) {
  auto made = std::make_unique<TDVTableItemInfo>(0, 0, doc);
  made->ParaNo = 0;
  TDVTableItemInfo& table = *made;
  doc.AppendItem({}, std::move(made));
  std::string text;
  for (int r = 0; r < rows; ++r) {
    TDVTableItemInfo buffer(1, 1, doc);
    for (int c = 0; c < kColumns; ++c) {
      if (c > 0) buffer.InsertColumnsAt(c, 1);
      TDVTableCellData& source = *buffer.CellAt(0, c);
      source.ClearItems();
      text = "row " + std::to_string(r) + " cell " + std::to_string(c);
      source.AppendTextItem(text, 0, 0, 0, false);
    }
    table.InsertRowsAt(table.RowCount(), 1);
    if (r == 0) table.InsertColumnsAt(0, kColumns);
    for (int c = 0; c < kColumns; ++c) table.CellAt(r, c)->TakeItemsFrom(*buffer.CellAt(0, c));
    if (mergedColumn && r > 0) {
      const TDVCellPosition above = table.FindCoveringCell(r - 1, 0);
      table.MergeTableCells(above.Row, 0, 1, r - above.Row + 1, false);
    }
  }
  return table;
}

// state.range(0): rows; state.range(1): 1 for the merged first column.
void BM_BuildTable(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto style = CreateInitialStyleSheet();
  std::size_t bytes = 0;
  for (auto _ : state) {
    TDocView view(*style);
    const std::size_t before = HeapInUse();
    benchmark::DoNotOptimize(BuildTable(view.Data(), rows, state.range(1) != 0));
    bytes = HeapInUse() - before;
    state.PauseTiming();
    view.Data().ClearItems();
    state.ResumeTiming();
  }
  const double cells = static_cast<double>(rows) * kColumns;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cells));
  state.counters["bytes_per_cell"] = static_cast<double>(bytes) / cells;
  state.counters["seconds_per_cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildTable)->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

void BM_WriteTable(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  BuildTable(view.Data(), rows, false);
  std::size_t written = 0;
  for (auto _ : state) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    if (!SaveHTMLToStream(view, out, "", "", "")) state.SkipWithError("save failed");
    written = buffer.Bytes();
  }
  const double cells = static_cast<double>(rows) * kColumns;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
  state.counters["seconds_per_cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteTable)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pennaro::bench

BENCHMARK_MAIN();
