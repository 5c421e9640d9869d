/*
 * Finds fonts and draws one string of text per call onto the cairo bitmap. TextOut takes a face
 * from the Fonts cache for the device context's font, works out the baseline direction and em in
 * bitmap pixels, decodes the string, gives each glyph an offset along the baseline, and then
 * paints background, glyphs and lines in that order. The cache owns its font faces until it is
 * destroyed, while scaled fonts are made and released within a single TextOut.
 */
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/metafile/CanvasFonts.h"

namespace pennaro::metafile {

namespace {

// Symbol-font bytes 0x20..0xFF and the characters they show.
constexpr char16_t kSymbolTable[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x007F,
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008A, 0x008B,
    0x008C, 0x008D, 0x008E, 0x008F, 0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097,
    0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F, 0x20AC, 0x03D2, 0x2032, 0x2264,
    0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9,
    0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA, 0xF8FF, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0xF8FF,
};

// Limits how many name and style combinations the cache holds, so text with many font names can't
// grow it without bound.
constexpr std::size_t kMaxFaces = 64;
constexpr double kPi = 3.14159265358979323846;

// The name test ignores case, and the cast to unsigned char is needed because std::tolower is
// undefined for negative values.
bool IsSymbolFace(const Font& font) {
  std::string lower;
  for (char c : font.face) lower += char(std::tolower(static_cast<unsigned char>(c)));
  return font.charset == 2 || lower == "symbol";
}

// A font's face name, or the family fontconfig knows for the usual symbol and system faces.
std::string FamilyOf(const Font& font) {
  if (IsSymbolFace(font)) return "serif";  // symbol bytes are drawn as the Unicode characters
  if (font.face.empty() || font.face == "System" || font.face == "MS Sans Serif") return "sans-serif";
  return font.face;
}

// The face is borrowed from the cache. Index 0 is the font's missing-glyph shape, and draw is
// false for control characters, which still take up an advance.
struct Glyph {
  cairo_font_face_t* face;
  unsigned long index;
  bool draw;
};

}  // namespace

// Symbol text may carry its bytes in the private range at 0xF000, so U+F061 is first lowered to
// 0x61 and then looked up at index 0x41, giving U+03B1 (alpha). Characters outside both ranges
// pass through unchanged.
char32_t SymbolCharacter(char32_t c) {
  if (c >= 0xF020 && c <= 0xF0FF) c -= 0xF000;
  if (c >= 0x20 && c <= 0xFF) return kSymbolTable[c - 0x20];
  return c;
}

// Each map holds its own references. A fallback that Face returns when the cache is full is not
// stored in faces_, so it is not released twice.
Canvas::Fonts::~Fonts() {
  for (auto& [key, face] : faces_) cairo_font_face_destroy(face);
  for (auto& [key, list] : fallbacks_)
    for (cairo_font_face_t* face : list) cairo_font_face_destroy(face);
}

// Returns a new reference that the caller must own, or null when nothing matches or cairo can't
// make a face.
cairo_font_face_t* Canvas::Fonts::Match(const std::string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitution steps have to run before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  // Cairo reports failure through the status of a non-null object, so a null test would miss it.
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    return nullptr;
  }
  return face;
}

// The result stays owned by the cache. A lookup comes before the size check, so names already held
// are still found when the cache is full, while a new name then gets the first fallback. A failed
// match is not remembered and is tried again on the next call.
cairo_font_face_t* Canvas::Fonts::Face(const std::string& name, bool bold, bool italic) {
  const auto key = std::make_tuple(name, bold, italic);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  if (faces_.size() >= kMaxFaces) return Fallbacks(bold, italic).empty() ? nullptr : Fallbacks(bold, italic).front();
  cairo_font_face_t* face = Match(name, bold, italic);
  if (face) faces_[key] = face;
  return face;
}

