/*
 * Builds a throwaway database on the test server, fills it with Joomla sites from SQL scripts, and
 * reads the result back for checks. A script goes through the statement splitter, which puts in
 * the table prefix, and its statements then run one by one. One connection creates and drops the
 * database, a second one works inside it. The object is usable only when its ready flag is set,
 * which happens last in the constructor.
 */
#include "JoomlaFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <set>

namespace pennaro::test {

std::string FixturePath(const char* name) { return std::string(PENNARO_SOURCE_DIR) + "/db/" + name; }

QByteArray ReadFileBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return file.readAll();
}

// Walks the bytes once with the open quote as its state. Comments, semicolons and the prefix count
// only where that state allows them, so a semicolon inside a string literal does not end a
// statement.
QStringList SqlStatements(const QByteArray& script, const QString& prefix) {
  const QByteArray replacement = prefix.toUtf8();
  QStringList statements;
  QByteArray current;
  char quote = 0;  // ' or " (string literals), ` (identifiers), or none
  for (qsizetype i = 0; i < script.size(); ++i) {
    const char c = script[i];
    const bool prefixHere = script.mid(i, 3) == "#__";
    if (quote == '\'' || quote == '"') {
      current += c;
      // A backslash takes the next byte along with it, so \' does not close the literal. A doubled
      // quote closes it and opens it again at once, which gives the same text.
      if (c == '\\' && i + 1 < script.size()) current += script[++i];
      else if (c == quote) quote = 0;
      continue;
    }
    // This comes before the test for backquotes, so `#__content` is replaced too, and before the
    // test for comments, where the # would swallow the rest of the line.
    if (prefixHere) {
      current += replacement;
      i += 2;
      continue;
    }
    if (quote == '`') {
      current += c;
      if (c == '`') quote = 0;
      continue;
    }
    const bool dashComment = c == '-' && script.mid(i, 3) == "-- ";
    if (c == '#' || dashComment || (c == '-' && script.mid(i, 3) == "--\n")) {
      while (i < script.size() && script[i] != '\n') ++i;
      current += '\n';
      continue;
    }
    if (c == '/' && script.mid(i, 2) == "/*") {
      const qsizetype end = script.indexOf("*/", i + 2);
      // Leaves i on the closing slash, which the loop's own step then passes. A comment without an
      // end runs to the end of the script.
      i = end < 0 ? script.size() : end + 1;
      continue;
    }
    if (c == ';') {
      const QString statement = QString::fromUtf8(current).trimmed();
      if (!statement.isEmpty()) statements << statement;
      current.clear();
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') quote = c;
    current += c;
  }
  const QString last = QString::fromUtf8(current).trimmed();
  if (!last.isEmpty()) statements << last;
  return statements;
}

JoomlaDatabase::JoomlaDatabase(const TestDatabase& server)
    : name_(ScopedConnection::uniqueName(QStringLiteral("pennaro_joomla"))) {
  if (!admin_.open(server, server.database)) {
    ADD_FAILURE() << admin_.lastError().toStdString();
    return;
  }
  if (!execSql(admin_.db(), QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name_)))
    return;
  if (!conn_.open(server, name_)) {
    ADD_FAILURE() << conn_.lastError().toStdString();
    return;
  }
  // The mode Joomla's driver sets: strict, so that a missing value is refused, not defaulted.
  ready_ = execSql(db(), QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
                                        "NO_ENGINE_SUBSTITUTION'")) &&
           execSql(db(), QStringLiteral("SET NAMES utf8mb4"));
}

JoomlaDatabase::~JoomlaDatabase() {
  // Goes through the connection that is not inside the database being dropped. IF EXISTS covers a
  // constructor that stopped before creating it.
  if (admin_.db().isOpen()) execSql(admin_.db(), QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_));
}

// Stops at the first statement that fails, since later ones may need the table it would have made.
void JoomlaDatabase::LoadFile(const std::string& path, const QString& prefix) {
  for (const QString& statement : SqlStatements(ReadFileBytes(path), prefix))
    if (!Exec(statement)) return;
}

