// The .docx reader: small packages made in the test, loaded as the import run loads an article,
// and the items or the HTML body they give.
#include <gtest/gtest.h>

#include <functional>

#include "DocxTestSupport.h"
#include "RtfBuilderTestSupport.h"
#include "readers/docx/DocxLoader.h"

namespace pennaro::test {
namespace {

class DocxTest : public BuilderTest {
 protected:
  std::string Write(const DocxDocument& doc, const std::string& name = "article.docx") {
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(WriteZip(path, doc.Parts()));
    return path;
  }
  // The body of the article's HTML, as the import run writes it.
  std::string Body(const DocxDocument& doc) {
    const std::string html = HTML(Write(doc));
    const std::string open = "face=\"Arial\">\r\n";
    const std::size_t start = html.find(open);
    const std::size_t end = html.rfind("</font>\r\n</body>");
    if (start == std::string::npos || end == std::string::npos || end < start) return html;
    std::string body = html.substr(start + open.size(), end - start - open.size());
    std::string out;
    for (const char c : body)
      if (c != '\r') out += c;
    return out;
  }
  std::string HTML(const std::string& path) {
    view.Clear();
    loaded = LoadArticle(view, path, report);
    std::ostringstream out;
    EXPECT_TRUE(SaveHTMLToStream(view, out, dir + "/", "", "", TDVSaveOptions{TDVSaveOption::dvsoUTF8}));
    return out.str();
  }
  bool loaded = false;
  TArticleLoadReport report;
};

struct BodyCase {
  const char* name;
  DocxDocument doc;
  const char* html;
};


std::string R(const std::string& inner, const std::string& props = {}) {
  return "<w:r>" + (props.empty() ? "" : "<w:rPr>" + props + "</w:rPr>") + inner + "</w:r>";
}
std::string T(const std::string& text) { return "<w:t xml:space=\"preserve\">" + text + "</w:t>"; }
std::string P(const std::string& inner, const std::string& props = {}) {
  return "<w:p>" + (props.empty() ? "" : "<w:pPr>" + props + "</w:pPr>") + inner + "</w:p>";
}
std::string Cell(const std::string& inner, const std::string& props = {}) {
  return "<w:tc>" + (props.empty() ? "" : "<w:tcPr>" + props + "</w:tcPr>") + inner + "</w:tc>";
}
std::string Table(const std::string& rows, const std::string& grid, const std::string& props = {}) {
  return "<w:tbl><w:tblPr>" + props + "</w:tblPr><w:tblGrid>" + grid + "</w:tblGrid>" + rows + "</w:tbl>";
}
const std::string kGrid2 = "<w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"2880\"/>";
const std::string kStyles =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Loud\"><w:name w:val=\"Loud\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Louder\"><w:name w:val=\"Louder\"/><w:basedOn w:val=\"Loud\"/>"
    "<w:rPr><w:i/><w:color w:val=\"0000FF\"/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Em\"><w:name w:val=\"Em\"/><w:rPr><w:u w:val=\"single\"/></w:rPr></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/><w:tblPr><w:tblBorders>"
    "<w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\"/><w:right w:val=\"single\"/>"
    "</w:tblBorders></w:tblPr></w:style>";
const std::string kNumbering =
    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/>"
    "<w:lvlText w:val=\"%2)\"/></w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"*\"/>"
    "</w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"
    "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"7\"/>"
    "</w:lvlOverride></w:num>";
std::string Item(int num, int level, const std::string& text) {
  return P(R(T(text)), "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
                             std::to_string(num) + "\"/></w:numPr>");
}
const std::string kLinkRel =
    "<Relationship Id=\"rIdL\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\""
    " Target=\"https://example.com/a?b=1&amp;c=2\" TargetMode=\"External\"/>";
const std::string kScriptRel =
    "<Relationship Id=\"rIdJ\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\""
    " Target=\"javascript:alert(1)\" TargetMode=\"External\"/>";
std::string Field(const std::string& instruction, const std::string& result) {
  return R("<w:fldChar w:fldCharType=\"begin\"/>") + R("<w:instrText xml:space=\"preserve\">" + instruction + "</w:instrText>") +
         R("<w:fldChar w:fldCharType=\"separate\"/>") + R(T(result)) + R("<w:fldChar w:fldCharType=\"end\"/>");
}
const std::string kNotes =
    "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
    "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Note one.</w:t></w:r></w:p></w:footnote>";
const std::string kEndnotes = "<w:endnote w:id=\"2\"><w:p><w:r><w:t>End text.</w:t></w:r></w:p></w:endnote>";

// Each feature of the text as a small document and the HTML body the import run writes for it.
TEST_F(DocxTest, FeaturesReachTheHTML) {
  const BodyCase cases[] = {
      {"runs", DocxDocument(P(R(T("plain"))) + P(R(T("bold"), "<w:b/>")) +
                            P(R(T("it"), "<w:i/><w:u w:val=\"single\"/><w:strike/>")) +
                            P(R(T("up"), "<w:vertAlign w:val=\"superscript\"/><w:color w:val=\"FF0000\"/><w:sz w:val=\"40\"/>")) +
                            P(R(T("down"), "<w:vertAlign w:val=\"subscript\"/><w:caps/><w:rFonts w:ascii=\"Courier New\"/>")) +
                            P(R(T("mark"), "<w:highlight w:val=\"yellow\"/>")) + P(R(T("gone"), "<w:vanish/>") + R(T("kept")))), R"html(<div><font face="Times New Roman">plain</font></div>
<div><font face="Times New Roman"><b>bold</b></font></div>
<div><font face="Times New Roman"><i><u><s>it</s></u></i></font></div>
<div><font size=6 color="#ff0000" face="Times New Roman"><sup>up</sup></font></div>
<div><font face="Courier New"><sub>down</sub></font></div>
<div><font face="Times New Roman">mark</font><font face="Times New Roman">kept</font></div>
)html"},
      {"styles", DocxDocument(P(R(T("normal"))) + P(R(T("loud")), "<w:pStyle w:val=\"Loud\"/>") +
                              P(R(T("louder")) + R(T(" not bold"), "<w:b w:val=\"0\"/>"), "<w:pStyle w:val=\"Louder\"/>") +
                              P(R(T("em"), "<w:rStyle w:val=\"Em\"/>"))).Styles(kStyles), R"html(<div><font size=3>normal</font></div>
<div align=center><font size=3><b>loud</b></font></div>
<div align=center><font size=3 color="#0000ff"><b><i>louder</i></b></font><font size=3 color="#0000ff"><i> not bold</i></font></div>
<div><font size=3><u>em</u></font></div>
)html"},
      {"alignment", DocxDocument(P(R(T("c")), "<w:jc w:val=\"center\"/>") + P(R(T("r")), "<w:jc w:val=\"right\"/>") +
                                 P(R(T("j")), "<w:jc w:val=\"both\"/>")), R"html(<div align=center><font face="Times New Roman">c</font></div>
<div align=right><font face="Times New Roman">r</font></div>
<div align=justify><font face="Times New Roman">j</font></div>
)html"},
      {"breaks and tabs", DocxDocument(P(R(T("a") + "<w:br/>" + T("b") + "<w:tab/>" + T("c") + "<w:br w:type=\"page\"/>" + T("d") + "<w:cr/>" + T("e")))), R"html(<div><font face="Times New Roman">a</font><br>
<font face="Times New Roman">b</font><font face="Times New Roman"> &nbsp; &nbsp; &nbsp; &nbsp;</font><font face="Times New Roman">c</font></div>
<div><font face="Times New Roman">d</font><br>
<font face="Times New Roman">e</font></div>
)html"},
      {"symbols and escapes", DocxDocument(P(R(T("x{\\}&lt;&amp; \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") + "<w:sym w:font=\"Symbol\" w:char=\"F061\"/>" + "<w:sym w:font=\"Arial\" w:char=\"03A9\"/>"))), R"html(<div><font face="Times New Roman">x{\}&lt;&amp; </font><font face="Times New Roman">é€&#128512;α</font>Ω</div>
)html"},
      {"hyperlinks", DocxDocument("<w:p><w:hyperlink r:id=\"rIdL\" w:tooltip=\"Tip\">" + R(T("out")) + "</w:hyperlink>" + R(T(" and ")) +
                                  "<w:hyperlink w:anchor=\"there\">" + R(T("in")) + "</w:hyperlink>" +
                                  "<w:hyperlink r:id=\"rIdJ\">" + R(T("script")) + "</w:hyperlink></w:p>" +
                                  "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"there\"/>" + R(T("target")) + "<w:bookmarkEnd w:id=\"0\"/></w:p>")
                                  .Relationships(kLinkRel + kScriptRel), R"html(<div><a href="https://example.com/a?b=1&amp;c=2" title="Tip"><font face="Times New Roman">out</font></a><font face="Times New Roman"> and </font><a href="#DocViewCheckpoint0"><font face="Times New Roman">in</font></a><font face="Times New Roman">script</font></div>
<div>
<a name=DocViewCheckpoint0></a>
<font face="Times New Roman">target</font></div>
)html"},
      {"fields", DocxDocument(P(Field(" HYPERLINK \"http://example.org/\" ", "field link") + R(T(" page ")) + Field(" PAGE ", "7")) +
                              P("<w:fldSimple w:instr=\" HYPERLINK &quot;http://simple.example/&quot; \">" + R(T("simple")) + "</w:fldSimple>" +
                                "<w:fldSimple w:instr=\" DATE \">" + R(T("today")) + "</w:fldSimple>")), R"html(<div><a href="http://example.org/"><font face="Times New Roman">field link</font></a><font face="Times New Roman"> page 7</font></div>
<div><a href="http://simple.example/"><font face="Times New Roman">simple</font></a><font face="Times New Roman">today</font></div>
)html"},
      {"table", DocxDocument(Table("<w:tr><w:trPr><w:tblHeader/></w:trPr>" + Cell(P(R(T("h1")))) + Cell(P(R(T("h2")))) + "</w:tr>" +
                                   "<w:tr>" + Cell(P(R(T("wide"))), "<w:gridSpan w:val=\"2\"/>") + "</w:tr>" +
                                   "<w:tr>" + Cell(P(R(T("tall"))), "<w:vMerge w:val=\"restart\"/>") + Cell(P(R(T("x"))) + P(R(T("y")))) + "</w:tr>" +
                                   "<w:tr>" + Cell(P(""), "<w:vMerge/>") + Cell(P(R(T("z")))) + "</w:tr>",
                                   kGrid2, "<w:tblStyle w:val=\"Grid\"/>") + P(R(T("after")))).Styles(kStyles), R"html(<div><table border=1 cellpadding=0 bordercolor="#000000" cellspacing=-1>
<tr valign=top>
<td width=96 valign=top><font size=2 color="#000000" face="Arial">
<div><font size=3>h1</font></div>
</font>
</td>
<td width=192 valign=top><font size=2 color="#000000" face="Arial">
<div><font size=3>h2</font></div>
</font>
</td>
</tr>
<tr valign=top>
<td colspan=2 width=288 valign=top><font size=2 color="#000000" face="Arial">
<div><font size=3>wide</font></div>
</font>
</td>
</tr>
<tr valign=top>
<td rowspan=2 width=96 valign=top><font size=2 color="#000000" face="Arial">
<div><font size=3>tall</font></div>
</font>
</td>
<td width=192 valign=top><font size=2 color="#000000" face="Arial">
<div><font size=3>x</font></div>
<div><font size=3>y</font></div>
</font>
</td>
</tr>
<tr valign=top>
<td width=192 valign=top><font size=2 color="#000000" face="Arial">
<div><font size=3>z</font></div>
</font>
</td>
</tr>
</table>
</div>
<div><font size=3>after</font></div>
)html"},
      {"nested table", DocxDocument(Table("<w:tr>" + Cell(P(R(T("outer"))) + Table("<w:tr>" + Cell(P(R(T("inner1")))) + Cell(P(R(T("inner2")))) + "</w:tr>", kGrid2) + P("")) +
                                          Cell(P(R(T("right")))) + "</w:tr>", kGrid2)), R"html(<div><table border=0 cellpadding=0 bordercolor="#000000" cellspacing=-1>
<tr valign=top>
<td width=96 valign=top><font size=2 color="#000000" face="Arial">
<div><font face="Times New Roman">outer</font></div>
<div><table border=0 cellpadding=0 bordercolor="#000000" cellspacing=-1>
<tr valign=top>
<td width=96 valign=top><font size=2 color="#000000" face="Arial">
<div><font face="Times New Roman">inner1</font></div>
</font>
</td>
<td width=192 valign=top><font size=2 color="#000000" face="Arial">
<div><font face="Times New Roman">inner2</font></div>
</font>
</td>
</tr>
</table>
</div>
</font>
</td>
<td width=192 valign=top><font size=2 color="#000000" face="Arial">
<div><font face="Times New Roman">right</font></div>
</font>
</td>
</tr>
</table>
</div>
)html"},
      {"lists", DocxDocument(Item(1, 0, "one") + Item(1, 0, "two") + Item(1, 1, "two a") + Item(1, 0, "three") + P(R(T("between"))) +
                             Item(2, 0, "dot") + Item(3, 0, "seven") + Item(3, 0, "eight")).Numbering(kNumbering), R"html(<ol>
<li value=1><font face="Times New Roman">one</font></li>
<li value=2><font face="Times New Roman">two</font></li>
<ol type="a">
<li value=1><font face="Times New Roman">two a</font></li>
</ol>
<li value=3><font face="Times New Roman">three</font></li>
</ol>
<div><font face="Times New Roman">between</font></div>
<ul>
<li><font face="Times New Roman">dot</font></li>
</ul>
<ol>
<li value=7><font face="Times New Roman">seven</font></li>
<li value=8><font face="Times New Roman">eight</font></li>
</ol>
)html"},
      {"notes", DocxDocument(P(R(T("See")) + R("<w:footnoteReference w:id=\"1\"/>", "<w:vertAlign w:val=\"superscript\"/>") + R(T(" and")) +
                               R("<w:endnoteReference w:id=\"2\"/>") + R("<w:footnoteReference w:id=\"99\"/>") + R(T(".")))).Footnotes(kNotes).Endnotes(kEndnotes), R"html(<div><font face="Times New Roman">See</font><font face="Times New Roman"><sup><a href="#footnote0">1</a></sup></font><font face="Times New Roman"> and</font><font face="Times New Roman"><sup><a href="#endnote1">i</a></sup></font><font face="Times New Roman">.</font></div>
</font>
<hr noshade color="#c0c0c0" width="30%" align="left" size="2" >
<a name="footnote0"></a><font size=2 color="#000000" face="Arial">
<div><font face="Times New Roman"> Note one.</font></div>
</font>
<hr noshade color="#c0c0c0" width="30%" align="left" size="2" >
<a name="endnote1"></a><font size=2 color="#000000" face="Arial">
<div><font face="Times New Roman">End text.</font></div>
)html"},
      {"changes and controls", DocxDocument("<w:p><w:ins w:id=\"1\" w:author=\"a\">" + R(T("inserted ")) + "</w:ins><w:del w:id=\"2\" w:author=\"a\">" +
                                            R("<w:delText>deleted</w:delText>") + "</w:del>" + R(T("plain")) + "</w:p>" +
                                            "<w:sdt><w:sdtPr><w:alias w:val=\"x\"/><w:text/></w:sdtPr><w:sdtContent>" + P(R(T("controlled"))) + "</w:sdtContent></w:sdt>"), R"html(<div><font face="Times New Roman">inserted plain</font></div>
<div><font face="Times New Roman">controlled</font></div>
)html"},
      {"comments and moves", DocxDocument("<w:p><w:commentRangeStart w:id=\"0\"/>" + R(T("said")) + "<w:commentRangeEnd w:id=\"0\"/>" +
                                          R("<w:commentReference w:id=\"0\"/>") + "<w:moveFrom w:id=\"1\">" + R(T(" old place")) +
                                          "</w:moveFrom><w:moveTo w:id=\"2\">" + R(T(" new place")) + "</w:moveTo></w:p>"), R"html(<div><font face="Times New Roman">said new place</font></div>
)html"},
      {"text box", DocxDocument(P(R(T("before ")) + R("<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:extent cx=\"100\" cy=\"100\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>" +
                                P(R(T("boxed"))) + "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>" +
                                P(R(T("fallback"))) + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent>") + R(T("after")))), R"html(<div><font face="Times New Roman">before </font></div>
<div><font face="Times New Roman">boxed</font></div>
<div><font face="Times New Roman">after</font></div>
)html"},
      {"unknown choice", DocxDocument(P(R("<mc:AlternateContent><mc:Choice Requires=\"future\">" + T("new") + "</mc:Choice><mc:Fallback>" + T("old") + "</mc:Fallback></mc:AlternateContent>"))), R"html(<div><font face="Times New Roman">old</font></div>
)html"},
  };
  for (const BodyCase& c : cases) {
    EXPECT_EQ(Body(c.doc), c.html) << c.name;
    EXPECT_TRUE(loaded) << c.name << ": " << report.Problem;
  }
}


std::string DataFile(const std::string& name) { return ReadBytes(std::string(PENNARO_TEST_DATA_DIR) + "/pictures/" + name); }

std::string ImageRel(const std::string& id, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"" +
         target + "\"/>";
}
std::string Drawing(const std::string& id, bool anchored = false) {
  const std::string kind = anchored ? "wp:anchor" : "wp:inline";
  return R("<w:drawing><" + kind + "><wp:extent cx=\"952500\" cy=\"476250\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"" + id +
           "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></" + kind + "></w:drawing>");
}

// Pictures by their bytes whatever the part's name (PNG, JPEG, BMP, EMF, WMF, GIF), inline and anchored drawings and VML images;
// a picture the package does not hold, or one named outside it, leaves no item.
TEST_F(DocxTest, PicturesByTheirBytes) {
  const DocxDocument doc =
      DocxDocument(P(Drawing("p1") + Drawing("p2", true) + Drawing("p3") + Drawing("p4") + Drawing("p5") + Drawing("p6") + Drawing("missing") + Drawing("up") +
                     R("<w:pict><v:shape style=\"width:30pt;height:15pt\"><v:imagedata r:id=\"p1\"/></v:shape></w:pict>")))
          .Relationships(ImageRel("p1", "media/a.bin") + ImageRel("p2", "media/b.jpeg") + ImageRel("p3", "media/c.bmp") +
                         ImageRel("p4", "media/d.emf") + ImageRel("p5", "media/e.wmf") + ImageRel("p6", "media/f.gif") + ImageRel("missing", "media/none.png") +
                         ImageRel("up", "../../media/a.bin"))
          .Part("word/media/a.bin", DataFile("tiny.png"))
          .Part("word/media/b.jpeg", DataFile("tiny.jpg"))
          .Part("word/media/c.bmp", DataFile("rgb24.bmp"))
          .Part("word/media/d.emf", DataFile("vector.emf"))
          .Part("word/media/e.wmf", DataFile("vector.wmf"))
          .Part("word/media/f.gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF!\xF9\x04\x01\x00"
                                                "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 43))
          .Part("media/a.bin", DataFile("tiny.png"));
  view.Clear();
  EXPECT_TRUE(LoadArticle(view, Write(doc), report)) << report.Problem;
  EXPECT_EQ(Items(), "|P0 pic pic pic pic pic pic pic");
  const std::string html = Body(doc);
  EXPECT_NE(html.find("width=100 height=50"), std::string::npos) << html;  // the extent, 952500 EMU = 100 px
  EXPECT_NE(html.find("width=40 height=20"), std::string::npos) << html;   // the VML size, 30 pt = 40 px
}

// A picture used far more often than the inflation budget would allow to unpack it is read once.
TEST_F(DocxTest, PictureUsedManyTimesIsUnpackedOnce) {
  std::string jpeg = DataFile("tiny.jpg");
  std::uint32_t noise = 26;
  for (int i = 0; i < 300000; ++i) jpeg += static_cast<char>((noise = noise * 1103515245u + 12345u) >> 24);
  std::string body;
  for (int i = 0; i < 40; ++i) body += Drawing("p");
  const DocxDocument doc = DocxDocument(P(body)).Relationships(ImageRel("p", "media/big.jpg")).Part("word/media/big.jpg", jpeg);
  view.Clear();
  EXPECT_TRUE(LoadArticle(view, Write(doc), report)) << report.Problem;
  EXPECT_EQ(view.Data().ItemCount(), 40);
}

struct DamagedCase {
  const char* name;
  std::function<void(const std::string& path)> write;
  TDocxOutcome outcome;
  const char* problem;  // a part of the reason
  const char* text;     // text the article keeps
};

std::string Document(const std::string& body) { return DocxDocument(body).Parts()[2].second; }

DocxParts WithDocument(const std::string& xml) {
  DocxParts parts = DocxDocument().Parts();
  parts[2].second = xml;
  return parts;
}

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Untrusted packages end in a clear reason and what could be read, never in a crash, a hang or
// a load of the whole bomb.
TEST_F(DocxTest, DamagedAndHostilePackages) {
  const std::string text = P(R(T("kept text")));
  const std::string deep = [] {
    std::string open, close;
    for (int i = 0; i < 1000; ++i) open += "<w:sdt><w:sdtContent>", close += "</w:sdtContent></w:sdt>";
    return open + close;
  }();
  std::string bomb = "<?xml version=\"1.0\"?><w:document" + std::string(kDocxNamespaces) + "><w:body>";
  bomb.reserve(6u << 20);
  while (bomb.size() < (6u << 20)) bomb += "<w:p/>";
  bomb += "</w:body></w:document>";
  const DamagedCase cases[] = {
      {"not a zip", [](const std::string& p) { WriteBytes(p, "plain text, not a package"); }, TDocxOutcome::Unreadable, "ZIP", ""},
      {"truncated", [&](const std::string& p) {
         ASSERT_TRUE(WriteZip(p, DocxDocument(text).Parts()));
         const std::string bytes = ReadBytes(p);
         WriteBytes(p, bytes.substr(0, bytes.size() / 2));
       }, TDocxOutcome::Unreadable, "ZIP", ""},
      {"duplicate part", [&](const std::string& p) {
         DocxParts parts = DocxDocument(text).Parts();
         parts.emplace_back("word/document.xmZ", Document(P(R(T("other")))));
         ASSERT_TRUE(WriteZip(p, parts));
         std::string bytes = ReadBytes(p);
         for (std::size_t at = 0; (at = bytes.find("word/document.xmZ", at)) != std::string::npos;) bytes[at + 16] = 'l';
         WriteBytes(p, bytes);
       }, TDocxOutcome::Unreadable, "two parts of one name", ""},
      {"no document", [](const std::string& p) { ASSERT_TRUE(WriteZip(p, {{"notes.txt", "x"}})); }, TDocxOutcome::Unreadable, "not a Word document", ""},
      {"bomb", [&](const std::string& p) { ASSERT_TRUE(WriteZip(p, WithDocument(bomb))); }, TDocxOutcome::Unreadable, "far more than its size", ""},
      {"entity declaration", [&](const std::string& p) {
         ASSERT_TRUE(WriteZip(p, WithDocument("<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x \"xxxxxxxx\">]><w:document" +
                                              std::string(kDocxNamespaces) + "><w:body>" + P(R(T("&x;"))) + "</w:body></w:document>")));
       }, TDocxOutcome::Partial, "document type declaration (refused)", ""},
      {"external entity", [&](const std::string& p) {
         ASSERT_TRUE(WriteZip(p, WithDocument("<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><w:document" +
                                              std::string(kDocxNamespaces) + "><w:body>" + P(R(T("&x;"))) + "</w:body></w:document>")));
       }, TDocxOutcome::Partial, "refused", ""},
      {"deep nesting", [&](const std::string& p) { ASSERT_TRUE(WriteZip(p, DocxDocument(text + deep).Parts())); }, TDocxOutcome::Partial, "nested deeper", "kept text"},
      {"broken xml", [&](const std::string& p) { ASSERT_TRUE(WriteZip(p, DocxDocument(text + "<w:p><w:r></w:p>").Parts())); }, TDocxOutcome::Partial, "XML error", "kept text"},
      {"huge attribute", [&](const std::string& p) {
         ASSERT_TRUE(WriteZip(p, DocxDocument(P(R(T("kept text")), "<w:pStyle w:val=\"" + std::string(4u << 20, 'S') + "\"/>")).Parts()));
       }, TDocxOutcome::Read, "", "kept text"},
      {"damaged styles", [&](const std::string& p) { ASSERT_TRUE(WriteZip(p, DocxDocument(text).Styles("<w:style>").Parts())); }, TDocxOutcome::Partial, "styles", "kept text"},
  };
  for (const DamagedCase& c : cases) {
    const std::string path = dir + "/damaged.docx";
    c.write(path);
    const std::string html = HTML(path);
    EXPECT_EQ(loaded, c.outcome == TDocxOutcome::Read) << c.name;
    EXPECT_EQ(report.Partial, c.outcome == TDocxOutcome::Partial) << c.name;
    EXPECT_NE(report.Problem.find(c.problem), std::string::npos) << c.name << ": " << report.Problem;
    if (*c.text) EXPECT_NE(html.find(c.text), std::string::npos) << c.name;
    else EXPECT_EQ(view.Data().ItemCount(), 0) << c.name;
  }
}

// Names are known by their namespace, whatever prefix the part declares for it.
TEST_F(DocxTest, NamespacesWhateverTheirPrefixes) {
  const std::string main = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const struct {
    const char* name;
    std::string xml;
    const char* text;
  } cases[] = {
      {"own prefix", "<x:document xmlns:x=\"" + main + "\"><x:body><x:p><x:r><x:t>own prefix</x:t></x:r></x:p></x:body></x:document>", "own prefix"},
      {"default namespace", "<document xmlns=\"" + main + "\"><body><p><r><t>default</t></r></p></body></document>", "default"},
      {"redeclared inside", "<w:document xmlns:w=\"urn:other\"><w:body><w:p xmlns:w=\"" + main + "\"><w:r><w:t>inner</w:t></w:r></w:p>"
                            "<w:p><w:r><w:t>outer</w:t></w:r></w:p></w:body></w:document>", "inner"},
  };
  for (const auto& c : cases) {
    const std::string path = dir + "/prefixes.docx";
    ASSERT_TRUE(WriteZip(path, WithDocument(c.xml)));
    HTML(path);
    EXPECT_EQ(Items(), std::string("|P0 6\"") + c.text + "\"") << c.name;  // one item, of the text style added for it
  }
}

// Headings by their style's name or by an outline level reach the paragraph styles.
TEST_F(DocxTest, HeadingLevels) {
  const std::string styles = kStyles + "<w:style w:type=\"paragraph\" w:styleId=\"H2\"><w:name w:val=\"Heading 2\"/></w:style>"
                             "<w:style w:type=\"paragraph\" w:styleId=\"Part\"><w:name w:val=\"Part\"/><w:pPr>"
                             "<w:outlineLvl w:val=\"0\"/></w:pPr></w:style>";
  const DocxDocument doc = DocxDocument(P(R(T("by name")), "<w:pStyle w:val=\"H2\"/>") + P(R(T("by style level")), "<w:pStyle w:val=\"Part\"/>") +
                                        P(R(T("direct")), "<w:outlineLvl w:val=\"3\"/>") + P(R(T("body")), "<w:outlineLvl w:val=\"9\"/>"))
                               .Styles(styles);
  view.Clear();
  ASSERT_TRUE(LoadArticle(view, Write(doc), report)) << report.Problem;
  std::string levels;
  for (int i = 0; i < view.Data().ItemCount(); ++i)
    levels += std::to_string(style->ParaStyles[view.Data().GetItem(i).ParaNo].HeadingLevel);
  EXPECT_EQ(levels, "2140");
}

TEST_F(DocxTest, ReaderByName) {
  const DocxDocument doc(P(R(T("docx text"))));
  for (const char* name : {"a.docx", "B.DOCX", "c.DocX"}) {
    EXPECT_EQ(ArticleReaderFor(name), TArticleReader::Docx) << name;
    EXPECT_NE(HTML(Write(doc, name)).find("docx text"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace pennaro::test
