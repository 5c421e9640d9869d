#pragma once
// The RTF keyword table: one record per control word or control symbol the reader knows, and the
// case-sensitive lookup over it.
#include <cstdint>
#include <span>
#include <string_view>

#include "readers/rtf/DVRTFTypes.h"

namespace pennaro {

// Destination actions (index of rtf_kk_Dest records; 8, 9, 10 and 22 are run by property records).
enum TDVRTFDestAction : std::uint8_t {
  rtf_da_ShpPict = 1,
  rtf_da_NonShpPict = 2,
  rtf_da_Pict = 3,
  rtf_da_Skip = 4,
  rtf_da_FontTable = 5,
  rtf_da_StyleSheet = 6,
  rtf_da_ColorTable = 7,
  rtf_da_ParaStyle = 8,
  rtf_da_CharStyle = 9,
  rtf_da_SectStyle = 10,
  rtf_da_BookmarkStart = 11,
  rtf_da_Field = 12,
  rtf_da_FieldInst = 13,
  rtf_da_FieldResult = 14,
  rtf_da_NestTableProps = 15,
  rtf_da_Header = 16,
  rtf_da_Footer = 17,
  rtf_da_Footnote = 18,
  rtf_da_NumTextAfter = 19,
  rtf_da_NumTextBefore = 20,
  rtf_da_OldNumbering = 21,
  rtf_da_SectNumLevel = 22,
  rtf_da_ListTable = 23,
  rtf_da_List = 24,
  rtf_da_ListName = 25,
  rtf_da_ListLevel = 26,
  rtf_da_LevelText = 27,
  rtf_da_LevelNumbers = 28,
  rtf_da_OverrideTable = 29,
  rtf_da_Override = 30,
  rtf_da_OverrideLevel = 31,
  rtf_da_Object = 32,
  rtf_da_ObjData = 33,
  rtf_da_Result = 34,
  rtf_da_ShapeInstance = 35,
  rtf_da_ShapeProperty = 36,
  rtf_da_ShapePropertyName = 37,
  rtf_da_ShapePropertyValue = 38,
  rtf_da_ShapeText = 39,
  rtf_da_ShapeResult = 40,
};

// Property actions (index of rtf_kk_Prop records). Only rtf_pa_Unicode has a fixed number.
enum TDVRTFPropAction : std::uint8_t {
  // character formatting
  rtf_pa_Bold = 0,
  rtf_pa_Italic,
  rtf_pa_StrikeOut,
  rtf_pa_Underline,
  rtf_pa_UnderlineKind,
  rtf_pa_UnderlineColor,
  rtf_pa_CharScale,
  rtf_pa_CharSpacing,
  rtf_pa_SubSuper,
  rtf_pa_Up,
  rtf_pa_Down,
  rtf_pa_Caps,
  rtf_pa_FontSize,
  rtf_pa_Color,
  rtf_pa_BackColor,
  rtf_pa_Highlight,
  rtf_pa_Language,
  rtf_pa_Hidden,
  rtf_pa_Plain,
  rtf_pa_Font,
  rtf_pa_AssocFont,
  rtf_pa_FontCharset,
  rtf_pa_DefLanguage,
  // paragraph formatting
  rtf_pa_Pard,
  rtf_pa_Alignment,
  rtf_pa_LeftIndent,
  rtf_pa_RightIndent,
  rtf_pa_FirstIndent,
  rtf_pa_SpaceBefore,
  rtf_pa_SpaceAfter,
  rtf_pa_LineSpacing,
  rtf_pa_LineSpacingMult,
  rtf_pa_KeepTogether,
  rtf_pa_KeepWithNext,
  rtf_pa_ShadeColor,
  rtf_pa_PatternColor,
  rtf_pa_Shading,
  rtf_pa_TabPos,
  rtf_pa_TabAlign,
  rtf_pa_TabLeader,
  rtf_pa_ListTab,
  rtf_pa_ListOverride,
  rtf_pa_ListLevel,
  rtf_pa_KeepTablesOpen,
  rtf_pa_ParaBorderSide,
  rtf_pa_RowBorderSide,
  rtf_pa_CellBorderSide,
  rtf_pa_NoBorderTarget,
  rtf_pa_BorderKind,
  rtf_pa_BorderWidth,
  rtf_pa_BorderColor,
  rtf_pa_BorderSpace,
  // section and document
  rtf_pa_Sectd,
  rtf_pa_Columns,
  rtf_pa_BreakKind,
  rtf_pa_PageNoX,
  rtf_pa_PageNoY,
  rtf_pa_PageNoFormat,
  rtf_pa_DefFont,
  rtf_pa_AnsiCodePage,
  rtf_pa_UnicodeSkip,
  rtf_pa_Unicode = 61,
  rtf_pa_Page,
  rtf_pa_HeaderDistance,
  rtf_pa_FooterDistance,
  rtf_pa_PaperWidth,
  rtf_pa_PaperHeight,
  rtf_pa_MarginLeft,
  rtf_pa_MarginRight,
  rtf_pa_MarginTop,
  rtf_pa_MarginBottom,
  rtf_pa_FirstPageNo,
  rtf_pa_FacingPages,
  rtf_pa_MirrorMargins,
  rtf_pa_Landscape,
  rtf_pa_ViewScale,
  rtf_pa_ViewZoomKind,
  // font table, color table, style sheet
  rtf_pa_FontFamily,
  rtf_pa_FontCodePage,
  rtf_pa_Red,
  rtf_pa_Green,
  rtf_pa_Blue,
  rtf_pa_StyleParagraph,
  rtf_pa_StyleCharacter,
  rtf_pa_StyleSection,
  rtf_pa_StyleBasedOn,
  rtf_pa_StyleNext,
  rtf_pa_StyleAdditive,
  rtf_pa_StyleHidden,
  // notes
  rtf_pa_NoteRefMark,
  rtf_pa_NoteEndnote,
  // tables
  rtf_pa_Row,
  rtf_pa_Cell,
  rtf_pa_InTable,
  rtf_pa_NestingLevel,
  rtf_pa_LastRow,
  rtf_pa_RowDefaults,
  rtf_pa_RowAlignment,
  rtf_pa_RowCellGap,
  rtf_pa_RowLeft,
  rtf_pa_RowHeight,
  rtf_pa_RowHeader,
  rtf_pa_RowPaddingLeft,
  rtf_pa_RowPaddingTop,
  rtf_pa_RowPaddingRight,
  rtf_pa_RowPaddingBottom,
  rtf_pa_RowPaddingUnitLeft,
  rtf_pa_RowPaddingUnitTop,
  rtf_pa_RowPaddingUnitRight,
  rtf_pa_RowPaddingUnitBottom,
  rtf_pa_RowSpacingLeft,
  rtf_pa_RowSpacingTop,
  rtf_pa_RowSpacingRight,
  rtf_pa_RowSpacingBottom,
  rtf_pa_RowSpacingUnitLeft,
  rtf_pa_RowSpacingUnitTop,
  rtf_pa_RowSpacingUnitRight,
  rtf_pa_RowSpacingUnitBottom,
  rtf_pa_RowWidth,
  rtf_pa_RowWidthUnit,
  rtf_pa_CellMergeV,
  rtf_pa_CellMergeH,
  rtf_pa_CellWidth,
  rtf_pa_CellWidthUnit,
  rtf_pa_CellBackColor,
  rtf_pa_CellBackColorRaw,
  rtf_pa_CellPatternColor,
  rtf_pa_CellShading,
  rtf_pa_CellVertAlign,
  rtf_pa_CellRightEdge,
  rtf_pa_CellBestWidth,
  rtf_pa_CellBestHeight,
  rtf_pa_RowBestWidth,
  // pictures
  rtf_pa_PicWidth,
  rtf_pa_PicHeight,
  rtf_pa_PicScaleX,
  rtf_pa_PicScaleY,
  rtf_pa_PicGoalWidth,
  rtf_pa_PicGoalHeight,
  rtf_pa_PicWidthBytes,
  rtf_pa_PicBitsPixel,
  rtf_pa_PicPlanes,
  rtf_pa_PicKind,
  rtf_pa_PicWMetafile,
  rtf_pa_PicHasBitmap,
  // objects
  rtf_pa_ObjKind,
  rtf_pa_ObjWidth,
  rtf_pa_ObjHeight,
  // old-style numbering
  rtf_pa_PnSectLevel,
  rtf_pa_PnLevel,
  rtf_pa_PnHanging,
  rtf_pa_PnKind,
  rtf_pa_PnBold,
  rtf_pa_PnItalic,
  rtf_pa_PnStrikeOut,
  rtf_pa_PnUnderline,
  rtf_pa_PnColor,
  rtf_pa_PnFont,
  rtf_pa_PnFontSize,
  rtf_pa_PnIndent,
  rtf_pa_PnSpace,
  rtf_pa_PnAlignment,
  rtf_pa_PnStart,
  // list table
  rtf_pa_ListId,
  rtf_pa_ListSimple,
  rtf_pa_LevelStartAt,
  rtf_pa_LevelNfc,
  rtf_pa_LevelJc,
  rtf_pa_LevelOld,
  rtf_pa_LevelIndent,
  rtf_pa_LevelSpace,
  rtf_pa_LevelFollow,
  rtf_pa_LevelLegal,
  rtf_pa_LevelNoRestart,
  rtf_pa_ListOverrideCount,
  rtf_pa_ListOverrideStartAt,
  // paragraph formatting read after the others
  rtf_pa_OutlineLevel,

