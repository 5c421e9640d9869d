// The marker list across documents: markers in cells of an item that owns documents take part in
// the numbering of the main document in document order, whether the item was filled before or
// after it was inserted; a note's text numbers on its own.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "ListTestSupport.h"
#include "document/DVTable.h"
#include "document/DVTableCell.h"
#include "document/DocViewError.h"

namespace pennaro {
namespace {

using testing::AddListItem;
using testing::AddListStyle;
using testing::Numbers;

// An item owning two documents, standing for any item with cells.
class TwoCellItem : public TDVFullLineItemInfo {
 public:
  // The cells are made with the style sheet alone. They learn of a surrounding document when the
  // item is put into one.
  explicit TwoCellItem(TDVStyle* style)
      : TDVFullLineItemInfo(-1000), cells_{std::make_unique<TCustomDVData>(style), std::make_unique<TCustomDVData>(style)} {}
  int SubDocumentCount() const override { return 2; }
  // Any other index gives null here, whereas Cell below indexes the array unchecked and must get 0
  // or 1.
  TCustomDVData* SubDocument(int index) override { return index == 0 || index == 1 ? cells_[index].get() : nullptr; }
  TCustomDVData& Cell(int index) { return *cells_[static_cast<std::size_t>(index)]; }
  // Puts a fresh document in place of a cell, freeing the old one without a word to anybody.
  void ReplaceCell(int index) {
    // A reference to the array slot, so the assignment at the end replaces the cell in place. The
    // parent has to be read from the old cell before that assignment frees it.
    auto& cell = cells_[static_cast<std::size_t>(index)];
    auto fresh = std::make_unique<TCustomDVData>(cell->GetDVStyle());
    fresh->SetParent(cell->ParentData(), this);
    cell = std::move(fresh);
  }

 private:
  std::array<std::unique_ptr<TCustomDVData>, 2> cells_;
};

// The style sheet is declared before the document that points to it, so it is made first and
// destroyed last. The list style has two decimal levels, and its index serves as the list index in
// the tests.
class ListDocuments : public ::testing::Test {
 protected:
  TDVStyle style;
  TCustomDVData doc{&style};
  int list = AddListStyle(style, {{TDVListType::dvlstDecimal}, {TDVListType::dvlstDecimal}});

  // Ownership passes to the document, and the returned reference stays valid until the item is
  // deleted from it. It is taken before the move because the pointer is empty afterwards.
  TwoCellItem& AddCells(TCustomDVData& into) {
    auto item = std::make_unique<TwoCellItem>(&style);
    TwoCellItem& ref = *item;
    into.AppendItem("", std::move(item));
    return ref;
  }
  // The markers of the main list, in list order, by the text after each.
  std::vector<std::string> Order(const TCustomDVData& owner) {
    // Reads the marker list as the document keeps it, then looks up the document each marker
    // stands in, because an item number means something only within its own document. A document
    // without a marker list gives an empty result.
    std::vector<std::string> texts;
    if (const TDVMarkerList* markers = owner.MarkerList()) {
      for (int i = 0; i < markers->Count(); ++i) {
        const TDVMarkerItemInfo& m = (*markers)[i];
        const TCustomDVData* home = FindHome(owner, m);
        // AddListItem leaves the text right behind its marker, so a marker at item 0 is named by
        // item 1. A listed marker that stands nowhere below the owner shows up as "?".
        texts.emplace_back(home ? home->GetItemText(m.ItemNo() + 1) : "?");
      }
    }
    return texts;
  }

 private:
  // Searches depth first and compares addresses, since two markers can hold the same field values.
  static const TCustomDVData* FindHome(const TCustomDVData& data, const TDVMarkerItemInfo& m) {
    for (int i = 0; i < data.ItemCount(); ++i) {
      const TCustomDVItemInfo& item = data.GetItem(i);
      if (&item == &m) return &data;
      for (int s = 0; s < item.SubDocumentCount(); ++s)
        if (const TCustomDVData* found = FindHome(*item.SubDocument(s), m)) return found;
    }
    return nullptr;
  }
};

TEST_F(ListDocuments, CellsNumberWithTheMainDocumentInDocumentOrder) {
  AddListItem(doc, list, 0, "a");
  TwoCellItem& cells = AddCells(doc);
  AddListItem(doc, list, 0, "d");
  // Filled after insertion, the second cell first.
  AddListItem(cells.Cell(1), list, 0, "c");
  // By now the list holds a, c, d, so this marker has to go between the first and the second, not
  // at the end. The numbers of c and d move up from 2 and 3 to 3 and 4.
  AddListItem(cells.Cell(0), list, 0, "b");
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(cells.Cell(0).MarkerList(), nullptr);
  // A cell has no list of its own here; asking it for the owner leads up to the main document.
  EXPECT_EQ(&cells.Cell(0).MarkerListOwner(), &doc);
}

TEST_F(ListDocuments, AMarkerInAnEarlierCellComesBeforeTheLaterCells) {
  // The second cell is filled first, so the later insertion must find its place by cell order with
  // no marker of the main document to go by.
  TwoCellItem& cells = AddCells(doc);
  AddListItem(cells.Cell(1), list, 0, "b");
  AddListItem(cells.Cell(0), list, 1, "a");  // nothing before it: to the front
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));  // b follows only a deeper item
}

