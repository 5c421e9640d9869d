/*
 * Walks a directory tree by recursion, reporting through callbacks that may each be left unset.
 * Classify decides whether ScanLevel reports, enters or passes over an entry. A false result means
 * that KeepScanning stopped the walk and is handed up through every level, while a read error ends
 * just its own level.
 */
#include "app/FolderScan.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace pennaro {

namespace {

enum class TEntryKind { Skip, File, Directory };

TEntryKind Classify(const fs::directory_entry& entry) {
  const std::string name = entry.path().filename().native();
  if (name.empty() || name.front() == '.') return TEntryKind::Skip;
  std::error_code ec;
  const fs::file_status own = entry.symlink_status(ec);
  if (ec) return TEntryKind::Skip;  // gone meanwhile
  if (fs::is_symlink(own)) {
    // symlink_status looked at the link itself; status follows it to the target.
    const fs::file_status target = entry.status(ec);
    return !ec && fs::is_regular_file(target) ? TEntryKind::File : TEntryKind::Skip;
  }
  if (fs::is_regular_file(own)) return TEntryKind::File;
  if (fs::is_directory(own)) return TEntryKind::Directory;
  return TEntryKind::Skip;
}

// False when the walk was stopped.
bool ScanLevel(const std::string& directory, const TFolderScanEvents& events) {
  std::string base = directory;
  if (base.back() != '/') base += '/';
  std::error_code ec;
  fs::directory_iterator it(fs::path(base), ec);
  if (ec) return true;
  try {
    for (const fs::directory_iterator end; it != end;) {
      if (events.KeepScanning && !events.KeepScanning()) return false;
      const fs::directory_entry& entry = *it;
      const std::string name = entry.path().filename().native();
      switch (Classify(entry)) {
        case TEntryKind::File:
          if (events.OnFile) events.OnFile(base, name);
          break;
        case TEntryKind::Directory:
          if (!ScanLevel(base + name, events)) return false;
          break;
        case TEntryKind::Skip:
          break;
      }
      it.increment(ec);
      // A failed increment leaves the iterator at the end, so without this throw a half-read level
      // would look complete.
      if (ec) throw fs::filesystem_error("cannot read the directory", fs::path(base), ec);
    }
  } catch (const std::exception& e) {
    // A std::exception thrown by a callback lands here too: the rest of this level is dropped and
    // the parent level goes on.
    if (events.OnLevelError) events.OnLevelError(e.what());
  }
  return true;
}

}  // namespace

bool ScanFolder(const std::string& directory, const TFolderScanEvents& events) {
  if (directory.empty()) return true;
  return ScanLevel(directory, events);
}

}  // namespace pennaro
