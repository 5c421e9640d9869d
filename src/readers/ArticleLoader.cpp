#include "readers/ArticleLoader.h"

#include "document/DocView.h"
#include "readers/builder/DVRTFProps.h"
#include "readers/text/TextLoader.h"

namespace pennaro {

namespace {

std::string UpperLastThree(const std::string& fileName) {
  std::string last = fileName.size() > 3 ? fileName.substr(fileName.size() - 3) : fileName;
  for (char& c : last)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return last;
}

// Keeps every link target of the load in the component, one tag per distinct target, so the
// HTML writer can give the link its href.
void KeepHyperlinkTarget(TDocView& view, const std::string& target, const std::string& /*extras*/,
                         TDVLoadFormat /*format*/, CodePage codePage, int& /*styleNo*/, int& tag,
                         std::string& /*itemText*/) {
  if (!target.empty()) tag = view.HyperlinkTargets.Add(target, codePage);
}

bool LoadRTFArticle(TDocView& docView, const std::string& fileName) {
  if (!docView.RTFReadProperties) docView.RTFReadProperties = std::make_shared<TDVRTFReaderProperties>();
  TDVRTFReaderProperties& settings = *docView.RTFReadProperties;
  settings = MainWindowRTFReadProperties();
  // Text outside the font's code page (Cyrillic, Greek, CJK written as \uN) keeps its
  // characters instead of the "?" fallbacks.
  settings.UnicodeMode = TDVReaderUnicode::dvruMixed;
  // A local base path on a web site is a broken link that shows where the file lay.
  settings.BasePathLinks = false;
  docView.OnReadHyperlink = KeepHyperlinkTarget;
  return LoadRTF(docView, fileName);
}

}  // namespace

TArticleReader ArticleReaderFor(const std::string& fileName) {
  const std::string last = UpperLastThree(fileName);
  if (last == "RTF") return TArticleReader::RTF;
  if (last == "TXT") return TArticleReader::Text;
  return TArticleReader::None;
}

bool LoadArticle(TDocView& docView, const std::string& fileName) {
  bool outOfMemory = false;
  return LoadArticle(docView, fileName, outOfMemory);
}

bool LoadArticle(TDocView& docView, const std::string& fileName, bool& outOfMemory) {
  outOfMemory = false;
  switch (ArticleReaderFor(fileName)) {
    case TArticleReader::RTF:
      return LoadRTFArticle(docView, fileName);
    case TArticleReader::Text: {
      const TTextLoadResult result = LoadTextFile(docView.Data(), fileName, 0, 0, false);
      outOfMemory = result == TTextLoadResult::OutOfMemory;
      return result == TTextLoadResult::Ok;
    }
    case TArticleReader::None:
      return true;
  }
  return true;
}

}  // namespace pennaro
