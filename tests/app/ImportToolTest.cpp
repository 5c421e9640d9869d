// pennaro-import as a process against the throwaway MariaDB: lines, exit codes, the password
// from the environment only, and ids checked before anything is inserted.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace pennaro::test {
namespace {

// Runs the import tool as a child process on folders of prepared files and checks its exit code,
// its two output streams and the rows it leaves in jos_content of a scratch database.
// RunImportTool hands back exit code, stdout and stderr apart. The two progress tests use
// RunOnTerminal instead, because they need a real terminal. A usual test writes its files, notes
// the row count, runs the tool and compares the count or the rows afterwards. Rows are read
// through the admin connection, so the checks do not depend on what the tool says about itself.
class ImportTool : public ScratchDatabaseTest {
 protected:

  long long Count() const { return CountContent(admin_.db(), scratch_->name()); }

  // Inserts of this title fail with the server's own error, every other insert goes in.
  void RefuseTitle(const char* title) const {
    // SIGNAL in a BEFORE INSERT trigger makes the statement fail before the row is stored, and its
    // message text is what the test later looks for in stderr. The title goes between the quotes
    // unescaped, so pass one without an apostrophe.
    execSql(admin_.db(), QStringLiteral("CREATE TRIGGER `%1`.`refuse_title` BEFORE INSERT ON `%1`.`jos_content` FOR EACH ROW "
                                        "BEGIN IF NEW.`title` = '%2' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                        "'refused by the test'; END IF; END")
                             .arg(scratch_->name(), U(title)));
  }

  // The tool with stderr on a terminal and stdout into a file (or the terminal too, for an empty
  // path); returns what the terminal showed.
  std::string RunOnTerminal(const QStringList& arguments, const std::string& stdoutPath, int& exitCode) const {
    // The first entry serves twice: as the program's own argv[0] and as the path given to execve.
    std::vector<std::string> argv{PENNARO_IMPORT_PATH};
    for (const QString& a : arguments) argv.push_back(a.toStdString());
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<std::string> environment{"PENNARO_PASSWORD=" + server().password.toStdString()};
    // The 17 characters are "PENNARO_PASSWORD" (16) and the equals sign. An inherited value is
    // dropped so that the child sees one entry only, the server's password put in above.
    // PENNARO_DB_PASSWORD differs within those characters and is passed on.
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string_view(*e).substr(0, 17) != "PENNARO_PASSWORD=") environment.emplace_back(*e);
    // These hold pointers into the strings of argv and environment, so both vectors must be
    // complete before a pointer is taken: growing them later would move the strings. execve finds
    // the end of each list by its null pointer.
    std::vector<char*> args, envp;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // O_CLOEXEC closes this descriptor in the child at execve, while the copy dup2 makes as stdout
    // does not inherit the flag and stays open. O_TRUNC lets a test use the same path for several
    // runs. With an empty path, -1 means stdout is left on the terminal.
    const int out = stdoutPath.empty() ? -1 : ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_TRUE(stdoutPath.empty() || out >= 0);
    int master = -1;
    // The child starts with stdin, stdout and stderr on a new pseudo-terminal, and the parent
    // reads what is shown there from master.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    // If execve returns, it has failed, and 127 reaches the caller as the exit code. _exit is used
    // because exit would run the test process's own exit handlers and flush its copied buffers a
    // second time.
    if (pid == 0) {
      // Only stdout is moved to the file; stderr stays on the terminal, which is what the progress
      // tests need.
      if (out >= 0) ::dup2(out, STDOUT_FILENO);
      ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
    if (out >= 0) ::close(out);
    std::string shown;
    char buffer[4096];
    // The terminal is read to its end before waitpid. In the other order a child that prints more
    // than the terminal buffers would block on its write while the parent waits for it to finish.
    for (;;) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO once the child has closed the terminal
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    // A child ended by a signal has no exit status and gives -1, which none of the tests expects.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return shown;
  }

};

// One file lies in a subfolder and the two have different formats, so the run covers both the
// search through subfolders and two readers. Titles come from the file names: "UK-Alpha one.txt"
// gives "Alpha one" and "nested/beta.rtf" gives "Beta".
TEST_F(ImportTool, ImportsTheFolderAndPrintsOneLinePerArticle) {
  ScratchFolder folder;
  const std::string a = folder.Write("UK-Alpha one.txt", "alpha \xe9t\xe9");
  const std::string b = folder.Write("nested/beta.rtf", "{\\rtf1 beta}");
  const long long before = Count();
  // Section 3, category 5 and author 64 all differ, so two values stored in each other's column
  // would show in the row checks below.
  const ToolResult r = RunImportTool(ImportToolArguments("3", "5", "64") << QString::fromStdString(folder.Path()), server().password);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  QList<QByteArray> lines = r.out.split('\n');
  ASSERT_EQ(lines.size(), 4) << r.out.toStdString();  // two articles, the closing line, the final newline
  EXPECT_EQ(lines[2], "Articles imported");
  EXPECT_EQ(lines[3], "");

  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 2);
  // Maps each printed path to its printed id, so the test does not depend on the order in which
  // the tool takes the files.
  std::map<std::string, qlonglong> printed;
  for (int i = 0; i < 2; ++i) {
    const QList<QByteArray> fields = lines[i].split('\t');
    ASSERT_EQ(fields.size(), 2) << lines[i].toStdString();
    printed[fields[0].toStdString()] = fields[1].toLongLong();
  }
  // Both keys are checked first, because at() below throws on a missing one.
  ASSERT_EQ(printed.count(a), 1u);
  ASSERT_EQ(printed.count(b), 1u);
  // Takes the two newest rows, which relies on ReadContent listing new rows last. The size check
  // above ensures that there are two to step back over.
  for (const ContentRow& row : std::vector<ContentRow>(rows.end() - 2, rows.end())) {
    const bool isA = row.Text("title") == U("Alpha one");
    // A row with neither title must fail here, since otherwise it would simply be compared as if
    // it were beta.rtf.
    EXPECT_TRUE(isA || row.Text("title") == U("Beta")) << row.Text("title").toStdString();
    // The id on the output line must be the id of the row that holds this very article.
    EXPECT_EQ(row.Number("id"), printed.at(isA ? a : b));
    EXPECT_EQ(row.Introtext, isA ? ExpectedTextHTML(a) : ExpectedArticleHTML(b));
    EXPECT_EQ(row.Number("state"), 1);
    EXPECT_EQ(row.Number("mask"), 0);
    EXPECT_EQ(row.Number("sectionid"), 3);
    EXPECT_EQ(row.Number("catid"), 5);
    EXPECT_EQ(row.Number("created_by"), 64);
    EXPECT_EQ(row.Text("modified"), U("0000-00-00 00:00:00"));
    EXPECT_EQ(row.Text("attribs").size(), 234);
  }
}

// Each case is a fresh run that must exit with 1, name its cause on stderr and leave the table as
// it was. The messages are fragments, just long enough to tell which check stopped the run.
TEST_F(ImportTool, EveryErrorStopsBeforeAnythingIsInserted) {
  ScratchFolder folder;
  // One importable article, so that a run that slips past a check would change the row count.
  folder.Write("a.txt", "a");
  const QString dir = QString::fromStdString(folder.Path());
  // The right password is the beginning of the wrong one, so looking for the right one in stderr
  // also finds a leaked wrong one. That search needs a password that is not empty, as an empty one
  // is found in any text.
  const QString wrongPassword = server().password + U("-wrong");
  struct Case {
    const char* what;
    QStringList arguments;
    // std::nullopt leaves the variable unset, while an empty string sets it to nothing. The tool
    // treats the two differently: the first is refused as not set, the second is tried and the
    // server denies it.
    std::optional<QString> password;
    const char* message;
  };
  // Where the command line carries the password, the variable is set correctly too, so only the
  // option can be the reason for the refusal. The two cases with an unreachable server spell out
  // their options to replace the address, and names under .invalid are reserved never to resolve.
  const Case cases[] = {
      {"unknown section", ImportToolArguments("4", "1", "62") << dir, server().password, "--section 4: jos_sections has no row"},
      {"unknown category", ImportToolArguments("1", "99", "62") << dir, server().password, "--category 99: jos_categories"},
      {"unknown author", ImportToolArguments("1", "1", "1") << dir, server().password, "--author 1: jos_users"},
      {"id not a number", ImportToolArguments("1", "x1", "62") << dir, server().password, "--category must be the id"},
      {"negative id", ImportToolArguments("-1", "1", "62") << dir, server().password, "--section must be the id"},
      {"missing option", QStringList{U("--server"), U("127.0.0.1"), dir}, server().password, "missing --database"},
      {"password on the command line", ImportToolArguments("1", "1", "62") << U("--password") << server().password << dir,
       server().password, "PENNARO_PASSWORD"},
      {"wrong password", ImportToolArguments("1", "1", "62") << dir, wrongPassword, "Access denied"},
      {"no password", ImportToolArguments("1", "1", "62") << dir, std::nullopt, "PENNARO_PASSWORD is not set"},
      {"empty password set on purpose", ImportToolArguments("1", "1", "62") << dir, U(""), "Access denied"},
      {"nothing listens on the port",
       QStringList{U("--server"), U("127.0.0.1:1"), U("--database"), U("d"), U("--user"), U("u"), U("--section"), U("1"),
                   U("--category"), U("1"), U("--author"), U("62"), dir},
       server().password, "Cannot reach the server 127.0.0.1 at port 1: connection refused"},
      {"unknown host",
       QStringList{U("--server"), U("nosuchhost.invalid:3306"), U("--database"), U("d"), U("--user"), U("u"),
                   U("--section"), U("1"), U("--category"), U("1"), U("--author"), U("62"), dir},
       server().password, "Cannot reach the server nosuchhost.invalid at port 3306: unknown host"},
      {"no directory", ImportToolArguments("1", "1", "62"), server().password, "missing DIRECTORY"},
      {"not a directory", ImportToolArguments("1", "1", "62") << dir + U("a.txt"), server().password, "not a directory"},
      {"two directories", ImportToolArguments("1", "1", "62") << dir << dir, server().password, "one DIRECTORY only"},
  };
  const long long before = Count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolResult r = RunImportTool(c.arguments, c.password);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Articles imported")) << r.out.toStdString();
    // The password never shows in what the tool prints.
    EXPECT_FALSE(r.err.contains(server().password.toUtf8()));
    EXPECT_FALSE(r.err.contains(wrongPassword.toUtf8()));
    // Counted after every case and not once at the end, so the trace names the case that inserted
    // something.
    EXPECT_EQ(Count(), before);
  }
}

