#pragma once
// The target of Joomla 3.10 and later sites: per article what Joomla writes when an
// administrator saves a new one (the row, its asset as the last child of the category's asset,
// from 4.0 on its workflow association). Articles go in by batches, one transaction each,
// which a concurrent save in Joomla waits for; the asset tree makes room for up to
// ReservedSlots articles with one shift, and later batches take the next slots of that room
// while it is still free (else they shift again); a savepoint per article, so that a failed article leaves nothing and the others stay. Per
// article two inserts (row, asset); the rows' asset ids and the associations go in once per
// batch, before its commit, so every article is still whole or absent.
#include "app/ArticleTarget.h"

#include <QSet>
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
  static constexpr std::size_t DefaultBatchSize = 1000;
  // Articles one shift of the asset tree makes room for (fewer when the run has fewer); what a
  // run leaves unused stays a gap in the numbering, which the tree allows.
  static constexpr std::size_t ReservedSlots = 10000;

  TJoomla3Target(TJoomlaSite site, const QSqlDatabase& db, std::size_t batchSize = DefaultBatchSize);
  ~TJoomla3Target() override;

  const TJoomlaSite& Site() const override { return site_; }
  TTitleColumns TitleColumns() override;
  void Prepare(const TImportFields& fields, std::size_t articles) override;
  qint64 SharedPacketSize() const override { return sharedPacketSize_; }
  TInsertedArticle Insert(const TConvertedArticle& article) override;
  bool AliasExists(const QVariant& catid, const QString& alias) override;
  void Commit() override;
  std::size_t Uncommitted() const override { return links_.size(); }

 private:
  bool Modern() const { return site_.Kind == TSiteKind::Joomla4; }
  void Exec(QSqlQuery& query);
  void Exec(const QString& statement);
  // Opens the transaction and finds room for the batch under the category's asset.
  void BeginBatch();
  // Whether the room reserved before is still free after the last asset of this run; sets
  // nextLft_ when it is.
  bool ReservedRoomIsFree(qlonglong parentRgt);
  void EndBatch(bool commit);
  QString FreeAlias(const QString& alias, const QString& created);
  // The batch's rows get their asset ids and associations; before its commit.
  void WriteBatchLinks();
  void CheckCategory(qlonglong catid);
  int WorkflowStage(qlonglong catid);

  TJoomlaSite site_;
  QSqlDatabase db_;
  std::size_t batchSize_;
  QString contentStatement_;
  QSqlQuery content_, asset_;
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
  std::size_t slotsLeft_ = 0;      // of the batch
  // Committed: free slots after lastAsset_ (or, before the first, after the shift's start).
  std::size_t reserved_ = 0;
  qlonglong lastAsset_ = 0;
  std::size_t reservedAtStart_ = 0;  // of the batch, for a rollback
  qlonglong lastAssetAtStart_ = 0;
  bool shifted_ = false;  // the batch made the room
  QSet<QString> aliases_;          // of the category, read under the batch's lock
  std::vector<std::pair<QVariant, QVariant>> links_;  // the batch's articles: row id, asset id
};

}  // namespace pennaro
