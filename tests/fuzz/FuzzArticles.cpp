#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

#include "FuzzEntries.h"
#include "FuzzScratch.h"
#include "RtfTrace.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "readers/ArticleLoader.h"

namespace pennaro::fuzz {
namespace {

// The file is loaded as the import run loads it and saved as it saves it: the window's initial
// style sheet, the HTML in memory, pictures into a folder (the scratch folder), UTF-8 text; the
// first byte picks the rest (bit 0 clear: without the UTF-8 option, as pennaro-convert can;
// bit 1: the body fragment; bit 2: a picture URL).
int ArticleToHTML(const std::string& name, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t settings = data[0];
  const ScratchFolder& scratch = ScratchFolder::Instance();
  const std::string input = scratch.Write(name, data + 1, size - 1);

  auto style = CreateInitialStyleSheet();
  int outcome = 0;
  {
    TDocView docView(*style);
    if (LoadArticle(docView, input)) outcome |= 1;
    TDVSaveOptions options;
    if (settings & 1) options.Include(TDVSaveOption::dvsoUTF8);
    if (settings & 2) options.Include(TDVSaveOption::dvsoBodyFragment);
    const THTMLPictureTarget pictures{(settings & 4) ? "images/stories" : "", nullptr};
    std::ostringstream html;
    // The writer may refuse a document (a picture it cannot encode): that is its answer, not a
    // crash.
    if (SaveHTMLToStream(docView, html, scratch.Path(), "", scratch.Path(), options, pictures)) outcome |= 2;
  }
  scratch.Empty();
  return outcome;
}

}  // namespace

int FuzzRtfArticle(const std::uint8_t* data, std::size_t size) { return ArticleToHTML("article.rtf", data, size); }

int FuzzDocxArticle(const std::uint8_t* data, std::size_t size) { return ArticleToHTML("article.docx", data, size); }

int FuzzTextArticle(const std::uint8_t* data, std::size_t size) {
  const int outcome = ArticleToHTML("article.txt", data, size);
  // Any readable file is a text article, and text has nothing the writer could refuse.
  if (size > 0 && outcome != 3) std::abort();
  return outcome;
}

int FuzzRtfReader(const std::uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  // The handlers run and read the state; the trace lines themselves are not formatted (a stream
  // in a failed state takes no output), which keeps the target fast.
  std::ostream discard(nullptr);
  RtfTraceOptions every;
  every.unicode = every.objects = every.headers = every.progress = every.tables = true;
  return RunRtfTraceStream(input, ScratchFolder::Instance().Path(), every, discard);
}

}  // namespace pennaro::fuzz
