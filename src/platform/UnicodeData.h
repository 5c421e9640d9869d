#pragma once
// Unicode tables the code-page module needs for composite handling (internal to src/platform).
#include <cstddef>
#include <cstdint>

namespace pennaro::unicode_data {

struct Composition {
  char16_t base;
  char16_t mark;
  char16_t composite;
};
struct MarkRange {
  char16_t first;
  char16_t last;
};

extern const Composition kCompositions[];
extern const std::size_t kCompositionCount;
extern const MarkRange kNonspacingMarks[];
extern const std::size_t kNonspacingMarkCount;

}  // namespace pennaro::unicode_data