// The families are matched once per style, on first use. An empty result is remembered too,
// because the entry exists from then on.
const std::vector<cairo_font_face_t*>& Canvas::Fonts::Fallbacks(bool bold, bool italic) {
  auto [it, added] = fallbacks_.try_emplace({bold, italic});
  if (added)
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "DejaVu Sans Mono"})
      if (cairo_font_face_t* face = Match(family, bold, italic)) it->second.push_back(face);
  return it->second;
}

namespace {

// The glyph index of c in the scaled font's face, 0 when it has none.
unsigned long GlyphIndex(cairo_scaled_font_t* font, char32_t c) {
  // A successful lock must be paired with an unlock before returning. A null face means nothing
  // was locked.
  FT_Face ft = cairo_ft_scaled_font_lock_face(font);
  if (!ft) return 0;
  const unsigned long index = FT_Get_Char_Index(ft, c);
  cairo_ft_scaled_font_unlock_face(font);
  return index;
}

// The defaults apply when the face gives no usable FreeType metrics.
struct FaceMetrics {
  double ascent = 0.8, descent = 0.2, cell = 1.0;  // in ems
};

FaceMetrics MetricsOf(cairo_scaled_font_t* font) {
  FaceMetrics m;
  FT_Face ft = cairo_ft_scaled_font_lock_face(font);
  if (!ft) return m;
  if (ft->units_per_EM > 0 && ft->ascender > 0) {
    // Design units become ems: with 2048 units per em, an ascender of 1854 and a descender of -434
    // give 0.905 and 0.212, and a cell of 1.117. FreeType's descender is normally negative, hence
    // the sign change.
    m.ascent = double(ft->ascender) / ft->units_per_EM;
    m.descent = double(-ft->descender) / ft->units_per_EM;
    if (m.ascent + m.descent > 0.5) m.cell = m.ascent + m.descent;
  }
  cairo_ft_scaled_font_unlock_face(font);
  return m;
}

// Joins surrogate pairs, so D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = U+1F600. An unpaired
// surrogate is kept as it is.
std::u32string Decode(const std::u16string& text, bool symbol) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(symbol ? SymbolCharacter(c) : c);
  }
  return out;
}

}  // namespace

