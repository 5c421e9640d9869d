// Titles and aliases from file names, the catalogue's field size, the server box, the session's
// sql_mode and the default error handling.
#include "app/ArticleCatalogue.h"
#include "app/ArticleNames.h"
#include "app/DatabaseConnection.h"
#include "app/HandlerGuard.h"
#include "app/RecordingDialogs.h"
#include "app/ServerAddress.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pennaro {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(MakeTitle, TitlesFromFileNames) {
  struct Case {
    const char* fileName;
    const char* title;  // MakeTitle, extension removed
  };
  const Case cases[] = {
      {"UK-Annual report (2008).rtf", "Annual report (2008)"},
      {"my FILE.txt", "My file"},
      {"Dossier UK-D-2009.rtf", "Dossier 2009"},
      {"Bad-Day.rtf", "Baday"},
      {"a   b.rtf", "A   b"},
      {"(new) plan.doc", "(new) plan"},
      {"Notes", "Notes"},
      {"\xC3\x89T\xC3\x89 2009.txt", "\xC3\x89t\xC3\xA9 2009"},  // ÉTÉ 2009.txt -> Été 2009
      {".htaccess", ""},
      {"uk-uK-x.TXT", "X"},                 // both removed, in one pass each
      {"UUK--D-x.rtf", "U-x"},              // "UK-" goes, then "D-" in what is left
      {"archive.tar.gz", "Archive.tar"},    // only the last extension
      {"\xC3\x9F" "ee.txt", "\xC3\x9F" "ee"},  // ß has no one-letter capital: it stays
      {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2.txt", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},  // ПРИВЕТ
      {"\xF0\x90\x90\xA8x.txt", "\xF0\x90\x90\x80x"},  // a letter outside the BMP is capitalised whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    EXPECT_EQ(RemoveExtension(MakeTitle(U(c.fileName))), U(c.title));
  }
}

TEST(MakeAlias, AliasesFromTitles) {
  struct Case {
    const char* title;
    const char* alias;
  };
  const Case cases[] = {
      {"Annual report (2008)", "annual-report-2008"},
      {"My file", "my-file"},
      {"Dossier 2009", "dossier-2009"},
      {"Baday", "baday"},
      {"A   b", "a--b"},       // three hyphens become two
      {"A    b", "a--b"},      // four become two
      {"(new) plan", "-new-plan"},  // a leading hyphen stays
      {"Notes", "notes"},
      {"\xC3\x89t\xC3\xA9 2009", "\xC3\x89t\xC3\xA9-2009"},  // only ASCII letters change case
      {"", ""},
      {"x--", "x"},            // "--" -> "-", then the trailing one goes
      {"End.", "end."},
      {"A_B,C!", "a_b,c!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(MakeAlias(U(c.title)), U(c.alias));
  }
}

TEST(ArticleCatalogue, CutsNameAndAliasButNeverTheFileName) {
  TArticleCatalogue catalogue;
  ASSERT_TRUE(catalogue.Active());  // open at start
  const std::string longPath = "/" + std::string(3000, 'p') + "/\xFF\xFE.txt";
  QString name(1200, QLatin1Char('n'));
  // A pair of UTF-16 units at the cut counts as one character and is kept whole.
  QString withPairs = QString(999, QLatin1Char('a')) + U("\xF0\x90\x90\x80") + U("zz");
  catalogue.Append(longPath, name, withPairs);
  ASSERT_EQ(catalogue.RecordCount(), 1u);
  EXPECT_EQ(catalogue.Rows()[0].FILENAME, longPath);
  EXPECT_EQ(catalogue.Rows()[0].NAME.size(), 1000);
  EXPECT_EQ(catalogue.Rows()[0].ALIAS, QString(999, QLatin1Char('a')) + U("\xF0\x90\x90\x80"));

  catalogue.Close();
  EXPECT_FALSE(catalogue.Active());
  EXPECT_EQ(catalogue.RecordCount(), 0u);
  EXPECT_THROW(catalogue.Append("x", QString(), QString()), std::runtime_error);
  catalogue.CreateDataSet();
  catalogue.Append("/a", U("A"), U("a"));
  catalogue.Append("/b", U("B"), U("b"));
  ASSERT_EQ(catalogue.RecordCount(), 2u);
  EXPECT_EQ(catalogue.Rows()[1].FILENAME, "/b");  // scan order
}

TEST(ServerAddress, HostAndPort) {
  struct Case {
    const char* text;
    const char* host;
    int port;  // 0: the default
  };
  const Case cases[] = {
      {"localhost", "localhost", 0},  // the default socket
      {"localhost:3307", "127.0.0.1", 3307},
      {"LocalHost:3307", "127.0.0.1", 3307},
      {"db.example.com", "db.example.com", 0},
      {"db.example.com:3310", "db.example.com", 3310},
      {"10.0.0.5:33060", "10.0.0.5", 33060},
      {"[::1]:3307", "::1", 3307},
      {"[fe80::1]", "fe80::1", 0},
      {"::1", "::1", 0},                       // bare IPv6: all host
      {"host:abc", "host:abc", 0},             // no valid port: the lookup will say so
      {"host:0", "host:0", 0},
      {"host:65536", "host:65536", 0},
      {"host:", "host:", 0},
      {"[::1]x", "[::1]x", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TServerAddress a = ParseServerAddress(U(c.text));
    EXPECT_EQ(a.Host, U(c.host));
    EXPECT_EQ(a.Port.value_or(0), c.port);
  }
}

TEST(SqlMode, DropsOnlyTheZeroDateFlags) {
  struct Case {
    const char* mode;
    const char* wanted;
  };
  const Case cases[] = {
      {"ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION",
       "ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION"},
      {"STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION", "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"},
      {"NO_ZERO_DATE", ""},
      {"", ""},
      {"TRADITIONAL_X,NO_ZERO_DATES", "TRADITIONAL_X,NO_ZERO_DATES"},  // whole flags only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(WithoutZeroDateModes(U(c.mode)), U(c.wanted));
  }
}

TEST(HandlerGuard, ShowsErrorsAndSwallowsTheSilentAbort) {
  TRecordingDialogs dialogs;
  bool after = false;
  RunGuarded(dialogs, [&] {
    Abort();
    after = true;
  });
  EXPECT_FALSE(after);
  EXPECT_TRUE(dialogs.Shown.empty());

  RunGuarded(dialogs, [] { throw std::runtime_error("Table 'x.jos_users' doesn't exist"); });
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  EXPECT_EQ(dialogs.Shown[0].Kind, TDialogKind::Exception);
  EXPECT_EQ(dialogs.Shown[0].Text, U("Table 'x.jos_users' doesn't exist"));

  RunGuarded(dialogs, [] { throw 42; });
  ASSERT_EQ(dialogs.Shown.size(), 2u);
  EXPECT_EQ(dialogs.Shown[1].Kind, TDialogKind::Exception);
}

}  // namespace
}  // namespace pennaro
