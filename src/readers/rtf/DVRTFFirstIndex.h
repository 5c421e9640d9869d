#pragma once
// Finds the first entry of a growing table by a number (list id, override number, style number)
// without a walk over the table: the keywords set the number of the last entry only, so every
// entry before the last is indexed once, and the last one is looked at directly.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace pennaro {

class TDVRTFFirstIndex {
 public:
  // Forget everything (the table was emptied).
  void Clear() {
    first_.clear();
    indexed_ = 0;
  }
  // Index of the first of the count entries whose key (keyAt(i)) is key, else -1.
  template <class KeyAt>
  std::int32_t Find(std::int32_t key, std::size_t count, KeyAt keyAt) {
    if (count < indexed_) Clear();  // the table shrank without a Clear
    for (; indexed_ + 1 < count; ++indexed_) first_.emplace(keyAt(indexed_), static_cast<std::int32_t>(indexed_));
    const auto it = first_.find(key);
    if (it != first_.end()) return it->second;
    if (count > 0 && keyAt(count - 1) == key) return static_cast<std::int32_t>(count - 1);
    return -1;
  }

 private:
  std::unordered_map<std::int32_t, std::int32_t> first_;
  std::size_t indexed_ = 0;  // entries [0, indexed_) are in first_
};

}  // namespace pennaro
