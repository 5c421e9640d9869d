// The plain-text loader: line ends, tabs, form feeds, zero bytes, AsSingleParagraph, UTF-8 and
// 8-bit files, failures.
#include "readers/text/TextLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "platform/CodePages.h"

namespace pennaro {
namespace {

using namespace std::string_literals;

// The document in one line: each item as <start><content>, separated by spaces. Start: "P<n>" for
// a paragraph start with ParaNo n, "PB<n>" for one with PageBreakBefore, "BR" for a line break,
// "+" for a continuation. Content: 'text' for an 8-bit text item, u'text' (as UTF-8) for a
// Unicode one, TAB for a tab item.
std::string Describe(const TCustomDVData& data) {
  // The three kinds of start are tested from the narrowest to the widest: a continuation, then a
  // line break, and what is left must be a paragraph start. Only that last kind shows ParaNo and a
  // page break, so "BR" and "+" say nothing about either.
  std::string s;
  for (int i = 0; i < data.ItemCount(); ++i) {
    const TCustomDVItemInfo& item = data.GetItem(i);
    if (i > 0) s += ' ';
    if (item.ContinuesPara())
      s += '+';
    else if (item.LineBreakBefore())
      s += "BR";
    else
      s += (item.PageBreakBefore() ? "PB" : "P") + std::to_string(item.ParaNo);
    // A tab item holds the marker dvikTab in StyleNo, so the style of its text has to be checked
    // through TextStyleNo instead. Unicode items store their text as packed UTF-16LE and are
    // converted to UTF-8, which lets expected values be plain byte strings.
    if (item.StyleNo == dvikTab) {
      s += "TAB";
    } else if (item.UnicodeText()) {
      s += "u'" + Utf16ToUtf8(UnpackUtf16LE(data.GetItemText(i))) + "'";
    } else {
      s += "'" + std::string(data.GetItemText(i)) + "'";
    }
  }
  return s;
}

// Member order matters: view_ is built from *style_, and data_ refers to the document inside
// view_, so the style sheet must be created first and destroyed last.
class TextLoaderTest : public ::testing::Test {
 protected:
  std::unique_ptr<TDVStyle> style_ = CreateInitialStyleSheet();
  TDocView view_{*style_};
  TCustomDVData& data_ = view_.Data();

