#pragma once
// The HTML document writer: a document as one presentational HTML file (head, body with colour
// and margins, one div per paragraph, font tags relative to text style 0), every line ended by
// CR LF. Loaders and this writer never let an exception out.
#include <ostream>
#include <string>

#include "html/HTMLSaveContext.h"
#include "platform/Colors.h"

namespace pennaro {

class TCustomDVData;
class TDocView;

// Creates or truncates fileName and writes the document into it; pictures go beside it.
// False when the file cannot be created or written or an item writer failed; the file then
// keeps what was written so far.
bool SaveHTML(const TDocView& docView, const std::string& fileName, const std::string& title,
              const std::string& imagesPrefix, TDVSaveOptions options = {},
              const THTMLPictureTarget& pictures = {});

// The same on an open stream; path is the directory for pictures, with its trailing separator.
bool SaveHTMLToStream(const TDocView& docView, std::ostream& stream, const std::string& path,
                      const std::string& title, const std::string& imagesPrefix,
                      TDVSaveOptions options = {}, const THTMLPictureTarget& pictures = {});

// The body of a nested document (table cell, note text) inside a running save: base font line,
// items, closing lines, trailing checkpoint; no head, no end, no note sections. Shares the
// output, picture settings and image counter of enclosing; its own background colour, a fresh
// open paragraph, open list item and checkpoint counter. Throws on failure (the save fails).
void SaveHTMLBody(const TCustomDVData& document, const THTMLSaveContext& enclosing, TColor backgroundColor);

// The directory part of a file name with its trailing separator; empty without one.
std::string DirectoryOfFileName(const std::string& fileName);

}  // namespace pennaro
