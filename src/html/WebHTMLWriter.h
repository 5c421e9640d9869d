#pragma once
// The web HTML writer: a document as clean HTML5 that takes the site's own look (p, h1-h6,
// strong/em/u/s/sub/sup nested properly, real lists and tables, notes in a section of their own),
// always UTF-8. It reads the same items and styles as the classic writer (HTMLWriter.h), whose
// output it leaves alone, and shares its escaping, link rules and picture files.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "html/HTMLSaveContext.h"

namespace pennaro {

class TDocView;

// Which fonts, sizes and colours reach the HTML.
enum class TWebFormatting : std::uint8_t {
  Structure,  // none: the site's style sheet decides
  Colours,    // text and highlight colours other than the default text colour (colour can carry meaning)
  All         // also font family and size, as inline style
};

// Where the intro text ends and the full text begins.
enum class TWebReadMore : std::uint8_t { None, FirstPageBreak, Paragraphs };

struct TWebHTMLOptions {
  // A heading of level N is written as h(N + offset), at most h6: with 1, a document's heading 1
  // is an h2, under the article title that the site shows as the page's heading.
  int HeadingOffset = 1;
  TWebFormatting Formatting = TWebFormatting::Colours;
  bool PageBreaks = true;  // Joomla's page-break marker; false: nothing
  TWebReadMore ReadMore = TWebReadMore::None;
  int ReadMoreParagraphs = 0;  // with TWebReadMore::Paragraphs
  // Goes into the ids of notes and bookmarks (made safe by WebIdPrefix), so that several
  // articles on one page do not clash; empty: none.
  std::string IdPrefix;
  // Only the body's content: no doctype, head or body tags (for the database).
  bool Fragment = false;
};

// Written where the intro text ends (as Joomla's editor marks it); SplitReadMore takes it out.
inline constexpr std::string_view kReadMoreMarker = "<hr id=\"system-readmore\">\n";

// Creates or truncates fileName and writes the document as web HTML, titled title (UTF-8, escaped
// here); pictures go beside it (or where imagesPrefix and pictures say). False when the file cannot be written or a picture fails.
bool SaveWebHTML(const TDocView& docView, const std::string& fileName, const std::string& title,
                 const std::string& imagesPrefix, const TWebHTMLOptions& options,
                 const THTMLPictureTarget& pictures = {});

// The same on an open stream; path is the directory for pictures, with its trailing separator.
bool SaveWebHTMLToStream(const TDocView& docView, std::ostream& stream, const std::string& path,
                         const std::string& title, const std::string& imagesPrefix, const TWebHTMLOptions& options,
                         const THTMLPictureTarget& pictures = {});

// The intro text and the full text of web HTML: split at the first read-more marker, which goes;
// all of it is intro text without one.
std::pair<std::string_view, std::string_view> SplitReadMore(std::string_view html);

// An id prefix made from a name (an alias, a file name): lower-case ASCII letters and digits,
// other runs of characters as one "-"; "a" when nothing is left.
std::string WebIdPrefix(std::string_view name);

}  // namespace pennaro