TEST_F(ListDocuments, ItemFilledBeforeInsertionJoinsTheList) {
  AddListItem(doc, list, 0, "a");
  auto item = std::make_unique<TwoCellItem>(&style);
  // The item itself does not move when its pointer is handed over, so this reference and the cells
  // stay usable after the insertion.
  TwoCellItem& cells = *item;
  AddListItem(cells.Cell(0), list, 0, "b");
  AddListItem(cells.Cell(1), list, 0, "c");
  AddListItem(cells.Cell(1), list, 0, "d");
  // Standing in no document, each cell numbers on its own meanwhile.
  EXPECT_EQ(Numbers(cells.Cell(1)), (std::vector<int>{1, 2}));
  doc.AppendItem("", std::move(item));
  AddListItem(doc, list, 0, "e");
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // The separate lists of the two cells are merged: b, c and d, numbered 1, 1 and 2 on their own,
  // become 2, 3 and 4, and e continues with 5.
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(cells.Cell(0).MarkerList(), nullptr);
  EXPECT_EQ(cells.Cell(1).MarkerList(), nullptr);
}

TEST_F(ListDocuments, NestedItemInsertedInTheMiddle) {
  AddListItem(doc, list, 0, "a");
  AddListItem(doc, list, 0, "d");
  auto outer = std::make_unique<TwoCellItem>(&style);
  AddListItem(outer->Cell(0), list, 0, "b");
  // The inner item sits in a cell of an outer item that is not in the document yet, so the
  // insertion has to collect markers two levels down.
  TwoCellItem& inner = AddCells(outer->Cell(1));
  AddListItem(inner.Cell(1), list, 0, "c");
  doc.InsertItem(2, "", std::move(outer));  // after the paragraph of "a"
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ListDocuments, RemovingAnItemWithCellsRenumbersTheRest) {
  AddListItem(doc, list, 0, "a");
  TwoCellItem& cells = AddCells(doc);
  AddListItem(cells.Cell(0), list, 0, "b");
  AddListItem(doc, list, 0, "c");
  // Item 2 is the one with the cells, after the marker and text of "a". Its marker goes with it
  // and c drops from 3 to 2. The reference to the cells is dead from here on.
  doc.DeleteItems(2, 1);
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));
}

TEST_F(ListDocuments, ClearingACellTakesItsMarkersOut) {
  AddListItem(doc, list, 0, "a");
  TwoCellItem& cells = AddCells(doc);
  AddListItem(cells.Cell(0), list, 0, "b");
  AddListItem(doc, list, 0, "c");
  // The cell is emptied on its own while the list belongs to the main document, so the removal has
  // to reach the owner's list. The last marker falls from 3 to 2.
  cells.Cell(0).ClearItems();
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));
}

TEST_F(ListDocuments, AMarkerFreedWhileInTheListLeavesIt) {
  AddListItem(doc, list, 0, "a");
  TwoCellItem& cells = AddCells(doc);
  AddListItem(cells.Cell(0), list, 0, "b");
  AddListItem(doc, list, 0, "c");
  // No document is asked to delete anything: the old cell is simply freed, so its marker has to
  // take itself out of the main list. Otherwise the list would keep a pointer to a dead marker.
  cells.ReplaceCell(0);
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));
}

TEST_F(ListDocuments, MovedMarkersTakeTheirNewPlace) {
  TwoCellItem& cells = AddCells(doc);
  AddListItem(doc, list, 0, "c");
  AddListItem(doc, list, 0, "a");
  // The document holds the cell item at 0, c at 1 and 2, and a at 3 and 4. Marker and text move
  // together, and a comes before c because the cell item stands first.
  doc.MoveItems(3, 2, cells.Cell(0), 0);  // "a" into the first cell
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));
  // The target position is the end of the document as it stands before the move, 3 items in.
  cells.Cell(0).MoveItems(0, 2, doc, doc.ItemCount());  // and back to the end
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"c", "a"}));
}

TEST_F(ListDocuments, ScratchDocumentHandsItsMarkersOver) {
  TwoCellItem& cells = AddCells(doc);
  AddListItem(doc, list, 0, "b");
  TCustomDVData scratch(&style);
  AddListItem(scratch, list, 0, "a");
  // Until now the scratch document kept a list with its marker numbered 1. The marker keeps its
  // number, b rises to 2, and the scratch document ends without a list.
  cells.Cell(0).TakeItemsFrom(scratch);
  EXPECT_EQ(scratch.MarkerList(), nullptr);
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));
}

