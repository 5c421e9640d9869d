// Property keywords: their dispatch by destination and their effects on the current state
// (character, paragraph, section, document, font and colour tables, style sheet, rows and cells).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "readers/rtf/DVRTFReader.h"

namespace pennaro {
namespace {

// Where a property keyword acts: the destinations that accept it.
enum ActionGroup : std::uint8_t {
  // Must stay the first enumerator: its value 0 is what MakeGroups leaves in the slots that no
  // range covers, so an action missing from the ranges is handled as general.
  ag_General,      // every destination without a property handler of its own
  ag_Table,        // rows and cells, in the same destinations as ag_General
  ag_SectLevel,    // \pnseclvl: opens its destination from the text
  ag_ColorTable,   // dst_ColorTable only
  ag_StyleEntry,   // dst_StyleEntry only
  ag_Picture,      // dst_Picture only
  ag_Object,       // dst_Object only
  ag_Numbering,    // dst_OldNumbering and dst_SectNumLevel only
  ag_List,         // the list destinations only
};

// Builds the action-to-group table at compile time. Both ends of a range are included, so the
// result rests on the order of the TDVRTFPropAction enumerators: an action added between
// rtf_pa_Row and rtf_pa_RowBestWidth, for instance, becomes a table action without any change
// here.
constexpr std::array<ActionGroup, rtf_pa_Count> MakeGroups() {
  std::array<ActionGroup, rtf_pa_Count> g{};
  auto range = [&g](TDVRTFPropAction lo, TDVRTFPropAction hi, ActionGroup group) {
    for (int a = lo; a <= hi; ++a) g[static_cast<std::size_t>(a)] = group;
  };
  range(rtf_pa_Red, rtf_pa_Blue, ag_ColorTable);
  range(rtf_pa_StyleParagraph, rtf_pa_StyleHidden, ag_StyleEntry);
  range(rtf_pa_Row, rtf_pa_RowBestWidth, ag_Table);
  range(rtf_pa_PicWidth, rtf_pa_PicHasBitmap, ag_Picture);
  range(rtf_pa_ObjKind, rtf_pa_ObjHeight, ag_Object);
  range(rtf_pa_PnSectLevel, rtf_pa_PnSectLevel, ag_SectLevel);
  range(rtf_pa_PnLevel, rtf_pa_PnStart, ag_Numbering);
  range(rtf_pa_ListId, rtf_pa_ListOverrideStartAt, ag_List);
  return g;
}
constexpr std::array<ActionGroup, rtf_pa_Count> kGroups = MakeGroups();

// N / 2 rounded half to even.
std::int32_t HalfRoundedEven(std::int32_t n) {
  // The shift rounds down for negative numbers too, so an odd n lies halfway between q and q + 1
  // and the even one of the two is taken. 21 gives q = 10 and stays 10; 23 gives q = 11 and
  // becomes 12; -5 gives q = -3 and becomes -2.
  const std::int32_t q = n >> 1;  // floor
  if ((n & 1) == 0) return q;
  return (q & 1) == 0 ? q : q + 1;
}

// The absolute value of the smallest 32-bit integer does not fit the type, so that input gives the
// largest one instead. The result can therefore also be negated without overflow, which the
// percent widths rely on.
std::int32_t Magnitude(std::int32_t n) {
  return n == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : std::abs(n);
}

// Highlight numbers count from 1, hence the n - 1. Zero and numbers outside 1 to 16 give clNone,
// which takes the highlight away.
TColor HighlightColor(std::int32_t n) {
  static constexpr TColor kPalette[16] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF,
                                          0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000, 0x800080,
                                          0x000080, 0x008080, 0x808080, 0xC0C0C0};
  return (n >= 1 && n <= 16) ? kPalette[n - 1] : clNone;
}

// The bit operations work in int, so the result is cast back to the byte. Bits other than the
// given one keep their value, which lets bold, italic, underline and strikeout share one field.
void SetFlag(std::uint8_t& flags, std::uint8_t bit, bool on) {
  flags = static_cast<std::uint8_t>(on ? (flags | bit) : (flags & ~bit));
}

}  // namespace

