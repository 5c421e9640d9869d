// Pictures through the writer: the generated 10 MB RTF article of three JPEG pictures loaded and
// saved as HTML with its picture files (LoadArticle + SaveHTML, as the import run does), and the
// JPEG encode of a 4000 x 3000 bitmap picture.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "RtfPictureGenerator.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "platform/Graphics.h"
#include "platform/JPEGEncoder.h"
#include "readers/ArticleLoader.h"

namespace {

namespace fs = std::filesystem;
using namespace pennaro;

// A scratch folder for one benchmark, removed at the end.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : dir_(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& Dir() const { return dir_; }
  // Removes the picture files of the last save, so each save writes 1.jpg, 2.jpg, ... again.
  int RemovePictures() const {
    int count = 0;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".jpg") {
        fs::remove(e.path());
        ++count;
      }
    return count;
  }

 private:
  fs::path dir_;
};

void BM_RtfToHTML_PictureHeavy10MB(benchmark::State& state) {
  const Scratch scratch("pennaro-picture-bench");
  const std::string input = bench::MakePictureHeavyRtf(10u << 20, 3);
  const fs::path rtf = scratch.Dir() / "article.rtf";
  std::ofstream(rtf, std::ios::binary) << input;
  const std::string html = (scratch.Dir() / "jos_content.html").string();
  const std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView docView(*style);
  for (auto _ : state) {
    docView.Clear();
    LoadArticle(docView, rtf.string());
    if (!SaveHTML(docView, html, "", "", TDVSaveOptions{TDVSaveOption::dvsoUTF8})) state.SkipWithError("save failed");
    state.PauseTiming();
    if (scratch.RemovePictures() != 3) state.SkipWithError("the three pictures were not written");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_RtfToHTML_PictureHeavy10MB)->Unit(benchmark::kMillisecond);

void BM_JPEGEncode_4000x3000(benchmark::State& state) {
  // A photo-like picture: smooth gradients with some fine detail.
  TBitmap bitmap(4000, 3000);
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint32_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::uint32_t r = (x * 255 / 3999) & 0xFF, g = (y * 255 / 2999) & 0xFF;
      const std::uint32_t b = ((x ^ y) & 0x3F) + 96;
      row[x] = r << 16 | g << 8 | b;
    }
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string jpeg = EncodeJPEG(bitmap);
    bytes = jpeg.size();
    benchmark::DoNotOptimize(jpeg.data());
  }
  const double pixels = double(bitmap.Width()) * bitmap.Height();
  state.counters["Mpixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["jpeg_bytes"] = double(bytes);
}
BENCHMARK(BM_JPEGEncode_4000x3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
