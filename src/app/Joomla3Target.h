#pragma once
// The target of Joomla 3.10 and later sites: per article what Joomla writes when an
// administrator saves a new one (the row, its asset as the last child of the category's asset,
// from 4.0 on its workflow association). Articles go in by batches: one transaction and one
// shift of the asset tree per batch, under the table locks Joomla's own tree updates take; a
// savepoint per article, so that a failed article leaves nothing and the others stay.
#include "app/ArticleTarget.h"

#include <QSqlQuery>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace pennaro {

// The next alias the way Joomla's "save as copy" counts: "news" -> "news-2" -> "news-3".
QString NextAlias(const QString& alias);

class TJoomla3Target final : public TArticleTarget {
 public:
  // Articles per transaction: a commit per article costs a log flush each; one shift of the
  // asset tree per batch moves every node to its right once.
  static constexpr std::size_t DefaultBatchSize = 500;

  TJoomla3Target(TJoomlaSite site, const QSqlDatabase& db, std::size_t batchSize = DefaultBatchSize);
  ~TJoomla3Target() override;

  const TJoomlaSite& Site() const override { return site_; }
  TTitleColumns TitleColumns() override;
  void Prepare(const TImportFields& fields, std::size_t articles) override;
  qint64 SharedPacketSize() const override { return sharedPacketSize_; }
  TInsertedArticle Insert(const TConvertedArticle& article) override;
  bool AliasExists(const QVariant& catid, const QString& alias) override;
  void Commit() override;

 private:
  bool Modern() const { return site_.Kind == TSiteKind::Joomla4; }
  void Exec(QSqlQuery& query);
  void Exec(const QString& statement);
  // Locks the tables, opens the transaction and makes room for the batch under the category's
  // asset.
  void BeginBatch();
  void EndBatch(bool commit);
  QString FreeAlias(const QString& alias, const QString& created);
  void CheckCategory(qlonglong catid);
  int WorkflowStage(qlonglong catid);

  TJoomlaSite site_;
  QSqlDatabase db_;
  std::size_t batchSize_;
  QString contentStatement_;
  QSqlQuery content_, asset_, assetId_, association_, aliasTaken_;
  bool prepared_ = false;
  std::vector<std::pair<QString, QVariant>> shared_;
  qint64 sharedPacketSize_ = 0;

  qlonglong catid_ = 0;
  QString categoryAsset_;  // its name
  int stage_ = 0;          // 4.0+: the workflow stage of new articles of the category
  int state_ = 1;
  std::size_t articlesLeft_ = 0;  // as the run expects them

  bool inBatch_ = false;
  qlonglong parentAsset_ = 0;
  qlonglong parentLevel_ = 0;
  qlonglong nextLft_ = 0;          // the next free slot of the batch
  std::size_t slotsLeft_ = 0;
};

}  // namespace pennaro