  // Appends to data_ without clearing it, so a test that loads twice sees both results. Taking
  // std::string instead of a C string keeps zero bytes in the input.
  bool Load(const std::string& bytes, int styleNo = 0, int paraNo = 0, bool single = false) {
    std::istringstream in(bytes);
    return LoadTextFromStream(data_, in, styleNo, paraNo, single);
  }
};

struct SplitCase {
  const char* name;
  std::string input;
  std::string expected;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class TextSplitCases : public TextLoaderTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(TextSplitCases, GiveTheseItems) {
  ASSERT_TRUE(Load(GetParam().input));
  EXPECT_EQ(Describe(data_), GetParam().expected);
  EXPECT_TRUE(data_.NewParagraphsAllowed());
}

// A line end is CR, LF, or the two together in either order, so "\r\n\n\r" counts as two and
// "\r\r" also as two. A form feed pairs with nothing: in "a\f\r\nx" the CR LF ends an empty
// paragraph of its own. In the UTF-16 case a zero byte separates CR from LF, so they count as two
// line ends. The s suffix keeps embedded zeros, and literals are split where a following letter
// would be read as part of a hex escape.
INSTANTIATE_TEST_SUITE_P(
    LineEndsTabsFormFeeds, TextSplitCases,
    ::testing::Values(
        SplitCase{"Empty", "", ""},
        SplitCase{"OneWord", "word", "P0'word'"},
        SplitCase{"CrLf", "a\r\nb", "P0'a' P0'b'"},
        SplitCase{"LfCr", "a\n\rb", "P0'a' P0'b'"},
        SplitCase{"LoneCr", "a\rb", "P0'a' P0'b'"},
        SplitCase{"LoneLf", "a\nb", "P0'a' P0'b'"},
        SplitCase{"CrCrIsTwoLineEnds", "a\r\rb", "P0'a' P0'' P0'b'"},
        SplitCase{"LfLfIsTwoLineEnds", "a\n\nb", "P0'a' P0'' P0'b'"},
        SplitCase{"CrLfCrLf", "a\r\n\r\nb", "P0'a' P0'' P0'b'"},
        SplitCase{"CrLfLfCr", "a\r\n\n\rb", "P0'a' P0'' P0'b'"},
        SplitCase{"TrailingLineEnd", "a\r\n", "P0'a' P0''"},
        SplitCase{"OnlyALineEnd", "\r\n", "P0'' P0''"},
        SplitCase{"TabBetweenWords", "a\tb", "P0'a' +TAB +'b'"},
        SplitCase{"LeadingTab", "\tx", "P0'' +TAB +'x'"},
        SplitCase{"TwoTabs", "a\t\tb", "P0'a' +TAB +TAB +'b'"},
        SplitCase{"TrailingTab", "a\t", "P0'a' +TAB"},
        SplitCase{"TabOnSecondLine", "a\r\n\tb", "P0'a' P0'' +TAB +'b'"},
        SplitCase{"FormFeed", "a\fb", "P0'a' PB0'b'"},
        SplitCase{"FormFeedThenLineEnd", "a\f\r\nx", "P0'a' PB0'' P0'x'"},
        SplitCase{"LeadingFormFeed", "\fx", "P0'' PB0'x'"},
        SplitCase{"FormFeedSwallowsNoLf", "a\f\nb", "P0'a' PB0'' P0'b'"},
        SplitCase{"ZeroByte", "a\0b"s, "P0'a?b'"},
        SplitCase{"VerticalTabIsText", "a\vb\x01", "P0'a\vb\x01'"},
        SplitCase{"Utf16FileAsBytes", "\xFF\xFE" "a\0\r\0\n\0b\0"s, "P0'\xFF\xFE" "a?' P0'?' P0'?b?'"},
        SplitCase{"Windows1252StaysBytes", "caf\xE9 \x93q\x94", "P0'caf\xE9 \x93q\x94'"},
        SplitCase{"Utf8BomAlone", "\xEF\xBB\xBF", ""},
        SplitCase{"Utf8BomDropped", "\xEF\xBB\xBFhi\r\nyo", "P0'hi' P0'yo'"}),
    [](const auto& info) { return std::string(info.param.name); });

// The splitter's rules applied literally, one byte at a time, as Describe would show the result
// (tabs as items, style 0, paragraph 0, nothing in the document before).
std::string SplitLiterally(const std::string& text) {
  if (text.empty()) return "";  // an empty file adds nothing, not even an empty paragraph
  std::vector<std::string> items;
  std::size_t segStart = 0;
  // The start of the text counts as a pending paragraph, so the first segment gets "P0" even when
  // it is empty.
  bool paraPending = true, pageBreakPending = false;
  // Holds the character that would complete a two-character line end, or -1 for none. The sign is
  // tested before comparing because a byte 0xFF can equal -1 where char is signed.
  int skip = -1;
  // An empty segment is dropped unless it has to open a paragraph. So "a\t\tb" has no item between
  // the tabs, while "\tx" gets an empty paragraph start before its tab.
  auto flush = [&](std::size_t end) {
    const std::string segment = text.substr(segStart, end - segStart);
    if (segment.empty() && !paraPending) return;
    items.push_back((paraPending || pageBreakPending ? (pageBreakPending ? "PB0" : "P0") : "+") + ("'" + segment + "'"));
    paraPending = pageBreakPending = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Swallows the second half of a line end. For "a\r\nb", CR at 1 flushes 'a' and sets skip to
    // LF; LF at 2 only moves segStart to 3, so no empty paragraph appears.
    if (skip >= 0 && c == skip) {
      segStart = i + 1;
      skip = -1;
      continue;
    }
    // The partner must follow at once; after any other character a CR or LF is a line end of its
    // own.
    skip = -1;
    if (c != '\n' && c != '\f' && c != '\r' && c != '\t') continue;
    flush(i);
    segStart = i + 1;
    if (c == '\t') {
      items.push_back(paraPending ? "P0TAB" : "+TAB");
      paraPending = false;
    } else {
      paraPending = true;
      // A form feed leaves skip at -1, so a CR or LF after it starts another paragraph. The page
      // break stays pending until the next flush, which puts it on the paragraph right after the
      // form feed.
      if (c == '\f') pageBreakPending = true;
      else skip = c == '\n' ? '\r' : '\n';
    }
  }
  // After a closing line end this adds the empty last paragraph, "a\r\n" giving "P0'a' P0''";
  // after a closing tab it adds nothing.
  flush(text.size());
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : " ") + item;
  return joined;
}

TEST_F(TextLoaderTest, AgreesWithTheRulesAppliedByteByByte) {
  // Random texts over the characters that matter, long enough for the eight-byte steps.
  unsigned seed = 4242;
  // The fixed seed makes each run repeat the same texts, so a failure can be reproduced. The shift
  // drops the low bits, which repeat quickly in this kind of generator.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // Four of the ten characters are separators, which makes adjacent ones frequent. Zero bytes and
  // non-ASCII bytes are left out because SplitLiterally neither replaces nor decodes them.
  const char alphabet[] = {'a', 'b', 'c', 'd', '\r', '\n', '\t', '\f', '\v', ' '};
  for (int round = 0; round < 2000; ++round) {
    std::string text(next() % 48, ' ');
    for (char& c : text) c = alphabet[next() % sizeof alphabet];
    // Loads append, so the items of the previous round must go before the comparison.
    data_.ClearItems();
    ASSERT_TRUE(Load(text));
    ASSERT_EQ(Describe(data_), SplitLiterally(text)) << ::testing::PrintToString(text);
  }
}

TEST_F(TextLoaderTest, ItemsTakeTheGivenStyles) {
  ASSERT_TRUE(Load("a\tb\r\nc", 3, 1));
  ASSERT_EQ(data_.ItemCount(), 4);
  EXPECT_EQ(Describe(data_), "P1'a' +TAB +'b' P1'c'");
  // Item 1 is missing here because it is the tab, whose StyleNo is not a text style.
  for (int i : {0, 2, 3}) EXPECT_EQ(data_.GetItem(i).StyleNo, 3);
  const auto& tab = dynamic_cast<const TDVTabItemInfo&>(data_.GetItem(1));
  EXPECT_EQ(tab.TextStyleNo, 3);
  EXPECT_TRUE(tab.Leader().empty());
}

TEST_F(TextLoaderTest, NegativeStyleMeansDefaultTextStyle) {
  ASSERT_TRUE(Load("a\tb", -1, 0));
  EXPECT_EQ(data_.GetItem(0).StyleNo, dvikDefaultTextStyle);
  EXPECT_EQ(dynamic_cast<const TDVTabItemInfo&>(data_.GetItem(1)).TextStyleNo, dvikDefaultTextStyle);
}

// The tab becomes a fixed run of spaces, not padding to a column: 'a' is still followed by four.
// The spaces join the surrounding text, so the second line is one item and not an empty start plus
// a tab.
TEST_F(TextLoaderTest, SpacesInTabReplacesTabs) {
  style_->SpacesInTab = 4;
  ASSERT_TRUE(Load("a\tb\r\n\t"));
  EXPECT_EQ(Describe(data_), "P0'a    b' P0'    '");
}

TEST_F(TextLoaderTest, AsSingleParagraphTurnsLinesIntoLineBreaks) {
  ASSERT_TRUE(Load("one\r\ntwo\r\nthree", 0, 0, true));
  EXPECT_EQ(Describe(data_), "P0'one' BR'two' BR'three'");
  EXPECT_TRUE(data_.NewParagraphsAllowed());
}

// With new paragraphs switched off beforehand, only the first item of the document starts a
// paragraph. The load must leave the switch off, not simply turn it on when done.
TEST_F(TextLoaderTest, NewParagraphsAllowedIsRestoredToItsValueAtEntry) {
  data_.SetNewParagraphsAllowed(false);
  data_.AppendTextItem("x", 0, 0, 0, false);
  ASSERT_TRUE(Load("a\r\nb", 0, 0, true));
  EXPECT_FALSE(data_.NewParagraphsAllowed());
  EXPECT_EQ(Describe(data_), "P0'x' BR'a' BR'b'");
}

TEST_F(TextLoaderTest, LoadsAppendToTheDocument) {
  ASSERT_TRUE(Load("a"));
  ASSERT_TRUE(Load("b\r\n"));
  EXPECT_EQ(Describe(data_), "P0'a' P0'b' P0''");
}

// The first paragraph takes number 1 and the later ones 0, including the one after the form feed.
// The last argument ends up as the tag of each item.
TEST_F(TextLoaderTest, SplitterGivesTheFirstParagraphItsOwnStyle) {
  ASSERT_TRUE(SplitText(data_, std::string_view("a\r\nb\fc"), 0, 1, 0, false, false, 7));
  EXPECT_EQ(Describe(data_), "P1'a' P0'b' PB0'c'");
  for (int i = 0; i < data_.ItemCount(); ++i) EXPECT_EQ(data_.GetItem(i).Tag(), 7);
}

// Paragraph number -1 for the first paragraph means that 'a' joins the paragraph of 'x'; the line
// end after it still starts a new one.
TEST_F(TextLoaderTest, SplitterWithoutFirstParagraphContinuesTheLastOne) {
  data_.AppendTextItem("x", 0, 0, 0, false);
  ASSERT_TRUE(SplitText(data_, std::string_view("a\r\nb"), 0, -1, 0, false, false, 0));
  EXPECT_EQ(Describe(data_), "P0'x' +'a' P0'b'");
}

// The style alone decides here: byte E9 would fit an 8-bit item, but a Unicode style needs UTF-16
// text.
TEST_F(TextLoaderTest, UnicodeStyleGetsConvertedText) {
  style_->TextStyles[2].Unicode = true;
  ASSERT_TRUE(Load("caf\xE9\tx", 2));
  EXPECT_EQ(Describe(data_), "P0u'caf\xC3\xA9' +TAB +u'x'");
}

// A document that stands for a table cell: form feeds start no page there.
class CellData : public TCustomDVData {
 public:
  using TCustomDVData::TCustomDVData;
  bool AllowsPageBreaks() const override { return false; }
};

TEST_F(TextLoaderTest, FormFeedInATableCellStartsOnlyAParagraph) {
  CellData cell(style_.get());
  std::istringstream in("a\fb");
  ASSERT_TRUE(LoadTextFromStream(cell, in, 0, 0, false));
  EXPECT_EQ(Describe(cell), "P0'a' P0'b'");
}

// Fails when asked about page breaks, so that a load breaks off at its first form feed.
class FailingData : public TCustomDVData {
 public:
  using TCustomDVData::TCustomDVData;
  bool AllowsPageBreaks() const override { throw std::runtime_error("no"); }
};

// 'b' is added before the page break question throws, and 'c' is never reached. The exception
// comes out as false, items already added stay, and the switch is on again although the load ran
// as a single paragraph.
TEST_F(TextLoaderTest, InterruptedSplitKeepsItsItemsAndRestoresTheSwitch) {
  FailingData data(style_.get());
  std::istringstream in("a\r\nb\fc");
  EXPECT_FALSE(LoadTextFromStream(data, in, 0, 0, true));
  EXPECT_EQ(Describe(data), "P0'a' BR'b'");
  EXPECT_TRUE(data.NewParagraphsAllowed());
}

// Offset 6 is just past "skip\r\n", so the bytes before it must not be read again.
TEST_F(TextLoaderTest, ReadsFromTheStreamPositionOn) {
  std::istringstream in("skip\r\nrest");
  in.seekg(6);
  ASSERT_TRUE(LoadTextFromStream(data_, in, 0, 0, false));
  EXPECT_EQ(Describe(data_), "P0'rest'");
}

TEST_F(TextLoaderTest, StreamAtItsEndAddsNothing) {
  std::istringstream in("abc");
  in.seekg(0, std::ios::end);
  ASSERT_TRUE(LoadTextFromStream(data_, in, 0, 0, false));
  EXPECT_EQ(data_.ItemCount(), 0);
}

// A stream that delivers some bytes, then fails.
class BrokenBuf : public std::streambuf {
 protected:
  // The first call offers the three letters without the terminating zero; the next one throws.
  // Input functions of std::istream catch such an exception and set badbit, so a reader has to
  // check the stream state to tell this from a normal end.
  int_type underflow() override {
    if (served_) throw std::runtime_error("device error");
    served_ = true;
    setg(data_, data_, data_ + 3);
    return traits_type::to_int_type(data_[0]);
  }

