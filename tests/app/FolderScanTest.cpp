// The depth-first walk: order, skipped entries, links, and the error of one level.
#include "app/FolderScan.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <dirent.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace pennaro {
namespace {

using test::WriteFile;

// The expected walk, from readdir's order: plain files and real directories only, nothing
// hidden. Listing a level stops at `stopAt` (a file whose handler fails).
void ReferenceWalk(const std::string& base, const std::string& stopAt, std::vector<std::string>& out) {
  // `base` must end in "/", since entry names are appended to it as they are; the recursion below
  // adds the slash for its own level.
  DIR* dir = ::opendir(base.c_str());
  ASSERT_NE(dir, nullptr) << base;
  std::vector<std::pair<std::string, unsigned char>> entries;
  while (const dirent* e = ::readdir(dir)) entries.emplace_back(e->d_name, e->d_type);
  ::closedir(dir);
  for (const auto& [name, type] : entries) {
    // Drops "." and ".." along with the hidden names; without this the walk would step into its
    // own directory again and again.
    if (name[0] == '.') continue;
    struct stat st {};
    // lstat describes a link itself, so a link counts here as neither a directory nor a regular
    // file and is left out. `Scan` does report a link to a file, so this walk is a fair reference
    // just for trees without links.
    ASSERT_EQ(::lstat((base + name).c_str(), &st), 0);
    if (S_ISDIR(st.st_mode)) {
      ReferenceWalk(base + name + "/", stopAt, out);
    } else if (S_ISREG(st.st_mode)) {
      // Ends this level alone: paths already in `out` stay, and the caller goes on with its next
      // entry.
      if (name == stopAt) return;
      out.push_back(base + name);
    }
  }
}

// Runs `ScanFolder` and returns the reported files as full paths, in the order of the calls.
// `failOn` is a bare file name whose handler throws; with a null `errors` the messages are
// dropped.
std::vector<std::string> Scan(const std::string& directory, std::vector<std::string>* errors = nullptr,
                              const std::string& failOn = std::string()) {
  std::vector<std::string> found;
  TFolderScanEvents events;
  events.OnFile = [&](const std::string& base, const std::string& name) {
    // Throws before the path is stored, so the failing file is missing from `found`, just as
    // `ReferenceWalk` returns before it stores `stopAt`.
    if (name == failOn) throw std::runtime_error("cannot append " + name);
    found.push_back(base + name);
  };
  events.OnLevelError = [&](const std::string& message) {
    if (errors != nullptr) errors->push_back(message);
  };
  ScanFolder(directory, events);
  return found;
}

class FolderScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    root_ = fs::path(tmp_.path().toStdString()).native();
  }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  QTemporaryDir tmp_;
  std::string root_;
};

TEST_F(FolderScanTest, DepthFirstInFileSystemOrder) {
  for (const char* f : {"a.rtf", "b.txt", "c.jpg", "one/x.rtf", "one/two/deep.txt", "one/two/three/deeper.txt",
                        "one/y.txt", "four/z.rtf", "zz/five/six/w.txt", "m.txt"})
    WriteFile(Path(f));
  fs::create_directories(Path("empty/also-empty"));

  std::vector<std::string> expected;
  ReferenceWalk(root_ + "/", std::string(), expected);
  // Ten files were written above. Without this count, two empty lists would compare equal and the
  // test would pass on nothing.
  ASSERT_EQ(expected.size(), 10u);
  EXPECT_EQ(Scan(root_), expected);
  EXPECT_EQ(Scan(root_ + "/"), expected);  // a trailing "/" changes nothing

  // Depth-first: the files of a subdirectory come as one block.
  const std::vector<std::string> found = Scan(root_);
  std::vector<std::size_t> inOne;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (found[i].rfind(Path("one/"), 0) == 0) inOne.push_back(i);
  ASSERT_EQ(inOne.size(), 4u);
  // Four files lie under "one/". In one block their positions are, say, 3 to 6, and 6 - 3 = 3; a
  // foreign file among them would make the difference larger.
  EXPECT_EQ(inOne.back() - inOne.front(), 3u);
}

TEST_F(FolderScanTest, SkipsHiddenAndSystemEntriesAndLinkedDirectories) {
  WriteFile(Path("seen.txt"));
  WriteFile(Path(".hidden.txt"));
  WriteFile(Path(".hiddendir/inside.txt"));
  WriteFile(Path("sub/.dotfile"));
  WriteFile(Path("sub/kept.rtf"));
  WriteFile(Path("elsewhere/target.txt"));
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  fs::create_symlink(Path("missing"), Path("dangling"));
  fs::create_directory_symlink(Path("sub"), Path("dirlink"));  // not entered
  fs::create_directory_symlink(root_, Path("sub/loop"));       // would be a cycle
  fs::create_symlink(Path("elsewhere/target.txt"), Path("filelink.txt"));  // a link to a file is a file

  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = Path("sock");
  // Strictly less leaves room for the closing zero byte, which `copy` does not write; it comes
  // from the zeroed `addr`. A very long temporary path fails here instead of being cut.
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  sockPath.copy(addr.sun_path, sockPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

  std::vector<std::string> found = Scan(root_);
  ::close(sock);
  std::sort(found.begin(), found.end());
  // The target shows up twice, under its own path and as the link. "sub/kept.rtf" shows up once,
  // which proves that neither "dirlink" nor "sub/loop" was entered.
  EXPECT_EQ(found, (std::vector<std::string>{Path("elsewhere/target.txt"), Path("filelink.txt"), Path("seen.txt"),
                                             Path("sub/kept.rtf")}));
}

TEST_F(FolderScanTest, MissingOrEmptyDirectoryGivesNothingAndNoError) {
  // One list serves the four scans, so the check at the end covers them together.
  std::vector<std::string> errors;
  EXPECT_TRUE(Scan(Path("does-not-exist"), &errors).empty());
  EXPECT_TRUE(Scan(Path("does-not-exist/"), &errors).empty());
  EXPECT_TRUE(Scan(std::string(), &errors).empty());  // never the root of the file system
  WriteFile(Path("file.txt"));
  EXPECT_TRUE(Scan(Path("file.txt"), &errors).empty());  // not a directory
  EXPECT_TRUE(errors.empty());
}

TEST_F(FolderScanTest, AnErrorEndsOnlyItsLevel) {
  for (const char* f : {"before.txt", "sub/s1.txt", "sub/boom.txt", "sub/s2.txt", "sub/s3.txt", "sub/deeper/d.txt",
                        "after.txt", "later/l.txt"})
    WriteFile(Path(f));
  std::vector<std::string> expected;
  // Which files of "sub" come before "boom.txt", and whether "deeper" is reached at all, depends
  // on the file system's order. The expected list is therefore computed from the same order, not
  // written out.
  ReferenceWalk(root_ + "/", "boom.txt", expected);

  std::vector<std::string> errors;
  const std::vector<std::string> found = Scan(root_, &errors, "boom.txt");
  EXPECT_EQ(found, expected);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "cannot append boom.txt");
  // The level above went on: its files are all there.
  for (const char* f : {"before.txt", "after.txt", "later/l.txt"})
    EXPECT_NE(std::find(found.begin(), found.end(), Path(f)), found.end()) << f;
}

TEST_F(FolderScanTest, NamesKeepTheirBytes) {
  const std::string odd = "caf\xE9 \xFF.txt";  // not UTF-8
  WriteFile(Path(odd));
  EXPECT_EQ(Scan(root_), std::vector<std::string>{Path(odd)});
  fs::remove(Path(odd));  // a name QTemporaryDir cannot spell
}

}  // namespace
}  // namespace pennaro