// The right and the wrong password are placed so that the result tells which variable was read.
// With the right one in the tool's variable and the wrong one in the scripts' the run succeeds;
// swapped, the server denies access.
TEST_F(ImportTool, PasswordFromTheToolsVariableElseFromTheScriptsVariable) {
  ScratchFolder folder;
  folder.Write("a.txt", "a");
  const QString wrong = server().password + U("-wrong");
  struct Case {
    const char* what;
    std::optional<QString> toolVariable;
    std::optional<QString> scriptsVariable;
    int exitCode;
    // Empty for the cases that succeed; every text contains the empty string, so stderr is then
    // not restricted.
    const char* message;
  };
  const Case cases[] = {
      {"the scripts' variable alone", std::nullopt, server().password, 0, ""},
      {"the tool's own variable wins", server().password, wrong, 0, ""},
      {"the tool's own variable, wrong", wrong, server().password, 1, "Access denied"},
      {"neither", std::nullopt, std::nullopt, 1, "PENNARO_PASSWORD is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<QString, QString> environment;
    // The entry is made only if the case has a value, since a variable set to nothing is not the
    // same as one that is not set.
    if (c.scriptsVariable) environment[U("PENNARO_DB_PASSWORD")] = *c.scriptsVariable;
    // Taken anew for each case, because each successful one adds a row.
    const long long before = Count();
    const ToolResult r = RunImportTool(ImportToolArguments() << QString::fromStdString(folder.Path()), c.toolVariable, environment);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_EQ(Count(), before + (c.exitCode == 0 ? 1 : 0));
  }
}

// Help and version get neither a password nor connection options, so both must be answered before
// the tool asks for any of these.
TEST_F(ImportTool, HelpAndAnEmptyFolder) {
  const ToolResult help = RunImportTool({U("--help")}, std::nullopt);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains("PENNARO_PASSWORD")) << help.out.toStdString();
  const ToolResult version = RunImportTool({U("--version")}, std::nullopt);
  EXPECT_EQ(version.exitCode, 0);
  // Accepts any three dotted numbers, such as "pennaro-import 1.2.3", so a new version number does
  // not break the test.
  EXPECT_TRUE(QRegularExpression(U("^pennaro-import \\d+\\.\\d+\\.\\d+\n$")).match(version.out).hasMatch())
      << version.out.toStdString();
  ScratchFolder folder;
  const long long before = Count();
  const ToolResult r = RunImportTool(ImportToolArguments("1", "1", "62") << QString::fromStdString(folder.Path()), server().password);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // A folder without articles is a success: the closing line comes alone, with no article line
  // before it.
  EXPECT_EQ(r.out, "Articles imported\n");
  EXPECT_EQ(Count(), before);
}

