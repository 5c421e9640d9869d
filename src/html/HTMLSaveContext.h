#pragma once
// The state of one HTML save, shared by the document writer and the item writers: the output,
// the picture location settings, the image counter of the whole save and the state of the body
// being written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/EnumSet.h"
#include "platform/CodePages.h"
#include "platform/Colors.h"

namespace pennaro {

class TDVStyle;
class TDVMarkerItemInfo;
class THTMLOutput;
class THTMLPictureNumbering;
class THTMLBookmarkAnchors;
class THTMLLinkHrefs;
class THTMLStyleCache;

// Where the pictures of a save go, beyond Path and ImagesPrefix.
struct THTMLPictureTarget {
  // When not empty, every src is this URL + "/" + the picture's file name (one trailing "/" of
  // the URL dropped), for pictures copied to a web site; ImagesPrefix then only says where the
  // files are written.
  std::string URL;
  // Highest picture number per folder over the saves of one run, so that a long run into one
  // folder does not probe every taken name again; none: every save probes from 1.
  THTMLPictureNumbering* Numbering = nullptr;
  std::vector<std::string>* WrittenFiles = nullptr;  // when set, every picture file written is added
};

enum class TDVSaveOption : std::uint8_t {
  // Every 8-bit string taken from the document is converted from its code page to UTF-8.
  dvsoUTF8,
  // Only what the body element holds (base font line, items, note sections, trailing
  // checkpoint): no html, head, title or body tags, for pasting into a page of its own.
  dvsoBodyFragment
};
using TDVSaveOptions = EnumSet<TDVSaveOption>;

class THTMLSaveContext {
 public:
  // A new save: what the style cache kept is checked again against the styles.
  THTMLSaveContext(THTMLOutput& out, const TDVStyle& style, std::string path, std::string imagesPrefix,
                   TColor backgroundColor, int& imageCounter, TDVSaveOptions options,
                   THTMLPictureTarget pictures = {});

  // The context of a nested body (table cell, note text): the same output, style sheet, picture
  // settings, image counter and options; its own background colour and a fresh body state.
  THTMLSaveContext ForNestedBody(TColor backgroundColor) const;

  THTMLOutput& Out;
  const TDVStyle& Style;
  THTMLStyleCache& Cache;  // what is worked out once per style, kept with the style sheet
  const std::string Path;          // directory of the HTML file, with its trailing separator
  const std::string ImagesPrefix;  // prefix of picture file names
  const THTMLPictureTarget Pictures;
  const TColor BackgroundColor;
  int& ImageCounter;  // shared by every body of one save; advanced by picture writers
  const TDVSaveOptions Options;
  // Anchor numbers of the main body's bookmarks, for links to them from any body.
  const THTMLBookmarkAnchors* BookmarkAnchors = nullptr;
  // The hrefs of link tags worked out so far, shared by every body of the save.
  THTMLLinkHrefs* LinkHrefs = nullptr;

  // State of the body being written.
  int CheckpointCounter = 0;
  bool ParagraphOpen = false;
  const TDVMarkerItemInfo* OpenListItem = nullptr;

  bool UTF8() const { return Options.Contains(TDVSaveOption::dvsoUTF8); }

  // 8-bit text from the document as it goes into the file: as it is, or with the UTF-8 option
  // converted from its code page cp (scratch holds the converted text).
  std::string_view DocumentText(std::string_view text, CodePage cp, std::string& scratch);

 private:
  struct Nested {};
  THTMLSaveContext(Nested, const THTMLSaveContext& enclosing, TColor backgroundColor);
};

}  // namespace pennaro