// The destination is looked at first and the action's group second. A special destination takes
// its own group and quietly accepts the rest with rtf_rr_Ok, so a stray keyword there neither
// stops the reading nor changes the text's formatting. The range check has to come before kGroups
// is indexed.
TDVRTFReadResult TDVRTFReader::PropertyAction(std::int32_t action, std::int32_t value, bool hasParam) {
  if (action < 0 || action >= rtf_pa_Count) return rtf_rr_BadKeywordEntry;
  const auto a = static_cast<TDVRTFPropAction>(action);
  const ActionGroup group = kGroups[static_cast<std::size_t>(action)];
  switch (state_.Destination) {
    case dst_Skip:
      return rtf_rr_Ok;
    case dst_ColorTable:
      return group == ag_ColorTable ? ColorTableProperty(a, value) : rtf_rr_Ok;
    case dst_StyleEntry:
      // The outline level is written to the style entry here because StyleEntryProperty has no
      // case for it. The level of the current paragraph is left alone.
      if (a == rtf_pa_OutlineLevel) styleSheet_.Last().OutlineLevel = value;
      return group == ag_StyleEntry ? StyleEntryProperty(a, value) : rtf_rr_Ok;
    case dst_Picture:
      return group == ag_Picture ? PictureProperty(a, value) : rtf_rr_Ok;
    case dst_Object:
      return group == ag_Object ? ObjectProperty(a, value) : rtf_rr_Ok;
    case dst_OldNumbering:
    case dst_SectNumLevel:
      return group == ag_Numbering ? NumberingProperty(a, value) : rtf_rr_Ok;
    case dst_List:
    case dst_ListLevel:
    case dst_Override:
    case dst_OverrideLevel:
      // No group test here: the list destinations hand over whatever action arrives, so
      // ListProperty itself has to sort out the ones it does not use.
      return ListProperty(a, value);
    case dst_Shape:
    case dst_ShapeProperty:
    case dst_ShapePropertyName:
      return rtf_rr_Ok;  // a shape's own keywords are not formatting
    default:
      break;
  }
  // A text box is read as paragraphs where it stands, also inside a table: its rows and cells
  // are not the table's.
  if (group == ag_Table && !shapeTextDepths_.empty()) return rtf_rr_Ok;
  switch (group) {
    case ag_General: return GeneralProperty(a, value, hasParam);
    case ag_Table: return TableProperty(a, value);
    // Handled as a change of destination and not as a property: the numbering keywords that follow
    // reach NumberingProperty only while the destination is dst_SectNumLevel or dst_OldNumbering.
    case ag_SectLevel: return DestinationAction(rtf_da_SectNumLevel, value);
    case ag_StyleEntry:
      // In the text, \sN names the paragraph's entry of the style sheet (its heading level).
      if (a == rtf_pa_StyleParagraph) {
        nonCharWritten_ = true;
        state_.ParaProps.StyleNum = value;
      }
      return rtf_rr_Ok;
    default: return rtf_rr_Ok;  // acts only inside its own destinations
  }
}

// On a bad index the result is false and color is left as it was. Callers assign only on true, so
// a reference to a missing entry keeps the colour that was set before.
bool TDVRTFReader::ColorRef(std::int32_t index, TColor& color) const {
  if (index < 0 || static_cast<std::size_t>(index) >= colorTable_.size()) return false;
  color = colorTable_[static_cast<std::size_t>(index)];
  return true;
}

// The last element of the list is the tab still being described, because alignment and leader come
// before the position that completes it. For a right-aligned tab at 1440 and then a plain one at
// 2880, the first element takes both the alignment and 1440, a blank one is added and takes 2880,
// and another blank one follows. After a position the list thus ends with an unfinished element.
TDVRTFTab& TDVRTFReader::TabBeingBuilt() {
  TDVRTFTabList& tabs = state_.ParaProps.Tabs.Ensure();
  if (tabs.empty()) tabs.emplace_back();
  return tabs.back();
}

// Finds the side that the border keywords now describe. The latest side keyword chose the target,
// and the target itself remembers which of its sides is meant. The side is created when it is
// missing, so call this only when there is something to write, and expect nullptr when no target
// is set.
TDVRTFBorderSide* TDVRTFReader::AddressedBorderSide() {
  switch (state_.BorderTarget) {
    case rtf_bt_Para: {
      TDVRTFParaProperties& pp = state_.ParaProps;
      return &pp.Border.Ensure().EnsureSide(pp.BorderSide);
    }
    case rtf_bt_Row: {
      TDVRTFRowProperties& row = state_.RowProps.Ensure();
      return &row.Border.EnsureSide(row.BorderSide);
    }
    case rtf_bt_Cell: {
      TDVRTFCellProperties& cell = state_.RowProps.Ensure().LastCell();
      return &cell.Borders.EnsureSide(cell.BorderSide);
    }
    default:
      return nullptr;
  }
}

