#pragma once
// Hyperlink targets in the HTML: the href of a jump item from the target kept for its tag, only
// for safe targets, with links to bookmarks pointing at the anchors the writer gives checkpoints.
#include <string>
#include <string_view>
#include <unordered_map>

namespace pennaro {

class TCustomDVData;
class TCustomDVItemInfo;
class THTMLSaveContext;

// Checkpoint anchors are numbered per body (DocViewCheckpoint0, 1, ...), not named: for every
// bookmark name, the number of the main body's first checkpoint of that name.
class THTMLBookmarkAnchors {
 public:
  explicit THTMLBookmarkAnchors(const TCustomDVData& mainDocument);
  // -1 when the main body has no checkpoint of that name.
  int AnchorOf(const std::string& name) const;

 private:
  std::unordered_map<std::string, int> anchors_;
};

// The href of every link tag of one save, worked out once per tag: the items of one link (one
// per run of its text) all ask for it.
class THTMLLinkHrefs {
 public:
  const std::string* Find(int tag) const;
  const std::string& Keep(int tag, std::string href);

 private:
  std::unordered_map<int, std::string> hrefs_;
};

// Targets longer than this get no href: what browsers and servers take at most.
inline constexpr std::size_t kMaxLinkTargetLength = 2083;

// Whether a target may become an href: a relative reference, a "#fragment", or a target of the
// schemes http, https, mailto, ftp and tel (compared without case, after leading spaces and
// control characters). Refused: control characters (also as %XX), backslashes, and "//" at the
// start (a path to another host), and targets longer than kMaxLinkTargetLength.
bool IsSafeLinkTarget(std::string_view target);

// The href value of a jump item, attribute-escaped (and UTF-8 with the UTF-8 option); empty when
// the item's tag keeps no target, the target is refused, or a bookmark link finds no bookmark.
// With the context's LinkHrefs, worked out once per tag.
std::string LinkHref(THTMLSaveContext& context, const TCustomDVData& document, const TCustomDVItemInfo& item);

}  // namespace pennaro
