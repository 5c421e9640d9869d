// RTF tables through the window's import: an article whose table has a cell spanning two rows, a
// cell spanning two columns, a footnote and a non-ASCII word in its cells and a nested table,
// checked in the stored intro text (UTF-8, as the import run stores it).
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pennaro::test {
namespace {

// Row one opens both merges: \clvmgf starts the cell that goes down into row two and \clmgf the
// cell that goes across into \clmrg. The merged-away positions still need their own empty \cell,
// or the cells after them would shift. The nested cells stand at \itap2 and end with \nestcell,
// their row properties following in \nesttableprops.
const std::string kMenu =
    "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\fs20 Menu:\\par\n"
    "\\trowd\\clvmgf\\clbrdrb\\brdrs\\brdrw15\\cellx2000\\clmgf\\cellx4000\\clmrg\\cellx6000"
    "\\pard\\intbl Caf\\'e9\\cell\\pard\\intbl Prices{\\super\\chftn}{\\footnote\\pard\\plain\\fs20{\\super\\chftn}"
    " In euros.}\\cell\\cell\\row\n"
    "\\trowd\\clvmrg\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl\\cell\\pard\\intbl Tea\\cell"
    "\\pard\\intbl\\itap2 1.50\\nestcell 2.00\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
    "\\pard\\intbl\\itap1\\cell\\row\n"
    "\\pard End.\\par}\n";

// Widths come from the \cellx distances in twips at 15 to the pixel: 2000 gives 133 and the nested
// 1000 gives 67, rounded. The spanning cell keeps the width of its first column, 133 and not 267.
// Merged-away cells write no td, so row two has two. \'e9 in code page 1252 becomes the bytes C3
// A9, and the footnote text moves behind the body, linked by footnote0.
const std::string kMenuHTML =
    "<html><head><title></title>\r\n"
    "</head>\r\n"
    "<body bgcolor=\"#ffffff\" leftmargin=5 topmargin=5 rightmargin=5 bottommargin=5>\r\n"
    "<font size=2 color=\"#000000\" face=\"Arial\">\r\n"
    "<div>Menu:</div>\r\n"
    "<div><table border=1 cellpadding=0 bordercolor=\"#000000\" cellspacing=-1>\r\n"
    "<tr valign=top>\r\n"
    "<td rowspan=2 width=133 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
    "<div>Caf\xC3\xA9</div>\r\n"
    "</font>\r\n"
    "</td>\r\n"
    "<td colspan=2 width=133 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
    "<div>Prices<sup><a href=\"#footnote0\">1</a></sup></div>\r\n"
    "</font>\r\n"
    "</td>\r\n"
    "</tr>\r\n"
    "<tr valign=top>\r\n"
    "<td width=133 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
    "<div>Tea</div>\r\n"
    "</font>\r\n"
    "</td>\r\n"
    "<td width=133 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
    "<div><table border=0 cellpadding=0 bordercolor=\"#000000\" cellspacing=-1>\r\n"
    "<tr valign=top>\r\n"
    "<td width=67 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
    "<div>1.50</div>\r\n"
    "</font>\r\n"
    "</td>\r\n"
    "<td width=67 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
    "<div>2.00</div>\r\n"
    "</font>\r\n"
    "</td>\r\n"
    "</tr>\r\n"
    "</table>\r\n"
    "</div>\r\n"
    "</font>\r\n"
    "</td>\r\n"
    "</tr>\r\n"
    "</table>\r\n"
    "</div>\r\n"
    "<div>End.</div>\r\n"
    "</font>\r\n"
    "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
    "<a name=\"footnote0\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
    "<div><sup>1</sup> In euros.</div>\r\n"
    "</font>\r\n"
    "</body></html>\r\n";

class ImportTables : public ImportWindowFixture {};

TEST_F(ImportTables, TableWithSpansNoteAndNestedTable) {
  ScratchFolder folder;
  folder.Write("Menu.rtf", kMenu);
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  ASSERT_EQ(f->articleFiles.RecordCount(), 1u);
  // The scratch copy may already hold articles, so the test counts the growth, not the total.
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ExpectImported(f);

  const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 1);
  // ReadContent sorts by id, so the last row is the one with the highest id; the title check
  // confirms that it came from Menu.rtf.
  EXPECT_EQ(rows.back().Text("title"), U("Menu"));
  // Compared as bytes, so a difference in line ends or encoding fails too.
  EXPECT_EQ(rows.back().Introtext, QByteArray::fromStdString(kMenuHTML)) << rows.back().Introtext.toStdString();
}

}  // namespace
}  // namespace pennaro::test