// A dry run prints four fields for an article, separated by tabs: path, title, alias and size of
// the HTML. A real run prints the path and the new id.
TEST_F(ImportTool, DryRunConvertsEverythingInsertsNothingAndKeepsNoFolder) {
  ScratchFolder folder;
  ScratchFolder tmp;  // the tool's temporary directory
  const std::string a = folder.Write("UK-Alpha one.txt", "alpha \xe9t\xe9");
  const std::string b = folder.Write("b.jpg", "no article");
  const long long before = Count();
  // TMPDIR points the tool at a folder of its own, so anything it leaves behind can be seen at the
  // end. In the shared temporary directory it could not be told from other programs' files.
  const ToolResult r = RunImportTool(ImportToolArguments("3", "5", "64") << U("--dry-run") << QString::fromStdString(folder.Path()),
                           server().password, {{U("TMPDIR"), QString::fromStdString(tmp.Path())}});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Count(), before);
  QList<QByteArray> lines = r.out.split('\n');
  // One article, the summary and the empty piece after the final newline; the picture gets no line
  // on stdout.
  ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
  const QList<QByteArray> fields = lines[0].split('\t');
  ASSERT_EQ(fields.size(), 4) << lines[0].toStdString();
  EXPECT_EQ(fields[0].toStdString(), a);
  EXPECT_EQ(fields[1], "Alpha one");
  EXPECT_EQ(fields[2], "alpha-one");
  // The size is in bytes, not characters, as QByteArray counts it.
  EXPECT_EQ(fields[3].toLongLong(), ExpectedTextHTML(a).size());
  // The picture is not part of the total: two files in the folder, yet "1 of 1".
  EXPECT_EQ(lines[1], "Dry run: 1 of 1 articles converted; nothing was written");
  // The picture is listed as skipped, and counted.
  EXPECT_TRUE(r.err.contains(("skipped " + b + ": no article reader").c_str())) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("1 file skipped: no article reader for .jpg")) << r.err.toStdString();
  EXPECT_TRUE(std::filesystem::is_empty(tmp.Path())) << "the dry run left its folder";
}

