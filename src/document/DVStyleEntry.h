#pragma once
// Fields every style sheet entry has: text styles, paragraph styles and list styles.
#include <string>

namespace pennaro {

// Style names take part in style equality only when this switch is on; it is off here.
inline constexpr bool kCompareStyleNames = false;

class TCustomDVInfo {
 public:
  virtual ~TCustomDVInfo() = default;

  int BaseStyleNo = -1;
  std::string StyleName;
  bool Standard = true;
  int StyleTemplateId = -1;

 protected:
  explicit TCustomDVInfo(std::string styleName) : StyleName(std::move(styleName)) {}
  TCustomDVInfo(const TCustomDVInfo&) = default;
  TCustomDVInfo& operator=(const TCustomDVInfo&) = default;
};

}  // namespace pennaro
