#pragma once
// The conversion of the import run's articles on a thread of its own, one article at a time:
// while the calling thread inserts an article, the next one is loaded, saved as HTML and written
// to the temporary file here. Only the engine and that file are touched on this thread; every
// event and every database call stays with the caller.
#include "app/ImportBasics.h"
#include "html/HTMLPictures.h"
#include "html/WebHTMLWriter.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pennaro {

class TDocView;
struct TArticleFile;

// What every conversion of a run shares; fixed before the first article.
struct TConversionSettings {
  std::string Directory;       // the private temporary directory, trailing "/": the HTML file and the save's path
  std::string PicturesPrefix;  // the picture folder as the saves' ImagesPrefix; empty: beside the HTML file
  std::string PicturesURL;
  bool Fragment = false;
  bool LinkedPicturesAnywhere = false;
  bool WebHTML = false;  // with Web's options; always a fragment
  TWebHTMLOptions Web;
  TTitleColumns Columns;
  // The server's max_allowed_packet and the bytes of an insert beside the article's own values:
  // a save stops once its HTML cannot fit. 0: no limit (a dry run).
  qint64 PacketLimit = 0;
  qint64 SharedPacketSize = 0;
};

// One article as the insert takes it.
struct TConvertedArticle {
  const TArticleFile* Row = nullptr;
  // What is wrong with the file (it cannot be opened or read whole, is empty, is no RTF): the
  // run warns and the article still goes in with what was read.
  std::optional<QString> UnreadableReason;
  QByteArray IntroText;
  QByteArray FullText;  // web HTML after its read-more split; empty without one
  QString Title;
  QString Alias;
  bool TitleMended = false;  // the title or alias lost characters outside the Basic Multilingual Plane
  qint64 PacketSize = 0;     // the share of its own values (title, alias, intro text, created) in the insert
  // What the conversion threw (EArticleFailed for a save that failed), raised at its turn.
  std::exception_ptr Error;
  std::vector<std::string> Pictures;  // the picture files its save wrote
};

class TImportConverter {
 public:
  TImportConverter(TDocView& docView, TConversionSettings settings, THTMLPictureNumbering& numbering);
  TImportConverter(const TImportConverter&) = delete;
  TImportConverter& operator=(const TImportConverter&) = delete;
  ~TImportConverter();  // Abandon, then the thread ends

  const std::string& HTMLPath() const { return htmlPath_; }

  // Hands the article over; the one before must have been taken. The row outlives its conversion.
  void Convert(const TArticleFile& row);
  // Waits for the article handed over last and takes it.
  TConvertedArticle Take();
  // Ends the run early: waits for an article still in hand and removes the picture files its
  // save wrote, as it is never imported; the temporary file gets back the HTML of the article
  // before it, when there is one.
  void Abandon(const QByteArray* previousHTML);
  // Ends the thread and closes the temporary file; the run's end.
  void Finish();

 private:
  class TTempHTMLFile;
  void Loop();
  TConvertedArticle ConvertArticle(const TArticleFile& row);

  TDocView& docView_;
  const TConversionSettings settings_;
  THTMLPictureNumbering& numbering_;
  const std::string htmlPath_;
  std::unique_ptr<TTempHTMLFile> htmlFile_;
  qsizetype lastHTMLSize_ = 0;

  // The hand-off, at most one article in hand: the caller counts the articles it handed over,
  // the thread those it converted; each side writes its slot before it moves its count.
  std::atomic<unsigned> handedOver_{0};
  std::atomic<unsigned> converted_{0};
  unsigned taken_ = 0;  // the caller's: articles taken back
  const TArticleFile* next_ = nullptr;
  bool stop_ = false;
  std::optional<TConvertedArticle> done_;
  std::thread thread_;  // last: started once everything above is in place
};

}  // namespace pennaro
