// .docx articles to HTML as the import run converts them (the article loader, SaveHTML with the
// UTF-8 option to a file, clear the document), beside the same text as RTF: a generated
// text-heavy document of 25 MB of document.xml. Throughput is bytes of document.xml (of the RTF
// for the RTF article) per second; the translation into RTF is also timed alone.
// pennaro_docx_bench --write DIR writes article.docx and article.rtf there instead, to measure
// the peak memory of pennaro-convert on each (/usr/bin/time -v).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "DocxGenerator.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "readers/ArticleLoader.h"
#include "readers/docx/DocxLoader.h"

namespace pennaro::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDocumentXmlBytes = 25 * 1000 * 1000;

struct Inputs {
  Inputs() {
    dir = fs::temp_directory_path() / ("pennaro-docx-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const GeneratedDocx doc = MakeTextHeavyDocx(kDocumentXmlBytes);
    xmlBytes = doc.documentXml.size();
    rtfBytes = doc.rtf.size();
    docx = (dir / "article.docx").string();
    rtf = (dir / "article.rtf").string();
    if (!WriteDocxPackage(docx, doc)) throw std::runtime_error("cannot write the package");
    std::ofstream(rtf, std::ios::binary) << doc.rtf;
    std::cerr << "article.docx " << fs::file_size(docx) << " bytes, document.xml " << xmlBytes << " bytes, article.rtf "
              << rtfBytes << " bytes\n";
  }
  ~Inputs() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  std::string docx, rtf;
  std::size_t xmlBytes = 0, rtfBytes = 0;
};

const Inputs& TheInputs() {
  static const Inputs inputs;
  return inputs;
}

void Convert(TDocView& view, const std::string& input) {
  if (!LoadArticle(view, input)) throw std::runtime_error("load failed");
  if (!SaveHTML(view, (TheInputs().dir / "out.html").string(), "", "", TDVSaveOptions{TDVSaveOption::dvsoUTF8}))
    throw std::runtime_error("save failed");
  view.Clear();
}

void BM_DocxFileToHTMLFile(benchmark::State& state) {
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  for (auto _ : state) Convert(view, TheInputs().docx);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TheInputs().xmlBytes));
}
BENCHMARK(BM_DocxFileToHTMLFile)->Unit(benchmark::kMillisecond);

void BM_SameTextRtfFileToHTMLFile(benchmark::State& state) {
  auto style = CreateInitialStyleSheet();
  TDocView view(*style);
  for (auto _ : state) Convert(view, TheInputs().rtf);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TheInputs().rtfBytes));
}
BENCHMARK(BM_SameTextRtfFileToHTMLFile)->Unit(benchmark::kMillisecond);

void BM_DocxToRtfOnly(benchmark::State& state) {
  std::string rtf;
  for (auto _ : state) {
    if (DocxToRtf(TheInputs().docx, rtf).Outcome != TDocxOutcome::Read) throw std::runtime_error("translation failed");
    benchmark::DoNotOptimize(rtf.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TheInputs().xmlBytes));
}
BENCHMARK(BM_DocxToRtfOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pennaro::bench

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    const auto doc = pennaro::bench::MakeTextHeavyDocx(pennaro::bench::kDocumentXmlBytes);
    const std::string dir = argv[2];
    std::ofstream(dir + "/article.rtf", std::ios::binary) << doc.rtf;
    return pennaro::bench::WriteDocxPackage(dir + "/article.docx", doc) ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
