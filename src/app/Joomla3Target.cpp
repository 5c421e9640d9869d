#include "app/Joomla3Target.h"

#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

#include <algorithm>

namespace pennaro {

QString NextAlias(const QString& alias) {
  static const QRegularExpression numbered(QStringLiteral("^(.*)-(\\d+)$"));
  const QRegularExpressionMatch m = numbered.match(alias);
  bool ok = false;
  const qulonglong n = m.hasMatch() ? m.captured(2).toULongLong(&ok) : 0;
  if (ok) return m.captured(1) + QLatin1Char('-') + QString::number(n + 1);
  return alias + QStringLiteral("-2");
}

namespace {

// A column and its value in the insert of the row.
struct TColumn {
  const char* Name;
  QVariant Value;  // invalid: bound per article
};

// Joomla's JSON texts when the form gives nothing: an empty object.
QString EmptyObject() { return QStringLiteral("{}"); }

QString DateTimeText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// A NULL of the datetime column.
QVariant NullDateTime() { return QVariant(QMetaType::fromType<QString>()); }

}  // namespace

TJoomla3Target::TJoomla3Target(TJoomlaSite site, const QSqlDatabase& db, std::size_t batchSize)
    : site_(std::move(site)),
      db_(db),
      batchSize_(std::max<std::size_t>(batchSize, 1)),
      content_(db),
      asset_(db) {}

TJoomla3Target::~TJoomla3Target() {
  // A run that ended by an exception has committed what it keeps; anything else goes back.
  if (inBatch_) {
    try {
      EndBatch(false);
    } catch (const std::exception&) {
    }
  }
}

TTitleColumns TJoomla3Target::TitleColumns() { return ReadTitleColumns(db_, site_.TableName("content")); }

void TJoomla3Target::Exec(QSqlQuery& query) {
  if (!query.exec()) throw EDatabaseError(ErrorMessage(query.lastError()));
}

void TJoomla3Target::Exec(const QString& statement) {
  QSqlQuery q(db_);
  if (!q.exec(statement)) throw EDatabaseError(ErrorMessage(q.lastError()));
}

void TJoomla3Target::CheckCategory(qlonglong catid) {
  QSqlQuery q(db_);
  if (!q.prepare(QStringLiteral("SELECT `extension`, `published` FROM %1 WHERE `id` = ?").arg(site_.Table("categories"))))
    throw EDatabaseError(ErrorMessage(q.lastError()));
  q.addBindValue(catid);
  Exec(q);
  if (!q.next()) throw EImportError(QStringLiteral("The category %1 does not exist on this site").arg(catid));
  const QString extension = q.value(0).toString();
  if (extension != QLatin1String("com_content"))
    throw EImportError(QStringLiteral("The category %1 is not a category of articles: it belongs to %2")
                           .arg(catid)
                           .arg(extension));
  if (q.value(1).toInt() == -2) throw EImportError(QStringLiteral("The category %1 is in the trash").arg(catid));
}

// The stage a new article of the category starts in: its workflow's default stage. The
// category names the workflow in its params ("workflow_id": an id, "use_default", or
// "use_inherit" for its parent's); the default is the default published workflow of articles.
int TJoomla3Target::WorkflowStage(qlonglong catid) {
  QSqlQuery category(db_);
  if (!category.prepare(QStringLiteral("SELECT `parent_id`, `params`, `level` FROM %1 WHERE `id` = ?")
                            .arg(site_.Table("categories"))))
    throw EDatabaseError(ErrorMessage(category.lastError()));
  qlonglong workflow = 0;
  for (qlonglong id = catid, steps = 0; id > 0 && steps < 1000; ++steps) {
    category.addBindValue(id);
    Exec(category);
    if (!category.next() || category.value(2).toLongLong() == 0) break;  // the root: the default
    const QJsonObject params = QJsonDocument::fromJson(category.value(1).toString().toUtf8()).object();
    const QString named = params.value(QLatin1String("workflow_id")).toVariant().toString();
    if (named == QLatin1String("use_default")) break;
    bool ok = false;
    const qlonglong number = named.toLongLong(&ok);
    if (ok && number > 0) {
      workflow = number;
      break;
    }
    id = category.value(0).toLongLong();  // "use_inherit", or nothing said
  }
  QSqlQuery stage(db_);
  const QString stageOf = QStringLiteral(
                              "SELECT s.`id` FROM %1 AS s JOIN %2 AS w ON w.`id` = s.`workflow_id` "
                              "WHERE s.`default` = 1 AND s.`published` = 1 AND w.`published` = 1 "
                              "AND w.`extension` = 'com_content.article' AND %3 ORDER BY s.`ordering`, s.`id` LIMIT 1")
                              .arg(site_.Table("workflow_stages"), site_.Table("workflows"));
  if (workflow > 0) {
    if (!stage.prepare(stageOf.arg(QStringLiteral("w.`id` = ?")))) throw EDatabaseError(ErrorMessage(stage.lastError()));
    stage.addBindValue(workflow);
    Exec(stage);
    if (stage.next()) return stage.value(0).toInt();
  }
  // A workflow that is gone or unpublished: Joomla falls back to the default one.
  if (!stage.exec(stageOf.arg(QStringLiteral("w.`default` = 1")))) throw EDatabaseError(ErrorMessage(stage.lastError()));
  if (!stage.next())
    throw EImportError(QStringLiteral("The site has no default workflow stage for articles (%1)").arg(site_.TableName("workflow_stages")));
  return stage.value(0).toInt();
}

void TJoomla3Target::Prepare(const TImportFields& fields, std::size_t articles) {
  state_ = fields.State.trimmed() == QLatin1String("0") ? 0 : 1;
  catid_ = LookupValue(fields.Catid, "category");
  const qlonglong author = LookupValue(fields.Createdby, "created by");
  CheckCategory(catid_);
  if (Modern()) stage_ = WorkflowStage(catid_);
  categoryAsset_ = QStringLiteral("com_content.category.%1").arg(catid_);
  articlesLeft_ = articles;

  // Per article: title, alias, introtext, fulltext, created, and what follows from created.
  const QVariant zero = Modern() ? NullDateTime() : QVariant(QStringLiteral("0000-00-00 00:00:00"));
  const std::vector<TColumn> columns = [&] {
    std::vector<TColumn> c = {
        {"title", {}},
        {"alias", {}},
        {"introtext", {}},
        {"fulltext", {}},
        {"state", state_},
        {"catid", catid_},
        {"created", {}},
        {"created_by", author},
        {"created_by_alias", EmptyText()},
        {"modified", {}},
        // 3.10 leaves modified_by 0 on a new article; 4.0 on sets the author.
        {"modified_by", Modern() ? author : 0},
        {"checked_out", Modern() ? QVariant(QMetaType::fromType<int>()) : QVariant(0)},
        {"checked_out_time", zero},
        {"publish_up", {}},
        {"publish_down", zero},
        {"images", EmptyObject()},
        {"urls", EmptyObject()},
        {"attribs", EmptyObject()},
        {"version", 1},
        {"ordering", 0},
        {"metakey", EmptyText()},
        {"metadesc", EmptyText()},
        {"access", fields.Access},
        {"hits", 0},
        {"metadata", EmptyObject()},
        {"featured", 0},
        {"language", fields.Language},
        {"note", EmptyText()},
    };
    if (!Modern()) c.push_back({"xreference", EmptyText()});
    return c;
  }();
  QStringList names, placeholders;
  shared_.clear();
  for (const TColumn& c : columns) {
    names << QuotedIdentifier(QLatin1String(c.Name));
    placeholders << QLatin1Char(':') + QLatin1String(c.Name);
    if (c.Value.isValid()) shared_.emplace_back(QLatin1Char(':') + QLatin1String(c.Name), c.Value);
  }
  contentStatement_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(site_.Table("content"), names.join(QStringLiteral(", ")),
                               placeholders.join(QStringLiteral(", ")));
  sharedPacketSize_ = InsertPacketSize(contentStatement_, shared_);
}

void TJoomla3Target::BeginBatch() {
  // A transaction rather than LOCK TABLES, which would stop the site's pages reading the
  // articles for the whole batch: the locking read of the parent node and the shift's row locks
  // make another import wait for the commit, and a save in Joomla waits at its own LOCK TABLES
  // of the assets table (the transaction holds the table until it ends). Either way the tree
  // is shifted by one writer at a time, from the values as they are.
  Exec(QStringLiteral("START TRANSACTION"));
  try {
    inBatch_ = true;
    QSqlQuery parent(db_);
    if (!parent.prepare(QStringLiteral("SELECT `id`, `rgt`, `level` FROM %1 WHERE `name` IN (?, 'com_content') "
                                       "ORDER BY `name` = 'com_content' LIMIT 1 FOR UPDATE")
                            .arg(site_.Table("assets"))))
      throw EDatabaseError(ErrorMessage(parent.lastError()));
    parent.addBindValue(categoryAsset_);
    Exec(parent);
    if (!parent.next())
      throw EDatabaseError(QStringLiteral("The asset tree has no node %1 nor com_content to hang the articles under")
                               .arg(categoryAsset_));
    const qlonglong parentId = parent.value(0).toLongLong();
    const qlonglong rgt = parent.value(1).toLongLong();
    parentLevel_ = parent.value(2).toLongLong();
    if (parentId != parentAsset_) reserved_ = 0;  // another parent: the room is elsewhere
    parentAsset_ = parentId;
    reservedAtStart_ = reserved_;
    lastAssetAtStart_ = lastAsset_;
    shifted_ = !ReservedRoomIsFree(rgt);
    if (shifted_) {
      // Room at the end of the parent's children: one shift of the tree for many batches.
      reserved_ = std::min(ReservedSlots, std::max<std::size_t>(articlesLeft_, 1));
      lastAsset_ = 0;
      const qlonglong width = 2 * static_cast<qlonglong>(reserved_);
      const QString assets = site_.Table("assets");
      Exec(QStringLiteral("UPDATE %1 SET `lft` = `lft` + %2 WHERE `lft` > %3").arg(assets).arg(width).arg(rgt));
      Exec(QStringLiteral("UPDATE %1 SET `rgt` = `rgt` + %2 WHERE `rgt` >= %3").arg(assets).arg(width).arg(rgt));
      nextLft_ = rgt;
    }
    slotsLeft_ = std::min(batchSize_, reserved_);
    // Joomla refuses an alias another article of the category has: read them once per batch.
    QSqlQuery aliases(db_);
    aliases.setForwardOnly(true);
    if (!aliases.prepare(QStringLiteral("SELECT `alias` FROM %1 WHERE `catid` = ?").arg(site_.Table("content"))))
      throw EDatabaseError(ErrorMessage(aliases.lastError()));
    aliases.addBindValue(catid_);
    Exec(aliases);
    aliases_.clear();
    while (aliases.next()) aliases_.insert(aliases.value(0).toString());
  } catch (...) {
    EndBatch(false);
    throw;
  }
}

bool TJoomla3Target::ReservedRoomIsFree(qlonglong parentRgt) {
  // Found again from this run's last asset: saves in between may have moved the room, or a
  // rebuild of the tree closed it.
  if (reserved_ == 0 || lastAsset_ == 0) return false;
  const QString assets = site_.Table("assets");
  QSqlQuery last(db_);
  if (!last.prepare(QStringLiteral("SELECT `rgt` FROM %1 WHERE `id` = ? AND `parent_id` = ?").arg(assets)))
    throw EDatabaseError(ErrorMessage(last.lastError()));
  last.addBindValue(lastAsset_);
  last.addBindValue(parentAsset_);
  Exec(last);
  if (!last.next()) return false;
  const qlonglong first = last.value(0).toLongLong() + 1;
  const qlonglong end = first + 2 * static_cast<qlonglong>(reserved_) - 1;
  if (end >= parentRgt) return false;
  QSqlQuery inside(db_);
  if (!inside.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE `lft` BETWEEN %2 AND %3 OR `rgt` BETWEEN %2 AND %3")
                       .arg(assets)
                       .arg(first)
                       .arg(end)) ||
      !inside.next())
    throw EDatabaseError(ErrorMessage(inside.lastError()));
  if (inside.value(0).toLongLong() != 0) return false;
  nextLft_ = first;
  return true;
}

