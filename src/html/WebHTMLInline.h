#pragma once
// Character formatting of web HTML: the elements a text style asks for (strong, em, u, s, a span
// with colours or fonts, sub/sup) and the stack of elements open in a paragraph, changed from run
// to run so that elements nest and never overlap.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/WebHTMLWriter.h"

namespace pennaro {

class TDVStyle;
class THTMLOutput;

struct TWebTag {
  std::string Open;   // "<strong>", "<span style=\"color:#c00000\">"
  std::string_view Close;  // "</strong>"
  bool operator==(const TWebTag& other) const { return Open == other.Open; }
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

  // Makes the open elements those of link (an "<a ...>" start tag, empty for none) around tags:
  // closes what differs from the inside out, then opens what is missing.
  void Set(std::string_view link, const TWebTags& tags);
  // Closes every open element (at the end of a paragraph, before a note mark).
  void CloseAll();
  // Closes the formatting only, keeping an open link.
  void CloseFormatting();
  bool InLink() const { return !link_.empty(); }

 private:
  THTMLOutput& out_;
  std::string link_;
  std::vector<const TWebTag*> open_;  // into the tag cache, which outlives the stack
};

}  // namespace pennaro
