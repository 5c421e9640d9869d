// Text runs: collecting 8-bit and UTF-16 text, flushing it as runs with their positions, table
// level changes reported through OnTable, the paragraph preparation before every delivery, and the
// numbering marker refresh before OnUpdateMarker.
#include "platform/Colors.h"
#include "readers/rtf/DVRTFReader.h"

namespace pennaro {

TDVRTFReadResult TDVRTFReader::AddChar(std::uint8_t c, TableUpdate update) {
  if (update != tu_None) UpdateTableLevels(update == tu_Closing);
  TDVRTFReadResult r = rtf_rr_Ok;
  if (c == 9 && TabAsSeparateText) {
    r = Flush(0);
    if (r != rtf_rr_Ok) return r;
    pending8_.push_back('\t');
    return Flush(0);
  }
  if (c == 0 || c == 10 || c == 13) {
    const std::uint8_t kind = c == 0 ? 0 : c == 10 ? rtf_pos_ParaBreak : rtf_pos_LineBreak;
    if (kind == rtf_pos_ParaBreak && afterShapeText_ && position_ == rtf_pos_ParaBreak && pending8_.empty() &&
        pendingW_.empty() && !hiddenStart_) {
      // The paragraph that held a text box ends right after it: the box ended a paragraph already.
      afterShapeText_ = false;
      return rtf_rr_Ok;
    }
    r = Flush(kind);
    if (r != rtf_rr_Ok) return r;
    if (kind != 0) position_ = static_cast<TDVRTFPosition>(kind);
    return rtf_rr_Ok;
  }
  if (!pendingW_.empty()) {
    r = Flush(0);
    if (r != rtf_rr_Ok) return r;
  }
  pending8_.push_back(static_cast<char>(c));
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::DeliverRun(std::uint8_t breakKind) {
  // With nothing pending this delivers an empty run: an empty paragraph or line, or the start of
  // hidden text.
  if (!pendingW_.empty()) UpdateTableLevels(true);
  PrepareParagraph();
  try {
    if (OnNewUnicodeText && !pendingW_.empty()) {
      OnNewUnicodeText(*this, pendingW_, position_);
    } else if (OnNewText) {
      const std::int32_t fontNo = state_.CharProps.FontNo;
      if (fontNo >= 0 && static_cast<std::size_t>(fontNo) < fontTable_.Count() &&
          fontTable_[static_cast<std::size_t>(fontNo)].CharsetCode == 254)
        DeliverOemText();
      else
        OnNewText(*this, pending8_, position_);
    }
  } catch (...) {
    return rtf_rr_HandlerFailed;
  }
  pending8_.clear();
  pendingW_.clear();
  afterShapeText_ = false;
  position_ = breakKind == 0 ? rtf_pos_SamePara : static_cast<TDVRTFPosition>(breakKind);
  return rtf_rr_Ok;
}

void TDVRTFReader::DeliverOemText() {
  std::string oem = pending8_;
  for (char& ch : oem) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b >= 0x80) ch = static_cast<char>(kRTFOemTable[b - 0x80]);
  }
  OnNewText(*this, oem, position_);
}

void TDVRTFReader::ChangeTableLevels(std::int32_t level, bool allowClose) {
  if (!shapeTextDepths_.empty()) return;  // a text box's paragraphs stay in the cell around it
  if (openTableLevels_ < level) {
    for (std::int32_t i = openTableLevels_; i < level; ++i) {
      rowAlignmentSet_ = false;
      bool processed = true;
      FireTable(rtf_tbl_Open, processed);
    }
    openTableLevels_ = level;
  } else if (allowClose && !state_.ParaProps.KeepTablesOpen) {
    while (openTableLevels_ > level) {
      bool processed = true;
      FireTable(rtf_tbl_Close, processed);
      if (!processed) break;
      --openTableLevels_;
    }
  }
}

void TDVRTFReader::FireTable(TDVRTFTableEventKind kind, bool& processed) {
  if (!OnTable) return;
  FireUpdateMarker();
  OnTable(*this, kind, processed);
}

void TDVRTFReader::FireUpdateMarker() {
  if (!OnUpdateMarker) return;
  nonCharWritten_ = true;  // the marker may be brought up to date
  if (const TDVRTFMarkerProperties* m = state_.ParaProps.Marker.get()) {
    const TDVRTFCharProperties& cp = state_.CharProps;
    TDVRTFMarkerProperties updated = *m;
    if (!(m->FixedProps & rtf_mfp_Color)) updated.MarkerColor = cp.Color;
    if (!(m->FixedProps & rtf_mfp_Font)) updated.MarkerFont = cp.FontNo;
    if (!(m->FixedProps & rtf_mfp_Size)) updated.MarkerSize = cp.Size;
    constexpr std::uint8_t kCopied = rtf_fs_Bold | rtf_fs_Italic | rtf_fs_StrikeOut;
    updated.MarkerStyle = static_cast<std::uint8_t>((m->MarkerStyle & ~kCopied) | (cp.StyleFlags & kCopied));
    // Written only when it changes: the marker may be shared with the enclosing groups.
    if (updated.MarkerColor != m->MarkerColor || updated.MarkerFont != m->MarkerFont ||
        updated.MarkerSize != m->MarkerSize || updated.MarkerStyle != m->MarkerStyle)
      state_.ParaProps.Marker.Ensure() = std::move(updated);
  }
  OnUpdateMarker(*this);
}

void TDVRTFReader::CompleteParagraph() {
  nonCharWritten_ = true;
  TDVRTFParaProperties& pp = state_.ParaProps;
  if (pp.ShadingPercent != 0) {
    if (pp.ShadeColor == clNone) pp.ShadeColor = 0xFFFFFF;
    pp.ShadeColor = MixShadingColors(pp.ShadeColor, pp.PatternColor, pp.ShadingPercent);
    pp.ShadingPercent = 0;
  }
  if (pp.Tabs && !pp.TabsFinal) {
    // Groups that share a tab list being built share its completion too: completing it once
    // per group would copy the whole list every time.
    if (!tabsCompletedFrom_.SameAs(pp.Tabs)) {
      tabsCompletedFrom_ = pp.Tabs;
      tabsCompleted_ = pp.Tabs;
      completedListTabPos_.reset();
      TDVRTFTabList& tabs = tabsCompleted_.Ensure();
      if (!tabs.empty()) tabs.pop_back();  // the tab being built
      for (std::size_t i = tabs.size(); i-- > 0;) {
        if (tabs[i].IsListTab) {
          completedListTabPos_ = tabs[i].Position;
          tabs.erase(i);
        }
      }
    }
    pp.Tabs = tabsCompleted_;
    if (completedListTabPos_) pp.MarkerTabPos = *completedListTabPos_;
    pp.TabsFinal = true;
  }
}

void TDVRTFReader::ResolveDefFont() {
  if (state_.DefFontNo == -1) state_.DefFontNo = fontTable_.Lookup(state_.DefFontNum, state_.DefFontNum);
}

}  // namespace pennaro
