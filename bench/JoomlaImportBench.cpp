// The import into a Joomla 4.x-style site (db/joomla4-schema.sql) in the throwaway MariaDB of
// scripts/mariadb: 10,000 small plain-text articles into an empty site and into a site that
// already holds 20,000 articles whose assets lie to the right of the target category's (each
// shift of the asset tree moves all of them), in batches and with one commit per article (on
// 1,000 of them); and the same articles into a Joomla 1.5 site for comparison. Reports
// articles per second.
#include "BenchDatabase.h"

#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"
#include "app/ImportRun.h"
#include "app/JoomlaSite.h"
#include "document/DVStyle.h"
#include "document/DocView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace pennaro;
using namespace pennaro::bench;

constexpr int kArticles = 10000;
constexpr int kExisting = 20000;

QString gScratch;       // the benchmark's own database
std::string gArticles;  // the folder of the articles

// The project's fixture with the prefix jos_, statement by statement (no ';' inside its strings).
void LoadFixture(const char* name) {
  QFile file(QStringLiteral(PENNARO_SOURCE_DIR "/db/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("cannot read the fixture ") + name);
  QStringList lines;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
    if (!line.trimmed().startsWith(QLatin1String("--"))) lines << line;
  for (const QString& statement : lines.join(QLatin1Char('\n')).replace(QLatin1String("#__"), QLatin1String("jos_")).split(QLatin1Char(';')))
    if (!statement.trimmed().isEmpty()) Exec(statement);
}

enum class TSite { Joomla4Empty, Joomla4Full, Joomla15 };

// A fresh database holding the site: for Joomla4Full, 20,000 articles in category 8 whose
// assets sit right of category 2's, so that making room under category 2 moves every one.
void MakeSite(TSite site) {
  Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(gScratch));
  Exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(gScratch));
  Exec(QStringLiteral("USE `%1`").arg(gScratch));
  if (site == TSite::Joomla15) {
    for (const char* table : {"jos_sections", "jos_categories", "jos_users", "jos_content"}) {
      Exec(QStringLiteral("CREATE TABLE `%1` LIKE `%2`.`%1`").arg(QLatin1String(table), Server().Database));
      Exec(QStringLiteral("INSERT INTO `%1` SELECT * FROM `%2`.`%1`").arg(QLatin1String(table), Server().Database));
    }
    return;
  }
  LoadFixture("joomla4-schema.sql");
  LoadFixture("joomla-site-data.sql");
  if (site != TSite::Joomla4Full) return;
  // News (asset 4, lft 4, rgt 7) takes the old articles after its child Local (5, 6).
  const int width = 2 * kExisting;
  Exec(QStringLiteral("UPDATE `jos_assets` SET `lft` = `lft` + %1 WHERE `lft` > 7").arg(width));
  Exec(QStringLiteral("UPDATE `jos_assets` SET `rgt` = `rgt` + %1 WHERE `rgt` >= 7").arg(width));
  Exec(QStringLiteral("INSERT INTO `jos_assets` (`id`, `parent_id`, `lft`, `rgt`, `level`, `name`, `title`, `rules`) "
                      "SELECT 100 + seq, 4, 5 + 2 * seq, 6 + 2 * seq, 3, CONCAT('com_content.article.', seq), "
                      "CONCAT('Old article ', seq), '{}' FROM seq_1_to_%1")
           .arg(kExisting));
  Exec(QStringLiteral("INSERT INTO `jos_content` (`id`, `asset_id`, `title`, `alias`, `introtext`, `fulltext`, `state`, "
                      "`catid`, `created`, `created_by`, `modified`, `modified_by`, `images`, `urls`, `attribs`, "
                      "`metadesc`, `metadata`, `access`, `language`) SELECT seq, 100 + seq, CONCAT('Old article ', seq), "
                      "CONCAT('old-article-', seq), '<p>An older article.</p>', '', 1, 8, NOW(), 42, NOW(), 42, '{}', "
                      "'{}', '{}', '', '{}', 1, '*' FROM seq_1_to_%1")
           .arg(kExisting));
  Exec(QStringLiteral("INSERT INTO `jos_workflow_associations` (`item_id`, `stage_id`, `extension`) "
                      "SELECT seq, 1, 'com_content.article' FROM seq_1_to_%1")
           .arg(kExisting));
}

