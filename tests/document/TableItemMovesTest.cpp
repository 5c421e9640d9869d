// Removing and moving ranges of items between documents, as table merges and the table builder
// do: texts, flags, checkpoints (chain, count, item numbers) and sub-documents go along.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/CustomDVData.h"
#include "document/DVSequences.h"
#include "document/DVStyle.h"
#include "document/DVTable.h"
#include "document/DocViewError.h"

namespace pennaro {
namespace {

// A document from a word list like "a b* c": one paragraph of one text item per word; a word ending in
// "*" gets a checkpoint named after it.
void Fill(TCustomDVData& doc, const std::string& words) {
  // Runs of spaces give empty words, which are skipped, and an empty list adds nothing. After the
  // last word pos ends up one past words.size(), which stops the loop.
  std::size_t pos = 0;
  while (pos < words.size()) {
    std::size_t end = words.find(' ', pos);
    if (end == std::string::npos) end = words.size();
    std::string word = words.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    const bool checkpoint = word.back() == '*';
    if (checkpoint) word.pop_back();
    // The checkpoint has to be added before its item: it waits as the pending checkpoint until the
    // next appended item takes it. The other way round, "a* b" would put the checkpoint on b.
    if (checkpoint) doc.AddNamedCheckpoint(word, false, 0);
    doc.AppendTextItem(word, 0, 0, 0, false);
  }
}

// Texts in order, then "|" and the checkpoint chain by name; checks links, counts and numbers.
std::string Describe(const TCustomDVData& doc) {
  std::string out;
  for (int i = 0; i < doc.ItemCount(); ++i) {
    EXPECT_EQ(doc.GetItem(i).ItemNo(), i);
    // The separator depends on out, not on i, so an empty text further on shows as a doubled
    // space, while one at the very start leaves no trace.
    if (!out.empty()) out += ' ';
    out += doc.GetItemText(i);
  }
  out += " |";
  int count = 0;
  // Starts below the first item number so that a checkpoint on item 0 passes the strict
  // comparison. From there the numbers must rise, which also rules out two checkpoints on one
  // item.
  int lastItemNo = -1;
  const TDVCPInfo* prev = nullptr;
  for (const TDVCPInfo* cp = doc.FirstCheckpoint(); cp; cp = cp->Next) {
    EXPECT_EQ(cp->Prev, prev);
    EXPECT_GT(cp->ItemNo(), lastItemNo);
    EXPECT_EQ(doc.GetItem(cp->ItemNo()).Checkpoint(), cp);
    lastItemNo = cp->ItemNo();
    out += ' ' + cp->Name;
    prev = cp;
    ++count;
  }
  EXPECT_EQ(doc.LastCheckpoint(), prev);
  // A pending checkpoint has no item yet and is not in the chain, but CheckpointCount() includes
  // it, so it is added here.
  EXPECT_EQ(doc.CheckpointCount(), count + (doc.PendingCheckpoint() ? 1 : 0));
  return out;
}

struct DeleteCase {
  const char* name;
  const char* items;
  int first;
  int count;
  const char* expected;
};

class DeleteItemsTest : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteItemsTest, LeavesTheRestInOrder) {
  const DeleteCase& c = GetParam();
  TDVStyle style;
  TCustomDVData doc(&style);
  Fill(doc, c.items);
  doc.DeleteItems(c.first, c.count);
  EXPECT_EQ(Describe(doc), c.expected);
}

// In Middle, deleting two items from index 1 takes b and c along with b's checkpoint, so a must be
// linked straight to d, whose item number drops from 3 to 1. First and Last give the chain a new
// start or end, All empties it, and Nothing shows that a count of 0 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteItemsTest,
    testing::Values(DeleteCase{"Middle", "a* b* c d*", 1, 2, "a d | a d"},
                    DeleteCase{"First", "a* b c*", 0, 1, "b c | c"},
                    DeleteCase{"Last", "a* b c*", 2, 1, "a b | a"},
                    DeleteCase{"All", "a* b* c*", 0, 3, " |"},
                    DeleteCase{"Nothing", "a* b", 1, 0, "a b | a"},
                    DeleteCase{"WithoutCheckpoints", "a* b c d*", 1, 2, "a d | a d"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeleteItems, RefusesRangesOutsideTheList) {
  TDVStyle style;
  TCustomDVData doc(&style);
  Fill(doc, "a* b c*");
  // The list has three items, so {0, 4} and {2, 2} run past the end and {3, 1} starts there. {4,
  // 0} is refused although it covers nothing, because its start lies beyond the end.
  for (auto [first, count] : std::vector<std::pair<int, int>>{{-1, 1}, {0, 4}, {3, 1}, {2, 2}, {1, -1}, {4, 0}}) {
    EXPECT_THROW(doc.DeleteItems(first, count), EDocViewError) << first << ' ' << count;
    EXPECT_EQ(Describe(doc), "a b c | a c");
  }
}

struct MoveCase {
  const char* name;
  const char* source;
  const char* target;
  int first;
  int count;
  int targetIndex;
  const char* expectedSource;
  const char* expectedTarget;
};

class MoveItemsTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveItemsTest, CarriesTextsAndCheckpoints) {
  const MoveCase& c = GetParam();
  TDVStyle style;
  TCustomDVData source(&style);
  TCustomDVData target(&style);
  Fill(source, c.source);
  Fill(target, c.target);
  source.MoveItems(c.first, c.count, target, c.targetIndex);
  EXPECT_EQ(Describe(source), c.expectedSource);
  EXPECT_EQ(Describe(target), c.expectedTarget);
}

// In BetweenCheckpoints b goes in at index 2, between y and z, so its checkpoint must be linked
// between those of x and z although y, the item just before it, has none. KeepsTheSourceChain
// moves b and c out from between a and d, whose checkpoints must then be joined in the source.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveItemsTest,
    testing::Values(
        MoveCase{"ToTheEnd", "a* b* c", "x* y", 0, 2, 2, "c |", "x y a b | x a b"},
        MoveCase{"ToTheStart", "a b* c*", "x* y*", 1, 2, 0, "a |", "b c x y | b c x y"},
        MoveCase{"BetweenCheckpoints", "a b* c", "x* y z*", 1, 1, 2, "a c |", "x y b z | x b z"},
        MoveCase{"AfterAnItemWithout", "a*", "x y* z", 0, 1, 1, " |", "x a y z | a y"},
        MoveCase{"IntoAnEmptyDocument", "a b* c*", "", 1, 2, 0, "a |", "b c | b c"},
        MoveCase{"NoCheckpoints", "a b c", "x* y*", 0, 3, 1, " |", "x a b c y | x y"},
        MoveCase{"KeepsTheSourceChain", "a* b c* d*", "x", 1, 2, 1, "a d | a d", "x b c | c"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MoveItems, KeepsParagraphFlagsAndParagraphNumbers) {
  TDVStyle style;
  TCustomDVData source(&style);
  TCustomDVData target(&style);
  source.AppendTextItem("a", 0, 1, 0, false);
  source.AppendTextItem("b", 0, -1, 0, false);
  source.GetItem(1).SetLineBreakBefore(true);
  source.AppendTextItem("c", 0, -1, 7, false);
  target.AppendTextItem("x", 0, 0, 0, false);
  source.MoveItems(0, 3, target, 1);
  ASSERT_EQ(target.ItemCount(), 4);
  EXPECT_TRUE(target.GetItem(1).StartsParagraph());
  EXPECT_EQ(target.GetItem(1).ParaNo, 1);
  EXPECT_TRUE(target.GetItem(2).LineBreakBefore());
  EXPECT_TRUE(target.GetItem(3).ContinuesPara());
  EXPECT_EQ(target.GetItem(3).Tag(), 7);
}

TEST(MoveItems, ItemsOutliveTheDocumentThatMadeThem) {
  TDVStyle style;
  TCustomDVData target(&style);
  {
    TCustomDVData source(&style);
    Fill(source, "a* b c");
    source.MoveItems(0, 2, target, 0);
  }  // the source's memory stays until the moved items go
  EXPECT_EQ(Describe(target), "a b | a");
  target.AppendTextItem("d", 0, 0, 0, false);
  EXPECT_EQ(Describe(target), "a b d | a");
  target.ClearItems();
  EXPECT_EQ(Describe(target), " |");
}

TEST(MoveItems, TextsSurviveClearingTheSource) {
  TDVStyle style;
  TCustomDVData source(&style);
  TCustomDVData target(&style);
  Fill(source, "alpha beta");
  source.MoveItems(0, 1, target, 0);
  source.ClearItems();
  // Filling the source again after the clear lets it write over memory it used before, which would
  // show in the target if the moved text still depended on that memory.
  Fill(source, "overwriting text");
  EXPECT_EQ(Describe(target), "alpha |");
}

TEST(MoveItems, NotesGetTheirNewParent) {
  TDVStyle style;
  TCustomDVData source(&style);
  TCustomDVData target(&style);
  auto note = source.NewItem<TDVFootnoteItemInfo>(source);
  // The pointer is given away to AppendItem below, so the reference to the inner document is
  // fetched first. It stays good because the item itself lives on in its new place.
  TCustomDVData& text = note->Document();
  note->ParaNo = 0;
  source.AppendItem({}, std::move(note));
  ASSERT_EQ(text.ParentData(), &source);
  source.MoveItems(0, 1, target, 0);
  EXPECT_EQ(text.ParentData(), &target);
  EXPECT_EQ(text.ParentItem(), &target.GetItem(0));
}

TEST(MoveItems, SequenceItemsAreRenumberedInTheirNewPlace) {
  TDVStyle style;
  TCustomDVData doc(&style);
  auto note = doc.NewItem<TDVFootnoteItemInfo>(doc);
  TCustomDVData& text = note->Document();
  doc.AppendItem({}, std::move(note));
  for (const char* name : {"first", "second"}) {
    auto seq = doc.NewItem<TDVSeqItemInfo>();
    seq->SeqName = "n";
    seq->SetHint(name);
    doc.AppendItem({}, std::move(seq));
  }
  auto labels = [&doc] {
    std::string out;
    for (const TDVSeqItemInfo* item : doc.Sequences().Items())
      if (item->StyleNo == dvikSequence) out += item->Hint() + "=" + item->Text + " ";
    return out;
  };
  EXPECT_EQ(labels(), "first=1 second=2 ");
  doc.MoveItems(2, 1, text, 0);  // into the note's text, which comes before "first"
  EXPECT_EQ(labels(), "second=1 first=2 ");
  // After the move doc holds the note and "first", so index 1 is "first". "second" keeps its
  // number 1 because it now lives in the note's text.
  doc.DeleteItems(1, 1);
  EXPECT_EQ(labels(), "second=1 ");
}

TEST(MoveItems, RefusesBadArgumentsAndChangesNothing) {
  TDVStyle style;
  TCustomDVData source(&style);
  TCustomDVData target(&style);
  Fill(source, "a* b");
  Fill(target, "x*");
  auto note = source.NewItem<TDVFootnoteItemInfo>(source);
  TCustomDVData& text = note->Document();
  source.AppendItem({}, std::move(note));
  Fill(text, "n*");
  struct Bad {
    int first, count;
    TCustomDVData* target;
    int targetIndex;
  };
  // The source has three items and the target one. The list covers a count past the end, a
  // negative start, target indexes 2 and -1, the source as its own target, and the note moved into
  // its own text, which would make that text hold itself.
  for (const Bad& b : {Bad{0, 4, &target, 0}, Bad{-1, 1, &target, 0}, Bad{0, 1, &target, 2},
                       Bad{0, 1, &target, -1}, Bad{0, 1, &source, 0}, Bad{2, 1, &text, 0}}) {
    EXPECT_THROW(source.MoveItems(b.first, b.count, *b.target, b.targetIndex), EDocViewError);
    EXPECT_EQ(Describe(source), "a b  | a");
    EXPECT_EQ(Describe(target), "x | x");
    EXPECT_EQ(Describe(text), "n | n");
  }
}

TEST(MoveItems, ItemsBetweenADocumentAndItsCellsOutliveEitherSide) {
  TDVStyle style;
  TCustomDVData doc(&style);
  auto made = std::make_unique<TDVTableItemInfo>(1, 2, doc);
  TDVTableItemInfo& table = *made;
  doc.AppendItem({}, std::move(made));
  Fill(doc, "main* text");
  TDVTableCellData& cell = *table.CellAt(0, 1);
  // A new cell already holds one empty text item, so "from-cell" becomes item 1, and item 2 once
  // "main" is put in front of it.
  Fill(cell, "from-cell*");
  doc.MoveItems(1, 1, cell, 0);  // an item of the document's memory into the cell
  cell.MoveItems(2, 1, doc, 2);  // an item of the cell's memory into the document
  EXPECT_EQ(Describe(doc), "text from-cell | from-cell");
  EXPECT_EQ(Describe(cell), "main  | main");
  doc.DeleteItems(0, 1);  // the table and its cells go; the moved item stays
  EXPECT_EQ(Describe(doc), "text from-cell | from-cell");
  doc.ClearItems();
  Fill(doc, "again*");
  EXPECT_EQ(Describe(doc), "again | again");

  auto second = std::make_unique<TDVTableItemInfo>(1, 1, doc);
  TDVTableItemInfo& other = *second;
  doc.AppendItem({}, std::move(second));
  Fill(doc, "kept");
  doc.MoveItems(2, 1, *other.CellAt(0, 0), 1);
  doc.ClearItems();  // frees the cell holding an item of the document's own memory
  EXPECT_EQ(doc.ItemCount(), 0);
}

TEST(TakeItemsFrom, EmptiesTheTargetAndTakesEverything) {
  TDVStyle style;
  TCustomDVData source(&style);
  TCustomDVData target(&style);
  Fill(target, "x* y");
  Fill(source, "a* b c*");
  source.AddNamedCheckpoint("end", false, 0);
  auto note = source.NewItem<TDVFootnoteItemInfo>(source);
  TCustomDVData& text = note->Document();
  source.AppendItem({}, std::move(note));  // takes the pending checkpoint
  source.AddNamedCheckpoint("trailing", false, 0);
  target.TakeItemsFrom(source);
  EXPECT_EQ(Describe(target), "a b c  | a c end");
  // The pending checkpoint belongs to no item, so it has to be carried over apart from the chain.
  // The source's count of 0 below shows that it left.
  ASSERT_NE(target.PendingCheckpoint(), nullptr);
  EXPECT_EQ(target.PendingCheckpoint()->Name, "trailing");
  EXPECT_EQ(text.ParentData(), &target);
  EXPECT_EQ(Describe(source), " |");
  EXPECT_EQ(source.CheckpointCount(), 0);
  // Both stay usable.
  Fill(source, "s*");
  // The new item takes "trailing", which has been pending since the transfer, so that checkpoint
  // joins the chain last.
  Fill(target, "t");
  EXPECT_EQ(Describe(source), "s | s");
  EXPECT_EQ(Describe(target), "a b c  t | a c end trailing");
}

TEST(TakeItemsFrom, RefusesADocumentThatHoldsTheTarget) {
  TDVStyle style;
  TCustomDVData doc(&style);
  auto note = doc.NewItem<TDVFootnoteItemInfo>(doc);
  TCustomDVData& text = note->Document();
  doc.AppendItem({}, std::move(note));
  // doc holds the note that owns text, so taking over its items would put the note inside its own
  // document. The count afterwards shows that nothing was moved.
  EXPECT_THROW(text.TakeItemsFrom(doc), EDocViewError);
  EXPECT_EQ(doc.ItemCount(), 1);
}

}  // namespace
}  // namespace pennaro
