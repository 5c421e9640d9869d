// RTF articles through the import: the window's run, checked column by column, and pennaro-import
// with an article whose Cyrillic text is written as \uN characters with "?" fallbacks.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <string>
#include <vector>

namespace pennaro::test {
namespace {

// Bold, italic and coloured runs, a centred heading, a link, a bookmark link, a tab, a footnote
// and a Cyrillic word in a Cyrillic font.
const char kArticle[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fswiss\\fcharset204 Arial;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}\n"
    "\\pard\\qc\\b\\fs28 Market report\\b0\\par\n"
    "\\pard\\fs20{\\*\\bkmkstart Top}Prices \\i rose\\i0  in \\cf1 May\\cf0\\tab see "
    "{\\field{\\*\\fldinst HYPERLINK \"https://example.com/report?y=2009&m=5\"}{\\fldrslt\\cf1\\ul the site}}"
    "{\\super\\chftn}{\\footnote\\pard\\fs20{\\super\\chftn} Source: the office.}.\\par\n"
    "{\\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2} and {\\field{\\*\\fldinst HYPERLINK \\\\l \"Top\"}{\\fldrslt top}}\\par\n"
    "}";

const char kArticleHTML[] =
    "<html><head><title></title>\r\n"
    "</head>\r\n"
    "<body bgcolor=\"#ffffff\" leftmargin=5 topmargin=5 rightmargin=5 bottommargin=5>\r\n"
    "<font size=2 color=\"#000000\" face=\"Arial\">\r\n"
    "<div align=center><font size=4><b>Market report</b></font></div>\r\n"
    "<div>\r\n"
    "<a name=DocViewCheckpoint0></a>\r\n"
    "Prices <i>rose</i> in <font color=\"#ff0000\">May</font> &nbsp; &nbsp; &nbsp; &nbsp;see "
    "<a href=\"https://example.com/report?y=2009&amp;m=5\"><font color=\"#ff0000\"><u>the site</u></font></a>"
    "<sup><a href=\"#footnote0\">1</a></sup>.</div>\r\n"
    "<div>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 and <a href=\"#DocViewCheckpoint0\">top</a></div>\r\n"
    "</font>\r\n"
    "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
    "<a name=\"footnote0\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
    "<div><sup>1</sup> Source: the office.</div>\r\n"
    "</font>\r\n"
    "</body></html>\r\n";

class ImportRtf : public ImportWindowFixture {};

TEST_F(ImportRtf, AnRtfArticleColumnByColumn) {
  ScratchFolder folder;
  const std::string file = folder.Write("Market report 2009.rtf", kArticle);
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  ASSERT_EQ(f->articleFiles.RecordCount(), 1u);
  const long long before = CountContent(Admin(), Scratch());
  const QString start = NowText();
  f.Import();
  const QString end = NowText();
  ExpectImported(f);

  const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 1);
  const ContentRow& row = rows.back();
  EXPECT_EQ(row.Text("title"), U("Market report 2009"));
  EXPECT_EQ(row.Text("alias"), U("market-report-2009"));
  EXPECT_EQ(row.Introtext, QByteArray(kArticleHTML)) << row.Introtext.toStdString();
  EXPECT_EQ(row.Introtext, ExpectedArticleHTML(file));
  EXPECT_GE(row.Text("created"), start);
  EXPECT_LE(row.Text("created"), end);
  ExpectFixedColumns(row);
}

class ImportRtfTool : public ScratchDatabaseTest {};

TEST_F(ImportRtfTool, CyrillicUnicodeCharactersReachTheDatabaseIntact) {
  ScratchFolder folder;
  // As common word processors write it: \uN with "?" fallbacks, in a font without a Cyrillic
  // character set, mixed with Greek and accented Latin text.
  folder.Write("Cyrillic.rtf",
               "{\\rtf1\\ansi\\ansicpg1252\\uc1{\\fonttbl{\\f0 Arial;}}\\fs20 "
               "\\u1055?\\u1088?\\u1080?\\u1074?\\u1077?\\u1090? \\u1084?\\u1080?\\u1088?, "
               "\\u945?\\u946? caf\\u233? <&>\\par}");
  const ToolResult run =
      RunImportTool(ImportToolArguments() << QString::fromStdString(folder.Path()), server().password);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
  ASSERT_FALSE(rows.empty());
  const QByteArray& intro = rows.back().Introtext;
  EXPECT_EQ(rows.back().Text("title"), U("Cyrillic"));
  // Runs that fit Windows-1252 stay 8-bit text, the rest become Unicode text items; both are
  // stored as UTF-8 characters, so the site's search finds the words.
  EXPECT_TRUE(intro.contains("<div>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80, "
                             "\xCE\xB1\xCE\xB2 caf\xC3\xA9 &lt;&amp;&gt;</div>\r\n"))
      << intro.toStdString();
  EXPECT_FALSE(intro.contains('?')) << intro.toStdString();
  EXPECT_FALSE(intro.contains("&#")) << intro.toStdString();
}

}  // namespace
}  // namespace pennaro::test
