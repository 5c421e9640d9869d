#pragma once
// Numbering records of the list table and the list override table.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "readers/rtf/DVRTFState.h"

namespace pennaro {

// One level of a list-table list.
struct TDVRTFListLevel97 : TDVRTFCustomMarkerProperties {
  bool OldStyle = false;
  bool Legal = false;
  bool NoRestart = false;
  std::string LevelText;
  std::string LevelNumbers;
  std::u16string LevelTextW;  // empty until a \uN occurs in the level text
  std::uint8_t Follow = 0;
  std::int32_t LevelLeftIndent = 0;
  std::int32_t LevelFirstIndent = 0;
  std::int32_t LevelTabPos = rtf_NoTabPos;
  bool SizeGiven = false;
  bool IndentsApplied = false;  // for the document builder's use

  // Cuts LevelText (and LevelTextW when not empty) to its length prefix: the first k + 1
  // characters, k being the code of the first character.
  void CutToLengthPrefix();
};

struct TDVRTFList97 {
  std::vector<std::unique_ptr<TDVRTFListLevel97>> Levels;
  std::int32_t ListId = 0;
  std::int32_t TemplateId = 0;  // read by no keyword
  bool Simple = false;
  std::string ListName;

  // The last level; throws std::out_of_range when there is none.
  TDVRTFListLevel97& LastLevel();
};

using TDVRTFListTable97 = std::vector<std::unique_ptr<TDVRTFList97>>;

struct TDVRTFListOverrideLevel97 {
  bool StartGiven = false;
  std::int32_t StartAt = 1;
};

struct TDVRTFListOverride97 {
  std::vector<std::unique_ptr<TDVRTFListOverrideLevel97>> Levels;
  std::int32_t ListNo = -1;  // index in the list table, -1 when no list has the id
  std::int32_t LsNumber = 0;
  std::int32_t OverrideCount = 0;
};

using TDVRTFListOverrideTable97 = std::vector<std::unique_ptr<TDVRTFListOverride97>>;

// The last entry of an owning list; throws std::out_of_range when the list is empty.
template <class T>
T& LastOf(std::vector<std::unique_ptr<T>>& list) {
  if (list.empty()) throw std::out_of_range("List index out of bounds");
  return *list.back();
}

}  // namespace pennaro
