#pragma once
// A set over a small enumeration (at most 64 members), stored as a bit mask: the document's
// font styles, option sets and property masks.
#include <cstdint>
#include <initializer_list>

namespace pennaro {

template <typename E>
class EnumSet {
 public:
  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> members) {
    for (E m : members) bits_ |= Bit(m);
  }
  static constexpr EnumSet FromBits(std::uint64_t bits) {
    EnumSet s;
    s.bits_ = bits;
    return s;
  }
  // Every member from the first up to and including last.
  static constexpr EnumSet AllUpTo(E last) {
    return FromBits(static_cast<int>(last) >= 63 ? ~std::uint64_t(0) : (Bit(last) << 1) - 1);
  }

  constexpr bool Contains(E m) const { return (bits_ & Bit(m)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint64_t Bits() const { return bits_; }
  constexpr EnumSet& Include(E m) { bits_ |= Bit(m); return *this; }
  constexpr EnumSet& Exclude(E m) { bits_ &= ~Bit(m); return *this; }
  constexpr EnumSet& Set(E m, bool on) { return on ? Include(m) : Exclude(m); }

  constexpr EnumSet operator|(EnumSet o) const { return FromBits(bits_ | o.bits_); }
  constexpr EnumSet operator&(EnumSet o) const { return FromBits(bits_ & o.bits_); }
  constexpr EnumSet operator-(EnumSet o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr bool operator==(const EnumSet&) const = default;

 private:
  static constexpr std::uint64_t Bit(E m) { return std::uint64_t(1) << static_cast<int>(m); }
  std::uint64_t bits_ = 0;
};

}  // namespace pennaro
