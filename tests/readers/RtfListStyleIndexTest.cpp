// The list style indexes of the RTF builder against the plain definition: over style sheets whose
// levels draw from a few values each (so that near matches abound), the list map index takes the
// first untaken matching style in index order and the old-style index finds the first style whose
// first level matches, also after styles are added and changed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/DVListStyle.h"
#include "document/DVStyle.h"
#include "readers/builder/DVRTFListStyles.h"

namespace pennaro {
namespace {

template <class T>
T Pick(std::mt19937& rng, const std::vector<T>& values) {
  return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng)];
}

const std::vector<TDVListType> kTypes = {TDVListType::dvlstBullet, TDVListType::dvlstDecimal,
                                         TDVListType::dvlstLowerAlpha, TDVListType::dvlstUnicodeBullet};
const std::vector<std::string> kFormats = {"%s.", "%0:s.", "%1:s.", "\xB7", "%0:%s"};
const std::vector<std::u16string> kWideFormats = {u"", u"\uF0B7"};
const std::vector<std::string> kNames = {"Arial", "ARIAL", "Symbol"};

TDVListLevel RandomLevel(std::mt19937& rng) {
  TDVListLevel level;
  level.ListType = Pick(rng, kTypes);
  level.StartFrom = Pick(rng, std::vector<int>{0, 1});
  level.LeftIndent = Pick(rng, std::vector<int>{0, 48});
  level.MarkerIndent = Pick(rng, std::vector<int>{0, 24});
  level.FirstIndent = Pick(rng, std::vector<int>{0, 10});
  level.FormatString = Pick(rng, kFormats);
  level.FormatStringW = Pick(rng, kWideFormats);
  if (Pick(rng, std::vector<bool>{false, true})) level.Options.Exclude(TDVListLevelOption::dvloLevelReset);
  if (Pick(rng, std::vector<bool>{false, true})) level.Options.Include(TDVListLevelOption::dvloLegalStyleNumbering);
  level.Font().Name = Pick(rng, kNames);
  level.Font().Size = Pick(rng, std::vector<int>{10, 12});
  return level;
}

// A wanted level as the builder makes one, from level: its format with placeholder 0 as "%s",
// the alternative format spelling it "%0:s".
TDVRTFWantedLevel WantedFrom(const TDVListLevel& level) {
  TDVRTFWantedLevel wanted;
  wanted.Level = level;
  std::string format = level.FormatString;
  for (std::size_t at = format.find("%0:s"); at != std::string::npos; at = format.find("%0:s", at + 2))
    format.replace(at, 4, "%s");
  wanted.Level.FormatString = format;
  wanted.AltFormat = format;
  for (std::size_t at = wanted.AltFormat.find("%s"); at != std::string::npos;
       at = wanted.AltFormat.find("%s", at + 4))
    wanted.AltFormat.replace(at, 2, "%0:s");
  return wanted;
}

TDVRTFWantedLevel RandomWanted(std::mt19937& rng) { return WantedFrom(RandomLevel(rng)); }

// Half the time the levels of an existing style (a prefix of them), so that matches are common.
std::vector<TDVRTFWantedLevel> RandomWantedList(const TDVStyle& sheet, std::mt19937& rng) {
  std::vector<TDVRTFWantedLevel> wanted;
  if (Pick(rng, std::vector<bool>{false, true})) {
    const TDVListInfo& style = sheet.ListStyles[std::uniform_int_distribution<int>(0, sheet.ListStyles.Count() - 1)(rng)];
    const int levels = std::uniform_int_distribution<int>(0, style.Levels.Count())(rng);
    for (int j = 0; j < levels; ++j) wanted.push_back(WantedFrom(style.Levels[j]));
  } else {
    const int levels = std::uniform_int_distribution<int>(0, 2)(rng);
    for (int j = 0; j < levels; ++j) wanted.push_back(RandomWanted(rng));
  }
  return wanted;
}

void AddRandomStyles(TDVStyle& sheet, std::mt19937& rng, int count) {
  for (int i = 0; i < count; ++i) {
    TDVListInfo& style = sheet.ListStyles.Add();
    const int levels = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int j = 0; j < levels; ++j) style.Levels.Add(RandomLevel(rng));
  }
}

// Three maps over one index, the sheet growing between them as over the loads of a run.
TEST(ListMapIndex, TakesTheFirstUntakenMatchLikeAScan) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    TDVStyle sheet;
    AddRandomStyles(sheet, rng, 150);
    TDVRTFListMapIndex index;
    index.BeginMap(sheet, sheet.ListStyles.Count());
    std::vector<bool> taken(static_cast<std::size_t>(sheet.ListStyles.Count()));
    int matches = 0;
    for (int q = 0; q < 300; ++q) {
      if (q == 100 || q == 200) {
        AddRandomStyles(sheet, rng, 60);
        index.BeginMap(sheet, sheet.ListStyles.Count() - 10);  // the newest ten are this load's own
        taken.assign(static_cast<std::size_t>(sheet.ListStyles.Count() - 10), false);
      }
      const std::vector<TDVRTFWantedLevel> wanted = RandomWantedList(sheet, rng);
      int expected = -1;
      for (int s = 0; s < static_cast<int>(taken.size()) && expected < 0; ++s)
        if (!taken[static_cast<std::size_t>(s)] && ListStyleMatches(sheet.ListStyles[s], wanted)) expected = s;
      if (expected >= 0) {
        taken[static_cast<std::size_t>(expected)] = true;
        if (!wanted.empty()) ++matches;
      }
      ASSERT_EQ(index.Take(wanted), expected) << "seed " << seed << " query " << q;
    }
    EXPECT_GT(matches, 10) << "seed " << seed;
  }
}

int ScanOldStyles(const TDVStyle& sheet, const TDVRTFWantedLevel& wanted) {
  for (int s = 0; s < sheet.ListStyles.Count(); ++s)
    if (sheet.ListStyles[s].Levels.Count() > 0 && OldStyleLevelMatches(sheet.ListStyles[s].Levels[0], wanted))
      return s;
  return -1;
}

TEST(OldStyleIndex, FindsTheFirstMatchLikeAScanAsStylesComeAndChange) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    TDVStyle sheet;
    AddRandomStyles(sheet, rng, 40);
    TDVRTFOldStyleIndex index;
    int found = 0;
    for (int q = 0; q < 300; ++q) {
      if (q % 50 == 25) AddRandomStyles(sheet, rng, 10);
      if (q % 7 == 3) {
        const int s = std::uniform_int_distribution<int>(0, sheet.ListStyles.Count() - 1)(rng);
        TDVListInfo& style = sheet.ListStyles[s];
        if (style.Levels.Count() > 0) style.Levels[0] = RandomLevel(rng);
        index.Changed(sheet, s);
      }
      const TDVListInfo& model = sheet.ListStyles[std::uniform_int_distribution<int>(0, sheet.ListStyles.Count() - 1)(rng)];
      const TDVRTFWantedLevel wanted = model.Levels.Count() > 0 && Pick(rng, std::vector<bool>{false, true})
                                           ? WantedFrom(model.Levels[0])
                                           : RandomWanted(rng);
      const int expected = ScanOldStyles(sheet, wanted);
      if (expected >= 0) ++found;
      ASSERT_EQ(index.Find(sheet, wanted), expected) << "seed " << seed << " query " << q;
    }
    EXPECT_GT(found, 10) << "seed " << seed;
  }
}

}  // namespace
}  // namespace pennaro
