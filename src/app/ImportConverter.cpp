#include "app/ImportConverter.h"

#include "app/ArticleCatalogue.h"
#include "document/DocView.h"
#include "html/HTMLSaveContext.h"
#include "html/HTMLWriter.h"
#include "readers/ArticleLoader.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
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

// Why a file gave no document: it cannot be opened, or its reader found it unreadable (and read
// nothing of it, when empty).
QString UnreadableReason(const std::string& path, bool empty) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const std::string why = std::generic_category().message(errno);  // strerror's text, safe on any thread
    return QStringLiteral("cannot be opened: ") + QString::fromLocal8Bit(why.c_str());
  }
  ::close(fd);
  if (empty) return QStringLiteral("the article is empty because the file could not be read");
  return QStringLiteral("the reader could not read it whole");
}

// The HTML of a save goes straight into the article's intro text, without a string between.
class TIntroTextBuffer : public std::streambuf {
 public:
  explicit TIntroTextBuffer(QByteArray& target) : target_(target) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    target_.append(s, static_cast<qsizetype>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) target_.append(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  QByteArray& target_;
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
    Close();  // the length is unknown now: found again by the next open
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
    TArticleLoadReport report;
    if (!LoadArticle(docView_, row.FILENAME, report))
      article.UnreadableReason = UnreadableReason(row.FILENAME, report.Empty);
    // The HTML is made in memory and written to the one temporary file; the intro text is what
    // the file holds, without reading it back. A failed save never leaves another article's HTML.
    TDVSaveOptions saveOptions{TDVSaveOption::dvsoUTF8};
    if (settings_.Fragment) saveOptions = TDVSaveOptions{TDVSaveOption::dvsoUTF8, TDVSaveOption::dvsoBodyFragment};
    article.IntroText.reserve(lastHTMLSize_ + lastHTMLSize_ / 4);  // articles of a run are alike in size
    TIntroTextBuffer buffer(article.IntroText);
    std::ostream html(&buffer);
    const THTMLPictureTarget pictures{settings_.PicturesURL, &numbering_, &article.Pictures};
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
    if (!saved || !htmlFile_->Write(article.IntroText.constData(), static_cast<std::size_t>(article.IntroText.size())))
      throw EArticleFailed(QStringLiteral("Cannot write the HTML of the article file \"%1\" to \"%2\"")
                               .arg(NativeName(row.FILENAME), NativeName(htmlPath_)));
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
    article.Title = settings_.Columns.TitleTakesAll ? row.NAME : WithinBasicPlane(row.NAME, article.TitleMended);
    article.Alias = settings_.Columns.AliasTakesAll ? row.ALIAS : WithinBasicPlane(row.ALIAS, article.TitleMended);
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
