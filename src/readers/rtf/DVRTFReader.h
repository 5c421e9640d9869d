#pragma once
// TDVRTFReader: a one-pass, event-driven RTF reader. It builds no document; it keeps the group
// state and the document's tables and reports text runs, tables, pictures and the rest through
// its events. Handlers read RTFState() and the tables while an event runs.
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Graphics.h"
#include "platform/PictureFormat.h"
#include "readers/rtf/DVRTFFirstIndex.h"
#include "readers/rtf/DVRTFKeywords.h"
#include "readers/rtf/DVRTFLists.h"
#include "readers/rtf/DVRTFPicture.h"
#include "readers/rtf/DVRTFState.h"
#include "readers/rtf/DVRTFTables.h"
#include "readers/rtf/DVRTFTypes.h"

namespace pennaro {

class TDVRTFReader;

// Events. An empty std::function is an unassigned event.
using TDVRTFNewTextEvent =
    std::function<void(TDVRTFReader& Sender, const std::string& Text, TDVRTFPosition Position)>;
using TDVRTFNewUnicodeTextEvent =
    std::function<void(TDVRTFReader& Sender, const std::u16string& Text, TDVRTFPosition Position)>;
// RTFPicture is null for a picture without description (linked pictures, kept field graphics).
// The handler takes the graphic by moving it out of Graphic; a graphic left there is freed by the
// reader (or kept, for a field graphic that was not inserted).
using TDVRTFNewPictureEvent = std::function<void(TDVRTFReader& Sender, const TDVRTFPicture* RTFPicture,
                                                 std::unique_ptr<TGraphic>& Graphic, TDVRTFPosition Position,
                                                 const std::string& FileName, bool& Inserted)>;
using TDVRTFNewObjectEvent = std::function<void(TDVRTFReader& Sender, const TDVRTFObject& RTFObject,
                                                TDVRTFPosition Position, bool& Inserted)>;
using TDVRTFNotifyEvent = std::function<void(TDVRTFReader& Sender)>;
using TDVRTFTableEvent =
    std::function<void(TDVRTFReader& Sender, TDVRTFTableEventKind WhatHappens, bool& Processed)>;
using TDVRTFHeaderFooterEvent = std::function<void(TDVRTFReader& Sender, TDVRTFHeaderFooterType HFType,
                                                   bool Starting, bool& Supported)>;
using TDVRTFNoteEvent =
    std::function<void(TDVRTFReader& Sender, TDVRTFNoteEventType What, TDVRTFPosition Position)>;
using TDVRTFImportPictureEvent = std::function<void(TDVRTFReader& Sender, const std::string& Location,
                                                    std::unique_ptr<TGraphic>& Graphic, bool& Invalid)>;
using TDVRTFTranslateKeywordEvent =
    std::function<void(TDVRTFReader& Sender, std::string_view Keyword, std::int32_t Param, bool fParam,
                       std::string& Text, bool& DoDefault)>;
using TDVRTFProgressEvent =
    std::function<void(TDVRTFReader& Sender, TDVRTFProgressStage Stage, std::uint8_t PercentDone)>;
using TDVBookmarkEvent = std::function<void(TDVRTFReader& Sender, const std::string& BookmarkName)>;
// Starting true when the text of a shape's text box begins (its paragraphs follow as text
// runs), false when it has ended.
using TDVRTFShapeTextEvent = std::function<void(TDVRTFReader& Sender, bool Starting)>;
using TDVRTFNewSeqEvent =
    std::function<void(TDVRTFReader& Sender, TDVRTFPosition Position, const std::string& SeqName,
                       TDVRTFSeqType NumberingType, bool Reset, std::int32_t StartFrom)>;

class TDVRTFReader {
 public:
  TDVRTFReader();
  ~TDVRTFReader();
  TDVRTFReader(const TDVRTFReader&) = delete;
  TDVRTFReader& operator=(const TDVRTFReader&) = delete;

  // Opens the file read-only and parses it; rtf_rr_CannotOpen when it cannot be opened.
  TDVRTFReadResult ParseFile(const std::string& FileName);
  // Parses from the stream's current position to its end. Never throws.
  TDVRTFReadResult ParseStream(std::istream& Stream);
  // Empties the tables and the saved states and resets the current and lexical state.
  void Clear();

