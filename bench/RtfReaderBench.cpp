// The RTF reader alone, with the handler set of an article load doing nothing, on generated
// inputs: 5 MB of formatted running text and 2 MB of table rows.
#include <benchmark/benchmark.h>

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "RtfGenerator.h"
#include "MemoryBuf.h"
#include "readers/rtf/DVRTFReader.h"

namespace {

using namespace pennaro;
using pennaro::bench::MemoryBuf;

void AssignArticleHandlers(TDVRTFReader& r) {
  r.PixelsPerInch = 96;
  r.ConvertHighlight = rtf_hl_ColorTable;
  r.TabAsSeparateText = true;
  r.OnNewText = [](TDVRTFReader&, const std::string& t, TDVRTFPosition) { benchmark::DoNotOptimize(t.data()); };
  // Reports the picture as inserted but leaves the graphic with the caller.
  r.OnNewPicture = [](TDVRTFReader&, const TDVRTFPicture*, std::unique_ptr<TGraphic>&, TDVRTFPosition,
                      const std::string&, bool& inserted) { inserted = true; };
  r.OnImportPicture = [](TDVRTFReader&, const std::string&, std::unique_ptr<TGraphic>&, bool&) {};
  r.OnUpdateMarker = [](TDVRTFReader&) {};
  r.OnTable = [](TDVRTFReader&, TDVRTFTableEventKind, bool&) {};
  r.OnRequiredPageBreak = [](TDVRTFReader&) {};
  r.OnNote = [](TDVRTFReader&, TDVRTFNoteEventType, TDVRTFPosition) {};
  r.OnNewSeq = [](TDVRTFReader&, TDVRTFPosition, const std::string&, TDVRTFSeqType, bool, std::int32_t) {};
  r.OnBookmarkStart = [](TDVRTFReader&, const std::string&) {};
  r.OnEndParsing = [](TDVRTFReader&) {};
  // Leaves the string and the flag as the reader passed them.
  r.OnTranslateKeyword = [](TDVRTFReader&, std::string_view, std::int32_t, bool, std::string&, bool&) {};
}

// One reader, with its handlers set once, parses the same input in every iteration, so the cost of
// creating it stays out of the timing.
void RunReader(benchmark::State& state, const std::string& input) {
  TDVRTFReader reader;
  AssignArticleHandlers(reader);
  for (auto _ : state) {
    // The buffer points into the input, which must outlive it. Both it and the stream are made
    // anew because a parse moves the read position and can set the end-of-file state; neither
    // copies the text.
    MemoryBuf buf(input);
    std::istream in(&buf);
    const TDVRTFReadResult r = reader.ParseStream(in);
    // This is the last statement of the loop body, so no break is needed after the error.
    if (r != rtf_rr_Ok) state.SkipWithError("parse failed");
  }
  // Uses the real length, since the generator ends slightly above the requested size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

void BM_RtfReader_TextHeavy5MB(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count; the
  // static string is generated once, outside the timed loop.
  static const std::string input = bench::MakeTextHeavyRtf(5u << 20);
  RunReader(state, input);
}
BENCHMARK(BM_RtfReader_TextHeavy5MB)->Unit(benchmark::kMillisecond);

void BM_RtfReader_TableHeavy2MB(benchmark::State& state) {
  // 2u << 20 is 2097152 bytes, reached in whole table rows.
  static const std::string input = bench::MakeTableHeavyRtf(2u << 20);
  RunReader(state, input);
}
BENCHMARK(BM_RtfReader_TableHeavy2MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