// The point, rect and dx are in logical units, while layout happens in bitmap pixels. Nothing is
// drawn while a path is being recorded.
void Canvas::TextOut(Point p, const std::u16string& text, const std::vector<double>& dx, std::uint32_t options,
                     const Rect* rect) {
  constexpr std::uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4;
  constexpr int TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24;
  if (!Begin() || inPath_) return;
  const cairo_matrix_t m = LogicalToBitmap();
  // This comes before the empty-text test, so a call without text can still fill its rectangle.
  if ((options & ETO_OPAQUE) && rect) {
    AddPolygon({{rect->left, rect->top}, {rect->right, rect->top}, {rect->right, rect->bottom}, {rect->left, rect->bottom}});
    ChargeArea();
    SetSourceRgb(cr_, dc_.bkColor);
    cairo_fill(cr_);
    drew_ = true;
  }
  if (text.empty() || Spent()) return;
  const Font& font = dc_.font;
  const bool symbol = IsSymbolFace(font);
  const bool bold = font.weight >= 600, italic = font.italic;
  cairo_font_face_t* face = fonts_->Face(FamilyOf(font), bold, italic);
  const auto& fallbacks = fonts_->Fallbacks(bold, italic);
  if (!face && fallbacks.empty()) return;
  if (!face) face = fallbacks.front();

  // Directions on the bitmap: the baseline as the escapement turns it (counterclockwise as the
  // device shows it), and up across it.
  const bool yUp = m.yy < 0 || (m.yy == 0 && m.yx < 0);
  // Escapement is in tenths of a degree. 900 gives a quarter turn, and the sine's sign follows yUp
  // so that the text turns the same way whichever direction logical y grows.
  const double angle = (std::isfinite(font.escapement) ? font.escapement : 0) / 10 * kPi / 180;
  double ex = std::cos(angle), ey = yUp ? std::sin(angle) : -std::sin(angle);
  cairo_matrix_transform_distance(&m, &ex, &ey);
  const double stepPerUnit = std::hypot(ex, ey);  // bitmap pixels per logical unit along the baseline
  // The negated comparison also rejects NaN, and a collapsed baseline would make the divisions
  // below meaningless.
  if (!(stepPerUnit > 1e-9) || !std::isfinite(stepPerUnit)) return;
  const double bx = ex / stepPerUnit, by = ey / stepPerUnit;  // unit baseline
  // For a level baseline (1, 0) this gives (0, -1), which is up because bitmap y grows downward.
  const double ux = by, uy = -bx;                             // unit up
  double vx = 0, vy = 1;
  cairo_matrix_transform_distance(&m, &vx, &vy);
  const double yScale = std::hypot(vx, vy);

  // The em in bitmap pixels: a negative height is the character height, a positive one the cell.
  cairo_matrix_t unit;
  cairo_matrix_init_scale(&unit, 1, 1);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* fontOptions = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
  // Metrics are read in ems, so a probe of size 1 is enough before the real size is known.
  cairo_scaled_font_t* probe = cairo_scaled_font_create(face, &unit, &identity, fontOptions);
  const FaceMetrics metrics = MetricsOf(probe);
  cairo_scaled_font_destroy(probe);
  // With yScale 2 and cell 1.25, height -20 gives an em of 40 and height 20 gives 40 / 1.25 = 32.
  // Height 0 means 16 pixels.
  double em = font.height == 0 ? 16 : std::fabs(font.height) * yScale;
  if (font.height > 0) em /= metrics.cell;
  if (!std::isfinite(em) || em < 0.5 || em > 4.0 * (target_.Height() + target_.Width())) {
    cairo_font_options_destroy(fontOptions);
    return;
  }
  cairo_matrix_t fm;
  // The glyph x axis follows the baseline and the y axis points against up, as cairo's font space
  // grows downward. Size and rotation are all in here, so the other matrix stays identity.
  cairo_matrix_init(&fm, bx * em, by * em, -ux * em, -uy * em, 0, 0);

  const std::u32string chars = Decode(text, symbol);
  // The cost grows with glyph area: 10 characters at em 32 cost 10 * (64 + 16) = 800.
  if (!Charge(std::int64_t(chars.size()) * (64 + std::int64_t(em * em / 64)))) {
    cairo_font_options_destroy(fontOptions);
    return;
  }
  std::map<cairo_font_face_t*, cairo_scaled_font_t*> scaled;
  auto scaledOf = [&](cairo_font_face_t* f) {
    auto [it, added] = scaled.try_emplace(f, nullptr);
    if (added) it->second = cairo_scaled_font_create(f, &fm, &identity, fontOptions);
    return it->second;
  };

  // Glyphs and their offsets along the baseline.
  std::vector<Glyph> glyphs;
  std::vector<double> offsets;
  glyphs.reserve(chars.size());
  double along = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    Glyph g{face, 0, c >= 0x20};
    if (g.draw) {
      g.index = GlyphIndex(scaledOf(face), c);
      // The first fallback that has the character wins. If none has it, the glyph keeps the main
      // face and index 0.
      for (std::size_t f = 0; g.index == 0 && f < fallbacks.size(); ++f) {
        const unsigned long index = GlyphIndex(scaledOf(fallbacks[f]), c);
        if (index != 0) g = Glyph{fallbacks[f], index, true};
      }
    }
    offsets.push_back(along);
    glyphs.push_back(g);
    // Given advances are scaled to pixels. Past the end of dx the font's own advance is projected
    // onto the baseline, since the scaled font is already rotated.
    if (i < dx.size()) {
      along += dx[i] * stepPerUnit;
    } else {
      cairo_glyph_t one{g.index, 0, 0};
      cairo_text_extents_t ext;
      cairo_scaled_font_glyph_extents(scaledOf(g.face), &one, 1, &ext);
      along += ext.x_advance * bx + ext.y_advance * by;
    }
  }

  // The reference point by the alignment.
  Point origin = Map((dc_.textAlign & TA_UPDATECP) ? dc_.position : p);
  // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider masks
  // must be compared whole and first.
  if ((dc_.textAlign & TA_CENTER) == TA_CENTER) {
    origin.x -= bx * along / 2, origin.y -= by * along / 2;
  } else if (dc_.textAlign & TA_RIGHT) {
    origin.x -= bx * along, origin.y -= by * along;
  }
  const double ascent = metrics.ascent * em, descent = metrics.descent * em;
  // After this step origin lies on the baseline, whichever edge the reference point named.
  if ((dc_.textAlign & TA_BASELINE) == TA_BASELINE) {
  } else if (dc_.textAlign & TA_BOTTOM) {
    origin.x += ux * descent, origin.y += uy * descent;
  } else {
    origin.x -= ux * ascent, origin.y -= uy * ascent;
  }

  cairo_save(cr_);
  if ((options & ETO_CLIPPED) && rect) {
    AddPolygon({{rect->left, rect->top}, {rect->right, rect->top}, {rect->right, rect->bottom}, {rect->left, rect->bottom}});
    cairo_clip(cr_);
  }
  if (dc_.bkOpaque && !(options & ETO_OPAQUE)) {
    const double ax = origin.x + ux * ascent, ay = origin.y + uy * ascent;
    cairo_move_to(cr_, ax, ay);
    cairo_line_to(cr_, ax + bx * along, ay + by * along);
    cairo_line_to(cr_, ax + bx * along - ux * (ascent + descent), ay + by * along - uy * (ascent + descent));
    cairo_line_to(cr_, ax - ux * (ascent + descent), ay - uy * (ascent + descent));
    cairo_close_path(cr_);
    SetSourceRgb(cr_, dc_.bkColor);
    cairo_fill(cr_);
  }
  SetSourceRgb(cr_, dc_.textColor);
  // One run per face.
  std::vector<cairo_glyph_t> run;
  // The inner loop advances i past undrawn glyphs too, so a run of control characters ends up
  // empty without stalling the outer loop.
  for (std::size_t i = 0; i < glyphs.size();) {
    cairo_font_face_t* f = glyphs[i].face;
    run.clear();
    for (; i < glyphs.size() && glyphs[i].face == f; ++i)
      if (glyphs[i].draw)
        run.push_back({glyphs[i].index, origin.x + bx * offsets[i], origin.y + by * offsets[i]});
    if (run.empty()) continue;
    cairo_set_scaled_font(cr_, scaledOf(f));
    cairo_show_glyphs(cr_, run.data(), int(run.size()));
  }
  const double lineWidth = std::max(1.0, em / 14);
  for (int line = 0; line < 2; ++line) {
    const bool on = line == 0 ? font.underline : font.strikeout;
    if (!on) continue;
    const double lift = line == 0 ? -em * 0.12 : em * 0.28;
    const double sx = origin.x + ux * lift, sy = origin.y + uy * lift;
    cairo_new_path(cr_);
    cairo_move_to(cr_, sx, sy);
    cairo_line_to(cr_, sx + bx * along, sy + by * along);
    cairo_set_line_width(cr_, lineWidth);
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_stroke(cr_);
  }
  cairo_restore(cr_);
  // Cairo's saved state does not include the path, so it is cleared separately.
  cairo_new_path(cr_);
  drew_ = true;
  for (auto& [f, s] : scaled) cairo_scaled_font_destroy(s);
  cairo_font_options_destroy(fontOptions);

  // The current position moves by the full advance whatever the horizontal alignment, and stays
  // put if the matrix can't be inverted.
  if (dc_.textAlign & TA_UPDATECP) {
    // The advance back in logical units, along the logical baseline.
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) {
      double lx = bx * along, ly = by * along;
      cairo_matrix_transform_distance(&inverse, &lx, &ly);
      if (std::isfinite(lx) && std::isfinite(ly)) dc_.position = {dc_.position.x + lx, dc_.position.y + ly};
    }
  }
}

}  // namespace pennaro::metafile
