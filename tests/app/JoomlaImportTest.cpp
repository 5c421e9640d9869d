// Sites of Joomla 3.10 and later, on the project's fixtures: finding the installs of a database,
// the rows an import writes per version, the asset tree after whole and broken runs, batches,
// alias numbering, state, 4-byte titles and the categories a site refuses.
#include "ImportTestSupport.h"
#include "JoomlaFixture.h"
#include "PictureCodecs.h"
#include "TestDatabase.h"

#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"
#include "app/ImportRun.h"
#include "app/JoomlaSite.h"
#include "app/Joomla3Target.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "platform/Graphics.h"
#include "platform/JPEGEncoder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

namespace pennaro::test {
namespace {

// Ties an import to a site database of its own. The importer writes through connection_, while the
// tests prepare and read the tables through database_, a separate session, so what they read back
// is what the importer has committed. The catalogue, document and temporary folder are the parts a
// run needs and are shared by all the runs of one test.
class JoomlaImport : public ScratchDatabaseTest {
 protected:
  void SetUp() override {
    ScratchDatabaseTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so without this test the code
    // below would go on with a server that may not be there.
    if (HasFatalFailure()) return;
    database_ = std::make_unique<JoomlaDatabase>(server());
    ASSERT_TRUE(database_->ready());
    catalogue_.CreateDataSet();
  }

  // Joins the importer to the database of database_. Import() calls it when there is no connection
  // yet; tests that need the handle earlier call it themselves, inside ASSERT_NO_FATAL_FAILURE
  // because the ASSERT here only leaves this function.
  void Connect() {
    connection_.SetServer(server().host + QLatin1Char(':') + QString::number(server().port));
    connection_.SetDatabase(database_->name());
    connection_.SetUserName(server().user);
    connection_.SetPassword(server().password);
    connection_.Connect();
    ASSERT_TRUE(connection_.Connected());
  }

  // A file of the catalogue, with the title and alias Open gives it.
  void AddArticle(const std::string& name, const std::string& text = "Some text.") {
    const std::string path = folder_.Write(name, text);
    // The catalogue takes folder and file name apart, and the folder keeps its final slash: for
    // "a/News.txt" it gets the path up to and including "a/", and then "News.txt".
    const std::size_t slash = path.rfind('/');
    catalogue_.AppendFoundFile(path.substr(0, slash + 1), path.substr(slash + 1));
  }

  // Runs the whole catalogue into the site with this prefix. The sites are searched for on each
  // call, so one added a moment ago is found, and a Site set in the options by the caller is
  // overwritten. An EImportError passes through to the test. Category 2 is the default and 44 ends
  // up in created_by.
  TImportResult Import(const QString& prefix, const QVariant& category = 2, const QString& state = QStringLiteral("1"),
                       TImportOptions options = {}, TImportEvents events = {}) {
    if (!connection_.Connected()) Connect();
    TImportFields fields{state, QVariant(), QStringLiteral("0"), category, QVariant(44)};
    fields.SectionApplies = false;
    options.Site = ChooseJoomlaSite(FindJoomlaSites(connection_.Handle()), prefix, database_->name());
    return TImportRun(connection_, doc_, temp_, options).Execute(catalogue_, fields, events);
  }

  // Dates are also fetched as text, because QDateTime cannot hold 0000-00-00 00:00:00 and a zero
  // date could then not be told from other unusable values. The rows come in order of id, so a
  // test can take the last one as the newest.
  std::vector<std::map<QString, QVariant>> Content(const QString& prefix) {
    return database_->Rows(QStringLiteral(
                               "SELECT *, CAST(`created` AS CHAR) AS created_text, CAST(`modified` AS CHAR) AS modified_text, "
                               "CAST(`publish_up` AS CHAR) AS publish_up_text, CAST(`publish_down` AS CHAR) AS publish_down_text, "
                               "CAST(`checked_out_time` AS CHAR) AS checked_out_time_text FROM `%1content` ORDER BY `id`")
                               .arg(prefix));
  }

  // pennaro-import's connection arguments for the Joomla database, then these.
  QStringList ToolArguments(const QStringList& more) const {
    return QStringList{U("--server"), server().host + QLatin1Char(':') + QString::number(server().port), U("--database"),
                       database_->name(), U("--user"), server().user} +
           more;
  }

