// The RTF reader alone on an article that is mostly embedded JPEG hex data (10 MB, three
// pictures), with the handlers of an article load; the pictures are decoded into their graphics
// and handed to the picture handler, which takes them.
#include <benchmark/benchmark.h>

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "RtfPictureGenerator.h"
#include "MemoryBuf.h"
#include "readers/rtf/DVRTFReader.h"

namespace {

using namespace pennaro;
using pennaro::bench::MemoryBuf;

void BM_RtfReader_PictureHeavy10MB(benchmark::State& state) {
  static const std::string input = bench::MakePictureHeavyRtf(10u << 20, 3);
  TDVRTFReader reader;
  reader.PixelsPerInch = 96;
  reader.ConvertHighlight = rtf_hl_ColorTable;
  reader.TabAsSeparateText = true;
  int pictures = 0;
  reader.OnNewText = [](TDVRTFReader&, const std::string& t, TDVRTFPosition) { benchmark::DoNotOptimize(t.data()); };
  reader.OnNewPicture = [&pictures](TDVRTFReader&, const TDVRTFPicture*, std::unique_ptr<TGraphic>& graphic,
                                    TDVRTFPosition, const std::string&, bool& inserted) {
    const std::unique_ptr<TGraphic> taken = std::move(graphic);
    if (taken != nullptr && taken->Kind() == TGraphicKind::JPEGImage) ++pictures;
    inserted = true;
  };
  reader.OnImportPicture = [](TDVRTFReader&, const std::string&, std::unique_ptr<TGraphic>&, bool&) {};
  reader.OnUpdateMarker = [](TDVRTFReader&) {};
  reader.OnTable = [](TDVRTFReader&, TDVRTFTableEventKind, bool&) {};
  reader.OnRequiredPageBreak = [](TDVRTFReader&) {};
  reader.OnNote = [](TDVRTFReader&, TDVRTFNoteEventType, TDVRTFPosition) {};
  reader.OnBookmarkStart = [](TDVRTFReader&, const std::string&) {};
  for (auto _ : state) {
    pictures = 0;
    MemoryBuf buf(input);
    std::istream in(&buf);
    if (reader.ParseStream(in) != rtf_rr_Ok || pictures != 3) state.SkipWithError("pictures not read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_RtfReader_PictureHeavy10MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
