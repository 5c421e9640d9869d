#pragma once
// Character formatting of web HTML: the elements a text style asks for (strong, em, u, s, a span
// with colours or fonts, sub/sup) and the elements open in a paragraph. Each run of one text style
// has elements of its own (as the document's runs have their styles), nested in a fixed order, so
// that elements never overlap; runs of one link share its a element.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/WebHTMLWriter.h"

namespace pennaro {

class TDVStyle;
class THTMLOutput;

struct TWebTag {
  std::string Open;        // "<strong>", "<span style=\"color:#c00000\">"
  std::string_view Close;  // "</strong>"
};
using TWebTags = std::vector<TWebTag>;

// The elements of one text style, outermost first, outside and inside a link (where the site's
// link style stands for colour and underline).
struct TWebStyleTags {
  TWebTags Plain;
  TWebTags InLink;
};

// Per save: the tags of each text style, made on first use.
class TWebStyleTagCache {
 public:
  TWebStyleTagCache(const TDVStyle& style, TWebFormatting formatting) : style_(style), formatting_(formatting) {}
  const TWebStyleTags& Of(int textStyleNo);

 private:
  TWebStyleTags Make(int textStyleNo) const;

  const TDVStyle& style_;
  TWebFormatting formatting_;
  std::vector<std::unique_ptr<TWebStyleTags>> tags_;
  TWebStyleTags substitute_;
};

// The inline elements open in the paragraph being written.
class TWebInlineStack {
 public:
  explicit TWebInlineStack(THTMLOutput& out) : out_(out) {}

  // Makes the open elements those of link (an "<a ...>" start tag, empty for none) around tags (of
  // the tag cache, which outlives the stack): nothing changes while both stay; otherwise the
  // formatting closes (and the link, when it changes) and the new ones open.
  void Set(std::string_view link, const TWebTags& tags);
  // Closes every open element (at the end of a paragraph, before a note mark).
  void CloseAll();
  // Closes the formatting only, keeping an open link.
  void CloseFormatting();
  bool InLink() const { return !link_.empty(); }

 private:
  THTMLOutput& out_;
  std::string link_;
  const TWebTags* open_ = nullptr;  // none open
};

}  // namespace pennaro
