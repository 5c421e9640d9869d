// RTF articles to HTML as the import run converts them: the article loader's LoadRTF into the
// document of a long-lived style sheet, SaveHTML with the UTF-8 option to a file, clear the
// document. A generated 5 MB text-heavy article (throughput in input bytes per second), and
// articles of a 1000-article batch converted after all the articles before them, so that the
// first and the 1000th can be compared.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "RtfBatchGenerator.h"
#include "RtfGenerator.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "readers/ArticleLoader.h"

namespace pennaro::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kArticleBytes = 5 * 1024 * 1024;
constexpr int kBatchSize = 1000;

// A private directory for the inputs and the output, removed at exit.
class Folder {
 public:
  Folder() {
    dir_ = fs::temp_directory_path() / ("pennaro-rtf-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Output() const { return (dir_ / "jos_content.html").string(); }

 private:
  fs::path dir_;
};

const Folder& TheFolder() {
  static const Folder folder;
  return folder;
}

void Convert(TDocView& view, const std::string& input) {
  LoadArticle(view, input);  // the run does not consult the result; the inputs are valid
  if (!SaveHTML(view, TheFolder().Output(), "", "", TDVSaveOptions{TDVSaveOption::dvsoUTF8}))
    throw std::runtime_error("save failed");
  view.Clear();
}

void BM_RtfFileToHTMLFile(benchmark::State& state) {
  static const std::string input = TheFolder().Write("article.rtf", MakeTextHeavyRtf(kArticleBytes));
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  for (auto _ : state) Convert(view, input);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(input)));
}
BENCHMARK(BM_RtfFileToHTMLFile)->Unit(benchmark::kMillisecond);

const std::string& BatchInput(int index) {
  static const auto inputs = [] {
    auto paths = std::make_unique<std::string[]>(kBatchSize);
    for (int i = 0; i < kBatchSize; ++i)
      paths[i] = TheFolder().Write("article" + std::to_string(i) + ".rtf", MakeBatchArticleRtf(i));
    return paths;
  }();
  return inputs[index];
}

// state.range(0): the article's number in the batch, 1-based. The style sheet has seen every
// article before it, as in an import run; the article itself is then converted again and again.
void BM_BatchArticle(benchmark::State& state) {
  const int number = static_cast<int>(state.range(0));
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  for (int i = 0; i + 1 < number; ++i) Convert(view, BatchInput(i));
  const std::string& input = BatchInput(number - 1);
  for (auto _ : state) Convert(view, input);
  state.counters["text_styles"] = style->TextStyles.Count();
  state.counters["para_styles"] = style->ParaStyles.Count();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(input)));
}
BENCHMARK(BM_BatchArticle)->ArgName("article")->Arg(1)->Arg(kBatchSize)->Unit(benchmark::kMicrosecond);

// The whole batch into one style sheet.
void BM_Batch(benchmark::State& state) {
  std::int64_t bytes = 0;
  for (int i = 0; i < kBatchSize; ++i) bytes += static_cast<std::int64_t>(fs::file_size(BatchInput(i)));
  for (auto _ : state) {
    auto style = CreateInitialStyleSheet();
    TDocView view(*style);
    for (int i = 0; i < kBatchSize; ++i) Convert(view, BatchInput(i));
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Batch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pennaro::bench

BENCHMARK_MAIN();
