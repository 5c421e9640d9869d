#pragma once
// The ZIP package of a .docx: its part names checked once when it opens, and parts read whole or
// in pieces within one inflation budget for the whole load, so a small file cannot unpack into
// gigabytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct zip;

namespace pennaro {

class TDocxArchive {
 public:
  // Inflated bytes a load may read: this many per byte of the file, plus kInflateBase, and
  // never more than kInflateCap.
  static constexpr std::uint64_t kInflatePerByte = 20;
  static constexpr std::uint64_t kInflateBase = 4u << 20;
  static constexpr std::uint64_t kInflateCap = 1u << 30;

  TDocxArchive() = default;
  ~TDocxArchive();
  TDocxArchive(const TDocxArchive&) = delete;
  TDocxArchive& operator=(const TDocxArchive&) = delete;

  // Opens fileName; false with Error() set for a file that is not a sound ZIP archive or holds
  // two parts of one name.
  bool Open(const std::string& fileName);

  // Whether the package has the part (names as in the archive, without a leading "/"; part names
  // match in any ASCII letter case).
  bool Has(std::string_view partName) const;
  // Reads the whole part into data; false with Error() set when it is missing, damaged or
  // would pass the budget (data then holds what was read). At most maxBytes are taken.
  bool Read(std::string_view partName, std::string& data, std::uint64_t maxBytes = UINT64_MAX);
  // Hands the part to take piece by piece; false as Read. take returns false to stop early.
  bool Stream(std::string_view partName, const std::function<bool(const char*, std::size_t)>& take);

  const std::string& Error() const { return error_; }
  // The budget was spent: the file inflates far past its size.
  bool OverBudget() const { return overBudget_; }
  std::uint64_t FileSize() const { return fileSize_; }

 private:
  std::int64_t IndexOf(std::string_view partName) const;

  zip* archive_ = nullptr;
  std::unordered_map<std::string, std::uint64_t> index_;  // lower-cased part name -> entry
  std::uint64_t fileSize_ = 0;
  std::uint64_t budget_ = 0;
  bool overBudget_ = false;
  std::string error_;
};

// The part a relationship of sourcePart names: target resolved against the source's folder
// (a leading "/" from the package root). Empty when it would leave the package.
std::string ResolvePartName(std::string_view sourcePart, std::string_view target);

}  // namespace pennaro