// Imports the same four files twice, first with --keep-going and then without. A file that cannot
// be opened is only a warning and still gives a row, while an insert the server refuses is a
// failure.
TEST_F(ImportTool, KeepGoingReportsAnUnreadableFileAndAFailingInsertAndGoesOn) {
  ScratchFolder folder;
  folder.Write("a first.txt", "first");
  const std::string unreadable = folder.Write("b unreadable.txt", "secret");
  const std::string refused = folder.Write("c refused.txt", "refused");
  const std::string last = folder.Write("d last.txt", "last");
  std::filesystem::permissions(unreadable, std::filesystem::perms::none);
  const bool asRoot = ::geteuid() == 0;  // root reads the file anyway
  // The title to refuse is "C refused" because the tool capitalises the first letter of "c
  // refused.txt". The trigger stays in place for both passes.
  RefuseTitle("C refused");
  const long long before = Count();
  for (const bool keepGoing : {true, false}) {
    SCOPED_TRACE(keepGoing ? "--keep-going" : "without --keep-going");
    // The second pass needs its own starting count, as the first has already added three rows.
    const long long start = Count();
    QStringList arguments = ImportToolArguments("1", "1", "62");
    if (keepGoing) arguments << U("--keep-going");
    const ToolResult r = RunImportTool(arguments << QString::fromStdString(folder.Path()), server().password);
    const std::string err = r.err.toStdString();
    EXPECT_NE(err.find(refused), std::string::npos) << err;
    EXPECT_NE(err.find("refused by the test"), std::string::npos) << err;
    if (keepGoing) {
      if (!asRoot) {
        EXPECT_NE(err.find("warning: " + unreadable + ": cannot be opened"), std::string::npos) << err;
      }
      EXPECT_EQ(r.exitCode, 2);
      // Four files less the refused one make three rows, the unreadable file's among them.
      EXPECT_EQ(Count(), start + 3);
      // As root the file opens normally, so the summary then ends with "0 warnings" instead of "1
      // warning".
      EXPECT_NE(err.find("3 of 4 articles imported, 1 failed, " + std::string(asRoot ? "0 warnings" : "1 warning")),
                std::string::npos)
          << err;
      // The last file comes after the refused one in name order, so its line shows that the run
      // went on.
      EXPECT_TRUE(r.out.contains(last.c_str())) << r.out.toStdString();
      EXPECT_FALSE(r.out.contains("Articles imported"));
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_FALSE(r.out.contains("Articles imported"));
      EXPECT_LT(Count(), start + 3);  // the run ended at the refused article
    }
  }
  EXPECT_GT(Count(), before);
  std::filesystem::permissions(unreadable, std::filesystem::perms::owner_all);
}

