#pragma once
// The font faces text is drawn with: a metafile's face name matched by fontconfig (which maps the
// common Windows names onto the installed metric-compatible faces), then installed fallbacks for
// characters the face lacks. Faces are kept for the life of one drawing.
#include <cairo-ft.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/metafile/Canvas.h"

namespace pennaro::metafile {

class Canvas::Fonts {
 public:
  Fonts() = default;
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  ~Fonts();

  // The face for a metafile font: its own name, or a generic family for an empty one.
  cairo_font_face_t* Face(const std::string& name, bool bold, bool italic);
  // Faces tried, in order, for characters the chosen face has no glyph for.
  const std::vector<cairo_font_face_t*>& Fallbacks(bool bold, bool italic);

 private:
  cairo_font_face_t* Match(const std::string& family, bool bold, bool italic);

  std::map<std::tuple<std::string, bool, bool>, cairo_font_face_t*> faces_;
  std::map<std::pair<bool, bool>, std::vector<cairo_font_face_t*>> fallbacks_;
};

// The character a symbol-font byte stands for (Greek letters, mathematical operators), or the
// code unit itself when the symbol table has nothing else for it.
char32_t SymbolCharacter(char32_t c);

}  // namespace pennaro::metafile
