#pragma once
// Little-endian reads from one metafile record. Every read is checked: past the end of the record
// it gives 0 and marks the record short, so a player never reads outside the bytes it was given.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pennaro::metafile {

class RecordData {
 public:
  explicit RecordData(std::string_view bytes) : bytes_(bytes) {}

  std::size_t Size() const { return bytes_.size(); }
  std::string_view Bytes() const { return bytes_; }
  bool Short() const { return short_; }
  bool Has(std::size_t at, std::size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }

  std::uint32_t U8(std::size_t at) const { return Has(at, 1) ? static_cast<unsigned char>(bytes_[at]) : Miss(); }
  std::uint32_t U16(std::size_t at) const { return Has(at, 2) ? Raw(at, 2) : Miss(); }
  std::uint32_t U32(std::size_t at) const { return Has(at, 4) ? Raw(at, 4) : Miss(); }
  std::int32_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  float F32(std::size_t at) const {
    const std::uint32_t bits = U32(at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // count bytes from at; empty (and short) when they are not all there.
  std::string_view Slice(std::size_t at, std::size_t count) const {
    if (!Has(at, count)) {
      Miss();
      return {};
    }
    return bytes_.substr(at, count);
  }
  // The bytes from at to the end (empty when at is past it).
  std::string_view From(std::size_t at) const { return at <= bytes_.size() ? bytes_.substr(at) : std::string_view(); }

 private:
  std::uint32_t Raw(std::size_t at, int n) const {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes_[at + i]);
    return v;
  }
  std::uint32_t Miss() const {
    short_ = true;
    return 0;
  }

  std::string_view bytes_;
  mutable bool short_ = false;
};

}  // namespace pennaro::metafile
