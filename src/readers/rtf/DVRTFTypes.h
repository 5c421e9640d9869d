#pragma once
// Enumerations and small constants shared by the RTF reader's parts. Ordinal values are part of the
// reader's interface: handlers receive them and the trace prints them.
#include <cstdint>

namespace pennaro {

enum TDVRTFReadResult : std::uint8_t {
  rtf_rr_Ok = 0,
  rtf_rr_GroupUnderflow = 1,
  rtf_rr_NoMemoryForGroup = 2,
  rtf_rr_UnclosedGroup = 3,
  rtf_rr_BadHex = 4,
  rtf_rr_BadKeywordEntry = 5,
  rtf_rr_InternalState = 6,
  rtf_rr_EndInKeyword = 7,
  rtf_rr_CannotOpen = 8,
  rtf_rr_Exception = 9,
  rtf_rr_BadPicture = 10,
  rtf_rr_HandlerFailed = 11,
};

enum TDVRTFKeywordKind : std::uint8_t {
  rtf_kk_Char = 0,
  rtf_kk_WideChar = 1,
  rtf_kk_Dest = 2,
  rtf_kk_Prop = 3,
  rtf_kk_Special = 4,
};

enum TDVRTFKeywordScope : std::uint8_t {
  rtf_sc_Other = 0,
  rtf_sc_Char = 1,
  rtf_sc_Para = 2,
};

// Index of the special keywords.
enum TDVRTFSpecialKeyword : std::uint8_t {
  rtf_sk_Bin = 0,
  rtf_sk_Hex = 1,
  rtf_sk_Star = 2,
};

enum TDVRTFDestState : std::uint8_t {
  dst_Text = 0,
  dst_Skip = 1,
  dst_FontTable = 2,
  dst_StyleSheet = 3,
  dst_ColorTable = 4,
  dst_StyleEntry = 5,
  dst_Picture = 6,
  dst_ShpPict = 7,
  dst_Object = 8,
  dst_ObjData = 9,
  dst_BookmarkStart = 10,
  dst_Field = 11,
  dst_FieldInst = 12,
  dst_OldNumbering = 13,
  dst_NumTextAfter = 14,
  dst_NumTextBefore = 15,
  dst_SectNumLevel = 16,
  dst_ListTable = 17,
  dst_List = 18,
  dst_ListLevel = 19,
  dst_ListName = 20,
  dst_LevelText = 21,
  dst_LevelNumbers = 22,
  dst_OverrideTable = 23,
  dst_Override = 24,
  dst_OverrideLevel = 25,
  dst_Shape = 26,              // a shape's instance (\shpinst): only its properties and text are read
  dst_ShapeProperty = 27,      // one property (\sp): its name and value
  dst_ShapePropertyName = 28,  // the name (\sn)
};

// Input mode of a group.
enum TDVRTFInputMode : std::uint8_t {
  rtf_im_Text = 0,
  rtf_im_Binary = 1,
  rtf_im_Hex = 2,
};

enum TDVRTFPosition : std::uint8_t {
  rtf_pos_SamePara = 0,
  rtf_pos_LineBreak = 1,
  rtf_pos_ParaBreak = 2,
};

enum TDVRTFHeaderFooterType : std::uint8_t {
  rtf_hft_None = 0,
  rtf_hft_Header = 1,
  rtf_hft_Footer = 2,
};

enum TDVRTFNoteEventType : std::uint8_t {
  rtf_nk_RefMark = 0,
  rtf_nk_TextStart = 1,
  rtf_nk_Endnote = 2,
  rtf_nk_TextEnd = 3,
};

enum TDVRTFProgressStage : std::uint8_t {
  rtf_prg_Begin = 0,
  rtf_prg_Step = 1,
  rtf_prg_Done = 2,
};

enum TDVRTFTableEventKind : std::uint8_t {
  rtf_tbl_Open = 0,
  rtf_tbl_Close = 1,
  rtf_tbl_CloseAtEnd = 2,
  rtf_tbl_RowEnd = 3,
  rtf_tbl_CellEnd = 4,
};

enum TDVRTFSeqType : std::uint8_t {
  rtf_seq_Arabic = 0,
  rtf_seq_LowerAlpha = 1,
  rtf_seq_UpperAlpha = 2,
  rtf_seq_LowerRoman = 3,
  rtf_seq_UpperRoman = 4,
};

enum TDVRTFHighlightConvert : std::uint8_t {
  rtf_hl_Ignore = 0,
  rtf_hl_FixedColors = 1,
  rtf_hl_ColorTable = 2,
};

// What a border keyword addresses (TDVRTFReaderState::BorderTarget).
enum TDVRTFBorderTarget : std::uint8_t {
  rtf_bt_None = 0,
  rtf_bt_Para = 1,
  rtf_bt_Row = 2,
  rtf_bt_Cell = 3,
};

// Bits of TDVRTFCharProperties::StyleFlags and of the marker style sets.
inline constexpr std::uint8_t rtf_fs_Bold = 1u << 0;
inline constexpr std::uint8_t rtf_fs_Italic = 1u << 1;
inline constexpr std::uint8_t rtf_fs_Underline = 1u << 2;
inline constexpr std::uint8_t rtf_fs_StrikeOut = 1u << 3;

// Bits of TDVRTFCharProperties::CapsFlags.
inline constexpr std::uint8_t rtf_caps_AllCaps = 1u << 0;

// Bits of TDVRTFCustomMarkerProperties::FixedProps.
inline constexpr std::uint8_t rtf_mfp_Font = 1u << 0;
inline constexpr std::uint8_t rtf_mfp_Size = 1u << 1;
inline constexpr std::uint8_t rtf_mfp_Color = 1u << 2;

// num / den rounded to the nearest integer, halves to even (den > 0).
constexpr std::int32_t RTFRoundDiv(std::int64_t num, std::int64_t den) {
  std::int64_t q = num / den;
  std::int64_t r = num % den;
  if (r < 0) {
    r += den;
    --q;
  }
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
  if (q > 0x7FFFFFFF) return 0x7FFFFFFF;
  if (q < -0x7FFFFFFF - 1) return -0x7FFFFFFF - 1;
  return static_cast<std::int32_t>(q);
}

// MarkerTabPos / LevelTabPos value meaning "no tab".
inline constexpr std::int32_t rtf_NoTabPos = -1000;

// Deepest table nesting the reader reports. A nesting level above it (\itap) is taken as this
// level, so that a corrupt parameter cannot ask for millions of table-open events.
inline constexpr std::int32_t rtf_MaxTableNesting = 64;

}  // namespace pennaro