void JoomlaDatabase::AddSite(TSiteKind kind, const QString& prefix, const QString& version) {
  LoadFile(FixturePath(kind == TSiteKind::Joomla4 ? "joomla4-schema.sql" : "joomla3-schema.sql"), prefix);
  LoadFile(FixturePath("joomla-site-data.sql"), prefix);
  if (!version.isEmpty())
    Exec(QStringLiteral("UPDATE `%1extensions` SET `manifest_cache` = '{\"name\":\"files_joomla\",\"type\":\"file\","
                        "\"version\":\"%2\"}' WHERE `element` = 'joomla'")
             .arg(prefix, version));
}

QVariant JoomlaDatabase::Value(const QString& sql) {
  QSqlQuery q(db());
  if (!q.exec(sql) || !q.next()) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return {};
  }
  return q.value(0);
}

std::vector<std::map<QString, QVariant>> JoomlaDatabase::Rows(const QString& sql) {
  std::vector<std::map<QString, QVariant>> rows;
  QSqlQuery q(db());
  if (!q.exec(sql)) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return rows;
  }
  // Column names come from the result itself. Two columns of one name would share a map entry, so
  // joins need aliases such as parent_name.
  const QSqlRecord record = q.record();
  while (q.next()) {
    std::map<QString, QVariant> row;
    // Qt gives a NULL column as a typed null that still counts as valid, so it is swapped for an
    // invalid QVariant that callers can tell apart.
    for (int i = 0; i < record.count(); ++i) row[record.fieldName(i)] = q.isNull(i) ? QVariant() : q.value(i);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> AssetTreeProblems(JoomlaDatabase& database, const QString& prefix) {
  struct Node {
    qlonglong id, parent, lft, rgt, level;
  };
  std::vector<Node> nodes;
  for (const auto& row : database.Rows(QStringLiteral("SELECT `id`, `parent_id`, `lft`, `rgt`, `level` FROM `%1assets`").arg(prefix)))
    nodes.push_back({row.at(QStringLiteral("id")).toLongLong(), row.at(QStringLiteral("parent_id")).toLongLong(),
                     row.at(QStringLiteral("lft")).toLongLong(), row.at(QStringLiteral("rgt")).toLongLong(),
                     row.at(QStringLiteral("level")).toLongLong()});
  std::vector<std::string> problems;
  std::map<qlonglong, const Node*> byId;
  std::set<qlonglong> values;
  for (const Node& n : nodes) {
    // The pointers stay good because nodes no longer grows.
    byId[n.id] = &n;
    if (n.lft >= n.rgt) problems.push_back("node " + std::to_string(n.id) + ": lft not below rgt");
    if (!values.insert(n.lft).second || !values.insert(n.rgt).second)
      problems.push_back("node " + std::to_string(n.id) + ": a value held twice");
  }
  for (const Node& n : nodes) {
    // Parent 0 marks a root, which has nothing to be compared with.
    if (n.parent == 0) continue;
    const auto p = byId.find(n.parent);
    if (p == byId.end()) {
      problems.push_back("node " + std::to_string(n.id) + ": no parent " + std::to_string(n.parent));
      continue;
    }
    if (!(p->second->lft < n.lft && n.rgt < p->second->rgt))
      problems.push_back("node " + std::to_string(n.id) + ": outside its parent");
    if (n.level != p->second->level + 1) problems.push_back("node " + std::to_string(n.id) + ": wrong level");
  }
  for (std::size_t i = 0; i < nodes.size(); ++i)
    for (std::size_t j = i + 1; j < nodes.size(); ++j) {
      const Node& a = nodes[i];
      const Node& b = nodes[j];
      // Spans (3,4) and (5,6) are disjoint, (1,6) and (3,4) nested, but (1,4) and (3,6) are
      // neither and get reported. Gaps between spans are no problem here.
      const bool disjoint = a.rgt < b.lft || b.rgt < a.lft;
      const bool nested = (a.lft < b.lft && b.rgt < a.rgt) || (b.lft < a.lft && a.rgt < b.rgt);
      if (!disjoint && !nested)
        problems.push_back("nodes " + std::to_string(a.id) + " and " + std::to_string(b.id) + " overlap");
    }
  return problems;
}

}  // namespace pennaro::test