TEST_F(ListDocuments, ANoteNumbersItsListOnItsOwn) {
  AddListItem(doc, list, 0, "a");
  auto note = std::make_unique<TDVFootnoteItemInfo>(doc);
  TCustomDVData& text = note->Document();
  AddListItem(text, list, 0, "n1");
  doc.AppendItem("", std::move(note));
  // Added after the note stands in the document, to show that insertion does not tie the note's
  // text to the main list.
  AddListItem(text, list, 0, "n2");
  TwoCellItem& cells = AddCells(text);  // cells inside the note join the note's list
  AddListItem(cells.Cell(0), list, 0, "n3");
  AddListItem(doc, list, 0, "b");
  // The note's markers neither appear in the main list nor use up numbers there: b gets 2, not 5.
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));
  EXPECT_EQ(Order(text), (std::vector<std::string>{"n1", "n2", "n3"}));
  EXPECT_EQ(Numbers(text), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(text.KeepsOwnMarkerList());
  EXPECT_EQ(&cells.Cell(0).MarkerListOwner(), &text);
}

// Real tables: a new cell holds one empty text item, so list paragraphs go after it.
class ListTables : public ListDocuments {
 protected:
  // Works like AddCells but with a real table; the reference holds as long as the table stays in
  // the document.
  TDVTableItemInfo& AddTable(TCustomDVData& into, int rows, int cols) {
    auto table = std::make_unique<TDVTableItemInfo>(rows, cols, &style);
    TDVTableItemInfo& ref = *table;
    into.AppendItem("", std::move(table));
    return ref;
  }
};

TEST_F(ListTables, CellsNumberInReadingOrder) {
  AddListItem(doc, list, 0, "a");
  TDVTableItemInfo& table = AddTable(doc, 2, 2);
  AddListItem(doc, list, 0, "f");
  // The cells are filled out of order on purpose. The expected order runs along the first row,
  // then the second.
  AddListItem(*table.CellAt(1, 1), list, 0, "e");
  AddListItem(*table.CellAt(0, 0), list, 0, "b");
  AddListItem(*table.CellAt(1, 0), list, 0, "d");
  AddListItem(*table.CellAt(0, 1), list, 1, "c");
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  // c is one level deeper and counts on its own from 1, and the level above goes on past it from 2
  // to 3.
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 1, 3, 4, 5}));
}

TEST_F(ListTables, TableFilledBeforeInsertionJoinsTheList) {
  AddListItem(doc, list, 0, "a");
  auto table = std::make_unique<TDVTableItemInfo>(1, 2, &style);
  TDVTableCellData& left = *table->CellAt(0, 0);
  TDVTableCellData& right = *table->CellAt(0, 1);
  // The right cell is filled first, yet its marker must follow that of the left one once the table
  // is inserted: place decides, not time.
  AddListItem(right, list, 0, "c");
  AddListItem(left, list, 0, "b");
  doc.AppendItem("", std::move(table));
  AddListItem(doc, list, 0, "d");
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(left.MarkerList(), nullptr);
  EXPECT_EQ(right.MarkerList(), nullptr);
}

TEST_F(ListTables, MergingCellsMovesTheirMarkers) {
  TDVTableItemInfo& table = AddTable(doc, 2, 2);
  AddListItem(*table.CellAt(0, 1), list, 0, "b");
  AddListItem(*table.CellAt(1, 0), list, 0, "c");
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"b", "c"}));
  // The paragraph from row 1, column 0 moves up into row 0, column 0, which stands before b's
  // cell, so the order turns round while the numbers stay 1 and 2.
  table.MergeTableCells(0, 0, 1, 2, false);  // the cell below joins the first one
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));
  // Only c stood in column 0, so b is left alone and drops from 2 to 1.
  table.DeleteTableColumns(0, 1, false);  // and goes with its column
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"b"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1}));
}

TEST_F(ListTables, DeletingTheTableTakesItsMarkersOut) {
  TDVTableItemInfo& table = AddTable(doc, 1, 1);
  AddListItem(*table.CellAt(0, 0), list, 0, "a");
  AddListItem(doc, list, 0, "b");
  doc.DeleteItems(0, 1);
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"b"}));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1}));
}

