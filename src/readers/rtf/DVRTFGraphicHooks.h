#pragma once
// The two fixed graphic hooks of the readers: a factory that makes an empty graphic of a kind, and the
// post-processing step applied to every graphic before a reader hands it out (it does nothing).
#include <memory>

#include "platform/Graphics.h"

namespace pennaro {

// An empty graphic of the kind, made with the class's own constructor and nothing else.
std::unique_ptr<TGraphic> MakeEmptyGraphic(TGraphicKind kind);

// Leaves the graphic unchanged.
void PostProcessGraphic(TGraphic& graphic);

}  // namespace pennaro
