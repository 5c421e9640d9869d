/*
 * Mends text for 3-byte tables, estimates the bytes an insert takes and words the message for one
 * that is too large. The estimates share PacketSizeOfBytes, so a single value and a whole insert
 * are counted alike.
 */
#include "app/ImportBasics.h"

#include <QByteArray>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace pennaro {

EImportError::EImportError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString NativeName(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// Each surrogate pair becomes one character: "a" and an emoji shrink from three code units to two.
// A lone surrogate is copied as it is. The flag is never cleared here, so one flag can serve
// several calls.
QString WithinBasicPlane(const QString& text, bool& changed) {
  qsizetype first = 0;
  while (first + 1 < text.size() && !(text[first].isHighSurrogate() && text[first + 1].isLowSurrogate())) ++first;
  if (first + 1 >= text.size()) return text;  // the usual case: nothing to mend, nothing copied
  QString out;
  out.reserve(text.size());
  out.append(QStringView(text).first(first));
  for (qsizetype i = first; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += QChar::ReplacementCharacter;
      ++i;
      changed = true;
    } else {
      out += c;
    }
  }
  return out;
}

// Per value: its type, a length prefix of up to 9 bytes, its bit of the null map, the value.
qint64 PacketSizeOfBytes(qint64 bytes) {
  // Adds 12 bytes to each value, so a text of 5 UTF-8 bytes counts as 17.
  constexpr qint64 perValue = 2 + 9 + 1;
  return perValue + bytes;
}

qint64 ValuePacketSize(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QByteArray: return PacketSizeOfBytes(value.toByteArray().size());
    case QMetaType::QString: return PacketSizeOfBytes(value.toString().toUtf8().size());
    // A null value comes here too and counts as 28 bytes, like a number.
    default: return PacketSizeOfBytes(16);  // numbers and datetimes
  }
}

qint64 InsertPacketSize(const QString& statement, const std::vector<std::pair<QString, QVariant>>& values) {
  // The packet and command headers, then the statement and every value.
  constexpr qint64 header = 4 + 1 + 4 + 1 + 4 + 1;
  // The header is 15 bytes: a 100-byte statement with one 5-byte text gives 15 + 100 + 17 = 132.
  qint64 size = header + statement.toUtf8().size();
  for (const auto& [name, value] : values) size += ValuePacketSize(value);
  return size;
}

qint64 FileSize(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<qint64>(size);
}

QString PacketLimitMessage(const std::string& file, qint64 insertBytes, qint64 limit) {
  // A negative size means the save stopped at the limit, so the full size was never known.
  const QString insert = insertBytes < 0 ? QStringLiteral("an insert larger than the server takes")
                                         : QStringLiteral("an insert of %1 bytes, more than the server takes").arg(insertBytes);
  return QStringLiteral("The article file \"%1\" (%2 bytes) gives %3 (max_allowed_packet %4 bytes)")
      .arg(NativeName(file))
      .arg(FileSize(file))
      .arg(insert)
      .arg(limit);
}

}  // namespace pennaro
