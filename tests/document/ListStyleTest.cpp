// List styles and levels: defaults, deep copies, which types count, and the level that applies to
// a marker.
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "platform/Graphics.h"

namespace pennaro {
namespace {

using testing::AddListStyle;
using testing::LevelSpec;

TEST(ListStyle, NewStyleAndLevelDefaults) {
  TDVListInfo list;
  EXPECT_EQ(list.StyleName, "List Style");
  EXPECT_EQ(list.BaseStyleNo, -1);
  EXPECT_TRUE(list.Standard);
  EXPECT_EQ(list.StyleTemplateId, -1);
  EXPECT_EQ(list.Levels.Count(), 0);
  EXPECT_FALSE(list.OneLevelPreview);

  // The list keeps the level and hands back a reference, so the checks read the stored level.
  const TDVListLevel& level = list.Levels.Add();
  EXPECT_EQ(level.ListType, TDVListType::dvlstBullet);
  EXPECT_EQ(level.StartFrom, 1);
  EXPECT_EQ(level.ImageList, nullptr);
  EXPECT_EQ(level.ImageIndex, 0);
  EXPECT_EQ(level.FormatString, "\xB7");
  EXPECT_TRUE(level.FormatStringW.empty());
  EXPECT_EQ(level.LeftIndent, 0);
  EXPECT_EQ(level.FirstIndent, 10);
  EXPECT_EQ(level.MarkerIndent, 0);
  EXPECT_EQ(level.MarkerAlignment, TDVMarkerAlignment::dvmaLeft);
  EXPECT_EQ(level.Picture, nullptr);
  EXPECT_EQ(level.Options, (TDVListLevelOptions{TDVListLevelOption::dvloContinuous, TDVListLevelOption::dvloLevelReset}));
  EXPECT_EQ(level.Options.Bits(), 3u);  // dvloContinuous 1 + dvloLevelReset 2
  EXPECT_FALSE(level.HasFont());
}

TEST(ListStyle, TypeAndOptionValues) {
  // Pins the two ends of the numbered range, 3 and 8, with the Unicode bullet just past it. A type
  // added in between would shift these values.
  EXPECT_EQ(static_cast<int>(TDVListType::dvlstDecimal), 3);
  EXPECT_EQ(static_cast<int>(TDVListType::dvlstImageListCounter), 8);
  EXPECT_EQ(static_cast<int>(TDVListType::dvlstUnicodeBullet), 9);
  EXPECT_EQ(TDVListLevelOptions{TDVListLevelOption::dvloLegalStyleNumbering}.Bits(), 4u);
}

TEST(ListStyle, MarkerFontIsMadeOnFirstUse) {
  TDVListLevel level;
  // The same object seen as const, which selects the reading overload of Font.
  const TDVListLevel& constLevel = level;
  EXPECT_EQ(constLevel.Font(), TDVMarkerFont{});  // reading makes nothing
  EXPECT_FALSE(level.HasFont());
  // Access through the non-const object makes the font, even though only its size is being set.
  // After that the const view reads the stored font.
  level.Font().Size = 14;
  EXPECT_TRUE(level.HasFont());
  EXPECT_EQ(constLevel.Font().Size, 14);
}

TEST(ListStyle, CopiesAreDeep) {
  TDVListInfo list;
  TDVListLevel& level = list.Levels.Add();
  level.Font().Name = "Symbol";
  level.Picture = std::make_unique<TBitmap>(2, 3);
  TDVListInfo copy(list);
  // The copy must have a font of its own, or this would rename the font of the source as well.
  copy.Levels[0].Font().Name = "Wingdings";
  EXPECT_EQ(list.Levels[0].Font().Name, "Symbol");
  // Stops the test on null, because the lines below read the picture through this pointer.
  ASSERT_NE(copy.Levels[0].Picture, nullptr);
  EXPECT_NE(copy.Levels[0].Picture.get(), list.Levels[0].Picture.get());
  EXPECT_EQ(copy.Levels[0].Picture->Width(), 2);
  EXPECT_EQ(copy.Levels[0].Picture->Height(), 3);
}

TEST(ListStyle, NumberedLevelsAreDecimalToImageListCounter) {
  // Lists all the values from the plain bullet to the Unicode bullet, so both edges of the
  // numbered range are covered, the types just before it and the one just after it.
  struct Case {
    TDVListType type;
    bool numbered;
  };
  const Case cases[] = {
      {TDVListType::dvlstBullet, false},      {TDVListType::dvlstPicture, false},
      {TDVListType::dvlstImageList, false},   {TDVListType::dvlstDecimal, true},
      {TDVListType::dvlstLowerAlpha, true},   {TDVListType::dvlstUpperAlpha, true},
      {TDVListType::dvlstLowerRoman, true},   {TDVListType::dvlstUpperRoman, true},
      {TDVListType::dvlstImageListCounter, true}, {TDVListType::dvlstUnicodeBullet, false},
  };
  for (const Case& c : cases) {
    TDVListLevel level;
    level.ListType = c.type;
    EXPECT_EQ(IsNumberedLevel(level), c.numbered) << static_cast<int>(c.type);
  }
}

TEST(LevelOfMarker, ChoosesTheLevelOrTheLastOne) {
  TDVStyle style;
  // The returned indexes are used in the cases, so the table does not depend on the order in which
  // the list styles are added.
  const int twoLevels = AddListStyle(style, {{TDVListType::dvlstDecimal}, {TDVListType::dvlstLowerRoman}});
  const int noLevels = AddListStyle(style, {});
  struct Case {
    const char* name;
    int listIndex;
    int levelIndex;
    int expectedLevel;  // -1: none
  };
  const Case cases[] = {
      {"first level", twoLevels, 0, 0},
      {"second level", twoLevels, 1, 1},
      {"beyond the last level", twoLevels, 3, 1},
      {"negative list index", -1, 0, -1},
      {"list index past the list styles", 5, 0, -1},
      {"list style without levels", noLevels, 0, -1},
      {"negative level", twoLevels, -1, -1},
  };
  for (const Case& c : cases) {
    const TDVMarkerItemInfo marker(c.listIndex, c.levelIndex);
    // A pointer into the style sheet, not a copy of the level, which is why the check below can
    // compare addresses.
    const TDVListLevel* level = LevelOfMarker(marker, &style);
    // Expected levels are looked up in the two-level list style only; a case that finds a level in
    // another one would need its own column. Level 3 there gives level 1, while a negative level
    // gives none.
    if (c.expectedLevel < 0)
      EXPECT_EQ(level, nullptr) << c.name;
    else
      EXPECT_EQ(level, &style.ListStyles[twoLevels].Levels[c.expectedLevel]) << c.name;
  }
  // Without a style sheet there is no level to find, even for a valid list and level index.
  EXPECT_EQ(LevelOfMarker(TDVMarkerItemInfo(twoLevels, 0), nullptr), nullptr);
}

TEST(Marker, NewMarkerFields) {
  const TDVMarkerItemInfo marker(2, 1, 5, true);
  EXPECT_EQ(marker.StyleNo, dvikListMarker);
  EXPECT_EQ(marker.ListIndex, 2);
  EXPECT_EQ(marker.LevelIndex, 1);
  // A new marker starts with number 1 even though it restarts at 5. The restart value takes effect
  // only when the marker is numbered as part of a list, and this one stands in none.
  EXPECT_EQ(marker.ItemNumber, 1);
  EXPECT_TRUE(marker.RestartNumbering);
  EXPECT_EQ(marker.RestartValue, 5);
  EXPECT_EQ(marker.MarkerList(), nullptr);
}

}  // namespace
}  // namespace pennaro
