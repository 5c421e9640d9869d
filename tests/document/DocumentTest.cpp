/*
 * Builds small documents in memory and checks the item list that results: paragraph flags and
 * numbers, text styles and encoding, page breaks, checkpoints, and who owns an item's memory. The
 * append cases run from a list of steps through MakeItem and AppendItem to Describe, whose string
 * is compared with the expected one; ChainNames does the same for checkpoints and verifies their
 * links on the way. The initial style sheet has text styles 0 to 5 and paragraph styles 0 and 1,
 * so the first ones added are 6 and 2. A document takes a plain pointer to its sheet, so the sheet
 * is declared first and outlives it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/CustomDVData.h"
#include "document/DVMarker.h"
#include "document/DVStyle.h"
#include "document/DVTable.h"
#include "document/DocView.h"
#include "document/DocViewError.h"

namespace pennaro {
namespace {

using namespace std::string_literals;

// Paragraph role of an item as one letter: P starts a paragraph, C continues it, L starts a line.
char Role(const TCustomDVItemInfo& item) {
  // The continuing flag is tested first, so an item that reports both flags is shown as C.
  if (item.ContinuesPara()) return 'C';
  if (item.LineBreakBefore()) return 'L';
  return 'P';
}

// "t" text item of style 0, "h" horizontal line, "m" list marker; paraNo -1 continues.
struct Step {
  // These are the values requested before appending; the document may change them, as the expected
  // strings show.
  char kind;
  int paraNo;
  bool askLineBreak = false;
};

// Sets only what the step asks for and leaves the decisions to AppendItem. An unknown kind letter
// falls into the default branch and gives a text item, so a mistyped case does not fail here.
std::unique_ptr<TCustomDVItemInfo> MakeItem(const Step& s) {
  std::unique_ptr<TCustomDVItemInfo> item;
  switch (s.kind) {
    case 'h': item = std::make_unique<TDVBreakItemInfo>(); break;
    case 'm': item = std::make_unique<TDVMarkerItemInfo>(0, 0); break;
    default: item = std::make_unique<TDVTextItemInfo>(0); break;
  }
  item->ParaNo = s.paraNo;
  if (s.askLineBreak) item->SetLineBreakBefore(true);
  return item;
}

// Each item of the document as kind letter, role letter and ParaNo, e.g. "tP0 tC0".
std::string Describe(const TCustomDVData& doc) {
  std::string out;
  for (int i = 0; i < doc.ItemCount(); ++i) {
    // Each item must also know its own position, so every append case checks the numbering too.
    const TCustomDVItemInfo& item = doc.GetItem(i);
    EXPECT_EQ(item.ItemNo(), i);
    // Only breaks and markers have their own letter; any other StyleNo is written as 't',
    // including text that the document added by itself.
    const char kind = item.StyleNo == dvikBreak ? 'h' : item.StyleNo == dvikListMarker ? 'm' : 't';
    if (!out.empty()) out += ' ';
    out += kind;
    out += Role(item);
    out += std::to_string(item.ParaNo);
  }
  return out;
}

// The name becomes part of the test's name, so it must be unique and consist of letters and
// digits. The expected string can list more items than there are steps, since a marker may be
// given an empty text.
struct AppendCase {
  const char* name;
  bool newParagraphsAllowed;
  std::vector<Step> steps;
  const char* expected;
};

class AppendItemBookkeeping : public testing::TestWithParam<AppendCase> {};

TEST_P(AppendItemBookkeeping, SetsParagraphFlagsAndNumbers) {
  auto sheet = CreateInitialStyleSheet();
  TCustomDVData doc(sheet.get());
  doc.SetNewParagraphsAllowed(GetParam().newParagraphsAllowed);
  // Every step is appended with empty text, because only flags and numbers are compared. MakeItem
  // has set ParaNo and the line break request by then, as AppendItem works from them.
  for (const Step& s : GetParam().steps) doc.AppendItem("", MakeItem(s));
  EXPECT_EQ(Describe(doc), GetParam().expected);
}

// In NoNewParagraphsFirstStillStarts the first item has nothing before it and stays P; the second
// asks for paragraph 1 and becomes a line start that keeps the 1; the third passes -1 and copies
// that 1, giving "tP0 tL1 tC1". A full line breaks this copying both ways: around it, -1 yields a
// new paragraph 0 even where the previous number was 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendItemBookkeeping,
    testing::Values(
        AppendCase{"FirstItemStartsParagraphZero", true, {{'t', -1}}, "tP0"},
        AppendCase{"ContinueCopiesParaNo", true, {{'t', 1}, {'t', -1}, {'t', -1}}, "tP1 tC1 tC1"},
        AppendCase{"ExplicitParaNoStartsParagraph", true, {{'t', 1}, {'t', 0}}, "tP1 tP0"},
        AppendCase{"AfterFullLineStartsParagraphZero", true, {{'t', 1}, {'h', 1}, {'t', -1}}, "tP1 hP1 tP0"},
        AppendCase{"FullLineNeverContinues", true, {{'t', 1}, {'h', -1}}, "tP1 hP0"},
        AppendCase{"MarkerGetsEmptyTextBeforeNextParagraph", true, {{'m', 0}, {'t', 1}}, "mP0 tC0 tP1"},
        AppendCase{"MarkerFollowedByItsText", true, {{'m', 0}, {'t', -1}}, "mP0 tC0"},
        AppendCase{"MarkerBeforeFullLine", true, {{'m', 0}, {'h', 0}}, "mP0 tC0 hP0"},
        AppendCase{"AskedLineBreak", true, {{'t', 0}, {'t', 0, true}}, "tP0 tL0"},
        AppendCase{"AskedLineBreakOnEmptyDocument", true, {{'t', 0, true}}, "tP0"},
        AppendCase{"NoNewParagraphsFirstStillStarts", false, {{'t', 0}, {'t', 1}, {'t', -1}}, "tP0 tL1 tC1"},
        AppendCase{"NoNewParagraphsFullLineStarts", false, {{'t', 0}, {'h', 0}, {'t', 0}}, "tP0 hP0 tL0"}),
    [](const testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.name); });

TEST(AppendItem, KeepsTextAndPadsMarkerWithStyleZero) {
  auto sheet = CreateInitialStyleSheet();
  TCustomDVData doc(sheet.get());
  doc.AppendItem("", std::make_unique<TDVMarkerItemInfo>(0, 0));
  auto text = std::make_unique<TDVTextItemInfo>(3);
  text->ParaNo = 1;
  doc.AppendItem("Hello", std::move(text));
  // Two items go in and three come out: the marker, an empty text that completes its paragraph,
  // and "Hello", which starts paragraph 1.
  ASSERT_EQ(doc.ItemCount(), 3);
  EXPECT_EQ(doc.GetItemStyle(1), 0);
  EXPECT_EQ(doc.GetItemText(1), "");
  EXPECT_EQ(doc.GetItemText(2), "Hello");
  EXPECT_EQ(doc.GetItemStyle(2), 3);
}

TEST(TextItems, NegativeStyleBecomesDefaultAndResolvesThroughTheParagraph) {
  auto sheet = CreateInitialStyleSheet();
  TParaInfo& withDefault = sheet->ParaStyles.Add();  // 2
  withDefault.DefStyleNo = 3;
  TCustomDVData doc(sheet.get());
  // The arguments are text, style, paragraph number, tag and whether to convert the text for a
  // Unicode style. A negative style is stored as the default style, and a negative paragraph
  // number continues the previous item.
  doc.AppendTextItem("a", -1, 0, 0, false);
  doc.AppendTextItem("b", -5, 2, 0, false);
  doc.AppendTextItem("c", 4, -1, 9, false);
  EXPECT_EQ(doc.GetItemStyle(0), dvikDefaultTextStyle);
  EXPECT_EQ(doc.ResolveTextStyleNo(doc.GetItem(0)), 0) << "DefStyleNo -1 means style 0";
  EXPECT_EQ(doc.GetItemStyle(1), dvikDefaultTextStyle);
  EXPECT_EQ(doc.ResolveTextStyleNo(doc.GetItem(1)), 3);
  // Item 2 continues paragraph 2, whose default style is 3, but its explicit style 4 wins.
  EXPECT_EQ(doc.ResolveTextStyleNo(doc.GetItem(2)), 4);
  EXPECT_EQ(doc.GetItem(2).Tag(), 9);
  EXPECT_EQ(doc.GetItem(2).ParaNo, 2);
  EXPECT_TRUE(doc.GetItem(2).ContinuesPara());
}

TEST(TextItems, UnicodeStylesGetTheFlagAndConvertedText) {
  auto sheet = CreateInitialStyleSheet();
  TFontInfo& uni = sheet->TextStyles.Add();  // 6
  uni.Unicode = true;
  TFontInfo& uniCyrillic = sheet->TextStyles.Add();  // 7
  uniCyrillic.Unicode = true;
  uniCyrillic.Charset = 204;
  TParaInfo& uniDefault = sheet->ParaStyles.Add();  // 2
  uniDefault.DefStyleNo = 6;
  TCustomDVData doc(sheet.get());

  // The first two texts are single-byte and are converted by the charset of their style: 0xE9
  // becomes the bytes E9 00, and 0xC0 under charset 204 becomes U+0410, stored low byte first as
  // 10 04.
  doc.AppendTextItem("caf\xE9", 6, 0, 0, true);
  doc.AppendTextItem("\xC0", 7, -1, 0, true);
  // The s suffix keeps the zero bytes; a plain literal would end at the first one and lose half of
  // the character.
  doc.AppendTextItem("x\0"s, 6, -1, 0, false);
  // Style 0 is not Unicode, so the request to convert leaves the bytes as they are.
  doc.AppendTextItem("plain\xE9", 0, -1, 0, true);
  // Style -1 goes through paragraph style 2 to text style 6, so flag and conversion follow the
  // resolved style, not the stored number.
  doc.AppendTextItem("d", -1, 2, 0, true);

  EXPECT_TRUE(doc.GetItem(0).UnicodeText());
  EXPECT_EQ(doc.GetItemText(0), "c\0a\0f\0\xE9\0"s);
  EXPECT_EQ(doc.GetItemText(1), "\x10\x04"s) << "CP1251 0xC0 is U+0410";
  EXPECT_TRUE(doc.GetItem(2).UnicodeText());
  EXPECT_EQ(doc.GetItemText(2), "x\0"s) << "without convert the text is taken as UTF-16LE already";
  EXPECT_FALSE(doc.GetItem(3).UnicodeText());
  EXPECT_EQ(doc.GetItemText(3), "plain\xE9");
  EXPECT_TRUE(doc.GetItem(4).UnicodeText()) << "default style resolves to a Unicode style";
  EXPECT_EQ(doc.GetItemText(4), "d\0"s);
}

TEST(TextItems, TabReplacingVariantUsesSpacesInTab) {
  auto sheet = CreateInitialStyleSheet();
  sheet->SpacesInTab = 3;
  TFontInfo& uni = sheet->TextStyles.Add();  // 6
  uni.Unicode = true;
  TCustomDVData doc(sheet.get());
  // Each tab becomes a fixed number of spaces, whatever its column: with SpacesInTab 3, "a\tb\t"
  // turns into "a", three spaces, "b", three spaces.
  doc.AppendTextItemReplacingTabs("a\tb\t", 0, 0, 0, false);
  doc.AppendTextItemReplacingTabs("a\tb", 6, 0, 0, true);
  // This text is already UTF-16LE, so the tab is the pair 09 00 and each of the three spaces takes
  // two bytes, six in all.
  doc.AppendTextItemReplacingTabs("\t\0"s, 6, 0, 0, false);
  EXPECT_EQ(doc.GetItemText(0), "a   b   ");
  EXPECT_EQ(doc.GetItemText(1), "a\0 \0 \0 \0b\0"s);
  EXPECT_EQ(doc.GetItemText(2), " \0 \0 \0"s);

  TCustomDVData bare;
  bare.AppendTextItemReplacingTabs("\tx", 0, 0, 0, false);
  EXPECT_EQ(bare.GetItemText(0), "        x") << "eight spaces without a style sheet";
}

TEST(PageBreaks, MarkPageBreakGoesOnTheMarkerBeforeTheItem) {
  auto sheet = CreateInitialStyleSheet();
  TCustomDVData doc(sheet.get());
  doc.AppendTextItem("one", 0, 0, 0, false);
  doc.AppendTextItem("two", 0, -1, 0, false);
  // Item 2 is the marker and item 3 its text, so a break asked for on 3 has to land on 2, or the
  // marker would be parted from its text. Clearing the break through 3 takes the same way.
  doc.AppendItem("", std::make_unique<TDVMarkerItemInfo>(0, 0));
  doc.AppendTextItem("item", 0, -1, 0, false);

  doc.MarkPageBreak(3, true);
  EXPECT_TRUE(doc.PageBreakBefore(2));
  EXPECT_FALSE(doc.PageBreakBefore(3));
  doc.MarkPageBreak(3, false);
  EXPECT_FALSE(doc.PageBreakBefore(2));

  // Item 1 was appended as a continuation of "one", so it starts a paragraph only because of the
  // break.
  doc.MarkPageBreak(1, true);
  EXPECT_TRUE(doc.PageBreakBefore(1));
  EXPECT_TRUE(doc.StartsParagraph(1)) << "a page break starts a paragraph";
}

TEST(PageBreaks, BadIndexRaisesDocViewError) {
  TCustomDVData doc;
  doc.AppendTextItem("x", 0, 0, 0, false);
  // The document has one item, so 0 is the only valid index, and 1, equal to the count, is the
  // first one past the end.
  for (int index : {-1, 1, 100}) {
    SCOPED_TRACE(index);
    // Caught by hand because the message is compared as well as the type.
    try {
      doc.MarkPageBreak(index, true);
      FAIL() << "no exception";
    } catch (const EDocViewError& e) {
      EXPECT_STREQ(e.what(), "Item index is out of bounds");
    }
    EXPECT_THROW((void)doc.PageBreakBefore(index), EDocViewError);
    EXPECT_THROW((void)doc.StartsParagraph(index), EDocViewError);
  }
}

// Walks the chain forwards and checks at each step that Prev leads back and that the item points
// to the same checkpoint. A pending checkpoint has no item and is not listed. For an empty chain
// prev stays null, which LastCheckpoint must match.
std::vector<std::string> ChainNames(const TCustomDVData& doc) {
  std::vector<std::string> names;
  const TDVCPInfo* prev = nullptr;
  for (const TDVCPInfo* cp = doc.FirstCheckpoint(); cp; cp = cp->Next) {
    EXPECT_EQ(cp->Prev, prev);
    EXPECT_EQ(doc.GetItem(cp->ItemNo()).Checkpoint(), cp);
    names.push_back(cp->Name + "@" + std::to_string(cp->ItemNo()));
    prev = cp;
  }
  EXPECT_EQ(doc.LastCheckpoint(), prev);
  return names;
}

using Names = std::vector<std::string>;

TEST(Checkpoints, PendingCheckpointWaitsForTheNextItem) {
  TCustomDVData doc;
  // The call returns the checkpoint's number. While one is pending, a second call returns the same
  // number and leaves the pending name alone, so "ignored" never appears.
  EXPECT_EQ(doc.AddNamedCheckpoint("first", true, 5), 0);
  EXPECT_EQ(doc.AddNamedCheckpoint("ignored", false, 0), 0) << "one is pending already";
  EXPECT_EQ(doc.CheckpointCount(), 1);
  doc.AppendTextItem("a", 0, 0, 0, false);
  EXPECT_EQ(doc.PendingCheckpoint(), nullptr);
  doc.AppendTextItem("b", 0, -1, 0, false);
  EXPECT_EQ(doc.AddNamedCheckpoint("second", false, 0), 1);
  doc.AppendTextItem("c", 0, 0, 0, false);
  EXPECT_EQ(doc.AddNamedCheckpoint("trailing", false, 0), 2);

  EXPECT_EQ(ChainNames(doc), (Names{"first@0", "second@2"}));
  EXPECT_EQ(doc.GetItem(0).Checkpoint()->Tag, 5);
  EXPECT_TRUE(doc.GetItem(0).Checkpoint()->RaiseEvent);
  ASSERT_NE(doc.PendingCheckpoint(), nullptr);
  EXPECT_EQ(doc.PendingCheckpoint()->Name, "trailing");
  EXPECT_EQ(doc.PendingCheckpoint()->ItemNo(), -1);
  // The pending one is counted too: two in the chain and "trailing" make three.
  EXPECT_EQ(doc.CheckpointCount(), 3);
}

TEST(Checkpoints, ItemDescriptorBecomesPendingUnlessOneIsPending) {
  TCustomDVData doc;
  auto withOwn = std::make_unique<TDVTextItemInfo>(0);
  withOwn->SetCheckpoint(std::make_unique<TDVCPInfo>("own", false, 0));
  doc.AppendItem("a", std::move(withOwn));

  doc.AddNamedCheckpoint("pending", false, 0);
  // Here a checkpoint is already pending when an item arrives with one of its own. The pending one
  // is attached and the item's own is dropped, so the count is 2 and not 3.
  auto loser = std::make_unique<TDVTextItemInfo>(0);
  loser->SetCheckpoint(std::make_unique<TDVCPInfo>("discarded", false, 0));
  doc.AppendItem("b", std::move(loser));

  EXPECT_EQ(ChainNames(doc), (Names{"own@0", "pending@1"}));
  EXPECT_EQ(doc.CheckpointCount(), 2);
}

TEST(Checkpoints, InsertingInsideKeepsIndexesAndChainInItemOrder) {
  TCustomDVData doc;
  doc.AddNamedCheckpoint("A", false, 0);
  doc.AppendTextItem("a", 0, 0, 0, false);
  doc.AppendTextItem("b", 0, 0, 0, false);
  doc.AddNamedCheckpoint("C", false, 0);
  doc.AppendTextItem("c", 0, 0, 0, false);

  // The order of items is "abc" at first, then "abmc", "fabmc", "fpabmc" and "fpabmcz". A thus
  // moves from 0 to 1 to 2, and C from 2 to 3 to 4 to 5. The plain item "p" has no checkpoint but
  // still shifts the numbers of those behind it.
  auto middle = std::make_unique<TDVTextItemInfo>(0);
  middle->ParaNo = 0;
  middle->SetCheckpoint(std::make_unique<TDVCPInfo>("M", false, 0));
  doc.InsertItem(2, "m", std::move(middle));
  auto front = std::make_unique<TDVTextItemInfo>(0);
  front->ParaNo = 0;
  front->SetCheckpoint(std::make_unique<TDVCPInfo>("F", false, 0));
  doc.InsertItem(0, "f", std::move(front));
  auto plain = std::make_unique<TDVTextItemInfo>(0);
  plain->ParaNo = 0;
  doc.InsertItem(1, "p", std::move(plain));
  auto back = std::make_unique<TDVTextItemInfo>(0);
  back->ParaNo = 0;
  back->SetCheckpoint(std::make_unique<TDVCPInfo>("Z", false, 0));
  // An index equal to the count is allowed and appends; one more, or a negative one, throws.
  doc.InsertItem(doc.ItemCount(), "z", std::move(back));

  std::string texts;
  for (int i = 0; i < doc.ItemCount(); ++i) texts += doc.GetItemText(i);
  EXPECT_EQ(texts, "fpabmcz");
  EXPECT_EQ(ChainNames(doc), (Names{"F@0", "A@2", "M@4", "C@5", "Z@6"}));
  EXPECT_EQ(doc.CheckpointCount(), 5);
  EXPECT_THROW(doc.InsertItem(-1, "", std::make_unique<TDVTextItemInfo>(0)), EDocViewError);
  EXPECT_THROW(doc.InsertItem(doc.ItemCount() + 1, "", std::make_unique<TDVTextItemInfo>(0)), EDocViewError);
}

TEST(ClearItems, RemovesItemsAndCheckpointsButKeepsStyles) {
  auto sheet = CreateInitialStyleSheet();
  TDocView view(*sheet);
  TFontInfo& added = sheet->TextStyles.Add();
  added.FontName = "Courier New";
  view.Data().AddNamedCheckpoint("x", false, 0);
  view.Data().AppendTextItem("one", 6, 0, 0, false);
  // Left pending on purpose, so that Clear has to drop a checkpoint that no item holds yet.
  view.Data().AddNamedCheckpoint("trailing", false, 0);
  view.Clear();

  EXPECT_EQ(view.Data().ItemCount(), 0);
  EXPECT_EQ(view.Data().FirstCheckpoint(), nullptr);
  EXPECT_EQ(view.Data().LastCheckpoint(), nullptr);
  EXPECT_EQ(view.Data().PendingCheckpoint(), nullptr);
  EXPECT_EQ(view.Data().CheckpointCount(), 0);
  // The sheet belongs to the caller, so clearing the view leaves the added style 6 in place.
  ASSERT_EQ(sheet->TextStyles.Count(), 7);
  EXPECT_EQ(sheet->TextStyles[6].FontName, "Courier New");

  // The next load reuses the style by number and starts a fresh checkpoint chain.
  view.Data().AppendTextItem("two", 6, 0, 0, false);
  EXPECT_EQ(view.Data().AddNamedCheckpoint("y", false, 0), 0);
  EXPECT_EQ(view.Data().GetItemStyle(0), 6);
  EXPECT_TRUE(view.Data().StartsParagraph(0));
}

}  // namespace
}  // namespace pennaro

namespace pennaro {
namespace {

TEST(ItemMemory, ItemsMadeByADocumentStayInIt) {
  TCustomDVData a;
  TCustomDVData b;
  // An item from NewItem can go only into the document that made it. The refused call must leave b
  // empty, while b's own item and one from make_unique are both accepted.
  auto foreign = a.NewItem<TDVTextItemInfo>(0);
  EXPECT_THROW(b.AppendItem("x", std::move(foreign)), EDocViewError);
  EXPECT_EQ(b.ItemCount(), 0);
  auto own = b.NewItem<TDVTabItemInfo>(2);
  own->ParaNo = 0;
  b.InsertItem(0, "", std::move(own));
  EXPECT_EQ(b.GetItemStyle(0), dvikTab);
  b.AppendItem("heap", std::make_unique<TDVTextItemInfo>(1));  // items made with new work anywhere
  EXPECT_EQ(b.GetItemText(1), "heap");
}

TEST(ItemMemory, AnItemNotYetAddedSurvivesClearingAndItsDocument) {
  auto doc = std::make_unique<TCustomDVData>();
  auto waiting = doc->NewItem<TDVTextItemInfo>(4);
  // Many texts followed by a clear and new appends give the document every chance to reuse memory;
  // the waiting item must not be overwritten by that.
  for (int i = 0; i < 10000; ++i) doc->AppendTextItem("some text that does not fit inline", 0, -1, 0, false);
  doc->ClearItems();
  for (int i = 0; i < 100; ++i) doc->AppendTextItem("reuse", 0, -1, 0, false);
  waiting->SetHint("still here");
  // The item outlives its document here, so its memory must last until the item itself is
  // released.
  doc.reset();
  EXPECT_EQ(waiting->StyleNo, 4);
  EXPECT_EQ(waiting->Hint(), "still here");
  waiting.reset();  // frees the orphaned memory (LeakSanitizer checks)
}

// Appending to the last stored text (in place) and to an earlier one (copied) keeps every text.
TEST(DocumentTest, AppendItemTextKeepsEveryText) {
  TCustomDVData doc;
  doc.AppendTextItem("one", 0, 0, 0, false);
  doc.AppendTextItem("two", 0, 1, 0, false);
  // "two" is the text stored last, so it can grow in place. The next line extends the earlier item
  // 0, whose text has to move, and after that item 1 is no longer the last one stored, so " four"
  // takes the copying path.
  doc.AppendItemText(1, " three");
  doc.AppendItemText(0, std::string(300, 'x'));  // past the first block of the document's memory
  // Appending nothing must leave the text as it is.
  doc.AppendItemText(1, "");
  doc.AppendItemText(1, " four");
  // An item that starts out empty can be extended as well.
  doc.AppendTextItem("", 0, 2, 0, false);
  doc.AppendItemText(2, "five");
  EXPECT_EQ(doc.GetItemText(0), "one" + std::string(300, 'x'));
  EXPECT_EQ(doc.GetItemText(1), "two three four");
  EXPECT_EQ(doc.GetItemText(2), "five");
  // With three items, index 3 is the first one out of range.
  EXPECT_THROW(doc.AppendItemText(3, "x"), EDocViewError);
}

}  // namespace
}  // namespace pennaro
