/*
 * Recognises Joomla installs by the tables that stand beside each content table, chooses the one
 * to use, and builds the SELECT texts that fill the lookup lists for that kind of site.
 * FindJoomlaSites fills in prefix, kind and version; the statement methods only join text from
 * these and touch no database, while the free functions run their own queries on the connection
 * passed in. Ids and language tags are bound as values, except the section number, and table names
 * are quoted into the text because a placeholder cannot stand for a name. A failed query raises
 * EDatabaseError, except in the version lookup.
 */
#include "app/JoomlaSite.h"

#include "app/DatabaseConnection.h"
#include "app/ImportBasics.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace pennaro {

// A backtick inside the name is doubled so that it does not end the quoting early: a`b comes out
// as `a``b`.
QString QuotedIdentifier(const QString& name) {
  QString quoted = name;
  quoted.replace(QLatin1Char('`'), QLatin1String("``"));
  return QLatin1Char('`') + quoted + QLatin1Char('`');
}

QString TJoomlaSite::TableName(const char* name) const { return Prefix + QLatin1String(name); }

QString TJoomlaSite::Table(const char* name) const { return QuotedIdentifier(TableName(name)); }

QString TJoomlaSite::Description() const {
  QString version = Version;
  if (version.isEmpty()) {
    switch (Kind) {
      case TSiteKind::Joomla15: version = QStringLiteral("1.0/1.5"); break;
      case TSiteKind::Joomla3: version = QStringLiteral("1.6 to 3.x"); break;
      case TSiteKind::Joomla4: version = QStringLiteral("4.0 or later"); break;
    }
  }
  // Both values go in with one arg call, so a %2 inside the version would stay as text instead of
  // being filled with the prefix.
  return QStringLiteral("Joomla %1 site, table prefix %2").arg(version, Prefix);
}

QString TJoomlaSite::SectionsStatement() const {
  return QStringLiteral("SELECT * FROM %1 ORDER BY `id`").arg(Table("sections"));
}

// The later form indents by level: level 3 puts "- - " before the title, and GREATEST keeps level
// 0 from asking for a negative count. The result keeps the column name title, which the category
// box looks up.
QString TJoomlaSite::CategoriesStatement() const {
  if (Classic()) return QStringLiteral("SELECT * FROM %1 ORDER BY `id`").arg(Table("categories"));
  // Level 1 is a top category; published -2 is the trash.
  return QStringLiteral(
             "SELECT `id`, CONCAT(REPEAT('- ', GREATEST(`level`, 1) - 1), `title`) AS `title` FROM %1 "
             "WHERE `extension` = 'com_content' AND `published` <> -2 ORDER BY `lft`")
      .arg(Table("categories"));
}

// MainWindow also compares this text with the table's current statement to see whether the list
// must be read again, so equal choices must give equal text.
QString TJoomlaSite::CategoriesStatement(std::optional<qulonglong> section) const {
  if (!Classic() || !section) return CategoriesStatement();
  // The id is a number: it goes into the text as digits (the column holds it as text).
  return QStringLiteral("SELECT * FROM %1 WHERE `section` = '%2' ORDER BY `id`").arg(Table("categories")).arg(*section);
}

QString TJoomlaSite::UsersStatement() const {
  if (Classic()) return QStringLiteral("SELECT * FROM %1 ORDER BY `id`").arg(Table("users"));
  return QStringLiteral("SELECT `id`, `name` FROM %1 WHERE `block` = 0 ORDER BY `id`").arg(Table("users"));
}

QString TJoomlaSite::ViewLevelsStatement() const {
  return QStringLiteral("SELECT `id`, `title` FROM %1 ORDER BY `ordering`").arg(Table("viewlevels"));
}

bool ContentLanguagePublished(const QSqlDatabase& db, const TJoomlaSite& site, const QString& tag) {
  QSqlQuery q(db);
  if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE `lang_code` = ? AND `published` = 1")
                     .arg(site.Table("languages"))))
    throw EDatabaseError(ErrorMessage(q.lastError()));
  q.addBindValue(tag);
  if (!q.exec() || !q.next()) throw EDatabaseError(ErrorMessage(q.lastError()));
  return q.value(0).toLongLong() > 0;
}

// The lookup statement runs as a derived table, so an id is judged by the same filters as the list
// itself: on a 1.6+ site a trashed category or a blocked user counts as not offered. The statement
// must therefore select a column named id.
bool LookupOffers(const QSqlDatabase& db, const QString& statement, qulonglong id) {
  QSqlQuery q(db);
  if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM (%1) AS `offered` WHERE `id` = ?").arg(statement)))
    throw EDatabaseError(ErrorMessage(q.lastError()));
  q.addBindValue(id);
  // COUNT gives one row even when nothing matches, so a missing row means a failure, not a zero.
  if (!q.exec() || !q.next()) throw EDatabaseError(ErrorMessage(q.lastError()));
  return q.value(0).toLongLong() > 0;
}

