/*
 * Sets up the state one HTML save passes around and turns document text into the bytes the file
 * takes. The public constructor starts a save; ForNestedBody then derives the context of an inner
 * body, which refers to the same output, style cache and image counter but starts its body state
 * from the defaults.
 */
#include "html/HTMLSaveContext.h"

#include <utility>

#include "html/HTMLStyleCache.h"

namespace pennaro {

THTMLSaveContext::THTMLSaveContext(THTMLOutput& out, const TDVStyle& style, std::string path,
                                   std::string imagesPrefix, TColor backgroundColor, int& imageCounter,
                                   TDVSaveOptions options, THTMLPictureTarget pictures)
    : Out(out),
      Style(style),
      Cache(THTMLStyleCache::Of(style)),
      Path(std::move(path)),
      ImagesPrefix(std::move(imagesPrefix)),
      Pictures(std::move(pictures)),
      BackgroundColor(backgroundColor),
      ImageCounter(imageCounter),
      Options(options) {
  // Not repeated for nested bodies: a new save number in mid-save would have every text style
  // checked again.
  Cache.BeginSave();
}

// The anchor and href pointers are copied as they stand, so they must be set on the enclosing
// context before a nested one is made from it.
THTMLSaveContext::THTMLSaveContext(Nested, const THTMLSaveContext& enclosing, TColor backgroundColor)
    : Out(enclosing.Out),
      Style(enclosing.Style),
      Cache(enclosing.Cache),
      Path(enclosing.Path),
      ImagesPrefix(enclosing.ImagesPrefix),
      Pictures(enclosing.Pictures),
      BackgroundColor(backgroundColor),
      ImageCounter(enclosing.ImageCounter),
      Options(enclosing.Options),
      BookmarkAnchors(enclosing.BookmarkAnchors),
      LinkHrefs(enclosing.LinkHrefs) {}

THTMLSaveContext THTMLSaveContext::ForNestedBody(TColor backgroundColor) const {
  return THTMLSaveContext(Nested{}, *this, backgroundColor);
}

// The result views either text or scratch, so it holds only as long as both stay unchanged.
std::string_view THTMLSaveContext::DocumentText(std::string_view text, CodePage cp, std::string& scratch) {
  if (!UTF8() || text.empty()) return text;
  if (IsAscii(text) && Cache.CodePageFacts(cp).AsciiUnchanged) return text;
  scratch.clear();  // keeps its capacity: most items with a non-ASCII byte need no allocation
  AppendAnsiToUtf8(scratch, text, cp);
  return scratch;
}

}  // namespace pennaro
