/*
 * Keeps the found files as rows in memory behind an open flag: CreateDataSet and Close both drop
 * the rows, and Append throws while the catalogue is closed. AppendFoundFile derives the title and
 * alias and adds its row through Append.
 */
#include "app/ArticleCatalogue.h"

#include "app/ArticleNames.h"

#include <stdexcept>
#include <utility>

namespace pennaro {

QString LeftCharacters(const QString& text, qsizetype count) {
  qsizetype units = 0;
  for (qsizetype n = 0; n < count && units < text.size(); ++n) {
    // A surrogate pair takes two units but counts as one character, so the cut never splits it; a
    // lone surrogate counts as one.
    const bool pair = units + 1 < text.size() && text[units].isHighSurrogate() &&
                      text[units + 1].isLowSurrogate();
    units += pair ? 2 : 1;
  }
  return text.left(units);
}

void TArticleCatalogue::CreateDataSet() {
  rows_.clear();
  active_ = true;
}

void TArticleCatalogue::Close() {
  rows_.clear();
  active_ = false;
}

void TArticleCatalogue::Append(std::string fileName, const QString& name, const QString& alias) {
  if (!active_) throw std::runtime_error("Cannot perform this operation on a closed dataset");
  rows_.push_back({std::move(fileName), LeftCharacters(name, FieldSize), LeftCharacters(alias, FieldSize)});
}

QString TArticleCatalogue::AppendFoundFile(const std::string& basePath, const std::string& name) {
  const QString shown = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const QString title = RemoveExtension(MakeTitle(shown));
  Append(basePath + name, title, MakeAlias(LeftCharacters(title, FieldSize)));
  return shown;
}

}  // namespace pennaro
