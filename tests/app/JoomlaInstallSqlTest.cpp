// The import against Joomla's own installation SQL of every version in ../shared/joomla (3.10,
// 4.4, 5.4, 6.1), as the installer loads it: the site is found, the articles go in whole and
// are what the backend list and the frontend show. Skipped when that folder is absent.
#include "ImportTestSupport.h"
#include "JoomlaFixture.h"
#include "TestDatabase.h"

#include "app/ArticleCatalogue.h"
#include "app/ImportRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace pennaro::test {
namespace {

// Runs the importer end to end against each version folder in turn. A new database is filled from
// that version's SQL files, the application's own connection looks for the site in it, and two
// text files are catalogued and imported. Direct SQL through the test database then judges the
// stored rows, so the importer's own counts are not the only evidence. The user row has to exist
// before the import, because the articles name it as their author.
class JoomlaInstallSql : public DatabaseTest {};

TEST_F(JoomlaInstallSql, ImportIntoEveryVersionsOwnSchema) {
  const fs::path facts = PENNARO_JOOMLA_FACTS_DIR;
  std::error_code ec;
  if (!fs::is_directory(facts, ec)) GTEST_SKIP() << "no Joomla installation SQL: " << facts << " is absent";
  std::vector<fs::path> versions;
  // With a start position of 0, rfind can match only at the first character, so a folder called
  // "j54" is taken and "notes" is not. If the folder cannot be opened, the iterator starts at its
  // end, the list stays empty and the test skips below.
  for (const fs::directory_entry& e : fs::directory_iterator(facts, ec))
    if (e.is_directory() && e.path().filename().string().rfind('j', 0) == 0) versions.push_back(e.path());
  // Directory iteration has no defined order; sorting makes the versions run in the same order
  // everywhere.
  std::sort(versions.begin(), versions.end());
  if (versions.empty()) GTEST_SKIP() << "no version folders in " << facts;

  for (const fs::path& version : versions) {
    SCOPED_TRACE(version.filename().string());
    JoomlaDatabase database(server());
    ASSERT_TRUE(database.ready());
    const QString prefix = U("q7w2e_");
    bool loaded = false;
    // Files a version does not have are passed over, since the set differs between versions, but
    // at least one must load.
    for (const char* file : {"joomla.sql", "base.sql", "supports.sql", "extensions.sql"}) {
      if (!fs::exists(version / file)) continue;
      database.LoadFile((version / file).string(), prefix);
      loaded = true;
    }
    ASSERT_TRUE(loaded);
    // A failure recorded inside a helper does not stop its caller, so it is checked here.
    // HasFailure covers the whole test so far: a failed expectation for one version also ends the
    // run when the next version gets here.
    if (::testing::Test::HasFailure()) return;
    // The installer makes the first user; articles need an author.
    ASSERT_TRUE(database.Exec(U("INSERT INTO `q7w2e_users` (`id`, `name`, `username`, `email`, `password`, `registerDate`, "
                                "`params`) VALUES (77, 'Site Admin', 'admin', 'a@example.com', '', NOW(), '')")));
    // The presence of base.sql tells the newer layout from the older one. It decides the expected
    // site kind, the empty end date and whether workflow tables are queried.
    const bool workflows = fs::exists(version / "base.sql");

    TDatabaseConnection connection;
    connection.SetServer(server().host + QLatin1Char(':') + QString::number(server().port));
    connection.SetDatabase(database.name());
    connection.SetUserName(server().user);
    connection.SetPassword(server().password);
    connection.Connect();
    const std::vector<TJoomlaSite> sites = FindJoomlaSites(connection.Handle());
    // This has to be an ASSERT, because sites[0] is read next.
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].Prefix, prefix);
    EXPECT_EQ(sites[0].Kind, workflows ? TSiteKind::Joomla4 : TSiteKind::Joomla3);

    ScratchFolder folder;
    TArticleCatalogue catalogue;
    catalogue.CreateDataSet();
    // The second name holds a character that takes four bytes in UTF-8, which must reach the title
    // unchanged.
    for (const char* name : {"First day.txt", "Second \xf0\x9f\x8c\x8a day.txt"}) {
      folder.Write(name, "Text of the day.");
      catalogue.AppendFoundFile(folder.Path(), name);
    }
    const std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
    TDocView doc(*style);
    TImportTempDirectory temp;
    // The 2 is the category whose asset is looked up below, and 77 is the user inserted above.
    TImportFields fields{U("1"), QVariant(), U("0"), QVariant(2), QVariant(77)};
    fields.SectionApplies = false;
    const TImportResult result = TImportRun(connection, doc, temp).Execute(catalogue, fields);
    EXPECT_EQ(result.Imported, 2u);
    EXPECT_EQ(result.TitlesMended, 0u);

    // What a guest sees on the frontend: published, public, in its window of time, in a
    // published category.
    const QString frontend = QStringLiteral(
        "SELECT COUNT(*) FROM `q7w2e_content` a JOIN `q7w2e_categories` c ON c.`id` = a.`catid` WHERE a.`state` = 1 "
        "AND a.`access` IN (1, 5) AND c.`access` IN (1, 5) AND c.`published` = 1 "
        "AND (a.`publish_up` IS NULL OR a.`publish_up` <= UTC_TIMESTAMP()) AND (a.`publish_down` IS NULL OR "
        "a.`publish_down` >= UTC_TIMESTAMP() OR %1)")
        .arg(workflows ? U("FALSE") : U("a.`publish_down` = '0000-00-00 00:00:00'"));
    // An older schema marks "no end date" with a zero date, which is neither NULL nor in the
    // future, so it needs its own condition; for newer ones that condition is FALSE.
    EXPECT_EQ(database.Value(frontend).toInt(), 2);
    if (workflows) {
      // The backend list joins the association, its stage and its workflow.
      EXPECT_EQ(database.Value(U("SELECT COUNT(*) FROM `q7w2e_content` a JOIN `q7w2e_workflow_associations` wa ON "
                                 "wa.`item_id` = a.`id` AND wa.`extension` = 'com_content.article' JOIN "
                                 "`q7w2e_workflow_stages` ws ON ws.`id` = wa.`stage_id` JOIN `q7w2e_workflows` w ON "
                                 "w.`id` = ws.`workflow_id`"))
                    .toInt(),
                2);
    }
    // Inner joins drop an article whose asset is missing, misnamed or under another parent, so the
    // count would fall below 2.
    EXPECT_EQ(database.Value(U("SELECT COUNT(*) FROM `q7w2e_content` a JOIN `q7w2e_assets` s ON s.`id` = a.`asset_id` "
                               "AND s.`name` = CONCAT('com_content.article.', a.`id`) JOIN `q7w2e_assets` p ON "
                               "p.`id` = s.`parent_id` AND p.`name` = 'com_content.category.2'"))
                  .toInt(),
              2);
    EXPECT_EQ(database.Value(U("SELECT COUNT(*) FROM `q7w2e_content` WHERE `title` = 'Second \xf0\x9f\x8c\x8a day'")).toInt(), 1);
    // Comparing with an empty vector makes a failure print the problems found.
    EXPECT_EQ(AssetTreeProblems(database, prefix), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace pennaro::test