namespace {

// Read once into a set, so that FindJoomlaSites can test many prefixes without a query for each;
// DATABASE() limits it to the connection's own schema.
QSet<QString> TableNames(const QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT `TABLE_NAME` FROM `information_schema`.`TABLES` WHERE `TABLE_SCHEMA` = DATABASE()")))
    throw EDatabaseError(ErrorMessage(q.lastError()));
  QSet<QString> names;
  while (q.next()) names.insert(q.value(0).toString());
  return names;
}

// The version the installer wrote into the manifest of the core "files_joomla" extension.
QString RecordedVersion(const QSqlDatabase& db, const TJoomlaSite& site) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT `manifest_cache` FROM %1 WHERE `type` = 'file' AND `element` = 'joomla' "
                             "ORDER BY `extension_id` LIMIT 1")
                  .arg(site.Table("extensions"))))
    return QString();  // an extensions table of another shape: the structure tells
  if (!q.next()) return QString();
  // Text that is not a JSON object, or has no version string, passes through these calls as empty
  // values and ends as an empty version.
  const QJsonDocument manifest = QJsonDocument::fromJson(q.value(0).toString().toUtf8());
  return manifest.object().value(QLatin1String("version")).toString().trimmed();
}

}  // namespace

std::vector<TJoomlaSite> FindJoomlaSites(const QSqlDatabase& db) {
  const QSet<QString> names = TableNames(db);
  const auto has = [&names](const QString& prefix, const char* table) {
    return names.contains(prefix + QLatin1String(table));
  };
  std::vector<TJoomlaSite> sites;
  const QLatin1String content("content");
  for (const QString& name : names) {
    if (!name.endsWith(content)) continue;
    TJoomlaSite site;
    // "jos_content" leaves "jos_"; a table named just "content" leaves an empty prefix, which is
    // valid.
    site.Prefix = name.left(name.size() - content.size());
    const QString& p = site.Prefix;
    // Assets decide between the two families: 1.6+ needs them, 1.5 must not have them. A leftover
    // sections table therefore does not turn a later site into a classic one.
    if (has(p, "assets") && has(p, "categories") && has(p, "extensions") && has(p, "users")) {
      site.Kind = has(p, "workflows") && has(p, "workflow_associations") && has(p, "workflow_stages")
                      ? TSiteKind::Joomla4
                      : TSiteKind::Joomla3;
      // Needs the prefix set above, from which the extensions table's name is made.
      site.Version = RecordedVersion(db, site);
    } else if (has(p, "sections") && !has(p, "assets") && has(p, "categories") && has(p, "users")) {
      site.Kind = TSiteKind::Joomla15;
    } else {
      continue;
    }
    sites.push_back(site);
  }
  // A QSet has no fixed order; sorting gives the same list on each run.
  std::sort(sites.begin(), sites.end(), [](const TJoomlaSite& a, const TJoomlaSite& b) { return a.Prefix < b.Prefix; });
  return sites;
}

TJoomlaSite ChooseJoomlaSite(const std::vector<TJoomlaSite>& sites, const std::optional<QString>& prefix,
                             const QString& database) {
  QStringList prefixes;
  for (const TJoomlaSite& site : sites) prefixes << site.Prefix;
  if (sites.empty())
    throw EImportError(QStringLiteral("The database \"%1\" holds no Joomla site: no table prefix has a content table "
                                      "beside the tables of Joomla 1.5 (sections, categories, users) or of Joomla 1.6 "
                                      "and later (assets, categories, extensions, users)")
                           .arg(database));
  // An empty prefix that was given is still a choice and matches only the site whose tables have
  // none.
  if (prefix) {
    for (const TJoomlaSite& site : sites)
      if (site.Prefix == *prefix) return site;
    throw EImportError(QStringLiteral("The database \"%1\" holds no Joomla site with the table prefix %2 (it has: %3)")
                           .arg(database, *prefix, prefixes.join(QStringLiteral(", "))));
  }
  if (sites.size() > 1)
    throw EImportError(QStringLiteral("The database \"%1\" holds %2 Joomla sites (table prefixes %3): choose one")
                           .arg(database)
                           .arg(sites.size())
                           .arg(prefixes.join(QStringLiteral(", "))));
  return sites.front();
}

QString CategorySection(const QSqlDatabase& db, const TJoomlaSite& site, qulonglong catid) {
  QSqlQuery q(db);
  if (!q.prepare(QStringLiteral("SELECT `section` FROM %1 WHERE `id` = ?").arg(site.Table("categories"))))
    throw EDatabaseError(ErrorMessage(q.lastError()));
  q.addBindValue(catid);
  if (!q.exec()) throw EDatabaseError(ErrorMessage(q.lastError()));
  // A NULL section column also comes back as an empty string.
  return q.next() ? q.value(0).toString() : QString();
}

}  // namespace pennaro
