#pragma once
// The RTF document builder: the state of one load and the handlers that turn the reader's events
// into styles and items of a document. One builder lives for one ReadRTFFile; its methods are
// spread over files by concern (text, styles, insertion, links, pictures, notes, ...).
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/CustomDVData.h"
#include "document/DocView.h"
#include "readers/builder/DVRTFBuildLists.h"
#include "readers/builder/DVRTFProps.h"
#include "readers/builder/DVRTFRunStyleCache.h"
#include "readers/builder/DVRTFStyleIndex.h"
#include "readers/rtf/DVRTFReader.h"

namespace pennaro {

// A table being built (rows, cells, the row buffer), defined with the table builder.
struct TDVRTFTableRecord;
class TDVRTFTableBuilder;
class TDVTableCellData;

// What the table-and-note stack saves when the builder enters a table cell or a note's text.
struct TDVRTFSavedDocument {
  TCustomDVData* Document = nullptr;
  TDVRTFTableRecord* Table = nullptr;  // the table being read there; none for a note
};

// What one run may repeat of its font and link, so that the HTML of an article stays within a
// small multiple of its size: a font record's face name, and what word processors allow a screen tip.
inline constexpr std::size_t kMaxFontNameLength = 31;
inline constexpr std::size_t kMaxScreenTipLength = 255;

// What ParseHyperlinkField finds in a HYPERLINK instruction.
struct TDVRTFHyperlinkField {
  std::string Target;
  std::string ScreenTip;
  std::string Extras;  // the instruction without the keyword and the target
};

class TDVRTFBuilder {
 public:
  // joinRuns: the caller merges the loaded items afterwards (MergeLoadedItems), so runs it
  // would join may go into one item as they are read.
  TDVRTFBuilder(TCustomDVData& target, TDocView& component, const TDVRTFReaderProperties& settings,
                std::string basePath, TDVRTFStyleIndex& styleIndex, bool joinRuns = false);
  TDVRTFBuilder(const TDVRTFBuilder&) = delete;
  TDVRTFBuilder& operator=(const TDVRTFBuilder&) = delete;

  // Sets the reader up, connects the handlers and parses fileName.
  TDVRTFReadResult Read(const std::string& fileName);
  // The same from a stream of RTF (another reader's translation of its file).
  TDVRTFReadResult Read(std::istream& stream);

  // Style choices, public for the table and list work.
  int TextStyleForRun(bool unicode, bool isProtected);
  int ParaStyleForParagraph();
  // Paragraph style for tables and the empty text of empty cells; alignment left is cached.
  int PlainParaStyle(TDVAlignment alignment);
  // Text style of such empty text.
  int PlainTextStyle() const;

