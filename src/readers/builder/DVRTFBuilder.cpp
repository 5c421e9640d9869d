// The builder's load: the reader's settings, the handler table, the parse, and the small
// handlers (bookmarks, page breaks, the end of parsing, progress).
#include "readers/builder/DVRTFBuilder.h"

#include "document/DVSequences.h"
#include "readers/builder/DVRTFBuildTables.h"

namespace pennaro {

namespace {

constexpr int kScreenPixelsPerInch = 96;

// The colour table case leaves the switch to share the final return with values outside the
// enumeration.
TDVRTFHighlightConvert HighlightOf(TDVRTFHighlight h) {
  switch (h) {
    case TDVRTFHighlight::rtfhlIgnore: return rtf_hl_Ignore;
    case TDVRTFHighlight::rtfhlFixedColors: return rtf_hl_FixedColors;
    case TDVRTFHighlight::rtfhlColorTable: break;
  }
  return rtf_hl_ColorTable;
}

}  // namespace

// Both indexes start at the target's item count, so a load appends after existing items and
// firstLoadedIndex_ marks where its own begin.
TDVRTFBuilder::TDVRTFBuilder(TCustomDVData& target, TDocView& component, const TDVRTFReaderProperties& settings,
                             std::string basePath, TDVRTFStyleIndex& styleIndex, bool joinRuns)
    : target_(target),
      component_(component),
      settings_(settings),
      basePath_(std::move(basePath)),
      styleIndex_(styleIndex),
      style_(component.Style()),
      current_(&target),
      insertionIndex_(target.ItemCount()),
      firstLoadedIndex_(target.ItemCount()),
      joinRuns_(joinRuns),
      pixelsPerInch_(kScreenPixelsPerInch) {}

// Options that ignore a kind of content work by leaving its handler unset. The handlers capture
// this builder, so it must outlive the reader's parse.
void TDVRTFBuilder::Connect(TDVRTFReader& r) {
  r.OnNewText = [this](TDVRTFReader&, const std::string& text, TDVRTFPosition position) { NewText(text, position); };
  if (settings_.UnicodeMode != TDVReaderUnicode::dvruNoUnicode)
    r.OnNewUnicodeText = [this](TDVRTFReader&, const std::u16string& text, TDVRTFPosition position) {
      NewUnicodeText(text, position);
    };
  if (!settings_.IgnorePictures) {
    r.OnNewPicture = [this](TDVRTFReader&, const TDVRTFPicture* picture, std::unique_ptr<TGraphic>& graphic,
                            TDVRTFPosition position, const std::string& fileName, bool& inserted) {
      NewPicture(picture, graphic, position, fileName, inserted);
    };
    r.OnImportPicture = [this](TDVRTFReader&, const std::string& location, std::unique_ptr<TGraphic>& graphic,
                               bool& invalid) { ImportPicture(location, graphic, invalid); };
  }
  r.OnUpdateMarker = [this](TDVRTFReader&) { UpdateMarker(); };
  // tables_ is not created here when tables are ignored, which is why Read tests it before closing
  // open tables.
  if (!settings_.IgnoreTables) {
    tables_ = std::make_shared<TDVRTFTableBuilder>(*this);
    r.OnTable = [this](TDVRTFReader&, TDVRTFTableEventKind kind, bool& processed) { tables_->Table(kind, processed); };
  }
  r.OnRequiredPageBreak = [this](TDVRTFReader&) { RequiredPageBreak(); };
  if (!settings_.IgnoreNotes)
    r.OnNote = [this](TDVRTFReader&, TDVRTFNoteEventType what, TDVRTFPosition position) { Note(what, position); };
  if (!settings_.IgnoreSequences)
    r.OnNewSeq = [this](TDVRTFReader&, TDVRTFPosition position, const std::string& name, TDVRTFSeqType type,
                        bool reset, std::int32_t startFrom) { NewSeq(position, name, type, reset, startFrom); };
  if (!settings_.IgnoreBookmarks)
    r.OnBookmarkStart = [this](TDVRTFReader&, const std::string& name) { BookmarkStart(name); };
  r.OnEndParsing = [this](TDVRTFReader&) { EndParsing(); };
  // A counter, not a flag, so nested text boxes balance: each start adds 1 and each end takes 1
  // away.
  r.OnShapeText = [this](TDVRTFReader&, bool starting) { textBoxDepth_ += starting ? 1 : -1; };
  if (settings_.OnProgress)
    r.OnProgress = [this](TDVRTFReader&, TDVRTFProgressStage stage, std::uint8_t percent) {
      settings_.OnProgress(component_, stage, percent);
    };
}

TDVRTFReadResult TDVRTFBuilder::Read(const std::string& fileName) {
  return Read([&fileName](TDVRTFReader& reader) { return reader.ParseFile(fileName); });
}

TDVRTFReadResult TDVRTFBuilder::Read(std::istream& stream) {
  return Read([&stream](TDVRTFReader& reader) { return reader.ParseStream(stream); });
}

// Both public forms end here. Exceptions from the parse, the marker update and the table closing
// are caught separately, so a failure in one still lets the next run, and callers see
// rtf_rr_Exception instead of a throw. Items already inserted are not rolled back.
TDVRTFReadResult TDVRTFBuilder::Read(const std::function<TDVRTFReadResult(TDVRTFReader&)>& parse) {
  TDVRTFReader reader;
  reader.PixelsPerInch = pixelsPerInch_;
  reader.ConvertHighlight = HighlightOf(settings_.ConvertHighlight);
  reader.ExtractMetafileBitmaps = settings_.ExtractMetafileBitmaps;
  reader.BasePath = basePath_;
  reader.LinkedPicturesAnywhere = settings_.LinkedPicturesAnywhere;
  reader.DefCodePage = style_.DefCodePage;
  // InsertRunAsIs makes a tab item only from a run that is exactly one tab, so tabs must arrive as
  // runs of their own when they are not replaced by spaces.
  reader.TabAsSeparateText = style_.SpacesInTab == 0;
  Connect(reader);
  // The handlers reach the parser state through reader_, so it is set before parsing. It points to
  // a local object and is cleared before returning.
  reader_ = &reader;
  // The list of the tree is fresh before the first item, so items register as they come.
  target_.Sequences().Items();

  TDVRTFReadResult result = rtf_rr_Exception;
  try {
    result = parse(reader);
  } catch (...) {
    result = rtf_rr_Exception;
  }
  try {
    UpdateMarker();  // once more, whatever the result
  } catch (...) {
    result = rtf_rr_Exception;
  }
  try {
    // A parse that stopped early leaves its tables open: what was read of them stays.
    if (tables_) tables_->CloseAllAtEnd();
  } catch (...) {
    result = rtf_rr_Exception;
  }
  // Cleared only after the tables are closed, because CloseAllAtEnd finds them through this stack.
  // Whatever remains must not reach another load.
  tableAndNoteStack_.clear();
  reader_ = nullptr;
  return result;
}

// Only the name is kept for now; a second bookmark start before it is used replaces the first.
// JoinPreviousRun refuses to join while one is pending.
void TDVRTFBuilder::BookmarkStart(const std::string& name) { pendingBookmark_ = name; }

// Stores the document the break was met in, not a mere flag, so that a table being opened can ask
// for the break of its own home document.
void TDVRTFBuilder::RequiredPageBreak() { pendingPageBreak_ = current_; }

// Runs during the parse, while reader_ is still set. Values are copied without conversion, and
// header and footer distances come from the section properties as they stand at that moment. With
// the setting off, the component's parameters stay untouched.
void TDVRTFBuilder::EndParsing() {
  if (!settings_.ReadDocParameters) return;
  const TDVRTFDocProperties& doc = reader_->RTFState().DocProps;
  const TDVRTFSectionProperties& sect = reader_->RTFState().SectProps;
  TDVDocParameters& p = component_.DocParameters;
  p.PageWidth = doc.PaperWidth;
  p.PageHeight = doc.PaperHeight;
  p.LeftMargin = doc.MarginLeft;
  p.TopMargin = doc.MarginTop;
  p.RightMargin = doc.MarginRight;
  p.BottomMargin = doc.MarginBottom;
  p.HeaderY = sect.HeaderDistance;
  p.FooterY = sect.FooterDistance;
  p.Landscape = doc.Landscape;
}

}  // namespace pennaro