// The expected text is cut out of the whole document that the same file gives without --fragment.
TEST_F(ImportTool, FragmentStoresOnlyTheBodyPart) {
  ScratchFolder folder;
  const std::string a = folder.Write("a.txt", "one\r\ntwo");
  const ToolResult r =
      RunImportTool(ImportToolArguments("1", "1", "62") << U("--fragment") << QString::fromStdString(folder.Path()), server().password);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  ASSERT_FALSE(rows.empty());
  const QByteArray whole = ExpectedTextHTML(a);
  const qsizetype bodyStart = whole.indexOf("<body");
  // Steps over the rest of the body tag's line and its two-byte line end. If that line end is at
  // offset 100, the content starts at 102; with the closing tags at 150, it is 48 bytes long.
  const qsizetype bodyLineEnd = whole.indexOf("\r\n", bodyStart) + 2;
  const QByteArray body = whole.mid(bodyLineEnd, whole.indexOf("</body></html>\r\n") - bodyLineEnd);
  EXPECT_EQ(rows.back().Introtext, body);
  // Checks the cut itself, since a marker that was not found would put it in the wrong place.
  EXPECT_TRUE(body.startsWith("<font")) << body.toStdString();
  EXPECT_FALSE(rows.back().Introtext.contains("<html>"));
  EXPECT_FALSE(rows.back().Introtext.contains("body"));
}

