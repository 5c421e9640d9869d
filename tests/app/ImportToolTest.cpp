// pennaro-import as a process against the throwaway MariaDB: lines, exit codes, the password
// from the environment only, and ids checked before anything is inserted.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace pennaro::test {
namespace {

struct ToolResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

class ImportTool : public ScratchDatabaseTest {
 protected:

  QStringList Arguments(const char* section, const char* category, const char* author) const {
    return {U("--server"), server().host + QLatin1Char(':') + QString::number(server().port),
            U("--database"), scratch_->name(), U("--user"), server().user,
            U("--section"), U(section), U("--category"), U(category), U("--author"), U(author)};
  }

  ToolResult Run(const QStringList& arguments, const std::optional<QString>& password) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(U("PENNARO_PASSWORD"));
    if (password) env.insert(U("PENNARO_PASSWORD"), *password);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(PENNARO_IMPORT_PATH), arguments);
    ToolResult result;
    if (!tool.waitForStarted(10000) || !tool.waitForFinished(60000)) {
      ADD_FAILURE() << "pennaro-import did not run: " << tool.errorString().toStdString();
      return result;
    }
    result.out = tool.readAllStandardOutput();
    result.err = tool.readAllStandardError();
    result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return result;
  }

  long long Count() const { return CountContent(admin_.db(), scratch_->name()); }

};

TEST_F(ImportTool, ImportsTheFolderAndPrintsOneLinePerArticle) {
  ScratchFolder folder;
  const std::string a = folder.Write("UK-Alpha one.txt", "alpha \xe9t\xe9");
  const std::string b = folder.Write("nested/beta.rtf", "{\\rtf1 beta}");
  const long long before = Count();
  const ToolResult r = Run(Arguments("3", "5", "64") << QString::fromStdString(folder.Path()), server().password);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  QList<QByteArray> lines = r.out.split('\n');
  ASSERT_EQ(lines.size(), 4) << r.out.toStdString();  // two articles, the closing line, the final newline
  EXPECT_EQ(lines[2], "Articles imported");
  EXPECT_EQ(lines[3], "");

  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 2);
  std::map<std::string, qlonglong> printed;
  for (int i = 0; i < 2; ++i) {
    const QList<QByteArray> fields = lines[i].split('\t');
    ASSERT_EQ(fields.size(), 2) << lines[i].toStdString();
    printed[fields[0].toStdString()] = fields[1].toLongLong();
  }
  ASSERT_EQ(printed.count(a), 1u);
  ASSERT_EQ(printed.count(b), 1u);
  for (const ContentRow& row : std::vector<ContentRow>(rows.end() - 2, rows.end())) {
    const bool isA = row.Text("title") == U("Alpha one");
    EXPECT_TRUE(isA || row.Text("title") == U("Beta")) << row.Text("title").toStdString();
    EXPECT_EQ(row.Number("id"), printed.at(isA ? a : b));
    EXPECT_EQ(row.Introtext, isA ? ExpectedTextHTML(a) : EmptyDocumentHTML());
    EXPECT_EQ(row.Number("state"), 1);
    EXPECT_EQ(row.Number("mask"), 0);
    EXPECT_EQ(row.Number("sectionid"), 3);
    EXPECT_EQ(row.Number("catid"), 5);
    EXPECT_EQ(row.Number("created_by"), 64);
    EXPECT_EQ(row.Text("modified"), U("0000-00-00 00:00:00"));
    EXPECT_EQ(row.Text("attribs").size(), 234);
  }
}

TEST_F(ImportTool, EveryErrorStopsBeforeAnythingIsInserted) {
  ScratchFolder folder;
  folder.Write("a.txt", "a");
  const QString dir = QString::fromStdString(folder.Path());
  const QString wrongPassword = server().password + U("-wrong");
  struct Case {
    const char* what;
    QStringList arguments;
    std::optional<QString> password;
    const char* message;
  };
  const Case cases[] = {
      {"unknown section", Arguments("4", "1", "62") << dir, server().password, "--section 4: jos_sections has no row"},
      {"unknown category", Arguments("1", "99", "62") << dir, server().password, "--category 99: jos_categories"},
      {"unknown author", Arguments("1", "1", "1") << dir, server().password, "--author 1: jos_users"},
      {"id not a number", Arguments("1", "x1", "62") << dir, server().password, "--category must be the id"},
      {"negative id", Arguments("-1", "1", "62") << dir, server().password, "--section must be the id"},
      {"missing option", QStringList{U("--server"), U("127.0.0.1"), dir}, server().password, "missing --database"},
      {"password on the command line", Arguments("1", "1", "62") << U("--password") << server().password << dir,
       server().password, "PENNARO_PASSWORD"},
      {"wrong password", Arguments("1", "1", "62") << dir, wrongPassword, "Access denied"},
      {"no password", Arguments("1", "1", "62") << dir, std::nullopt, "Access denied"},
      {"no directory", Arguments("1", "1", "62"), server().password, "missing DIRECTORY"},
      {"not a directory", Arguments("1", "1", "62") << dir + U("a.txt"), server().password, "not a directory"},
      {"two directories", Arguments("1", "1", "62") << dir << dir, server().password, "one DIRECTORY only"},
  };
  const long long before = Count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolResult r = Run(c.arguments, c.password);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Articles imported")) << r.out.toStdString();
    // The password never shows in what the tool prints.
    EXPECT_FALSE(r.err.contains(server().password.toUtf8()));
    EXPECT_FALSE(r.err.contains(wrongPassword.toUtf8()));
    EXPECT_EQ(Count(), before);
  }
}

TEST_F(ImportTool, HelpAndAnEmptyFolder) {
  const ToolResult help = Run({U("--help")}, std::nullopt);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains("PENNARO_PASSWORD")) << help.out.toStdString();
  ScratchFolder folder;
  const long long before = Count();
  const ToolResult r = Run(Arguments("1", "1", "62") << QString::fromStdString(folder.Path()), server().password);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "Articles imported\n");
  EXPECT_EQ(Count(), before);
}

}  // namespace
}  // namespace pennaro::test
