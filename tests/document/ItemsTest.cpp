/*
 * Exercises the item classes of a document on their own, without layout. The flag tests set
 * paragraph flags one after another on the same item, so each expectation depends on the calls
 * before it. The class tests build items through their constructors and check the kind code, base
 * classes and starting values. The note test also needs a document, since a note is constructed
 * from the one it belongs to and takes the style sheet from there.
 */
#include <gtest/gtest.h>

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DVMarker.h"
#include "document/DVStyle.h"
#include "document/DVTable.h"

namespace pennaro {
namespace {

TEST(ItemFlags, ParagraphFlagsExcludeEachOther) {
  TDVTextItemInfo item;
  item.SetLineBreakBefore(true);
  item.SetContinuesPara(true);
  EXPECT_TRUE(item.ContinuesPara());
  EXPECT_FALSE(item.LineBreakBefore());

  item.SetPageBreakBefore(true);
  EXPECT_TRUE(item.PageBreakBefore());
  EXPECT_FALSE(item.ContinuesPara());

  item.SetContinuesPara(true);
  EXPECT_FALSE(item.PageBreakBefore());

  // The two breaks are not symmetric: setting the line break after the page break keeps both,
  // while setting the page break again clears the line break. The order of these calls is
  // therefore part of the test.
  item.SetPageBreakBefore(true);
  item.SetLineBreakBefore(true);
  EXPECT_TRUE(item.LineBreakBefore());
  EXPECT_TRUE(item.PageBreakBefore()) << "a line break leaves the page break alone";
  item.SetPageBreakBefore(true);
  EXPECT_FALSE(item.LineBreakBefore());

  item.SetUnicodeText(true);
  item.SetContinuesPara(true);
  EXPECT_TRUE(item.UnicodeText()) << "the encoding flag is independent";
}

TEST(ItemFlags, FullLineItemsRefuseLineBreaks) {
  TDVBreakItemInfo line;
  TDVTableItemInfo table;
  // Calls go through the base class because the flag setters belong to the common interface; the
  // casts give the braced list a single element type.
  for (TCustomDVItemInfo* item : {static_cast<TCustomDVItemInfo*>(&line), static_cast<TCustomDVItemInfo*>(&table)}) {
    EXPECT_TRUE(item->IsFullLine());
    item->SetLineBreakBefore(true);
    EXPECT_FALSE(item->LineBreakBefore());
    EXPECT_TRUE(item->StartsParagraph());
  }
}

TEST(ItemClasses, KindCodesAndClassTree) {
  // Declared before the cases so that it outlives the two notes constructed from it.
  TCustomDVData owner;
  struct Case {
    std::unique_ptr<TCustomDVItemInfo> item;
    int kind;
    bool rect;
  };
  Case cases[] = {
      {std::make_unique<TDVBreakItemInfo>(), dvikBreak, false},
      {std::make_unique<TDVGraphicItemInfo>(), dvikPicture, true},
      {std::make_unique<TDVHotGraphicItemInfo>(), dvikHotPicture, true},
      {std::make_unique<TDVMarkerItemInfo>(), dvikListMarker, true},
      {std::make_unique<TDVTabItemInfo>(), dvikTab, true},
      {std::make_unique<TDVTableItemInfo>(), dvikTable, false},
      {std::make_unique<TDVLabelItemInfo>(), dvikLabel, true},
      {std::make_unique<TDVSeqItemInfo>(), dvikSequence, true},
      {std::make_unique<TDVFootnoteItemInfo>(owner), dvikFootnote, true},
      {std::make_unique<TDVEndnoteItemInfo>(owner), dvikEndnote, true},
      {std::make_unique<TDVNoteReferenceItemInfo>(), dvikNoteReference, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.item->StyleNo, c.kind);
    EXPECT_FALSE(c.item->IsText());
    EXPECT_EQ(c.item->ParaNo, -1);
    EXPECT_EQ(dynamic_cast<TDVRectItemInfo*>(c.item.get()) != nullptr, c.rect);
    EXPECT_NE(dynamic_cast<TDVNonTextItemInfo*>(c.item.get()), nullptr);
  }
  // The indexes 2, 8 and 10 are positions in the table above, so a row added in front of them
  // shifts them.
  EXPECT_NE(dynamic_cast<TDVGraphicItemInfo*>(cases[2].item.get()), nullptr) << "hot picture is a picture";
  EXPECT_NE(dynamic_cast<TDVSeqItemInfo*>(cases[8].item.get()), nullptr) << "notes are sequences";
  EXPECT_NE(dynamic_cast<TDVLabelItemInfo*>(cases[10].item.get()), nullptr);
  EXPECT_TRUE(TDVTextItemInfo(3).IsText());
}

TEST(ItemClasses, NotesOwnASubDocumentOnTheSameStyleSheet) {
  auto sheet = CreateInitialStyleSheet();
  TCustomDVData doc(sheet.get());
  TDVFootnoteItemInfo note(doc);
  EXPECT_EQ(note.Document().GetDVStyle(), sheet.get());
  note.Document().AppendTextItem("note text", 0, 0, 0, false);
  // The text lands in the note's own document only; the main one stays empty.
  EXPECT_EQ(note.Document().ItemCount(), 1);
  EXPECT_EQ(doc.ItemCount(), 0);
}

TEST(ItemClasses, SpacingIsNeverNegative) {
  TDVTabItemInfo tab;
  tab.SetSpacing(-7);
  EXPECT_EQ(tab.Spacing(), 0);
  tab.SetSpacing(3);
  EXPECT_EQ(tab.Spacing(), 3);
}

}  // namespace
}  // namespace pennaro
