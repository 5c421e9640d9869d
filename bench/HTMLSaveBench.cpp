// SaveHTML alone, as the import run calls it (UTF-8 option, to a file): the document is loaded
// once and saved again and again. The generated 5 MB text-heavy article (throughput in input
// bytes per second) by the classic and by the web writer, each with the size of its HTML over
// the size of the article's text (html_per_text), and a small article of the batch saved into a
// style sheet that has seen the 999 articles before it (the fixed cost of one save).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "RtfBatchGenerator.h"
#include "RtfGenerator.h"
#include "ScratchArticle.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "html/HTMLWriter.h"
#include "html/WebHTMLWriter.h"
#include "platform/CodePages.h"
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

// The article's text in UTF-8 bytes: every text item's characters, one byte per tab and per
// paragraph or line start.
double TextBytes(const TCustomDVData& data) {
  std::size_t bytes = 0;
  for (int i = 0; i < data.ItemCount(); ++i) {
    const TCustomDVItemInfo& item = data.GetItem(i);
    if (!item.ContinuesPara()) ++bytes;
    if (item.StyleNo == dvikTab) ++bytes;
    if (item.StyleNo < 0) continue;
    const std::string_view text = data.GetItemText(i);
    bytes += item.UnicodeText() ? Utf16ToUtf8(UnpackUtf16LE(text)).size()
                                : AnsiToUtf8(text, data.GetStyleCodePage(data.ResolveTextStyleNo(item))).size();
  }
  return static_cast<double>(bytes);
}

const ScratchArticle& TextHeavyArticle() {
  static const ScratchArticle article(MakeTextHeavyRtf(kArticleBytes));
  return article;
}

// One writer on the text-heavy article; both run in one program, so their times compare.
template <typename SaveFunction>
void SaveTextHeavy(benchmark::State& state, SaveFunction save) {
  const ScratchArticle& article = TextHeavyArticle();
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  LoadArticle(view, article.Path());
  const std::string output = OutputBeside(article);
  for (auto _ : state) save(view, output);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(article.Path())));
  state.counters["html_per_text"] = static_cast<double>(std::filesystem::file_size(output)) / TextBytes(view.Data());
}

void BM_SaveTextHeavy(benchmark::State& state) { SaveTextHeavy(state, Save); }
BENCHMARK(BM_SaveTextHeavy)->Unit(benchmark::kMillisecond);

// The web writer as the import run calls it: a fragment, UTF-8.
void BM_SaveTextHeavyWeb(benchmark::State& state) {
  SaveTextHeavy(state, [](const TDocView& view, const std::string& output) {
    TWebHTMLOptions options;
    options.Fragment = true;
    options.IdPrefix = "article";
    if (!SaveWebHTML(view, output, "", "", options)) throw std::runtime_error("save failed");
  });
}
BENCHMARK(BM_SaveTextHeavyWeb)->Unit(benchmark::kMillisecond);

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
