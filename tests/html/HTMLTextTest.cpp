// Escaping, colours, font sizes, charset names and font tags.
#include "html/HTMLText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "document/DVStyle.h"
#include "html/HTMLFontTags.h"
#include "html/HTMLOutput.h"
#include "platform/CodePages.h"

namespace pennaro {
namespace {

using namespace std::string_literals;

// Pins the exact output of the functions that escape text and attributes, format colours, sizes
// and charset names, and build font tags. Fixed tables state the rules; random texts then compare
// the fast code with a slower reference, either plain replacement passes or converting first and
// escaping after. The random generators start from fixed seeds, so a failing text comes up again
// on the next run. The two writer tests check that long texts sent to a stream read the same as
// the string functions' results. The font tag tests add styles to an initial style sheet and check
// opening and closing tags in both modes.
struct EscapeCase {
  // A std::string and not a char pointer, because one case has a zero byte in the middle.
  std::string text;
  std::string expected;
};

// PrintToString writes unprintable bytes as escapes, so a failing case can be read.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class EscapeHTMLTextCases : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeHTMLTextCases, Escapes) { EXPECT_EQ(EscapeHTMLText(GetParam().text), GetParam().expected); }

// In a run of spaces all but the last become &nbsp;, so four spaces give three of them and one
// plain space. Quotes, tabs, zero bytes and bytes above 127 pass unchanged. The last two cases
// place their runs at index 7 and index 8, across and right after the first eight bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, EscapeHTMLTextCases,
    ::testing::Values(EscapeCase{"", ""}, EscapeCase{"plain", "plain"}, EscapeCase{"a b", "a b"},
                      EscapeCase{"a  b", "a&nbsp; b"}, EscapeCase{"a    b", "a&nbsp;&nbsp;&nbsp; b"},
                      EscapeCase{" ", " "}, EscapeCase{"  ", "&nbsp; "}, EscapeCase{"a ", "a "},
                      EscapeCase{" a  ", " a&nbsp; "}, EscapeCase{"x&lt;", "x&amp;lt;"},
                      EscapeCase{"<b>", "&lt;b&gt;"}, EscapeCase{"a&&b", "a&amp;&amp;b"},
                      EscapeCase{"\"q\" 'a'\t\xE9\x80", "\"q\" 'a'\t\xE9\x80"},
                      EscapeCase{"& <  >", "&amp; &lt;&nbsp; &gt;"}, EscapeCase{"a\0 b"s, "a\0 b"s},
                      EscapeCase{"a longer line, no markup", "a longer line, no markup"},
                      EscapeCase{"1234567  90 <tag> & more", "1234567&nbsp; 90 &lt;tag&gt; &amp; more"},
                      EscapeCase{"12345678 " "  end", "12345678&nbsp;&nbsp; end"}));

class EscapeHTMLAttributeCases : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeHTMLAttributeCases, Escapes) { EXPECT_EQ(EscapeHTMLAttribute(GetParam().text), GetParam().expected); }

// Spaces stay (no &nbsp; in a value); apostrophes stay, as every value is in double quotes.
INSTANTIATE_TEST_SUITE_P(
    Table, EscapeHTMLAttributeCases,
    ::testing::Values(EscapeCase{"", ""}, EscapeCase{"Tom &amp; Jerry", "Tom &amp;amp; Jerry"},
                      EscapeCase{"Tom & Jerry", "Tom &amp; Jerry"}, EscapeCase{"a\"b", "a&quot;b"},
                      EscapeCase{"<&>'", "&lt;&amp;&gt;'"}, EscapeCase{"a  b\t", "a  b\t"},
                      EscapeCase{"caf\xE9", "caf\xE9"},
                      EscapeCase{"\" onmouseover=\"x", "&quot; onmouseover=&quot;x"}));

TEST(HTMLTitleAttribute, TheEscapedTextInTitle) {
  // Empty text gives no attribute at all, not an empty title.
  EXPECT_EQ(HTMLTitleAttribute(""), "");
  EXPECT_EQ(HTMLTitleAttribute("Tom & \"Jerry\""), "title=\"Tom &amp; &quot;Jerry&quot;\"");
}

