// RTF lists through the builder: generated articles read with the main window's settings into a
// component whose style sheet lives on, as in an import run. Each case runs at 10 000 and
// 100 000 so the cost per item can be compared.
//   ListTableItems: one list-table list of three levels, N paragraphs cycling through them.
//   OldStyleItems:  N \pn paragraphs cycling through levels 1 to 3.
//   OldStyleRuns:   N runs of one \pn paragraph, each numbered differently (its own list style),
//                   between plain paragraphs.
//   ManyLists:      a list table of N lists (each its own list style), one paragraph each, read a
//                   second time so that every list is matched against the N styles of the first.
//   LaterArticle:   an article of ten nine-level lists of its own, read after N such articles of
//                   the same run: its cost should not grow with N.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "ScratchArticle.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "readers/builder/DVRTFProps.h"

namespace pennaro::bench {
namespace {

const char* const kHeader = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\ftech Symbol;}}";

std::string ListTableItems(int items) {
  std::string rtf = kHeader;
  rtf += "{\\*\\listtable{\\list\\listtemplateid1"
         "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}\\fi-360\\li720\\jclisttab\\tx720}"
         "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01.;}\\fi-360\\li1440\\jclisttab\\tx1440}"
         "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u-3913 ?;}\\f1\\fi-360\\li2160}\\listid1}}"
         "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}";
  for (int i = 0; i < items; ++i) {
    const int level = i % 3;
    rtf += "\\pard\\ls1\\ilvl" + std::to_string(level) + "\\fi-360\\li" + std::to_string(720 * (level + 1)) +
           "\\fs20 List item text number " + std::to_string(i) + "\\par\n";
  }
  return rtf + "}";
}

std::string OldStyleItems(int items) {
  std::string rtf = kHeader;
  for (int i = 0; i < items; ++i) {
    const int level = i % 3 + 1;
    rtf += "{\\pntext " + std::to_string(i) + ".\\tab}\\pard{\\*\\pn\\pnlvl" + std::to_string(level) +
           "\\pndec\\pnstart1\\pnindent360{\\pntxta .}}\\fi-360\\li" + std::to_string(720 * level) +
           "\\fs20 Numbered paragraph " + std::to_string(i) + "\\par\n";
  }
  return rtf + "}";
}

std::string OldStyleRuns(int runs) {
  std::string rtf = kHeader;
  for (int i = 0; i < runs; ++i)
    rtf += "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent" + std::to_string(15 * i) +
           "{\\pntxta .}}\\fs20 Numbered\\par\\pard\\fs20 Plain\\par\n";
  return rtf + "}";
}

std::string ManyLists(int lists) {
  std::string rtf = kHeader;
  rtf += "{\\*\\listtable";
  for (int i = 0; i < lists; ++i)
    rtf += "{\\list\\listtemplateid" + std::to_string(i + 1) + "{\\listlevel\\levelnfc0\\levelstartat" +
           std::to_string(i + 1) + "{\\leveltext\\'02\\'00.;}\\fs20\\fi-360\\li720\\jclisttab\\tx720}\\listid" +
           std::to_string(i + 1) + "}\n";
  rtf += "}{\\*\\listoverridetable";
  for (int i = 0; i < lists; ++i)
    rtf += "{\\listoverride\\listid" + std::to_string(i + 1) + "\\listoverridecount0\\ls" + std::to_string(i + 1) + "}\n";
  rtf += "}";
  for (int i = 0; i < lists; ++i)
    rtf += "\\pard\\ls" + std::to_string(i + 1) + "\\fi-360\\li720\\jclisttab\\tx720\\fs20 Item\\par\n";
  return rtf + "}";
}

// Ten lists of nine levels numbered from a start no earlier article used, one paragraph each.
std::string ArticleWithOwnLists(int article) {
  std::string rtf = kHeader;
  rtf += "{\\*\\listtable";
  for (int i = 0; i < 10; ++i) {
    rtf += "{\\list\\listtemplateid" + std::to_string(i + 1);
    for (int level = 0; level < 9; ++level)
      rtf += "{\\listlevel\\levelnfc0\\levelstartat" + std::to_string(article + 2) + "{\\leveltext\\'02\\'0" +
             std::to_string(level) + ".;}\\fs20\\fi-360\\li" + std::to_string(720 * (level + 1)) + "}";
    rtf += "\\listid" + std::to_string(i + 1) + "}\n";
  }
  rtf += "}{\\*\\listoverridetable";
  for (int i = 0; i < 10; ++i)
    rtf += "{\\listoverride\\listid" + std::to_string(i + 1) + "\\listoverridecount0\\ls" + std::to_string(i + 1) + "}";
  rtf += "}";
  for (int i = 0; i < 10; ++i) rtf += "\\pard\\ls" + std::to_string(i + 1) + "\\fi-360\\li720\\fs20 Item\\par\n";
  return rtf + "}";
}

struct Component {
  std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView view{*style};
  Component() { view.RTFReadProperties = std::make_shared<TDVRTFReaderProperties>(MainWindowRTFReadProperties()); }
  void Load(const std::string& path) {
    view.Clear();
    if (LoadRTF(view.Data(), path) != rtf_rr_Ok) throw std::runtime_error("load failed");
  }
};

void Run(benchmark::State& state, const std::string& rtf, bool secondArticle) {
  const ScratchArticle file(rtf);
  for (auto _ : state) {
    state.PauseTiming();
    auto component = std::make_unique<Component>();
    if (secondArticle) component->Load(file.Path());
    state.ResumeTiming();
    component->Load(file.Path());
    benchmark::DoNotOptimize(component->view.Data().ItemCount());
    state.PauseTiming();
    component.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rtf.size()));
}

void BM_ListTableItems(benchmark::State& state) { Run(state, ListTableItems(static_cast<int>(state.range(0))), false); }
void BM_OldStyleItems(benchmark::State& state) { Run(state, OldStyleItems(static_cast<int>(state.range(0))), false); }
void BM_OldStyleRuns(benchmark::State& state) { Run(state, OldStyleRuns(static_cast<int>(state.range(0))), false); }
void BM_ManyListsSecondArticle(benchmark::State& state) {
  Run(state, ManyLists(static_cast<int>(state.range(0))), true);
}

void BM_LaterArticle(benchmark::State& state) {
  Component component;
  for (int a = 0; a < state.range(0); ++a) {
    const ScratchArticle earlier(ArticleWithOwnLists(a));
    component.Load(earlier.Path());
  }
  const ScratchArticle file(ArticleWithOwnLists(-1));
  for (auto _ : state) component.Load(file.Path());
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ListTableItems)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OldStyleItems)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OldStyleRuns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyListsSecondArticle)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterArticle)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pennaro::bench

BENCHMARK_MAIN();
