// The answer to a batch's COMMIT lost on a Joomla 4.x+-style site: the run's connection goes
// through a relay that cuts it at the COMMIT, after the server answered (the batch is in) or
// before the statement reaches it (the server rolls the batch back), and then relays the run's
// check on a new connection or refuses it. At the final commit, at the commit of a full batch,
// and at the commit after a refused article: the rows, the pictures left and the message agree.
#include "CommitCutProxy.h"
#include "ImportTestSupport.h"
#include "JoomlaFixture.h"
#include "PictureCodecs.h"
#include "TestDatabase.h"

#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"
#include "app/ImportRun.h"
#include "app/JoomlaSite.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "platform/Graphics.h"
#include "platform/JPEGEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pennaro::test {
namespace {

using TCut = CommitCutProxy::TCut;
using TAfterwards = CommitCutProxy::TAfterwards;

// Each value is turned into a setup inside the test loop: FinalCommit installs an OnArticle that
// stops at D, FullBatch sets the batch size to 2, and AfterRefusal puts a trigger on the content
// table.
enum class TWhere {
  FinalCommit,  // the run is cancelled before D: A to C are the open batch, committed at its end
  FullBatch,    // batches of two: the commit as B fills the first
  AfterRefusal  // C is refused: the run ends and commits A and B
};

enum class TEnd { Imported, LostConnection, ImportError };

// {dir} stands for the articles' folder, {p} for the table prefix, {id} for the id of the last
// article reported imported.
std::string Filled(std::string text, const std::string& dir, const std::string& prefix, const std::string& id) {
  // Each search starts again at the beginning of the text, so a value must not contain its own
  // placeholder or the loop would not end. With prefix cl5_, `{p}content` becomes `cl5_content`.
  // The first pair spells out its type because the braced pairs after it give the compiler nothing
  // to deduce one from.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"{dir}", dir}, {"{p}", prefix}, {"{id}", id}})
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  return text;
}

class ImportCommitLoss : public JoomlaDatabaseTest {
 protected:
  void SetUp() override {
    JoomlaDatabaseTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // articles would be prepared although the database is not ready.
    if (HasFatalFailure()) return;
    catalogue_.CreateDataSet();
    // Every article carries this one picture, so the picture files count along with the articles:
    // A gives 1.jpg, B 2.jpg and C 3.jpg.
    const std::string jpeg = EncodeJPEG(TBitmap(8, 6, 0x2040C0));
    for (const char* name : {"A", "B", "C", "D"}) {
      const std::string path = folder_.Write(std::string(name) + ".rtf", std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") +
                                                                             name + " {\\pict\\jpegblip " +
                                                                             pennaro::testing::HexOf(jpeg) + "}\\par}");
      // The file name is what follows the folder in the path, which needs Write to return a path
      // beginning with folder_.Path(). The expected batches and messages rely on the order A to D.
      catalogue_.AppendFoundFile(folder_.Path(), path.substr(folder_.Path().size()));
    }
  }

