// The window on Joomla 4.x+-style sites (offscreen): no section, the category tree, authors who
// can log in, an import with its asset and workflow association, and the prefix box of a
// database with several sites.
#include "ImportTestSupport.h"
#include "JoomlaFixture.h"
#include "TestDatabase.h"

#include "app/LookupComboBox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace pennaro::test {
namespace {

// Drives the import form against a fixture database and checks what the user sees as well as what
// is stored. Items turns a combo box into a list, so that one comparison covers both the entries
// and their order. The first test goes through a refused and then a successful import and reads
// the rows back; the second switches between two sites in one database. In both, the sites are
// added before the form connects, because connecting is what fills the boxes.
QStringList Items(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

using JoomlaWindow = JoomlaDatabaseTest;

TEST_F(JoomlaWindow, ImportsIntoACategoryOfTheTree) {
  database_->AddSite(TSiteKind::Joomla4, U("k7x2q_"), U("5.4.4"));
  ScratchFolder folder;
  folder.Write("Harbour day.txt", "Boats.");
  folder.Write("Market.txt", "Stalls.");
  // This article already holds the alias "market" in category 9, so the imported Market.txt has to
  // take another. It gets no workflow association, which keeps it out of the joined query further
  // down.
  database_->Exec(U("INSERT INTO `k7x2q_content` (`title`, `alias`, `introtext`, `fulltext`, `catid`, `created`, `modified`, "
                    "`images`, `urls`, `attribs`, `metadesc`, `metadata`, `language`) VALUES "
                    "('Market', 'market', '', '', 9, NOW(), NOW(), '', '', '', '', '', '*')"));
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(f.Connect(server(), database_->name()));
  EXPECT_FALSE(f->siteBox->isVisible());
  EXPECT_TRUE(f->filesMemo->toPlainText().endsWith(U("Importing into the Joomla 5.4.4 site, table prefix k7x2q_")))
      << f->filesMemo->toPlainText().toStdString();
  EXPECT_FALSE(f->sectionBox->isEnabled());
  EXPECT_EQ(f->sectionBox->count(), 0);
  // The dash shows the depth of a category: Local lies one level below News. The index chosen
  // later relies on this order.
  EXPECT_EQ(Items(*f->categoryBox), QStringList({U("Uncategorised"), U("News"), U("- Local")}));
  EXPECT_EQ(Items(*f->authorBox), QStringList({U("Super User"), U("Editor")}));

  // Without a section the run still checks the rest in order.
  f->stateEdit->setText(U("1"));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  // Messages from earlier steps are dropped, so the count below covers the import alone.
  f.dialogs->Shown.clear();
  f.Import();
  ASSERT_EQ(f.dialogs->Shown.size(), 1u);
  // The state is filled in but no category is chosen, so the run stops with one message about
  // catid.
  EXPECT_EQ(f.dialogs->Shown[0].Text, U("Field catid is required!"));

  f->categoryBox->setCurrentIndex(2);  // - Local, id 9
  f->authorBox->setCurrentIndex(1);    // Editor, id 44
  // The state changes from 1 to 0, and the stored rows must show the later value.
  f->stateEdit->setText(U("0"));
  f.dialogs->Shown.clear();
  f.Import();
  ASSERT_EQ(f.dialogs->Shown.size(), 1u) << f.dialogs->Texts();
  EXPECT_EQ(f.dialogs->Shown[0].Text, U("Articles imported"));
  EXPECT_TRUE(f->filesMemo->toPlainText().endsWith(
      U("Market.txt: the alias \"market\" is taken in the category; stored as \"market-2\"")))
      << f->filesMemo->toPlainText().toStdString();

  // Inner joins return only articles that have both an asset and a workflow association. Of the
  // three articles in the table, that leaves the two imported ones.
  const auto rows = database_->Rows(U("SELECT c.`title`, c.`alias`, c.`state`, c.`catid`, c.`created_by`, c.`language`, "
                                      "c.`access`, a.`name` AS asset, w.`stage_id` FROM `k7x2q_content` c "
                                      "JOIN `k7x2q_assets` a ON a.`id` = c.`asset_id` "
                                      "JOIN `k7x2q_workflow_associations` w ON w.`item_id` = c.`id` "
                                      "AND w.`extension` = 'com_content.article' ORDER BY c.`title`"));
  ASSERT_EQ(rows.size(), 2u);
  // Both arrays follow the query's title order. "Harbour day" becomes "harbour-day", while
  // "market" is taken and becomes "market-2".
  const char* const titles[] = {"Harbour day", "Market"};
  const char* const aliases[] = {"harbour-day", "market-2"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].at(U("title")).toString(), U(titles[i]));
    EXPECT_EQ(rows[i].at(U("alias")).toString(), U(aliases[i]));
    EXPECT_EQ(rows[i].at(U("state")).toInt(), 0);
    EXPECT_EQ(rows[i].at(U("catid")).toInt(), 9);
    EXPECT_EQ(rows[i].at(U("created_by")).toInt(), 44);
    // Trimmed so that padding in the column does not matter.
    EXPECT_EQ(rows[i].at(U("language")).toString().trimmed(), U("*"));
    EXPECT_EQ(rows[i].at(U("access")).toInt(), 1);
    EXPECT_EQ(rows[i].at(U("stage_id")).toInt(), 1);
  }
  EXPECT_EQ(AssetTreeProblems(*database_, U("k7x2q_")), std::vector<std::string>());
}

