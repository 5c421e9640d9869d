#pragma once
// The text styles of one load by the reader's own run values: a run formatted like an earlier
// one of the same load gets that run's style without building and matching a style. Within a
// load the answer cannot change: styles are only appended, so the lowest matching index stays
// the lowest.
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "readers/rtf/DVRTFState.h"

namespace pennaro {

// Every reader value TextStyleForRun reads (with the font by its index in the table), as plain
// bytes without padding.
struct TDVRTFRunKey {
  std::int32_t Values[11];
  bool operator==(const TDVRTFRunKey& o) const { return std::memcmp(Values, o.Values, sizeof Values) == 0; }
};

// Each value times its own odd constant, summed: the products do not wait for each other.
struct TDVRTFRunKeyHash {
  std::size_t operator()(const TDVRTFRunKey& key) const {
    static constexpr std::uint64_t kFactors[11] = {
        0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0xD6E8FEB86659FD93ull,
        0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull, 0x94D049BB133111EBull, 0xBF58476D1CE4E5B9ull,
        0x2545F4914F6CDD1Dull, 0x9FB21C651E98DF25ull, 0xD1B54A32D192ED03ull};
    std::uint64_t h = 0;
    for (int i = 0; i < 11; ++i) h += static_cast<std::uint32_t>(key.Values[i]) * kFactors[i];
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

class TDVRTFRunStyleCache {
 public:
  static TDVRTFRunKey KeyOf(const TDVRTFCharProperties& cp, std::size_t fontCount, bool unicode, bool isProtected,
                            bool jump) {
    TDVRTFRunKey key;
    key.Values[0] = cp.FontNo;
    key.Values[1] = cp.Size;
    key.Values[2] = static_cast<std::int32_t>(cp.Color);
    key.Values[3] = static_cast<std::int32_t>(cp.BackColor);
    key.Values[4] = static_cast<std::int32_t>(cp.UnderlineColor);
    key.Values[5] = cp.CharScale;
    key.Values[6] = cp.Spacing;
    key.Values[7] = cp.VShift;
    key.Values[8] = cp.StyleFlags | cp.CapsFlags << 8 | cp.SubSuper << 16 | cp.UnderlineKind << 24;
    key.Values[9] = (unicode ? 1 : 0) | (isProtected ? 2 : 0) | (jump ? 4 : 0);
    key.Values[10] = static_cast<std::int32_t>(fontCount);
    return key;
  }

  // The style found for key earlier in this load, -1 when none.
  int Find(const TDVRTFRunKey& key) {
    // Most runs are formatted as the run before them: that answer needs no hash.
    if (last_.styleNo >= 0 && last_.key == key) return last_.styleNo;
    const std::size_t hash = TDVRTFRunKeyHash()(key);
    Recent& recent = recent_[hash % kRecent];
    if (recent.styleNo < 0 || !(recent.key == key)) {
      const auto found = styles_.find(key);
      if (found == styles_.end()) return -1;
      recent = {key, found->second};
    }
    last_ = recent;
    return recent.styleNo;
  }
  // The style found earlier for the reader's values of this generation (with the same font count
  // and flags), -1 when none: the common case, without building and comparing a key.
  int FindByGeneration(std::uint64_t generation, std::size_t fontCount, int flags) const {
    const ByGeneration& slot = byGeneration_[generation % kByGeneration];
    if (slot.styleNo >= 0 && slot.generation == generation && slot.fontCount == fontCount && slot.flags == flags)
      return slot.styleNo;
    return -1;
  }
  void AddByGeneration(std::uint64_t generation, std::size_t fontCount, int flags, int styleNo) {
    byGeneration_[generation % kByGeneration] = {generation, fontCount, flags, styleNo};
  }

  void Add(const TDVRTFRunKey& key, int styleNo) {
    styles_.emplace(key, styleNo);
    recent_[TDVRTFRunKeyHash()(key) % kRecent] = {key, styleNo};
    last_ = {key, styleNo};
  }

 private:
  // The few formats a text alternates between answer without the map.
  static constexpr std::size_t kRecent = 32;
  struct Recent {
    TDVRTFRunKey key{};
    int styleNo = -1;
  };

  // Generations: the formats of a text's groups come back with their generations when a group
  // closes, so a few slots keep them.
  static constexpr std::size_t kByGeneration = 64;
  struct ByGeneration {
    std::uint64_t generation = 0;
    std::size_t fontCount = 0;
    int flags = 0;
    int styleNo = -1;
  };

  std::unordered_map<TDVRTFRunKey, int, TDVRTFRunKeyHash> styles_;
  ByGeneration byGeneration_[kByGeneration];
  Recent recent_[kRecent];
  Recent last_;
};

}  // namespace pennaro
