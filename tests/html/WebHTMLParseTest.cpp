// Web HTML parses as HTML5 without a single parse error (html5lib, through html5check.py): a table
// of rich articles, then every RTF file of the shared corpora. Skipped without html5lib or corpora.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HTMLTestSupport.h"
#include "SharedCorpus.h"
#include "html/WebHTMLWriter.h"
#include "readers/ArticleLoader.h"

namespace pennaro {
namespace {

namespace fs = std::filesystem;
using namespace pennaro::testing;

// CheckHTML5 tests that this absolute path exists before it starts a shell, so a machine without
// it gives ran as false and not a failed test.
constexpr char kPython[] = "/usr/bin/python3";

// The checker's output over files (empty: no error); ran is false when it could not run.
struct CheckResult {
  // Stays false on the early returns; only a normal exit with status 0 or 1 sets it. Look at it
  // before reading errors, which may then hold the reason the checker did not start.
  bool ran = false;
  std::string errors;
};

// Runs the checker once over the whole list and reads its output to the end. With fragments set,
// files a and b become --fragment 'a' --fragment 'b', since the flag stands before each name.
CheckResult CheckHTML5(const std::vector<fs::path>& files, bool fragments) {
  CheckResult result;
  if (!fs::exists(kPython)) return result;
  // The single quotes keep a path with spaces in one piece when the shell splits the command.
  std::string command = std::string(kPython) + " '" + PENNARO_HTML5CHECK + "'";
  for (const fs::path& f : files) command += (fragments ? " --fragment '" : " '") + f.string() + "'";
  // Python writes tracebacks to standard error, which popen does not capture; merged here, they
  // end up in errors.
  command += " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.errors.append(buffer.data(), n);
  // pclose waits for the child, so it comes after the read loop has seen the end of the output.
  const int status = ::pclose(pipe);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return result;  // html5lib missing
  // A signal, or the shell's 127 for a command it cannot find, leaves ran false.
  result.ran = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
  return result;
}

// Each entry is one whole RTF file made of adjacent literals. Only the commas separate the
// articles, so a lost comma would join two of them into one string.
const char* const kArticles[] = {
    // headings, formatting, links, bookmarks, notes, page breaks
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
    "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}}"
    "{\\pard\\s1 Head {\\i it}\\par}\\pard {\\*\\bkmkstart b}x {\\b\\i\\ul\\strike\\cf1 all}{\\b\\super sup}"
    "{\\field{\\*\\fldinst HYPERLINK \"http://e.org/a b\"}{\\fldrslt {\\b link {\\i in}}}}"
    "{\\field{\\*\\fldinst HYPERLINK \\\\l \"b\"}{\\fldrslt back}}"
    "n{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} note {\\b two}\\par\\pard second}}\\line l\\par"
    "\\page\\pard\\qc after{\\super\\chftn{\\footnote\\ftnalt\\pard\\plain e}}\\par}",
    // lists: nested, mixed, jumping levels, a list after a list
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}"
    "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}{\\listlevel\\levelnfc2{\\leveltext\\'02\\'02.;}}}"
    "{\\list\\listid2{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
    "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl2 deep\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls2 other\\par"
    "\\pard\\ls1 {\\b c}\\line d\\par\\pard plain\\par\\pard\\ls1\\ilvl1 e\\par}",
    // tables: heading row, spans, nested table, a list and notes in a cell, a table in a list
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
    "\\trowd\\trhdr\\clbrdrb\\brdrs\\clmgf\\cellx2000\\clmrg\\cellx4000\\pard\\intbl H\\cell\\cell\\row"
    "\\trowd\\clvmgf\\cellx2000\\cellx4000\\pard\\intbl a\\par\\pard\\intbl\\ls1 li\\cell b{\\super\\chftn{\\footnote"
    "\\pard\\plain fn}}\\cell\\row\\trowd\\clvmrg\\cellx2000\\cellx4000\\pard\\intbl\\cell"
    "\\pard\\intbl\\itap2 in\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}\\pard\\intbl\\cell\\row"
    "\\pard\\ls1 item\\par\\trowd\\cellx2000\\pard\\intbl t\\cell\\row\\pard end\\par}",
};

// Convert adds one path to each of two lists, and ExpectNoParseError then checks a list per run,
// so the interpreter starts twice however many articles there are.
class WebHTMLParse : public ScratchFolderTest {
 protected:
  // The article's web HTML as a whole document and as a fragment, written into the scratch folder.
  void Convert(const fs::path& input, const std::string& name, std::vector<fs::path>& documents,
               std::vector<fs::path>& fragments) {
    // A new document for each article, so nothing of the one before can show up in this output.
    TestDoc doc;
    LoadArticle(doc.view, input.string());
    TWebHTMLOptions options;
    options.IdPrefix = name;
    // Puts the read-more marker into longer articles, so the parser also sees where the writer
    // places it.
    options.ReadMore = TWebReadMore::Paragraphs;
    options.ReadMoreParagraphs = 2;
    documents.push_back(dir_ / (name + ".html"));
    EXPECT_TRUE(SaveWebHTML(doc.view, documents.back().string(), name, "", options)) << input;
    // The same options go on to the second save: prefix and read-more stay, only the frame is
    // dropped and the formatting widened to fonts and sizes.
    options.Fragment = true;
    options.Formatting = TWebFormatting::All;
    fragments.push_back(dir_ / (name + ".fragment.html"));
    EXPECT_TRUE(SaveWebHTML(doc.view, fragments.back().string(), name, "", options)) << input;
  }