TEST_F(JoomlaWindow, SeveralSitesShowThePrefixBoxAndItsChoiceRules) {
  database_->AddSite(TSiteKind::Joomla3, U("a_"), U("3.10.12"));
  database_->AddSite(TSiteKind::Joomla4, U("b_"), U("4.4.9"));
  // Only the second site gets this title, so the category list reveals which site's tables were
  // read.
  database_->Exec(U("UPDATE `b_categories` SET `title` = 'Nachrichten' WHERE `id` = 8"));
  ImportForm f;
  // A child widget counts as visible only while its window is shown, so the form must be shown
  // before siteBox is checked.
  f->show();
  // Positions are noted before connecting, to prove that the appearing prefix box does not push
  // its neighbours about.
  const QRect connectBefore = f->connectButton->geometry();
  const QRect stateBefore = f->connectionStateLabel->geometry();
  ASSERT_NO_FATAL_FAILURE(f.Connect(server(), database_->name()));
  EXPECT_TRUE(f->siteBox->isVisible());
  EXPECT_EQ(Items(*f->siteBox), QStringList({U("a_"), U("b_")}));
  EXPECT_EQ(f->connectButton->geometry(), connectBefore);
  // Only the corner is compared, so the label may change size but not move.
  EXPECT_EQ(f->connectionStateLabel->geometry().topLeft(), stateBefore.topLeft());
  EXPECT_FALSE(f->siteBox->geometry().intersects(f->connectionStateLabel->geometry()));
  EXPECT_EQ(Items(*f->categoryBox), QStringList({U("Uncategorised"), U("News"), U("- Local")}));
  ASSERT_TRUE(f->Site());
  EXPECT_EQ(f->Site()->Prefix, U("a_"));

  f->siteBox->setCurrentIndex(1);
  // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test emits
  // it itself.
  emit f->siteBox->activated(1);
  ASSERT_TRUE(f->Site());
  EXPECT_EQ(f->Site()->Prefix, U("b_"));
  EXPECT_EQ(Items(*f->categoryBox), QStringList({U("Uncategorised"), U("Nachrichten"), U("- Local")}));
  // After the switch no category is selected; a choice made for one site does not carry over to
  // another.
  EXPECT_EQ(f->categoryBox->currentIndex(), -1);
  EXPECT_TRUE(f->filesMemo->toPlainText().endsWith(U("Importing into the Joomla 4.4.9 site, table prefix b_")));

  // Connect again keeps the chosen site.
  f->connectButton->click();
  // The first connect settled on a_, so finding b_ here shows that the choice was kept rather than
  // reset.
  EXPECT_EQ(f->Site()->Prefix, U("b_"));
  EXPECT_EQ(f->siteBox->currentText(), U("b_"));
}

}  // namespace
}  // namespace pennaro::test