void TJoomla3Target::WriteBatchLinks() {
  if (links_.empty()) return;
  // Ids from the server, written as numbers.
  QStringList cases, ids, associations;
  for (const auto& [row, asset] : links_) {
    cases << QStringLiteral("WHEN %1 THEN %2").arg(row.toLongLong()).arg(asset.toLongLong());
    ids << QString::number(row.toLongLong());
    associations << QStringLiteral("(%1, %2, 'com_content.article')").arg(row.toLongLong()).arg(stage_);
  }
  Exec(QStringLiteral("UPDATE %1 SET `asset_id` = CASE `id` %2 END WHERE `id` IN (%3)")
           .arg(site_.Table("content"), cases.join(QLatin1Char(' ')), ids.join(QLatin1Char(','))));
  if (Modern())
    Exec(QStringLiteral("INSERT INTO %1 (`item_id`, `stage_id`, `extension`) VALUES %2")
             .arg(site_.Table("workflow_associations"), associations.join(QLatin1Char(','))));
}

void TJoomla3Target::EndBatch(bool commit) {
  inBatch_ = false;
  QSqlQuery q(db_);
  QString error;
  if (commit) {
    try {
      WriteBatchLinks();
    } catch (const EDatabaseError& e) {
      error = QString::fromStdString(e.what());
      commit = false;  // without their links the batch's articles would be half: none of them stays
    }
  }
  links_.clear();
  const bool done = q.exec(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) && error.isEmpty();
  if (error.isEmpty() && !done) error = ErrorMessage(q.lastError());
  if (!commit || !done) {
    // What the batch took from the room, and a shift it made, went back with it.
    reserved_ = shifted_ ? 0 : reservedAtStart_;
    lastAsset_ = shifted_ ? 0 : lastAssetAtStart_;
  }
  // The run learns from Uncommitted() that the batch's articles went with it.
  if (!done) throw EDatabaseError(error);
}