  void ExpectNoParseError(const std::vector<fs::path>& documents, const std::vector<fs::path>& fragments) {
    const CheckResult whole = CheckHTML5(documents, false);
    // GTEST_SKIP returns from this function only, so callers make this call their last statement.
    if (!whole.ran) GTEST_SKIP() << "html5lib is not installed (Debian: python3-html5lib): " << whole.errors;
    EXPECT_EQ(whole.errors, "");
    // A run of its own, because the fragments argument holds for all files of one call.
    EXPECT_EQ(CheckHTML5(fragments, true).errors, "");
  }
};

// Shows that the checker does report errors; if it accepted everything, the other tests would pass
// without proving anything.
TEST_F(WebHTMLParse, CheckerFindsErrors) {
  const fs::path bad = dir_ / "bad.html";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // checker opens it.
  std::ofstream(bad) << "<p><b>x</p>";
  const CheckResult result = CheckHTML5({bad}, true);
  if (!result.ran) GTEST_SKIP() << "html5lib is not installed (Debian: python3-html5lib)";
  EXPECT_NE(result.errors.find("unexpected-end-tag"), std::string::npos) << result.errors;
}

TEST_F(WebHTMLParse, RichArticles) {
  std::vector<fs::path> documents, fragments;
  int n = 0;
  for (const char* rtf : kArticles) {
    // The counter goes up here and is only read below, so a1.rtf yields a1.html and
    // a1.fragment.html.
    const fs::path input = dir_ / ("a" + std::to_string(++n) + ".rtf");
    std::ofstream(input, std::ios::binary) << rtf;
    Convert(input, "a" + std::to_string(n), documents, fragments);
  }
  ExpectNoParseError(documents, fragments);
}

TEST_F(WebHTMLParse, EveryCorpusFile) {
  PENNARO_SKIP_WITHOUT_CORPUS();
  std::vector<fs::path> inputs;
  // The second folder is the first one's path with -lo added to its end; either may be absent.
  for (const fs::path& dir : {fs::path(PENNARO_CORPUS_DIR), fs::path(std::string(PENNARO_CORPUS_DIR) + "-lo")}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && e.path().extension() == ".rtf") inputs.push_back(e.path());
  }
  if (inputs.empty()) GTEST_SKIP() << "no corpus at " << PENNARO_CORPUS_DIR;
  // Directory iteration has no fixed order; sorting gives a file the same number, and so the same
  // output name, on each run over the same corpus.
  std::sort(inputs.begin(), inputs.end());
  std::vector<fs::path> documents, fragments;
  int n = 0;
  // Numbered names keep apart files that have the same name in different subfolders.
  for (const fs::path& input : inputs) Convert(input, "c" + std::to_string(++n), documents, fragments);
  ExpectNoParseError(documents, fragments);
}

}  // namespace
}  // namespace pennaro
