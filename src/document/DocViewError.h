#pragma once
// The document model's exception for programming errors (a bad item index and the like).
#include <stdexcept>
#include <string>

namespace pennaro {

class EDocViewError : public std::runtime_error {
 public:
  explicit EDocViewError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace pennaro