void WriteArticles() {
  std::string pattern = (fs::temp_directory_path() / "pennaro-joomla-bench-XXXXXX").native();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  gArticles = pattern + "/";
  for (int i = 0; i < kArticles; ++i) {
    std::ofstream out(gArticles + "Article " + std::to_string(i) + ".txt", std::ios::binary);
    out << "Article " << i << " \x96 caf\xe9 news\r\n\r\n";
    for (int p = 0; p < 4; ++p)
      out << "Paragraph " << p << "\tof a short article: the quick brown fox jumps over the lazy dog, "
          << "\x93quoted\x94 and r\xe9sum\xe9 text that goes on for a line.\r\n";
  }
}

// batchSize 0: the target's default; 1: one commit per article. articles: the first so many.
void BM_JoomlaImport(benchmark::State& state, TSite site, std::size_t batchSize, std::size_t articles) {
  TArticleCatalogue all, catalogue;
  CatalogueDirectory(gArticles, all, [](const std::string& m) { throw std::runtime_error(m); });
  for (std::size_t i = 0; i < articles && i < all.RecordCount(); ++i)
    catalogue.Append(all.Rows()[i].FILENAME, all.Rows()[i].NAME, all.Rows()[i].ALIAS);
  const std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView doc(*style);
  TImportTempDirectory temp;
  TImportFields fields{QStringLiteral("1"), QVariant(1), QStringLiteral("0"), QVariant(2), QVariant(42)};
  if (site == TSite::Joomla15) fields.Createdby = 62;
  fields.SectionApplies = site == TSite::Joomla15;
  TImportOptions options;
  options.BatchSize = batchSize;
  options.WebHTML = false;  // the same HTML for every site

  for (auto _ : state) {
    state.PauseTiming();
    MakeSite(site);
    TDatabaseConnection connection;
    connection.SetServer(Server().Host + QLatin1Char(':') + QString::number(Server().Port));
    connection.SetDatabase(gScratch);
    connection.SetUserName(Server().User);
    connection.SetPassword(Server().Password);
    connection.Connect();
    state.ResumeTiming();
    const TImportResult result = TImportRun(connection, doc, temp, options).Execute(catalogue, fields, TImportEvents{});
    if (result.Imported != catalogue.RecordCount()) state.SkipWithError("not every article went in");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(catalogue.RecordCount()));
}
BENCHMARK_CAPTURE(BM_JoomlaImport, joomla4_empty, TSite::Joomla4Empty, 0, kArticles)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_JoomlaImport, joomla4_holding_20000, TSite::Joomla4Full, 0, kArticles)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
// A log flush per commit: the first 1,000 articles are enough for its rate.
BENCHMARK_CAPTURE(BM_JoomlaImport, joomla4_empty_commit_per_article, TSite::Joomla4Empty, 1, 1000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_JoomlaImport, joomla15, TSite::Joomla15, 0, kArticles)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  if (!ReadServerOrExplain("pennaro_joomla_import_bench")) return 2;
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  int rc = 0;
  try {
    gScratch = QStringLiteral("pennaro_joomla_bench_%1").arg(QCoreApplication::applicationPid());
    WriteArticles();
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::cerr << "pennaro_joomla_import_bench: " << e.what() << '\n';
    rc = 1;
  }
  try {
    Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(gScratch));
  } catch (const std::exception& e) {
    std::cerr << "pennaro_joomla_import_bench: " << e.what() << '\n';
    rc = 1;
  }
  if (!gArticles.empty()) fs::remove_all(gArticles);
  QSqlDatabase::removeDatabase(AdminConnectionName());
  benchmark::Shutdown();
  return rc;
}
