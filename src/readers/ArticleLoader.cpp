#include "readers/ArticleLoader.h"

#include "document/DocView.h"
#include "readers/text/TextLoader.h"

namespace pennaro {

namespace {

std::string UpperLastThree(const std::string& fileName) {
  std::string last = fileName.size() > 3 ? fileName.substr(fileName.size() - 3) : fileName;
  for (char& c : last)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return last;
}

}  // namespace

TArticleReader ArticleReaderFor(const std::string& fileName) {
  const std::string last = UpperLastThree(fileName);
  if (last == "RTF") return TArticleReader::RTF;
  if (last == "TXT") return TArticleReader::Text;
  return TArticleReader::None;
}

bool LoadArticle(TDocView& docView, const std::string& fileName) {
  switch (ArticleReaderFor(fileName)) {
    case TArticleReader::RTF:
      // The RTF document builder is not there yet: an RTF article is saved as an empty document
      // until LoadRTF plugs in here.
      return true;
    case TArticleReader::Text:
      return LoadText(docView.Data(), fileName, 0, 0, false);
    case TArticleReader::None:
      return true;
  }
  return true;
}

}  // namespace pennaro
