#include "app/ImportConverter.h"

#include "app/ArticleCatalogue.h"
#include "document/DocView.h"
#include "html/HTMLSaveContext.h"
#include "html/HTMLWriter.h"
#include "readers/ArticleLoader.h"

#include "document/CustomDVData.h"
#include "document/DVItem.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string_view>
#include <chrono>
#include <fcntl.h>
#include <ostream>
#include <streambuf>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pennaro {

namespace {

// The system's text for an errno, safe on any thread.
QString SystemReason(int error) { return QString::fromLocal8Bit(std::generic_category().message(error).c_str()); }

// What is wrong with an article file, when something is: it cannot be opened or read, it is
// empty, an .rtf file is no RTF, or its reader could not read it whole. Checked after the load.
std::optional<QString> ArticleFileProblem(const std::string& path, bool loaded, const TArticleLoadReport& report,
                                          const TCustomDVData& document) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return QStringLiteral("cannot be opened: ") + SystemReason(errno);
  char head[16];
  ssize_t got;
  do got = ::read(fd, head, sizeof head);
  while (got < 0 && errno == EINTR);
  const int readError = errno;
  ::close(fd);
  if (got < 0) return QStringLiteral("cannot be read: ") + SystemReason(readError);
  if (got == 0) return QStringLiteral("the file is empty (0 bytes)");
  if (ArticleReaderFor(path) == TArticleReader::RTF) {
    std::string_view start(head, static_cast<std::size_t>(got));
    while (!start.empty() && (start.front() == ' ' || start.front() == '\r' || start.front() == '\n' || start.front() == '\t'))
      start.remove_prefix(1);
    if (start.substr(0, 5) != "{\\rtf") {
      QString bytes;
      for (ssize_t i = 0; i < std::min<ssize_t>(got, 4); ++i)
        bytes += QStringLiteral(" %1").arg(static_cast<unsigned char>(head[i]), 2, 16, QLatin1Char('0'));
      return QStringLiteral("is not an RTF file (it does not begin with {\\rtf but with the bytes%1)").arg(bytes);
    }
  }
  if (report.OutOfMemory) return QStringLiteral("does not fit in memory");
  if (!loaded)
    return (report.Empty ? QStringLiteral("the article is empty because the file could not be read")
                         : QStringLiteral("the reader could not read it whole")) +
           (report.Problem.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(report.Problem)));
  for (int i = 0; i < document.ItemCount(); ++i) {
    if (!document.GetItem(i).IsText()) return std::nullopt;
    for (const char c : document.GetItemText(i))
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0') return std::nullopt;
  }
  return QStringLiteral("holds no text: the article is empty");
}

// The HTML of a save goes straight into the article's intro text, without a string between. Past
// the limit (the most the insert can carry), or when memory runs out, it takes no more bytes, so
// the save fails at that point instead of building the rest.
class TIntroTextBuffer : public std::streambuf {
 public:
  TIntroTextBuffer(QByteArray& target, qint64 limit) : target_(target), limit_(limit) {}

  bool OverLimit() const { return overLimit_; }
  bool OutOfMemory() const { return outOfMemory_; }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (limit_ >= 0 && target_.size() + n > limit_) {
      overLimit_ = true;
      return 0;
    }
    try {
      target_.append(s, static_cast<qsizetype>(n));
    } catch (const std::bad_alloc&) {
      outOfMemory_ = true;
      return 0;
    }
    return n;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    return xsputn(&one, 1) == 1 ? c : traits_type::eof();
  }

 private:
  QByteArray& target_;
  const qint64 limit_;  // negative: none
  bool overLimit_ = false;
  bool outOfMemory_ = false;
};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Waits until count moves past seen and returns it. Spins first: the other side usually answers
// within one round trip to the database, and waking a sleeping thread costs the caller a system
// call and the sleeper a scheduler's delay, both longer than a small article's conversion.
unsigned AwaitChange(const std::atomic<unsigned>& count, unsigned seen) {
  constexpr auto kSpin = std::chrono::microseconds(300);
  const auto deadline = std::chrono::steady_clock::now() + kSpin;
  for (unsigned i = 1;; ++i) {
    const unsigned now = count.load(std::memory_order_acquire);
    if (now != seen) return now;
    CpuRelax();
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= deadline) break;
  }
  count.wait(seen, std::memory_order_acquire);
  return count.load(std::memory_order_acquire);
}

}  // namespace