  rtf_pa_Count  // number of property actions
};

static_assert(rtf_pa_Count <= 180, "property actions must fit 0..179");

// The character formatting actions are the first ones, up to this one.
inline constexpr TDVRTFPropAction rtf_pa_LastCharacter = rtf_pa_DefLanguage;

// One keyword record.
struct TDVRTFSymbol {
  std::string_view keyword;   // control word without backslash, or the control symbol's character
  std::int32_t defaultValue;  // value without parameter (always, when useDefault); UTF-16 code of wide chars
  std::uint8_t useDefault;    // 1: defaultValue replaces any parameter
  TDVRTFKeywordKind kind;
  std::int32_t index;  // character code, destination action, property action or special keyword
  TDVRTFKeywordScope scope;
};

inline constexpr std::size_t rtf_KeywordCount = 384;

// The table as written in source (grouped by subject).
std::span<const TDVRTFSymbol> RTFKeywordsInSourceOrder();

// The same records sorted by plain byte comparison of the keyword (sorted once, at compile time).
std::span<const TDVRTFSymbol> RTFKeywordsSorted();

// The first eight bytes of a keyword as a big-endian number, zero-padded: comparing two such
// numbers compares the keywords' first eight bytes in plain byte order.
constexpr std::uint64_t RTFKeywordPrefix(std::string_view k) {
  std::uint64_t v = 0;
  const std::size_t n = k.size() < 8 ? k.size() : 8;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{static_cast<unsigned char>(k[i])} << (56 - 8 * i);
  return v;
}

// Case-sensitive exact lookup by binary search over the sorted table; nullptr when unknown.
const TDVRTFSymbol* FindRTFKeyword(std::string_view keyword);
// The same with the keyword's prefix number already computed.
const TDVRTFSymbol* FindRTFKeyword(std::string_view keyword, std::uint64_t prefix);

// The 128 replacements for bytes 0x80..0xFF of text in a font of charset 254 (OEM text).
extern const std::uint8_t kRTFOemTable[128];

}  // namespace pennaro
