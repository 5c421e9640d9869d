// SaveHTML alone, as the import run calls it (UTF-8 option, to a file): the document is loaded
// once and saved again and again. The generated 5 MB text-heavy article (throughput in input
// bytes per second), and a small article of the batch saved into a style sheet that has seen
// the 999 articles before it (the fixed cost of one save).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "RtfBatchGenerator.h"
#include "RtfGenerator.h"
#include "ScratchArticle.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "readers/ArticleLoader.h"

namespace pennaro::bench {
namespace {

constexpr std::size_t kArticleBytes = 5 * 1024 * 1024;
constexpr int kBatchSize = 1000;

void Save(const TDocView& view, const std::string& output) {
  if (!SaveHTML(view, output, "", "", TDVSaveOptions{TDVSaveOption::dvsoUTF8}))
    throw std::runtime_error("save failed");
}

std::string OutputBeside(const ScratchArticle& article) {
  return std::filesystem::path(article.Path()).replace_filename("jos_content.html").string();
}

void BM_SaveTextHeavy(benchmark::State& state) {
  static const ScratchArticle article(MakeTextHeavyRtf(kArticleBytes));
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  LoadArticle(view, article.Path());
  const std::string output = OutputBeside(article);
  for (auto _ : state) Save(view, output);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(article.Path())));
}
BENCHMARK(BM_SaveTextHeavy)->Unit(benchmark::kMillisecond);

// The last article of a batch, after the others went through the same style sheet.
void BM_SaveBatchArticle(benchmark::State& state) {
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  for (int i = 0; i + 1 < kBatchSize; ++i) {
    const ScratchArticle earlier(MakeBatchArticleRtf(i));
    LoadArticle(view, earlier.Path());
    view.Clear();
  }
  const ScratchArticle article(MakeBatchArticleRtf(kBatchSize - 1));
  LoadArticle(view, article.Path());
  const std::string output = OutputBeside(article);
  for (auto _ : state) Save(view, output);
  state.counters["text_styles"] = style->TextStyles.Count();
}
BENCHMARK(BM_SaveBatchArticle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pennaro::bench

BENCHMARK_MAIN();