  // What the table work (DVRTFBuildTables.cpp) needs of the load: it reads the cells of a table
  // into row-buffer cells of its own and puts the finished table where the table began.
  const TDVRTFReaderProperties& Settings() const { return settings_; }
  const TDVRTFReader& Reader() const { return *reader_; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  int Scaled(std::int64_t twips) const;
  TCustomDVData& CurrentDocument() const { return *current_; }
  // The documents a table or a note's text was entered from, innermost last.
  const std::vector<TDVRTFSavedDocument>& SavedDocuments() const { return tableAndNoteStack_; }
  // Saves the current document with table on the stack; text is read into cell from now on.
  void EnterTable(TDVRTFTableRecord& table, TCustomDVData& cell);
  // Text is read into cell (another row-buffer cell of the innermost table) from now on.
  void ReadInto(TCustomDVData& cell) { current_ = &cell; }
  // Leaves the table saved at stackIndex with everything entered inside it: its document is
  // current again, and a page break waiting in the cell being read now waits there.
  void LeaveTable(int stackIndex);
  // True, and no longer waiting, when a page break waits for document.
  bool TakePageBreak(const TCustomDVData& document);
  // An empty paragraph in the current document: the text of an empty cell.
  void InsertEmptyParagraph();
  // The finished table as a paragraph of the current document; a page break waiting there is
  // for what follows the table.
  void InsertTable(TDVItemPtr<> table);
  // The items of cells no row took go to the current document at its insertion point, as the
  // paragraphs they were read as. Item indexes remembered for markers and notes no longer hold.
  void ReturnUnplacedItems(std::vector<std::unique_ptr<TDVTableCellData>>& cells);

 private:
  void Connect(TDVRTFReader& reader);
  TDVRTFReadResult Read(const std::function<TDVRTFReadResult(TDVRTFReader&)>& parse);

  // Text runs (DVRTFBuildText.cpp).
  void NewText(const std::string& text, TDVRTFPosition position);
  void NewUnicodeText(const std::u16string& text, TDVRTFPosition position);
  // Inserts a run of 8-bit text (unicode false) or UTF-16 text held as packed UTF-16LE.
  void InsertRun(const std::string& text, bool textIsUnicode, TDVRTFPosition position, bool unicodeStyle);
  // The same, with 8-bit text known to be in the code page of its style.
  void InsertRunAsIs(const std::string& text, bool textIsUnicode, TDVRTFPosition position, bool unicodeStyle);
  // Its less common part: text converted to the style's form, tabs as spaces, a hyperlink field.
  void InsertRunConverted(const std::string& text, bool textIsUnicode, bool styleIsUnicode, int styleNo, int paraNo,
                          TDVRTFPosition position);
  // Appends a run to the text item before it where the merge after the load would join them
  // anyway, instead of making an item; true when it did.
  // The first conditions of JoinPreviousRun (a run at the end of this load's target, after an
  // item of its style), which most runs fail; inline so that they cost no call.
  bool MayJoinPreviousRun(int styleNo, TDVRTFPosition position) const {
    return joinRuns_ && position == rtf_pos_SamePara && current_ == &target_ && insertionIndex_ > firstLoadedIndex_ &&
           insertionIndex_ == target_.ItemCount() && target_.GetItem(insertionIndex_ - 1).StyleNo == styleNo;
  }
  bool JoinPreviousRun(int styleNo, bool unicode, int tag, std::string_view hint, std::string_view bytes,
                       TDVRTFPosition position);
  // The code page the reader's 8-bit text is in: that of the font's character set, else the file's.
  CodePage BytesCodePage() const;
  // BytesCodePage and AnsiStyleCodePage of the current font, and whether they differ once
  // resolved; worked out again only when the font (or the file's code page) changes.
  struct TDVRTFRunCodePages {
    CodePage Bytes = CP_ACP;
    CodePage Style = CP_ACP;
    bool Differ = false;
  };
  const TDVRTFRunCodePages& RunCodePages() {
    // Equal generations hold equal run values; fonts are only appended to the table (a font is
    // complete before text is read in it), so with the same count its character sets are as they were.
    const auto& memo = runCodePages_;
    if (memo.valid && memo.generation == reader_->RTFState().CharProps.Generation &&
        memo.fontCount == reader_->FontTable().Count() && memo.fileCodePage == reader_->CodePage())
      return memo.pages;
    return FindRunCodePages();
  }
  const TDVRTFRunCodePages& FindRunCodePages();
  TDVRTFPosition AdjustedPosition(TDVRTFPosition position) const;
  // ParaNo for an item at this position: a new paragraph's style, else that of the item before.
  int ParaNoFor(TDVRTFPosition position);
  // Code page of the current RTF font's character set (the reader's code page for none).
  CodePage RunCodePage() const;

  // Insertion (DVRTFBuildInsert.cpp).
  void InsertBuiltItem(TDVItemPtr<> item, std::string_view text, TDVRTFPosition position);
  // Called at every paragraph start: inserts the list marker of a list paragraph (with the
  // paragraph's style) and ends a run of old-style numbered paragraphs at any other. True when a
  // marker was inserted (the item then continues its paragraph). DVRTFBuildLists.cpp.
  bool InsertListMarker(int paraNo);
  // A new item made in the memory of the current document.
  template <typename T, typename... Args>
  TDVItemPtr<T> NewItem(Args&&... args) {
    return current_->NewItem<T>(std::forward<Args>(args)...);
  }

  // Links (DVRTFBuildLinks.cpp).
  bool InHyperlink() const;
  // The hyperlink field the reader is in, parsed once per field instruction; null outside one.
  const TDVRTFHyperlinkField* HyperlinkField() const;
  // The document's hook: item kind or text style number in styleNo; raises the component's
  // read-hyperlink event.
  void ReadHyperlink(const TDVRTFHyperlinkField& field, int& styleNo, int& tag, std::string& itemText);

  // Pictures (DVRTFBuildPictures.cpp).
  void NewPicture(const TDVRTFPicture* picture, std::unique_ptr<TGraphic>& graphic, TDVRTFPosition position,
                  const std::string& fileName, bool& inserted);
  void ImportPicture(const std::string& location, std::unique_ptr<TGraphic>& graphic, bool& invalid);

  // Notes and sequences (DVRTFBuildNotes.cpp).
  void NewSeq(TDVRTFPosition position, const std::string& name, TDVRTFSeqType type, bool reset,
              std::int32_t startFrom);
  void Note(TDVRTFNoteEventType what, TDVRTFPosition position);
  void InsertNoteReference(TDVRTFPosition position);
  void StartNoteText(TDVRTFPosition position);
  void MakeEndnote();
  void EndNoteText();

  // The rest of the handlers (DVRTFBuilder.cpp).
  void BookmarkStart(const std::string& name);
  void RequiredPageBreak();
  void EndParsing();
  // Lists (DVRTFBuildLists.cpp): OnUpdateMarker completes the last inserted marker.
  void UpdateMarker();
  // The first paragraph of a list-table level sets its indents and marker font.
  void CompleteListLevel(int listIndex);
  // The list style of an old-style marker, found or added; -1 when there is none.
  int OldStyleListStyle(const TDVRTFMarkerProperties* marker);
  void MakeListMap();

  // Style matching helpers (DVRTFBuildStyles.cpp).
  // The character set a run's text style gets, and the code page of its 8-bit text there.
  std::uint8_t RunCharset() const;
  CodePage AnsiStyleCodePage() const;
  // TextStyleForRun by matching and adding, without the run cache.
  int MatchTextStyle(bool unicode, bool isProtected, bool jump);
  TParaInfo ParagraphValues(bool& hasBorder) const;
  // The heading level of the paragraph being read: its own outline level, else that of its
  // style sheet entry, else the entry's name ("heading N", "Title"); 0 for body text.
  std::uint8_t ParagraphHeadingLevel() const;

  TCustomDVData& target_;
  TDocView& component_;
  const TDVRTFReaderProperties& settings_;
  std::string basePath_;
  TDVRTFStyleIndex& styleIndex_;
  TDVStyle& style_;
  TDVRTFReader* reader_ = nullptr;  // during Read

  TCustomDVData* current_;
  int insertionIndex_;
  const int firstLoadedIndex_;  // the target's first item of this load
  const bool joinRuns_;
  int pixelsPerInch_ = 96;
  std::optional<std::string> pendingBookmark_;
  TCustomDVData* pendingPageBreak_ = nullptr;  // the document the page break waits for
  int lastMarkerIndex_ = -1;
  int lastNoteReferenceIndex_ = -1;
  TCustomDVData* lastNoteReferenceDocument_ = nullptr;
  std::vector<TDVRTFSavedDocument> tableAndNoteStack_;
  int cachedPlainParaStyle_ = -1;
  TDVRTFRunStyleCache runStyles_;
  // What the field instruction of that version gave: every run of a field reads the same one,
  // which may be long, so it is looked at once.
  struct TDVRTFFieldMemo {
    std::uint64_t version = 0;
    std::string head;  // the part of the instruction the link was read from
    bool inHyperlink = false;
    bool isLink = false;
    TDVRTFHyperlinkField field;
    std::shared_ptr<const std::string> screenTip;  // field.ScreenTip, for the items to share
    int tag = 0;  // what the read-hyperlink hook gave the field's items so far
  };
  mutable TDVRTFFieldMemo fieldMemo_;
  // fieldMemo_ for the current field instruction (which must not be empty).
  const TDVRTFFieldMemo& FieldMemo() const;
  bool ParseHyperlinkField(std::string_view instruction, TDVRTFHyperlinkField& field) const;
  struct {
    bool valid = false;
    std::uint64_t generation = 0;  // of the run values the pages were found for
    std::int32_t fontNo = 0;
    std::size_t fontCount = 0;
    std::uint8_t charset = 0;
    CodePage fileCodePage = CP_ACP;
    TDVRTFRunCodePages pages;
  } runCodePages_;
  int textBoxDepth_ = 0;  // text boxes being read (their paragraphs are marked as such)
  // The tables being read; none with IgnoreTables.
  std::shared_ptr<TDVRTFTableBuilder> tables_;
  TDVRTFListState lists_;
};

}  // namespace pennaro
