#pragma once
// An item's hint: a string that almost every item leaves empty, so it takes one pointer in the
// item and its text lives out of line only when there is one.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace pennaro {

class TDVItemHint {
 public:
  TDVItemHint() = default;
  TDVItemHint(const TDVItemHint& other) { *this = other.str(); }
  TDVItemHint(TDVItemHint&&) noexcept = default;
  TDVItemHint& operator=(const TDVItemHint& other) {
    if (this != &other) *this = other.str();
    return *this;
  }
  TDVItemHint& operator=(TDVItemHint&&) noexcept = default;
  TDVItemHint& operator=(std::string_view text) {
    if (text.empty())
      text_.reset();
    else if (text_)
      text_->assign(text);
    else
      text_ = std::make_unique<std::string>(text);
    return *this;
  }
  TDVItemHint& operator=(const std::string& text) { return *this = std::string_view(text); }
  TDVItemHint& operator=(const char* text) { return *this = std::string_view(text); }

  const std::string& str() const { return text_ ? *text_ : Empty(); }
  operator const std::string&() const { return str(); }  // NOLINT: reads as the string it holds
  operator std::string_view() const { return str(); }     // NOLINT: the same
  bool empty() const { return !text_; }
  std::size_t size() const { return text_ ? text_->size() : 0; }

  friend bool operator==(const TDVItemHint& a, const TDVItemHint& b) { return a.str() == b.str(); }
  friend bool operator==(const TDVItemHint& a, std::string_view b) { return std::string_view(a.str()) == b; }
  friend bool operator==(const TDVItemHint& a, const char* b) { return std::string_view(a.str()) == b; }
  friend std::string operator+(const TDVItemHint& a, std::string_view b) { return std::string(a.str()).append(b); }
  friend std::ostream& operator<<(std::ostream& out, const TDVItemHint& hint);

 private:
  static const std::string& Empty();
  std::unique_ptr<std::string> text_;  // never an empty string
};

}  // namespace pennaro