  // Settings.
  std::uint32_t DefCodePage = 0;  // code page each parse starts with; 0 the system 8-bit code page
  TDVRTFHighlightConvert ConvertHighlight = rtf_hl_FixedColors;
  bool ExtractMetafileBitmaps = true;
  int PixelsPerInch = 0;  // 0: the screen's value, taken at Clear
  std::string BasePath;   // folder for relative linked-picture names
  // Linked pictures are read only from BasePath's folder tree unless this is set: an article must
  // not publish whatever file the importing account can read.
  bool LinkedPicturesAnywhere = false;
  bool TabAsSeparateText = false;

  // Events.
  TDVRTFNewTextEvent OnNewText;
  TDVRTFNewUnicodeTextEvent OnNewUnicodeText;
  TDVRTFNewPictureEvent OnNewPicture;
  TDVRTFNewObjectEvent OnNewObject;
  TDVRTFNotifyEvent OnUpdateMarker;
  TDVRTFTableEvent OnTable;
  TDVRTFNotifyEvent OnRequiredPageBreak;
  TDVRTFHeaderFooterEvent OnHeaderFooter;
  TDVRTFNoteEvent OnNote;
  TDVRTFImportPictureEvent OnImportPicture;
  TDVRTFTranslateKeywordEvent OnTranslateKeyword;
  TDVRTFProgressEvent OnProgress;
  TDVRTFNotifyEvent OnEndParsing;
  TDVBookmarkEvent OnBookmarkStart;
  TDVRTFNewSeqEvent OnNewSeq;
  TDVRTFShapeTextEvent OnShapeText;

  // State and tables, for handlers and after the parse.
  TDVRTFReaderState& RTFState() { return state_; }
  const TDVRTFReaderState& RTFState() const { return state_; }
  const TDVRTFFontList& FontTable() const { return fontTable_; }
  const TDVRTFColorList& ColorTable() const { return colorTable_; }
  const TDVRTFStyleSheet& StyleSheet() const { return styleSheet_; }
  const TDVRTFListTable97& ListTable() const { return listTable_; }
  const TDVRTFListOverrideTable97& ListOverrideTable() const { return overrideTable_; }
  std::uint32_t CodePage() const { return codePage_; }
  std::int32_t OpenTableLevels() const { return openTableLevels_; }
  std::uint8_t RowAlignment() const { return rowAlignment_; }
  bool RowAlignmentSet() const { return rowAlignmentSet_; }
  // Number of groups open.
  std::int32_t GroupDepth() const { return static_cast<std::int32_t>(depth_); }
  // Bytes of the input consumed so far in this parse.
  std::int64_t InputOffset() const {
    return streamPos_ - static_cast<std::int64_t>(windowLen_ - next_) - (pushedBack_ ? 1 : 0);
  }

 private:
  enum TableUpdate : std::uint8_t { tu_None, tu_Closing, tu_OpeningOnly };

  // Tokenizer (DVRTFReader.cpp).
  inline bool AtEnd();
  inline std::uint8_t Fetch();
  void PushBack() { pushedBack_ = true; }
  bool Refill();
  TDVRTFReadResult MainLoop();
  TDVRTFReadResult EndOfLoop();
  TDVRTFReadResult HexDigit(std::uint8_t c);
  TDVRTFReadResult ReadKeyword();
  // The same byte by byte, across the end of the window.
  TDVRTFReadResult ReadKeywordByBytes();
  // A keyword of up to sixteen bytes is known by its length and these two big-endian numbers of
  // its bytes, zero-padded (head the first eight, tail the next eight).
  struct TKeywordKey {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
  };
  static TKeywordKey KeyOf(std::string_view keyword) {
    return {RTFKeywordPrefix(keyword), keyword.size() > 8 ? RTFKeywordPrefix(keyword.substr(8)) : 0};
  }
  TDVRTFReadResult DispatchKeyword(std::string_view keyword, std::int32_t param, bool hasParam) {
    return DispatchKeyword(keyword, KeyOf(keyword), param, hasParam);
  }
  TDVRTFReadResult DispatchKeyword(std::string_view keyword, TKeywordKey key, std::int32_t param, bool hasParam);
  // A property keyword: its value, the delivery before character formatting in the text, its action.
  TDVRTFReadResult PropertyKeyword(const TDVRTFSymbol& sym, std::int32_t param, bool hasParam);
  // Characters, destinations and the special keywords.
  TDVRTFReadResult OtherKeyword(const TDVRTFSymbol& sym, std::int32_t param);
  TDVRTFReadResult PlainTextRun(std::uint8_t first);
  // The characters of the text OnTranslateKeyword returned. The word may lie in the window: it
  // is moved out of it first (into keyword_ when longer than sixteen bytes, else shortKeyword_)
  // when it is still to be done, as the character path may refill the window.
  TDVRTFReadResult TranslatedText(std::string_view keyword, bool doDefault);
  // FindRTFKeyword through a small table of the keywords found last.
  const TDVRTFSymbol* LookUpKeyword(std::string_view keyword, TKeywordKey key);

