#pragma once
// The depth-first walk behind Open: every level in the file system's order, a subdirectory's
// whole content where its entry comes. Hidden entries (name starting with ".") and entries that
// are neither regular files nor directories (FIFOs, sockets, devices, dangling links) are
// neither listed nor entered; links to directories are not entered either, so there are no
// cycles. Paths are native bytes.
#include <functional>
#include <string>

namespace pennaro {

struct TFolderScanEvents {
  // A file found: the level's base path (ending in "/") and the entry's name.
  std::function<void(const std::string& basePath, const std::string& name)> OnFile;
  // An error while one level was listed: that level ends, the walk goes on above it.
  std::function<void(const std::string& message)> OnLevelError;
  // Asked before each entry: false stops the whole walk there (a cancelled Open).
  std::function<bool()> KeepScanning;
};

// Walks `directory` ("/" is added unless it ends in one). A directory that cannot be opened
// gives nothing and no error, as does an empty text. False when KeepScanning stopped it.
bool ScanFolder(const std::string& directory, const TFolderScanEvents& events);

}  // namespace pennaro
