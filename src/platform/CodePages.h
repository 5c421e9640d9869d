#pragma once
// Conversions between 8-bit text in a Windows code page and UTF-16, on glibc iconv.
#include <cstdint>
#include <string>
#include <string_view>

namespace pennaro {

using CodePage = std::uint32_t;

inline constexpr CodePage CP_ACP = 0;         // the system 8-bit code page
inline constexpr CodePage CP_SYSTEM_ANSI = 1252;  // what CP_ACP stands for on this platform
inline constexpr CodePage CP_SYMBOL = 42;     // symbol fonts: byte b <-> U+F000 + b
inline constexpr CodePage CP_UTF8 = 65001;

// Code page of a Windows character set (0 ANSI, 1 DEFAULT, 2 SYMBOL, 77 MAC, 128 SHIFTJIS, ...).
// DEFAULT_CHARSET (1) and unknown character sets give defaultCodePage.
CodePage CodePageOfCharset(int charset, CodePage defaultCodePage = CP_ACP);

// CP_ACP resolves to CP_SYSTEM_ANSI; every other value is returned unchanged.
CodePage ResolveCodePage(CodePage cp);

// 8-bit text to UTF-16. A byte a single-byte code page leaves undefined becomes the C1 control
// of the same value; an undecodable byte of a multi-byte code page becomes '?'. When the code
// page cannot convert at all (unknown to the system) and is not CP_ACP, the system code page is
// used; when that fails too, one '?' per byte.
std::u16string AnsiToUnicode(std::string_view text, CodePage cp);

// UTF-16 to 8-bit text. Characters the code page lacks become '?'; the same fallback to the
// system code page and then one '?' per character as above.
std::string UnicodeToAnsi(std::u16string_view text, CodePage cp);

// True when every character of text has an exact 8-bit form in cp (no '?' substitution).
bool CanEncode(std::u16string_view text, CodePage cp);

// UTF-8 helpers (no code page involved). Invalid UTF-8 bytes decode as U+FFFD; unpaired
// surrogates encode as U+FFFD.
bool IsValidUtf8(std::string_view bytes);
std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);

// 8-bit text in cp straight to UTF-8 (fast path for single-byte code pages).
std::string AnsiToUtf8(std::string_view text, CodePage cp);

// UTF-16 code units stored two bytes per unit, little-endian, in an 8-bit string (the document's
// form of Unicode text items).
std::string PackUtf16LE(std::u16string_view text);
std::u16string UnpackUtf16LE(std::string_view bytes);  // an odd trailing byte is ignored

}  // namespace pennaro
