// RTF lists through the window's import: an article with a nested list and a list inside a table
// cell, and a second article of the same run whose list reuses the list style of the first.
#include "../html/HTMLTestSupport.h"
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/DVStyle.h"

namespace pennaro::test {
namespace {

const std::string kListTable =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\ftech Symbol;}}{\\*\\listtable{\\list\\listtemplateid1"
    "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u-3913 ?;}\\f1\\fs20\\fi-360\\li720}"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'01.;}\\fs20\\fi-360\\li1440}\\listid1}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n";

const std::string kTableAndList =
    kListTable +
    "\\pard\\fs20 Prices:\\par\n"
    "\\pard\\ls1\\fi-360\\li720 Coffee\\par\n"
    "\\pard\\ls1\\ilvl1\\fi-360\\li1440 Arabica\\par\n"
    "\\pard\\ls1\\fi-360\\li720 Tea\\par\n"
    "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Item\\cell\\pard\\intbl\\ls1\\ilvl1 Up\\par"
    "\\pard\\intbl\\ls1\\ilvl1 Down\\cell\\row\n"
    "\\pard End.\\par\n}";

const std::string kSecondList = kListTable + "\\pard\\ls1\\fi-360\\li720\\fs20 Milk\\par\n}";

using testing::Body;
using testing::kHead;
using testing::kEnd;

const std::string kCell = "<td width=200 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n";

const std::string kTableAndListHTML =
    kHead +
    Body("<div>Prices:</div>\r\n"
         "<ul>\r\n<li>Coffee</li>\r\n<ol>\r\n<li value=1>Arabica</li>\r\n</ol>\r\n<li>Tea</li>\r\n</ul>\r\n"
         "<div><table border=0 cellpadding=0 bordercolor=\"#000000\" cellspacing=-1>\r\n<tr valign=top>\r\n" +
         kCell + "<div>Item</div>\r\n</font>\r\n</td>\r\n" + kCell +
         "<ul><ol>\r\n<li value=1>Up</li>\r\n<li value=2>Down</li>\r\n</ol></ul>\r\n</font>\r\n</td>\r\n"
         "</tr>\r\n</table>\r\n</div>\r\n"
         "<div>End.</div>\r\n") +
    kEnd;

const std::string kSecondListHTML = kHead + Body("<ul>\r\n<li>Milk</li>\r\n</ul>\r\n") + kEnd;

class ImportLists : public ImportWindowFixture {};

TEST_F(ImportLists, TableAndListArticlesShareTheirListStyle) {
  ScratchFolder folder;
  folder.Write("Prices.rtf", kTableAndList);
  folder.Write("Milk.rtf", kSecondList);
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  ASSERT_EQ(f->articleFiles.RecordCount(), 2u);
  const int listStyles = f->documentStyles->ListStyles.Count();
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ExpectImported(f);

  const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 2);
  std::map<QString, QByteArray> intro;
  for (std::size_t i = rows.size() - 2; i < rows.size(); ++i) intro[rows[i].Text("title")] = rows[i].Introtext;
  EXPECT_EQ(intro[U("Prices")], QByteArray::fromStdString(kTableAndListHTML)) << intro[U("Prices")].toStdString();
  EXPECT_EQ(intro[U("Milk")], QByteArray::fromStdString(kSecondListHTML)) << intro[U("Milk")].toStdString();
  // The second article found the list style the first one added (its levels give their marker
  // size, so the first paragraphs leave them as the list table has them).
  EXPECT_EQ(f->documentStyles->ListStyles.Count(), listStyles + 1);
}

}  // namespace
}  // namespace pennaro::test
