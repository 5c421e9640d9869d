#pragma once
// The article catalogue: the files found by Open, in scan order, each with its title and alias.
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace pennaro {

struct TArticleFile {
  std::string FILENAME;  // the native path bytes, whole, so that the file can be opened
  QString NAME;          // at most FieldSize characters
  QString ALIAS;         // at most FieldSize characters
};

class TArticleCatalogue {
 public:
  static constexpr qsizetype FieldSize = 1000;

  // Opens the catalogue anew and empty.
  void CreateDataSet();
  void Close();
  bool Active() const { return active_; }

  // Appends a row at the end; NAME and ALIAS are cut to FieldSize characters.
  void Append(std::string fileName, const QString& name, const QString& alias);
  // Appends a file found by Open: FILENAME the whole native path, NAME the title without its
  // extension, ALIAS made from it. Returns the file name as the memo shows it.
  QString AppendFoundFile(const std::string& basePath, const std::string& name);

  const std::vector<TArticleFile>& Rows() const { return rows_; }
  std::size_t RecordCount() const { return rows_.size(); }

 private:
  std::vector<TArticleFile> rows_;
  bool active_ = true;  // open at start, no rows
};

// The first `count` characters (code points) of a text.
QString LeftCharacters(const QString& text, qsizetype count);

}  // namespace pennaro