void TJoomla3Target::Commit() {
  if (inBatch_) EndBatch(true);
}

bool TJoomla3Target::AliasExists(const QVariant& catid, const QString& alias) {
  if (inBatch_ && catid.toLongLong() == catid_) return aliases_.contains(alias);
  QSqlQuery q(db_);
  if (!q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE `catid` = ? AND `alias` = ? LIMIT 1").arg(site_.Table("content"))))
    throw EDatabaseError(ErrorMessage(q.lastError()));
  q.addBindValue(catid);
  q.addBindValue(alias);
  Exec(q);
  return q.next();
}

QString TJoomla3Target::FreeAlias(const QString& alias, const QString& created) {
  // Joomla makes an empty alias from the date and time of the save.
  QString free = alias;
  if (free.isEmpty()) free = QString(created).replace(QLatin1Char(' '), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
  while (aliases_.contains(free)) free = NextAlias(free);
  return free;
}

TInsertedArticle TJoomla3Target::Insert(const TConvertedArticle& article) {
  if (!inBatch_) BeginBatch();
  if (!prepared_) {
    if (!content_.prepare(contentStatement_)) throw EDatabaseError(ErrorMessage(content_.lastError()));
    for (const auto& [name, value] : shared_) content_.bindValue(name, value);
    if (!asset_.prepare(QStringLiteral("INSERT INTO %1 (`parent_id`, `lft`, `rgt`, `level`, `name`, `title`, `rules`) "
                                       "VALUES (?, ?, ?, ?, ?, ?, '{}')")
                            .arg(site_.Table("assets"))))
      throw EDatabaseError(ErrorMessage(asset_.lastError()));
    prepared_ = true;
  }
  if (articlesLeft_ > 0) --articlesLeft_;
  Exec(QStringLiteral("SAVEPOINT pennaro_article"));
  try {
    const QString created = DateTimeText(QDateTime::currentDateTimeUtc());
    const QString alias = FreeAlias(article.Alias, created);
    content_.bindValue(QStringLiteral(":title"), article.Title);
    content_.bindValue(QStringLiteral(":alias"), alias);
    content_.bindValue(QStringLiteral(":introtext"), article.IntroText);
    // Web HTML after a read-more split; else empty, never NULL.
    content_.bindValue(QStringLiteral(":fulltext"), article.FullText.isEmpty() ? QVariant(EmptyText()) : QVariant(article.FullText));
    content_.bindValue(QStringLiteral(":created"), created);
    content_.bindValue(QStringLiteral(":modified"), created);
    content_.bindValue(QStringLiteral(":publish_up"),
                       state_ == 1 ? QVariant(created)
                                   : (Modern() ? NullDateTime() : QVariant(QStringLiteral("0000-00-00 00:00:00"))));
    Exec(content_);
    const QVariant id = content_.lastInsertId();

    asset_.bindValue(0, parentAsset_);
    asset_.bindValue(1, nextLft_);
    asset_.bindValue(2, nextLft_ + 1);
    asset_.bindValue(3, parentLevel_ + 1);
    asset_.bindValue(4, QStringLiteral("com_content.article.") + id.toString());
    asset_.bindValue(5, LeftCharacters(article.Title, 100));
    Exec(asset_);
    links_.emplace_back(id, asset_.lastInsertId());
    aliases_.insert(alias);
    nextLft_ += 2;
    --reserved_;
    lastAsset_ = asset_.lastInsertId().toLongLong();
    if (--slotsLeft_ == 0) EndBatch(true);
    return {id, alias};
  } catch (const EDatabaseError& e) {
    // Only this article goes back; the next one takes its slot.
    QSqlQuery back(db_);
    if (inBatch_ && !back.exec(QStringLiteral("ROLLBACK TO SAVEPOINT pennaro_article"))) {
      // The transaction is over (the server ended it, or it goes back now): the batch with it.
      try {
        EndBatch(false);
      } catch (const EDatabaseError&) {
      }
    }
    throw;
  }
}

}  // namespace pennaro