// Text read so far must be delivered with the old visibility, so the flush comes before the final
// change of Hidden. A keyword that repeats the current value returns early and does not split the
// text.
TDVRTFReadResult TDVRTFReader::SetHidden(bool on) {
  TDVRTFCharProperties& cp = state_.CharProps;
  if (on == cp.Hidden) return rtf_rr_Ok;
  if (on) {
    hiddenStart_ = true;
    // With no text waiting, nothing needs the old value, so the flush already runs with Hidden on.
    // Otherwise Hidden stays off until the flush is over, and hiddenStart_ alone tells it that
    // hidden text is about to begin.
    if (pending8_.empty() && pendingW_.empty()) cp.Hidden = true;
  }
  const TDVRTFReadResult r = Flush(0);
  hiddenStart_ = false;
  // Set even when the flush failed, so that the state matches the keyword; the failure still goes
  // back to the caller.
  state_.CharProps.Hidden = on;
  CharPropsChanged();
  return r;
}

TDVRTFReadResult TDVRTFReader::CharacterProperty(TDVRTFPropAction a, std::int32_t n) {
  TDVRTFReaderState& st = state_;
  TDVRTFCharProperties& cp = st.CharProps;
  CharPropsChanged();
  TColor color = 0;
  switch (a) {
    case rtf_pa_Bold: SetFlag(cp.StyleFlags, rtf_fs_Bold, n != 0); break;
    case rtf_pa_Italic: SetFlag(cp.StyleFlags, rtf_fs_Italic, n != 0); break;
    case rtf_pa_StrikeOut: SetFlag(cp.StyleFlags, rtf_fs_StrikeOut, n != 0); break;
    case rtf_pa_Underline:
      SetFlag(cp.StyleFlags, rtf_fs_Underline, n != 0);
      // The plain underline also drops a kind set earlier. The next case differs: there a value of
      // 0 clears the flag but leaves the stored kind, so UnderlineKind has a meaning only while
      // the flag is set.
      cp.UnderlineKind = 0;
      break;
    case rtf_pa_UnderlineKind:
      SetFlag(cp.StyleFlags, rtf_fs_Underline, n != 0);
      if (n > 0) cp.UnderlineKind = static_cast<std::uint8_t>(n);
      break;
    case rtf_pa_UnderlineColor:
      if (ColorRef(n, color)) cp.UnderlineColor = color;
      break;
    case rtf_pa_CharScale: cp.CharScale = n; break;
    case rtf_pa_CharSpacing: cp.Spacing = n; break;
    case rtf_pa_SubSuper: cp.SubSuper = static_cast<std::uint8_t>(n); break;
    case rtf_pa_Up: cp.VShift = n; break;
    // Raising and lowering share one signed field, so the later keyword replaces the earlier one:
    // up 6 followed by down 4 leaves -4, not 2.
    case rtf_pa_Down: cp.VShift = -n; break;
    case rtf_pa_Caps: SetFlag(cp.CapsFlags, rtf_caps_AllCaps, n != 0); break;
    case rtf_pa_FontSize: cp.Size = HalfRoundedEven(n); break;
    case rtf_pa_Color:
      if (ColorRef(n, color)) cp.Color = color;
      break;
    case rtf_pa_BackColor:
      if (ColorRef(n, color)) cp.BackColor = color;
      // An entry holding clWindowText is the automatic colour. As a background it means no fill,
      // so it is turned into clNone.
      if (cp.BackColor == clWindowText) cp.BackColor = clNone;
      break;
    case rtf_pa_Highlight:
      switch (ConvertHighlight) {
        case rtf_hl_Ignore: break;
        // Highlight and background colour share BackColor, so the later keyword wins. In this mode
        // n picks from the fixed palette and an n of 0 clears the background; in the next mode n
        // is an index into the document's colour table.
        case rtf_hl_FixedColors: cp.BackColor = HighlightColor(n); break;
        case rtf_hl_ColorTable:
          if (ColorRef(n, color)) cp.BackColor = color;
          if (cp.BackColor == clWindowText) cp.BackColor = clNone;
          break;
      }
      break;
    case rtf_pa_Language: cp.Language = n; break;
    case rtf_pa_Hidden: return SetHidden(n != 0);
    case rtf_pa_Plain:
      // Has to run before the reset, which takes the default font from st.DefFontNo.
      ResolveDefFont();
      cp.Reset(st.DefFontNo, st.DefLanguage);
      break;
    case rtf_pa_Font:
      // The same keyword has three uses. In the text it selects a font by its number in the
      // document, in the font table it starts a new entry whose name is to follow, and in the
      // style sheet it sets the font of the style being read. In the text and in styles, the
      // lookup is also given the default font number.
      if (st.Destination == dst_Text)
        cp.FontNo = fontTable_.Lookup(n, st.DefFontNum);
      else if (st.Destination == dst_FontTable) {
        fontTable_.Add(n);
        fontNameOpen_ = true;
      }
      else if (st.Destination == dst_StyleSheet)
        styleSheet_.Last().CharProps.FontNo = fontTable_.Lookup(n, st.DefFontNum);
      break;
    case rtf_pa_AssocFont: break;  // read inside list levels only
    case rtf_pa_FontCharset:
      // Writers put stray keywords before the first entry too; they describe no font.
      if (st.Destination == dst_FontTable && !fontTable_.Empty())
        fontTable_.Last().CharsetCode = n >= 256 ? std::uint8_t{77} : static_cast<std::uint8_t>(n);
      break;
    case rtf_pa_DefLanguage:
      nonCharWritten_ = true;
      st.DefLanguage = n;
      break;
    default:
      return rtf_rr_BadKeywordEntry;
  }
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::GeneralProperty(TDVRTFPropAction a, std::int32_t n, bool /*hasParam*/) {
  // The character actions must stay together at the start of TDVRTFPropAction, up to
  // rtf_pa_LastCharacter, or this test sends them to the wrong switch.
  if (a <= rtf_pa_LastCharacter) return CharacterProperty(a, n);
  TDVRTFReaderState& st = state_;
  TDVRTFParaProperties& pp = st.ParaProps;
  CharPropsChanged();  // whatever the action: nothing is delivered before it takes effect
  TColor color = 0;
  switch (a) {
    // ---- paragraph formatting
    case rtf_pa_Pard: pp.Reset(); break;
    case rtf_pa_Alignment: pp.Alignment = static_cast<std::uint8_t>(n); break;
    case rtf_pa_LeftIndent: pp.LeftIndent = n; break;
    case rtf_pa_RightIndent: pp.RightIndent = n; break;
    case rtf_pa_FirstIndent: pp.FirstIndent = n; break;
    case rtf_pa_SpaceBefore: pp.SpaceBefore = n; break;
    case rtf_pa_SpaceAfter: pp.SpaceAfter = n; break;
    case rtf_pa_LineSpacing: pp.LineSpacing = n; break;
    case rtf_pa_LineSpacingMult: pp.LineSpacingMult = static_cast<std::uint8_t>(n); break;
    case rtf_pa_KeepTogether: pp.KeepTogether = true; break;
    case rtf_pa_KeepWithNext: pp.KeepWithNext = true; break;
    case rtf_pa_OutlineLevel: pp.OutlineLevel = n; break;
    case rtf_pa_ShadeColor:
      if (ColorRef(n, color)) pp.ShadeColor = color;
      break;
    case rtf_pa_PatternColor:
      if (ColorRef(n, color)) pp.PatternColor = color;
      break;
    case rtf_pa_Shading: pp.ShadingPercent = n; break;
    case rtf_pa_TabPos:
      // The position completes the tab, and the blank element added next collects the alignment
      // and leader of the following one.
      TabBeingBuilt().Position = n;
      pp.Tabs.Ensure().emplace_back();
      break;
    case rtf_pa_TabAlign: TabBeingBuilt().Align = static_cast<std::uint8_t>(n); break;
    case rtf_pa_TabLeader: TabBeingBuilt().Leader = static_cast<std::uint8_t>(n); break;
    case rtf_pa_ListTab: TabBeingBuilt().IsListTab = true; break;
    case rtf_pa_ListOverride: {
      // The document's list number is turned into an index into overrideTable_ here, so the
      // paragraph holds an index and not the number itself.
      pp.ListOverrideIndex =
          lsNumberIndex_.Find(n, overrideTable_.size(), [this](std::size_t i) { return overrideTable_[i]->LsNumber; });
      break;
    }
    case rtf_pa_ListLevel: pp.ListLevel = n; break;
    case rtf_pa_KeepTablesOpen: pp.KeepTablesOpen = true; break;
    case rtf_pa_ParaBorderSide:
      st.BorderTarget = rtf_bt_Para;
      pp.BorderSide = static_cast<std::uint8_t>(n);
      break;
    case rtf_pa_RowBorderSide:
      st.BorderTarget = rtf_bt_Row;
      st.RowProps.Ensure().BorderSide = static_cast<std::uint8_t>(n);
      break;
    case rtf_pa_CellBorderSide:
      st.BorderTarget = rtf_bt_Cell;
      st.RowProps.Ensure().LastCell().BorderSide = static_cast<std::uint8_t>(n);
      break;
    // Border kind, width and colour keywords that follow now do nothing, until another side
    // keyword sets a target.
    case rtf_pa_NoBorderTarget: st.BorderTarget = rtf_bt_None; break;
    case rtf_pa_BorderKind:
      if (TDVRTFBorderSide* side = AddressedBorderSide()) {
        // The first kind other than 0 stays; later ones for the same side are ignored. A side
        // without a width gets 10. If 15 was given before the kind it is kept, and if it comes
        // after the kind it replaces the 10.
        if (side->Kind == 0) {
          side->Kind = static_cast<std::uint8_t>(n);
          if (n != 0 && side->Width == 0) side->Width = 10;
        }
      }
      break;
    case rtf_pa_BorderWidth:
      if (TDVRTFBorderSide* side = AddressedBorderSide()) side->Width = n;
      break;
    case rtf_pa_BorderColor:
      // The colour is checked first because asking for the side creates it: a bad index must not
      // leave an empty side behind.
      if (ColorRef(n, color))
        if (TDVRTFBorderSide* side = AddressedBorderSide()) side->Color = color;
      break;
    // Goes to the paragraph's border whatever BorderTarget says, on the side last named for the
    // paragraph.
    case rtf_pa_BorderSpace: pp.Border.Ensure().EnsureSide(pp.BorderSide).Space = n; break;

    // ---- section and document
    case rtf_pa_Sectd: st.SectProps.Reset(); break;
    case rtf_pa_Columns: st.SectProps.Columns = n; break;
    case rtf_pa_BreakKind: st.SectProps.BreakKind = static_cast<std::uint8_t>(n); break;
    case rtf_pa_PageNoX: st.SectProps.PageNoX = n; break;
    case rtf_pa_PageNoY: st.SectProps.PageNoY = n; break;
    case rtf_pa_PageNoFormat: st.SectProps.PageNoFormat = static_cast<std::uint8_t>(n); break;
    case rtf_pa_HeaderDistance: st.SectProps.HeaderDistance = n; break;
    case rtf_pa_FooterDistance: st.SectProps.FooterDistance = n; break;
    case rtf_pa_PaperWidth: st.DocProps.PaperWidth = n; break;
    case rtf_pa_PaperHeight: st.DocProps.PaperHeight = n; break;
    case rtf_pa_MarginLeft: st.DocProps.MarginLeft = n; break;
    case rtf_pa_MarginRight: st.DocProps.MarginRight = n; break;
    case rtf_pa_MarginTop: st.DocProps.MarginTop = n; break;
    case rtf_pa_MarginBottom: st.DocProps.MarginBottom = n; break;
    case rtf_pa_FirstPageNo: st.DocProps.FirstPageNo = n; break;
    case rtf_pa_FacingPages: st.DocProps.FacingPages = true; break;
    case rtf_pa_MirrorMargins: st.DocProps.MirrorMargins = true; break;
    case rtf_pa_Landscape: st.DocProps.Landscape = true; break;
    case rtf_pa_ViewScale: st.DocProps.ViewScale = n; break;
    case rtf_pa_ViewZoomKind: st.DocProps.ViewZoomKind = static_cast<std::uint8_t>(n); break;
    case rtf_pa_DefFont:
      // Just the number is noted, since the font it names may not have been read yet.
      // ResolveDefFont is called when \plain needs the font.
      if (st.Destination == dst_Text) st.DefFontNum = n;
      break;
    case rtf_pa_AnsiCodePage: codePage_ = static_cast<std::uint32_t>(n); break;
    case rtf_pa_UnicodeSkip: fallback_ = n; break;
    case rtf_pa_Unicode: return UnicodeEscape(n);
    case rtf_pa_Page:
      // Without a handler the keyword has no effect and the text is not flushed. With one, the
      // text before the break is delivered first, and a failed flush means that the break is not
      // reported.
      if (OnRequiredPageBreak) {
        const TDVRTFReadResult r = FlushWithTableUpdate();
        if (r != rtf_rr_Ok) return r;
        OnRequiredPageBreak(*this);
      }
      break;

    // ---- font table
    case rtf_pa_FontFamily:
      if (st.Destination == dst_FontTable && !fontTable_.Empty())
        fontTable_.Last().FamilyKind = static_cast<std::uint8_t>(n);
      break;
    case rtf_pa_FontCodePage:
      // A code page of 0 or less is ignored, so a value stored earlier in the entry stays.
      if (st.Destination == dst_FontTable && !fontTable_.Empty() && n > 0)
        fontTable_.Last().CodePage = static_cast<std::uint32_t>(n);
      break;

    // ---- notes
    case rtf_pa_NoteRefMark:
      if (OnNote) {
        // The text before the mark goes before it (a \chftn needs no formatting keyword before it).
        if (st.Destination == dst_Text) {
          const TDVRTFReadResult r = FlushWithTableUpdate();
          if (r != rtf_rr_Ok) return r;
        }
        // The order matters: the paragraph is prepared and the mark reported with the position as
        // it stands, and only then does position_ change, so that whatever follows the mark
        // continues the same paragraph.
        PrepareParagraph();
        OnNote(*this, rtf_nk_RefMark, position_);
        position_ = rtf_pos_SamePara;
      }
      break;
    case rtf_pa_NoteEndnote:
      if (st.InNote && OnNote) OnNote(*this, rtf_nk_Endnote, position_);
      break;

    default:
      return rtf_rr_BadKeywordEntry;
  }
  return rtf_rr_Ok;
}

// The last element is the colour being read. While it holds clWindowText no component has arrived;
// the first one replaces that with 0 so that the others can be combined into it. This keeps an
// explicit black, 0, apart from the automatic colour.
TDVRTFReadResult TDVRTFReader::ColorTableProperty(TDVRTFPropAction a, std::int32_t n) {
  if (colorTable_.empty()) colorTable_.push_back(clWindowText);
  TColor& last = colorTable_.back();
  if (last == clWindowText) last = 0;
  // Red takes the low byte, green the middle one and blue the high one: red 255, green 128 and
  // blue 0 give 0x0080FF.
  const int shift = a == rtf_pa_Red ? 0 : a == rtf_pa_Green ? 8 : 16;
  last |= static_cast<TColor>(n) << shift;
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::StyleEntryProperty(TDVRTFPropAction a, std::int32_t n) {
  switch (a) {
    // These three tell which kind of style the entry is, and that is handled as a change of
    // destination, with the style's number as the parameter.
    case rtf_pa_StyleParagraph: return DestinationAction(rtf_da_ParaStyle, n);
    case rtf_pa_StyleCharacter: return DestinationAction(rtf_da_CharStyle, n);
    case rtf_pa_StyleSection: return DestinationAction(rtf_da_SectStyle, n);
    // The number is looked up at once, in the style sheet as read so far, and the result of the
    // search is stored instead of the number.
    case rtf_pa_StyleBasedOn: styleSheet_.Last().BasedOn = styleSheet_.FindByNum(n); break;
    case rtf_pa_StyleNext: styleSheet_.Last().NextStyle = styleSheet_.FindByNum(n); break;
    case rtf_pa_StyleAdditive: styleSheet_.Last().Additive = true; break;
    case rtf_pa_StyleHidden: styleSheet_.Last().StyleHidden = true; break;
    default: return rtf_rr_BadKeywordEntry;
  }
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::TableProperty(TDVRTFPropAction a, std::int32_t n) {
  TDVRTFReaderState& st = state_;
  TColor color = 0;
  // A note's paragraphs carry the \intbl of the cell they were written in: a note is in a table
  // only of rows it defines itself.
  if (st.InNote && !noteDefinesRows_) {
    switch (a) {
      case rtf_pa_Row:
      case rtf_pa_Cell:
      case rtf_pa_InTable:
      case rtf_pa_NestingLevel: return rtf_rr_Ok;
      default: break;
    }
  }
  switch (a) {
    case rtf_pa_Row: {
      // Rows finished in groups that share one row definition share the finished row too.
      if (!st.RowProps || !rowFinishedFrom_.SameAs(st.RowProps)) {
        st.RowProps.Ensure();
        rowFinishedFrom_ = st.RowProps;
        rowFinished_ = st.RowProps;
        const TDVRTFRowProperties& defined = *rowFinished_;
        if (defined.CellPlaceholder || defined.ShadingPending) {
          TDVRTFRowProperties& row = rowFinished_.Ensure();
          if (row.CellPlaceholder) {
            // Drops the blank cell added after the last right edge. Two edges, 1000 and 2000,
            // leave three cells in the list, and the third describes no real cell.
            if (!row.Cells.empty()) row.Cells.pop_back();
            row.CellPlaceholder = false;
          }
          if (row.ShadingPending) {
            row.Cells.ForEach([](TDVRTFCellProperties& cell) {
              if (cell.ShadingPercent > 0) {
                // Shading is mixed at the row end because the colours and the percentage may come
                // in either order. A cell without a background is mixed as if it were white, and
                // the percentage is then set to 0 so that the result is not mixed again.
                if (cell.BackColor == clNone) cell.BackColor = 0xFFFFFF;
                cell.BackColor = MixShadingColors(cell.BackColor, cell.PatternColor, cell.ShadingPercent);
                cell.ShadingPercent = 0;
              }
            });
            row.ShadingPending = false;
          }
        }
      }
      // The state must hold the finished row before the row end is reported, so that the
      // placeholder is already gone by then.
      st.RowProps = rowFinished_;
      UpdateTableLevels(true);
      bool processed = true;
      FireTable(rtf_tbl_RowEnd, processed);
      rowOpen_ = false;
      return rtf_rr_Ok;
    }
    case rtf_pa_Cell: {
      // The table levels are brought up to date before the flush, so the cell's last text is
      // delivered at the right level. The cell end is reported after the text, and not at all if
      // the flush fails.
      UpdateTableLevels(true);
      const TDVRTFReadResult r = FlushWithTableUpdate();
      if (r != rtf_rr_Ok) return r;
      position_ = rtf_pos_ParaBreak;
      bool processed = true;
      FireTable(rtf_tbl_CellEnd, processed);
      return rtf_rr_Ok;
    }
    case rtf_pa_InTable: st.ParaProps.InTable = true; return rtf_rr_Ok;
    case rtf_pa_NestingLevel:
      // A level of 0 does not take the paragraph out of the table, because InTable is set here but
      // not cleared. Negative levels become 0 and levels that are too deep become the maximum.
      st.ParaProps.NestingLevel = std::clamp(n, 0, rtf_MaxTableNesting);
      if (n > 0) st.ParaProps.InTable = true;
      return rtf_rr_Ok;
    case rtf_pa_RowAlignment:
      // Kept in the reader and not in the row properties, so the reset done by rtf_pa_RowDefaults
      // leaves it alone.
      rowAlignment_ = static_cast<std::uint8_t>(n);
      rowAlignmentSet_ = true;
      return rtf_rr_Ok;
    default:
      break;
  }

  // The remaining actions all write to the row definition, which is created here if a row or cell
  // keyword comes without rtf_pa_RowDefaults before it.
  TDVRTFRowProperties& row = st.RowProps.Ensure();
  switch (a) {
    case rtf_pa_LastRow: row.LastRow = true; break;
    case rtf_pa_RowDefaults:
      row.Reset();
      rowOpen_ = true;
      if (st.InNote) noteDefinesRows_ = true;
      break;
    case rtf_pa_RowCellGap: row.CellGap = n; break;
    case rtf_pa_RowLeft: row.LeftPos = n; break;
    // The sign is dropped: -300 and 300 both store 300.
    case rtf_pa_RowHeight: row.Height = Magnitude(n); break;
    case rtf_pa_RowHeader: row.HeaderRow = n != 0; break;
    case rtf_pa_RowPaddingLeft: row.Padding[0] = n; break;
    case rtf_pa_RowPaddingTop: row.Padding[1] = n; break;
    case rtf_pa_RowPaddingRight: row.Padding[2] = n; break;
    case rtf_pa_RowPaddingBottom: row.Padding[3] = n; break;
    case rtf_pa_RowPaddingUnitLeft: row.PaddingInTwips[0] = n == 3; break;
    case rtf_pa_RowPaddingUnitTop: row.PaddingInTwips[1] = n == 3; break;
    case rtf_pa_RowPaddingUnitRight: row.PaddingInTwips[2] = n == 3; break;
    case rtf_pa_RowPaddingUnitBottom: row.PaddingInTwips[3] = n == 3; break;
    case rtf_pa_RowSpacingLeft: row.Spacing[0] = n; break;
    case rtf_pa_RowSpacingTop: row.Spacing[1] = n; break;
    case rtf_pa_RowSpacingRight: row.Spacing[2] = n; break;
    case rtf_pa_RowSpacingBottom: row.Spacing[3] = n; break;
    case rtf_pa_RowSpacingUnitLeft: row.SpacingInTwips[0] = n == 3; break;
    case rtf_pa_RowSpacingUnitTop: row.SpacingInTwips[1] = n == 3; break;
    case rtf_pa_RowSpacingUnitRight: row.SpacingInTwips[2] = n == 3; break;
    case rtf_pa_RowSpacingUnitBottom: row.SpacingInTwips[3] = n == 3; break;
    // Width and unit may come in either order. 2500 followed by unit 2 is negated by the unit,
    // while unit 2 followed by 2500 is negated here; both store -2500. Using Magnitude in the unit
    // case keeps a repeated unit from turning the sign back.
    case rtf_pa_RowWidth: row.Width = row.WidthInPercent ? -n : n; break;
    case rtf_pa_RowWidthUnit:
      // 2: fiftieths of a percent (stored negative), 3: twips, anything else: automatic.
      if (n == 2) {
        row.WidthInPercent = true;
        row.Width = -Magnitude(row.Width);
      } else if (n != 3) {
        row.Width = 0;
      }
      break;
    case rtf_pa_RowBestWidth:
      row.Width = n;
      row.HasBestSizes = true;
      break;
    // The right edge comes last in a cell's description, so it completes the cell. The blank one
    // added after it collects the properties of the next cell, and CellPlaceholder tells the row
    // end to remove it if no more edges follow.
    case rtf_pa_CellRightEdge:
      row.LastCell().RightEdge = n;
      row.Cells.emplace_back();
      row.CellPlaceholder = true;
      break;
    default: {
      // Cell keywords stand before their cell's right edge, so they belong to the last cell in the
      // list, the one still open.
      TDVRTFCellProperties& cell = row.LastCell();
      switch (a) {
        case rtf_pa_CellMergeV:
          // A value of 1 stays once it is set: 1 followed by 2 leaves 1, while 2 followed by 1
          // gives 1. The horizontal merge below works the same way.
          if (cell.MergeV != 1) cell.MergeV = static_cast<std::uint8_t>(n);
          break;
        case rtf_pa_CellMergeH:
          if (cell.MergeH != 1) cell.MergeH = static_cast<std::uint8_t>(n);
          break;
        // Same sign rule as for the row's width: a negative value is a share in percent units, a
        // positive one a length.
        case rtf_pa_CellWidth: cell.PrefWidth = cell.WidthInPercent ? -n : n; break;
        case rtf_pa_CellWidthUnit:
          if (n == 2) {
            cell.WidthInPercent = true;
            cell.PrefWidth = -Magnitude(cell.PrefWidth);
          } else if (n != 3) {
            cell.PrefWidth = 0;
          }
          break;
        case rtf_pa_CellBackColor:
        case rtf_pa_CellBackColorRaw:
          // The automatic colour means no fill for a cell, hence clNone. A bad index leaves the
          // background as it was.
          if (ColorRef(n, color)) cell.BackColor = color == clWindowText ? clNone : color;
          break;
        case rtf_pa_CellPatternColor:
          if (ColorRef(n, color)) cell.PatternColor = color;
          break;
        case rtf_pa_CellShading: cell.ShadingPercent = n; break;
        case rtf_pa_CellVertAlign: cell.VertAlign = static_cast<std::uint8_t>(n); break;
        case rtf_pa_CellBestWidth:
          cell.PrefWidth = n;
          row.HasBestSizes = true;
          break;
        case rtf_pa_CellBestHeight:
          cell.PrefHeight = n;
          row.HasBestSizes = true;
          break;
        default:
          return rtf_rr_BadKeywordEntry;
      }
    }
  }
  return rtf_rr_Ok;
}

}  // namespace pennaro
