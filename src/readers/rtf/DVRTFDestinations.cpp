// Groups and destinations: saving and restoring the state per group, the destination keywords,
// what the characters arriving in each destination do, and Unicode escapes by destination.
#include <algorithm>
#include <new>

#include "platform/CodePages.h"
#include "readers/rtf/DVRTFReader.h"

namespace pennaro {
namespace {

bool EqualsIgnoringAsciiCase(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::uint32_t TDVRTFReader::SavedRecordFor(const TDVRTFReaderState& current) {
  if (liveRecords_ == records_.size()) records_.push_back({std::make_unique<TDVRTFSavedState>(), 0, false});
  SavedRecord& record = records_[liveRecords_];
  // A group after a closed one at this level often saves just what that one did.
  const bool keptHolds = record.kept && record.state->Holds(current);
  if (!keptHolds) {
    // Else the record of the enclosing group, or of the one around it (groups that switch a
    // property on and off alternate between two), when it holds the same values.
    for (std::size_t back = 1; back <= 2 && back <= depth_; ++back) {
      const std::uint32_t index = savedIndex_[depth_ - back] & ~kOuterWritten;
      if (records_[index].state->Holds(current)) return index;
    }
    if (record.kept) record.state->Release(spareBlocks_);
    record.state->SaveFrom(current, liveRecords_ > 0 ? records_[liveRecords_ - 1].state.get() : nullptr, spareBlocks_);
  }
  record.kept = false;
  record.madeAt = depth_;
  return static_cast<std::uint32_t>(liveRecords_++);
}

void TDVRTFReader::PopSaved() {
  savedIndex_.pop_back();
  --depth_;
  while (liveRecords_ > 0 && records_[liveRecords_ - 1].madeAt >= depth_) {
    SavedRecord& record = records_[--liveRecords_];
    // Kept for the next group only while it holds no part that grows: a share kept of one would
    // make the next write to it copy the whole part.
    record.kept = !record.state->SharesGrowingParts();
    if (!record.kept) record.state->Release(spareBlocks_);
  }
}

TDVRTFReadResult TDVRTFReader::OpenGroup() {
  try {
    savedIndex_.push_back(SavedRecordFor(state_) | (nonCharWritten_ ? kOuterWritten : 0));
  } catch (const std::bad_alloc&) {
    return rtf_rr_NoMemoryForGroup;
  }
  ++depth_;
  nonCharWritten_ = state_.InputMode != rtf_im_Text;
  state_.InputMode = rtf_im_Text;
  if (state_.Destination == dst_StyleSheet) {
    nonCharWritten_ = true;
    styleSheet_.Add();
    state_.Destination = dst_StyleEntry;
  }
  return rtf_rr_Ok;
}

void TDVRTFReader::RestoreKeepingOpenRow(const TDVRTFSavedState& s) {
  if (!rowOpen_) {
    s.RestoreInto(state_);
    return;
  }
  // A row defined in a group and ended after it (\trowd ... \cellx in a group of its own, then
  // the cells) keeps its definition until its \row.
  TDVRTFShared<TDVRTFRowProperties> row;
  row.Swap(state_.RowProps);
  s.RestoreInto(state_);
  state_.RowProps.Swap(row);
}

TDVRTFReadResult TDVRTFReader::CloseGroup() {
  if (depth_ == 0) return rtf_rr_GroupUnderflow;
  const TDVRTFSavedState& s = Saved(depth_ - 1);
  TDVRTFReaderState& c = state_;
  TDVRTFReadResult r = rtf_rr_Ok;

  // Most groups end inside the destination, header or note they began in, and their state simply
  // goes back (an instruction group keeps what it read, so it takes the full path).
  if (depth_ > 1 && c.Destination == s.Destination && c.Destination != dst_FieldInst &&
      c.HeaderFooter == s.HeaderFooter && c.InNote == s.InNote && shapeTextDepths_.empty()) {
    if (c.Destination == dst_Text) {
      r = Flush(0);
      if (r != rtf_rr_Ok) return r;
    }
    // A group that changed only character formatting, as most do, gives back only that.
    const bool outerWritten = (savedIndex_[depth_ - 1] & kOuterWritten) != 0;
    if (nonCharWritten_)
      RestoreKeepingOpenRow(s);
    else
      s.RestoreCharInto(c);
    PopSaved();
    nonCharWritten_ = outerWritten;
    return rtf_rr_Ok;
  }
  nonCharWritten_ = true;

  if (depth_ == 1) {
    FireUpdateMarker();
    if (OnEndParsing) OnEndParsing(*this);
  }
  if (c.Destination == dst_StyleEntry && s.Destination == dst_StyleSheet) {
    TDVRTFStyleSheetEntry& entry = styleSheet_.Last();
    entry.ParaProps = c.ParaProps;
    entry.CharProps = c.CharProps;
  }
  if (c.Destination == dst_Text) {
    r = Flush(0);
    if (r != rtf_rr_Ok) return r;
  }
  const TDVRTFDestState closedDest = c.Destination;
  if (c.Destination != s.Destination) {
    r = EndDestination(c.Destination);
    if (r != rtf_rr_Ok) return r;
  }
  if ((c.HeaderFooter == rtf_hft_Header || c.HeaderFooter == rtf_hft_Footer) &&
      c.HeaderFooter != s.HeaderFooter && OnHeaderFooter) {
    UpdateTableLevels(true);
    bool supported = false;
    OnHeaderFooter(*this, c.HeaderFooter, false, supported);
  }
  const bool noteEnded = c.InNote && !s.InNote;
  const bool shapeTextEnded = !shapeTextDepths_.empty() && shapeTextDepths_.back() == depth_;

  // The instruction read in a field-instruction group and the level markers of a \pnseclvl
  // group outlive the group; everything else is restored.
  TDVRTFSharedString instruction;
  bool skipFieldResult = false;
  const bool keepInstruction = closedDest == dst_FieldInst;
  if (keepInstruction) {
    instruction.swap(c.FieldInstruction);
    skipFieldResult = c.SkipFieldResult;
  }
  TDVRTFShared<std::vector<TDVRTFMarkerProperties>> levelMarkers;
  const bool keepLevelMarkers = closedDest == dst_SectNumLevel && s.Destination != dst_SectNumLevel;
  if (keepLevelMarkers) levelMarkers.Swap(c.SectProps.LevelMarkers);
  if (noteEnded)
    s.RestoreInto(c);  // the note's rows are its own
  else
    RestoreKeepingOpenRow(s);
  if (keepInstruction) {
    c.FieldInstruction.swap(instruction);
    c.SkipFieldResult = skipFieldResult;
  }
  if (keepLevelMarkers) c.SectProps.LevelMarkers.Swap(levelMarkers);
  PopSaved();

  if (shapeTextEnded) EndShapeText();
  if (noteEnded) {
    for (std::int32_t i = 0, n = openTableLevels_; i < n; ++i) {
      bool processed = true;
      FireTable(rtf_tbl_Close, processed);
      if (!processed) break;
    }
    rowOpen_ = rowOpenAroundNote_;
    noteDefinesRows_ = false;
    // In a text box the levels stay those of the table around the box.
    openTableLevels_ = shapeTextDepths_.empty() ? TextTableLevel() : openLevelsAroundNote_;
    // The note's own paragraph breaks end only the note: the text around it goes on where it was.
    position_ = notePosition_;
    if (OnNote) OnNote(*this, rtf_nk_TextEnd, position_);
  }
  if (closedDest == dst_OldNumbering && state_.Destination != dst_OldNumbering && pendingMarker_) {
    state_.ParaProps.Marker.Ensure().AssignPlain(*pendingMarker_);
    pendingMarker_.reset();
  }
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::EndDestination(TDVRTFDestState dest) {
  switch (dest) {
    case dst_FontTable:
      fontTable_.StripCharsetSuffixes();
      return rtf_rr_Ok;
    case dst_Picture:
      return EndPicture();
    case dst_Object:
      object_.reset();
      return rtf_rr_Ok;
    case dst_ObjData:
      return EndObjectData();
    case dst_BookmarkStart:
      if (OnBookmarkStart) OnBookmarkStart(*this, state_.BookmarkName);
      state_.BookmarkName.clear();
      return rtf_rr_Ok;
    case dst_Field: {
      const TDVRTFReadResult r = DeliverFieldGraphic();
      state_.FieldInstruction.clear();
      state_.FieldPictureDone = false;
      state_.FieldGraphic.reset();
      return r;
    }
    case dst_FieldInst:
      return InterpretFieldInstruction();
    case dst_SectNumLevel:
      // The level markers belong to the section the group sits in: a \pnseclvl group, always
      // written as a group, would otherwise lose them when it closes (CloseGroup keeps them).
      return rtf_rr_Ok;
    case dst_LevelText:
      if (!listTable_.empty() && !listTable_.back()->Levels.empty())
        listTable_.back()->Levels.back()->CutToLengthPrefix();
      return rtf_rr_Ok;
    default:
      return rtf_rr_Ok;
  }
}

TDVRTFReadResult TDVRTFReader::CharacterPath(std::uint8_t c) {
  nonCharWritten_ = true;
  TDVRTFReadResult r = rtf_rr_Ok;
  switch (state_.Destination) {
    case dst_Text:
      if ((c == 10 || c == 13) && OnUpdateMarker) {
        FireUpdateMarker();
        r = AddChar(c, tu_Closing);
        if (r == rtf_rr_Ok) FireUpdateMarker();
      } else {
        r = AddChar(c, tu_Closing);
      }
      break;
    case dst_FontTable:
      // A name runs from its \f to its ";": text elsewhere in the table (before the first
      // entry, between entries) names nothing.
      if (c == ';')
        fontNameOpen_ = false;
      else if (fontNameOpen_)
        fontTable_.Last().FaceName.push_back(static_cast<char>(c));
      break;
    case dst_ColorTable:
      if (c == ';') colorTable_.push_back(clWindowText);
      break;
    case dst_StyleEntry:
      if (c != ';') styleSheet_.Last().StyleName.push_back(static_cast<char>(c));
      break;
    case dst_Picture:
      r = PictureData(c);
      break;
    case dst_ObjData:
      r = ObjectData(c);
      break;
    case dst_BookmarkStart:
      state_.BookmarkName.push_back(static_cast<char>(c));
      break;
    case dst_FieldInst:
      state_.FieldInstruction.push_back(static_cast<char>(c));
      break;
    case dst_NumTextAfter:
      if (pendingMarker_) pendingMarker_->TextAfter.push_back(static_cast<char>(c));
      break;
    case dst_NumTextBefore:
      if (pendingMarker_) pendingMarker_->TextBefore.push_back(static_cast<char>(c));
      break;
    case dst_ListName:
      LastOf(listTable_).ListName.push_back(static_cast<char>(c));
      break;
    case dst_LevelText: {
      TDVRTFListLevel97& level = LastOf(listTable_).LastLevel();
      level.LevelText.push_back(static_cast<char>(c));
      if (!level.LevelTextW.empty()) {
        const char ch = static_cast<char>(c);
        level.LevelTextW += AnsiToUnicode(std::string_view(&ch, 1), codePage_);
      }
      break;
    }
    case dst_LevelNumbers:
      LastOf(listTable_).LastLevel().LevelNumbers.push_back(static_cast<char>(c));
      break;
    case dst_ShapePropertyName:
      if (shapePropertyName_.size() < 64) shapePropertyName_.push_back(static_cast<char>(c));
      break;
    default:
      break;  // dropped
  }
  if (state_.InputMode == rtf_im_Binary && --binLeft_ <= 0) state_.InputMode = rtf_im_Text;
  return r;
}

TDVRTFReadResult TDVRTFReader::DestinationAction(std::int32_t action, std::int32_t value) {
  TDVRTFReaderState& st = state_;
  switch (action) {
    case rtf_da_ShpPict:
      st.Destination = dst_ShpPict;
      return rtf_rr_Ok;
    case rtf_da_NonShpPict:
      st.Destination = shppictInserted_ ? dst_Skip : dst_Text;
      return rtf_rr_Ok;
    case rtf_da_Pict:
      if (picture_) return rtf_rr_BadPicture;
      if (OnNewPicture) {
        picture_ = std::make_unique<TDVRTFPicture>();
        picture_->FromShpPict = st.Destination == dst_ShpPict;
      }
      st.Destination = dst_Picture;
      pictureHexHigh_ = false;
      pictureWritePos_ = 0;
      return rtf_rr_Ok;
    case rtf_da_Skip:
      st.Destination = dst_Skip;
      return rtf_rr_Ok;
    case rtf_da_FontTable:
      fontTable_.Clear();
      fontNameOpen_ = false;
      st.Destination = dst_FontTable;
      return rtf_rr_Ok;
    case rtf_da_StyleSheet:
      styleSheet_.Clear();
      st.Destination = dst_StyleSheet;
      return rtf_rr_Ok;
    case rtf_da_ColorTable:
      colorTable_.clear();
      colorTable_.push_back(clWindowText);
      st.Destination = dst_ColorTable;
      return rtf_rr_Ok;
    case rtf_da_ParaStyle:
    case rtf_da_CharStyle:
    case rtf_da_SectStyle: {
      TDVRTFStyleSheetEntry& entry = styleSheet_.Last();
      entry.StyleNum = value;
      entry.StyleKind = action == rtf_da_ParaStyle ? 1 : action == rtf_da_CharStyle ? 0 : 2;
      st.Destination = dst_StyleEntry;
      return rtf_rr_Ok;
    }
    case rtf_da_BookmarkStart: {
      const TDVRTFReadResult r = FlushWithTableUpdate();
      if (r != rtf_rr_Ok) return r;
      st.BookmarkName.clear();
      st.Destination = dst_BookmarkStart;
      return rtf_rr_Ok;
    }
    case rtf_da_Field: {
      const TDVRTFReadResult r = FlushWithTableUpdate();
      if (r != rtf_rr_Ok) return r;
      st.Destination = dst_Field;
      return rtf_rr_Ok;
    }
    case rtf_da_FieldInst:
      if (st.Destination == dst_Field) {
        st.FieldInstruction.clear();
        st.SkipFieldResult = false;
        st.FieldPictureDone = false;
        st.FieldGraphic.reset();
        st.Destination = dst_FieldInst;
      }
      return rtf_rr_Ok;
    case rtf_da_FieldResult:
      if (st.SkipFieldResult) {
        st.SkipFieldResult = false;
        st.Destination = dst_Skip;
      } else {
        st.Destination = dst_Text;
      }
      return rtf_rr_Ok;
    case rtf_da_NestTableProps:
      st.Destination = dst_Text;
      return rtf_rr_Ok;
    case rtf_da_Header:
    case rtf_da_Footer: {
      st.HeaderFooter = action == rtf_da_Header ? rtf_hft_Header : rtf_hft_Footer;
      bool supported = false;
      if (OnHeaderFooter) {
        // Text before the header belongs to the main text, not to the header.
        const TDVRTFReadResult r = FlushWithTableUpdate();
        if (r != rtf_rr_Ok) return r;
        OnHeaderFooter(*this, st.HeaderFooter, true, supported);
      }
      if (!supported) st.Destination = dst_Skip;
      return rtf_rr_Ok;
    }
    case rtf_da_Footnote:
      if (!OnNote || st.InNote || st.HeaderFooter != rtf_hft_None) {
        st.Destination = dst_Skip;
        return rtf_rr_Ok;
      }
      {
        // Text before the note belongs to the main text, not to the note.
        const TDVRTFReadResult r = FlushWithTableUpdate();
        if (r != rtf_rr_Ok) return r;
      }
      notePosition_ = position_;
      OnNote(*this, rtf_nk_TextStart, position_);
      st.Destination = dst_Text;
      st.ParaProps.InTable = false;
      st.ParaProps.NestingLevel = 0;
      st.InNote = true;
      openLevelsAroundNote_ = openTableLevels_;
      openTableLevels_ = 0;
      rowOpenAroundNote_ = rowOpen_;
      rowOpen_ = false;
      noteDefinesRows_ = false;
      return rtf_rr_Ok;
    case rtf_da_NumTextAfter:
    case rtf_da_NumTextBefore:
      if (st.Destination == dst_OldNumbering)
        st.Destination = action == rtf_da_NumTextAfter ? dst_NumTextAfter : dst_NumTextBefore;
      else
        st.Destination = dst_Skip;
      return rtf_rr_Ok;
    case rtf_da_OldNumbering:
      pendingMarker_ = std::make_unique<TDVRTFMarkerProperties>();
      st.Destination = dst_OldNumbering;
      return rtf_rr_Ok;
    case rtf_da_SectNumLevel:
      sectNumLevel_ = value;
      st.Destination = dst_SectNumLevel;
      return rtf_rr_Ok;
    case rtf_da_ListTable:
      listTable_.clear();
      listIdIndex_.Clear();
      st.Destination = dst_ListTable;
      return rtf_rr_Ok;
    case rtf_da_List:
      if (st.Destination == dst_ListTable) {
        listTable_.push_back(std::make_unique<TDVRTFList97>());
        st.Destination = dst_List;
      } else {
        st.Destination = dst_Skip;
      }
      return rtf_rr_Ok;
    case rtf_da_ListName:
      if (st.Destination == dst_List) st.Destination = dst_ListName;
      return rtf_rr_Ok;
    case rtf_da_ListLevel:
      if (st.Destination == dst_List) {
        LastOf(listTable_).Levels.push_back(std::make_unique<TDVRTFListLevel97>());
        st.Destination = dst_ListLevel;
      } else {
        st.Destination = dst_Skip;
      }
      return rtf_rr_Ok;
    case rtf_da_LevelText:
    case rtf_da_LevelNumbers:
      if (st.Destination == dst_ListLevel)
        st.Destination = action == rtf_da_LevelText ? dst_LevelText : dst_LevelNumbers;
      else
        st.Destination = dst_Skip;
      return rtf_rr_Ok;
    case rtf_da_OverrideTable:
      overrideTable_.clear();
      lsNumberIndex_.Clear();
      st.Destination = dst_OverrideTable;
      return rtf_rr_Ok;
    case rtf_da_Override:
      if (st.Destination == dst_OverrideTable) {
        overrideTable_.push_back(std::make_unique<TDVRTFListOverride97>());
        st.Destination = dst_Override;
      } else {
        st.Destination = dst_Skip;
      }
      return rtf_rr_Ok;
    case rtf_da_OverrideLevel:
      if (st.Destination == dst_Override) {
        LastOf(overrideTable_).Levels.push_back(std::make_unique<TDVRTFListOverrideLevel97>());
        st.Destination = dst_OverrideLevel;
      } else {
        st.Destination = dst_Skip;
      }
      return rtf_rr_Ok;
    case rtf_da_Object:
      if (OnNewObject) {
        object_ = std::make_unique<TDVRTFObject>();
        st.Destination = dst_Object;
      } else {
        st.Destination = dst_Text;
      }
      return rtf_rr_Ok;
    case rtf_da_ObjData:
      if (st.Destination == dst_Object) {
        st.Destination = dst_ObjData;
        objectInserted_ = false;
        pictureHexHigh_ = false;
      } else {
        st.Destination = dst_Skip;
      }
      return rtf_rr_Ok;
    case rtf_da_Result:
      st.Destination = objectInserted_ ? dst_Skip : dst_Text;
      return rtf_rr_Ok;
    case rtf_da_ShapeInstance:
      // Shapes stand in the text (or in a group of shapes); anywhere else they are skipped.
      if (st.Destination != dst_Text && st.Destination != dst_Shape) {
        st.Destination = dst_Skip;
        return rtf_rr_Ok;
      }
      shppictInserted_ = false;
      shapeTextRead_ = false;
      st.Destination = dst_Shape;
      return rtf_rr_Ok;
    case rtf_da_ShapeProperty:
      shapePropertyName_.clear();
      st.Destination = st.Destination == dst_Shape ? dst_ShapeProperty : dst_Skip;
      return rtf_rr_Ok;
    case rtf_da_ShapePropertyName:
      st.Destination = st.Destination == dst_ShapeProperty ? dst_ShapePropertyName : dst_Skip;
      return rtf_rr_Ok;
    case rtf_da_ShapePropertyValue:
      // Of the values only the shape's picture is read, as the picture of a \shppict group.
      st.Destination = st.Destination == dst_ShapeProperty && shapePropertyName_ == "pib" ? dst_ShpPict : dst_Skip;
      return rtf_rr_Ok;
    case rtf_da_ShapeText:
      if (st.Destination != dst_Shape) return rtf_rr_Ok;
      // A picture frame's text holds its picture again (as an object): the picture read is enough.
      if (shppictInserted_) {
        st.Destination = dst_Skip;
        return rtf_rr_Ok;
      }
      return StartShapeText();
    case rtf_da_ShapeResult:
      // Outside a shape, or for a shape that delivered nothing, its content is read as before.
      if (shppictInserted_ || shapeTextRead_) st.Destination = dst_Skip;
      return rtf_rr_Ok;
    default:
      st.Destination = dst_Skip;
      return rtf_rr_Ok;
  }
}

bool TDVRTFReader::MarkerFontIsSymbol() const {
  if (!pendingMarker_) return false;
  const std::int32_t font = pendingMarker_->MarkerFont;
  if (font < 0 || static_cast<std::size_t>(font) >= fontTable_.Count()) return false;
  return EqualsIgnoringAsciiCase(fontTable_[static_cast<std::size_t>(font)].FaceName, "Symbol");
}

TDVRTFReadResult TDVRTFReader::UnicodeEscape(std::int32_t value) {
  const auto u = static_cast<char16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
  auto deliverAnsi = [this, u]() -> TDVRTFReadResult {
    if (fallback_ <= 0) return rtf_rr_Ok;  // no fallback: the escape is dropped
    skip_ = fallback_;
    const std::u16string one(1, u);
    for (const char b : UnicodeToAnsi(one, codePage_)) {
      const TDVRTFReadResult r = CharacterPath(static_cast<std::uint8_t>(b));
      if (r != rtf_rr_Ok) return r;
    }
    return rtf_rr_Ok;
  };

  switch (state_.Destination) {
    case dst_Text:
      if (!OnNewUnicodeText) return rtf_rr_Ok;
      skip_ = fallback_;
      return UnicodePath(u);
    case dst_NumTextAfter:
    case dst_NumTextBefore:
      if (MarkerFontIsSymbol() && u >= 0xF000 && u <= 0xF0FF) {
        skip_ = fallback_;
        return CharacterPath(static_cast<std::uint8_t>(u & 0xFF));
      }
      return deliverAnsi();
    case dst_LevelText: {
      skip_ = fallback_;
      TDVRTFListLevel97& level = LastOf(listTable_).LastLevel();
      if (level.LevelTextW.empty()) level.LevelTextW = AnsiToUnicode(level.LevelText, codePage_);
      level.LevelTextW.push_back(u);
      level.LevelText += UnicodeToAnsi(std::u16string(1, u), codePage_);
      return rtf_rr_Ok;
    }
    default:
      return deliverAnsi();
  }
}

TDVRTFReadResult TDVRTFReader::StartShapeText() {
  // The text around the shape is its own: what came before is delivered first, and the text
  // box's paragraphs are read as text, starting a paragraph of their own.
  const TDVRTFReadResult r = FlushWithTableUpdate();
  if (r != rtf_rr_Ok) return r;
  shapeTextRead_ = true;
  afterShapeText_ = false;
  shapeTextDepths_.push_back(depth_);
  state_.Destination = dst_Text;
  position_ = rtf_pos_ParaBreak;
  if (OnShapeText) OnShapeText(*this, true);
  return rtf_rr_Ok;
}

void TDVRTFReader::EndShapeText() {
  shapeTextDepths_.pop_back();
  position_ = rtf_pos_ParaBreak;  // the text after the shape starts a paragraph again
  afterShapeText_ = true;
  if (OnShapeText) OnShapeText(*this, false);
}

TDVRTFReadResult TDVRTFReader::UnicodePath(char16_t u) {
  if (state_.Destination != dst_Text) return rtf_rr_Ok;
  UpdateTableLevels(true);
  if (!OnNewUnicodeText) return rtf_rr_Ok;
  if (!pending8_.empty()) {
    const TDVRTFReadResult r = Flush(0);
    if (r != rtf_rr_Ok) return r;
  }
  if (u != 0) pendingW_.push_back(u);
  return rtf_rr_Ok;
}

}  // namespace pennaro