  std::unique_ptr<JoomlaDatabase> database_;
  TDatabaseConnection connection_;
  ScratchFolder folder_;
  TArticleCatalogue catalogue_;
  // Has to stay above doc_, which is built from *style_: members are made in the order of
  // declaration and destroyed in the reverse order.
  std::unique_ptr<TDVStyle> style_ = CreateInitialStyleSheet();
  TDocView doc_{*style_};
  TImportTempDirectory temp_;
};

// Gives three different answers for a column that is absent, one that is NULL and one with a
// value, so a table of expected texts can ask for each of them. The column xreference, for
// example, is "" on the 3.x site and "<no column>" on the 4.x one.
QString Text(const std::map<QString, QVariant>& row, const char* column) {
  const auto it = row.find(QLatin1String(column));
  if (it == row.end()) return QStringLiteral("<no column>");
  return it->second.isValid() ? it->second.toString() : QStringLiteral("NULL");
}

TEST_F(JoomlaImport, FindsEveryInstallByItsTablesWhateverThePrefix) {
  database_->AddSite(TSiteKind::Joomla3, QStringLiteral("j3x_"), QStringLiteral("3.10.12"));
  database_->AddSite(TSiteKind::Joomla4, QStringLiteral("ab1cd_"), QStringLiteral("5.4.4"));
  database_->AddSite(TSiteKind::Joomla4, QStringLiteral("w_"));   // no version recorded: by structure
  database_->AddSite(TSiteKind::Joomla3, QStringLiteral("old_"));  // the same for 3.x
  // A 1.5 site, and decoys: a lone content table, a backup without its siblings, ucm_content.
  for (const char* table : {"sections", "categories", "users", "content"})
    database_->Exec(QStringLiteral("CREATE TABLE `jos_%1` LIKE `%2`.`jos_%1`").arg(QLatin1String(table), server().database));
  database_->Exec(QStringLiteral("CREATE TABLE `shop_content` (`id` int)"));
  database_->Exec(QStringLiteral("CREATE TABLE `bak_content` (`id` int)"));
  database_->Exec(QStringLiteral("CREATE TABLE `bak_assets` (`id` int)"));
  // This name also ends in _content, so a search by the ending alone would take ab1cd_ucm_ for one
  // more prefix.
  database_->Exec(QStringLiteral("CREATE TABLE `ab1cd_ucm_content` (`id` int)"));
  ASSERT_NO_FATAL_FAILURE(Connect());

  struct Expected {
    const char* prefix;
    TSiteKind kind;
    const char* description;
  };
  // In the order of the prefixes, which is the order the search has to return. The kind stands for
  // the table structure and not for the major version: the 5.4.4 site is of kind Joomla4, and only
  // its description tells the number.
  const Expected expected[] = {
      {"ab1cd_", TSiteKind::Joomla4, "Joomla 5.4.4 site, table prefix ab1cd_"},
      {"j3x_", TSiteKind::Joomla3, "Joomla 3.10.12 site, table prefix j3x_"},
      {"jos_", TSiteKind::Joomla15, "Joomla 1.0/1.5 site, table prefix jos_"},
      {"old_", TSiteKind::Joomla3, "Joomla 1.6 to 3.x site, table prefix old_"},
      {"w_", TSiteKind::Joomla4, "Joomla 4.0 or later site, table prefix w_"},
  };
  const std::vector<TJoomlaSite> sites = FindJoomlaSites(connection_.Handle());
  // Fatal, since the loop below uses the index of a found site for expected as well. A decoy taken
  // for a site would show up here.
  ASSERT_EQ(sites.size(), std::size(expected));
  for (std::size_t i = 0; i < sites.size(); ++i) {
    EXPECT_EQ(sites[i].Prefix, U(expected[i].prefix));
    EXPECT_EQ(sites[i].Kind, expected[i].kind) << expected[i].prefix;
    EXPECT_EQ(sites[i].Description(), U(expected[i].description));
  }

  // Several: a prefix chooses; without one, or with one that is no site, the message says which exist.
  EXPECT_EQ(ChooseJoomlaSite(sites, U("w_"), U("db")).Kind, TSiteKind::Joomla4);
  // Turns the outcome of a choice into text, so that a choice that wrongly succeeds gives "no
  // error" and fails the comparison instead of passing unnoticed.
  const auto message = [&](const std::optional<QString>& prefix) {
    try {
      ChooseJoomlaSite(sites, prefix, U("db"));
    } catch (const EImportError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message(std::nullopt), "The database \"db\" holds 5 Joomla sites (table prefixes ab1cd_, j3x_, jos_, old_, w_): choose one");
  EXPECT_EQ(message(U("shop_")), "The database \"db\" holds no Joomla site with the table prefix shop_ (it has: ab1cd_, j3x_, jos_, old_, w_)");
  EXPECT_NE(std::string(message(std::nullopt)).find("choose one"), std::string::npos);
  EXPECT_THROW(ChooseJoomlaSite({}, std::nullopt, U("db")), EImportError);
  // With a single site no prefix is needed. sites[2] is jos_, the third in prefix order.
  EXPECT_EQ(ChooseJoomlaSite({sites[2]}, std::nullopt, U("db")).Prefix, U("jos_"));
}

// The demo site of scripts/mariadb (scripts/run --joomla 5) is found as what it stands for.
TEST_F(JoomlaImport, DemoJoomla5DatabaseIsAJoomla5Site) {
  const char* name = std::getenv("PENNARO_DB_JOOMLA5_NAME");
  ASSERT_NE(name, nullptr) << "PENNARO_DB_JOOMLA5_NAME is not set: start the server with scripts/mariadb";
  // Sets up the connection by hand, because Connect() would open the empty database of this test
  // instead of the one named in the environment.
  connection_.SetServer(server().host + QLatin1Char(':') + QString::number(server().port));
  connection_.SetDatabase(QString::fromLocal8Bit(name));
  connection_.SetUserName(server().user);
  connection_.SetPassword(server().password);
  connection_.Connect();
  const std::vector<TJoomlaSite> sites = FindJoomlaSites(connection_.Handle());
  ASSERT_EQ(sites.size(), 1u);
  EXPECT_EQ(sites[0].Description(), U("Joomla 5.4 site, table prefix jos_"));
  EXPECT_EQ(sites[0].Kind, TSiteKind::Joomla4);
}

// What Joomla itself writes for a new article, column by column: 3.10 with zero dates and
// modified_by 0, 4.x+ with NULLs and modified_by the author.
TEST_F(JoomlaImport, RowsAreWhatJoomlaWritesPerVersion) {
  struct Case {
    TSiteKind kind;
    const char* prefix;
    const char* state;
    // Maps with const char* keys are ordered by address, not by text. That is enough here because
    // they are only walked from start to end; a lookup with a literal would not be dependable.
    std::map<const char*, const char*> columns;  // "<created>": the created time
  };
  // Each version is imported once published and once unpublished. An unpublished article has no
  // start of publication, which is a zero date in the 3.x table and NULL in the 4.x one. The four
  // sites have different prefixes and so live side by side in one database.
  const Case cases[] = {
      {TSiteKind::Joomla3, "j3_", "1",
       {{"state", "1"}, {"modified_by", "0"}, {"checked_out", "0"}, {"checked_out_time_text", "0000-00-00 00:00:00"},
        {"publish_up_text", "<created>"}, {"publish_down_text", "0000-00-00 00:00:00"}, {"xreference", ""},
        {"modified_text", "<created>"}}},
      {TSiteKind::Joomla3, "j3u_", "0",
       {{"state", "0"}, {"publish_up_text", "0000-00-00 00:00:00"}, {"publish_down_text", "0000-00-00 00:00:00"}}},
      {TSiteKind::Joomla4, "j4_", "1",
       {{"state", "1"}, {"modified_by", "44"}, {"checked_out", "NULL"}, {"checked_out_time_text", "NULL"},
        {"publish_up_text", "<created>"}, {"publish_down_text", "NULL"}, {"xreference", "<no column>"},
        {"modified_text", "<created>"}}},
      {TSiteKind::Joomla4, "j4u_", "0", {{"state", "0"}, {"publish_up_text", "NULL"}, {"publish_down_text", "NULL"}}},
  };
  // What every one of the four cases must hold, whatever the version or state; the columns that
  // differ are in the case itself.
  const std::map<const char*, const char*> every = {
      {"title", "Summer news"}, {"alias", "summer-news"}, {"fulltext", ""}, {"catid", "2"}, {"created_by", "44"},
      {"created_by_alias", ""}, {"images", "{}"}, {"urls", "{}"}, {"attribs", "{}"}, {"version", "1"},
      {"ordering", "0"}, {"metakey", ""}, {"metadesc", ""}, {"access", "1"}, {"hits", "0"}, {"metadata", "{}"},
      {"featured", "0"}, {"language", "*"}, {"note", ""}};
  AddArticle("Summer news.txt", "Sun and sea.");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    const QString prefix = U(c.prefix);
    database_->AddSite(c.kind, prefix);
    // The stored time has whole seconds, so the window is a second wider on both sides. Written as
    // year, month, day and time with leading zeros, the texts sort as the times do, and a plain
    // string comparison is enough.
    const QString before = QDateTime::currentDateTimeUtc().addSecs(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    TImportOptions classic;
    classic.WebHTML = false;  // compared with the classic writer's HTML
    const TImportResult result = Import(prefix, 2, U(c.state), classic);
    const QString after = QDateTime::currentDateTimeUtc().addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(result.Imported, 1u);
    const auto rows = Content(prefix);
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    const QString created = Text(row, "created_text");
    EXPECT_TRUE(before <= created && created <= after) << created.toStdString() << " is not UTC now";
    EXPECT_EQ(row.at(U("introtext")).toByteArray(), ExpectedTextHTML(folder_.Path() + "Summer news.txt"));
    for (const auto& [column, value] : every) EXPECT_EQ(Text(row, column), U(value)) << column;
    for (const auto& [column, value] : c.columns)
      EXPECT_EQ(Text(row, column), std::string(value) == "<created>" ? created : U(value)) << column;

    // Its asset, the last child of the category's, and the row points at it.
    const auto assets = database_->Rows(
        QStringLiteral("SELECT a.*, p.`name` AS parent_name, p.`rgt` AS parent_rgt, p.`level` AS parent_level FROM `%1assets` a "
                       "JOIN `%1assets` p ON p.`id` = a.`parent_id` WHERE a.`name` = 'com_content.article.%2'")
            .arg(prefix, Text(row, "id")));
    ASSERT_EQ(assets.size(), 1u);
    const auto& asset = assets[0];
    EXPECT_EQ(Text(row, "asset_id"), Text(asset, "id"));
    EXPECT_EQ(Text(asset, "parent_name"), U("com_content.category.2"));
    EXPECT_EQ(Text(asset, "title"), U("Summer news"));
    EXPECT_EQ(Text(asset, "rules"), U("{}"));
    // A new leaf takes two neighbouring values just before the parent's rgt. If the category was
    // (5,6), the article gets (6,7) and the category becomes (5,8): 6 + 1 is 7, and 7 + 1 is 8.
    EXPECT_EQ(asset.at(U("level")).toInt(), asset.at(U("parent_level")).toInt() + 1);
    EXPECT_EQ(asset.at(U("rgt")).toInt(), asset.at(U("lft")).toInt() + 1);
    EXPECT_EQ(asset.at(U("rgt")).toInt() + 1, asset.at(U("parent_rgt")).toInt()) << "the last child, no gap";
    EXPECT_EQ(AssetTreeProblems(*database_, prefix), std::vector<std::string>());

    // Only the 4.x structure is asked for workflow associations. An article without one would have
    // no stage, so there must be exactly one row for it, pointing at the article's id.
    if (c.kind == TSiteKind::Joomla4) {
      const auto associations = database_->Rows(QStringLiteral("SELECT * FROM `%1workflow_associations`").arg(prefix));
      ASSERT_EQ(associations.size(), 1u);
      EXPECT_EQ(Text(associations[0], "item_id"), Text(row, "id"));
      EXPECT_EQ(Text(associations[0], "stage_id"), U("1"));
      EXPECT_EQ(Text(associations[0], "extension"), U("com_content.article"));
    }
  }
}

// A site of 1.6 or later gets web HTML unless the run asks for classic; a read-more split fills
// fulltext.
TEST_F(JoomlaImport, LaterSitesGetWebHTMLByDefault) {
  AddArticle("Summer news.txt", "Sun and sea.\nWaves.");
  database_->AddSite(TSiteKind::Joomla4, U("w4_"));
  TImportOptions split;
  // The text has two lines, hence two paragraphs. With a split after one, the first stays in
  // introtext and the second goes to fulltext. WebHTML is left untouched, so the <p> markup also
  // shows what the default is.
  split.Web.ReadMore = TWebReadMore::Paragraphs;
  split.Web.ReadMoreParagraphs = 1;
  EXPECT_EQ(Import(U("w4_"), 2, U("1"), split).Imported, 1u);
  const auto rows = Content(U("w4_"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at(U("introtext")).toByteArray(), "<p>Sun and sea.</p>\n");
  EXPECT_EQ(Text(rows[0], "fulltext"), U("<p>Waves.</p>\n"));
}

// Builds the fields itself and starts the run directly, because Import() has no parameter for
// access or language. Category 8 and author 42 differ from that helper's values, so a value that
// did not come from these fields would be noticed.
TEST_F(JoomlaImport, AccessAndLanguageAreTheRunsChoice) {
  database_->AddSite(TSiteKind::Joomla4, U("s_"));
  AddArticle("Members only.txt");
  ASSERT_NO_FATAL_FAILURE(Connect());
  TImportFields fields{U("1"), QVariant(), U("0"), QVariant(8), QVariant(42)};
  fields.SectionApplies = false;
  fields.Access = 2;
  fields.Language = U("en-GB");
  TImportOptions options;
  options.Site = FindJoomlaSites(connection_.Handle()).front();
  TImportRun(connection_, doc_, temp_, options).Execute(catalogue_, fields);
  const auto rows = Content(U("s_"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Text(rows[0], "access"), U("2"));
  EXPECT_EQ(Text(rows[0], "language"), U("en-GB"));
  EXPECT_EQ(Text(rows[0], "catid"), U("8"));
  EXPECT_EQ(Text(rows[0], "created_by"), U("42"));
}

// The category's workflow: named in its params, inherited from its parent, else the default.
TEST_F(JoomlaImport, WorkflowStageIsTheCategorysWorkflowsDefault) {
  database_->AddSite(TSiteKind::Joomla4, U("wf_"));
  database_->Exec(U("INSERT INTO `wf_workflows` (`id`, `published`, `title`, `description`, `extension`, `default`, "
                    "`created`, `modified`) VALUES (2, 1, 'Review', '', 'com_content.article', 0, NOW(), NOW())"));
  // Stage 4 has the higher id and the later ordering but carries the default flag, so taking the
  // first stage of the workflow instead of the default one would give 3 and fail.
  database_->Exec(U("INSERT INTO `wf_workflow_stages` (`id`, `ordering`, `workflow_id`, `published`, `title`, "
                    "`description`, `default`) VALUES (3, 1, 2, 1, 'Draft', '', 0), (4, 2, 2, 1, 'In review', '', 1)"));
  database_->Exec(U("UPDATE `wf_categories` SET `params` = '{\"workflow_id\":\"2\"}' WHERE `id` = 8"));
  struct Case {
    int category;
    int stage;
  };
  const Case cases[] = {{2, 1}, {8, 4}, {9, 4}};  // 9 inherits from 8
  AddArticle("One.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    // Leaves only the association of the coming import, so that the query below, which reads the
    // first row it gets, cannot pick up one from the case before.
    database_->Exec(U("DELETE FROM `wf_workflow_associations`"));
    Import(U("wf_"), c.category);
    EXPECT_EQ(database_->Value(U("SELECT `stage_id` FROM `wf_workflow_associations`")).toInt(), c.stage);
  }
  EXPECT_EQ(AssetTreeProblems(*database_, U("wf_")), std::vector<std::string>());
}

// Batches of two over five articles: five assets side by side at the end of the category's
// children, every article with its association, the tree valid.
TEST_F(JoomlaImport, BatchesGiveConsecutiveSlotsAndAValidTree) {
  database_->AddSite(TSiteKind::Joomla4, U("b_"));
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) AddArticle(name);
  TImportOptions options;
  options.BatchSize = 2;
  const TImportResult result = Import(U("b_"), 9, U("1"), options);
  EXPECT_EQ(result.Imported, 5u);
  const auto assets = database_->Rows(U("SELECT `lft`, `rgt`, `parent_id` FROM `b_assets` WHERE `name` LIKE "
                                        "'com_content.article.%' ORDER BY `id`"));
  ASSERT_EQ(assets.size(), 5u);
  // The rows are in order of id, so this also checks that the articles lie in the tree in the
  // order they were inserted, across the borders between batches.
  for (std::size_t i = 1; i < assets.size(); ++i)
    EXPECT_EQ(assets[i].at(U("lft")).toInt(), assets[i - 1].at(U("rgt")).toInt() + 1);
  for (const auto& asset : assets) EXPECT_EQ(Text(asset, "parent_id"), U("5"));
  EXPECT_EQ(database_->Value(U("SELECT COUNT(*) FROM `b_workflow_associations`")).toInt(), 5);
  EXPECT_EQ(AssetTreeProblems(*database_, U("b_")), std::vector<std::string>());
  // The assets to the right moved once per batch, by the batch's width: still in order.
  EXPECT_EQ(database_->Value(U("SELECT `rgt` - `lft` FROM `b_assets` WHERE `name` = 'com_content'")).toInt(), 9 + 10);
}

// While a batch is open, Joomla's own save waits at its LOCK TABLES of the assets until the
// commit, and the site's pages read on (seeing the batch only once it is committed).
TEST_F(JoomlaImport, OpenBatchHoldsOffJoomlasTreeLockButNotReaders) {
  database_->AddSite(TSiteKind::Joomla4, U("lk_"));
  ASSERT_NO_FATAL_FAILURE(Connect());
  // The target is driven by hand instead of through TImportRun, so that the test can stand between
  // Insert and Commit with the batch still open.
  TJoomla3Target target(FindJoomlaSites(connection_.Handle()).front(), connection_.Handle(), 5);
  TImportFields fields{U("1"), QVariant(), U("0"), QVariant(2), QVariant(42)};
  fields.SectionApplies = false;
  target.Prepare(fields, 5);
  // article only points at this row, so it has to live until the target is done with it.
  const TArticleFile row{"/x/Locked.txt", U("Locked"), U("locked")};
  TConvertedArticle article;
  article.Row = &row;
  article.Title = row.NAME;
  article.Alias = row.ALIAS;
  article.IntroText = "<p>x</p>";
  target.Insert(article);

  // Set on the session that will ask for the lock, not on the importer's. The refused LOCK TABLES
  // then gives up after one second; the server's usual limit is so long that the test would appear
  // to hang.
  ASSERT_TRUE(database_->Exec(U("SET SESSION lock_wait_timeout = 1")));
  QSqlQuery lock(database_->db());
  // The open transaction has used the assets table and keeps its metadata lock until it ends,
  // which is what a LOCK TABLES ... WRITE from another session has to wait for.
  EXPECT_FALSE(lock.exec(U("LOCK TABLES `lk_assets` WRITE")));
  EXPECT_TRUE(lock.lastError().text().contains(U("Lock wait timeout"))) << lock.lastError().text().toStdString();
  // A plain read neither waits nor sees the row: InnoDB shows other sessions only what has been
  // committed.
  EXPECT_EQ(database_->Value(U("SELECT COUNT(*) FROM `lk_content`")).toInt(), 0);
  target.Commit();
  EXPECT_TRUE(lock.exec(U("LOCK TABLES `lk_assets` WRITE"))) << lock.lastError().text().toStdString();
  // Has to come before the next query: while a session holds LOCK TABLES it may only use the
  // tables it locked, and lk_content is not among them.
  EXPECT_TRUE(lock.exec(U("UNLOCK TABLES")));
  EXPECT_EQ(database_->Value(U("SELECT COUNT(*) FROM `lk_content` WHERE `asset_id` > 0")).toInt(), 1);
  EXPECT_EQ(AssetTreeProblems(*database_, U("lk_")), std::vector<std::string>());
}

// Renumbers the tree without gaps, children in lft order, as a rebuild of the site does.
void RebuildTree(JoomlaDatabase& database, const QString& prefix) {
  // Children are listed under their parent in the order of the old lft, because the query is
  // sorted by it. Roots are listed under 0.
  std::map<qlonglong, std::vector<qlonglong>> children;
  for (const auto& row : database.Rows(QStringLiteral("SELECT `id`, `parent_id` FROM `%1assets` ORDER BY `lft`").arg(prefix)))
    children[row.at(U("parent_id")).toLongLong()].push_back(row.at(U("id")).toLongLong());
  qlonglong next = 0;
  // A node takes its lft on the way in and its rgt after all its children. A root with one child
  // gives the root lft 0, the child (1,2) and the root rgt 3. The call children[id] adds an empty
  // list for a leaf, which is harmless during the walk because std::map keeps its other entries in
  // place.
  std::function<void(qlonglong)> number = [&](qlonglong id) {
    const qlonglong lft = next++;
    for (qlonglong child : children[id]) number(child);
    database.Exec(QStringLiteral("UPDATE `%1assets` SET `lft` = %2, `rgt` = %3 WHERE `id` = %4").arg(prefix).arg(lft).arg(next++).arg(id));
  };
  for (qlonglong root : children[0]) number(root);
}

// Between two batches the site changes: Joomla saves an article into the same category (the
// room reserved after this run's last article stays free and is used), or a rebuild closes
// the room (the next batch makes room again). Either way every article is the category's
// child and the tree stays valid.
TEST_F(JoomlaImport, RoomIsFoundAgainAfterTheSiteChangedBetweenBatches) {
  struct Case {
    const char* prefix;
    bool rebuild;
  };
  for (const Case& c : {Case{"ja_", false}, Case{"jr_", true}}) {
    const QString prefix = U(c.prefix);
    SCOPED_TRACE(c.prefix);
    database_->AddSite(TSiteKind::Joomla4, prefix);
    // Starts the list afresh, so the second site also gets six files and not the six of the first
    // one as well.
    catalogue_.CreateDataSet();
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"}) AddArticle(name);
    TImportOptions options;
    options.BatchSize = 2;
    TImportEvents events;
    // Before article 4 is converted: articles 1 to 3 are in, the second batch committed.
    events.OnArticle = [&](std::size_t done, std::size_t, const TArticleFile&) {
      // The callback comes before each article, but the site must change only once. Returning true
      // lets the run go on.
      if (done != 3) return true;
      if (c.rebuild) {
        RebuildTree(*database_, prefix);
      } else {
        // Asset 3 belongs to category 2. With its rgt at 10, each lft above 10 and each rgt from
        // 10 on moves up by 2. The category's own rgt must move as well, hence >= there, and it
        // becomes 12. The new article then fits in at (10,11) as the last child.
        const int rgt = database_->Value(QStringLiteral("SELECT `rgt` FROM `%1assets` WHERE `id` = 3").arg(prefix)).toInt();
        database_->Exec(QStringLiteral("UPDATE `%1assets` SET `lft` = `lft` + 2 WHERE `lft` > %2").arg(prefix).arg(rgt));
        database_->Exec(QStringLiteral("UPDATE `%1assets` SET `rgt` = `rgt` + 2 WHERE `rgt` >= %2").arg(prefix).arg(rgt));
        database_->Exec(QStringLiteral("INSERT INTO `%1assets` (`parent_id`, `lft`, `rgt`, `level`, `name`, `title`, `rules`) "
                                       "VALUES (3, %2, %3, 3, 'com_content.article.999', 'Saved in Joomla', '{}')")
                            .arg(prefix)
                            .arg(rgt)
                            .arg(rgt + 1));
      }
      return true;
    };
    const TImportResult result = Import(prefix, 2, U("1"), options, events);
    EXPECT_EQ(result.Imported, 6u);
    EXPECT_EQ(AssetTreeProblems(*database_, prefix), std::vector<std::string>());
    // The article saved by hand has a name of the same pattern and is counted too: six from the
    // run, and a seventh where no rebuild took place.
    EXPECT_EQ(database_->Value(QStringLiteral("SELECT COUNT(*) FROM `%1assets` WHERE `parent_id` = 3 AND `name` LIKE "
                                              "'com_content.article.%'")
                                   .arg(prefix))
                  .toInt(),
              c.rebuild ? 6 : 7);
    // The run's six side by side (after the rebuild the new room starts right after the
    // first two), Joomla's article after them, the last child as it was saved.
    const auto children = database_->Rows(
        QStringLiteral("SELECT `lft`, `rgt`, `name` FROM `%1assets` WHERE `parent_id` = 3 ORDER BY `lft`").arg(prefix));
    // Each child has to begin right after the one before it ends, which a valid tree alone does
    // not demand, since gaps are allowed there.
    for (std::size_t i = 1; i < children.size(); ++i)
      EXPECT_EQ(children[i].at(U("lft")).toInt(), children[i - 1].at(U("rgt")).toInt() + 1) << i;
    if (!c.rebuild) {
      EXPECT_EQ(Text(children.back(), "name"), U("com_content.article.999"));
    }
  }
}

// A failure in the middle: the failed article leaves no row, asset nor association (whether
// its row or its asset was refused), the others stay whole, the tree valid.
TEST_F(JoomlaImport, FailedArticleLeavesNothingAndTheTreeStaysValid) {
  struct Case {
    const char* table;
    const char* column;
    bool keepGoing;
    std::size_t rowsAfter;
  };
  // Of the files a, b, Broken and d, three are left when the run goes on. When it stops at Broken,
  // a and b are left: their batch of three was never filled, and yet they must be kept.
  const Case cases[] = {
      {"content", "title", true, 3},
      {"assets", "title", true, 3},
      {"content", "title", false, 2},
      {"assets", "title", false, 2},
  };
  for (const char* name : {"a.txt", "b.txt", "Broken.txt", "d.txt"}) AddArticle(name);
  int n = 0;
  for (const Case& c : cases) {
    const QString prefix = QStringLiteral("f%1_").arg(++n);
    SCOPED_TRACE(prefix.toStdString());
    database_->AddSite(TSiteKind::Joomla4, prefix);
    // The same trigger is put on either table, as both have a title column. On the content table
    // it refuses the article's row, on the assets table the entry in the tree, so both halves of
    // an insert get to fail.
    database_->Exec(QStringLiteral("CREATE TRIGGER `%1refuse` BEFORE INSERT ON `%1%2` FOR EACH ROW BEGIN IF NEW.`%3` = "
                                   "'Broken' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; END IF; END")
                        .arg(prefix, QLatin1String(c.table), QLatin1String(c.column)));
    TImportOptions options;
    options.KeepGoing = c.keepGoing;
    options.BatchSize = 3;
    std::vector<QString> failed;
    TImportEvents events;
    events.OnFailed = [&](const TArticleFile&, const QString& reason) { failed.push_back(reason); };
    if (c.keepGoing) {
      const TImportResult result = Import(prefix, 2, U("1"), options, events);
      EXPECT_EQ(result.Failed, 1u);
      ASSERT_EQ(failed.size(), 1u);
      EXPECT_TRUE(failed[0].contains(U("refused by the test"))) << failed[0].toStdString();
    } else {
      try {
        Import(prefix, 2, U("1"), options, events);
        // Reached only when Import() did not throw, which would mean that the failure was passed
        // over although KeepGoing is off.
        ADD_FAILURE() << "the run went on";
      } catch (const EImportError& e) {
        EXPECT_NE(std::string(e.what()).find("refused by the test"), std::string::npos) << e.what();
      }
    }
    const auto rows = Content(prefix);
    EXPECT_EQ(rows.size(), c.rowsAfter);
    for (const auto& row : rows) EXPECT_NE(Text(row, "title"), U("Broken"));
    // Three counts have to agree with the article rows: assets, associations, and the pairs in
    // which an article points at an asset that carries its own id in the name. An asset or
    // association left behind by the failed article would raise one of the first two.
    EXPECT_EQ(database_->Value(QStringLiteral("SELECT COUNT(*) FROM `%1assets` WHERE `name` LIKE 'com_content.article.%'").arg(prefix))
                  .toUInt(),
              c.rowsAfter);
    EXPECT_EQ(database_->Value(QStringLiteral("SELECT COUNT(*) FROM `%1workflow_associations`").arg(prefix)).toUInt(), c.rowsAfter);
    EXPECT_EQ(database_->Value(QStringLiteral("SELECT COUNT(*) FROM `%1content` c JOIN `%1assets` a ON a.`id` = c.`asset_id` "
                                              "AND a.`name` = CONCAT('com_content.article.', c.`id`)")
                                   .arg(prefix))
                  .toUInt(),
              c.rowsAfter);
    EXPECT_EQ(AssetTreeProblems(*database_, prefix), std::vector<std::string>());
    // The session is whole again: no lock held, autocommit back on.
    EXPECT_EQ(database_->Value(U("SELECT 1")).toInt(), 1);
    // Autocommit belongs to a session, so this is asked on the importer's connection and not
    // through database_.
    QSqlQuery autocommit(connection_.Handle());
    ASSERT_TRUE(autocommit.exec(U("SELECT @@autocommit")) && autocommit.next());
    EXPECT_EQ(autocommit.value(0).toInt(), 1);
  }
}

// A batch lost after its articles were reported imported: the connection killed while the
// batch's third insert sleeps in a trigger (the server rolls the open batch back), or the commit
// refused (the batch's associations fail). The rows left, the pictures left and the message agree.
TEST_F(JoomlaImport, LostBatchIsUncountedAndItsPicturesGo) {
  struct Case {
    const char* name;
    const char* trigger;  // %1 the prefix
    bool kill;            // the connection is killed while the insert of "G" sleeps
    bool stopAtG;         // the run is cancelled before G: the open batch goes to the final commit
  };
  // Looks up the article's title through item_id, so E's content row is accepted and the refusal
  // comes only when its association is written. By then E and F have already been reported as
  // imported.
  const char* refuseE =
      "BEFORE INSERT ON `%1workflow_associations` FOR EACH ROW BEGIN IF (SELECT `title` FROM `%1content` WHERE `id` = "
      "NEW.`item_id`) = 'E' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; END IF; END";
  const Case cases[] = {
      {"killed", "AFTER INSERT ON `%1content` FOR EACH ROW BEGIN IF NEW.`title` = 'G' THEN SET @s = SLEEP(30); END IF; END",
       true, false},
      {"commit refused when the batch is full", refuseE, false, false},
      {"final commit refused", refuseE, false, true},
  };
  // Each article carries one small picture, so the files in the picture folder show which articles
  // kept theirs.
  const std::string jpeg = EncodeJPEG(TBitmap(8, 6, 0x2040C0));
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
    AddArticle(std::string(name) + ".rtf",
               std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + name + " {\\pict\\jpegblip " +
                   pennaro::testing::HexOf(jpeg) + "}\\par}");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString prefix = QStringLiteral("l%1_").arg(++n);
    database_->AddSite(TSiteKind::Joomla4, prefix);
    const std::size_t rowsBefore = Content(prefix).size();
    ASSERT_TRUE(database_->Exec(QStringLiteral("CREATE TRIGGER `%1lose` ").arg(prefix) + QString::fromLatin1(c.trigger).arg(prefix)));
    // One folder per case, so that pictures from an earlier case are not counted.
    const std::filesystem::path pictures = std::filesystem::path(folder_.Path()) / ("site" + std::to_string(n));
    TImportOptions options;
    // Seven articles in batches of four: A to D are committed, and E, F and G belong to the batch
    // that is lost.
    options.BatchSize = 4;
    options.PicturesDir = pictures.string();
    options.PicturesURL = "images/";
    std::vector<std::string> reported;
    TImportEvents events;
    events.OnImported = [&](const TArticleFile& file, const QVariant&) { reported.push_back(file.FILENAME); };
    // Returning false cancels the run before G. A cancelled run still commits what it has, and
    // here that commit is refused, so the run has to end in an error all the same.
    if (c.stopAtG)
      events.OnArticle = [](std::size_t, std::size_t, const TArticleFile& file) { return file.NAME != U("G"); };
    std::thread killer;
    if (c.kill) {
      // On a connection of its own thread: Qt's connections stay in the thread that made them.
      killer = std::thread([this, name = database_->name()] {
        ScopedConnection admin;
        if (!admin.open(server(), QString())) return;
        // Looks up to 300 times with pauses of 50 ms, about 15 seconds in all, which is well
        // inside the 30 seconds the trigger sleeps.
        for (int i = 0; i < 300; ++i) {
          QSqlQuery q(admin.db());
          // "User sleep" is the state the server shows for a session in SLEEP(). Together with the
          // database name it picks out the importer's session, so other sessions on the server are
          // left alone.
          q.prepare(U("SELECT `ID` FROM `information_schema`.`PROCESSLIST` WHERE `DB` = ? AND `STATE` = 'User sleep'"));
          q.addBindValue(name);
          if (q.exec() && q.next()) {
            QSqlQuery(admin.db()).exec(QStringLiteral("KILL CONNECTION %1").arg(q.value(0).toLongLong()));
            return;
          }
          QThread::msleep(50);
        }
      });
    }
    std::string message;
    try {
      Import(prefix, 2, U("1"), options, events);
      ADD_FAILURE() << "the run ended well";
    } catch (const EImportError& e) {
      message = e.what();
    }
    // Must come before the checks: a failed ASSERT below returns from the test, and destroying a
    // thread that was not joined ends the whole program.
    if (killer.joinable()) killer.join();
    // The session may be dead by now. Import() opens a new one for the next case only if this one
    // no longer counts as connected.
    connection_.Disconnect();

    const std::string& dir = folder_.Path();
    EXPECT_NE(message.find("The open batch was rolled back: the 2 article files from \"" + dir + "E.rtf\" to \"" + dir +
                           "F.rtf\" are not in the site"),
              std::string::npos)
        << message;
    // Only the killed connection fails during G's own insert, so only there does the message speak
    // of a single article: four articles stayed in before it, A to D, and G itself is not in the
    // database.
    if (c.kill) {
      EXPECT_NE(message.find("(4 inserted before it)"), std::string::npos) << message;
      EXPECT_NE(message.find("it is not in the database"), std::string::npos) << message;
    }
    // The articles before the batch stay whole; the batch's did get reported, and the message takes them back.
    const auto rows = Content(prefix);
    ASSERT_EQ(rows.size(), rowsBefore + 4);
    EXPECT_EQ(Text(rows.back(), "title"), U("D"));
    // A to F were reported, two of them too early. G never was, because it was either cancelled or
    // lost before its report.
    EXPECT_EQ(reported.size(), 6u);
    EXPECT_EQ(AssetTreeProblems(*database_, prefix), std::vector<std::string>());
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(pictures)) left.insert(entry.path().filename().string());
    // The pictures of A to D. Those of the lost batch have to be gone, also the ones of E and F,
    // whose articles had been reported as imported.
    EXPECT_EQ(left, (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
  }
}

// "Save as copy" numbering: an alias taken in the category goes in as the next free one; the
// same alias in another category is no collision.
TEST_F(JoomlaImport, TakenAliasesGetTheNextFreeNumber) {
  // Only a number after the last hyphen is counted up, and as a number: 9 becomes 10. In 2024-news
  // the number stands in front, so the alias gets a fresh -2.
  EXPECT_EQ(NextAlias(U("news")), U("news-2"));
  EXPECT_EQ(NextAlias(U("news-2")), U("news-3"));
  EXPECT_EQ(NextAlias(U("news-9")), U("news-10"));
  EXPECT_EQ(NextAlias(U("2024-news")), U("2024-news-2"));

  database_->AddSite(TSiteKind::Joomla3, U("al_"));
  // These three rows get the ids 1 to 3 in the new table, which is why the query further down asks
  // for ids above 3.
  database_->Exec(U("INSERT INTO `al_content` (`title`, `alias`, `introtext`, `fulltext`, `catid`, `images`, `urls`, "
                    "`attribs`, `metakey`, `metadesc`, `metadata`, `language`) VALUES "
                    "('News', 'news', '', '', 2, '', '', '', '', '', '', '*'), "
                    "('News 2', 'news-2', '', '', 2, '', '', '', '', '', '', '*'), "
                    "('Other', 'other', '', '', 8, '', '', '', '', '', '', '*')"));
  // Two files of the same name in different folders have the same alias. The first finds news and
  // news-2 taken and becomes news-3; the second also has to see that one, stored by this very run,
  // and becomes news-4.
  AddArticle("a/News.txt");
  AddArticle("b/News.txt");
  AddArticle("Other.txt");
  std::vector<std::pair<QString, QString>> notes;
  TImportEvents events;
  events.OnAliasRenumbered = [&](const TArticleFile&, const QString& alias, const QString& stored) {
    notes.emplace_back(alias, stored);
  };
  const TImportResult result = Import(U("al_"), 2, U("1"), {}, events);
  EXPECT_EQ(result.AliasesRenumbered, 2u);
  const std::vector<std::pair<QString, QString>> expectedNotes = {{U("news"), U("news-3")}, {U("news"), U("news-4")}};
  EXPECT_EQ(notes, expectedNotes);
  const auto rows = database_->Rows(U("SELECT `alias` FROM `al_content` WHERE `id` > 3 ORDER BY `id`"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Text(rows[0], "alias"), U("news-3"));
  EXPECT_EQ(Text(rows[1], "alias"), U("news-4"));
  EXPECT_EQ(Text(rows[2], "alias"), U("other"));  // taken in category 8 only
}

// The character in the title takes four bytes in UTF-8, one more than MySQL's older utf8 columns
// can hold. On this site it must go unchanged into both the article and its asset, and no title
// may be counted as mended.
TEST_F(JoomlaImport, EmojiTitlesAreStoredAsTheyAre) {
  database_->AddSite(TSiteKind::Joomla4, U("e_"));
  AddArticle("Party \xf0\x9f\x8e\x89 time.txt");
  const TImportResult result = Import(U("e_"));
  EXPECT_EQ(result.TitlesMended, 0u);
  const auto rows = Content(U("e_"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Text(rows[0], "title"), U("Party \xf0\x9f\x8e\x89 time"));
  EXPECT_EQ(database_->Value(U("SELECT `title` FROM `e_assets` WHERE `name` LIKE 'com_content.article.%'")).toString(),
            U("Party \xf0\x9f\x8e\x89 time"));
}

// Categories the window would not list: of another component, trashed, or missing. Nothing is
// written, not even an asset shift.
TEST_F(JoomlaImport, CategoryTheSiteDoesNotOfferIsRefused) {
  database_->AddSite(TSiteKind::Joomla4, U("c_"));
  AddArticle("a.txt");
  struct Case {
    int category;
    const char* message;
  };
  const Case cases[] = {
      {10, "The category 10 is not a category of articles: it belongs to com_banners"},
      {11, "The category 11 is in the trash"},
      {99, "The category 99 does not exist on this site"},
      {1, "The category 1 is not a category of articles: it belongs to system"},
  };
  // The whole tree as one text, the lft and rgt of each asset in order of id. Room made for an
  // article that was then refused would change it, even though the tree would still be valid.
  const QString treeBefore = database_->Value(U("SELECT GROUP_CONCAT(`lft`, ',', `rgt` ORDER BY `id`) FROM `c_assets`")).toString();
  for (const Case& c : cases) {
    try {
      Import(U("c_"), c.category);
      ADD_FAILURE() << "imported into " << c.category;
    } catch (const EImportError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(database_->Value(U("SELECT COUNT(*) FROM `c_content`")).toInt(), 0);
  EXPECT_EQ(database_->Value(U("SELECT GROUP_CONCAT(`lft`, ',', `rgt` ORDER BY `id`) FROM `c_assets`")).toString(), treeBefore);
}

// The lists of the settings: content categories as a tree in lft order, users who can log in.
TEST_F(JoomlaImport, LookupListsAreTheCategoryTreeAndUnblockedUsers) {
  database_->AddSite(TSiteKind::Joomla3, U("l_"));
  ASSERT_NO_FATAL_FAILURE(Connect());
  const TJoomlaSite site = FindJoomlaSites(connection_.Handle()).front();
  database_->Exec(U("UPDATE `l_categories` SET `published` = 0 WHERE `id` = 9"));  // unpublished is still offered
  QStringList categories, users;
  for (const auto& row : database_->Rows(site.CategoriesStatement())) categories << Text(row, "id") + U(" ") + Text(row, "title");
  for (const auto& row : database_->Rows(site.UsersStatement())) users << Text(row, "id") + U(" ") + Text(row, "name");
  // The title of category 9 carries a dash because it lies one level deeper, below 8. The
  // categories 10 and 11 are left out, one being of another component and the other in the trash.
  EXPECT_EQ(categories, QStringList({U("2 Uncategorised"), U("8 News"), U("9 - Local")}));
  EXPECT_EQ(users, QStringList({U("42 Super User"), U("44 Editor")}));
  // Asks whether an id is among the rows of the same statement that fills the list, so what can be
  // chosen and what is accepted cannot drift apart. User 43 is blocked and therefore not offered.
  EXPECT_TRUE(LookupOffers(connection_.Handle(), site.CategoriesStatement(), 9));
  EXPECT_FALSE(LookupOffers(connection_.Handle(), site.CategoriesStatement(), 10));
  EXPECT_FALSE(LookupOffers(connection_.Handle(), site.UsersStatement(), 43));
}

// pennaro-import on 1.6+ sites: --prefix among several, no --section, the category and author
// checked as the window lists them, --state, --access and --language, alias notes on stderr.
TEST_F(JoomlaImport, ImportToolChoosesTheSiteAndChecksItsOptions) {
  database_->AddSite(TSiteKind::Joomla3, U("a_"), U("3.10.12"));
  database_->AddSite(TSiteKind::Joomla4, U("b_"), U("5.4.4"));
  // Takes the alias news in category 2 of the second site. The import into category 8 must not be
  // troubled by it, while the last one into category 2 must be.
  database_->Exec(U("INSERT INTO `b_content` (`title`, `alias`, `introtext`, `fulltext`, `catid`, `created`, `modified`, "
                    "`images`, `urls`, `attribs`, `metadesc`, `metadata`, `language`) VALUES "
                    "('Taken', 'news', '', '', 2, NOW(), NOW(), '', '', '', '', '', '*')"));
  const QString dir = QString::fromStdString(folder_.Path());
  folder_.Write("News.txt", "Hello");
  struct Case {
    const char* what;
    QStringList arguments;
    int exitCode;
    const char* err;  // a part of stderr
  };
  // The last two cases turn to the 1.5 site of the scratch database, where the rules are the other
  // way round: a section is required and an access level is refused.
  const Case cases[] = {
      {"several sites, no prefix", ToolArguments({U("--category"), U("2"), U("--author"), U("44"), dir}), 1,
       "holds 2 Joomla sites (table prefixes a_, b_): choose one"},
      {"no such prefix", ToolArguments({U("--prefix"), U("c_"), U("--category"), U("2"), U("--author"), U("44"), dir}), 1,
       "no Joomla site with the table prefix c_"},
      {"a section", ToolArguments({U("--prefix"), U("b_"), U("--section"), U("1"), U("--category"), U("2"), U("--author"), U("44"), dir}),
       1, "--section: the Joomla 5.4.4 site, table prefix b_ has no sections"},
      {"a banners category", ToolArguments({U("--prefix"), U("b_"), U("--category"), U("10"), U("--author"), U("44"), dir}), 1,
       "--category 10: b_categories has no row with this id (content categories that are not trashed)"},
      {"a trashed category", ToolArguments({U("--prefix"), U("a_"), U("--category"), U("11"), U("--author"), U("44"), dir}), 1,
       "--category 11: a_categories has no row"},
      {"a blocked author", ToolArguments({U("--prefix"), U("b_"), U("--category"), U("2"), U("--author"), U("43"), dir}), 1,
       "--author 43: b_users has no row with this id (users who are not blocked)"},
      {"state 2", ToolArguments({U("--prefix"), U("b_"), U("--category"), U("2"), U("--author"), U("44"), U("--state"), U("2"), dir}), 1,
       "--state must be 0 or 1, not '2'"},
      {"a bad language", ToolArguments({U("--prefix"), U("b_"), U("--category"), U("2"), U("--author"), U("44"), U("--language"), U("english"), dir}),
       1, "--language must be a language tag"},
      {"access 0", ToolArguments({U("--prefix"), U("b_"), U("--category"), U("2"), U("--author"), U("44"), U("--access"), U("0"), dir}), 1,
       "--access must be the id of a view level"},
      {"a view level the site lacks", ToolArguments({U("--prefix"), U("b_"), U("--category"), U("2"), U("--author"), U("44"), U("--access"), U("4"), dir}),
       1, "--access 4: b_viewlevels has no view level with this id"},
      {"a language the site lacks", ToolArguments({U("--prefix"), U("a_"), U("--category"), U("2"), U("--author"), U("44"), U("--language"), U("fr-FR"), dir}),
       1, "--language fr-FR: a_languages has no published content language with this tag"},
      {"an unpublished language", ToolArguments({U("--prefix"), U("b_"), U("--category"), U("2"), U("--author"), U("44"), U("--language"), U("de-DE"), dir}),
       1, "--language de-DE: b_languages has no published content language"},
      {"1.5 takes no access", ImportToolArguments() << U("--access") << U("2") << dir, 1,
       "--access applies to Joomla 1.6 and later; this is a Joomla 1.0/1.5 site, table prefix jos_"},
      {"1.5 needs its section", QStringList{U("--server"), server().host + QLatin1Char(':') + QString::number(server().port),
                                            U("--database"), Scratch(), U("--user"), server().user, U("--category"), U("1"),
                                            U("--author"), U("62"), dir},
       1, "missing --section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolResult r = RunImportTool(c.arguments, server().password);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
  }
  // None of the refused calls may have written a thing: the first site is still empty, and the
  // second holds only the row put in above.
  EXPECT_EQ(database_->Value(U("SELECT COUNT(*) FROM `a_content`")).toInt(), 0);
  EXPECT_EQ(database_->Value(U("SELECT COUNT(*) FROM `b_content`")).toInt(), 1);

  const ToolResult r = RunImportTool(ToolArguments({U("--prefix"), U("b_"), U("--category"), U("8"), U("--author"), U("42"),
                                                    U("--state"), U("0"), U("--access"), U("2"), U("--language"), U("en-GB"), dir}),
                                     server().password);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.endsWith("Articles imported\n")) << r.out.toStdString();
  auto rows = database_->Rows(U("SELECT * FROM `b_content` WHERE `catid` = 8"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Text(rows[0], "state"), U("0"));
  EXPECT_EQ(Text(rows[0], "access"), U("2"));
  EXPECT_EQ(Text(rows[0], "language"), U("en-GB"));
  EXPECT_EQ(Text(rows[0], "alias"), U("news"));  // taken in category 2 only
  // With the alias free in category 8 there is nothing to note, so stderr stays empty on a
  // successful run.
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

  // In category 2 the alias is taken: the note names the file and both aliases.
  const ToolResult taken = RunImportTool(
      ToolArguments({U("--prefix"), U("b_"), U("--category"), U("2"), U("--author"), U("42"), dir}), server().password);
  ASSERT_EQ(taken.exitCode, 0) << taken.err.toStdString();
  EXPECT_TRUE(taken.err.contains(QByteArray("News.txt: the alias \"news\" is taken in the category; stored as \"news-2\"")))
      << taken.err.toStdString();
  // The highest id is the row just imported; the older one in this category still has the alias
  // news.
  EXPECT_EQ(database_->Value(U("SELECT `alias` FROM `b_content` WHERE `catid` = 2 ORDER BY `id` DESC LIMIT 1")).toString(),
            U("news-2"));
  // The tool has by now run twice with success on this site, each time as a new run that had to
  // find its place in the tree the last one left.
  EXPECT_EQ(AssetTreeProblems(*database_, U("b_")), std::vector<std::string>());
}

}  // namespace
}  // namespace pennaro::test
