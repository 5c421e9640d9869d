#pragma once
// Windows and enhanced metafiles: header checks, loading with their size, and taking out the one
// bitmap a metafile may carry. Metafiles are kept as their bytes; nothing here draws them.
#include <memory>
#include <string>
#include <string_view>

#include "platform/Graphics.h"

namespace pennaro {

// A standard Windows metafile header (type 1 or 2, header size 9 words, version 0x100 or 0x300).
bool IsStandardMetafileHeader(std::string_view bytes);
// A Windows metafile header, standard or placeable (the 22-byte placeable header followed by a
// standard one).
bool IsWindowsMetafileHeader(std::string_view bytes);
// An enhanced metafile header record (EMR_HEADER with the " EMF" signature).
bool IsEnhancedMetafileHeader(std::string_view bytes);

// Keeps Windows-metafile bytes as a metafile that is not enhanced, with the given pixel size.
// Throws EInvalidGraphic("Invalid metafile") when the header is not a valid one.
void LoadWindowsMetafile(TMetafile& target, std::string bytes, int width, int height);

// Loads metafile bytes as a metafile file is loaded: an enhanced metafile, sized by its frame
// (hundredths of a millimetre), or a placeable Windows metafile, sized by its bounding box.
// Throws EInvalidGraphic("Invalid metafile") for anything else.
void LoadMetafile(TMetafile& target, std::string bytes, int pixelsPerInch = 96);

// The bitmap a metafile consists of: its records are walked, a single stretch-DIB or
// set-DIB-to-device record gives the bitmap, records that only set up the drawing are passed
// over, and anything else (a second bitmap, a drawing record, a malformed record) gives none.
std::unique_ptr<TBitmap> ExtractEnhancedMetafileBitmap(std::string_view emf);
std::unique_ptr<TBitmap> ExtractWindowsMetafileBitmap(std::string_view wmf);
// By the metafile's own format.
std::unique_ptr<TBitmap> ExtractMetafileBitmap(const TMetafile& metafile);

}  // namespace pennaro
