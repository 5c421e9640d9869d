// Plain-text articles to HTML as the import run converts them: LoadText into the document of a
// long-lived style sheet, SaveHTML to a file, clear the document. 5 MB of generated text with
// many lines and tabs; throughput in input bytes per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "TextGenerator.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "readers/text/TextLoader.h"

namespace pennaro::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kArticleBytes = 5 * 1024 * 1024;

// The generated article as a file in a private directory, removed at exit.
class ArticleFile {
 public:
  explicit ArticleFile(TextFlavor flavor) {
    dir_ = fs::temp_directory_path() / ("pennaro-bench-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(static_cast<int>(flavor)));
    fs::create_directories(dir_);
    text_ = GenerateArticleText(kArticleBytes, flavor);
    std::ofstream(Input(), std::ios::binary) << text_;
  }
  ~ArticleFile() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Input() const { return (dir_ / "article.txt").string(); }
  std::string Output() const { return (dir_ / "jos_content.html").string(); }
  const std::string& Text() const { return text_; }

 private:
  fs::path dir_;
  std::string text_;
};

const ArticleFile& Article(TextFlavor flavor) {
  static const ArticleFile ascii(TextFlavor::Ascii), latin(TextFlavor::Latin), cyrillic(TextFlavor::Cyrillic);
  return flavor == TextFlavor::Ascii ? ascii : flavor == TextFlavor::Latin ? latin : cyrillic;
}

// state.range(0): the text flavour; state.range(1): 1 for the UTF-8 option of the import run.
void BM_TextFileToHTMLFile(benchmark::State& state) {
  const ArticleFile& article = Article(static_cast<TextFlavor>(state.range(0)));
  const TDVSaveOptions options = state.range(1) ? TDVSaveOptions{TDVSaveOption::dvsoUTF8} : TDVSaveOptions{};
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  for (auto _ : state) {
    if (!LoadText(view.Data(), article.Input(), 0, 0, false)) throw std::runtime_error("load failed");
    if (!SaveHTML(view, article.Output(), "", "", options)) throw std::runtime_error("save failed");
    view.Clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.Text().size()));
}
BENCHMARK(BM_TextFileToHTMLFile)
    ->ArgNames({"flavor", "utf8"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// The two halves on their own, in memory.
void BM_TextLoadOnly(benchmark::State& state) {
  const ArticleFile& article = Article(TextFlavor::Ascii);
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  for (auto _ : state) {
    std::istringstream in(article.Text());
    LoadTextFromStream(view.Data(), in, 0, 0, false);
    benchmark::DoNotOptimize(view.Data().ItemCount());
    view.Clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.Text().size()));
}
BENCHMARK(BM_TextLoadOnly)->Unit(benchmark::kMillisecond);

void BM_HTMLSaveOnly(benchmark::State& state) {
  const ArticleFile& article = Article(TextFlavor::Ascii);
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  std::istringstream in(article.Text());
  LoadTextFromStream(view.Data(), in, 0, 0, false);
  for (auto _ : state) {
    std::ostringstream out;
    SaveHTMLToStream(view, out, "", "", "", {});
    benchmark::DoNotOptimize(out.tellp());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.Text().size()));
}
BENCHMARK(BM_HTMLSaveOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pennaro::bench

BENCHMARK_MAIN();