// The escaping rules applied literally, one replacement pass after the other.
std::string EscapeLiterally(std::string s) {
  auto replaceAll = [&s](const std::string& from, const std::string& to) {
    // The search goes on behind the replacement; otherwise the ampersand of a fresh "&amp;" would
    // be found again without end.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
  };
  // The ampersand has to go first: done later, it would turn the "&lt;" made from "<" into
  // "&amp;lt;".
  replaceAll("&", "&amp;");
  replaceAll(">", "&gt;");
  replaceAll("<", "&lt;");
  // The space left by one replacement can pair with the next one: three spaces become "&nbsp;" and
  // two spaces, then two "&nbsp;" and one space.
  for (std::size_t at = s.find("  "); at != std::string::npos; at = s.find("  ")) s.replace(at, 2, "&nbsp; ");
  return s;
}

TEST(EscapeHTMLText, AgreesWithTheRulesAppliedOneByOne) {
  // Random texts over the characters that matter, long enough for the eight-byte steps.
  unsigned seed = 12345;
  // Takes the upper bits, because the low bits of such a generator repeat after a few steps.
  // Unsigned overflow wraps by definition.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // Three of the eight entries are spaces, so runs of them come up often.
  const char alphabet[] = {'a', ' ', ' ', ' ', '&', '<', '>', '\xE9'};
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 39, so the empty text is among them.
    std::string text(next() % 40, ' ');
    for (char& c : text) c = alphabet[next() % sizeof alphabet];
    ASSERT_EQ(EscapeHTMLText(text), EscapeLiterally(text)) << '"' << text << '"';
  }
}

TEST(EscapeHTMLText, SparseMarkupInLongTextsAgreesWithTheRulesAppliedOneByOne) {
  // Mostly letters and lone spaces, so that whole sixteen-byte steps pass before a hit at any
  // position, including a pair of spaces split across two steps.
  unsigned seed = 777;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const char rare[] = {'&', '<', '>', ' '};
  for (int round = 0; round < 3000; ++round) {
    std::string text(next() % 100, 'a');
    // Puts lone spaces at 4, 9, 14 and so on, which are to pass unchanged.
    for (std::size_t i = 4; i < text.size(); i += 5) text[i] = ' ';
    // Overwrites up to two places; a space landing beside a lone one makes a pair. The check for
    // empty text avoids a remainder by zero.
    for (unsigned k = next() % 3; k > 0 && !text.empty(); --k) text[next() % text.size()] = rare[next() % 4];
    ASSERT_EQ(EscapeHTMLText(text), EscapeLiterally(text)) << '"' << text << '"';
  }
}

TEST(EscapeHTMLText, MillionSpacesInLinearTime) {
  // Rescanning from the start after each replacement would take hours here.
  const std::string spaces(1'000'000, ' ');
  std::string expected;
  // Six bytes for each "&nbsp;" is enough, as the last space takes only one.
  expected.reserve(6 * spaces.size());
  // Starts at 1 because the last space of the run stays plain.
  for (std::size_t i = 1; i < spaces.size(); ++i) expected += "&nbsp;";
  expected += ' ';
  EXPECT_EQ(EscapeHTMLText(spaces), expected);
}

// One pass over 8-bit text converts and escapes it only where that is the same as converting
// first: code pages that convert byte by byte and keep ASCII.
TEST(THTMLByteForms, MadeOnlyForCodePagesConvertedByteByByte) {
  // In 932, 936, 950 and UTF-8 a character can take several bytes, so no table with one entry per
  // byte can convert them, and Make returns null.
  const std::pair<CodePage, bool> table[] = {
      {CP_ACP, true}, {1252, true}, {1251, true}, {1250, true}, {437, true}, {10000, true},
      {999, true},  // a code page this system lacks converts as the system code page
      {932, false}, {936, false}, {950, false}, {CP_UTF8, false},
      {CP_SYMBOL, false},  // ASCII letters become private-use characters
  };
  for (const auto& [cp, made] : table) EXPECT_EQ(THTMLByteForms::Make(cp) != nullptr, made) << cp;
}

