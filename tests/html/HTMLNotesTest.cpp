// Sequence fields, footnotes, endnotes and note references in HTML, and the two note sections
// at the end of the main document. Expectations are the exact bytes.
#include "html/HTMLNotes.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "HTMLTestSupport.h"
#include "document/DVSequences.h"
#include "html/HTMLWriter.h"

namespace pennaro {
namespace {

using namespace pennaro::testing;

// Returns what lies between the fixed head and the end line, cut out by length alone. The contents
// of those two parts are not compared here.
std::string Save(const TestDoc& d, TDVSaveOptions options = {}) {
  std::ostringstream out;
  EXPECT_TRUE(SaveHTMLToStream(d.view, out, "", "", "", options));
  const std::string html = out.str();
  // The sizes are unsigned, so without this check a short result would wrap around in the
  // subtraction below. The prefix makes such a result recognisable in the failure message.
  if (html.size() < kHead.size() + kEnd.size()) return "(short) " + html;
  return html.substr(kHead.size(), html.size() - kHead.size() - kEnd.size());
}

// Appends a sequence field and returns it. With reset the counter takes the start value, so 4
// prints as 4 and the next field of that name as 5. The cases here change the start value only
// together with reset.
TDVSeqItemInfo& Seq(TCustomDVData& into, const std::string& name, TDVSeqType type, bool reset = false, int start = 1,
                    int textStyleNo = 0) {
  auto item = std::make_unique<TDVSeqItemInfo>();
  item->SeqName = name;
  item->NumberType = type;
  item->Reset = reset;
  item->StartFrom = start;
  item->TextStyleNo = textStyleNo;
  return TestDoc::Add(into, std::move(item));
}

// Each case builds its own document, and the expected body includes the note sections, because
// those are written before the end line.
struct NoteCase {
  const char* name;
  std::function<void(TestDoc&)> build;
  std::string body;  // from the base font line up to the end line
};

TEST(HTMLNotes, WriteTheseBytes) {
  using T = TDVSeqType;
  const NoteCase cases[] = {
      {"sequence of every numbering type",
       [](TestDoc& d) {
         // The empty text opens the paragraph that the following fields continue, which is why the
         // expected bytes hold one div. For each type the pair is 4 and then 5: "45", "de", "DE",
         // "ivv", "IVV".
         d.Text("");
         for (T type : {T::dvseqDecimal, T::dvseqLowerAlpha, T::dvseqUpperAlpha, T::dvseqLowerRoman, T::dvseqUpperRoman}) {
           Seq(d.data, "s", type, true, 4);
           Seq(d.data, "S", type);  // the name is compared without regard to case
           d.More(" ");
         }
       },
       Body("<div>45 de DE ivv IVV </div>\r\n")},
      {"alphabetic below 1 is empty, Roman below 1 is a question mark",
       [](TestDoc& d) {
         // The brackets and the bar mark where each field stands, so that the empty result for 0
         // can be told from a missing field.
         d.Text("[");
         Seq(d.data, "a", T::dvseqUpperAlpha, true, 0);
         d.More("|");
         Seq(d.data, "r", T::dvseqLowerRoman, true, -2);
         d.More("]");
       },
       Body("<div>[|?]</div>\r\n")},
      {"counters per name; AA after Z",
       [](TestDoc& d) {
         d.Text("");
         // Counter x starts at 26, which is Z, and its next field is 27, which is AA. The y field
         // in between starts its own counter at 1 and leaves x alone.
         Seq(d.data, "x", T::dvseqUpperAlpha, true, 26);
         Seq(d.data, "y", T::dvseqDecimal);
         Seq(d.data, "x", T::dvseqUpperAlpha);
       },
       Body("<div>Z1AA</div>\r\n")},
      {"a sequence in its text style",
       [](TestDoc& d) {
         d.Text("Figure ");
         Seq(d.data, "f", T::dvseqDecimal, false, 1, 1);
       },
       Body("<div>Figure <font color=\"#0000ff\"><b>1</b></font></div>\r\n")},
      {"two footnotes",
       [](TestDoc& d) {
         // Anchors count from 0 and the visible numbers from 1. One line separates the notes from
         // the text, and each note text comes with its own base font after its anchor.
         d.Text("a");
         d.Footnote("first");
         d.More("b");
         d.Footnote("second");
       },
       Body("<div>a<a href=\"#footnote0\">1</a>b<a href=\"#footnote1\">2</a></div>\r\n") + kNoteLine +
           "<a name=\"footnote0\"></a>" + Body("<div>first</div>\r\n") + "<a name=\"footnote1\"></a>" +
           Body("<div>second</div>\r\n")},
      {"an endnote: Roman numbers, its own section after the footnotes",
       [](TestDoc& d) {
         // The anchor position is shared by both kinds of note, giving endnote0, footnote1 and
         // endnote2, while the visible numbers are counted per kind: i, 1, ii. The footnotes'
         // section comes first although an endnote is first in the text.
         d.Text("a");
         d.Endnote("end");
         d.Footnote("foot");
         d.Endnote("end 2");
       },
       Body("<div>a<a href=\"#endnote0\">i</a><a href=\"#footnote1\">1</a><a href=\"#endnote2\">ii</a></div>\r\n") +
           kNoteLine + "<a name=\"footnote1\"></a>" + Body("<div>foot</div>\r\n") + kNoteLine +
           "<a name=\"endnote0\"></a>" + Body("<div>end</div>\r\n") + "<a name=\"endnote2\"></a>" +
           Body("<div>end 2</div>\r\n")},
      {"positions count every sequence item before the note",
       [](TestDoc& d) {
         // The sequence field takes position 0, so the note's anchor is footnote1. Its visible
         // number is still 1, since that counts footnotes alone.
         d.Text("");
         Seq(d.data, "f", T::dvseqDecimal);
         d.Footnote("n");
       },
       Body("<div>1<a href=\"#footnote1\">1</a></div>\r\n") + kNoteLine + "<a name=\"footnote1\"></a>" +
           Body("<div>n</div>\r\n")},
      {"note references inside the notes take their note's number",
       [](TestDoc& d) {
         d.Text("a");
         for (const char* text : {" one", " two"}) {
           TDVFootnoteItemInfo& note = d.Footnote("");
           // The empty text starts the note's paragraph, and the reference and the text behind it
           // continue that paragraph. The reference is written as a plain number without a link.
           note.Document().AppendTextItem("", 0, 0, 0, false);
           TestDoc::Add(note.Document(), std::make_unique<TDVNoteReferenceItemInfo>());
           TestDoc::Text(note.Document(), text, -1);
         }
       },
       Body("<div>a<a href=\"#footnote0\">1</a><a href=\"#footnote1\">2</a></div>\r\n") + kNoteLine +
           "<a name=\"footnote0\"></a>" + Body("<div>1 one</div>\r\n") + "<a name=\"footnote1\"></a>" +
           Body("<div>2 two</div>\r\n")},
      {"a note inside a note is numbered and listed too",
       [](TestDoc& d) {
         d.Text("a");
         // The outer note is filled before it joins the document, so numbering has to reach a note
         // that was nested earlier. The inner one gets 2 and its text follows the outer note's
         // text.
         auto outer = std::make_unique<TDVFootnoteItemInfo>(d.data);
         TestDoc::Text(outer->Document(), "x");
         TestDoc::AddNote<TDVFootnoteItemInfo>(outer->Document(), "inner");
         TestDoc::Add(d.data, std::move(outer));
       },
       Body("<div>a<a href=\"#footnote0\">1</a></div>\r\n") + kNoteLine + "<a name=\"footnote0\"></a>" +
           Body("<div>x<a href=\"#footnote1\">2</a></div>\r\n") + "<a name=\"footnote1\"></a>" +
           Body("<div>inner</div>\r\n")},
      {"a note's text keeps its checkpoints, counted from 0",
       [](TestDoc& d) {
         // Both checkpoints come out as DocViewCheckpoint0, because the note's text starts its own
         // count. Their names "m" and "n" do not appear in the output.
         d.data.AddNamedCheckpoint("m", false, 0);
         d.Text("a");
         auto note = std::make_unique<TDVFootnoteItemInfo>(d.data);
         note->Document().AddNamedCheckpoint("n", false, 0);
         TestDoc::Text(note->Document(), "t");
         TestDoc::Add(d.data, std::move(note));
       },
       Body("<div>\r\n<a name=DocViewCheckpoint0></a>\r\na<a href=\"#footnote0\">1</a></div>\r\n") + kNoteLine +
           "<a name=\"footnote0\"></a>" + Body("<div>\r\n<a name=DocViewCheckpoint0></a>\r\nt</div>\r\n")},
      {"an empty note text",
       [](TestDoc& d) {
         // The anchor is written even for an empty text, so the link in the main text still has a
         // target. The body then holds no div at all.
         d.Text("a");
         d.Footnote("");
       },
       Body("<div>a<a href=\"#footnote0\">1</a></div>\r\n") + kNoteLine + "<a name=\"footnote0\"></a>" + Body("")},
      {"no notes, no sections", [](TestDoc& d) { d.Text("a"); }, Body("<div>a</div>\r\n")},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoc d;
    c.build(d);
    EXPECT_EQ(Save(d), c.body);
  }
}

TEST(HTMLNotes, NumbersFollowTheStyleSheetAndChangesToTheDocument) {
  TestDoc d;
  // The numbering type belongs to the style sheet, so it is set once there and applies to both
  // footnotes.
  d.style->FootnoteNumbering = TDVSeqType::dvseqUpperAlpha;
  d.Text("a");
  d.Footnote("x");
  d.Footnote("y");
  EXPECT_NE(Save(d).find("<div>a<a href=\"#footnote0\">A</a><a href=\"#footnote1\">B</a></div>"), std::string::npos);
  // A note inserted in front: numbers and anchors follow the new order on the next save.
  auto first = std::make_unique<TDVFootnoteItemInfo>(d.data);
  TestDoc::Text(first->Document(), "w");
  // The note has to continue the paragraph of "a". Starting a new one would split the single div
  // expected below.
  first->SetContinuesPara(true);
  first->ParaNo = 0;
  // Index 1 is directly behind the text "a", so the two earlier notes move back from A and B to B
  // and C.
  d.data.InsertItem(1, "", std::move(first));
  const std::string html = Save(d);
  EXPECT_NE(html.find("<div>a<a href=\"#footnote0\">A</a><a href=\"#footnote1\">B</a><a href=\"#footnote2\">C</a>"),
            std::string::npos);
  EXPECT_NE(html.find("<a name=\"footnote0\"></a>" + Body("<div>w</div>\r\n")), std::string::npos);
}

}  // namespace
}  // namespace pennaro
