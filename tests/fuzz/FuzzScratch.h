#pragma once
// A private scratch folder for one fuzz process: inputs that the engine must read from a named
// file are written here, outputs (HTML and its picture files) land here, and every run empties it
// so that nothing piles up over millions of executions.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pennaro::fuzz {

class ScratchFolder {
 public:
  // Made with mkdtemp under the system's temporary folder; removed with its contents at exit.
  static ScratchFolder& Instance();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::string& Path() const { return path_; }  // with a trailing '/'
  // Writes the bytes to Path() + name and returns the full file name.
  std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const;
  // Removes everything inside the folder.
  void Empty() const;

 private:
  ScratchFolder();
  std::string path_;
};

}  // namespace pennaro::fuzz
