#include "app/ImportBasics.h"

#include <QByteArray>
#include <QFile>

namespace pennaro {

EImportError::EImportError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString NativeName(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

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
  constexpr qint64 perValue = 2 + 9 + 1;
  return perValue + bytes;
}

qint64 ValuePacketSize(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QByteArray: return PacketSizeOfBytes(value.toByteArray().size());
    case QMetaType::QString: return PacketSizeOfBytes(value.toString().toUtf8().size());
    default: return PacketSizeOfBytes(16);  // numbers and datetimes
  }
}

qint64 InsertPacketSize(const QString& statement, const std::vector<std::pair<QString, QVariant>>& values) {
  // The packet and command headers, then the statement and every value.
  constexpr qint64 header = 4 + 1 + 4 + 1 + 4 + 1;
  qint64 size = header + statement.toUtf8().size();
  for (const auto& [name, value] : values) size += ValuePacketSize(value);
  return size;
}

}  // namespace pennaro
