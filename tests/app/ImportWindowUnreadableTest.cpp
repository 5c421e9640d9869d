// The window's Import with article files that cannot be read whole: each still goes in, as what
// could be read of it, and the memo says which file and why, one line each; a good file gets none.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace pennaro::test {
namespace {

class ImportWindowUnreadable : public ImportWindowFixture {};

TEST_F(ImportWindowUnreadable, EachFileThatCannotBeReadGetsAMemoLine) {
  struct File {
    const char* name;
    const char* bytes;
    void (*afterOpen)(const std::string& path);  // what becomes of the file between Open and Import
    const char* line;                             // the memo line, or none
  };
  const auto removed = [](const std::string& path) { fs::remove(path); };
  const auto aFolder = [](const std::string& path) {
    fs::remove(path);
    fs::create_directory(path);
  };
  const File files[] = {
      {"fine.txt", "Some text.", nullptr, nullptr},
      {"gone.txt", "was here", removed,
       "gone.txt: cannot be opened: No such file or directory; imported with what could be read"},
      {"folder.txt", "was a file", aFolder, "folder.txt: cannot be read: Is a directory; imported with what could be read"},
      {"empty.txt", "", nullptr, "empty.txt: the file is empty (0 bytes); imported with what could be read"},
      {"plain.rtf", "hello", nullptr,
       "plain.rtf: is not an RTF file (it does not begin with {\\rtf but with the bytes 68 65 6c 6c); imported with "
       "what could be read"},
      {"cut.rtf", "{\\rtf1\\ansi ", nullptr,
       "cut.rtf: the article is empty because the file could not be read; imported with what could be read"},
  };
  ScratchFolder folder;
  for (const File& file : files) folder.Write(file.name, file.bytes);
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  for (const File& file : files)
    if (file.afterOpen) file.afterOpen(folder.Path() + file.name);
  const QStringList before = f->filesMemo->toPlainText().split(QLatin1Char('\n'));
  const long long rowsBefore = CountContent(Admin(), Scratch());
  f.Import();
  ExpectImported(f);

  QStringList added = f->filesMemo->toPlainText().split(QLatin1Char('\n')).mid(before.size());
  QStringList expected;
  for (const File& file : files)
    if (file.line) expected << U(file.line);
  added.sort();
  expected.sort();
  EXPECT_EQ(added, expected) << f->filesMemo->toPlainText().toStdString();
  EXPECT_EQ(CountContent(Admin(), Scratch()), rowsBefore + static_cast<long long>(std::size(files)));
}

}  // namespace
}  // namespace pennaro::test
