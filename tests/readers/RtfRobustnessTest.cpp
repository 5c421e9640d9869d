// The reader and `pennaro-convert --trace` on input that is cut short, garbled, deeply nested or
// simply real: no crash, no hang, and a result line with a known code.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RtfTraceUtil.h"
#include "SharedCorpus.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "readers/builder/DVRTFProps.h"

namespace pennaro {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  const fs::path dir(PENNARO_CORPUS_DIR);
  if (!fs::is_directory(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".rtf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

int TraceInProcess(const std::string& bytes, std::string* output = nullptr) {
  return test::TraceWithEveryHandler(bytes, "", output);
}

struct ProcessRun {
  int exitCode = -1;
  bool exitedNormally = false;
  std::string output;
};

ProcessRun RunConvert(const std::string& args) {
  ProcessRun run;
  const std::string cmd = std::string("'") + PENNARO_CONVERT_EXE + "' " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  char buf[65536];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) run.output.append(buf, n);
  const int status = pclose(p);
  run.exitedNormally = WIFEXITED(status);
  if (run.exitedNormally) run.exitCode = WEXITSTATUS(status);
  return run;
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/pennaro-rtf-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  fs::path Write(const std::string& name, const std::string& bytes) const {
    const fs::path p = path_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  fs::path path_;
};

void ExpectSaneTrace(const ProcessRun& run, const std::string& what, int* code = nullptr) {
  EXPECT_TRUE(run.exitedNormally) << what;
  EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << what << " exit " << run.exitCode;
  int c = -1;
  EXPECT_TRUE(test::EndsWithResultLine(run.output, &c)) << what;
  EXPECT_EQ(run.exitCode == 0, c == 0) << what;
  if (code) *code = c;
}

TEST(RtfRobustness, EveryPrefixOfASmallFile) {
  const std::string rtf = ReadFile(fs::path(PENNARO_TEST_DATA_DIR) / "rtf" / "small.rtf");
  ASSERT_GT(rtf.size(), 100u);
  const std::size_t closing = rtf.rfind('}');
  for (std::size_t n = 0; n < rtf.size(); ++n) {
    const int code = TraceInProcess(rtf.substr(0, n));
    // Cut short, the file ends inside a group or a keyword; past its last brace it is whole.
    const bool whole = n == 0 || n > closing;
    EXPECT_TRUE(whole ? code == 0 : (code == 3 || code == 7)) << "prefix " << n << " gave " << code;
  }
  EXPECT_EQ(TraceInProcess(rtf), 0);
}

// What a load leaves is a document the rest of the system can use: its items are numbered in
// order and name styles of the sheet, the HTML writer saves it, and the next load appends to it.
void ExpectUsableDocument(TDocView& view, const TempDir& dir) {
  const TCustomDVData& doc = view.Data();
  const TDVStyle& style = view.Style();
  for (int i = 0; i < doc.ItemCount(); ++i) {
    const TCustomDVItemInfo& item = doc.GetItem(i);
    ASSERT_EQ(item.ItemNo(), i);
    ASSERT_TRUE(item.StyleNo < style.TextStyles.Count() || item.StyleNo == dvikDefaultTextStyle)
        << "item " << i << " style " << item.StyleNo;
    ASSERT_TRUE(item.ParaNo >= 0 && item.ParaNo < style.ParaStyles.Count()) << "item " << i << " para " << item.ParaNo;
  }
  std::ostringstream html;
  EXPECT_TRUE(SaveHTMLToStream(view, html, dir.Path().string() + "/", "", ""));
  EXPECT_NE(html.str().find("</html>"), std::string::npos);
  ASSERT_EQ(LoadRTF(view.Data(), dir.Write("after.rtf", "{\\rtf1 after}").string()), rtf_rr_Ok);
  EXPECT_EQ(doc.GetItemText(doc.ItemCount() - 1), "after");
}

// Garbled copies of a small file and of the corpus: every load ends, with one of the reader's
// result codes, and leaves a usable document.
TEST(RtfRobustness, GarbledInputs) {
  std::mt19937 rng(20240611);
  std::vector<std::string> seeds = {ReadFile(fs::path(PENNARO_TEST_DATA_DIR) / "rtf" / "small.rtf")};
  for (const auto& f : CorpusFiles()) {
    std::string s = ReadFile(f);
    if (s.size() < 200000) seeds.push_back(std::move(s));
  }
  const std::string alphabet = "{}\\*'0123456789abcdefu-; \r\n\tbinparcellrowintblitapfldinstpictobject";
  std::vector<std::string> inputs;
  for (int iter = 0; iter < 300; ++iter) {
    std::string s = seeds[iter % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 20);
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const std::size_t pos = rng() % s.size();
      switch (rng() % 4) {
        case 0: s[pos] = static_cast<char>(rng() & 0xFF); break;
        case 1: s[pos] = alphabet[rng() % alphabet.size()]; break;
        case 2: s.erase(pos, 1 + rng() % 16); break;
        default: s.insert(pos, 1 + rng() % 8, alphabet[rng() % alphabet.size()]); break;
      }
    }
    inputs.push_back(std::move(s));
  }
  std::string noise(100000, '\0');
  for (char& c : noise) c = static_cast<char>(rng() & 0xFF);
  inputs.push_back(noise);
  inputs.push_back("{\\rtf1 " + noise);

  TempDir dir;
  const auto style = CreateInitialStyleSheet();
  std::set<int> codes;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE("input " + std::to_string(i));
    const int traced = TraceInProcess(inputs[i]);
    EXPECT_TRUE(traced >= rtf_rr_Ok && traced <= rtf_rr_HandlerFailed) << traced;
    TDocView view(*style);
    view.RTFReadProperties = std::make_shared<TDVRTFReaderProperties>(MainWindowRTFReadProperties());
    view.RTFReadProperties->UnicodeMode = TDVReaderUnicode::dvruMixed;
    const TDVRTFReadResult loaded = LoadRTF(view.Data(), dir.Write("garbled.rtf", inputs[i]).string());
    // The builder's handlers never fail on their own, so only the reader's codes come back.
    EXPECT_TRUE(loaded >= rtf_rr_Ok && loaded <= rtf_rr_BadPicture && loaded != rtf_rr_CannotOpen) << loaded;
    codes.insert(loaded);
    ExpectUsableDocument(view, dir);
  }
  // The edits reach past the tokenizer: some inputs still read whole, others end in an error.
  EXPECT_TRUE(codes.count(rtf_rr_Ok)) << "no garbled input read whole";
  EXPECT_GT(codes.size(), 1u) << "every garbled input read whole";
}

TEST(RtfRobustness, ConvertTraceOnTruncatedGarbageAndNestedFiles) {
  TempDir dir;
  const std::string small = ReadFile(fs::path(PENNARO_TEST_DATA_DIR) / "rtf" / "small.rtf");
  std::mt19937 rng(7);
  std::string garbage(50000, '\0');
  for (char& c : garbage) c = static_cast<char>(rng() & 0xFF);

  struct Case {
    const char* name;
    std::string bytes;
    int expectedCode;  // -1: any known code
  };
  const Case cases[] = {
      {"truncated.rtf", small.substr(0, small.size() / 2), 3},
      {"keyword-end.rtf", "{\\rtf1\\ansi\\", 7},
      {"garbage.rtf", garbage, -1},
      {"braces-only.rtf", std::string(100000, '{'), 3},
      {"nested-text.rtf", std::string(100000, '{') + "\\b text", 3},
      {"underflow.rtf", "}}}}", 1},
      {"empty.rtf", "", 0},
  };
  for (const Case& c : cases) {
    const ProcessRun run = RunConvert("--trace --tables '" + dir.Write(c.name, c.bytes).string() + "'");
    int code = -1;
    ExpectSaneTrace(run, c.name, &code);
    if (c.expectedCode >= 0) {
      EXPECT_EQ(code, c.expectedCode) << c.name;
    }
  }

  // 100000 open braces cost memory in proportion, far below what a copy per level of a large state
  // or a call stack per level would need.
  struct rusage usage {};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 512L * 1024L) << "kilobytes";

  const ProcessRun missing = RunConvert("--trace '" + (fs::path(PENNARO_TEST_DATA_DIR) / "no-such.rtf").string() + "'");
  int code = -1;
  ExpectSaneTrace(missing, "missing file", &code);
  EXPECT_EQ(code, 8);

  const ProcessRun usageRun = RunConvert("--trace");
  EXPECT_TRUE(usageRun.exitedNormally);
  EXPECT_EQ(usageRun.exitCode, 2);
}

TEST(RtfRobustness, ConvertTraceOnTheCorpus) {
  PENNARO_SKIP_WITHOUT_CORPUS();
  const auto files = CorpusFiles();
  ASSERT_FALSE(files.empty()) << "no RTF file in " << PENNARO_CORPUS_DIR;
  for (const auto& f : files) {
    const ProcessRun run = RunConvert("--trace --tables --unicode --objects --headers --progress '" + f.string() + "'");
    int code = -1;
    ExpectSaneTrace(run, f.string(), &code);
    EXPECT_EQ(code, 0) << f;
    EXPECT_NE(run.output.find("\nendparsing\n"), std::string::npos) << f;
  }
}

}  // namespace
}  // namespace pennaro