TEST(THTMLByteForms, EscapingInOnePassAgreesWithConvertingThenEscaping) {
  unsigned seed = 4242;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // Byte 0x81 has no character assigned in 1252, so both ways must also agree on such bytes.
  const char alphabet[] = {'a', ' ', ' ', '&', '<', '>', '\x80', '\x81', '\xA0', '\xE9', '\xFF', '\xC0'};
  for (const CodePage cp : {CodePage(1252), CodePage(1251), CodePage(1253), CodePage(437), CodePage(10000)}) {
    const auto forms = THTMLByteForms::Make(cp);
    // Null means the code page has no one-pass form, and then there is nothing to compare.
    ASSERT_TRUE(forms) << cp;
    for (int round = 0; round < 1000; ++round) {
      std::string text(next() % 60, ' ');
      for (char& c : text) c = alphabet[next() % sizeof alphabet];
      // Begins empty in each round, as the call below appends to what is there.
      std::string onePass;
      AppendEscapedHTMLText(onePass, text, forms.get());
      ASSERT_EQ(onePass, EscapeHTMLText(AnsiToUtf8(text, cp))) << cp << " \"" << text << '"';
    }
  }
}

// Long texts go into the output buffer in pieces; a run of spaces or a surrogate pair across a
// cut reads as in one piece.
TEST(WriteEscapedHTMLText, LongTextsWrittenInPiecesReadAsOne) {
  // This makes 24581 bytes, enough to pass three multiples of 8192.
  std::string text(3 * 8192 + 5, 'a');
  // The first three places form a run across 8192 and must give two "&nbsp;" and a space. The one
  // at 16383 stands alone right before the next multiple and must stay plain.
  for (std::size_t at : {std::size_t(8190), std::size_t(8191), std::size_t(8192), std::size_t(16383)})
    text[at] = ' ';
  // A byte that grows to two in UTF-8 and a markup character sit on either side of 24576.
  text[24575] = '\xE9';
  text[24576] = '<';
  const auto forms = THTMLByteForms::Make(1252);
  for (const bool utf8 : {false, true}) {
    std::ostringstream stream;
    {
      THTMLOutput out(stream);
      // Null forms leave the bytes unconverted, so the same text is checked both ways.
      WriteEscapedHTMLText(out, text, utf8 ? forms.get() : nullptr);
      // Sends on what is still in the buffer before the stream is read below.
      out.Flush();
    }
    EXPECT_EQ(stream.str(), EscapeHTMLText(utf8 ? AnsiToUtf8(text, 1252) : text)) << utf8;
  }
}

TEST(WriteEscapedHTMLUnicodeText, LongTextsWrittenInPiecesReadAsOne) {
  std::u16string text(2 * 8192 + 3, u'\u0416');
  // Three spaces over the first cut: expected are a plain one, "&nbsp;" and a plain one, so the
  // writer has to carry its state for spaces from piece to piece.
  text[8190] = u' ';
  text[8191] = u' ';
  text[8192] = u' ';
  // Taken apart, the halves would be written as two lone surrogates instead of one character.
  text[16383] = char16_t(0xD83D);  // a pair across the second cut
  text[16384] = char16_t(0xDE00);
  // This is the last character, and a last space becomes "&nbsp;"; the ends of earlier pieces must
  // not be treated that way.
  text[16386] = u' ';
  for (const bool utf8 : {false, true}) {
    std::ostringstream stream;
    {
      THTMLOutput out(stream);
      // The writer takes the 16-bit text packed into bytes, low byte first, while the string
      // function below takes it as it is.
      WriteEscapedHTMLUnicodeText(out, PackUtf16LE(text), false, utf8);
      out.Flush();
    }
    EXPECT_EQ(stream.str(), EscapeHTMLUnicodeText(text, false, utf8)) << utf8;
  }
}

struct UnicodeEscapeCase {
  std::u16string text;
  // When true, markup and plain spaces are kept as they stand and only the no-break space and
  // characters above 127 are replaced.
  bool htmlCode;
  std::string expected;
};

// Prints the expected result, which is plain readable text, in place of the 16-bit input.
void PrintTo(const UnicodeEscapeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.expected); }

