/*
 * Indexes the entries of a ZIP package by lower-cased name and inflates parts through libzip. Open
 * must succeed first: it fills the index and sets the budget that later reads draw down together.
 * Has and Stream look names up through IndexOf, and Read is Stream with a collector that stops at
 * a size limit. Failures leave their text in error_. ResolvePartName needs no archive; it works on
 * path text alone.
 */
#include "readers/docx/DocxArchive.h"

#include <zip.h>

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace pennaro {

namespace {

// Only A to Z change, whatever the locale, so the bytes of UTF-8 names outside ASCII stay as they
// are.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to the error object, so it is copied before zip_error_fini frees it.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

TDocxArchive::~TDocxArchive() {
  if (archive_) zip_discard(archive_);
}

bool TDocxArchive::Open(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = "cannot be opened";
    return false;
  }
  fileSize_ = static_cast<std::uint64_t>(st.st_size);
  // A file of 100,000 bytes may inflate to 2,000,000 + 4,194,304 = 6,194,304 bytes; the cap takes
  // over from 53,477,376 bytes of file.
  budget_ = std::min(kInflateCap, fileSize_ * kInflatePerByte + kInflateBase);
  int code = 0;
  archive_ = zip_open(fileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive_) {
    error_ = code == ZIP_ER_EXISTS ? "holds two parts of one name"
                                   : "is not a sound ZIP package (" + ZipErrorText(code) + ")";
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name) continue;
    std::string key = LowerAscii(name);
    // Keys are lower-cased, so "word/A.xml" and "Word/a.xml" collide here. The archive stays open
    // on this failure until the destructor discards it.
    if (!index_.emplace(std::move(key), static_cast<std::uint64_t>(i)).second) {
      error_ = std::string("holds the part \"") + name + "\" twice";
      return false;
    }
  }
  return true;
}

std::int64_t TDocxArchive::IndexOf(std::string_view partName) const {
  const auto it = index_.find(LowerAscii(partName));
  return it == index_.end() ? -1 : static_cast<std::int64_t>(it->second);
}

bool TDocxArchive::Has(std::string_view partName) const { return IndexOf(partName) >= 0; }

bool TDocxArchive::Stream(std::string_view partName, const std::function<bool(const char*, std::size_t)>& take) {
  const std::int64_t index = IndexOf(partName);
  if (!archive_ || index < 0) {
    error_ = "has no part \"" + std::string(partName) + "\"";
    return false;
  }
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) {
    error_ = "cannot unpack \"" + std::string(partName) + "\" (" + zip_strerror(archive_) + ")";
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      error_ = "has a damaged part \"" + std::string(partName) + "\" (" + zip_file_strerror(file) + ")";
      ok = false;
      break;
    }
    if (n == 0) break;
    const auto got = static_cast<std::uint64_t>(n);
    // Checked before take sees the piece, so bytes past the budget are never handed on.
    if (got > budget_) {
      overBudget_ = true;
      error_ = "unpacks to far more than its size (\"" + std::string(partName) + "\"): refused";
      ok = false;
      break;
    }
    budget_ -= got;
    // A stop asked for by take is no failure: ok stays true.
    if (!take(buffer.data(), static_cast<std::size_t>(got))) break;
  }
  zip_fclose(file);
  return ok;
}

bool TDocxArchive::Read(std::string_view partName, std::string& data, std::uint64_t maxBytes) {
  data.clear();
  return Stream(partName, [&data, maxBytes](const char* bytes, std::size_t n) {
    // data never grows past maxBytes, so this subtraction cannot wrap.
    const std::uint64_t room = maxBytes - data.size();
    data.append(bytes, static_cast<std::size_t>(std::min<std::uint64_t>(n, room)));
    return data.size() < maxBytes;
  });
}

// For example, "word/document.xml" with "../media/a.png" pushes "word", pops it at "..", and gives
// "media/a.png".
std::string ResolvePartName(std::string_view sourcePart, std::string_view target) {
  std::vector<std::string_view> segments;
  auto push = [&segments](std::string_view path) {
    std::size_t begin = 0;
    // The last segment has no slash after it; begin then moves past the size and ends the loop.
    while (begin <= path.size()) {
      std::size_t end = path.find('/', begin);
      if (end == std::string_view::npos) end = path.size();
      const std::string_view segment = path.substr(begin, end - begin);
      if (segment == "..") {
        // A ".." with nothing left to pop would climb above the package root.
        if (segments.empty()) return false;
        segments.pop_back();
      } else if (!segment.empty() && segment != ".") {
        segments.push_back(segment);
      }
      begin = end + 1;
    }
    return true;
  };
  if (target.empty() || target.find('\\') != std::string_view::npos) return {};
  if (target.front() != '/') {
    const std::size_t slash = sourcePart.rfind('/');
    if (slash != std::string_view::npos && !push(sourcePart.substr(0, slash))) return {};
  }
  if (!push(target) || segments.empty()) return {};
  std::string name;
  for (const std::string_view segment : segments) {
    if (!name.empty()) name += '/';
    name += segment;
  }
  return name;
}

}  // namespace pennaro
