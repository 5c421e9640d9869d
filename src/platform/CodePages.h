#pragma once
// Conversions between 8-bit text in a Windows code page and UTF-16, on glibc iconv.
#include <cstdint>
#include <string>
#include <string_view>

namespace pennaro {

using CodePage = std::uint32_t;

inline constexpr CodePage CP_ACP = 0;         // the system 8-bit code page
inline constexpr CodePage CP_OEMCP = 1;       // the system OEM code page (437 here)
inline constexpr CodePage CP_MACCP = 2;       // the system Macintosh code page (10000 here)
inline constexpr CodePage CP_THREAD_ACP = 3;  // the thread's 8-bit code page (1252 here)
inline constexpr CodePage CP_SYSTEM_ANSI = 1252;  // what CP_ACP stands for on this platform
inline constexpr CodePage CP_SYMBOL = 42;     // symbol fonts: byte b <-> U+F000 + b
inline constexpr CodePage CP_UTF8 = 65001;

// Code page of a Windows character set (0 ANSI, 1 DEFAULT, 2 SYMBOL, 77 MAC, 128 SHIFTJIS, ...).
// DEFAULT_CHARSET (1) and unknown character sets give defaultCodePage.
CodePage CodePageOfCharset(int charset, CodePage defaultCodePage = CP_ACP);

// CP_ACP and CP_THREAD_ACP resolve to CP_SYSTEM_ANSI, CP_OEMCP to 437, CP_MACCP to 10000;
// every other value is returned unchanged.
CodePage ResolveCodePage(CodePage cp);

// True when this system converts cp itself (without falling back to the system code page).
// Supported: 1252 (built in), 42 (symbol), 65001, the Windows single-byte code pages (874,
// 1250-1258, the OEM pages 437-869, Mac 10000/10007/10017/10029/10079, KOI8, ISO 8859, 20127)
// and the multi-byte ones (932, 936, 949, 950, 1361, EUC 20932/51932/51936/51949/51950, 54936).
bool IsCodePageSupported(CodePage cp);

// 8-bit text to UTF-16. A byte a single-byte code page leaves undefined becomes the C1 control
// of the same value (bytes 0x80-0x9F; the rare undefined bytes above 0x9F become U+FFFD); an
// undecodable byte of a multi-byte code page becomes '?' and the rest converts; a sequence cut off
// at the end becomes one '?'. Symbol (42): bytes 0x20-0xFF give U+F020-U+F0FF, control bytes
// stay themselves. When the code page cannot convert at all (unknown to the system) and is not
// CP_ACP, the system code page is used; when that fails too, one '?' per byte.
std::u16string AnsiToUnicode(std::string_view text, CodePage cp);

// UTF-16 to 8-bit text. Characters the code page lacks become '?' (one per character; a
// surrogate pair is one character). A base character followed by a combining mark is written
// precomposed when the code page has that form; a character it lacks is written decomposed when it
// has the parts; a nonspacing mark it lacks is dropped. Multi-byte code pages keep iconv's few
// one-way mappings (U+00A5 -> 0x5C in 932). Symbol (42): U+F000-U+F0FF and U+0000-U+00FF give
// the byte of their low 8 bits. The same fallback to the system code page and then one '?' per
// character as above.
std::string UnicodeToAnsi(std::u16string_view text, CodePage cp);

// True when UnicodeToAnsi(text, cp) reads back as text (up to composed or decomposed forms):
// no '?' substitution, no dropped mark, no one-way mapping. A code page this system lacks is
// judged by the system code page, which the conversions fall back to.
bool CanEncode(std::u16string_view text, CodePage cp);
// UnicodeToAnsi when CanEncode holds: true with the bytes in out, else false (out empty).
bool EncodeExactly(std::u16string_view text, CodePage cp, std::string& out);

// True when no byte is above 127 (the text reads the same in every ASCII-based code page).
bool IsAscii(std::string_view bytes);

// UTF-8 helpers (no code page involved). Invalid UTF-8 bytes decode as U+FFFD; unpaired
// surrogates encode as U+FFFD.
bool IsValidUtf8(std::string_view bytes);
std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);

// 8-bit text in cp straight to UTF-8 (fast path for single-byte code pages).
std::string AnsiToUtf8(std::string_view text, CodePage cp);
// The same appended to out, so that a caller's buffer is reused.
void AppendAnsiToUtf8(std::string& out, std::string_view text, CodePage cp);
// True when AnsiToUtf8 converts cp one byte at a time (single-byte code pages, and code pages
// this system lacks, which convert as the system code page): the UTF-8 of a text is then the
// UTF-8 of each of its bytes in turn.
bool ConvertsByteByByte(CodePage cp);

// UTF-16 code units stored two bytes per unit, little-endian, in an 8-bit string (the document's
// form of Unicode text items).
std::string PackUtf16LE(std::u16string_view text);
std::u16string UnpackUtf16LE(std::string_view bytes);  // an odd trailing byte is ignored

}  // namespace pennaro