  // Groups, destinations and the character path (DVRTFDestinations.cpp).
  TDVRTFReadResult OpenGroup();
  TDVRTFReadResult CloseGroup();
  // Restores the state the closing group saved; an open row's definition stays.
  void RestoreKeepingOpenRow(const TDVRTFSavedState& s);
  TDVRTFReadResult EndDestination(TDVRTFDestState dest);
  TDVRTFReadResult CharacterPath(std::uint8_t c);
  TDVRTFReadResult DestinationAction(std::int32_t action, std::int32_t value);
  TDVRTFReadResult UnicodeEscape(std::int32_t value);
  TDVRTFReadResult UnicodePath(char16_t u);
  bool MarkerFontIsSymbol() const;
  TDVRTFReadResult StartShapeText();
  void EndShapeText();

  // Property keywords (DVRTFProperties.cpp).
  TDVRTFReadResult PropertyAction(std::int32_t action, std::int32_t value, bool hasParam);
  TDVRTFReadResult GeneralProperty(TDVRTFPropAction action, std::int32_t value, bool hasParam);
  // Character formatting: the actions up to rtf_pa_LastCharacter.
  TDVRTFReadResult CharacterProperty(TDVRTFPropAction action, std::int32_t value);
  TDVRTFReadResult StyleEntryProperty(TDVRTFPropAction action, std::int32_t value);
  TDVRTFReadResult ColorTableProperty(TDVRTFPropAction action, std::int32_t value);
  TDVRTFReadResult TableProperty(TDVRTFPropAction action, std::int32_t value);
  TDVRTFBorderSide* AddressedBorderSide();
  bool ColorRef(std::int32_t index, TColor& color) const;
  TDVRTFTab& TabBeingBuilt();
  TDVRTFReadResult SetHidden(bool on);

  // Pictures, objects, lists and old-style numbering (DVRTFPictures.cpp, DVRTFNumbering.cpp).
  TDVRTFReadResult PictureProperty(TDVRTFPropAction action, std::int32_t value);
  TDVRTFReadResult ObjectProperty(TDVRTFPropAction action, std::int32_t value);
  TDVRTFReadResult PictureData(std::uint8_t c);
  TDVRTFReadResult ObjectData(std::uint8_t c);
  TDVRTFReadResult EndPicture();
  TDVRTFReadResult EndObjectData();
  TDVRTFReadResult PictureHexRun(std::uint8_t first);
  void WritePictureData(const std::uint8_t* bytes, std::size_t n);
  // The graphic of the picture's data by kind, with the picture's pixel size; throws when the
  // data cannot be made into one.
  std::unique_ptr<TGraphic> LoadPictureGraphic(TDVRTFPicture& p);
  // The graphic of data (the picture's bytes) read as format, or none.
  std::unique_ptr<TGraphic> DecodePicture(TDVRTFPicture& p, TPictureFormat format, std::string_view data);
  // Offers the field's kept linked picture; with an instruction, FieldInstruction shows it
  // during the call.
  void DeliverKeptFieldGraphic(const std::string* instruction);
  TDVRTFReadResult NumberingProperty(TDVRTFPropAction action, std::int32_t value);
  TDVRTFReadResult ListProperty(TDVRTFPropAction action, std::int32_t value);
  // Fields (DVRTFFields.cpp).
  TDVRTFReadResult InterpretFieldInstruction();
  TDVRTFReadResult DeliverFieldGraphic();
  void LinkedPictureField(const std::string& instruction);
  std::unique_ptr<TGraphic> ObtainLinkedPicture(const std::string& name, bool& invalid);
  TDVRTFReadResult SymbolField(const std::string& instruction);
  void SeqField(const std::string& instruction);
  // The marker numbering keywords change: the pending \pn marker or a section level marker.
  TDVRTFMarkerProperties* NumberingTarget();

