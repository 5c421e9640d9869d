/*
 * Derives titles and aliases by plain string edits, each function working on its own copy. Chained
 * as title, extension, alias, "UK-My File (2).doc" becomes "My file (2).doc", then "My file (2)",
 * then "my-file-2".
 */
#include "app/ArticleNames.h"

#include <QChar>

namespace pennaro {

QString MakeTitle(const QString& fileName) {
  QString title = fileName;
  title.remove(QStringLiteral("UK-"), Qt::CaseInsensitive);
  title.remove(QStringLiteral("D-"), Qt::CaseInsensitive);
  title = title.toLower();
  if (title.isEmpty()) return title;
  // One code point to one, as the single-byte mapping did: no "SS" for a leading sharp s.
  const bool pair = title.size() > 1 && title[0].isHighSurrogate() && title[1].isLowSurrogate();
  const char32_t first = pair ? QChar::surrogateToUcs4(title[0], title[1]) : title[0].unicode();
  const char32_t upper = QChar::toUpper(first);
  title.replace(0, pair ? 2 : 1, QString::fromUcs4(&upper, 1));
  return title;
}

QString MakeAlias(const QString& title) {
  QString alias = title;
  alias.replace(QLatin1Char(' '), QLatin1Char('-'));
  alias.replace(QLatin1Char('('), QLatin1Char('-'));
  alias.replace(QLatin1Char(')'), QLatin1Char('-'));
  // Replaced text is not scanned again, so three hyphens in a row leave two.
  alias.replace(QStringLiteral("--"), QStringLiteral("-"));
  if (alias.endsWith(QLatin1Char('-'))) alias.chop(1);
  // Letters beyond ASCII keep their case: "École" gives "École".
  for (QChar& c : alias)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
  return alias;
}

QString RemoveExtension(const QString& name) {
  // Only the last full stop counts: "a.b.txt" gives "a.b", and ".txt" gives an empty text.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

}  // namespace pennaro
