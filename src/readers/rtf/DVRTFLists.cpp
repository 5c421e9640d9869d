/*
 * Trims a level's text to its length prefix and reaches a list's newest level.
 */
#include "readers/rtf/DVRTFLists.h"

#include <stdexcept>

namespace pennaro {

void TDVRTFListLevel97::CutToLengthPrefix() {
  if (!LevelText.empty()) {
    // The unsigned cast keeps a prefix above 127 from turning negative; a prefix of 2 keeps 3
    // bytes.
    const std::size_t n = static_cast<unsigned char>(LevelText[0]) + std::size_t{1};
    if (LevelText.size() > n) LevelText.resize(n);
  }
  if (!LevelTextW.empty()) {
    const std::size_t n = static_cast<std::size_t>(LevelTextW[0]) + 1;
    if (LevelTextW.size() > n) LevelTextW.resize(n);
  }
}

TDVRTFListLevel97& TDVRTFList97::LastLevel() { return LastOf(Levels); }

}  // namespace pennaro