// Every document that shares the main document's list, in document order, and its markers.
void Walk(TCustomDVData& data, std::vector<TCustomDVData*>& documents, std::vector<const TDVMarkerItemInfo*>& markers) {
  // Goes through items in order and steps into the cells of an item where it stands, which is the
  // order the marker list has to keep.
  documents.push_back(&data);
  for (int i = 0; i < data.ItemCount(); ++i) {
    TCustomDVItemInfo& item = data.GetItem(i);
    if (item.StyleNo == dvikListMarker) markers.push_back(&dynamic_cast<const TDVMarkerItemInfo&>(item));
    // Notes number on their own, so their documents and markers are left out.
    if (item.SubDocumentsKeepOwnMarkerLists()) continue;
    for (int c = 0; c < item.SubDocumentCount(); ++c) Walk(*item.SubDocument(c), documents, markers);
  }
}

TEST_F(ListTables, RandomEditsAcrossNestedTablesKeepDocumentOrder) {
  // Becomes list style 1 beside the fixture's list style 0; its first level does not reset.
  AddListStyle(style, {{TDVListType::dvlstDecimal, false}, {TDVListType::dvlstLowerRoman}});
  // The fixed seed lets a failing step be repeated with the same library. A distribution may map
  // the engine's values differently in another standard library.
  std::mt19937 random(1312);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const auto newMarker = [&] {
    // List index -1 makes a marker without a list, level 2 lies beyond the two levels of both list
    // styles, and about one marker in eight restarts.
    auto marker = std::make_unique<TDVMarkerItemInfo>(pick(-1, 1), pick(0, 2), pick(1, 9), pick(0, 7) == 0);
    marker->ParaNo = 0;
    return marker;
  };
  for (int step = 0; step < 1500; ++step) {
    std::vector<TCustomDVData*> documents;
    std::vector<const TDVMarkerItemInfo*> before;
    // Collected anew at each step, because an earlier deletion or move can free tables and with
    // them the documents pointed to.
    Walk(doc, documents, before);
    TCustomDVData& target = *documents[static_cast<std::size_t>(pick(0, static_cast<int>(documents.size()) - 1))];
    const int count = target.ItemCount();
    const int action = pick(0, 9);
    // An empty target gets an insertion whatever was drawn, so the later branches can draw from 0
    // to count - 1 without an empty range. Once 40 documents exist, the draw for a table falls
    // through to a deletion.
    if (action < 4 || count == 0) {
      target.InsertItem(pick(0, count), "", newMarker());
    } else if (action < 5 && documents.size() < 40) {
      // A table, filled before it goes in now and then.
      auto table = std::make_unique<TDVTableItemInfo>(pick(1, 2), pick(1, 2), &style);
      // Position 1 is behind the empty text item that a new cell starts with.
      if (pick(0, 1) == 0) table->CellAt(0, 0)->InsertItem(1, "", newMarker());
      target.InsertItem(pick(0, count), "", std::move(table));
    } else if (action < 7) {
      target.DeleteItems(pick(0, count - 1), 1);
    } else if (action < 8) {
      const int i = pick(0, count - 1);
      // When the drawn item is no marker, nothing is changed, but the checks below still run.
      if (auto* marker = dynamic_cast<TDVMarkerItemInfo*>(&target.GetItem(i))) {
        marker->ListIndex = pick(-1, 1);
        marker->LevelIndex = pick(0, 2);
        target.UpdateMarker(i);
      }
    } else {
      TCustomDVData& to = *documents[static_cast<std::size_t>(pick(0, static_cast<int>(documents.size()) - 1))];
      // The destination is drawn freely and may be the moved item's own cell or one nested in it;
      // a refused move has to leave the document as it was.
      try {
        target.MoveItems(pick(0, count - 1), 1, to, pick(0, to.ItemCount()));
      } catch (const EDocViewError&) {
        // into itself or its own cells: refused, nothing changed
      }
    }
    std::vector<TCustomDVData*> after;
    std::vector<const TDVMarkerItemInfo*> markers;
    Walk(doc, after, markers);
    const TDVMarkerList* list = doc.MarkerList();
    ASSERT_EQ(list ? list->Count() : 0, static_cast<int>(markers.size())) << "step " << step;
    // Numbers worked out from the walk alone, independent of the list under test.
    const std::vector<int> expected = testing::LookBackNumbers(markers, style);
    for (std::size_t i = 0; i < markers.size(); ++i) {
      // Compares addresses, so a wrong order is caught even where two markers have equal fields
      // and numbers.
      ASSERT_EQ(&(*list)[static_cast<int>(i)], markers[i]) << "step " << step << " marker " << i;
      // Markers without a list are checked for their place only, not for their number.
      if (markers[i]->ListIndex >= 0) {
        ASSERT_EQ(markers[i]->ItemNumber, expected[i]) << "step " << step << " marker " << i;
      }
    }
    // The walk has skipped documents with their own lists, so the main document is the only one
    // left that may hold one.
    for (TCustomDVData* cell : after) {
      if (cell != &doc) {
        ASSERT_EQ(cell->MarkerList(), nullptr) << "step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace pennaro
