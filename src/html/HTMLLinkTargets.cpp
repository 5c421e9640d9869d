/*
 * Turns the target kept for a link tag into the text of an href, or into an empty string when
 * there is to be no link. LinkHref looks in the per-save cache first; on a miss HrefOf either maps
 * a "#name" target to a numbered checkpoint anchor or checks, converts and escapes any other
 * target. The bookmark map must be built from the main document before links are written, because
 * without it bookmark links come out empty.
 */
#include "html/HTMLLinkTargets.h"

#include "document/CustomDVData.h"
#include "document/DocView.h"
#include "html/HTMLSaveContext.h"
#include "html/HTMLText.h"
#include "platform/PercentEncoding.h"

namespace pennaro {

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

THTMLBookmarkAnchors::THTMLBookmarkAnchors(const TCustomDVData& main) {
  int number = 0;
  // The number goes up for every checkpoint, even when try_emplace keeps an earlier entry of the
  // same name. Checkpoints A, B, A, C give A 0, B 1 and C 3, in step with WriteCheckpointAnchor,
  // which also counts each anchor it writes.
  for (const TDVCPInfo* cp = main.FirstCheckpoint(); cp; cp = cp->Next) anchors_.try_emplace(cp->Name, number++);
  // The pending checkpoint takes the number after all listed ones.
  if (const TDVCPInfo* pending = main.PendingCheckpoint()) anchors_.try_emplace(pending->Name, number);
}

int THTMLBookmarkAnchors::AnchorOf(const std::string& name) const {
  const auto found = anchors_.find(name);
  return found == anchors_.end() ? -1 : found->second;
}

const std::string* THTMLLinkHrefs::Find(int tag) const {
  const auto found = hrefs_.find(tag);
  return found == hrefs_.end() ? nullptr : &found->second;
}

const std::string& THTMLLinkHrefs::Keep(int tag, std::string href) {
  return hrefs_.insert_or_assign(tag, std::move(href)).first->second;
}

bool IsSafeLinkTarget(std::string_view target) {
  if (target.size() > kMaxLinkTargetLength) return false;
  for (std::size_t i = 0; i < target.size(); ++i) {
    const auto c = static_cast<unsigned char>(target[i]);
    if (c == '\\' || IsControl(c)) return false;
    // An escape is judged by the byte it stands for, so "%0A" and "%5C" are refused like a raw
    // line feed and backslash.
    const int escaped = PercentEscapeAt(target, i);
    if (escaped >= 0 && (IsControl(static_cast<unsigned char>(escaped)) || escaped == '\\')) return false;
  }
  if (target.starts_with("//")) return false;
  std::size_t start = 0;
  while (start < target.size() && (target[start] == ' ' || IsControl(static_cast<unsigned char>(target[start]))))
    ++start;
  const std::string_view rest = target.substr(start);
  const std::size_t colon = rest.find(':');
  // A colon after a slash, question mark or hash is part of the path, query or fragment and names
  // no scheme: in "a/b:c" the slash at 1 comes before the colon at 3.
  if (colon == std::string_view::npos || rest.find_first_of("/?#") < colon) return true;  // relative
  std::string scheme(rest.substr(0, colon));
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp" || scheme == "tel";
}

namespace {

std::string HrefOf(THTMLSaveContext& context, const TDVHyperlinkTarget& kept) {
  const std::string& target = kept.Target;
  // Checked here as well because the bookmark branch returns before IsSafeLinkTarget is reached.
  if (target.size() > kMaxLinkTargetLength) return {};
  if (target.starts_with('#')) {
    const int anchor = context.BookmarkAnchors ? context.BookmarkAnchors->AnchorOf(target.substr(1)) : -1;
    return anchor < 0 ? std::string() : "#DocViewCheckpoint" + std::to_string(anchor);
  }
  if (!IsSafeLinkTarget(target)) return {};
  std::string scratch;
  const std::string_view text = context.DocumentText(target, kept.TargetCodePage, scratch);
  return EscapeHTMLAttribute(text);
}

}  // namespace

std::string LinkHref(THTMLSaveContext& context, const TCustomDVData& document, const TCustomDVItemInfo& item) {
  const TDVHyperlinkTarget* kept = HyperlinkTargetOf(document, item);
  if (!kept) return {};
  if (!context.LinkHrefs) return HrefOf(context, *kept);
  // An empty href is cached too: Find then returns a pointer to an empty string, not null, so a
  // refused target is not worked out again.
  if (const std::string* known = context.LinkHrefs->Find(item.Tag())) return *known;
  return context.LinkHrefs->Keep(item.Tag(), HrefOf(context, *kept));
}

}  // namespace pennaro
