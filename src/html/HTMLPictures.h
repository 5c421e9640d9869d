#pragma once
// Pictures in HTML: the img element of a picture item and the picture file behind it, written as
// JPEG beside the HTML file (or where ImagesPrefix points) under the next free number.
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Colors.h"

namespace pennaro {

class TCustomDVData;
class TGraphic;
class THTMLSaveContext;

// The highest picture number taken per folder (the base of the file names) over the saves of one
// run, and how many files they wrote. A folder's numbers start past the highest number a file
// there already has (N.jpg, or N with any other extension): a gap left by a deleted picture is
// never filled, so an old article never shows a new picture under its old name.
class THTMLPictureNumbering {
 public:
  // The highest number taken in base, read from the folder the first time base is seen.
  int Last(const std::string& base);
  void Taken(const std::string& base, int number);
  int FilesWritten() const { return filesWritten_; }
  // Why the last picture that failed could not be written, with the file's name and the
  // system's reason; a save that fails for a picture leaves it here. Empty when none failed.
  const std::string& Problem() const { return problem_; }
  void SetProblem(std::string problem) { problem_ = std::move(problem); }

 private:
  std::map<std::string, int> last_;
  int filesWritten_ = 0;
  std::string problem_;
};

// dvikPicture and dvikHotPicture: `<img` + alignment + attributes + `src="..."` + `>`, after the
// picture file is written; nothing for a picture without pixels.
void SavePictureItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                           std::string_view text, bool useCss);

// Writes the picture as the next numbered ".jpg" file and returns the location for src
// attributes (empty, and no file, for a picture without pixels). JPEG images are copied byte for
// byte; bitmaps are encoded; PNG images are blended over the background colour and encoded;
// metafiles are drawn over a rectangle of their size in the background colour (white for
// clNone), which is all an icon, or a metafile that draws nothing, becomes. Throws when the file cannot be created or written or the picture not encoded.
std::string SavePictureFile(THTMLSaveContext& context, const TGraphic& picture, TColor backgroundColor);

}  // namespace pennaro
