#pragma once
// Pieces of the byte keys the style indexes hash: equal keys for exactly the styles a match
// treats as equal.
#include <cstring>
#include <string>

namespace pennaro {

// Appends the bytes of a plain value.
template <typename T>
void Put(std::string& key, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  key.append(bytes, sizeof(T));
}

// Appends a font name as the matches compare it: ASCII letters in lower case.
inline void AppendLowerName(std::string& key, const std::string& name) {
  for (char c : name) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
}

}  // namespace pennaro
