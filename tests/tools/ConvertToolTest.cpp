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

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ProcessResult {
  int exitCode = -1;
  std::string out, err;
};

class ConvertToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    const std::string outFile = (dir_ / "stdout").string(), errFile = (dir_ / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ProcessResult run;
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << cargv[0];
      return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Read(outFile);
    run.err = Read(errFile);
    return run;
  }

  fs::path dir_;
};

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
  EXPECT_NE(written.find("<div>Caf\xC3\xA9 notes</div>\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("5 \xE2\x82\xAC</div>\r\n"), std::string::npos) << written;
}

TEST_F(ConvertToolTest, Utf8TextFileKeepsItsCharacters) {
  const fs::path txt = dir_ / "greek.TXT", html = dir_ / "greek.html";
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

TEST_F(ConvertToolTest, MissingInputFailsWithAMessage) {
  const fs::path html = dir_ / "out.html";
  const ProcessResult run = Convert({(dir_ / "missing.txt").string(), html.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("missing.txt"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(html));
}

TEST_F(ConvertToolTest, DirectoryAsInputFails) {
  const ProcessResult run = Convert({dir_.string(), (dir_ / "out.html").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("is a directory"), std::string::npos) << run.err;
}

TEST_F(ConvertToolTest, UnwritableOutputFailsWithAMessage) {
  const fs::path target = dir_ / "no-such-dir" / "out.html";
  const ProcessResult run = Convert({kArticle, target.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

TEST_F(ConvertToolTest, WrongArgumentsShowTheUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {kArticle}, {kArticle, "a.html", "b.html"}, {kArticle, "a.html", "--utf16"}}) {
    const ProcessResult run = Convert(args);
    EXPECT_EQ(run.exitCode, 2) << args.size();
    EXPECT_NE(run.err.find("usage: pennaro-convert INPUT OUTPUT.html [--utf8]"), std::string::npos) << run.err;
  }
}

TEST_F(ConvertToolTest, HelpPrintsTheUsageAndSucceeds) {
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
  EXPECT_TRUE(std::regex_match(run.out, std::regex("pennaro-convert [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << run.out;
  EXPECT_EQ(run.err, "");
}

}  // namespace
