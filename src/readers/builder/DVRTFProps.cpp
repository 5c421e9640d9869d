// The builder's settings and the loads: LoadRTF on the component and on a document, ReadRTFFile.
#include "readers/builder/DVRTFProps.h"

#include "document/DocView.h"
#include "document/DVSequences.h"
#include "document/DocViewError.h"
#include "readers/builder/DVRTFBuilder.h"
#include "readers/builder/DVRTFListStyles.h"
#include "readers/builder/DVRTFMerge.h"
#include "readers/builder/DVRTFStyleIndex.h"

namespace pennaro {

namespace {

// The directory part of a file name with its trailing separator; empty without one.
std::string DirectoryOf(const std::string& fileName) {
  // The name is cut just after its last slash: "in/sub/a.rtf" gives "in/sub/", and "a.rtf" gives
  // an empty base path.
  const std::size_t slash = fileName.find_last_of('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares the two
// index types its unique_ptr members own, and destroying those members needs the complete types.
TDVRTFReaderProperties::TDVRTFReaderProperties() = default;
TDVRTFReaderProperties::~TDVRTFReaderProperties() = default;

// The list is written by hand since the unique_ptr members cannot be copied. Both indexes start
// out null, so the copy builds its own on first use. A new setting has to be added here too, or a
// copy silently gets its default.
TDVRTFReaderProperties::TDVRTFReaderProperties(const TDVRTFReaderProperties& s)
    : UnicodeMode(s.UnicodeMode),
      TextStyleMode(s.TextStyleMode),
      ParaStyleMode(s.ParaStyleMode),
      IgnorePictures(s.IgnorePictures),
      IgnoreTables(s.IgnoreTables),
      IgnoreBookmarks(s.IgnoreBookmarks),
      IgnoreNotes(s.IgnoreNotes),
      IgnoreSequences(s.IgnoreSequences),
      UseHypertextStyles(s.UseHypertextStyles),
      SkipHiddenText(s.SkipHiddenText),
      AutoHideTableGridLines(s.AutoHideTableGridLines),
      LineBreaksAsParagraphs(s.LineBreaksAsParagraphs),
      ReadDocParameters(s.ReadDocParameters),
      UseSingleCellPadding(s.UseSingleCellPadding),
      ExtractMetafileBitmaps(s.ExtractMetafileBitmaps),
      ConvertHighlight(s.ConvertHighlight),
      StoreImagesFileNames(s.StoreImagesFileNames),
      BasePathLinks(s.BasePathLinks),
      LinkedPicturesAnywhere(s.LinkedPicturesAnywhere),
      OnProgress(s.OnProgress),
      textStyleNo_(s.textStyleNo_),
      paraStyleNo_(s.paraStyleNo_) {}

// Fields not listed here keep the target's value, and so do its two indexes. Keeping the style
// index does no harm, as it checks itself against the sheet at each search.
TDVRTFReaderProperties& TDVRTFReaderProperties::operator=(const TDVRTFReaderProperties& s) {
  if (this == &s) return *this;
  UnicodeMode = s.UnicodeMode;
  TextStyleMode = s.TextStyleMode;
  ParaStyleMode = s.ParaStyleMode;
  IgnorePictures = s.IgnorePictures;
  IgnoreNotes = s.IgnoreNotes;
  IgnoreSequences = s.IgnoreSequences;
  IgnoreTables = s.IgnoreTables;
  SkipHiddenText = s.SkipHiddenText;
  textStyleNo_ = s.textStyleNo_;
  paraStyleNo_ = s.paraStyleNo_;
  UseHypertextStyles = s.UseHypertextStyles;
  LineBreaksAsParagraphs = s.LineBreaksAsParagraphs;
  ExtractMetafileBitmaps = s.ExtractMetafileBitmaps;
  ConvertHighlight = s.ConvertHighlight;
  return *this;
}

// The check comes before the store, so the old number survives the exception. There is no upper
// bound here, because the settings do not know the style sheet.
void TDVRTFReaderProperties::SetTextStyleNo(int value) {
  if (value < 0) throw EDocViewError("Value must not be negative");
  textStyleNo_ = value;
}

void TDVRTFReaderProperties::SetParaStyleNo(int value) {
  if (value < 0) throw EDocViewError("Value must not be negative");
  paraStyleNo_ = value;
}

// Creates the index on the first call and returns that same object from then on. The member is
// mutable so that a load holding only a const reference to the settings can still fill it.
TDVRTFStyleIndex& TDVRTFReaderProperties::StyleIndex() const {
  if (!styleIndex_) styleIndex_ = std::make_unique<TDVRTFStyleIndex>();
  return *styleIndex_;
}

TDVRTFListIndexes& TDVRTFReaderProperties::ListIndexes() const {
  if (!listIndexes_) listIndexes_ = std::make_unique<TDVRTFListIndexes>();
  return *listIndexes_;
}

// Only the two style modes differ from the defaults in the header.
TDVRTFReaderProperties MainWindowRTFReadProperties() {
  TDVRTFReaderProperties p;
  p.TextStyleMode = TDVReaderStyleMode::dvrsAddIfNeeded;
  p.ParaStyleMode = TDVReaderStyleMode::dvrsAddIfNeeded;
  return p;
}

// Nothing is merged here: with joinRuns set, the caller must run MergeLoadedItems itself. The
// builder is constructed inside the try, so a failure during its setup also comes back as
// rtf_rr_Exception.
TDVRTFReadResult ReadRTFFile(const std::string& fileName, TCustomDVData& target, TDocView& component,
                             const TDVRTFReaderProperties& settings, const std::string& basePath, bool joinRuns) {
  try {
    TDVRTFBuilder builder(target, component, settings, basePath, settings.StyleIndex(), joinRuns);
    return builder.Read(fileName);
  } catch (...) {
    return rtf_rr_Exception;
  }
}

namespace {

// Reads with read (a builder's Read) into document and merges the new items.
template <typename ReadWith>
TDVRTFReadResult LoadAndMerge(TCustomDVData& document, const std::string& basePath, ReadWith read) {
  // Both checks come before the document is touched, so rtf_rr_InternalState means nothing was
  // inserted.
  TDocView* component = DocViewOf(document);
  if (!component || !component->RTFReadProperties) return rtf_rr_InternalState;
  // With 5 items already present this is 4, so the first new item, 5, may merge into item 4. With
  // an empty document it is -1, which MergeLoadedItems takes as "all items".
  const int first = document.ItemCount() - 1;  // the item before the first new one
  TDVRTFReadResult result = rtf_rr_Exception;
  try {
    const TDVRTFReaderProperties& settings = *component->RTFReadProperties;
    TDVRTFBuilder builder(document, *component, settings, basePath, settings.StyleIndex(), true);
    result = read(builder);
  } catch (...) {
    // The exception is turned into a result instead of leaving the function, so the items inserted
    // before it are still merged below.
    result = rtf_rr_Exception;
  }
  // Runs after failed reads too. An exception in this step replaces the read's own result, even
  // rtf_rr_Ok.
  try {
    MergeLoadedItems(document, first, document.ItemCount() - 1);
    document.Sequences().Items();  // label texts set, whatever changed place during the load
  } catch (...) {
    return rtf_rr_Exception;
  }
  return result;
}

}  // namespace

TDVRTFReadResult LoadRTF(TCustomDVData& document, const std::string& fileName) {
  // The base path lives in the load only, so it is gone afterwards on every path.
  return LoadAndMerge(document, DirectoryOf(fileName),
                      [&fileName](TDVRTFBuilder& builder) { return builder.Read(fileName); });
}

TDVRTFReadResult LoadRTF(TCustomDVData& document, std::istream& stream, const std::string& basePath) {
  return LoadAndMerge(document, basePath, [&stream](TDVRTFBuilder& builder) { return builder.Read(stream); });
}

// Every result other than rtf_rr_Ok becomes false, including a missing settings object; call the
// document overload to tell them apart.
bool LoadRTF(TDocView& docView, const std::string& fileName) {
  return LoadRTF(docView.Data(), fileName) == rtf_rr_Ok;
}

}  // namespace pennaro
