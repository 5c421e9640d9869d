/*
 * Builds and runs the insert that stores one converted article as one row. The column list yields
 * both halves of the statement, and the constructor composes its text once for the site's content
 * table. Prepare must come before the first Insert: it collects the values that all rows share and
 * measures their packet size. Insert prepares the query when needed, binds those shared values
 * once, then binds only what differs and executes. AliasExists asks the same table through a query
 * of its own, so the bindings of the insert stay untouched.
 */
#include "app/Joomla15Target.h"

#include "app/DatabaseConnection.h"

#include <QDateTime>
#include <QSqlError>

#include <iterator>

namespace pennaro {

namespace {

// The columns of the insert, in the statement's order; each has a placeholder of its name.
constexpr const char* kColumns[] = {
    "title",       "alias",      "title_alias",  "introtext",        "fulltext",    "state",
    "sectionid",   "mask",       "catid",        "created",          "created_by",  "created_by_alias",
    "modified",    "modified_by", "checked_out", "checked_out_time", "publish_up",  "publish_down",
    "images",      "urls",       "attribs",      "version",          "parentid",    "ordering",
    "metakey",     "metadesc",   "access",       "hits",             "metadata"};
// Prepare supplies 25 of these and Insert binds the other four for each row (title, alias,
// introtext, created). A new column needs a value in one of the two places under exactly its
// placeholder name.
static_assert(std::size(kColumns) == 29);

QString Placeholder(const char* column) { return QLatin1Char(':') + QLatin1String(column); }

// A table name as the statement writes it: bare when it is a plain name (jos_content always).
QString StatementTableName(const QString& table) {
  // isLetterOrNumber also accepts letters such as é, hence the extra limit to ASCII: jos_content
  // stays bare, while a name with a hyphen goes out quoted.
  for (const QChar c : table)
    if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('_')) return QuotedIdentifier(table);
  return table;
}

}  // namespace

// One loop fills both lists, so the nth placeholder always stands for the nth column. The
// backticks are needed because fulltext is a reserved word in MySQL.
QStringList InsertStatementLines(const QString& table) {
  QStringList columns;
  QStringList placeholders;
  for (const char* column : kColumns) {
    columns << QLatin1Char('`') + QLatin1String(column) + QLatin1Char('`');
    placeholders << Placeholder(column);
  }
  return {QStringLiteral("INSERT INTO ") + StatementTableName(table),
          QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
          QStringLiteral("VALUES"),
          QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')')};
}

QString InsertStatement(const QString& table) { return InsertStatementLines(table).join(QLatin1Char('\n')); }

// The double spaces are part of the stored text and count towards its length.
QString AttribsText() {
  return QStringLiteral(
      "show_title= link_titles= show_intro= show_section= link_section= show_category= link_category= "
      "show_vote= show_author= show_create_date=  show_modify_date=  show_pdf_icon= show_print_icon=  "
      "show_email_icon= language= keyref= readmore=");
}

QString MetadataText() { return QStringLiteral("robots= author="); }

// Kept as text because QDateTime has no valid value with month and day zero.
QString ZeroDateText() { return QStringLiteral("0000-00-00 00:00:00"); }

// The statement is built from site_, not from the parameter, which has been moved from by then;
// this relies on site_ being declared before statement_.
TJoomla15Target::TJoomla15Target(TJoomlaSite site, const QSqlDatabase& db)
    : site_(std::move(site)), db_(db), statement_(InsertStatement(site_.TableName("content"))), query_(db) {}

TTitleColumns TJoomla15Target::TitleColumns() { return ReadTitleColumns(db_, site_.TableName("content")); }

// State becomes 0 only for "0" with or without spaces around it; other text, even empty, gives 1.
// The article count is ignored, as no batch is planned here.
void TJoomla15Target::Prepare(const TImportFields& fields, std::size_t) {
  // The lookup boxes' values are checked here, at the first insert: a run that inserts nothing
  // needs none of them.
  shared_ = {
      {QStringLiteral(":title_alias"), EmptyText()},
      {QStringLiteral(":fulltext"), EmptyText()},
      {QStringLiteral(":state"), fields.State.trimmed() == QLatin1String("0") ? 0 : 1},
      {QStringLiteral(":sectionid"), LookupValue(fields.Sectionid, "section")},
      {QStringLiteral(":mask"), 0},
      {QStringLiteral(":catid"), LookupValue(fields.Catid, "category")},
      {QStringLiteral(":created_by"), LookupValue(fields.Createdby, "created by")},
      {QStringLiteral(":created_by_alias"), EmptyText()},
      {QStringLiteral(":modified"), ZeroDateText()},
      {QStringLiteral(":modified_by"), 0},
      {QStringLiteral(":checked_out"), 0},
      {QStringLiteral(":checked_out_time"), ZeroDateText()},
      {QStringLiteral(":publish_up"), ZeroDateText()},
      {QStringLiteral(":publish_down"), ZeroDateText()},
      {QStringLiteral(":images"), EmptyText()},
      {QStringLiteral(":urls"), EmptyText()},
      {QStringLiteral(":attribs"), AttribsText()},
      {QStringLiteral(":version"), 1},
      {QStringLiteral(":parentid"), 0},
      {QStringLiteral(":ordering"), 0},
      {QStringLiteral(":metakey"), EmptyText()},
      {QStringLiteral(":metadesc"), EmptyText()},
      {QStringLiteral(":access"), 0},
      {QStringLiteral(":hits"), 0},
      {QStringLiteral(":metadata"), MetadataText()},
  };
  // Covers the statement and the shared values only; title, alias, introtext and created are not
  // in it.
  sharedPacketSize_ = InsertPacketSize(statement_, shared_);
}

// The alias is stored as given, without looking for a free one. Bound values outlive a row, so
// fulltext is set in both branches: otherwise an article without a split would repeat the previous
// one's.
TInsertedArticle TJoomla15Target::Insert(const TConvertedArticle& article) {
  const auto failed = [this] {
    prepared_ = false;  // prepared again for the next article
    return EDatabaseError(ErrorMessage(query_.lastError()));
  };
  if (!prepared_) {
    if (!query_.prepare(statement_)) throw failed();
    prepared_ = true;
    // Binding follows prepare, so after a failure both are done again together.
    for (const auto& [name, value] : shared_) query_.bindValue(name, value);
  }
  // Only these change from row to row; the query keeps the shared values bound.
  query_.bindValue(QStringLiteral(":title"), article.Title);
  query_.bindValue(QStringLiteral(":alias"), article.Alias);
  query_.bindValue(QStringLiteral(":introtext"), article.IntroText);
  // Web HTML after a read-more split; empty otherwise, as the shared value is.
  if (!article.FullText.isEmpty()) query_.bindValue(QStringLiteral(":fulltext"), article.FullText);
  else query_.bindValue(QStringLiteral(":fulltext"), EmptyText());
  query_.bindValue(QStringLiteral(":created"), LocalNow());
  if (!query_.exec()) throw failed();
  return {query_.lastInsertId(), article.Alias};
}

bool TJoomla15Target::AliasExists(const QVariant& catid, const QString& alias) {
  QSqlQuery q(db_);
  if (!q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE `catid` = ? AND `alias` = ? LIMIT 1").arg(site_.Table("content"))))
    throw EDatabaseError(ErrorMessage(q.lastError()));
  q.addBindValue(catid);
  q.addBindValue(alias);
  if (!q.exec()) throw EDatabaseError(ErrorMessage(q.lastError()));
  // A row means the alias is taken; MySQL compares by the column's collation, which may ignore
  // case.
  return q.next();
}

}  // namespace pennaro
