#pragma once
// Which reader fills the document for an article file, and the load itself: the one place that
// picks it, by the end of the file name in any letter case.
#include <string>

namespace pennaro {

class TDocView;

enum class TArticleReader { RTF, Text, Docx, None };

// "RTF" or "TXT" as the upper-cased (ASCII only) last three characters of fileName, or the
// whole name when shorter; no full stop needed ("reportrtf" is RTF). A name ending in ".docx"
// (ASCII letters in any case) is Docx. Anything else: None.
TArticleReader ArticleReaderFor(const std::string& fileName);

// Loads fileName into docView's document with its reader; a file of another kind leaves the
// document as it is. Returns the reader's result (true for a file no reader takes). The import
// run does not consult it: a file that cannot be read leaves whatever the reader appended.
bool LoadArticle(TDocView& docView, const std::string& fileName);
// The same, telling a load that failed for want of memory (outOfMemory) from a file that cannot
// be read.
bool LoadArticle(TDocView& docView, const std::string& fileName, bool& outOfMemory);

// What a load that failed leaves: whether it was for want of memory, whether the document holds
// what was read before the fault (partial), and the reason when the reader gives one (after the
// file name: "is not a sound ZIP package (...)").
struct TArticleLoadReport {
  bool OutOfMemory = false;
  bool Partial = false;
  std::string Problem;
  // The load failed and left no content (no text, picture, table or note): the article is empty
  // because the file could not be read, which must not pass for an empty article.
  bool Empty = false;
};
bool LoadArticle(TDocView& docView, const std::string& fileName, TArticleLoadReport& report);

// Choices of a load beyond what the import run always does.
struct TArticleLoadOptions {
  // Pictures an RTF article links to are read from anywhere, not only from the article's folder
  // tree (for articles from trusted authors only).
  bool LinkedPicturesAnywhere = false;
};
bool LoadArticle(TDocView& docView, const std::string& fileName, TArticleLoadReport& report,
                 const TArticleLoadOptions& options);

}  // namespace pennaro