// A picture an article links to outside its folder is imported only with the switch.
TEST_F(ImportTool, LinkedPicturesOutsideTheFolderOnlyWithTheSwitch) {
  ScratchFolder folder;
  // The explicit length is needed because the data holds zero bytes, and the first would end a
  // plain C string.
  folder.Write("outside.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x0A\x00\x0A\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 21));
  folder.Write("articles/a.rtf", "{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"../outside.jpg\"}{\\fldrslt }}x}");
  // Only the subfolder is given to the tool, so the picture linked as "../outside.jpg" lies one
  // level above it.
  const QString articles = QString::fromStdString(folder.Path() + "articles");
  for (const bool anywhere : {false, true}) {
    SCOPED_TRACE(anywhere ? "with the switch" : "without it");
    QStringList arguments = ImportToolArguments("1", "1", "62");
    if (anywhere) arguments << U("--linked-pictures-anywhere");
    const ToolResult r = RunImportTool(arguments << articles, server().password);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
    ASSERT_FALSE(rows.empty());
    // Without the switch the article is still imported and the run still succeeds; only the
    // picture is absent from the text.
    EXPECT_EQ(rows.back().Introtext.contains("<img src=\"1.jpg\""), anywhere) << rows.back().Introtext.toStdString();
  }
}

// The heading counts as the first of the two paragraphs, so "Head" and the line with the accent go
// to the intro and "rest" to the full text.
TEST_F(ImportTool, WebHTMLWithAReadMoreSplitFillsIntroAndFullText) {
  ScratchFolder folder;
  folder.Write("My Article.rtf",
               "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}}"
               "{\\pard\\s1 Head\\par}\\pard caf\\'e9{\\super\\chftn{\\footnote\\pard\\plain n}}\\par\\pard rest\\par}");
  const ToolResult r = RunImportTool(ImportToolArguments("1", "1", "62")
                                         << U("--html") << U("web") << U("--readmore") << U("paragraphs:2")
                                         << QString::fromStdString(folder.Path()),
                                     server().password);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  ASSERT_FALSE(rows.empty());
  // The alias is the note ids' prefix; the marker itself is not stored.
  EXPECT_EQ(rows.back().Introtext,
            "<h2>Head</h2>\n<p>caf\xC3\xA9<sup><a href=\"#fn-my-article-1\" id=\"fnref-my-article-1\">1</a></sup></p>\n");
  // The note's text ends up in the full text although its reference is in the intro. The two still
  // find each other through the matching ids fn-my-article-1 and fnref-my-article-1.
  EXPECT_EQ(rows.back().Text("fulltext"),
            U("<p>rest</p>\n<section class=\"footnotes\">\n<ol>\n<li id=\"fn-my-article-1\">n"
              "<a href=\"#fnref-my-article-1\">&#8617;</a></li>\n</ol>\n</section>\n"));
}

TEST_F(ImportTool, HTMLOptionsAreCheckedBeforeConnecting) {
  ScratchFolder folder;
  folder.Write("a.txt", "a");
  const QString dir = QString::fromStdString(folder.Path());
  // These options are added to an otherwise complete command line, so the named option is the only
  // thing wrong with it besides the password.
  const std::pair<QStringList, const char*> cases[] = {
      {QStringList{U("--html"), U("html5")}, "--html takes web or classic"},
      {QStringList{U("--html"), U("classic"), U("--formatting"), U("all")}, "not of --html classic"},
      {QStringList{U("--html"), U("web"), U("--heading-offset"), U("9")}, "--heading-offset takes a number"},
      {QStringList{U("--readmore"), U("paragraphs:x")}, "--readmore takes"},
  };
  for (const auto& [options, message] : cases) {
    SCOPED_TRACE(message);
    // A wrong password too: the refusal must come first.
    const ToolResult r = RunImportTool(ImportToolArguments("1", "1", "62") << options << dir, server().password + U("x"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(message)) << r.err.toStdString();
  }
  // Compared with 0 and not with an earlier count, which relies on the scratch table being empty
  // when a test starts.
  EXPECT_EQ(Count(), 0);
}

TEST_F(ImportTool, ProgressOnATerminalOnlyAndNeverOnStdout) {
  ScratchFolder folder;
  for (int i = 0; i < 3; ++i) folder.Write("article " + std::to_string(i) + ".txt", "text");
  // The captured stdout goes into a second folder, to keep it out of the folder being imported.
  ScratchFolder out;
  struct Case {
    bool quiet;
    bool progressShown;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.quiet ? "--quiet" : "on a terminal");
    QStringList arguments = ImportToolArguments("1", "1", "62");
    if (c.quiet) arguments << U("--quiet");
    int exitCode = -1;
    const std::string shown = RunOnTerminal(arguments << QString::fromStdString(folder.Path()), out.Path() + "stdout", exitCode);
    EXPECT_EQ(exitCode, 0) << shown;
    // Stdout is in the file here, so whatever the terminal shows came through stderr.
    EXPECT_EQ(shown.find("3 of 3 articles") != std::string::npos, c.progressShown) << shown;
    std::ifstream stdoutFile(out.Path() + "stdout");
    std::stringstream printed;
    printed << stdoutFile.rdbuf();
    const std::string text = printed.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;  // three articles and the closing line
    EXPECT_EQ(text.find("articles/s"), std::string::npos) << text;
    // A carriage return is how the progress line is redrawn, so one in the file would mean that
    // progress had leaked into stdout.
    EXPECT_EQ(text.find('\r'), std::string::npos);
  }
}

TEST_F(ImportTool, OnOneTerminalTheProgressLineIsClearedBeforeEachArticleLine) {
  ScratchFolder folder;
  for (int i = 0; i < 3; ++i) folder.Write("article " + std::to_string(i) + ".txt", "text");
  int exitCode = -1;
  const std::string shown = RunOnTerminal(ImportToolArguments() << QString::fromStdString(folder.Path()), "", exitCode);
  EXPECT_EQ(exitCode, 0) << shown;
  // Without any progress on the terminal the checks below would pass and prove nothing.
  ASSERT_NE(shown.find("of 3 articles"), std::string::npos) << shown;
  std::size_t lines = 0;
  for (std::size_t at = shown.find(folder.Path()); at != std::string::npos; at = shown.find(folder.Path(), at + 1), ++lines) {
    // Takes up to four characters before the path, the length of the clearing sequence: carriage
    // return, escape, "[" and "K", which erases to the end of the line. For a path at offset 2 it
    // takes just two.
    const std::string before = shown.substr(at >= 4 ? at - 4 : 0, std::min<std::size_t>(at, 4));
    // The test for offset 0 must come first, because back() on an empty string is undefined.
    EXPECT_TRUE(at == 0 || before.back() == '\n' || before == "\r\x1b[K") << "an article line after the progress: " << shown;
  }
  // Three matches for three articles also show that the progress line does not contain the
  // folder's path.
  EXPECT_EQ(lines, 3u) << shown;
}

}  // namespace
}  // namespace pennaro::test
