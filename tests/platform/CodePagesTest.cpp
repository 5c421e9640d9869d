/*
 * Checks conversions between 8-bit code pages, UTF-16 and UTF-8 in three ways: against
 * hand-written bytes and text, against glibc's iconv for page 1252, and by converting there and
 * back. Table rows pair an input with its expected result, and the loops over the larger tables
 * name the current row with SCOPED_TRACE, so a failure points at its data. The UTF-8 routes are
 * compared with the route through UTF-16, which ties them to the same expectations. The tests
 * share no variables.
 */
#include "platform/CodePages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <thread>
#include <vector>

namespace pennaro {
namespace {

// Byte b stands at index b, so callers can use a byte's value as the index into the converted
// text. The string starts with a NUL and needs its stored length.
std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(char(b));
  return s;
}

// glibc's own reading of one byte, or 0 when it rejects the byte.
char16_t GlibcByte(const char* name, unsigned char byte) {
  // iconv_open takes the target first. Naming the byte order keeps iconv from writing a byte order
  // mark, which would break the two-byte check below.
  iconv_t cd = iconv_open("UTF-16LE", name);
  // Failure is the value -1, not a null pointer. An unknown name therefore looks the same to the
  // caller as a rejected byte.
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in = char(byte);
  // iconv moves both pointers and lowers both counts, so they must be variables.
  char* inp = &in;
  std::size_t inLeft = 1;
  unsigned char out[8];
  char* outp = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  // What was written is 8 minus what is left. Two bytes mean exactly one UTF-16 unit.
  if (r == static_cast<std::size_t>(-1) || sizeof out - outLeft != 2) return 0;
  // Low byte first: 0x80 in CP1252 gives AC 20, hence 0x20AC.
  return char16_t(out[0] | (out[1] << 8));
}

TEST(CodePages, Windows1252BuiltInTableMatchesGlibcAndKeepsUndefinedBytes) {
  const std::u16string u = AnsiToUnicode(AllBytes(), 1252);
  ASSERT_EQ(u.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    char16_t glibc = GlibcByte("CP1252", std::uint8_t(b));
    // Byte 0 properly decodes to U+0000, which equals GlibcByte's mark for rejection, so it is let
    // through here by its value.
    if (glibc != 0 || b == 0) {
      EXPECT_EQ(u[b], glibc) << "byte " << b;
    } else {
      EXPECT_EQ(u[b], char16_t(b)) << "undefined byte " << b << " is the C1 control of its value";
    }
  }
  // Fixed values keep the five undefined bytes pinned down whatever the installed glibc answers.
  for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(u[b], char16_t(b));
  EXPECT_EQ(u[0x80], u'\u20AC');
  EXPECT_EQ(u[0x9F], u'\u0178');
  EXPECT_EQ(UnicodeToAnsi(u, 1252), AllBytes());
  EXPECT_EQ(UnicodeToAnsi(u"\u0081\u008D\u008F\u0090\u009D", 1252), "\x81\x8D\x8F\x90\x9D");
}

TEST(CodePages, EverySingleByteCodePageRoundTripsItsDefinedBytes) {
  for (CodePage cp : {437u, 850u, 852u, 866u, 874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u,
                      1256u, 1257u, 1258u, 10000u, 20866u, 28591u, 28595u, 42u}) {
    SCOPED_TRACE(cp);
    // ASSERT leaves the test at once; the size checks below rely on this too, since u[b] and
    // back[b] need 256 elements.
    ASSERT_TRUE(IsCodePageSupported(cp));
    const std::u16string u = AnsiToUnicode(AllBytes(), cp);
    ASSERT_EQ(u.size(), 256u);
    const std::string back = UnicodeToAnsi(u, cp);
    ASSERT_EQ(back.size(), 256u);
    for (int b = 0; b < 256; ++b) {
      // These pages decode an undefined byte to U+FFFD, which encodes back to '?' and so cannot
      // round trip. Page 932 in the next test gives '?' already when decoding.
      if (u[b] == u'\uFFFD') {
        EXPECT_EQ(back[b], '?') << b;
      } else {
        // Plain char may be signed: without the cast, byte 0x80 would compare as -128.
        EXPECT_EQ(std::uint8_t(back[b]), b) << b;
      }
      EXPECT_EQ(AnsiToUtf8(std::string(1, char(b)), cp), Utf16ToUtf8(std::u16string(1, u[b]))) << b;
    }
  }
}

struct DecodeCase {
  CodePage cp;
  std::string bytes;
  std::u16string text;
};

TEST(CodePages, AnsiToUnicodeCases) {
  // Literals are split where a letter such as A follows a hex escape, which would otherwise take
  // it as another digit. In the 932 row 81 20 41, 0x20 cannot follow the lead byte 0x81, so 0x81
  // alone becomes '?' and the space and the A are read again.
  const DecodeCase cases[] = {
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
      {1253, "\xE1\xE2\xE3", u"αβγ"},
      {1255, "\xE0\xF9", u"\u05D0\u05E9"},
      {1258, "a\xCC", u"a\u0300"},  // one character per byte, no composing
      {874, "\xA1\x80", u"\u0E01\u20AC"},
      {437, "\x82\xB0", u"é\u2591"},
      {10000, "\x8E\xA5", u"é•"},
      {932, "\x93\xFA\x96\x7B", u"日本"},
      {932, "A\x82\xA0\x82", u"Aあ?"},   // lead byte cut off at the end
      {932, "\x81\x20" "A", u"? A"},      // invalid trail byte: the rest survives
      {932, "\x80\xA0\xB1", u"??ｱ"},      // bytes 932 leaves undefined; half-width katakana
      {936, "\xD6\xD0\xCE\xC4", u"中文"},
      {949, "\xC7\xD1\xB1\xDB", u"한글"},
      {950, "\xA4\xA4\xA4\xE5", u"中文"},
      {1361, "\xD0\x65\x8B\x69", u"한글"},
      {42, "\x41\x09\xB7", u"\uF041\t\uF0B7"},  // control bytes stay themselves
      {CP_UTF8, "\xC3\xA9\xFF", u"é\uFFFD"},
      {CP_ACP, "\x80", u"€"},
      {12345, "\x80" "abc", u"€abc"},      // unknown: the system code page
      {CP_OEMCP, "\x82", u"é"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code page " << c.cp << " bytes " << testing::PrintToString(c.bytes));
    EXPECT_EQ(AnsiToUnicode(c.bytes, c.cp), c.text);
    EXPECT_EQ(AnsiToUtf8(c.bytes, c.cp), Utf16ToUtf8(c.text));
    // Appended after what the buffer holds, which stays as it was.
    std::string appended = "kept \xC3\xA9";
    // The text already held has a two-byte é, so converting the whole buffer again under a page
    // such as 1251 would show up as a difference.
    AppendAnsiToUtf8(appended, c.bytes, c.cp);
    EXPECT_EQ(appended, "kept \xC3\xA9" + Utf16ToUtf8(c.text));
  }
  EXPECT_EQ(AnsiToUnicode("", 932), u"");
  EXPECT_EQ(AnsiToUtf8("", 1251), "");
  std::string untouched = "x";
  AppendAnsiToUtf8(untouched, "", 1251);
  EXPECT_EQ(untouched, "x");
}

// UnicodeToAnsi returns bytes even when exact is false; the flag tells whether they stand for the
// whole text.
struct EncodeCase {
  std::u16string text;
  CodePage cp;
  std::string bytes;
  bool exact;  // what CanEncode says
};

TEST(CodePages, UnicodeToAnsiAndCanEncodeCases) {
  // Combining marks are tried both ways. In 1252, e + U+0301 becomes the one byte E9; in 1258,
  // U+1EA1 has no byte of its own and becomes 61 F2. Both count as exact, while dropping a mark or
  // writing '?' does not.
  const EncodeCase cases[] = {
      {u"abc", 1252, "abc", true},
      {u"€ „x“", 1252, "\x80 \x84x\x93", true},
      {u"\u0081", 1252, "\x81", true},
      {u"Привет", 1251, "\xCF\xF0\xE8\xE2\xE5\xF2", true},
      {u"Привет", 1252, "??????", false},
      {u"a\U0001F600b", 1252, "a?b", false},  // a surrogate pair is one character
      {u"a\xD800" u"b", 1252, "a?b", false},   // unpaired surrogate
      {u"\xDC00", 1252, "?", false},
      {u"e\u0301", 1252, "\xE9", true},        // composed
      {u"x\u0301y", 1252, "xy", false},        // mark without a precomposed form is dropped
      {u"\u0301", 1252, "?", false},           // nothing left: one '?' per character
      {u"\u1EA1", 1258, "a\xF2", true},        // decomposed: a + dot below
      {u"\u00E9", 1258, "\xE9", true},
      {u"e\u0301", 1258, "\xE9", true},        // the precomposed form wins
      {u"日本", 932, "\x93\xFA\x96\x7B", true},
      {u"日本", 1252, "??", false},
      {u"か\u3099", 932, "\x82\xAA", true},    // か + voiced mark = が
      {u"あ\u0301", 932, "\x82\xA0", false},
      {u"\u00A5", 932, "\x5C", false},         // glibc's one-way mapping is kept but not exact
      {u"a\U0001F600", 932, "a?", false},
      {u"中文", 936, "\xD6\xD0\xCE\xC4", true},
      {u"한글", 949, "\xC7\xD1\xB1\xDB", true},
      {u"中文", 950, "\xA4\xA4\xA4\xE5", true},
      {u"한글", 1361, "\xD0\x65\x8B\x69", true},
      {u"\uF041\t\uF0B7", 42, "\x41\x09\xB7", true},
      {u"A\u00B7", 42, "\x41\xB7", true},      // plain letters in a symbol font
      {u"\u20AC", 42, "?", false},
      {u"€", CP_ACP, "\x80", true},
      {u"€", 12345, "\x80", true},             // unknown: the system code page
      {u"Привет", 12345, "??????", false},
      {u"é日", CP_UTF8, "\xC3\xA9\xE6\x97\xA5", true},
      {u"\xD800", CP_UTF8, "\xEF\xBF\xBD", false},
  };
  for (const EncodeCase& c : cases) {
    // Unpaired surrogates appear as U+FFFD in this message, because Utf16ToUtf8 replaces them.
    SCOPED_TRACE(testing::Message() << "code page " << c.cp << " text " << Utf16ToUtf8(c.text));
    EXPECT_EQ(UnicodeToAnsi(c.text, c.cp), c.bytes);
    EXPECT_EQ(CanEncode(c.text, c.cp), c.exact);
  }
  EXPECT_EQ(UnicodeToAnsi(u"", 1252), "");
  EXPECT_TRUE(CanEncode(u"", 932));
}

TEST(CodePages, LongMultiByteTextConvertsAcrossChunksWithInvalidBytesInside) {
  std::string bytes;
  std::u16string text;
  for (int i = 0; i < 5000; ++i) {
    // Three bytes a round put the two-byte character at even and odd offsets, so a cut at a fixed
    // buffer size can fall inside it.
    bytes += "\x93\xFA" "a";
    text += u"日a";
    // True for i = 0, 997, 1994, 2991, 3988 and 4985, so six bad bytes are spread over the input.
    // Each must cost one '?' without swallowing the lead byte that follows.
    if (i % 997 == 0) {
      bytes += "\xFF";
      text += u"?";
    }
  }
  EXPECT_EQ(AnsiToUnicode(bytes, 932), text);
  // The way back needs text without replacements, since '?' would encode as a question mark and
  // not as 0xFF.
  std::u16string clean;
  for (int i = 0; i < 5000; ++i) clean += u"日a";
  const std::string encoded = UnicodeToAnsi(clean, 932);
  EXPECT_EQ(encoded.size(), 15000u);
  EXPECT_EQ(AnsiToUnicode(encoded, 932), clean);
  EXPECT_TRUE(CanEncode(clean, 932));
}

TEST(CodePages, UnknownCodePagesAreNotSupportedButConvert) {
  EXPECT_FALSE(IsCodePageSupported(12345));
  EXPECT_FALSE(IsCodePageSupported(1200));  // UTF-16 is not 8-bit text
  EXPECT_TRUE(IsCodePageSupported(CP_ACP));
  // 1200 is treated like an unknown number and falls back to the system code page, 1252.
  EXPECT_EQ(AnsiToUnicode(AllBytes(), 1200), AnsiToUnicode(AllBytes(), 1252));
  EXPECT_EQ(AnsiToUtf8("\x80", 12345), "\xE2\x82\xAC");
}

TEST(CodePages, ResolveCodePage) {
  // The system pages are fixed numbers here and do not depend on the locale of the machine running
  // the test.
  EXPECT_EQ(ResolveCodePage(CP_ACP), 1252u);
  EXPECT_EQ(ResolveCodePage(CP_OEMCP), 437u);
  EXPECT_EQ(ResolveCodePage(CP_MACCP), 10000u);
  EXPECT_EQ(ResolveCodePage(CP_THREAD_ACP), 1252u);
  EXPECT_EQ(ResolveCodePage(1251), 1251u);
  EXPECT_EQ(ResolveCodePage(CP_SYMBOL), 42u);
}

TEST(CodePages, CodePageOfCharset) {
  const std::pair<int, CodePage> cases[] = {
      {0, 1252},   {2, 42},     {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
      {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
      {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},
      {255, 437},
  };
  for (auto [charset, cp] : cases) {
    EXPECT_EQ(CodePageOfCharset(charset), cp) << "charset " << charset;
    // A charset with a page of its own ignores the fallback argument.
    EXPECT_EQ(CodePageOfCharset(charset, 1251), cp) << "charset " << charset;
  }
  // -1 and 256 guard against cutting the number to a byte, which would turn them into 255 (page
  // 437) and 0 (page 1252). Without a fallback the result is CP_ACP itself, not yet resolved.
  for (int charset : {1, 3, 100, 200, -1, 256}) {
    EXPECT_EQ(CodePageOfCharset(charset), CP_ACP) << "charset " << charset;
    EXPECT_EQ(CodePageOfCharset(charset, 1250), 1250u) << "charset " << charset;
  }
}

TEST(CodePages, ConcurrentFirstUseGivesTheSameResults) {
  const std::string bytes = AllBytes();
  const CodePage pages[] = {1250, 1251, 1253, 932, 949, 437, 10000, 42};
  std::vector<std::u16string> expected;
  // Sized before the threads start: each thread appends only to its own element, so no lock is
  // needed and the outer vector does not move.
  std::vector<std::vector<std::u16string>> got(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it; the other captured variables
    // outlive the threads through the join below.
    threads.emplace_back([&, t] {
      for (CodePage cp : pages) got[t].push_back(AnsiToUnicode(UnicodeToAnsi(AnsiToUnicode(bytes, cp), cp), cp));
    });
  }
  for (std::thread& th : threads) th.join();
  // Computed after the join, so that this thread does not use the pages before the workers do.
  for (CodePage cp : pages) expected.push_back(AnsiToUnicode(UnicodeToAnsi(AnsiToUnicode(bytes, cp), cp), cp));
  for (int t = 0; t < 8; ++t) EXPECT_TRUE(got[t] == expected) << "thread " << t;
}

struct Utf8Case {
  std::string bytes;
  std::u16string text;
  bool valid;
};

TEST(Utf8, DecodingWithInvalidInput) {
  // One U+FFFD replaces the longest start of a valid sequence: E2 82 before A gives one, and A is
  // kept. In ED A0 80, A0 may not follow ED, so each of the three bytes gets its own.
  const Utf8Case cases[] = {
      {"", u"", true},
      {"plain", u"plain", true},
      {"\xC3\xA9t\xC3\xA9", u"été", true},
      {"\xE2\x82\xAC", u"€", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", true},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
      {"\xEF\xBB\xBF", u"\uFEFF", true},
      {"\x80", u"\uFFFD", false},                       // stray continuation byte
      {"a\xC3", u"a\uFFFD", false},                     // cut off
      {"\xE2\x82" "A", u"\uFFFDA", false},              // cut off inside, next byte kept
      {"\xC0\xAF", u"\uFFFD\uFFFD", false},             // overlong
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},   // overlong three-byte
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},   // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // above U+10FFFF
      {"\xF5\x80", u"\uFFFD\uFFFD", false},
      {"\xFF\xFE", u"\uFFFD\uFFFD", false},
      {"\xF0\x9F\x98", u"\uFFFD", false},               // one maximal subpart
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    if (c.valid) {
      EXPECT_EQ(Utf16ToUtf8(c.text), c.bytes);
      EXPECT_EQ(AnsiToUtf8(c.bytes, CP_UTF8), c.bytes);
    } else {
      // Page 65001 input is repaired, not copied through, when it is invalid.
      EXPECT_EQ(AnsiToUtf8(c.bytes, CP_UTF8), Utf16ToUtf8(c.text));
    }
  }
}

TEST(Utf8, EncodingSurrogates) {
  // The pair D83D DE00 is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The last row covers the step
  // from two bytes to three, between U+07FF and U+0800.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\xD83D", "\xEF\xBF\xBD"},                      // high surrogate at the end
      {u"\xD83D" u"a", "\xEF\xBF\xBD" "a"},             // high surrogate without its pair
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},    // pair in the wrong order
      {u"\u07FF\u0800\uFFFF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(Utf16ToUtf8(text), bytes);
}

TEST(Utf16LE, PackAndUnpack) {
  // The explicit length is needed because the packed bytes contain a NUL.
  EXPECT_EQ(PackUtf16LE(u"A\u20AC"), std::string("A\0\xAC\x20", 4));
  EXPECT_EQ(UnpackUtf16LE(std::string("A\0\xAC\x20", 4)), u"A\u20AC");
  EXPECT_EQ(UnpackUtf16LE(std::string("A\0B", 3)), u"A");  // odd trailing byte ignored
  EXPECT_EQ(UnpackUtf16LE(""), u"");
  const std::u16string all = [] {
    std::u16string s;
    // A char16_t counter would wrap before reaching 0x10000. Steps of 7 also hit surrogates, which
    // must pass unchanged here, unlike in Utf16ToUtf8.
    for (char32_t c = 0; c < 0x10000; c += 7) s.push_back(char16_t(c));
    return s;
  }();
  EXPECT_EQ(UnpackUtf16LE(PackUtf16LE(all)), all);
}

}  // namespace
}  // namespace pennaro

namespace pennaro {
namespace {

TEST(IsAscii, FindsAByteAbove127AtAnyPosition) {
  EXPECT_TRUE(IsAscii(""));
  std::string text(200, 'a');
  EXPECT_TRUE(IsAscii(text));
  // The positions lie at the first and last byte and on both sides of multiples of 64, where a
  // scan in blocks would change over.
  for (std::size_t at : {0u, 31u, 63u, 64u, 127u, 128u, 199u}) {
    std::string marked = text;
    marked[at] = '\x80';
    EXPECT_FALSE(IsAscii(marked)) << at;
    // The view ends just before the marked byte, so reading past its end would give the wrong
    // answer.
    EXPECT_TRUE(IsAscii(std::string_view(marked).substr(0, at))) << at;
  }
}

}  // namespace
}  // namespace pennaro

namespace pennaro {
namespace {

TEST(EncodeExactly, GivesTheBytesOnlyWhenNothingIsLost) {
  // Old content shows that a success replaces the string and does not append to it.
  std::string out = "stale";
  EXPECT_TRUE(EncodeExactly(u"caf\u00e9 \u20ac", 1252, out));
  EXPECT_EQ(out, "caf\xe9 \x80");
  EXPECT_FALSE(EncodeExactly(u"\u0416", 1252, out));  // Cyrillic is not in 1252
  // Failure empties the output, so neither the earlier bytes nor a partial result remain.
  EXPECT_EQ(out, "");
  EXPECT_TRUE(EncodeExactly(u"\u0416", 1251, out));
  EXPECT_EQ(out, "\xc6");
  EXPECT_TRUE(EncodeExactly(u"", 1252, out));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace pennaro