  // Text runs, table levels and paragraph preparation (DVRTFText.cpp).
  TDVRTFReadResult AddChar(std::uint8_t c, TableUpdate update);
  // Delivers pending text as a run; breakKind 0 plain, 1 line break, 2 paragraph break.
  TDVRTFReadResult Flush(std::uint8_t breakKind) {
    if (pending8_.empty() && pendingW_.empty() && !hiddenStart_ &&
        (position_ == rtf_pos_SamePara || breakKind == 0))
      return rtf_rr_Ok;  // nothing to deliver
    return DeliverRun(breakKind);
  }
  TDVRTFReadResult DeliverRun(std::uint8_t breakKind);
  // The pending 8-bit text of a font of charset 254, its upper half through the OEM table.
  void DeliverOemText();
  TDVRTFReadResult FlushWithTableUpdate() {
    UpdateTableLevels(true);
    return Flush(0);
  }
  TDVRTFReadResult FlushWithTableOpening() {
    UpdateTableLevels(false);
    return Flush(0);
  }
  // The table level of the text: its paragraph's, and at least 1 between a \trowd and its \row.
  std::int32_t TextTableLevel() const {
    const std::int32_t level = state_.ParaProps.TableLevel();
    return level == 0 && rowOpen_ ? 1 : level;
  }
  void UpdateTableLevels(bool allowClose) {
    const std::int32_t level = TextTableLevel();
    if (level != openTableLevels_) ChangeTableLevels(level, allowClose);
  }
  void ChangeTableLevels(std::int32_t level, bool allowClose);
  void FireTable(TDVRTFTableEventKind kind, bool& processed);
  void FireUpdateMarker();
  void PrepareParagraph() {
    const TDVRTFParaProperties& pp = state_.ParaProps;
    if (pp.ShadingPercent != 0 || (pp.Tabs && !pp.TabsFinal)) CompleteParagraph();
  }
  void CompleteParagraph();
  void ResolveDefFont();

  // Input.
  std::istream* stream_ = nullptr;
  std::int64_t inputSize_ = 0;
  std::int64_t streamPos_ = 0;  // bytes read from the stream in this parse
  std::unique_ptr<std::uint8_t[]> window_;
  std::size_t windowLen_ = 0;
  std::size_t next_ = 0;  // index of the next byte to deliver
  bool pushedBack_ = false;
  std::uint8_t last_ = 0;
  bool progressOn_ = false;

  // Lexical state.
  std::string keyword_;      // a control word read across the end of the window
  char shortKeyword_[64] = {};  // a control symbol, or a short word moved out of the window
  std::string translated_;      // text returned by OnTranslateKeyword
  std::string pending8_;
  std::u16string pendingW_;
  std::int32_t fallback_ = 1;
  std::int32_t skip_ = 0;
  std::int32_t binLeft_ = 0;
  bool star_ = false;
  // The keywords found lately, by key and length: a text uses few.
  struct TKeywordMemo {
    TKeywordKey key;
    std::size_t length = 0;  // 0: empty slot
    const TDVRTFSymbol* symbol = nullptr;
  };
  TKeywordMemo keywordMemo_[256];
  std::uint64_t charGeneration_ = 0;  // never reset: a generation stands for one set of values
  void CharPropsChanged() { state_.CharProps.Generation = ++charGeneration_; }
  std::uint8_t hexHigh_ = 0;
  bool hexHaveHigh_ = false;
  std::uint32_t codePage_ = 0;

