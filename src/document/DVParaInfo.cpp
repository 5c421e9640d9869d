/*
 * Compares two paragraph styles field by field and stops at the first difference that counts.
 * Differences in the properties named in `ignored` are passed over; a second group of fields
 * counts whatever the caller ignores.
 */
#include "document/DVParaInfo.h"

namespace pennaro {

// Two styles that differ in LeftIndent alone are equal when `ignored` holds dvpiLeftIndent and
// unequal when it does not.
bool EqualsIgnoring(const TParaInfo& a, const TParaInfo& b, TDVParaInfoProperties ignored) {
  using P = TDVParaInfoProperty;
  // `different` is worked out before the call, so ignoring a property drops the result of its
  // comparison, not the comparison itself.
  auto differs = [&](P p, bool different) { return !ignored.Contains(p) && different; };
  // Compares one flag of Options at a time, so that a caller can ignore one and still have the
  // others compared.
  auto option = [&](P p, TDVParaOption o) {
    return differs(p, a.Options.Contains(o) != b.Options.Contains(o));
  };
  const TDVBorder& ab = a.Border;
  const TDVBorder& bb = b.Border;
  // Background and border each have their own offsets: ignoring dvpiBackground_BO_Left leaves
  // dvpiBorder_BO_Left in force.
  const TDVRect& abg = a.Background.BorderOffsets;
  const TDVRect& bbg = b.Background.BorderOffsets;

  // A property that is added to the styles needs a line in this chain; without one, styles that
  // differ only there compare as equal.
  if (differs(P::dvpiFirstIndent, a.FirstIndent != b.FirstIndent) ||
      differs(P::dvpiLeftIndent, a.LeftIndent != b.LeftIndent) ||
      differs(P::dvpiRightIndent, a.RightIndent != b.RightIndent) ||
      differs(P::dvpiSpaceBefore, a.SpaceBefore != b.SpaceBefore) ||
      differs(P::dvpiSpaceAfter, a.SpaceAfter != b.SpaceAfter) ||
      differs(P::dvpiAlignment, a.Alignment != b.Alignment) ||
      differs(P::dvpiNextParaNo, a.NextParaNo != b.NextParaNo) ||
      differs(P::dvpiDefStyleNo, a.DefStyleNo != b.DefStyleNo) ||
      differs(P::dvpiLineSpacing, a.LineSpacing != b.LineSpacing) ||
      differs(P::dvpiLineSpacingType, a.LineSpacingType != b.LineSpacingType) ||
      differs(P::dvpiBackground_Color, a.Background.Color != b.Background.Color) ||
      differs(P::dvpiBackground_BO_Left, abg.Left != bbg.Left) ||
      differs(P::dvpiBackground_BO_Top, abg.Top != bbg.Top) ||
      differs(P::dvpiBackground_BO_Right, abg.Right != bbg.Right) ||
      differs(P::dvpiBackground_BO_Bottom, abg.Bottom != bbg.Bottom) ||
      differs(P::dvpiBorder_Color, ab.Color != bb.Color) ||
      differs(P::dvpiBorder_Style, ab.Style != bb.Style) ||
      differs(P::dvpiBorder_Width, ab.Width != bb.Width) ||
      differs(P::dvpiBorder_InternalWidth, ab.InternalWidth != bb.InternalWidth) ||
      differs(P::dvpiBorder_BO_Left, ab.BorderOffsets.Left != bb.BorderOffsets.Left) ||
      differs(P::dvpiBorder_BO_Top, ab.BorderOffsets.Top != bb.BorderOffsets.Top) ||
      differs(P::dvpiBorder_BO_Right, ab.BorderOffsets.Right != bb.BorderOffsets.Right) ||
      differs(P::dvpiBorder_BO_Bottom, ab.BorderOffsets.Bottom != bb.BorderOffsets.Bottom) ||
      differs(P::dvpiBorder_Vis_Left, ab.VisibleBorders.Left != bb.VisibleBorders.Left) ||
      differs(P::dvpiBorder_Vis_Top, ab.VisibleBorders.Top != bb.VisibleBorders.Top) ||
      differs(P::dvpiBorder_Vis_Right, ab.VisibleBorders.Right != bb.VisibleBorders.Right) ||
      differs(P::dvpiBorder_Vis_Bottom, ab.VisibleBorders.Bottom != bb.VisibleBorders.Bottom) ||
      option(P::dvpiNoWrap, TDVParaOption::dvpaoNoWrap) ||
      option(P::dvpiReadOnly, TDVParaOption::dvpaoReadOnly) ||
      option(P::dvpiStyleProtect, TDVParaOption::dvpaoStyleProtect) ||
      option(P::dvpiDoNotWantReturns, TDVParaOption::dvpaoDoNotWantReturns) ||
      option(P::dvpiKeepLinesTogether, TDVParaOption::dvpaoKeepLinesTogether) ||
      option(P::dvpiKeepWithNext, TDVParaOption::dvpaoKeepWithNext) ||
      differs(P::dvpiTabs, a.Tabs != b.Tabs) || differs(P::dvpiBiDiMode, a.BiDiMode != b.BiDiMode)) {
    return false;
  }
  // Not one of the properties a caller may skip: a text box paragraph is never body text.
  if (a.Options.Contains(TDVParaOption::dvpaoTextBox) != b.Options.Contains(TDVParaOption::dvpaoTextBox)) return false;
  // Compared without a look at `ignored`: heading levels 1 and 2 make the styles unequal even when
  // every property is ignored.
  if (a.StyleTemplateId != b.StyleTemplateId || a.HeadingLevel != b.HeadingLevel ||
      a.ModifiedProperties1 != b.ModifiedProperties1 || a.ModifiedProperties2 != b.ModifiedProperties2) {
    return false;
  }
  // With kCompareStyleNames false, styles that differ only in their name are equal.
  return !kCompareStyleNames || a.StyleName == b.StyleName;
}

}  // namespace pennaro
