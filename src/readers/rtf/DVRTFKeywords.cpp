/*
 * Turns an RTF keyword, given without its leading backslash, into a record that tells the reader
 * what to do: deliver a character, enter a destination, run a special action or set a property.
 * The records are written by subject in kKeywords with small helper functions, checked for gaps,
 * then copied and sorted into kSorted while compiling. A lookup goes through the sorted copy in
 * three steps: the first byte selects a range, a binary search on prefix numbers finds the first
 * candidate, and length or full text decides the match. The tables are constants, so lookups
 * change no state and need no setup call.
 */
#include "readers/rtf/DVRTFKeywords.h"

#include <algorithm>
#include <array>

namespace pennaro {
namespace {

// The records store actions as plain values, so two property actions with one number could not be
// told apart. This check pins the pair used by uc and u as neighbours: giving both the same value,
// or putting another enumerator between them, stops the build.
static_assert(rtf_pa_UnicodeSkip + 1 == rtf_pa_Unicode, "property actions must not share a number");

// Short names keep the table rows readable. The scope belongs to each record and not to the
// heading it stands under: deflang is listed with the character formatting and chbrdr with the
// paragraph formatting, yet both carry O.
constexpr TDVRTFKeywordScope O = rtf_sc_Other;
constexpr TDVRTFKeywordScope C = rtf_sc_Char;
constexpr TDVRTFKeywordScope P = rtf_sc_Para;

// Character keyword: delivered as the 8-bit code.
constexpr TDVRTFSymbol Ch(std::string_view k, int code) { return {k, 0, 0, rtf_kk_Char, code, O}; }
// Wide character keyword: UTF-16 code and 8-bit fallback.
constexpr TDVRTFSymbol Wc(std::string_view k, int utf16, int fallback) {
  // The UTF-16 code sits in the field that holds the default value of a property keyword, and the
  // 8-bit fallback in the field that holds an action elsewhere. For emdash the record therefore
  // has 0x2014 second and 0x97 fifth.
  return {k, utf16, 0, rtf_kk_WideChar, fallback, O};
}
// The fifth field has no meaning by itself: depending on the kind in the fourth it is a character
// code, a destination action, a special keyword or a property action. Code that reads a record
// must look at the kind first.
constexpr TDVRTFSymbol Ds(std::string_view k, TDVRTFDestAction a) { return {k, 0, 0, rtf_kk_Dest, a, O}; }
// The second and third fields are plain zeros here, because a special keyword is described
// completely by its selector.
constexpr TDVRTFSymbol Sp(std::string_view k, TDVRTFSpecialKeyword s) { return {k, 0, 0, rtf_kk_Special, s, O}; }
// Property keyword whose parameter, when given, replaces the default.
constexpr TDVRTFSymbol Pr(std::string_view k, TDVRTFPropAction a, int def, TDVRTFKeywordScope sc) {
  // The 0 in the third field leaves the default open to replacement. For fs the record holds 24,
  // so the keyword without a number means 24, while fs20 means 20.
  return {k, def, 0, rtf_kk_Prop, a, sc};
}
// Property keyword with a forced value.
constexpr TDVRTFSymbol Pf(std::string_view k, TDVRTFPropAction a, int value, TDVRTFKeywordScope sc) {
  // The 1 in the third field marks the value as fixed, so a number written after the keyword does
  // not replace it. This lets several keywords share one action: ql, qr, qc and qj all set
  // rtf_pa_Alignment, with 0, 1, 2 and 3.
  return {k, value, 1, rtf_kk_Prop, a, sc};
}

// clang-format off
constexpr std::array<TDVRTFSymbol, rtf_KeywordCount> kKeywords = {{
  // characters
  Ch("par", 10), Ch("sect", 10), Ch(std::string_view("\n", 1), 10), Ch(std::string_view("\r", 1), 10),
  Ch("line", 13), Ch("tab", 9), Ch("bullet", 149),
  Ch("{", 123), Ch("}", 125), Ch("\\", 92),

  // wide characters
  Wc("lquote", 0x2018, 0x91), Wc("rquote", 0x2019, 0x92),
  Wc("ldblquote", 0x201C, 0x93), Wc("rdblquote", 0x201D, 0x94),
  Wc("endash", 0x2013, 0x96), Wc("emdash", 0x2014, 0x97),
  Wc("enspace", 0x2002, 0x20), Wc("emspace", 0x2003, 0x20), Wc("qmspace", 0x2005, 0x20),
  Wc("-", 0x00AD, 0xAD), Wc("~", 0x00A0, 0xA0), Wc("_", 0x2011, 0x2D),

  // special
  Sp("bin", rtf_sk_Bin), Sp("'", rtf_sk_Hex), Sp("*", rtf_sk_Star),

  // destinations
  Ds("shppict", rtf_da_ShpPict), Ds("nonshppict", rtf_da_NonShpPict), Ds("pict", rtf_da_Pict),
  Ds("author", rtf_da_Skip), Ds("buptim", rtf_da_Skip), Ds("comment", rtf_da_Skip),
  Ds("creatim", rtf_da_Skip), Ds("doccomm", rtf_da_Skip), Ds("footerf", rtf_da_Skip),
  Ds("footerl", rtf_da_Skip), Ds("footerr", rtf_da_Skip), Ds("ftncn", rtf_da_Skip),
  Ds("ftnsep", rtf_da_Skip), Ds("ftnsepc", rtf_da_Skip), Ds("headerf", rtf_da_Skip),
  Ds("headerl", rtf_da_Skip), Ds("headerr", rtf_da_Skip), Ds("info", rtf_da_Skip),
  Ds("keywords", rtf_da_Skip), Ds("listtext", rtf_da_Skip), Ds("nonesttables", rtf_da_Skip),
  Ds("operator", rtf_da_Skip), Ds("pntext", rtf_da_Skip), Ds("printim", rtf_da_Skip),
  Ds("private1", rtf_da_Skip), Ds("revtim", rtf_da_Skip), Ds("rxe", rtf_da_Skip),
  Ds("subject", rtf_da_Skip), Ds("tc", rtf_da_Skip), Ds("title", rtf_da_Skip),
  Ds("txe", rtf_da_Skip), Ds("xe", rtf_da_Skip),
  Ds("fonttbl", rtf_da_FontTable), Ds("stylesheet", rtf_da_StyleSheet), Ds("colortbl", rtf_da_ColorTable),
  Ds("bkmkstart", rtf_da_BookmarkStart), Ds("field", rtf_da_Field), Ds("fldinst", rtf_da_FieldInst),
  Ds("fldrslt", rtf_da_FieldResult), Ds("nesttableprops", rtf_da_NestTableProps),
  Ds("header", rtf_da_Header), Ds("footer", rtf_da_Footer), Ds("footnote", rtf_da_Footnote),
  Ds("pntxta", rtf_da_NumTextAfter), Ds("pntxtb", rtf_da_NumTextBefore), Ds("pn", rtf_da_OldNumbering),
  Ds("listtable", rtf_da_ListTable), Ds("list", rtf_da_List), Ds("listname", rtf_da_ListName),
  Ds("listlevel", rtf_da_ListLevel), Ds("leveltext", rtf_da_LevelText),
  Ds("levelnumbers", rtf_da_LevelNumbers), Ds("listoverridetable", rtf_da_OverrideTable),
  Ds("listoverride", rtf_da_Override), Ds("lfolevel", rtf_da_OverrideLevel),
  Ds("object", rtf_da_Object), Ds("objdata", rtf_da_ObjData), Ds("result", rtf_da_Result),

  // character formatting
  Pr("b", rtf_pa_Bold, 1, C), Pr("i", rtf_pa_Italic, 1, C), Pr("strike", rtf_pa_StrikeOut, 1, C),
  Pr("ul", rtf_pa_Underline, 1, C), Pf("ulnone", rtf_pa_Underline, 0, C),
  Pr("ulth", rtf_pa_UnderlineKind, 1, C), Pr("uldb", rtf_pa_UnderlineKind, 2, C),
  Pr("uld", rtf_pa_UnderlineKind, 3, C), Pr("ulthd", rtf_pa_UnderlineKind, 4, C),
  Pr("uldash", rtf_pa_UnderlineKind, 5, C), Pr("ulthdash", rtf_pa_UnderlineKind, 6, C),
  Pr("ulldash", rtf_pa_UnderlineKind, 7, C), Pr("ulthldash", rtf_pa_UnderlineKind, 8, C),
  Pr("uldashd", rtf_pa_UnderlineKind, 9, C), Pr("ulthdashd", rtf_pa_UnderlineKind, 10, C),
  Pr("uldashdd", rtf_pa_UnderlineKind, 11, C), Pr("ulthdashdd", rtf_pa_UnderlineKind, 12, C),
  Pr("ulc", rtf_pa_UnderlineColor, 0, C),
  Pr("charscalex", rtf_pa_CharScale, 100, C), Pr("expndtw", rtf_pa_CharSpacing, 0, C),
  Pf("sub", rtf_pa_SubSuper, 1, C), Pf("super", rtf_pa_SubSuper, 2, C), Pf("nosupersub", rtf_pa_SubSuper, 0, C),
  Pr("up", rtf_pa_Up, 6, C), Pr("dn", rtf_pa_Down, 6, C), Pr("caps", rtf_pa_Caps, 1, C),
  Pr("fs", rtf_pa_FontSize, 24, C), Pr("cf", rtf_pa_Color, 0, C), Pr("chcbpat", rtf_pa_BackColor, 0, C),
  Pr("highlight", rtf_pa_Highlight, 0, C), Pr("lang", rtf_pa_Language, 0, C), Pr("v", rtf_pa_Hidden, 1, C),
  Pr("plain", rtf_pa_Plain, 0, C), Pr("f", rtf_pa_Font, 0, C), Pr("af", rtf_pa_AssocFont, 0, C),
  Pr("fcharset", rtf_pa_FontCharset, 0, C), Pr("deflang", rtf_pa_DefLanguage, 0, O),

  // paragraph formatting
  Pr("pard", rtf_pa_Pard, 0, P),
  Pf("ql", rtf_pa_Alignment, 0, P), Pf("qr", rtf_pa_Alignment, 1, P),
  Pf("qc", rtf_pa_Alignment, 2, P), Pf("qj", rtf_pa_Alignment, 3, P),
  Pr("li", rtf_pa_LeftIndent, 0, P), Pr("ri", rtf_pa_RightIndent, 0, P), Pr("fi", rtf_pa_FirstIndent, 0, P),
  Pr("sb", rtf_pa_SpaceBefore, 0, P), Pr("sa", rtf_pa_SpaceAfter, 0, P),
  Pr("sl", rtf_pa_LineSpacing, 240, P), Pr("slmult", rtf_pa_LineSpacingMult, 1, P),
  Pf("keep", rtf_pa_KeepTogether, 1, P), Pf("keepn", rtf_pa_KeepWithNext, 1, P),
  Pr("outlinelevel", rtf_pa_OutlineLevel, 0, P),
  Pr("cbpat", rtf_pa_ShadeColor, 0, P), Pr("cfpat", rtf_pa_PatternColor, 0, P),
  Pr("shading", rtf_pa_Shading, 0, P),
  Pr("tx", rtf_pa_TabPos, 0, P),
  Pf("tqr", rtf_pa_TabAlign, 1, P), Pf("tqc", rtf_pa_TabAlign, 2, P), Pf("tqdec", rtf_pa_TabAlign, 3, P),
  Pf("tldot", rtf_pa_TabLeader, 1, P), Pf("tlmdot", rtf_pa_TabLeader, 2, P),
  Pf("tlhyph", rtf_pa_TabLeader, 3, P), Pf("tlul", rtf_pa_TabLeader, 4, P),
  Pf("tlth", rtf_pa_TabLeader, 4, P), Pf("tleq", rtf_pa_TabLeader, 5, P),
  Pr("jclisttab", rtf_pa_ListTab, 0, P),
  Pr("ls", rtf_pa_ListOverride, 1, P), Pr("ilvl", rtf_pa_ListLevel, 1, P),
  Pr("absnoovrlp", rtf_pa_KeepTablesOpen, 0, P),
  Pf("brdrl", rtf_pa_ParaBorderSide, 0, P), Pf("brdrt", rtf_pa_ParaBorderSide, 1, P),
  Pf("brdrr", rtf_pa_ParaBorderSide, 2, P), Pf("brdrb", rtf_pa_ParaBorderSide, 3, P),
  Pf("trbrdrl", rtf_pa_RowBorderSide, 0, P), Pf("trbrdrt", rtf_pa_RowBorderSide, 1, P),
  Pf("trbrdrr", rtf_pa_RowBorderSide, 2, P), Pf("trbrdrb", rtf_pa_RowBorderSide, 3, P),
  Pf("clbrdrl", rtf_pa_CellBorderSide, 0, P), Pf("clbrdrt", rtf_pa_CellBorderSide, 1, P),
  Pf("clbrdrr", rtf_pa_CellBorderSide, 2, P), Pf("clbrdrb", rtf_pa_CellBorderSide, 3, P),
  Pf("chbrdr", rtf_pa_NoBorderTarget, 0, O),
  Pf("brdrnone", rtf_pa_BorderKind, 0, P), Pf("brdrs", rtf_pa_BorderKind, 1, P),
  Pf("brdrth", rtf_pa_BorderKind, 2, P), Pf("brdrsh", rtf_pa_BorderKind, 3, P),
  Pf("brdrdb", rtf_pa_BorderKind, 4, P), Pf("brdrdot", rtf_pa_BorderKind, 5, P),
  Pf("brdrdash", rtf_pa_BorderKind, 6, P), Pf("brdrhair", rtf_pa_BorderKind, 7, P),
  Pf("brdrdashsm", rtf_pa_BorderKind, 8, P), Pf("brdrdashd", rtf_pa_BorderKind, 9, P),
  Pf("brdrdashdd", rtf_pa_BorderKind, 10, P), Pf("brdrtriple", rtf_pa_BorderKind, 11, P),
  Pf("brdrtnthsg", rtf_pa_BorderKind, 12, P), Pf("brdrthtnsg", rtf_pa_BorderKind, 13, P),
  Pf("brdrtnthtnsg", rtf_pa_BorderKind, 14, P), Pf("brdrtnthmg", rtf_pa_BorderKind, 15, P),
  Pf("brdrthtnmg", rtf_pa_BorderKind, 16, P), Pf("brdrtnthtnmg", rtf_pa_BorderKind, 17, P),
  Pf("brdrtnthlg", rtf_pa_BorderKind, 18, P), Pf("brdrthtnlg", rtf_pa_BorderKind, 19, P),
  Pf("brdrtnthtnlg", rtf_pa_BorderKind, 20, P), Pf("brdrwavy", rtf_pa_BorderKind, 21, P),
  Pf("brdrwavydb", rtf_pa_BorderKind, 22, P), Pf("brdrdashdotstr", rtf_pa_BorderKind, 23, P),
  Pf("brdremboss", rtf_pa_BorderKind, 24, P), Pf("brdrengrave", rtf_pa_BorderKind, 25, P),
  Pf("brdrinset", rtf_pa_BorderKind, 26, P), Pf("brdroutset", rtf_pa_BorderKind, 27, P),
  Pr("brdrw", rtf_pa_BorderWidth, 1, P), Pr("brdrcf", rtf_pa_BorderColor, 0, P),
  Pr("brsp", rtf_pa_BorderSpace, 0, P),

  // section and document
  Pr("sectd", rtf_pa_Sectd, 0, O), Pr("cols", rtf_pa_Columns, 1, O),
  Pf("sbknone", rtf_pa_BreakKind, 0, O), Pf("sbkcol", rtf_pa_BreakKind, 1, O),
  Pf("sbkeven", rtf_pa_BreakKind, 2, O), Pf("sbkodd", rtf_pa_BreakKind, 3, O),
  Pf("sbkpage", rtf_pa_BreakKind, 4, O),
  Pr("pgnx", rtf_pa_PageNoX, 0, O), Pr("pgny", rtf_pa_PageNoY, 0, O),
  Pf("pgndec", rtf_pa_PageNoFormat, 0, O), Pf("pgnucrm", rtf_pa_PageNoFormat, 1, O),
  Pf("pgnlcrm", rtf_pa_PageNoFormat, 2, O), Pf("pgnucltr", rtf_pa_PageNoFormat, 3, O),
  Pf("pgnlcltr", rtf_pa_PageNoFormat, 4, O),
  Pr("headery", rtf_pa_HeaderDistance, 720, O), Pr("footery", rtf_pa_FooterDistance, 720, O),
  Pr("paperw", rtf_pa_PaperWidth, 12240, O), Pr("paperh", rtf_pa_PaperHeight, 15480, O),
  Pr("margl", rtf_pa_MarginLeft, 1800, O), Pr("margr", rtf_pa_MarginRight, 1800, O),
  Pr("margt", rtf_pa_MarginTop, 1440, O), Pr("margb", rtf_pa_MarginBottom, 1440, O),
  Pr("pgnstart", rtf_pa_FirstPageNo, 1, O),
  Pf("facingp", rtf_pa_FacingPages, 1, O), Pf("margmirror", rtf_pa_MirrorMargins, 1, O),
  Pf("landscape", rtf_pa_Landscape, 1, O),
  Pr("viewscale", rtf_pa_ViewScale, 100, O), Pr("viewzk", rtf_pa_ViewZoomKind, 0, O),
  Pr("deff", rtf_pa_DefFont, 0, O), Pr("ansicpg", rtf_pa_AnsiCodePage, 0, O),
  Pr("uc", rtf_pa_UnicodeSkip, 1, O), Pr("u", rtf_pa_Unicode, 0, O), Pr("page", rtf_pa_Page, 0, O),

  // font table, color table, style sheet
  Pf("fnil", rtf_pa_FontFamily, 0, O), Pf("froman", rtf_pa_FontFamily, 1, O),
  Pf("fswiss", rtf_pa_FontFamily, 2, O), Pf("fmodern", rtf_pa_FontFamily, 3, O),
  Pf("fscript", rtf_pa_FontFamily, 4, O), Pf("fdecor", rtf_pa_FontFamily, 5, O),
  Pf("ftech", rtf_pa_FontFamily, 6, O), Pf("fbidi", rtf_pa_FontFamily, 7, O),
  Pr("red", rtf_pa_Red, 0, O), Pr("green", rtf_pa_Green, 0, O), Pr("blue", rtf_pa_Blue, 0, O),
  Pr("s", rtf_pa_StyleParagraph, 0, O), Pr("cs", rtf_pa_StyleCharacter, 0, O),
  Pr("ds", rtf_pa_StyleSection, 0, O),
  Pr("sbasedon", rtf_pa_StyleBasedOn, 0, O), Pr("snext", rtf_pa_StyleNext, 0, O),
  Pr("additive", rtf_pa_StyleAdditive, 0, O), Pr("shidden", rtf_pa_StyleHidden, 0, O),

  // notes
  Pr("chftn", rtf_pa_NoteRefMark, 0, O), Pr("ftnalt", rtf_pa_NoteEndnote, 0, O),

  // tables
  Pf("row", rtf_pa_Row, 0, O), Pf("nestrow", rtf_pa_Row, 1, O),
  Pf("cell", rtf_pa_Cell, 0, O), Pf("nestcell", rtf_pa_Cell, 1, O),
  Pr("intbl", rtf_pa_InTable, 0, O), Pr("itap", rtf_pa_NestingLevel, 1, O),
  Pf("lastrow", rtf_pa_LastRow, 0, O), Pr("trowd", rtf_pa_RowDefaults, 0, O),
  Pf("trql", rtf_pa_RowAlignment, 0, O), Pf("trqr", rtf_pa_RowAlignment, 1, O),
  Pf("trqc", rtf_pa_RowAlignment, 2, O),
  Pr("trgaph", rtf_pa_RowCellGap, 0, O), Pr("trleft", rtf_pa_RowLeft, 0, O),
  Pr("trrh", rtf_pa_RowHeight, 0, O), Pr("trhdr", rtf_pa_RowHeader, 1, O),
  Pr("trpaddl", rtf_pa_RowPaddingLeft, 0, O), Pr("trpaddt", rtf_pa_RowPaddingTop, 0, O),
  Pr("trpaddr", rtf_pa_RowPaddingRight, 0, O), Pr("trpaddb", rtf_pa_RowPaddingBottom, 0, O),
  Pr("trpaddfl", rtf_pa_RowPaddingUnitLeft, 0, O), Pr("trpaddft", rtf_pa_RowPaddingUnitTop, 0, O),
  Pr("trpaddfr", rtf_pa_RowPaddingUnitRight, 0, O), Pr("trpaddfb", rtf_pa_RowPaddingUnitBottom, 0, O),
  Pr("trspdl", rtf_pa_RowSpacingLeft, 0, O), Pr("trspdt", rtf_pa_RowSpacingTop, 0, O),
  Pr("trspdr", rtf_pa_RowSpacingRight, 0, O), Pr("trspdb", rtf_pa_RowSpacingBottom, 0, O),
  Pr("trspdfl", rtf_pa_RowSpacingUnitLeft, 0, O), Pr("trspdft", rtf_pa_RowSpacingUnitTop, 0, O),
  Pr("trspdfr", rtf_pa_RowSpacingUnitRight, 0, O), Pr("trspdfb", rtf_pa_RowSpacingUnitBottom, 0, O),
  Pr("trwWidth", rtf_pa_RowWidth, 0, O), Pr("trftsWidth", rtf_pa_RowWidthUnit, 0, O),
  Pf("clvmgf", rtf_pa_CellMergeV, 1, O), Pf("clvmrg", rtf_pa_CellMergeV, 2, O),
  Pf("clmgf", rtf_pa_CellMergeH, 1, O), Pf("clmrg", rtf_pa_CellMergeH, 2, O),
  Pr("clwWidth", rtf_pa_CellWidth, 0, O), Pr("clftsWidth", rtf_pa_CellWidthUnit, 0, O),
  Pr("clcbpat", rtf_pa_CellBackColor, 0, O), Pr("clcbpatraw", rtf_pa_CellBackColorRaw, 0, O),
  Pr("clcfpat", rtf_pa_CellPatternColor, 0, O), Pr("clshdng", rtf_pa_CellShading, 0, O),
  Pf("clvertalt", rtf_pa_CellVertAlign, 0, O), Pf("clvertalb", rtf_pa_CellVertAlign, 1, O),
  Pf("clvertalc", rtf_pa_CellVertAlign, 2, O),
  Pr("cellx", rtf_pa_CellRightEdge, 0, O),
  Pr("docviewcbw", rtf_pa_CellBestWidth, 0, O), Pr("docviewcbh", rtf_pa_CellBestHeight, 0, O),
  Pr("docviewtbw", rtf_pa_RowBestWidth, 0, O),

  // pictures
  Pr("picw", rtf_pa_PicWidth, 0, O), Pr("pich", rtf_pa_PicHeight, 0, O),
  Pr("picscalex", rtf_pa_PicScaleX, 100, O), Pr("picscaley", rtf_pa_PicScaleY, 100, O),
  Pr("picwgoal", rtf_pa_PicGoalWidth, 0, O), Pr("pichgoal", rtf_pa_PicGoalHeight, 0, O),
  Pr("wbmwidthbytes", rtf_pa_PicWidthBytes, 0, O), Pr("wbmbitspixel", rtf_pa_PicBitsPixel, 1, O),
  Pr("wbmplanes", rtf_pa_PicPlanes, 1, O),
  Pf("emfblip", rtf_pa_PicKind, 0, O), Pf("pngblip", rtf_pa_PicKind, 1, O),
  Pf("jpegblip", rtf_pa_PicKind, 2, O), Pf("macpict", rtf_pa_PicKind, 3, O),
  Pf("pmmetafile", rtf_pa_PicKind, 4, O), Pf("dibitmap", rtf_pa_PicKind, 6, O),
  Pf("wbitmap", rtf_pa_PicKind, 7, O),
  Pr("wmetafile", rtf_pa_PicWMetafile, 1, O), Pr("picbmp", rtf_pa_PicHasBitmap, 1, O),

  // objects
  Pf("objemb", rtf_pa_ObjKind, 0, O), Pf("objlink", rtf_pa_ObjKind, 1, O),
  Pf("objautlink", rtf_pa_ObjKind, 2, O), Pf("objsub", rtf_pa_ObjKind, 3, O),
  Pf("objpub", rtf_pa_ObjKind, 4, O), Pf("objicemb", rtf_pa_ObjKind, 5, O),
  Pf("objhtml", rtf_pa_ObjKind, 6, O), Pf("objocx", rtf_pa_ObjKind, 7, O),
  Pr("objw", rtf_pa_ObjWidth, 0, O), Pr("objh", rtf_pa_ObjHeight, 0, O),

  // old-style numbering
  Pr("pnseclvl", rtf_pa_PnSectLevel, 1, O),
  Pr("pnlvl", rtf_pa_PnLevel, 1, O), Pf("pnlvlbody", rtf_pa_PnLevel, 10, O),
  Pf("pnlvlblt", rtf_pa_PnLevel, 11, O),
  Pr("pnhang", rtf_pa_PnHanging, 1, O),
  Pf("pndec", rtf_pa_PnKind, 1, O), Pf("pnlcltr", rtf_pa_PnKind, 2, O), Pf("pnucltr", rtf_pa_PnKind, 3, O),
  Pf("pnlcrm", rtf_pa_PnKind, 4, O), Pf("pnucrm", rtf_pa_PnKind, 5, O),
  Pr("pnb", rtf_pa_PnBold, 1, O), Pr("pni", rtf_pa_PnItalic, 1, O), Pr("pnstrike", rtf_pa_PnStrikeOut, 1, O),
  Pr("pnul", rtf_pa_PnUnderline, 1, O), Pr("pnuld", rtf_pa_PnUnderline, 1, O),
  Pr("pnuldash", rtf_pa_PnUnderline, 1, O), Pr("pnuldashd", rtf_pa_PnUnderline, 1, O),
  Pr("pnuldashdd", rtf_pa_PnUnderline, 1, O), Pr("pnuldb", rtf_pa_PnUnderline, 1, O),
  Pr("pnulhair", rtf_pa_PnUnderline, 1, O), Pr("pnulth", rtf_pa_PnUnderline, 1, O),
  Pr("pnulw", rtf_pa_PnUnderline, 1, O), Pr("pnulwave", rtf_pa_PnUnderline, 1, O),
  Pr("pnuld", rtf_pa_PnUnderline, 1, O),  // a second identical record; either may be found
  Pf("pnulnone", rtf_pa_PnUnderline, 0, O),
  Pr("pncf", rtf_pa_PnColor, 0, O), Pr("pnf", rtf_pa_PnFont, 0, O), Pr("pnfs", rtf_pa_PnFontSize, 0, O),
  Pr("pnindent", rtf_pa_PnIndent, 0, O), Pr("pnsp", rtf_pa_PnSpace, 0, O),
  Pf("pnql", rtf_pa_PnAlignment, 0, O), Pf("pnqr", rtf_pa_PnAlignment, 1, O),
  Pf("pnqc", rtf_pa_PnAlignment, 2, O),
  Pr("pnstart", rtf_pa_PnStart, 1, O),

  // list table
  Pr("listid", rtf_pa_ListId, 0, O), Pr("listsimple", rtf_pa_ListSimple, 1, O),
  Pr("levelstartat", rtf_pa_LevelStartAt, 1, O), Pr("levelnfc", rtf_pa_LevelNfc, 0, O),
  Pr("leveljc", rtf_pa_LevelJc, 0, O), Pr("levelold", rtf_pa_LevelOld, 1, O),
  Pr("levelindent", rtf_pa_LevelIndent, 0, O), Pr("levelspace", rtf_pa_LevelSpace, 0, O),
  Pr("levelfollow", rtf_pa_LevelFollow, 0, O), Pr("levellegal", rtf_pa_LevelLegal, 1, O),
  Pr("levelnorestart", rtf_pa_LevelNoRestart, 1, O),
  Pr("listoverridecount", rtf_pa_ListOverrideCount, 0, O),
  Pr("listoverridestartat", rtf_pa_ListOverrideStartAt, 1, O),

  // the code pages of other platforms, a font's own code page
  Pf("pc", rtf_pa_AnsiCodePage, 437, O), Pf("pca", rtf_pa_AnsiCodePage, 850, O),
  Pf("mac", rtf_pa_AnsiCodePage, 10000, O), Pr("cpg", rtf_pa_FontCodePage, 0, O),

  // shapes: their text boxes and pictures
  Ds("shpinst", rtf_da_ShapeInstance), Ds("sp", rtf_da_ShapeProperty), Ds("sn", rtf_da_ShapePropertyName),
  Ds("sv", rtf_da_ShapePropertyValue), Ds("shptxt", rtf_da_ShapeText), Ds("shprslt", rtf_da_ShapeResult),
}};
// clang-format on

constexpr bool AllRecordsFilled() {
  // When the initializer list is shorter than the array, the remaining elements are
  // value-initialized and have an empty keyword, which is what this loop finds. A list that is too
  // long is already rejected by the compiler.
  for (const auto& k : kKeywords)
    if (k.keyword.empty()) return false;
  return true;
}
// Adding or removing a record means changing rtf_KeywordCount as well. The check also guarantees
// that each keyword has a first byte, which MakeSorted reads without testing.
static_assert(AllRecordsFilled(), "the table must hold exactly rtf_KeywordCount records");

// The first three arrays run in parallel: index i means the same record in table, prefix and
// length. Reordering one of them alone would make lookups return the wrong record. The separate
// number arrays let a search compare integers and touch the keyword text only for names longer
// than eight bytes.
struct SortedKeywords {
  std::array<TDVRTFSymbol, rtf_KeywordCount> table;
  // Within the range of one first byte these numbers must never decrease, since the binary search
  // depends on it. That holds as long as RTFKeywordPrefix orders numbers the way the leading bytes
  // of the keywords are ordered.
  std::array<std::uint64_t, rtf_KeywordCount> prefix;
  // The cap does not disturb a lookup, because lengths are compared only for searched keywords of
  // at most eight bytes.
  std::array<std::uint8_t, rtf_KeywordCount> length;  // keyword length, capped at 255
  // Range [first[b], first[b + 1]) of the records whose keyword starts with byte b.
  std::array<std::uint16_t, 257> first;
};

// The table sorted by plain byte order of the keywords, with the lookup aids; made once, by the
// compiler.
constexpr SortedKeywords MakeSorted() {
  // Sorting works on a copy, so kKeywords keeps its written order for RTFKeywordsInSourceOrder.
  SortedKeywords s{kKeywords, {}, {}, {}};
  // Views compare their bytes as unsigned values, which agrees with the unsigned casts used for
  // the first-byte index, and a keyword sorts before its own extensions, as b does before bin. The
  // sort is not stable, so the two pnuld records may end up in either order; that is harmless only
  // because they are identical. Two records with the same keyword but different contents would
  // make the result of a lookup depend on the sort.
  std::sort(s.table.begin(), s.table.end(),
            [](const TDVRTFSymbol& a, const TDVRTFSymbol& b) { return a.keyword < b.keyword; });
  // This has to follow the sort, since both values are stored under the final position of the
  // record.
  for (std::size_t i = 0; i < s.table.size(); ++i) {
    s.prefix[i] = RTFKeywordPrefix(s.table[i].keyword);
    // Without the cap a length of 256 would wrap to 0 in the byte and pass for a very short
    // keyword.
    s.length[i] = static_cast<std::uint8_t>(s.table[i].keyword.size() < 255 ? s.table[i].keyword.size() : 255);
  }
  // The position is declared outside the loop and only moves forward: the records are sorted by
  // first byte, so one pass over the table serves all byte values.
  std::size_t i = 0;
  // The loop runs to 256 inclusive so that byte 255 also has an entry after it to end its range.
  // No byte reaches 256, so that last entry equals the size of the table.
  for (int b = 0; b <= 256; ++b) {
    while (i < s.table.size() && static_cast<unsigned char>(s.table[i].keyword[0]) < b) ++i;
    // The entry is the number of records that start with a lower byte. The line feed record is
    // first and the carriage return record second, so first[10] is 0, first[11] to first[13] are 1
    // and first[14] is 2. Bytes 11 and 12 thus get empty ranges. The cast keeps the value intact
    // while the table has fewer than 65536 records.
    s.first[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(i);
  }
  return s;
}

// Being constexpr, the sort and the index are finished before the program starts, and the object
// lives as long as the program. Pointers returned by FindRTFKeyword point into this copy, so they
// never equal the address of a record seen through RTFKeywordsInSourceOrder, even when the
// contents match.
constexpr SortedKeywords kSorted = MakeSorted();

}  // namespace

// clang-format off
const std::uint8_t kRTFOemTable[128] = {
  0xc7, 0xfc, 0xe9, 0xe2, 0xe4, 0xe0, 0xe5, 0xe7, 0xea, 0xeb, 0xe8, 0xef, 0xee, 0xec, 0xc4, 0xc5,
  0xc9, 0xe6, 0xc6, 0xf4, 0xf6, 0xf2, 0xfb, 0xf9, 0xff, 0xd6, 0xdc, 0xa2, 0xa3, 0xa5, 0x3f, 0x83,
  0xe1, 0xed, 0xf3, 0xfa, 0xf1, 0xd1, 0xaa, 0xba, 0xbf, 0x3f, 0xac, 0xbd, 0xbc, 0xa1, 0xab, 0xbb,
  0x3f, 0x3f, 0x3f, 0x7c, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x7c, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b,
  0x2b, 0x2b, 0x2b, 0x2b, 0x2d, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2d, 0x2b, 0x2b,
  0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x3f, 0x3f, 0x3f, 0x3f,
  0x3f, 0x3f, 0xdf, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f,
  0x3f, 0xb1, 0x3f, 0x3f, 0x3f, 0x3f, 0xf7, 0x3f, 0xb0, 0xb7, 0xb7, 0x3f, 0x6e, 0xb2, 0x3f, 0xa0,
};
// clang-format on

std::span<const TDVRTFSymbol> RTFKeywordsInSourceOrder() { return kKeywords; }

// This exposes the same storage that FindRTFKeyword returns pointers into, so subtracting the
// start of the span from such a pointer gives the record's sorted index.
std::span<const TDVRTFSymbol> RTFKeywordsSorted() { return kSorted.table; }

// For callers that have not computed the prefix number themselves. Matching is exact and case
// matters: trwWidth is found, trwwidth gives null.
const TDVRTFSymbol* FindRTFKeyword(std::string_view keyword) {
  return FindRTFKeyword(keyword, RTFKeywordPrefix(keyword));
}

// The key must be RTFKeywordPrefix of this very keyword. For names of up to eight bytes the text
// is never compared, so passing li with the key of ls would return the record of ls, which has the
// same first byte and length.
const TDVRTFSymbol* FindRTFKeyword(std::string_view keyword, std::uint64_t key) {
  // This test must stay ahead of the read of keyword[0] below, since an empty view has no first
  // byte.
  if (keyword.empty()) return nullptr;
  // Binary search, over the records that share the keyword's first byte, for the first record
  // whose prefix number is not below the key; records with an equal prefix then differ only after
  // their eighth byte, in byte order.
  const SortedKeywords& s = kSorted;
  // Plain char may be signed, and a byte of 0x80 or above would then become a negative index. As
  // an unsigned value it lies in 0 to 255, so b + 1 stays inside the 257 entries.
  const auto b = static_cast<unsigned char>(keyword[0]);
  // If no keyword starts with this byte, as with z, both bounds are equal, the search and the
  // scans below do nothing, and the result is null.
  std::size_t lo = s.first[b], hi = s.first[b + 1u];
  // Throughout the loop, records of the range before lo have a prefix below the key, and those
  // from hi on do not. The q range holds qc, qj, ql, qmspace and qr; a search for ql probes ql
  // first and moves hi there, then probes qj and moves lo past it, ending on ql.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (s.prefix[mid] < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The search has moved hi down to lo, so the end of the range is read again to bound the scans.
  const std::size_t end = s.first[b + 1u];
  // A keyword this short is covered completely by its prefix number, so an equal number and an
  // equal length make a match. The length is still needed: brdrdash shares its number with
  // brdrdashd, brdrdashdd, brdrdashdotstr and brdrdashsm, but sorts before them and is the one
  // with length 8.
  if (keyword.size() <= 8) {
    // Among equal prefixes the records of up to eight bytes come first, shortest first.
    for (std::size_t i = lo; i < end && s.prefix[i] == key && s.length[i] <= keyword.size(); ++i)
      if (s.length[i] == keyword.size()) return &s.table[i];
    // Records with the right prefix may exist and still be too long. The eight bytes listover lead
    // to listoverride, whose length of 12 ends the scan at once.
    return nullptr;
  }
  // Longer names can share their first eight bytes, so the whole run of equal prefixes is a
  // candidate. Looking for listoverridetable passes listoverride, listoverridecount and
  // listoverridestartat before it matches the fourth record.
  for (std::size_t i = lo; i < end && s.prefix[i] == key; ++i) {
    // The full text is compared because the prefix number says nothing about bytes after the
    // eighth. A record of exactly eight bytes can be in the run too; it compares lower than the
    // longer keyword and is passed over.
    const int c = s.table[i].keyword.compare(keyword);
    if (c == 0) return &s.table[i];
    // The run is in byte order, so once a record is greater than the keyword no later one can
    // match. For listoverridden the first candidate, listoverride, is already greater, and the
    // scan stops there.
    if (c > 0) break;
  }
  return nullptr;
}

}  // namespace pennaro
