// pennaro-convert INPUT OUTPUT.html [--utf8], run as a process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

// Starts the converter as a child process and checks what its caller can see: the exit code, both
// output streams and the files left behind. The fixture gives a test its own directory; Convert
// sends the child's streams to files there, waits for it to end and reads them back. Whole pages
// are compared byte for byte as kHead, the expected body and kEnd. The tests expect exit code 0
// for a page written or information printed, 1 for input or output that fails and 2 for wrong
// arguments.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the \r\n pairs and single bytes that the tests compare. A file that cannot be
// opened reads as an empty string, so an empty result does not prove that the file exists.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// exitCode stays -1 when the program could not be started or was ended by a signal, so such a run
// matches none of the codes the tests expect.
struct ProcessResult {
  int exitCode = -1;
  std::string out, err;
};

class ConvertToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time in separate
    // processes out of each other's files.
    dir_ = fs::temp_directory_path() / ("pennaro-convert-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs pennaro-convert with args; stdout and stderr go to files of the test directory.
  ProcessResult Convert(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {PENNARO_CONVERT_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // cargv points into the strings of argv, so argv must be complete before this loop and stay
    // unchanged until the spawn. The null pointer after the loop marks the end of the list for
    // posix_spawn.
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    const std::string outFile = (dir_ / "stdout").string(), errFile = (dir_ / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With files instead of pipes the child cannot block on a full pipe while the parent sits in
    // waitpid. O_TRUNC matters where a test calls Convert more than once: a shorter output would
    // otherwise keep the tail of the one before.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ProcessResult run;
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno. There is no child to wait for
    // then, so the function leaves before waitpid.
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << cargv[0];
      return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Read(outFile);
    run.err = Read(errFile);
    return run;
  }

  fs::path dir_;
};

// The fixed start of a classic page with an empty title. Followed directly by kEnd it is the page
// of an empty article.
const std::string kHead =
    "<html><head><title></title>\r\n"
    "</head>\r\n"
    "<body bgcolor=\"#ffffff\" leftmargin=5 topmargin=5 rightmargin=5 bottommargin=5>\r\n"
    "<font size=2 color=\"#000000\" face=\"Arial\">\r\n";
const std::string kEnd = "</font>\r\n</body></html>\r\n";
const std::string kArticle = PENNARO_TEST_DATA_DIR "/text/article.txt";

TEST_F(ConvertToolTest, ConvertsATextFile) {
  const fs::path html = dir_ / "article.html";
  const ProcessResult run = Convert({kArticle, html.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Without --utf8 the page holds single bytes: E9 is é and 80 the euro sign in Windows-1252.
  // Spaces and &nbsp; alternate before the 5 because a browser would collapse a run of plain
  // spaces into one.
  EXPECT_EQ(Read(html), kHead +
                            "<div>Caf\xE9 notes</div>\r\n"
                            "<div><br></div>\r\n"
                            "<div>Price: &nbsp; &nbsp; &nbsp; &nbsp;5 \x80</div>\r\n"
                            "<div>Next page</div>\r\n"
                            "<div>The end.</div>\r\n"
                            "<div><br></div>\r\n" +
                            kEnd);
}

TEST_F(ConvertToolTest, Utf8OptionWritesUtf8) {
  const fs::path html = dir_ / "article.html";
  const ProcessResult run = Convert({kArticle, html.string(), "--utf8"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string written = Read(html);
  // The same two characters as in the test above, now as UTF-8: é is C3 A9 and the euro sign E2 82
  // AC.
  EXPECT_NE(written.find("<div>Caf\xC3\xA9 notes</div>\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("5 \xE2\x82\xAC</div>\r\n"), std::string::npos) << written;
}

TEST_F(ConvertToolTest, Utf8TextFileKeepsItsCharacters) {
  const fs::path txt = dir_ / "greek.TXT", html = dir_ / "greek.html";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the converter opens it. The upper-case extension must still select the text
  // reader, and the Greek letters have no place in Windows-1252.
  std::ofstream(txt, std::ios::binary) << "\xCE\xB1\xCE\xB2 & caf\xC3\xA9";
  const ProcessResult run = Convert({txt.string(), html.string(), "--utf8"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Read(html), kHead + "<div>\xCE\xB1\xCE\xB2 &amp; caf\xC3\xA9</div>\r\n" + kEnd);
}

TEST_F(ConvertToolTest, OtherFilesGiveAnEmptyDocument) {
  const fs::path doc = dir_ / "notes.doc", html = dir_ / "notes.html";
  std::ofstream(doc, std::ios::binary) << "not read";
  const ProcessResult run = Convert({doc.string(), html.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Read(html), kHead + kEnd);
}

// A file that could not be read must not pass for an empty article: nothing read is a failure,
// something read before the fault a warning.
TEST_F(ConvertToolTest, WhatAnUnreadableRtfFileGives) {
  struct Case {
    const char* name;
    std::string rtf;
    int exitCode;
    std::string message;  // in stderr; empty: stderr empty
    bool written;
  };
  const std::string empty = "the article is empty because the file could not be read";
  // The three middle cases share one fault, a \pict group inside another. What decides between
  // failure and warning is whether \par has already closed a paragraph when the fault is met.
  const Case cases[] = {
      {"cut off after its header", "{\\rtf1\\ansi ", 1, empty, false},
      {"an error before any text", "{\\rtf1 {\\pict{\\pict}} later}", 1, empty, false},
      {"an error in the text's own run: nothing was delivered", "{\\rtf1 Some text{\\pict{\\pict}} later}", 1, empty,
       false},
      {"an error after a paragraph", "{\\rtf1 Some text\\par{\\pict{\\pict}} later}", 0,
       "has an RTF error; the HTML holds what was read before it", true},
      {"an article that is empty and sound", "{\\rtf1 }", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path rtf = dir_ / "article.rtf", html = dir_ / "article.html";
    // The cases reuse the same file names. Without this the page written by the fourth case could
    // satisfy the existence check of the fifth.
    fs::remove(html);
    std::ofstream(rtf, std::ios::binary) << c.rtf;
    const ProcessResult run = Convert({rtf.string(), html.string()});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.message.empty())
      EXPECT_EQ(run.err, "");
    else
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(fs::exists(html), c.written);
  }
}

// A linked picture outside the article's folder is followed only when asked.
TEST_F(ConvertToolTest, LinkedPicturesOutsideTheFolderOnlyWithTheSwitch) {
  fs::create_directories(dir_ / "article");
  {
    std::ofstream jpeg(dir_ / "outside.jpg", std::ios::binary);
    // The length is given because the data contains zero bytes; built from the pointer alone, the
    // string would end after four bytes.
    jpeg << std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x0A\x00\x0A\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 21);
  }
  // The article lies one level below the picture, so "../outside.jpg" leads out of its folder.
  const fs::path rtf = dir_ / "article" / "a.rtf", html = dir_ / "article" / "a.html";
  std::ofstream(rtf, std::ios::binary) << "{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"../outside.jpg\"}{\\fldrslt }}x}";
  ProcessResult run = Convert({rtf.string(), html.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Read(html).find("<img"), std::string::npos) << Read(html);
  run = Convert({rtf.string(), html.string(), "--linked-pictures-anywhere"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(Read(html).find("<img src=\"1.jpg\">"), std::string::npos) << Read(html);
  // The picture is copied beside the page under a number, not under its own name.
  EXPECT_TRUE(fs::exists(dir_ / "article" / "1.jpg"));
}

TEST_F(ConvertToolTest, MissingInputFailsWithAMessage) {
  const fs::path html = dir_ / "out.html";
  const ProcessResult run = Convert({(dir_ / "missing.txt").string(), html.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("missing.txt"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(html));
}

TEST_F(ConvertToolTest, DirectoryAsInputFails) {
  // POSIX lets a directory be opened read-only, so an open that succeeds does not prove the input
  // is a file. The message shows that the directory was recognised as such.
  const ProcessResult run = Convert({dir_.string(), (dir_ / "out.html").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("is a directory"), std::string::npos) << run.err;
}

TEST_F(ConvertToolTest, UnwritableOutputFailsWithAMessage) {
  // A missing parent directory makes the write fail for every user, root included, which
  // permission bits would not.
  const fs::path target = dir_ / "no-such-dir" / "out.html";
  const ProcessResult run = Convert({kArticle, target.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

TEST_F(ConvertToolTest, WrongArgumentsShowTheUsage) {
  // No file, one file, three files and an unknown option. The usage check ends the run before
  // anything is loaded, so the relative name a.html never appears in the working directory.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {kArticle}, {kArticle, "a.html", "b.html"}, {kArticle, "a.html", "--utf16"}}) {
    const ProcessResult run = Convert(args);
    EXPECT_EQ(run.exitCode, 2) << args.size();
    EXPECT_NE(run.err.find("usage: pennaro-convert INPUT OUTPUT.html [--utf8]"), std::string::npos) << run.err;
  }
}

TEST_F(ConvertToolTest, HelpPrintsTheUsageAndSucceeds) {
  // Help that was asked for goes to stdout with code 0; the same text after wrong arguments goes
  // to stderr with code 2.
  for (const char* option : {"--help", "-h"}) {
    const ProcessResult run = Convert({option});
    EXPECT_EQ(run.exitCode, 0) << option;
    EXPECT_NE(run.out.find("usage: pennaro-convert INPUT OUTPUT.html"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(ConvertToolTest, VersionPrintsTheVersionAndSucceeds) {
  const ProcessResult run = Convert({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  // regex_match must cover the whole output, so an extra line or a missing newline fails too.
  EXPECT_TRUE(std::regex_match(run.out, std::regex("pennaro-convert [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << run.out;
  EXPECT_EQ(run.err, "");
}

}  // namespace
