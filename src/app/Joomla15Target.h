#pragma once
// The Joomla 1.5 target: one row of jos_content per article, with fixed values for the columns
// the import does not choose; no transaction (1.5 tables are MyISAM).
#include "app/ArticleTarget.h"

#include <QSqlQuery>
#include <QStringList>

#include <utility>
#include <vector>

namespace pennaro {

// The insert as the query holds it: four lines, joined by line breaks.
QStringList InsertStatementLines(const QString& table = QStringLiteral("jos_content"));
QString InsertStatement(const QString& table = QStringLiteral("jos_content"));

// The fixed texts of every row.
QString AttribsText();   // 234 characters
QString MetadataText();  // 15 characters
QString ZeroDateText();  // "0000-00-00 00:00:00"

class TJoomla15Target final : public TArticleTarget {
 public:
  TJoomla15Target(TJoomlaSite site, const QSqlDatabase& db);

  const TJoomlaSite& Site() const override { return site_; }
  TTitleColumns TitleColumns() override;
  void Prepare(const TImportFields& fields, std::size_t articles) override;
  qint64 SharedPacketSize() const override { return sharedPacketSize_; }
  TInsertedArticle Insert(const TConvertedArticle& article) override;
  bool AliasExists(const QVariant& catid, const QString& alias) override;
  void Commit() override {}

 private:
  TJoomlaSite site_;
  QSqlDatabase db_;
  QString statement_;
  QSqlQuery query_;
  bool prepared_ = false;
  std::vector<std::pair<QString, QVariant>> shared_;
  qint64 sharedPacketSize_ = 0;
};

}  // namespace pennaro
