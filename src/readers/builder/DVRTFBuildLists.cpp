// Lists: a marker item at the start of every list paragraph (old-style \pn numbering or a list of
// the RTF list table), completed by OnUpdateMarker once the paragraph's formatting is known; the
// list styles those markers name, found in the style sheet or added to it.
#include "document/DVMarker.h"
#include "readers/builder/DVRTFBuilder.h"
#include "readers/builder/DVRTFListStyles.h"

namespace pennaro {

namespace {

// Places a marker item at the start of a list paragraph and finishes it later, because the
// paragraph's indents, tabs and font may still be incomplete when the marker goes in.
// InsertListMarker records the marker's kind and document in lists_; UpdateMarker finds the item
// again through lastMarkerIndex_ and either chooses a list style for old-style numbering or
// completes a level of a list-table style. MakeListMap has to run before CompleteListLevel, whose
// lookups depend on LevelUses. List styles are touched only in dvrsAddIfNeeded mode.
constexpr int kOldStyleLevels = 11;

// The list tab the reader would take from a paragraph whose tabs are still being read: the first
// tab marked as a list tab, the tab being built not counted.
std::int32_t CompletedMarkerTabPos(const TDVRTFParaProperties& pp) {
  if (!pp.Tabs || pp.TabsFinal || pp.Tabs->empty()) return pp.MarkerTabPos;
  const TDVRTFTabList& tabs = *pp.Tabs;
  // With three tabs, entries 0 and 1 are examined and entry 2, still open, is left out.
  for (std::size_t i = 0; i + 1 < tabs.size(); ++i)
    if (tabs[i].IsListTab) return tabs[i].Position;
  return pp.MarkerTabPos;
}

}  // namespace

// Returns true only if a marker went in. Old-style numbering wins over a list override when a
// paragraph has both.
bool TDVRTFBuilder::InsertListMarker(int paraNo) {
  if (settings_.ParaStyleMode != TDVReaderStyleMode::dvrsAddIfNeeded) return false;
  const TDVRTFParaProperties& pp = reader_->RTFState().ParaProps;
  const TDVRTFMarkerProperties* old = pp.Marker.get();
  if (!old) lists_.LevelMap.clear();  // a run of numbered paragraphs ends

  TDVItemPtr<TDVMarkerItemInfo> marker;
  if (old && old->Level > 0) {
    // A level already mapped in this run continues its count; the first paragraph of a level
    // restarts at StartAt. The list and level stay -1 until UpdateMarker knows the style.
    const bool mapped = !lists_.LevelMap.empty() && old->Level <= kOldStyleLevels &&
                        lists_.LevelMap[static_cast<std::size_t>(old->Level - 1)] >= 0;
    marker = NewItem<TDVMarkerItemInfo>(-1, -1, old->StartAt, !mapped);
    lists_.LastMarkerOldStyle = true;
  } else if (pp.ListOverrideIndex >= 0) {
    const TDVRTFListOverrideTable97& overrides = reader_->ListOverrideTable();
    if (static_cast<std::size_t>(pp.ListOverrideIndex) >= overrides.size()) return false;
    // Made on the first list-table paragraph, so a document that uses none of its lists gets no
    // styles from them.
    if (!lists_.ListMapMade) MakeListMap();
    const TDVRTFListOverride97& o = *overrides[static_cast<std::size_t>(pp.ListOverrideIndex)];
    // An override naming a list outside the table still gets a marker, with list index -1.
    const int listIndex = o.ListNo >= 0 && static_cast<std::size_t>(o.ListNo) < lists_.ListMap.size()
                              ? lists_.ListMap[static_cast<std::size_t>(o.ListNo)]
                              : -1;
    int restartValue = 1;
    bool restart = false;
    if (pp.ListLevel >= 0 && static_cast<std::size_t>(pp.ListLevel) < o.Levels.size()) {
      restartValue = o.Levels[static_cast<std::size_t>(pp.ListLevel)]->StartAt;
      restart = o.Levels[static_cast<std::size_t>(pp.ListLevel)]->StartGiven;
    }
    marker = NewItem<TDVMarkerItemInfo>(listIndex, pp.ListLevel, restartValue, restart);
    lists_.LastMarkerOldStyle = false;
  } else {
    return false;
  }
  marker->ParaNo = paraNo;
  InsertBuiltItem(std::move(marker), {}, rtf_pos_ParaBreak);
  // UpdateMarker must look in this document, as current_ may have moved on by then.
  lists_.MarkerDocument = current_;
  return true;
}

void TDVRTFBuilder::UpdateMarker() {
  const int index = lastMarkerIndex_;
  if (index < 0) return;
  // Cleared before the other checks, so a marker is completed at most once.
  lastMarkerIndex_ = -1;
  if (settings_.ParaStyleMode != TDVReaderStyleMode::dvrsAddIfNeeded) return;
  TCustomDVData* doc = lists_.MarkerDocument;
  // The stored index may no longer fit the document, so the item's kind is checked before the cast
  // below.
  if (!doc || index >= doc->ItemCount() || doc->GetItem(index).StyleNo != dvikListMarker) return;
  auto& marker = static_cast<TDVMarkerItemInfo&>(doc->GetItem(index));
  const TDVRTFParaProperties& pp = reader_->RTFState().ParaProps;

  if (lists_.LastMarkerOldStyle) {
    marker.ListIndex = OldStyleListStyle(pp.Marker.get());
    // Without a usable style the marker keeps -1 and the document is not asked to update it.
    if (marker.ListIndex >= 0) {
      marker.LevelIndex = 0;
      doc->UpdateMarker(index);
    }
    return;
  }
  if (pp.ListOverrideIndex >= 0) CompleteListLevel(marker.ListIndex);
}

// Writes the first paragraph's indents and font into a list style level. Later paragraphs of that
// level find the flags in its TDVRTFLevelUse set and change nothing.
void TDVRTFBuilder::CompleteListLevel(int listIndex) {
  const TDVRTFParaProperties& pp = reader_->RTFState().ParaProps;
  const TDVRTFListOverrideTable97& overrides = reader_->ListOverrideTable();
  if (static_cast<std::size_t>(pp.ListOverrideIndex) >= overrides.size()) return;
  const std::int32_t listNo = overrides[static_cast<std::size_t>(pp.ListOverrideIndex)]->ListNo;
  if (listNo < 0 || static_cast<std::size_t>(listNo) >= lists_.LevelUses.size()) return;
  std::vector<TDVRTFLevelUse>& uses = lists_.LevelUses[static_cast<std::size_t>(listNo)];
  if (pp.ListLevel < 0 || static_cast<std::size_t>(pp.ListLevel) >= uses.size()) return;
  TDVRTFLevelUse& use = uses[static_cast<std::size_t>(pp.ListLevel)];

  // Styles that were there before the list map was made keep their levels unchanged; only later
  // ones may be adjusted.
  const bool madeHere = listIndex >= lists_.FirstNewListStyle && listIndex < style_.ListStyles.Count() &&
                        pp.ListLevel < style_.ListStyles[listIndex].Levels.Count();
  if (!madeHere) {
    use.IndentsApplied = true;
    return;
  }
  TDVListLevel& level = style_.ListStyles[listIndex].Levels[pp.ListLevel];
  if (!use.IndentsApplied) {
    // The old values are kept because the fallback for FirstIndent needs them after the level is
    // overwritten.
    const int a = level.LeftIndent;
    const int b = level.FirstIndent;
    const int c = level.MarkerIndent;
    const std::int64_t l = pp.LeftIndent;
    const std::int64_t f = pp.FirstIndent;
    std::int64_t tabPos = CompletedMarkerTabPos(pp);
    level.MarkerIndent = Scaled(l + f);
    level.LeftIndent = Scaled(l);
    // A hanging indent without a nearer list tab puts the text at the left indent. At 96 pixels
    // per inch, indents of 720 and -360 twips without a tab give MarkerIndent 24, LeftIndent 48
    // and FirstIndent 0.
    if (f < 0 && (tabPos == rtf_NoTabPos || tabPos > -f)) tabPos = l;
    // Without a tab the text keeps its old distance from the marker, a + b - c. With old values
    // 48, 0 and 24 and a new marker and left indent of 96, FirstIndent becomes 96 + 48 + 0 - 96 -
    // 24 = 24.
    level.FirstIndent = tabPos != rtf_NoTabPos ? Scaled(tabPos) - level.LeftIndent
                                               : level.MarkerIndent + a + b - level.LeftIndent - c;
    use.IndentsApplied = true;
  }
  if (!use.SizeGiven) {
    const TDVRTFCharProperties& cp = reader_->RTFState().CharProps;
    TDVMarkerFont& font = level.Font();
    font.Size = cp.Size;
    // Style bits are added to those the level already has, while size and color are replaced.
    font.Style = static_cast<std::uint8_t>(font.Style | (cp.StyleFlags & 0x0F));
    font.Color = cp.Color;
    use.SizeGiven = true;
  }
  if (pp.ListLevel == 0) settings_.ListIndexes().OldStyles.Changed(style_, listIndex);
}

// Returns the list style for an old-style level, or -1 if there is none. The run's map is tried
// first, then the index of existing styles, and last a new one-level style is added.
int TDVRTFBuilder::OldStyleListStyle(const TDVRTFMarkerProperties* m) {
  if (settings_.ParaStyleMode != TDVReaderStyleMode::dvrsAddIfNeeded || !m || m->Level <= 0) return -1;
  const TDVRTFFontList& fonts = reader_->FontTable();
  if (m->MarkerFont >= static_cast<std::int32_t>(fonts.Count())) return -1;
  if (lists_.LevelMap.empty()) lists_.LevelMap.assign(kOldStyleLevels, -1);
  // Level 11 passes this test by, so its style is looked up anew for each paragraph.
  if (m->Level <= 10 && lists_.LevelMap[static_cast<std::size_t>(m->Level - 1)] >= 0)
    return lists_.LevelMap[static_cast<std::size_t>(m->Level - 1)];

  // A negative font number means font 0; with an empty font table the name stays empty.
  const std::size_t fontNo = m->MarkerFont < 0 ? 0 : static_cast<std::size_t>(m->MarkerFont);
  const std::string fontName = fontNo < fonts.Count() ? fonts[fontNo].FaceName : std::string();
  const TDVRTFParaProperties& pp = reader_->RTFState().ParaProps;
  const TDVRTFWantedLevel wanted = OldStyleLevel(*m, fontName, Scaled(pp.LeftIndent), Scaled(pp.FirstIndent),
                                                 Scaled(m->MarkerIndent), Scaled(m->MarkerSpace));
  int styleNo = settings_.ListIndexes().OldStyles.Find(style_, wanted);
  if (styleNo < 0) {
    styleNo = style_.ListStyles.Count();
    TDVListInfo& list = style_.ListStyles.Add();
    list.Standard = false;
    list.Levels.Add(wanted.Level);
  }
  if (m->Level <= kOldStyleLevels) lists_.LevelMap[static_cast<std::size_t>(m->Level - 1)] = styleNo;
  return styleNo;
}

void TDVRTFBuilder::MakeListMap() {
  lists_.ListMapMade = true;
  // Taken before any style is added, so it separates the styles already present from those made
  // below.
  lists_.FirstNewListStyle = style_.ListStyles.Count();
  TDVRTFListMapIndex& existing = settings_.ListIndexes().ListMap;
  existing.BeginMap(style_, lists_.FirstNewListStyle);
  std::vector<TDVRTFWantedLevel> wanted;
  for (const auto& list : reader_->ListTable()) {
    wanted.clear();
    // LevelUses and ListMap each grow by one entry per list, even for a list without levels, so
    // one list number indexes both.
    std::vector<TDVRTFLevelUse>& uses = lists_.LevelUses.emplace_back();
    for (const auto& level : list->Levels) {
      wanted.push_back(ListLevelFromRTF(*level, reader_->FontTable(), pixelsPerInch_));
      uses.push_back({false, level->SizeGiven});
    }
    // A negative result means no existing style fits, and one is added with all the wanted levels.
    int styleNo = existing.Take(wanted);
    if (styleNo < 0) {
      styleNo = style_.ListStyles.Count();
      TDVListInfo& style = style_.ListStyles.Add();
      style.Standard = false;
      for (const TDVRTFWantedLevel& w : wanted) style.Levels.Add(w.Level);
    }
    lists_.ListMap.push_back(styleNo);
  }
}

}  // namespace pennaro