  // Group state. Each open group has an entry in savedIndex_ naming its saved record; groups
  // opened without a change in between share one record, so a deep nest costs a few bytes per
  // level. Records are made in stack order: the first liveRecords_ of the pool are in use, each
  // by entries from its madeAt level up. A record past them is kept (still holding what it
  // saved) when it shares no part that grows.
  struct SavedRecord {
    std::unique_ptr<TDVRTFSavedState> state;
    std::size_t madeAt = 0;
    bool kept = false;
  };
  TDVRTFReaderState state_;
  std::vector<std::uint32_t> savedIndex_;
  std::vector<SavedRecord> records_;
  std::size_t liveRecords_ = 0;
  TDVRTFSpareBlocks spareBlocks_;
  std::size_t depth_ = 0;
  // The state saved by the group open at level (0: the outermost).
  const TDVRTFSavedState& Saved(std::size_t level) const {
    return *records_[savedIndex_[level] & ~kOuterWritten].state;
  }
  // Whether the state may hold writes other than character formatting since the innermost open
  // group began: every path that may make one sets it (all but character formatting keywords in
  // the text), so a group that only changed character formatting restores only that. Each
  // savedIndex_ entry carries the enclosing group's value in kOuterWritten.
  bool nonCharWritten_ = true;
  static constexpr std::uint32_t kOuterWritten = 0x80000000u;
  std::uint32_t SavedRecordFor(const TDVRTFReaderState& current);
  void PopSaved();

  // Reader-level items.
  TDVRTFPosition position_ = rtf_pos_ParaBreak;
  bool hiddenStart_ = false;
  std::int32_t openTableLevels_ = 0;
  std::uint8_t rowAlignment_ = 0;
  bool rowAlignmentSet_ = false;
  std::int32_t sectNumLevel_ = 0;
  bool shppictInserted_ = false;
  TDVRTFPosition notePosition_ = rtf_pos_ParaBreak;  // where the text around the note being read was
  // A row is defined (\trowd) and not ended (\row): its text and cells are the table's, with or
  // without \intbl, and its definition outlives the group it was written in. A note has rows
  // only when it defines them itself (the text around it keeps its own, rowOpenAroundNote_).
  bool rowOpen_ = false;
  bool rowOpenAroundNote_ = false;
  std::int32_t openLevelsAroundNote_ = 0;
  bool noteDefinesRows_ = false;
  bool fontNameOpen_ = false;  // a font table entry's name is being read (from its \f to its ";")
  // Shapes: the name of the property being read, whether the shape's text or picture was
  // delivered (its result, the same content for older readers, is then skipped), and the group
  // depth of each text box being read, innermost last.
  std::string shapePropertyName_;
  bool shapeTextRead_ = false;
  bool afterShapeText_ = false;  // nothing delivered since a text box ended
  std::vector<std::size_t> shapeTextDepths_;
  bool objectInserted_ = false;
  bool pictureHexHigh_ = false;  // nibble pairing of picture and object data
  std::uint8_t pictureNibble_ = 0;
  std::unique_ptr<TDVRTFPicture> picture_;
  std::size_t pictureWritePos_ = 0;  // where picture data is written (\dibitmap starts at 14)
  std::unique_ptr<std::uint8_t[]> pictureStage_;  // 64 KiB between hex decoding and Data
  std::unique_ptr<TDVRTFObject> object_;
  std::unique_ptr<TDVRTFMarkerProperties> pendingMarker_;
  // The last tab list completed for a paragraph: the list as built, the list as delivered and
  // the position of its list tab.
  TDVRTFShared<TDVRTFTabList> tabsCompletedFrom_;
  TDVRTFShared<TDVRTFTabList> tabsCompleted_;
  std::optional<std::int32_t> completedListTabPos_;
  // The same for the last row finished by \row.
  TDVRTFShared<TDVRTFRowProperties> rowFinishedFrom_;
  TDVRTFShared<TDVRTFRowProperties> rowFinished_;

  // Tables.
  TDVRTFFontList fontTable_;
  TDVRTFColorList colorTable_;
  TDVRTFStyleSheet styleSheet_;
  TDVRTFListTable97 listTable_;
  TDVRTFListOverrideTable97 overrideTable_;
  TDVRTFFirstIndex listIdIndex_;    // listTable_ by ListId
  TDVRTFFirstIndex lsNumberIndex_;  // overrideTable_ by LsNumber
};

// ---- inline tokenizer helpers ----

inline bool TDVRTFReader::AtEnd() {
  if (pushedBack_ || next_ < windowLen_) return false;
  if (streamPos_ >= inputSize_) return true;
  return !Refill();
}

inline std::uint8_t TDVRTFReader::Fetch() {
  if (pushedBack_) {
    pushedBack_ = false;
    return last_;
  }
  last_ = window_[next_++];
  return last_;
}

}  // namespace pennaro
