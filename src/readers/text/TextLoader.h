#pragma once
// The plain-text loader: appends a text file to a document, one paragraph per line, tabs as tab
// items (or as SpacesInTab spaces), form feeds as page breaks. UTF-8 files keep their characters:
// as 8-bit text in the style's code page when every character fits, else as Unicode text items.
#include <istream>
#include <string>
#include <string_view>

namespace pennaro {

class TCustomDVData;
class TDVStyle;

// Opens fileName read-only, runs LoadTextFromStream and closes the file. False when the file
// cannot be opened or read (the document is then unchanged) or when splitting failed.
bool LoadText(TCustomDVData& data, const std::string& fileName, int styleNo, int paraNo,
              bool asSingleParagraph);

// Why a load failed: the file could not be read (or splitting failed for another reason), or
// memory ran out while the file was read or its items were made.
enum class TTextLoadResult { Ok, CannotRead, OutOfMemory };

// LoadText, telling the two failures apart.
TTextLoadResult LoadTextFile(TCustomDVData& data, const std::string& fileName, int styleNo, int paraNo,
                             bool asSingleParagraph);

// Reads the rest of the stream, turns zero bytes into '?', decodes a UTF-8 file (a leading byte
// order mark is dropped) and runs the splitter with paraNo for every paragraph, tag 0 and
// conversion to the style's encoding. True (and nothing added) for an empty stream.
bool LoadTextFromStream(TCustomDVData& data, std::istream& stream, int styleNo, int paraNo,
                        bool asSingleParagraph);

// The text splitter over 8-bit text. styleNo < 0 means dvikDefaultTextStyle; the first paragraph
// gets firstParaNo (< 0: the text continues the document's last paragraph), every later one
// otherParaNo. With convert, text for a Unicode style is converted from its code page. False when
// an exception interrupted it; what was appended stays, NewParagraphsAllowed is restored.
bool SplitText(TCustomDVData& data, std::string_view text, int styleNo, int firstParaNo,
               int otherParaNo, bool asSingleParagraph, bool convert, int tag);

// The same rules over UTF-16 code units; text and tab items use the Unicode copy of the
// requested text style (UnicodeCopyOfTextStyle).
bool SplitText(TCustomDVData& data, std::u16string_view text, int styleNo, int firstParaNo,
               int otherParaNo, bool asSingleParagraph, int tag);

// The first text style equal to styleNo in every property but Unicode that has Unicode set;
// when there is none, a copy of styleNo with Unicode set is added. Returns its index.
int UnicodeCopyOfTextStyle(TDVStyle& style, int styleNo);

}  // namespace pennaro
