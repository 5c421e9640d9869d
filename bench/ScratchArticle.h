#pragma once
// A generated RTF article written to a private folder for the benchmarks that load files, removed
// with the folder afterwards.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace pennaro::bench {

class ScratchArticle {
 public:
  explicit ScratchArticle(const std::string& rtf) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennaro-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
    dir_ = pattern;
    path_ = dir_ + "/article.rtf";
    std::ofstream(path_, std::ios::binary) << rtf;
  }
  ~ScratchArticle() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchArticle(const ScratchArticle&) = delete;
  ScratchArticle& operator=(const ScratchArticle&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

}  // namespace pennaro::bench
