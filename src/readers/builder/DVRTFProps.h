#pragma once
// The settings of the RTF document builder, which the document component holds as its
// RTFReadProperties, and the loads that use them: LoadRTF on the component and on a document,
// ReadRTFFile on a target document.
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>

#include "readers/rtf/DVRTFTypes.h"

namespace pennaro {

class TCustomDVData;
class TDocView;
class TDVRTFStyleIndex;
struct TDVRTFListIndexes;

// Whether Unicode text events are taken: dvruNoUnicode lets the reader hand over the 8-bit
// fallbacks, dvruMixed keeps runs the font's code page can hold as 8-bit text and the rest as
// Unicode, dvruOnlyUnicode makes every run Unicode.
enum class TDVReaderUnicode : std::uint8_t { dvruMixed, dvruNoUnicode, dvruOnlyUnicode };
enum class TDVReaderStyleMode : std::uint8_t { dvrsUseSpecified, dvrsUseClosest, dvrsAddIfNeeded };
// Same order as the reader's TDVRTFHighlightConvert.
enum class TDVRTFHighlight : std::uint8_t { rtfhlIgnore, rtfhlFixedColors, rtfhlColorTable };

// Progress of a load, as the RTF reader reports it.
using TDVProgressEvent = std::function<void(TDocView& Sender, TDVRTFProgressStage Stage, std::uint8_t PercentDone)>;

class TDVRTFReaderProperties {
 public:
  TDVRTFReaderProperties();
  ~TDVRTFReaderProperties();
  // Copies every setting; the style index is not shared.
  TDVRTFReaderProperties(const TDVRTFReaderProperties& source);
  // Copies the settings a builder's assignment copies (not the bookmark, border, table-grid,
  // cell-padding, document-parameter, file-name and base-path switches, nor OnProgress).
  TDVRTFReaderProperties& operator=(const TDVRTFReaderProperties& source);

  TDVReaderUnicode UnicodeMode = TDVReaderUnicode::dvruNoUnicode;
  TDVReaderStyleMode TextStyleMode = TDVReaderStyleMode::dvrsUseClosest;
  TDVReaderStyleMode ParaStyleMode = TDVReaderStyleMode::dvrsUseClosest;
  bool IgnorePictures = false;
  bool IgnoreTables = false;
  bool IgnoreBookmarks = false;
  bool IgnoreNotes = false;
  bool IgnoreSequences = false;
  bool UseHypertextStyles = false;
  bool SkipHiddenText = true;
  bool AutoHideTableGridLines = false;
  bool LineBreaksAsParagraphs = false;
  bool ReadDocParameters = false;
  bool UseSingleCellPadding = false;
  bool ExtractMetafileBitmaps = true;
  TDVRTFHighlight ConvertHighlight = TDVRTFHighlight::rtfhlColorTable;
  bool StoreImagesFileNames = false;
  bool BasePathLinks = true;
  // Linked pictures outside the article's folder tree are read too (the reader's setting).
  bool LinkedPicturesAnywhere = false;
  TDVProgressEvent OnProgress;

  int TextStyleNo() const { return textStyleNo_; }
  int ParaStyleNo() const { return paraStyleNo_; }
  // Throw EDocViewError "Value must not be negative" for a negative value.
  void SetTextStyleNo(int value);
  void SetParaStyleNo(int value);

  // The style-matching index, kept from load to load as the styles are.
  TDVRTFStyleIndex& StyleIndex() const;
  // The list style indexes, kept the same way.
  TDVRTFListIndexes& ListIndexes() const;

 private:
  mutable std::unique_ptr<TDVRTFStyleIndex> styleIndex_;
  mutable std::unique_ptr<TDVRTFListIndexes> listIndexes_;
  int textStyleNo_ = 0;
  int paraStyleNo_ = 0;
};

// The settings of this system's main window: add styles as needed for text and paragraphs.
TDVRTFReaderProperties MainWindowRTFReadProperties();

// Loads fileName into the component's document (appending); true when the read result is
// rtf_rr_Ok.
bool LoadRTF(TDocView& docView, const std::string& fileName);

// Loads fileName into document, a document of a component's tree, with that component's
// settings: the base path is the file's directory during the read; afterwards the new items
// (and the one before them) are merged. rtf_rr_InternalState without a component or settings.
TDVRTFReadResult LoadRTF(TCustomDVData& document, const std::string& fileName);
// The same for RTF from a stream, with basePath for relative links.
TDVRTFReadResult LoadRTF(TCustomDVData& document, std::istream& stream, const std::string& basePath);

// Reads fileName into target with settings; the base path is the directory relative links and
// linked pictures are resolved against (with its trailing separator, may be empty). Any
// exception ends the load with rtf_rr_Exception; items inserted before it stay.
// joinRuns: the caller runs MergeLoadedItems on the loaded items afterwards (as LoadRTF does).
TDVRTFReadResult ReadRTFFile(const std::string& fileName, TCustomDVData& target, TDocView& component,
                             const TDVRTFReaderProperties& settings, const std::string& basePath,
                             bool joinRuns = false);

}  // namespace pennaro
