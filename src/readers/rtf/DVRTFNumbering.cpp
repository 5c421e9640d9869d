// Keywords of the list table, the list overrides and old-style numbering (\pn and the section
// level markers of \pnseclvl).
#include <stdexcept>
#include <string>

#include "readers/rtf/DVRTFReader.h"

namespace pennaro {
namespace {

// Touches only the given bit, so the style keywords add up in one byte and each can be switched
// off without disturbing the others.
void SetFlag(std::uint8_t& flags, std::uint8_t bit, bool on) {
  flags = static_cast<std::uint8_t>(on ? (flags | bit) : (flags & ~bit));
}

// Level numbers are 1 to 11; anything else addresses no marker.
std::size_t MarkerIndex(std::int32_t level) {
  // Level 1 maps to index 0 and level 11 to index 10. The message shows the zero-based index, so
  // level 0 reports -1; widening to 64 bits first keeps the subtraction from overflowing at the
  // lowest 32-bit value.
  if (level < 1 || level > 11)
    throw std::out_of_range("List index out of bounds (" + std::to_string(std::int64_t{level} - 1) + ")");
  return static_cast<std::size_t>(level - 1);
}

// \levelnfc values to NumberingKind.
std::uint8_t NumberingKindOfNfc(std::int32_t n) {
  switch (n) {
    case 1: return 5;   // upper roman
    case 2: return 4;   // lower roman
    case 3: return 3;   // upper letters
    case 4: return 2;   // lower letters
    case 23: return 6;  // bullet
    default: return 1;  // decimal (0) and everything else
  }
}

}  // namespace

// Picks the marker that old-style numbering keywords write to: inside a section level destination
// the section's own marker for sectNumLevel_, elsewhere the pending marker, which may be null. A
// sectNumLevel_ outside 1 to 11 throws.
TDVRTFMarkerProperties* TDVRTFReader::NumberingTarget() {
  if (state_.Destination == dst_SectNumLevel)
    return &state_.SectProps.EnsureLevelMarkers().at(MarkerIndex(sectNumLevel_));
  return pendingMarker_.get();
}

TDVRTFReadResult TDVRTFReader::NumberingProperty(TDVRTFPropAction a, std::int32_t n) {
  TDVRTFMarkerProperties* const m = NumberingTarget();
  // Without a pending marker the keyword is dropped and reading goes on.
  if (m == nullptr) return rtf_rr_Ok;
  TColor color = 0;
  switch (a) {
    case rtf_pa_PnLevel:
      // Starts from the section's marker for this level when the section has markers; they are not
      // created just for this lookup. Level is written after the copy, so n stands whatever the
      // copy brought along.
      if (state_.SectProps.LevelMarkers) m->AssignFixedAware(state_.SectProps.LevelMarkers->at(MarkerIndex(n)));
      m->Level = n;
      break;
    case rtf_pa_PnHanging: m->Hanging = n != 0; break;
    case rtf_pa_PnKind: m->NumberingKind = static_cast<std::uint8_t>(n); break;
    case rtf_pa_PnBold: SetFlag(m->MarkerStyle, rtf_fs_Bold, n != 0); break;
    case rtf_pa_PnItalic: SetFlag(m->MarkerStyle, rtf_fs_Italic, n != 0); break;
    case rtf_pa_PnStrikeOut: SetFlag(m->MarkerStyle, rtf_fs_StrikeOut, n != 0); break;
    case rtf_pa_PnUnderline: SetFlag(m->MarkerStyle, rtf_fs_Underline, n != 0); break;
    case rtf_pa_PnColor:
      // When ColorRef returns false the marker keeps its former colour, but the colour bit is set
      // all the same.
      if (ColorRef(n, color)) m->MarkerColor = color;
      m->FixedProps |= rtf_mfp_Color;
      break;
    case rtf_pa_PnFont:
      m->MarkerFont = fontTable_.Lookup(n, state_.DefFontNum);
      m->FixedProps |= rtf_mfp_Font;
      break;
    case rtf_pa_PnFontSize:
      // The size arrives in half points: 24 is stored as 12.
      m->MarkerSize = RTFRoundDiv(n, 2);
      m->FixedProps |= rtf_mfp_Size;
      break;
    case rtf_pa_PnIndent: m->MarkerIndent = n; break;
    case rtf_pa_PnSpace: m->MarkerSpace = n; break;
    case rtf_pa_PnAlignment: m->Alignment = static_cast<std::uint8_t>(n); break;
    case rtf_pa_PnStart: m->StartAt = n; break;
    default: return rtf_rr_BadKeywordEntry;
  }
  return rtf_rr_Ok;
}

// Routes by the current destination first, because the same action means different things in a
// list, a level or an override. Values go to the newest entry of the owning table; nothing is
// added here, so the entry must exist beforehand or LastOf throws std::out_of_range.
TDVRTFReadResult TDVRTFReader::ListProperty(TDVRTFPropAction a, std::int32_t n) {
  switch (state_.Destination) {
    case dst_List: {
      if (a == rtf_pa_ListId) LastOf(listTable_).ListId = n;
      if (a == rtf_pa_ListSimple) LastOf(listTable_).Simple = n != 0;
      return rtf_rr_Ok;
    }
    case dst_ListLevel: {
      // Looked up only by the cases that write, so an ignored keyword cannot throw when there is
      // no list or level yet.
      auto level = [this]() -> TDVRTFListLevel97& { return LastOf(listTable_).LastLevel(); };
      TColor color = 0;
      switch (a) {
        case rtf_pa_LevelNfc: level().NumberingKind = NumberingKindOfNfc(n); break;
        // The file's codes 1 (centred) and 2 (right) trade places in Alignment, which uses 2 and 1
        // for them. Other values leave the alignment as it was.
        case rtf_pa_LevelJc:
          if (n == 0) level().Alignment = 0;
          if (n == 1) level().Alignment = 2;
          if (n == 2) level().Alignment = 1;
          break;
        case rtf_pa_LevelStartAt: level().StartAt = n; break;
        case rtf_pa_LevelIndent: level().MarkerIndent = n; break;
        case rtf_pa_LevelSpace: level().MarkerSpace = n; break;
        case rtf_pa_LevelFollow: level().Follow = static_cast<std::uint8_t>(n); break;
        case rtf_pa_LevelOld: level().OldStyle = n != 0; break;
        case rtf_pa_LevelLegal: level().Legal = n != 0; break;
        case rtf_pa_LevelNoRestart: level().NoRestart = n != 0; break;
        case rtf_pa_Bold: SetFlag(level().MarkerStyle, rtf_fs_Bold, n != 0); break;
        case rtf_pa_Italic: SetFlag(level().MarkerStyle, rtf_fs_Italic, n != 0); break;
        case rtf_pa_StrikeOut: SetFlag(level().MarkerStyle, rtf_fs_StrikeOut, n != 0); break;
        case rtf_pa_Underline: SetFlag(level().MarkerStyle, rtf_fs_Underline, n != 0); break;
        case rtf_pa_FontSize:
          level().MarkerSize = RTFRoundDiv(n, 2);
          // Lets a size read from the file be told apart from a default.
          level().SizeGiven = true;
          break;
        case rtf_pa_Color:
          if (ColorRef(n, color)) level().MarkerColor = color;
          break;
        case rtf_pa_Font: level().MarkerFont = fontTable_.Lookup(n, state_.DefFontNum); break;
        case rtf_pa_AssocFont:
          // -1 counts as no font yet. The associated font only fills that gap, while rtf_pa_Font
          // overwrites, so a font found by the latter wins in either order.
          if (level().MarkerFont == -1) level().MarkerFont = fontTable_.Lookup(n, state_.DefFontNum);
          break;
        case rtf_pa_LeftIndent: level().LevelLeftIndent = n; break;
        case rtf_pa_FirstIndent: level().LevelFirstIndent = n; break;
        case rtf_pa_TabPos: level().LevelTabPos = n; break;
        default: break;  // other keywords are ignored in a level
      }
      return rtf_rr_Ok;
    }
    case dst_Override: {
      switch (a) {
        case rtf_pa_ListId: {
          TDVRTFListOverride97& o = LastOf(overrideTable_);
          // The id is resolved at once to a position in listTable_, so the list must already have
          // been read, and reordering the table later would make ListNo point at another list.
          o.ListNo = listIdIndex_.Find(n, listTable_.size(), [this](std::size_t i) { return listTable_[i]->ListId; });
          break;
        }
        case rtf_pa_ListOverrideCount: LastOf(overrideTable_).OverrideCount = n; break;
        // Within an override this action supplies the override's own number rather than formatting
        // a paragraph.
        case rtf_pa_ListOverride: LastOf(overrideTable_).LsNumber = n; break;
        default: break;
      }
      return rtf_rr_Ok;
    }
    case dst_OverrideLevel: {
      // Start value and start flag are stored separately, so the two keywords may come in either
      // order. Both go to the newest level of the newest override, and either one being absent
      // throws.
      if (a == rtf_pa_LevelStartAt) LastOf(LastOf(overrideTable_).Levels).StartAt = n;
      if (a == rtf_pa_ListOverrideStartAt) LastOf(LastOf(overrideTable_).Levels).StartGiven = n != 0;
      return rtf_rr_Ok;
    }
    default:
      // List keywords in other destinations have no record to fill and are ignored without an
      // error.
      return rtf_rr_Ok;
  }
}

}  // namespace pennaro