class EscapeHTMLUnicodeTextCases : public ::testing::TestWithParam<UnicodeEscapeCase> {};

TEST_P(EscapeHTMLUnicodeTextCases, Escapes) {
  EXPECT_EQ(EscapeHTMLUnicodeText(GetParam().text, GetParam().htmlCode), GetParam().expected);
}

// Spaces alternate here, starting with a plain one: "a  b" gives "a &nbsp;b", where the 8-bit
// function gives "a&nbsp; b". A surrogate pair becomes one number: 0x10000 + 0x3D * 0x400 + 0x200
// = 128512. A lone surrogate is written as its own value, 0xD800 as 55296.
INSTANTIATE_TEST_SUITE_P(
    Table, EscapeHTMLUnicodeTextCases,
    ::testing::Values(
        UnicodeEscapeCase{u"", false, ""}, UnicodeEscapeCase{u"abc", false, "abc"},
        UnicodeEscapeCase{u"a<b>&c", false, "a&lt;b&gt;&amp;c"},
        // The flag starts set: a leading space is non-breaking; so is a last one.
        UnicodeEscapeCase{u" a", false, "&nbsp;a"}, UnicodeEscapeCase{u"a ", false, "a&nbsp;"},
        UnicodeEscapeCase{u"a b", false, "a b"}, UnicodeEscapeCase{u"a  b", false, "a &nbsp;b"},
        UnicodeEscapeCase{u"a   b", false, "a &nbsp; b"}, UnicodeEscapeCase{u"&  ", false, "&amp; &nbsp;"},
        UnicodeEscapeCase{u"\u00A0 ", false, "&nbsp;&nbsp;"},
        UnicodeEscapeCase{u"a\u00A0 b", false, "a&nbsp; b"},
        UnicodeEscapeCase{u"\u0416\u00E9\u20AC", false, "&#1046;&#233;&#8364;"},
        UnicodeEscapeCase{u"\u0416 x", false, "&#1046; x"},
        UnicodeEscapeCase{u"\U0001F600", false, "&#128512;"},
        UnicodeEscapeCase{u"\xD800x\xDC00"s, false, "&#55296;x&#56320;"},
        UnicodeEscapeCase{u"<b> \u00A0\u0416</b>", true, "<b> &nbsp;&#1046;</b>"}));

