#pragma once
// A batch of small RTF articles as an import run meets them (deterministic): each a few
// kilobytes with a heading, formatted paragraphs, a link, a tab and a footnote, in fonts,
// sizes and colours that vary from article to article, so that the shared style sheet grows
// through the batch.
#include <string>

namespace pennaro::bench {

// Article number index (0-based) of the batch.
std::string MakeBatchArticleRtf(int index);

}  // namespace pennaro::bench
