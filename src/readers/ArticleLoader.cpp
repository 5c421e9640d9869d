#include "readers/ArticleLoader.h"

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DocView.h"
#include "readers/builder/DVRTFProps.h"
#include "readers/docx/DocxLoader.h"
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
// HTML writer can give the link its href. A tag given already (to an earlier run of the same
// field) is kept.
void KeepHyperlinkTarget(TDocView& view, const std::string& target, const std::string& /*extras*/,
                         TDVLoadFormat /*format*/, CodePage codePage, int& /*styleNo*/, int& tag,
                         std::string& /*itemText*/) {
  if (tag == 0 && !target.empty()) tag = view.HyperlinkTargets.Add(target, codePage);
}

// The builder's settings of an import run; a .docx goes through the same builder.
void PrepareRTFLoad(TDocView& docView, const TArticleLoadOptions& options) {
  if (!docView.RTFReadProperties) docView.RTFReadProperties = std::make_shared<TDVRTFReaderProperties>();
  TDVRTFReaderProperties& settings = *docView.RTFReadProperties;
  settings = MainWindowRTFReadProperties();
  // Text outside the font's code page (Cyrillic, Greek, CJK written as \uN) keeps its
  // characters instead of the "?" fallbacks.
  settings.UnicodeMode = TDVReaderUnicode::dvruMixed;
  // A local base path on a web site is a broken link that shows where the file lay.
  settings.BasePathLinks = false;
  settings.LinkedPicturesAnywhere = options.LinkedPicturesAnywhere;
  docView.OnReadHyperlink = KeepHyperlinkTarget;
}

// Any item other than an empty text item.
bool HasContent(const TCustomDVData& document) {
  for (int i = 0; i < document.ItemCount(); ++i) {
    const int kind = document.GetItem(i).StyleNo;
    const bool text = kind >= 0 || kind == dvikDefaultTextStyle;
    if (!text || !document.GetItemText(i).empty()) return true;
  }
  return false;
}

bool LoadWithReader(TDocView& docView, const std::string& fileName, TArticleLoadReport& report,
                    const TArticleLoadOptions& options);

bool IsDocxName(const std::string& fileName) {
  if (fileName.size() < 5) return false;
  std::string last = fileName.substr(fileName.size() - 5);
  for (char& c : last)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return last == ".docx";
}

}  // namespace

TArticleReader ArticleReaderFor(const std::string& fileName) {
  if (IsDocxName(fileName)) return TArticleReader::Docx;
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
  TArticleLoadReport report;
  const bool loaded = LoadArticle(docView, fileName, report);
  outOfMemory = report.OutOfMemory;
  return loaded;
}

bool LoadArticle(TDocView& docView, const std::string& fileName, TArticleLoadReport& report) {
  return LoadArticle(docView, fileName, report, TArticleLoadOptions());
}

bool LoadArticle(TDocView& docView, const std::string& fileName, TArticleLoadReport& report,
                 const TArticleLoadOptions& options) {
  const bool loaded = LoadWithReader(docView, fileName, report, options);
  if (!loaded) report.Empty = !HasContent(docView.Data());
  return loaded;
}

namespace {

bool LoadWithReader(TDocView& docView, const std::string& fileName, TArticleLoadReport& report,
                    const TArticleLoadOptions& options) {
  report = TArticleLoadReport();
  switch (ArticleReaderFor(fileName)) {
    case TArticleReader::RTF:
      PrepareRTFLoad(docView, options);
      if (LoadRTF(docView, fileName)) return true;
      report.Partial = true;
      return false;
    case TArticleReader::Docx: {
      PrepareRTFLoad(docView, options);
      const TDocxLoadReport docx = LoadDocx(docView.Data(), fileName);
      report.Partial = docx.Outcome == TDocxOutcome::Partial;
      report.Problem = docx.Problem;
      return docx.Outcome == TDocxOutcome::Read;
    }
    case TArticleReader::Text: {
      const TTextLoadResult result = LoadTextFile(docView.Data(), fileName, 0, 0, false);
      report.OutOfMemory = result == TTextLoadResult::OutOfMemory;
      return result == TTextLoadResult::Ok;
    }
    case TArticleReader::None:
      return true;
  }
  return true;
}

}  // namespace

}  // namespace pennaro
