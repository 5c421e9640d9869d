/*
 * Checks the texts that numbered items get, first the formatting of a single number and then the
 * counting over a whole document. Each fixture test starts with an empty document on a fresh style
 * sheet, puts sequence items and notes into it and reads the texts back with Labels(). The main
 * document and its note texts share one list, kept in reading order. Reading that list brings a
 * stale one up to date, so IsStale() has to be asked before Labels() to see what an edit left
 * behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/CustomDVData.h"
#include "document/DVSequences.h"
#include "document/DVStyle.h"

namespace pennaro {
namespace {

// Letters count without a zero digit: 27 is 26 + 1, "AA"; 52 is 26 + 26, "az"; 703 is 676 + 26 +
// 1, "AAA". A value with no letter form gives an empty text, while Roman numbers below 1 give "?".
TEST(Sequences, NumberFormats) {
  struct Case {
    int value;
    TDVSeqType type;
    const char* text;
  };
  const Case cases[] = {
      {1, TDVSeqType::dvseqDecimal, "1"},          {-3, TDVSeqType::dvseqDecimal, "-3"},
      {1, TDVSeqType::dvseqUpperAlpha, "A"},       {26, TDVSeqType::dvseqUpperAlpha, "Z"},
      {27, TDVSeqType::dvseqUpperAlpha, "AA"},     {52, TDVSeqType::dvseqLowerAlpha, "az"},
      {703, TDVSeqType::dvseqUpperAlpha, "AAA"},   {0, TDVSeqType::dvseqLowerAlpha, ""},
      {1994, TDVSeqType::dvseqUpperRoman, "MCMXCIV"}, {4, TDVSeqType::dvseqLowerRoman, "iv"},
      {3999, TDVSeqType::dvseqUpperRoman, "MMMCMXCIX"}, {0, TDVSeqType::dvseqUpperRoman, "?"},
      {-1, TDVSeqType::dvseqLowerRoman, "?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatSequenceNumber(c.value, c.type), c.text) << c.value << " " << int(c.type);
}

class SequencesTest : public ::testing::Test {
 protected:
  SequencesTest() : style(CreateInitialStyleSheet()), doc(style.get()) {}

  // The item belongs to no document yet; the caller hands it over with AppendItem or InsertItem.
  static TDVItemPtr<TDVSeqItemInfo> Seq(const char* name, TDVSeqType type = TDVSeqType::dvseqDecimal,
                                        bool reset = false, int start = 1) {
    auto item = std::make_unique<TDVSeqItemInfo>();
    item->SeqName = name;
    item->NumberType = type;
    item->Reset = reset;
    item->StartFrom = start;
    return item;
  }
  // Unlike Seq(), this needs the fixture's document, because a note is constructed with the
  // document it is meant for.
  TDVItemPtr<TDVFootnoteItemInfo> Footnote() {
    return doc.NewItem<TDVFootnoteItemInfo>(doc);
  }
  TDVItemPtr<TDVEndnoteItemInfo> Endnote() { return doc.NewItem<TDVEndnoteItemInfo>(doc); }

  // Items() recomputes a stale list first, so the texts are current and IsStale() is false
  // afterwards.
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (const TDVSeqItemInfo* item : doc.Sequences().Items()) out.push_back(item->Text);
    return out;
  }

  // Declared before doc, which is built from its raw pointer: the sheet is then constructed first
  // and destroyed last.
  std::unique_ptr<TDVStyle> style;
  TCustomDVData doc;
};

TEST_F(SequencesTest, CountsPerNameWithoutCaseWithResetsAndNoteNumberings) {
  doc.Sequences();  // made before the items: they register as they come
  doc.AppendItem("", Seq("Figure"));
  doc.AppendItem("", Seq("table", TDVSeqType::dvseqUpperAlpha));
  doc.AppendItem("", Seq("FIGURE", TDVSeqType::dvseqUpperRoman));
  doc.AppendItem("", Footnote());
  doc.AppendItem("", Seq("figure", TDVSeqType::dvseqDecimal, true, 10));
  doc.AppendItem("", Endnote());
  doc.AppendItem("", Footnote());
  doc.AppendItem("", Seq("Figure"));
  doc.AppendItem("", Seq("Table", TDVSeqType::dvseqLowerAlpha, true, 0));
  doc.AppendItem("", Endnote());
  // Notes ignore reset and count by kind, not by name.
  auto note = Footnote();
  note->Reset = true;
  note->StartFrom = 7;
  note->SeqName = "Figure";
  doc.AppendItem("", std::move(note));
  EXPECT_FALSE(doc.Sequences().IsStale());
  // The "figure" counter runs 1, II, 10, 11 across its spellings and formats, and "table" runs A
  // and then a reset to 0, which has no letter. Footnotes run 1, 2, 3 and endnotes i, ii on their
  // own.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1", "A", "II", "1", "10", "i", "2", "11", "", "ii", "3"}));

  // The number format of footnotes comes from the style sheet, so after Invalidate() the first and
  // third footnotes read A and C.
  style->FootnoteNumbering = TDVSeqType::dvseqUpperAlpha;
  doc.Sequences().Invalidate();
  EXPECT_EQ(Labels()[3], "A");
  EXPECT_EQ(Labels()[10], "C");
}

TEST_F(SequencesTest, DocumentOrderDescendsIntoNoteTextsAtTheNotesPlace) {
  auto first = Footnote();
  first->Document().AppendItem("", Seq("s"));  // built before the note is inserted
  doc.AppendItem("", Seq("s"));
  doc.AppendItem("", std::move(first));
  TCustomDVData& noteText = static_cast<TDVFootnoteItemInfo&>(doc.GetItem(1)).Document();
  EXPECT_EQ(&noteText.RootData(), &doc);
  doc.AppendItem("", Seq("s"));
  // Appended to an earlier note text: lands before the last item of the main document.
  noteText.AppendItem("", Seq("s"));

  const auto& items = doc.Sequences().Items();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0], &doc.GetItem(0));
  EXPECT_EQ(items[1], &doc.GetItem(1));
  EXPECT_EQ(items[2], &noteText.GetItem(0));
  EXPECT_EQ(items[3], &noteText.GetItem(1));
  EXPECT_EQ(items[4], &doc.GetItem(2));
  // The note has its own count, hence the second "1"; the "s" items run 1, 2, 3, 4 through the
  // main text, the note text and back.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1", "1", "2", "3", "4"}));
  EXPECT_EQ(doc.Sequences().IndexOf(static_cast<TDVSeqItemInfo&>(doc.GetItem(2))), 4);
  // Asked through the note text, the index is still the one in the whole document's list.
  EXPECT_EQ(noteText.Sequences().IndexOf(static_cast<TDVSeqItemInfo&>(noteText.GetItem(0))), 2);
  TDVSeqItemInfo outsider;
  EXPECT_EQ(doc.Sequences().IndexOf(outsider), -1);
}

TEST_F(SequencesTest, InsertionBeforeTheEndAndChangesRecomputeTheOrder) {
  doc.AppendItem("", Seq("s"));
  doc.AppendItem("", Seq("s"));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1", "2"}));
  doc.InsertItem(0, "", Seq("s", TDVSeqType::dvseqLowerRoman));
  EXPECT_TRUE(doc.Sequences().IsStale());
  EXPECT_EQ(Labels(), (std::vector<std::string>{"i", "2", "3"}));
  // Text items never touch the list.
  doc.AppendTextItem("x", 0, 0, 0, false);
  EXPECT_FALSE(doc.Sequences().IsStale());
  // Item 3 is the text item, so reporting a change of it leaves the list valid; item 1 is a
  // sequence item.
  doc.SequenceItemsChanged(doc.GetItem(3));
  EXPECT_FALSE(doc.Sequences().IsStale());
  doc.SequenceItemsChanged(doc.GetItem(1));
  EXPECT_TRUE(doc.Sequences().IsStale());
  doc.ClearItems();
  EXPECT_TRUE(doc.Sequences().Items().empty());
}

// The note goes last but brings a sequence item of its own, so adding just the note to the end of
// the list would lose the inner "2".
TEST_F(SequencesTest, ANoteHoldingSequencesInsertedAtTheEndStillRecomputes) {
  doc.AppendItem("", Seq("s"));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1"}));
  auto note = Footnote();
  note->Document().AppendItem("", Seq("s"));
  doc.AppendItem("", std::move(note));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1", "1", "2"}));
}

}  // namespace
}  // namespace pennaro
