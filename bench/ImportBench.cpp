// The import run over 1000 small plain-text articles and 1000 small RTF articles into the
// throwaway MariaDB of scripts/mariadb (PENNARO_DB_* in the environment). Reports articles per
// second and the share of the run's wall time the calling thread spends outside the database
// calls (waiting for the converter thread, binding, events), which should stay small: the insert
// round trip is the real cost, and the conversion runs beside it on the converter thread.
#include "BenchDatabase.h"

#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"
#include "app/ImportRun.h"
#include "document/DVStyle.h"
#include "document/DocView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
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

constexpr int kArticles = 1000;

QString gScratch;  // the benchmark's own database, a copy of the schema

enum class TKind { Text, RTF };

std::string MakeDirectory() {
  std::string pattern = (fs::temp_directory_path() / "pennaro-import-bench-XXXXXX").native();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern + "/";
}

// Small articles of a few paragraphs, with tabs and Windows-1252 letters.
void WriteTextArticle(std::ofstream& out, int i) {
  out << "Article " << i << " \x96 caf\xe9 news\r\n\r\n";
  for (int p = 0; p < 4; ++p)
    out << "Paragraph " << p << "\tof a short article: the quick brown fox jumps over the lazy dog, "
        << "\x93quoted\x94 and r\xe9sum\xe9 text that goes on for a line.\r\n";
}

// The same text as a word processor would save it: font and colour tables, a few styles.
void WriteRTFArticle(std::ofstream& out, int i) {
  out << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}}"
         "{\\colortbl ;\\red192\\green0\\blue0;}\\viewkind4\\uc1\\pard\\f0\\fs28\\b Article "
      << i << " \\'96 caf\\'e9 news\\b0\\par\\fs20\\par\n";
  for (int p = 0; p < 4; ++p)
    out << "\\pard\\qj\\f1 Paragraph " << p << "\\tab of a {\\i short} article: the quick {\\cf1 brown} fox jumps over "
        << "the lazy dog, \\ldblquote quoted\\rdblquote  and r\\'e9sum\\'e9 text that goes on for a line.\\par\n";
  out << "}\n";
}

std::string WriteArticles(TKind kind) {
  const std::string dir = MakeDirectory();
  for (int i = 0; i < kArticles; ++i) {
    std::ofstream out(dir + "Article " + std::to_string(i) + (kind == TKind::Text ? ".txt" : ".rtf"), std::ios::binary);
    if (kind == TKind::Text)
      WriteTextArticle(out, i);
    else
      WriteRTFArticle(out, i);
  }
  return dir;
}

void BM_ImportRun(benchmark::State& state, TKind kind) {
  TDatabaseConnection connection;
  connection.SetServer(Server().Host + QLatin1Char(':') + QString::number(Server().Port));
  connection.SetDatabase(gScratch);
  connection.SetUserName(Server().User);
  connection.SetPassword(Server().Password);
  connection.Connect();

  const std::string dir = WriteArticles(kind);
  TArticleCatalogue catalogue;
  CatalogueDirectory(dir, catalogue, [](const std::string& m) { throw std::runtime_error(m); });
  const std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView doc(*style);
  TImportTempDirectory temp;
  const TImportFields fields{QStringLiteral("1"), QVariant(1), QStringLiteral("0"), QVariant(1), QVariant(62)};

  TImportTimings timings;
  for (auto _ : state) {
    TImportRun(connection, doc, temp).Execute(catalogue, fields, TImportEvents{}, &timings);
    state.PauseTiming();
    Exec(QStringLiteral("TRUNCATE TABLE `%1`.`jos_content`").arg(gScratch));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(catalogue.RecordCount()));
  const double total = static_cast<double>(timings.Total.count());
  const double outside = total - static_cast<double>(timings.Database.count());
  state.counters["outside_db_share"] = total > 0 ? outside / total : 0;
  // The same time per article in microseconds: steadier than the share, which moves with the server.
  state.counters["outside_db_us"] = outside / 1000.0 / static_cast<double>(state.iterations() * catalogue.RecordCount());
  fs::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_ImportRun, text, TKind::Text)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ImportRun, rtf, TKind::RTF)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  if (!ReadServerOrExplain("pennaro_import_bench")) return 2;
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  int rc = 0;
  try {
    gScratch = QStringLiteral("pennaro_bench_%1").arg(QCoreApplication::applicationPid());
    Exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8").arg(gScratch));
    Exec(QStringLiteral("CREATE TABLE `%1`.`jos_content` LIKE `%2`.`jos_content`").arg(gScratch, Server().Database));
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::cerr << "pennaro_import_bench: " << e.what() << '\n';
    rc = 1;
  }
  try {
    if (!gScratch.isEmpty()) Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(gScratch));
  } catch (const std::exception& e) {
    std::cerr << "pennaro_import_bench: " << e.what() << '\n';
    rc = 1;
  }
  QSqlDatabase::removeDatabase(AdminConnectionName());
  benchmark::Shutdown();
  return rc;
}