// The one temporary HTML file of a run, written over for every article. Opened once and kept
// open: opening, truncating and closing it per article cost more than the rest of a small
// article's conversion. Cut only when the new HTML is shorter, since ext4 journals every
// truncation, even to the same length; never truncated to zero first, which makes ext4 flush
// the file to disk. When the file loses its name during the run it is opened again by name, so
// what the path holds is always the article just saved, or the save fails.
class TImportConverter::TTempHTMLFile {
 public:
  explicit TTempHTMLFile(std::string path) : path_(std::move(path)) {}
  TTempHTMLFile(const TTempHTMLFile&) = delete;
  TTempHTMLFile& operator=(const TTempHTMLFile&) = delete;
  ~TTempHTMLFile() { Close(); }

  // False when the file cannot be written, with errno telling why.
  bool Write(const char* data, std::size_t size) {
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || st.st_nlink == 0)) Close();
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd_ < 0) return false;
      if (::fstat(fd_, &st) != 0) return Fail();
      size_ = static_cast<std::size_t>(st.st_size);
    }
    for (std::size_t done = 0; done < size;) {
      const ssize_t written = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return Fail();
      done += static_cast<std::size_t>(written);
    }
    if (size < size_ && ::ftruncate(fd_, static_cast<off_t>(size)) != 0) return Fail();
    size_ = size;
    return true;
  }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  bool Fail() {
    const int error = errno;
    Close();  // the length is unknown now: found again by the next open
    errno = error;
    return false;
  }

  std::string path_;
  int fd_ = -1;
  std::size_t size_ = 0;  // what the file holds
};

TImportConverter::TImportConverter(TDocView& docView, TConversionSettings settings, THTMLPictureNumbering& numbering)
    : docView_(docView),
      settings_(std::move(settings)),
      numbering_(numbering),
      htmlPath_(settings_.Directory + TempHTMLFileName),
      htmlFile_(std::make_unique<TTempHTMLFile>(htmlPath_)),
      thread_([this] { Loop(); }) {}

TImportConverter::~TImportConverter() {
  Abandon(nullptr);
  Finish();
}

void TImportConverter::Convert(const TArticleFile& row) {
  next_ = &row;
  handedOver_.fetch_add(1, std::memory_order_release);
  handedOver_.notify_one();  // a system call only when the thread has gone to sleep
}

TConvertedArticle TImportConverter::Take() {
  taken_ = AwaitChange(converted_, taken_);
  TConvertedArticle article = std::move(*done_);
  done_.reset();
  return article;
}

void TImportConverter::Abandon(const QByteArray* previousHTML) {
  if (handedOver_.load(std::memory_order_relaxed) == taken_ || stop_) return;
  const TConvertedArticle ahead = Take();
  for (const std::string& picture : ahead.Pictures) ::unlink(picture.c_str());
  // The thread waits for the next article now: the file is the caller's for a moment.
  if (previousHTML) htmlFile_->Write(previousHTML->constData(), static_cast<std::size_t>(previousHTML->size()));
}

void TImportConverter::Finish() {
  if (!thread_.joinable()) return;
  stop_ = true;
  handedOver_.fetch_add(1, std::memory_order_release);
  handedOver_.notify_one();
  thread_.join();
  htmlFile_->Close();
}

void TImportConverter::Loop() {
  for (unsigned seen = 0;;) {
    seen = AwaitChange(handedOver_, seen);
    if (stop_) return;
    done_ = ConvertArticle(*next_);
    converted_.fetch_add(1, std::memory_order_release);
    converted_.notify_one();
  }
}

