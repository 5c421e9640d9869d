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
  for (TCustomDVItemInfo* item : {static_cast<TCustomDVItemInfo*>(&line), static_cast<TCustomDVItemInfo*>(&table)}) {
    EXPECT_TRUE(item->IsFullLine());
    item->SetLineBreakBefore(true);
    EXPECT_FALSE(item->LineBreakBefore());
    EXPECT_TRUE(item->StartsParagraph());
  }
}

TEST(ItemClasses, KindCodesAndClassTree) {
  TCustomDVData owner;
  struct Case {
    std::unique_ptr<TCustomDVItemInfo> item;
    int kind;
    bool rect;
  };
  Case cases[] = {
      {std::make_unique<TDVBreakItemInfo>(), dvikBreak, false},
      {std::make_unique<TDVGraphicItemInfo>(), dvikPicture, true},
      {std::make_unique<TDVHotspotItemInfo>(), dvikHotspot, true},
      {std::make_unique<TDVControlItemInfo>(), dvikControl, true},
      {std::make_unique<TDVBulletItemInfo>(), dvikBullet, true},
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
  EXPECT_NE(dynamic_cast<TDVGraphicItemInfo*>(cases[5].item.get()), nullptr) << "hot picture is a picture";
  EXPECT_NE(dynamic_cast<TDVBulletItemInfo*>(cases[2].item.get()), nullptr) << "hotspot is a bullet";
  EXPECT_NE(dynamic_cast<TDVSeqItemInfo*>(cases[11].item.get()), nullptr) << "notes are sequences";
  EXPECT_NE(dynamic_cast<TDVLabelItemInfo*>(cases[13].item.get()), nullptr);
  EXPECT_TRUE(TDVTextItemInfo(3).IsText());
}

TEST(ItemClasses, NotesOwnASubDocumentOnTheSameStyleSheet) {
  auto sheet = CreateInitialStyleSheet();
  TCustomDVData doc(sheet.get());
  TDVFootnoteItemInfo note(doc);
  EXPECT_EQ(note.Document().GetDVStyle(), sheet.get());
  note.Document().AppendTextItem("note text", 0, 0, 0, false);
  EXPECT_EQ(note.Document().ItemCount(), 1);
  EXPECT_EQ(doc.ItemCount(), 0);
}

TEST(PictureProperties, NamesMapToIdsInTableOrder) {
  const char* intNames[] = {"vshift", "vshiftabs", "width", "height", "transparent", "tmode", "tcolor",
                            "minheightonpage", "spacing", "resizable", "unremovable", "nohtmlsize",
                            "ainterval", "visible"};
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(GetExtraIntPropertyId(intNames[i]), i + 1) << intNames[i];
    EXPECT_EQ(GetExtraIntPropertyName(i + 1), intNames[i]);
  }
  EXPECT_EQ(GetExtraStrPropertyId("hint"), 1);
  EXPECT_EQ(GetExtraStrPropertyId("alt"), 2);
  EXPECT_EQ(GetExtraStrPropertyId("filename"), 3);
  EXPECT_EQ(GetExtraIntPropertyId("Width"), 0) << "names are case-sensitive";
  EXPECT_EQ(GetExtraIntPropertyId("bogus"), 0);
  EXPECT_EQ(GetExtraStrPropertyName(4), "");
}

TEST(PictureProperties, SetAndReadBackByName) {
  TDVGraphicItemInfo pic(std::make_unique<TMetafile>());
  const struct {
    const char* name;
    int value;
  } values[] = {{"vshift", -4}, {"vshiftabs", 1}, {"width", 120}, {"height", 80}, {"minheightonpage", 9},
                {"spacing", 3}, {"resizable", 0},  {"unremovable", 1}, {"nohtmlsize", 1}, {"ainterval", 50},
                {"visible", 0}};
  for (const auto& v : values) {
    SCOPED_TRACE(v.name);
    const int id = GetExtraIntPropertyId(v.name);
    EXPECT_TRUE(pic.SetExtraIntProperty(id, v.value));
    int read = -12345;
    EXPECT_TRUE(pic.GetExtraIntProperty(id, read));
    EXPECT_EQ(read, v.value);
  }
  EXPECT_EQ(pic.ImageWidth, 120);
  EXPECT_FALSE(pic.Resizable);
  EXPECT_TRUE(pic.Unremovable);

  for (const char* name : {"hint", "alt", "filename"}) {
    const int id = GetExtraStrPropertyId(name);
    EXPECT_TRUE(pic.SetExtraStrProperty(id, std::string("v-") + name));
    std::string read;
    EXPECT_TRUE(pic.GetExtraStrProperty(id, read));
    EXPECT_EQ(read, std::string("v-") + name);
  }
  EXPECT_EQ(pic.Alt, "v-alt");
  EXPECT_EQ(pic.Hint(), "v-hint");
}

TEST(PictureProperties, TransparencyOnlyForBitmaps) {
  TDVGraphicItemInfo metafile(std::make_unique<TMetafile>());
  TDVGraphicItemInfo empty;
  TDVGraphicItemInfo bitmap(std::make_unique<TBitmap>(2, 2));
  for (const char* name : {"transparent", "tmode", "tcolor"}) {
    SCOPED_TRACE(name);
    const int id = GetExtraIntPropertyId(name);
    int read = -1;
    EXPECT_FALSE(metafile.SetExtraIntProperty(id, 1));
    EXPECT_FALSE(metafile.GetExtraIntProperty(id, read));
    EXPECT_FALSE(empty.SetExtraIntProperty(id, 1));
    EXPECT_TRUE(bitmap.SetExtraIntProperty(id, 1));
    EXPECT_TRUE(bitmap.GetExtraIntProperty(id, read));
    EXPECT_EQ(read, 1);
  }
  EXPECT_FALSE(metafile.Transparent);
  EXPECT_TRUE(bitmap.Transparent);
}

TEST(ItemProperties, SpacingIsNeverNegativeAndTextItemsHaveOnlyTheHint) {
  TDVTabItemInfo tab;
  EXPECT_TRUE(tab.SetExtraIntProperty(dveipSpacing, -7));
  EXPECT_EQ(tab.Spacing(), 0);
  EXPECT_FALSE(tab.SetExtraIntProperty(dveipWidth, 5)) << "only pictures have a display width";

  TDVTextItemInfo text;
  EXPECT_FALSE(text.SetExtraIntProperty(dveipVShift, 1));
  EXPECT_FALSE(text.SetExtraStrProperty(dvespAlt, "x"));
  EXPECT_TRUE(text.SetExtraStrProperty(dvespHint, "tip"));
  EXPECT_EQ(text.Hint(), "tip");
}

}  // namespace
}  // namespace pennaro
