#pragma once
// What the import run, its converter and the article targets share: the errors that end a run
// or one article, the settings every article takes, the title mending for 3-byte tables, the
// size of an insert as the server counts it, and the temporary HTML file's name.
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pennaro {

// An error that ends a run; the message is shown as it stands.
class EImportError : public std::runtime_error {
 public:
  explicit EImportError(const QString& message);
};

// An article that cannot go in; with KeepGoing the run goes on after it.
class EArticleFailed : public EImportError {
 public:
  using EImportError::EImportError;
};

inline constexpr const char* TempHTMLFileName = "jos_content.html";

// A file name of the file system as the run's messages show it.
QString NativeName(const std::string& path);

// The Joomla settings as the window holds them.
struct TImportFields {
  QString State;       // "0" or "1"
  QVariant Sectionid;  // a sections id, or null
  QString Mask;
  QVariant Catid;      // a categories id, or null
  QVariant Createdby;  // a users id, or null
  bool SectionApplies = true;  // false from Joomla 1.6 on: sites have no sections
  // Joomla 1.6 and later only: the view level and the language of every article.
  qulonglong Access = 1;
  QString Language = QStringLiteral("*");
};

// Whether the title and alias columns of the content table take 4-byte characters; read once per run.
struct TTitleColumns {
  bool TitleTakesAll = false;
  bool AliasTakesAll = false;
};

// Joomla 1.5 tables are 3-byte utf8: every character outside the Basic Multilingual Plane
// becomes U+FFFD. Sets changed when one did.
QString WithinBasicPlane(const QString& text, bool& changed);

// The size of an insert as the server receives it: the statement, every bound value and a
// bound on the protocol's own bytes per value.
qint64 InsertPacketSize(const QString& statement, const std::vector<std::pair<QString, QVariant>>& values);
// One value's share of it.
qint64 ValuePacketSize(const QVariant& value);
// The share of a value of this many bytes, before the bytes exist.
qint64 PacketSizeOfBytes(qint64 bytes);

// The size of a file, or -1 when it cannot be read.
qint64 FileSize(const std::string& path);

// "The article file "F" (N bytes) gives an insert of P bytes, more than the server takes
// (max_allowed_packet L bytes)"; for insertBytes -1 (the save stopped at the limit) "an insert
// larger than the server takes".
QString PacketLimitMessage(const std::string& file, qint64 insertBytes, qint64 limit);

}  // namespace pennaro