TConvertedArticle TImportConverter::ConvertArticle(const TArticleFile& row) {
  TConvertedArticle article;
  article.Row = &row;
  try {
    docView_.Clear();
    TArticleLoadReport load;
    TArticleLoadOptions loadOptions;
    loadOptions.LinkedPicturesAnywhere = settings_.LinkedPicturesAnywhere;
    const bool loaded = LoadArticle(docView_, row.FILENAME, load, loadOptions);
    article.UnreadableReason = ArticleFileProblem(row.FILENAME, loaded, load, docView_.Data());
    article.Title = settings_.Columns.TitleTakesAll ? row.NAME : WithinBasicPlane(row.NAME, article.TitleMended);
    article.Alias = settings_.Columns.AliasTakesAll ? row.ALIAS : WithinBasicPlane(row.ALIAS, article.TitleMended);
    // The insert's own values beside the HTML; the HTML may take what the packet has left.
    const qint64 ownValues = ValuePacketSize(article.Title) + ValuePacketSize(article.Alias) + ValuePacketSize(QDateTime()) +
                             PacketSizeOfBytes(0) + (settings_.WebHTML ? PacketSizeOfBytes(0) : 0);
    const qint64 htmlLimit = settings_.PacketLimit > 0 ? std::max<qint64>(0, settings_.PacketLimit - settings_.SharedPacketSize - ownValues) : -1;
    // The HTML is made in memory and written to the one temporary file; the intro text is what
    // the file holds, without reading it back. A failed save never leaves another article's HTML.
    TDVSaveOptions saveOptions{TDVSaveOption::dvsoUTF8};
    if (settings_.Fragment) saveOptions = TDVSaveOptions{TDVSaveOption::dvsoUTF8, TDVSaveOption::dvsoBodyFragment};
    article.IntroText.reserve(lastHTMLSize_ + lastHTMLSize_ / 4);  // articles of a run are alike in size
    TIntroTextBuffer buffer(article.IntroText, htmlLimit);
    std::ostream html(&buffer);
    const THTMLPictureTarget pictures{settings_.PicturesURL, &numbering_, &article.Pictures};
    numbering_.SetProblem({});
    bool saved;
    if (settings_.WebHTML) {
      TWebHTMLOptions web = settings_.Web;
      web.Fragment = true;
      web.IdPrefix = WebIdPrefix(row.ALIAS.toStdString());
      saved = SaveWebHTMLToStream(docView_, html, settings_.Directory, std::string(), settings_.PicturesPrefix, web,
                                  pictures);
    } else {
      saved = SaveHTMLToStream(docView_, html, settings_.Directory, std::string(), settings_.PicturesPrefix,
                               saveOptions, pictures);
    }
    const QString file = NativeName(row.FILENAME);
    if (buffer.OverLimit())
      throw EArticleFailed(PacketLimitMessage(row.FILENAME, -1, settings_.PacketLimit));
    if (buffer.OutOfMemory())
      throw EArticleFailed(QStringLiteral("Cannot save the article file \"%1\": its HTML does not fit in memory "
                                          "(%2 bytes made)").arg(file).arg(article.IntroText.size()));
    if (!saved && !numbering_.Problem().empty())
      throw EArticleFailed(QStringLiteral("Cannot save the article file \"%1\": %2")
                               .arg(file, QString::fromLocal8Bit(numbering_.Problem().c_str())));
    if (!saved) throw EArticleFailed(QStringLiteral("Cannot save the article file \"%1\" as HTML").arg(file));
    if (!htmlFile_->Write(article.IntroText.constData(), static_cast<std::size_t>(article.IntroText.size())))
      throw EArticleFailed(QStringLiteral("Cannot write the HTML of the article file \"%1\" to \"%2\": %3")
                               .arg(file, NativeName(htmlPath_), SystemReason(errno)));
    if (settings_.WebHTML) {
      // As Joomla's editor stores a read-more: the part after it is the full text.
      const auto [intro, full] = SplitReadMore(std::string_view(article.IntroText.constData(),
                                                                static_cast<std::size_t>(article.IntroText.size())));
      if (!full.empty() || intro.size() != static_cast<std::size_t>(article.IntroText.size())) {
        article.FullText = QByteArray(full.data(), static_cast<qsizetype>(full.size()));
        article.IntroText.truncate(static_cast<qsizetype>(intro.size()));
      }
    }
    lastHTMLSize_ = article.IntroText.size();
    article.PacketSize = ValuePacketSize(article.Title) + ValuePacketSize(article.Alias) +
                         ValuePacketSize(article.IntroText) +
                         (article.FullText.isEmpty() ? 0 : ValuePacketSize(article.FullText)) +
                         ValuePacketSize(QDateTime());
  } catch (...) {
    article.Error = std::current_exception();
  }
  return article;
}

}  // namespace pennaro