// With UTF-8 output the markup and space rules stay; only the characters above 127 change.
TEST(EscapeHTMLUnicodeText, Utf8KeepsTheRulesAndWritesCharactersAsUtf8) {
  // 0x7F, 0x80, 0x7FF and 0x800 are the edges where UTF-8 goes from one byte to two and from two
  // to three. A lone surrogate becomes U+FFFD, the bytes EF BF BD.
  const UnicodeEscapeCase cases[] = {
      {u"a<b>&c", false, "a&lt;b&gt;&amp;c"},
      {u" \u0416  \u00E9 ", false, "&nbsp;\xD0\x96 &nbsp;\xC3\xA9&nbsp;"},
      {u"\u00A0 \u20AC\uFFFD", false, "&nbsp;&nbsp;\xE2\x82\xAC\xEF\xBF\xBD"},
      {u"\u007F\u0080\u07FF\u0800", false, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
      // Beyond the Basic Multilingual Plane: a reference, as 3-byte utf8 columns need.
      {u"\U0001F600x", false, "&#128512;x"},
      // Lone surrogates would be invalid UTF-8.
      {u"\xD800x\xDC00"s, false, "\xEF\xBF\xBDx\xEF\xBF\xBD"},
      {u"\xDBFF"s, false, "\xEF\xBF\xBD"},
      {u"<b>\u0416</b>", true, "<b>\xD0\x96</b>"},
  };
  for (const UnicodeEscapeCase& c : cases)
    EXPECT_EQ(EscapeHTMLUnicodeText(c.text, c.htmlCode, true), c.expected) << ::testing::PrintToString(c.expected);
}

// The low byte of a colour is red, so 0x00123456 is written 56, 34, 12. The second argument adds
// quotes, but clNone stays empty even then, which lets a caller leave the attribute out.
TEST(HTMLColor, ResolvesAndFormats) {
  EXPECT_EQ(HTMLColor(clNone, false), "");
  EXPECT_EQ(HTMLColor(clNone, true), "");
  EXPECT_EQ(HTMLColor(clWindowText, false), "#000000");
  EXPECT_EQ(HTMLColor(clWindow, true), "\"#ffffff\"");
  EXPECT_EQ(HTMLColor(clBtnFace, false), "#f0f0f0");
  EXPECT_EQ(HTMLColor(clHighlight, false), "#0078d7");
  EXPECT_EQ(HTMLColor(clBlue, true), "\"#0000ff\"");
  EXPECT_EQ(HTMLColor(0x00123456, false), "#563412");
  EXPECT_EQ(HTMLColor(0x00ABCDEF, false), "#efcdab");
}

// The sizes end at 8, 10, 12, 14, 18 and 24 points, and the table tests both sides of each edge.
// Anything larger is 7, and zero or negative points give 1.
TEST(HTMLFontSize, ByTable) {
  const std::pair<int, int> table[] = {{-3, 1}, {0, 1}, {8, 1},  {9, 2},  {10, 2}, {11, 3}, {12, 3}, {13, 4},
                                       {14, 4}, {15, 5}, {18, 5}, {19, 6}, {24, 6}, {25, 7}, {72, 7}};
  for (const auto& [points, size] : table) EXPECT_EQ(HTMLFontSize(points), size) << points << " pt";
}

// The last four charsets have no name and give an empty string.
TEST(HTMLCharsetName, ByTable) {
  const std::pair<int, const char*> table[] = {
      {0, "Windows-1252"}, {128, "shift_jis"},    {129, "EUC-KR"},       {130, "CP1361"},
      {134, "gb2312"},     {136, "big5"},         {161, "Windows-1253"}, {162, "Windows-1254"},
      {163, "Windows-1258"}, {177, "Windows-1255"}, {178, "Windows-1256"}, {186, "Windows-1257"},
      {204, "Windows-1251"}, {222, "Windows-874"},  {238, "Windows-1250"}, {255, "ascii"},
      {1, ""},             {2, ""},               {77, ""},              {200, ""}};
  for (const auto& [charset, name] : table) EXPECT_EQ(HTMLCharsetName(charset), name) << charset;
}

class FontTagsTest : public ::testing::Test {
 protected:
  // A text style that starts as a copy of style 0.
  TFontInfo& Add() { return style_->TextStyles.Add(style_->TextStyles[0]); }
  std::string Open(int no, THTMLFontTagMode mode) { return GetFontOpenTags(*style_, no, mode); }
  std::string Close(int no, THTMLFontTagMode mode) { return GetFontCloseTags(*style_, no, mode); }
  // Holds text styles 0 to 5, so the first Add in a test is number 6 and later ones count on from
  // there.
  std::unique_ptr<TDVStyle> style_ = CreateInitialStyleSheet();
  static constexpr auto kAbs = THTMLFontTagMode::Absolute;
  static constexpr auto kRel = THTMLFontTagMode::RelativeToBase;
};

TEST_F(FontTagsTest, AbsoluteModeWritesEverything) {
  EXPECT_EQ(Open(0, kAbs), "<font size=2 color=\"#000000\" face=\"Arial\">");
  EXPECT_EQ(Close(0, kAbs), "</font>");
  EXPECT_EQ(Open(1, kAbs), "<font size=2 color=\"#0000ff\" face=\"Arial\"><b>");
  EXPECT_EQ(Close(1, kAbs), "</b></font>");
  TFontInfo& all = Add();
  // Listed out of order on purpose of the check below: the tags always open as b, i, u, s and
  // close in reverse.
  all.Style = {TFontStyle::fsStrikeOut, TFontStyle::fsBold, TFontStyle::fsUnderline, TFontStyle::fsItalic};
  all.SubSuperScriptType = TDVSubSuperScriptType::dvsssSuperScript;
  all.Size = 30;
  all.FontName = "Times New Roman";
  EXPECT_EQ(Open(6, kAbs), "<font size=7 color=\"#000000\" face=\"Times New Roman\"><b><i><u><s><sup>");
  EXPECT_EQ(Close(6, kAbs), "</sup></s></u></i></b></font>");
}

TEST_F(FontTagsTest, RelativeModeWritesOnlyDifferences) {
  Add();  // 6: same as style 0
  EXPECT_EQ(Open(6, kRel), "");
  EXPECT_EQ(Close(6, kRel), "");

  Add().FontName = "ARIAL";  // 7: the face differs only in case
  EXPECT_EQ(Open(7, kRel), "");

  TFontInfo& face = Add();  // 8
  face.FontName = "Courier New";
  EXPECT_EQ(Open(8, kRel), "<font face=\"Courier New\">");
  EXPECT_EQ(Close(8, kRel), "</font>");

  TFontInfo& mixed = Add();  // 9
  mixed.Size = 12;
  mixed.Style = {TFontStyle::fsItalic};
  mixed.SubSuperScriptType = TDVSubSuperScriptType::dvsssSubscript;
  // Size, italics and subscript differ from style 0; colour and face are the same and stay out of
  // the font tag.
  EXPECT_EQ(Open(9, kRel) + "text" + Close(9, kRel), "<font size=3><i><sub>text</sub></i></font>");

  // Size 9 and 10 both give HTML size 2, but the point sizes differ.
  Add().Size = 9;  // 10
  EXPECT_EQ(Open(10, kRel), "<font size=2>");
  EXPECT_EQ(Close(10, kRel), "</font>");

  TFontInfo& shifted = Add();  // 11
  // The sign alone picks the tag: below the line gives sub, above gives sup. No font tag is
  // needed, as nothing else differs.
  shifted.VShift = -20;
  EXPECT_EQ(Open(11, kRel) + Close(11, kRel), "<sub></sub>");
  shifted.VShift = 20;
  EXPECT_EQ(Open(11, kRel) + Close(11, kRel), "<sup></sup>");
}

TEST_F(FontTagsTest, RelativeModeUndoesTheBaseStyles) {
  TFontInfo& base = style_->TextStyles[0];
  base.Style = {TFontStyle::fsBold, TFontStyle::fsUnderline};
  TFontInfo& italic = Add();  // 6
  italic.Style = {TFontStyle::fsItalic, TFontStyle::fsBold};
  // The base leaves b and u open around the item. Bold is shared and stays, underline is closed
  // before the text and opened again after it, and italics go inside.
  EXPECT_EQ(Open(6, kRel) + "x" + Close(6, kRel), "</u><i>x</i><u>");
  Add().Style = {};  // 7
  // Both base tags are closed, the inner u first, and opened again as b then u, so the nesting
  // around the next item is as before.
  EXPECT_EQ(Open(7, kRel) + "x" + Close(7, kRel), "</u></b>x<b><u>");
}

TEST_F(FontTagsTest, FaceNameConvertedToUtf8OnRequest) {
  TFontInfo& face = Add();
  face.FontName = "Caf\xE9";
  EXPECT_EQ(GetFontOpenTags(*style_, 6, kRel, false), "<font face=\"Caf\xE9\">");
  EXPECT_EQ(GetFontOpenTags(*style_, 6, kRel, true), "<font face=\"Caf\xC3\xA9\">");
  // The charset of the style decides how its face name is read: in code page 1251 the byte 0xC0 is
  // U+0410, which is \xD0\x90 in UTF-8.
  face.Charset = 204;
  face.FontName = "\xC0";
  EXPECT_EQ(GetFontOpenTags(*style_, 6, kAbs, true), "<font size=2 color=\"#000000\" face=\"\xD0\x90\">");
}

// A font name comes from the article: it cannot end the attribute.
TEST_F(FontTagsTest, FaceNameEscapedAsAnAttribute) {
  Add().FontName = "A\" onmouseover=\"x&<>";
  EXPECT_EQ(GetFontOpenTags(*style_, 6, kRel, false), "<font face=\"A&quot; onmouseover=&quot;x&amp;&lt;&gt;\">");
}

}  // namespace
}  // namespace pennaro
