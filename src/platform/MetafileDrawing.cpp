#include "platform/MetafileDrawing.h"

#include <exception>

#include "platform/Metafiles.h"
#include "platform/metafile/Players.h"

namespace pennaro {

bool DrawMetafile(const TMetafile& metafile, TBitmap& target, std::int64_t budget) {
  if (target.Empty()) return false;
  const std::string& bytes = metafile.Bytes();
  try {
    bool drew = false;
    if (metafile.Enhanced() && IsEnhancedMetafileHeader(bytes))
      drew = metafile::PlayEnhancedMetafile(bytes, target, budget);
    else if (!metafile.Enhanced() && IsWindowsMetafileHeader(bytes))
      drew = metafile::PlayWindowsMetafile(bytes, target, metafile.Width(), metafile.Height(), budget);
    // The surface may have set the unused top byte of the pixels it touched.
    if (drew)
      for (int y = 0; y < target.Height(); ++y) {
        std::uint32_t* row = target.ScanLine(y);
        for (int x = 0; x < target.Width(); ++x) row[x] &= 0x00FFFFFF;
      }
    return drew;
  } catch (const std::exception&) {
    // Out of memory while drawing: the picture is not drawn, the article goes on.
    return false;
  }
}

}  // namespace pennaro