  ScratchFolder folder_;
  TArticleCatalogue catalogue_;
  std::unique_ptr<TDVStyle> style_ = CreateInitialStyleSheet();
  // Must stay below style_: members are initialised in declaration order and destroyed in reverse,
  // so the style sheet exists before the view takes it and is still there when the view goes.
  TDocView doc_{*style_};
  TImportTempDirectory temp_;
};

TEST_F(ImportCommitLoss, RowsPicturesAndMessageAgree) {
  struct Case {
    TWhere where;
    TCut cut;
    TAfterwards check;
    TEnd end;
    std::vector<const char*> rows;       // titles in the table after the run
    std::set<std::string> pictures;      // left in the picture folder
    // Empty for a run that succeeds. A single part has to be the whole message; with several, the
    // text between them is not compared.
    std::vector<const char*> told;       // parts of the message, in this order
  };
  const std::set<std::string> none, ab{"1.jpg", "2.jpg"}, abc{"1.jpg", "2.jpg", "3.jpg"};
  // The fragments stop where the error text of the connection comes in, after the colon and inside
  // the parentheses, so the test does not depend on its wording.
  const char* finalLost = "The connection to the server was lost while the last 3 articles were being committed: ";
  const char* finalMayBe =
      "): the 3 article files from \"{dir}A.rtf\" to \"{dir}C.rtf\" of the open batch may be in the database or not, all "
      "of them or none; to check, look for the last with SELECT `id` FROM `{p}content` WHERE `id` = {id}.";
  // Before B: A, counted while its batch is in or may be, not once it went back.
  const char* lostAtB = "The connection to the server was lost while the article file \"{dir}B.rtf\" was being inserted (1 "
                        "inserted before it): ";
  const char* lostAtBAlone = "The connection to the server was lost while the article file \"{dir}B.rtf\" was being "
                             "inserted (0 inserted before it): ";
  const char* checkFailed = ". Connecting again to check failed (";
  // Here {id} is the id of A, because B is not reported while its outcome is unknown. When the
  // check finds B in the database, B is reported and {id} is its id.
  const char* fullBatchMayBe =
      "): the article file \"{dir}A.rtf\" of the open batch may be in the database or not; to check, look for the last "
      "with SELECT `id` FROM `{p}content` WHERE `id` = {id}. Connecting again to check failed (";
  // B has no reported id to look for, so the message identifies it by category and title.
  const char* fullArticleMayBe = "): the article may be in the database; to check, look for it with SELECT `id` FROM "
                                 "`{p}content` WHERE `catid` = 2 AND `title` = 'B'. The run ended there.";
  const char* refusedC = "Cannot insert the article file \"{dir}C.rtf\" (2 inserted before it): refused by the test";
  // Begins with a space because it follows the refusal of C in the same message. The refusal stays
  // the error that ends the run, hence ImportError even where the connection was lost.
  const char* afterLost = " The connection to the server was lost while the last 2 articles were being committed: ";
  const char* afterMayBe =
      "): the 2 article files from \"{dir}A.rtf\" to \"{dir}B.rtf\" of the open batch may be in the database or not, all "
      "of them or none; to check, look for the last with SELECT `id` FROM `{p}content` WHERE `id` = {id}.";
  // Three places, two cuts and two kinds of check give twelve cases. The rows depend on the cut
  // alone. The pictures go only when the check could show that the batch was rolled back: if it
  // was refused they stay, even with no rows, since committed articles might need them. For the
  // same reason both cuts expect the same message when the check is refused.
  const Case cases[] = {
      {TWhere::FinalCommit, TCut::AfterTheAnswer, TAfterwards::Relay, TEnd::Imported, {"A", "B", "C"}, abc, {}},
      {TWhere::FinalCommit, TCut::BeforeTheServer, TAfterwards::Relay, TEnd::ImportError, {}, none,
       {"The last articles could not be committed: ",
        ". The open batch was rolled back: the 3 article files from \"{dir}A.rtf\" to \"{dir}C.rtf\" are not in the site "
        "(counted above as imported; their pictures removed)."}},
      {TWhere::FinalCommit, TCut::AfterTheAnswer, TAfterwards::Refuse, TEnd::LostConnection, {"A", "B", "C"}, abc,
       {finalLost, checkFailed, finalMayBe}},
      {TWhere::FinalCommit, TCut::BeforeTheServer, TAfterwards::Refuse, TEnd::LostConnection, {}, abc,
       {finalLost, checkFailed, finalMayBe}},

      {TWhere::FullBatch, TCut::AfterTheAnswer, TAfterwards::Relay, TEnd::LostConnection, {"A", "B"}, ab,
       {lostAtB, ". Connected again to check: it is in the database (id {id}). The run ended there: 2 of 4 articles imported."}},
      {TWhere::FullBatch, TCut::BeforeTheServer, TAfterwards::Relay, TEnd::LostConnection, {}, none,
       {lostAtBAlone,
        ". The open batch was rolled back: the article file \"{dir}A.rtf\" is not in the site (counted above as imported; "
        "its pictures removed). Connected again to check: it is not in the database. The run ended there."}},
      {TWhere::FullBatch, TCut::AfterTheAnswer, TAfterwards::Refuse, TEnd::LostConnection, {"A", "B"}, ab,
       {lostAtB, checkFailed, fullBatchMayBe, fullArticleMayBe}},
      {TWhere::FullBatch, TCut::BeforeTheServer, TAfterwards::Refuse, TEnd::LostConnection, {}, ab,
       {lostAtB, checkFailed, fullBatchMayBe, fullArticleMayBe}},

      {TWhere::AfterRefusal, TCut::AfterTheAnswer, TAfterwards::Relay, TEnd::ImportError, {"A", "B"}, ab, {refusedC}},
      {TWhere::AfterRefusal, TCut::BeforeTheServer, TAfterwards::Relay, TEnd::ImportError, {}, none,
       {refusedC, " The last articles could not be committed: ",
        ". The open batch was rolled back: the 2 article files from \"{dir}A.rtf\" to \"{dir}B.rtf\" are not in the site "
        "(counted above as imported; their pictures removed)."}},
      {TWhere::AfterRefusal, TCut::AfterTheAnswer, TAfterwards::Refuse, TEnd::ImportError, {"A", "B"}, ab,
       {refusedC, afterLost, checkFailed, afterMayBe}},
      {TWhere::AfterRefusal, TCut::BeforeTheServer, TAfterwards::Refuse, TEnd::ImportError, {}, ab,
       {refusedC, afterLost, checkFailed, afterMayBe}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A prefix and a picture folder of its own keep the rows and files of one case out of the
    // next.
    const std::string prefix = "cl" + std::to_string(++n) + "_";
    SCOPED_TRACE(prefix);
    database_->AddSite(TSiteKind::Joomla4, QString::fromStdString(prefix));
    if (c.where == TWhere::AfterRefusal) {
      // The trigger makes the server refuse the one statement while the connection stays up, so A
      // and B remain in the open transaction and still have to be committed.
      ASSERT_TRUE(database_->Exec(QStringLiteral("CREATE TRIGGER `%1refuse` BEFORE INSERT ON `%1content` FOR EACH ROW BEGIN "
                                                 "IF NEW.`title` = 'C' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                                 "'refused by the test'; END IF; END")
                                      .arg(QString::fromStdString(prefix))));
    }
    // Declared before the connection, so it outlives it even when an ASSERT leaves the test early.
    const CommitCutProxy proxy(server().host.toStdString(), server().port, c.cut, c.check);
    ASSERT_NE(proxy.Port(), 0) << proxy.Error();
    TDatabaseConnection connection;
    // The address is numeric because MySQL client libraries may take "localhost" to mean the Unix
    // socket, which would bypass the relay.
    connection.SetServer(QStringLiteral("127.0.0.1:%1").arg(proxy.Port()));
    connection.SetDatabase(database_->name());
    connection.SetUserName(server().user);
    connection.SetPassword(server().password);
    connection.Connect();

    const std::filesystem::path pictures = std::filesystem::path(folder_.Path()) / ("site" + std::to_string(n));
    TImportOptions options;
    options.Site = ChooseJoomlaSite(FindJoomlaSites(connection.Handle()), QString::fromStdString(prefix), database_->name());
    // Ten is more than the four articles, so no batch fills up and the first commit comes at the
    // end of the run.
    options.BatchSize = c.where == TWhere::FullBatch ? 2 : 10;
    options.PicturesDir = pictures.string();
    options.PicturesURL = "images/";
    TImportFields fields{U("1"), QVariant(), U("0"), QVariant(2), QVariant(44)};
    fields.SectionApplies = false;
    std::vector<std::pair<std::string, qlonglong>> reported;
    TImportEvents events;
    events.OnImported = [&](const TArticleFile& file, const QVariant& id) { reported.emplace_back(file.NAME.toStdString(), id.toLongLong()); };
    if (c.where == TWhere::FinalCommit)
      events.OnArticle = [](std::size_t, std::size_t, const TArticleFile& file) { return file.NAME != U("D"); };

    TImportResult result;
    TEnd end = TEnd::Imported;
    std::string message;
    try {
      result = TImportRun(connection, doc_, temp_, options).Execute(catalogue_, fields, events);
    } catch (const ELostConnection& e) {
      end = TEnd::LostConnection;
      message = e.what();
    } catch (const EImportError& e) {
      end = TEnd::ImportError;
      message = e.what();
    }
    connection.Disconnect();
    // Without a cut the case would not exercise what its row describes, and the comparisons below
    // would mean nothing.
    ASSERT_TRUE(proxy.Cut()) << "no COMMIT went through the relay: " << message;
    EXPECT_EQ(proxy.ServerCommitted(), c.cut == TCut::AfterTheAnswer);

    EXPECT_EQ(end, c.end) << message;
    std::vector<std::string> rows;
    // Read through database_ and not through the relay, so this shows what the server holds even
    // where the relay refuses new connections.
    for (const auto& row : database_->Rows(QStringLiteral("SELECT `title` FROM `%1content` ORDER BY `id`").arg(QString::fromStdString(prefix))))
      rows.push_back(row.at(U("title")).toString().toStdString());
    EXPECT_EQ(rows, std::vector<std::string>(c.rows.begin(), c.rows.end())) << message;
    std::set<std::string> left;
    // The iterator throws if the folder does not exist, so a case expecting no pictures still
    // needs the run to have created it.
    for (const auto& entry : std::filesystem::directory_iterator(pictures)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, c.pictures) << message;
    // Once the check could be made, every row is one that was reported, under its id.
    std::map<std::string, qlonglong> ids(reported.begin(), reported.end());
    // Skipped when the check was refused, since B may then be in the table without having been
    // reported. A title that was not reported yields 0 from the map and fails the comparison.
    if (c.check == TAfterwards::Relay) {
      for (const auto& row : database_->Rows(QStringLiteral("SELECT `id`, `title` FROM `%1content`").arg(QString::fromStdString(prefix))))
        EXPECT_EQ(ids[row.at(U("title")).toString().toStdString()], row.at(U("id")).toLongLong());
    }
    if (end == TEnd::Imported) {
      EXPECT_TRUE(result.Cancelled);
      EXPECT_EQ(result.Imported, rows.size());
      EXPECT_EQ(result.PicturesWritten, left.size());
      continue;
    }
    // back() below needs an element. Even where everything is rolled back, A was reported before
    // the commit failed.
    ASSERT_FALSE(reported.empty());
    const std::string lastId = std::to_string(reported.back().second);
    // A rollback or an unknown outcome is told exactly where it happened.
    for (const char* words : {"rolled back", "may be in the database"}) {
      bool expected = false;
      for (const char* part : c.told) expected = expected || std::string(part).find(words) != std::string::npos;
      // Works both ways: the words must appear if a told part has them and must be absent
      // otherwise, so a batch known to be in cannot also be called uncertain.
      EXPECT_EQ(message.find(words) != std::string::npos, expected) << words << "\nin: " << message;
    }
    std::size_t from = 0;
    for (const char* part : c.told) {
      const std::string text = Filled(part, folder_.Path(), prefix, lastId);
      const std::size_t at = message.find(text, from);
      EXPECT_NE(at, std::string::npos) << "missing: " << text << "\nin: " << message;
      // Moving past each match enforces the order. A missing part leaves the position alone, so
      // the later parts are still looked for.
      if (at != std::string::npos) from = at + text.size();
    }
    // This applies to the refusal of C whose batch turned out to be committed: nothing about the
    // commit may be added to the message.
    if (c.told.size() == 1) {
      EXPECT_EQ(message, Filled(c.told[0], folder_.Path(), prefix, lastId));
    }
  }
}

}  // namespace
}  // namespace pennaro::test
