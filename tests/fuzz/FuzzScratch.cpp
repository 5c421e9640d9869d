/*
 * Keeps one temporary folder for the whole process, created by the first Instance() call; Write
 * fills it and Empty clears it for reuse.
 */
#include "FuzzScratch.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace pennaro::fuzz {

ScratchFolder& ScratchFolder::Instance() {
  static ScratchFolder folder;
  return folder;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pennaro-fuzz-XXXXXX").string();
  // mkdtemp replaces the trailing X's in place, so the pattern must be writable and the slash can
  // only follow afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern + "/";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // With an error_code a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchFolder::Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
  const std::string fileName = path_ + name;
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();  // the harness itself is broken: say so loudly
  return fileName;
}

void ScratchFolder::Empty() const {
  std::error_code ec;
  // Only the entries go; the folder stays, so path_ still serves the next Write.
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace pennaro::fuzz
