#pragma once
// Merging the adjacent text items of a load that continue one paragraph in one style.
#include "document/CustomDVData.h"

namespace pennaro {

// Whether item b (at index b, after a) can be appended to item a: both text items, b continues
// the paragraph, and either text is empty, or style, Unicode form, hint and tag agree, b has no
// checkpoint and the style is not protected against it.
bool CanMergeTextItems(const TCustomDVData& document, int a, int b);

// Merges items first + 1 .. last into their predecessors where CanMergeTextItems holds, and does
// the same in every sub-document of those items (note texts, table cells), in one pass each.
// first may be -1 (all items, for a document that was empty).
void MergeLoadedItems(TCustomDVData& document, int first, int last);

}  // namespace pennaro
