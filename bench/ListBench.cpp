// Long lists: 100 000 list paragraphs over two interleaved list styles of three levels each, built
// into a document (every marker numbered as it is added) and written as HTML. The 10 000 runs
// beside them show the cost growing in step with the length, also when every paragraph names a
// level of its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "document/CustomDVData.h"
#include "document/DVListStyle.h"
#include "document/DVMarker.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"

namespace pennaro::bench {
namespace {

// Counts the bytes written and keeps none.
class CountingBuf : public std::streambuf {
 public:
  std::size_t bytes = 0;

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) ++bytes;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += static_cast<std::size_t>(n);
    return n;
  }
};

std::unique_ptr<TDVStyle> ListStyleSheet() {
  auto style = CreateInitialStyleSheet();
  const TDVListType types[2][3] = {
      {TDVListType::dvlstDecimal, TDVListType::dvlstLowerAlpha, TDVListType::dvlstLowerRoman},
      {TDVListType::dvlstBullet, TDVListType::dvlstDecimal, TDVListType::dvlstBullet}};
  for (const auto& levels : types) {
    TDVListInfo& list = style->ListStyles.Add();
    for (TDVListType type : levels) list.Levels.Add().ListType = type;
  }
  return style;
}

// Paragraph i: list i % 2, level (i / 2) % 3, so both lists keep going deeper and back.
int ListOf(int i) { return i % 2; }
int LevelOf(int i) { return (i / 2) % 3; }

// Markers made with their list, as a builder that knows it at once.
void Build(TCustomDVData& data, int paragraphs) {
  for (int i = 0; i < paragraphs; ++i) {
    auto marker = data.NewItem<TDVMarkerItemInfo>(ListOf(i), LevelOf(i));
    marker->ParaNo = 0;
    data.AppendItem({}, std::move(marker));
    data.AppendTextItem("List paragraph text", 0, -1, 0, false);
  }
}

// Markers completed after their text, as the RTF builder does: made without list, given one
// and registered again.
void BuildCompleting(TCustomDVData& data, int paragraphs) {
  for (int i = 0; i < paragraphs; ++i) {
    auto marker = data.NewItem<TDVMarkerItemInfo>(-1, -1);
    marker->ParaNo = 0;
    TDVMarkerItemInfo& made = *marker;
    data.AppendItem({}, std::move(marker));
    const int markerNo = data.ItemCount() - 1;
    data.AppendTextItem("List paragraph text", 0, -1, 0, false);
    made.ListIndex = ListOf(i);
    made.LevelIndex = LevelOf(i);
    data.UpdateMarker(markerNo);
  }
}

std::size_t Write(const TDocView& view) {
  CountingBuf buf;
  std::ostream out(&buf);
  if (!SaveHTMLToStream(view, out, "", "", "", {})) throw std::runtime_error("save failed");
  return buf.bytes;
}

void BM_ListBuild(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  auto style = ListStyleSheet();
  TDocView view(*style);
  for (auto _ : state) {
    Build(view.Data(), paragraphs);
    benchmark::DoNotOptimize(view.Data().ItemCount());
    view.Clear();
  }
  state.SetItemsProcessed(state.iterations() * paragraphs);
}
BENCHMARK(BM_ListBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListBuildCompletingMarkers(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  auto style = ListStyleSheet();
  TDocView view(*style);
  for (auto _ : state) {
    BuildCompleting(view.Data(), paragraphs);
    benchmark::DoNotOptimize(view.Data().ItemCount());
    view.Clear();
  }
  state.SetItemsProcessed(state.iterations() * paragraphs);
}
BENCHMARK(BM_ListBuildCompletingMarkers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A file that names a new level for every paragraph: numbering must not look through them all.
void BM_ListBuildEveryParagraphItsOwnLevel(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  auto style = ListStyleSheet();
  TDocView view(*style);
  for (auto _ : state) {
    TCustomDVData& data = view.Data();
    for (int i = 0; i < paragraphs; ++i) {
      auto marker = data.NewItem<TDVMarkerItemInfo>(0, i % 2 == 0 ? i : paragraphs - i);
      marker->ParaNo = 0;
      data.AppendItem({}, std::move(marker));
      data.AppendTextItem("x", 0, -1, 0, false);
    }
    benchmark::DoNotOptimize(data.ItemCount());
    view.Clear();
  }
  state.SetItemsProcessed(state.iterations() * paragraphs);
}
BENCHMARK(BM_ListBuildEveryParagraphItsOwnLevel)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListWrite(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  auto style = ListStyleSheet();
  TDocView view(*style);
  Build(view.Data(), paragraphs);
  std::size_t bytes = 0;
  for (auto _ : state) bytes += Write(view);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(state.iterations() * paragraphs);
}
BENCHMARK(BM_ListWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListBuildAndWrite(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  auto style = ListStyleSheet();
  TDocView view(*style);
  for (auto _ : state) {
    Build(view.Data(), paragraphs);
    benchmark::DoNotOptimize(Write(view));
    view.Clear();
  }
  state.SetItemsProcessed(state.iterations() * paragraphs);
}
BENCHMARK(BM_ListBuildAndWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pennaro::bench

BENCHMARK_MAIN();