 private:
  char data_[4] = "abc";
  bool served_ = false;
};

// The three bytes delivered before the error must not show up as items, so a failed read differs
// from an interrupted split, which keeps what it added.
TEST_F(TextLoaderTest, ReadErrorGivesFalseAndLeavesTheDocumentAlone) {
  BrokenBuf buf;
  std::istream in(&buf);
  EXPECT_FALSE(LoadTextFromStream(data_, in, 0, 0, false));
  EXPECT_EQ(data_.ItemCount(), 0);
}

// UTF-8 files keep their characters.

TEST_F(TextLoaderTest, Utf8ThatFitsTheCodePageBecomes8BitText) {
  ASSERT_TRUE(Load("caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D\r\n\xE2\x82\xAC"));
  EXPECT_EQ(Describe(data_), "P0'caf\xE9 \x93q\x94' P0'\x80'");
  // Still the six initial styles: text that fits the code page needs no Unicode copy.
  EXPECT_EQ(style_->TextStyles.Count(), 6);
}

TEST_F(TextLoaderTest, Utf8WithBomThatFitsBecomes8BitText) {
  ASSERT_TRUE(Load("\xEF\xBB\xBF" "caf\xC3\xA9"));
  EXPECT_EQ(Describe(data_), "P0'caf\xE9'");
}

// The new style is number 6, and its own charset decides whether the text fits. Six bytes of UTF-8
// become three, one for each letter.
TEST_F(TextLoaderTest, Utf8InTheStylesOwnCodePage) {
  TFontInfo& cyrillic = style_->TextStyles.Add();
  cyrillic.Charset = 204;
  ASSERT_TRUE(Load("\xD0\x9F\xD1\x80\xD0\xB8", 6));  // "При"
  EXPECT_EQ(Describe(data_), "P0'\xCF\xF0\xE8'");
}

// One letter outside the code page turns the whole load to Unicode, including 'x  y' and the euro
// sign, which would fit by themselves.
TEST_F(TextLoaderTest, Utf8ThatDoesNotFitBecomesUnicodeItemsInAUnicodeCopyOfTheStyle) {
  const std::string text = "\xD0\x9F\xD1\x80\xD0\xB8\tx  y\r\n\xE2\x82\xAC\r\n";  // "При", tab, ..., "€"
  ASSERT_TRUE(Load(text, 3, 1));
  ASSERT_EQ(style_->TextStyles.Count(), 7);
  const TFontInfo& copy = style_->TextStyles[6];
  EXPECT_TRUE(copy.Unicode);
  EXPECT_FALSE(copy.Standard);
  // The Unicode property is named as the one that may differ; the rest of the font must match
  // style 3.
  EXPECT_TRUE(copy.IsEqual(style_->TextStyles[3], {TDVFontInfoProperty::dvfiUnicode}));
  EXPECT_EQ(Describe(data_), "P1u'\xD0\x9F\xD1\x80\xD0\xB8' +TAB +u'x  y' P1u'\xE2\x82\xAC' P1u''");
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(data_.GetItem(i).StyleNo, 6);
  EXPECT_EQ(dynamic_cast<const TDVTabItemInfo&>(data_.GetItem(1)).TextStyleNo, 6);

  // The next load finds the copy instead of adding another.
  ASSERT_TRUE(Load("\xCE\xB1", 3, 1));  // Greek alpha
  EXPECT_EQ(style_->TextStyles.Count(), 7);
  EXPECT_EQ(data_.GetItem(data_.ItemCount() - 1).StyleNo, 6);
}

// Same splitting rules on the Unicode path: the tab becomes two spaces, CR CR leaves an empty
// paragraph, the form feed gives "PB0", and LF CR is one line end.
TEST_F(TextLoaderTest, UnicodeItemsFollowTheSameRules) {
  style_->SpacesInTab = 2;
  ASSERT_TRUE(Load("\xCE\xB1\tb\r\rc\fd\n\re", 0, 0, false));
  EXPECT_EQ(Describe(data_), "P0u'\xCE\xB1  b' P0u'' P0u'c' PB0u'd' P0u'e'");
}

TEST_F(TextLoaderTest, UnicodeItemsAsSingleParagraph) {
  ASSERT_TRUE(Load("\xCE\xB1\r\n\xCE\xB2", 0, 0, true));
  EXPECT_EQ(Describe(data_), "P0u'\xCE\xB1' BRu'\xCE\xB2'");
  EXPECT_TRUE(data_.NewParagraphsAllowed());
}

TEST_F(TextLoaderTest, ZeroBytesInUtf8BecomeQuestionMarks) {
  ASSERT_TRUE(Load("\xCE\xB1\0b"s));
  EXPECT_EQ(Describe(data_), "P0u'\xCE\xB1?b'");
}

// The byte order mark settles that the file is UTF-8, so a bad byte is replaced by U+FFFD. Without
// the mark, invalid UTF-8 stays 8-bit text, as in the Windows1252StaysBytes case. U+FFFD has no
// place in the code page, hence the Unicode item.
TEST_F(TextLoaderTest, InvalidUtf8AfterABomBecomesReplacementCharacters) {
  ASSERT_TRUE(Load("\xEF\xBB\xBF" "a\xFF"));
  EXPECT_EQ(Describe(data_), "P0u'a\xEF\xBF\xBD'");
}

TEST(UnicodeCopyOfTextStyle, FindsAnEqualUnicodeStyleOrAddsOne) {
  auto style = CreateInitialStyleSheet();
  TFontInfo& other = style->TextStyles.Add();  // 6: Unicode, but bold
  other.Unicode = true;
  other.Style = {TFontStyle::fsBold};
  // Style 6 is Unicode but bold, so it is no match for style 0 and a new style 7 is added. The
  // second call finds it, and styles that are already Unicode return their own number, which
  // leaves the count at 8.
  EXPECT_EQ(UnicodeCopyOfTextStyle(*style, 0), 7);
  EXPECT_EQ(UnicodeCopyOfTextStyle(*style, 0), 7);
  EXPECT_EQ(UnicodeCopyOfTextStyle(*style, 7), 7);
  EXPECT_EQ(UnicodeCopyOfTextStyle(*style, 6), 6);
  EXPECT_EQ(style->TextStyles.Count(), 8);
  EXPECT_EQ(style->TextStyles[7].StyleName, "Normal text");
}

// Files.

class TextFileTest : public TextLoaderTest {
 protected:
  // The process id and test name keep tests that run in parallel out of each other's files. Names
  // of parameterized tests contain a slash, so the path can have more than one new level and needs
  // create_directories.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pennaro-text-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // The error_code forms do not throw, so it does not matter that most tests have no locked.txt.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir_ / "locked.txt", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  // Binary mode keeps CR and LF as given. The temporary stream is closed at the end of its
  // statement, so the file is complete before the path is returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(TextFileTest, LoadsAFile) {
  EXPECT_TRUE(LoadText(data_, Write("a.txt", "one\r\n\ttwo"), 0, 0, false));
  EXPECT_EQ(Describe(data_), "P0'one' P0'' +TAB +'two'");
}

TEST_F(TextFileTest, LoadsTheFixtureArticle) {
  ASSERT_TRUE(LoadText(data_, PENNARO_TEST_DATA_DIR "/text/article.txt", 0, 0, false));
  EXPECT_EQ(Describe(data_),
            "P0'Caf\xE9 notes' P0'' P0'Price:' +TAB +'5 \x80' P0'Next page' PB0'The end.' P0''");
}

TEST_F(TextFileTest, FileWithoutASizeIsReadToItsEnd) {
  // Files under /proc report size 0 and still have content.
  ASSERT_TRUE(LoadText(data_, "/proc/self/comm", 0, 0, false));
  // The process name ends with a line feed, which gives a second, empty paragraph.
  ASSERT_EQ(data_.ItemCount(), 2);
  EXPECT_FALSE(data_.GetItemText(0).empty());
  EXPECT_EQ(data_.GetItemText(1), "");
}

TEST_F(TextFileTest, LargeFileInOnePiece) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\tcell\r\n";
  ASSERT_TRUE(LoadText(data_, Write("large.txt", text), 0, 0, false));
  // Each line gives three items, text, tab and cell, and the last line end adds one empty
  // paragraph. Line i therefore starts at item 3 * i and its cell is at 3 * i + 2.
  ASSERT_EQ(data_.ItemCount(), 20000 * 3 + 1);
  EXPECT_EQ(data_.GetItemText(3 * 19999), "line 19999");
  EXPECT_EQ(data_.GetItemText(3 * 19999 + 2), "cell");
}

TEST_F(TextFileTest, EmptyFileGivesTrueAndNoItems) {
  EXPECT_TRUE(LoadText(data_, Write("empty.txt", ""), 0, 0, false));
  EXPECT_EQ(data_.ItemCount(), 0);
}

TEST_F(TextFileTest, MissingFileGivesFalse) {
  data_.AppendTextItem("kept", 0, 0, 0, false);
  EXPECT_FALSE(LoadText(data_, (dir_ / "missing.txt").string(), 0, 0, false));
  EXPECT_EQ(Describe(data_), "P0'kept'");
}

// On Linux a directory can often be opened like a file and fails only when read, so this must not
// pass for an empty file.
TEST_F(TextFileTest, DirectoryGivesFalse) {
  EXPECT_FALSE(LoadText(data_, dir_.string(), 0, 0, false));
  EXPECT_EQ(data_.ItemCount(), 0);
}

// Runs out of memory at the first form feed.
class ExhaustedData : public TCustomDVData {
 public:
  using TCustomDVData::TCustomDVData;
  bool AllowsPageBreaks() const override { throw std::bad_alloc(); }
};

struct LoadResultCase {
  const char* name;
  bool exhausted;  // an ExhaustedData document
  const char* bytes;  // nullptr: the file is missing
  TTextLoadResult expected;
};

class TextLoadResults : public TextFileTest, public ::testing::WithParamInterface<LoadResultCase> {};

TEST_P(TextLoadResults, TellWhyALoadFailed) {
  const LoadResultCase& c = GetParam();
  const std::string path = c.bytes ? Write("r.txt", c.bytes) : (dir_ / "missing.txt").string();
  ExhaustedData exhausted(style_.get());
  // A reference picks the document, so both loads below go to the same one. The second load
  // appends to whatever the first left; only the return values are compared.
  TCustomDVData& data = c.exhausted ? exhausted : data_;
  EXPECT_EQ(LoadTextFile(data, path, 0, 0, false), c.expected);
  EXPECT_EQ(LoadText(data, path, 0, 0, false), c.expected == TTextLoadResult::Ok);
}

// ExhaustedData throws only when asked about page breaks, so "a\tb" loads normally with it. The
// Unicode case starts with a letter outside the code page, so the form feed is met on the other
// path and must give the same result.
INSTANTIATE_TEST_SUITE_P(
    Files, TextLoadResults,
    ::testing::Values(LoadResultCase{"Loaded", false, "a\fb", TTextLoadResult::Ok},
                      LoadResultCase{"Missing", false, nullptr, TTextLoadResult::CannotRead},
                      LoadResultCase{"OutOfMemory", true, "a\fb", TTextLoadResult::OutOfMemory},
                      // UTF-8 that does not fit the code page goes the Unicode way.
                      LoadResultCase{"OutOfMemoryInUnicode", true, "\xD0\x96\f", TTextLoadResult::OutOfMemory},
                      LoadResultCase{"NoFormFeedNoFailure", true, "a\tb", TTextLoadResult::Ok}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFileTest, UnreadableFileGivesFalse) {
  const std::string path = Write("locked.txt", "secret");
  ::chmod(path.c_str(), 0);
  // A user such as root can read the file despite its mode, and then there is no failure to test.
  if (std::ifstream(path).is_open()) GTEST_SKIP() << "running with rights that read any file";
  EXPECT_FALSE(LoadText(data_, path, 0, 0, false));
  EXPECT_EQ(data_.ItemCount(), 0);
}

}  // namespace
}  // namespace pennaro
