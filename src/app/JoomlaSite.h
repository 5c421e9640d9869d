#pragma once
// The Joomla installs of a database: every table prefix with a content table, told apart by the
// tables beside it, and for 1.6 and later the version. The import writes what the site's kind
// of Joomla expects (ArticleTarget.h).
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace pennaro {

enum class TSiteKind {
  Joomla15,  // 1.0 and 1.5: sections, no assets
  Joomla3,   // 1.6 to 3.x: assets and a category tree, no workflows
  Joomla4,   // 4.0 and later: also workflows
};

struct TJoomlaSite {
  QString Prefix;   // as the table names have it, e.g. "jos_"
  TSiteKind Kind = TSiteKind::Joomla15;
  QString Version;  // the installed version when the site records it, e.g. "5.4.4"; else empty

  // 1.5's tables, texts and lookups; every later site has the 1.6+ ones.
  bool Classic() const { return Kind == TSiteKind::Joomla15; }
  // A table of the site, its name quoted for a statement: `prefix + name`.
  QString Table(const char* name) const;
  // The table's plain name, prefix + name.
  QString TableName(const char* name) const;
  // "Joomla 5.4.4 site, table prefix jos_"; the version by structure when it is not recorded.
  QString Description() const;

  // What the settings' lookup boxes list, each selecting `id` and the shown column. 1.5: the
  // whole tables. Later: content categories that are not trashed as a tree (lft order, titles
  // indented by level), users who are not blocked; no sections.
  QString SectionsStatement() const;
  QString CategoriesStatement() const;
  // 1.5: the categories of one section (all of them without one); later sites: as above.
  QString CategoriesStatement(std::optional<qulonglong> section) const;
  QString UsersStatement() const;
  // 1.6 and later: the view levels (`id`, `title`) an article's access may name.
  QString ViewLevelsStatement() const;
};

// Whether the rows of a lookup statement hold this id. Raises EDatabaseError.
bool LookupOffers(const QSqlDatabase& db, const QString& statement, qulonglong id);

// 1.6 and later: whether the site has the content language of this tag, published. Raises
// EDatabaseError.
bool ContentLanguagePublished(const QSqlDatabase& db, const TJoomlaSite& site, const QString& tag);

// Every install in the database of the connection, in prefix order. Tables of other programs
// (a content table without Joomla's siblings) are not sites. Raises EDatabaseError.
std::vector<TJoomlaSite> FindJoomlaSites(const QSqlDatabase& db);

// The site to use: the one with the given prefix, else the only one. Raises EImportError with
// the message a user acts on: no site, several without a prefix, or no site with that prefix.
TJoomlaSite ChooseJoomlaSite(const std::vector<TJoomlaSite>& sites, const std::optional<QString>& prefix,
                             const QString& database);

// Joomla 1.5: the section column of a category (a sections id as text); empty when the category
// is not there. Raises EDatabaseError.
QString CategorySection(const QSqlDatabase& db, const TJoomlaSite& site, qulonglong catid);

// A name quoted as a MySQL identifier.
QString QuotedIdentifier(const QString& name);

}  // namespace pennaro
