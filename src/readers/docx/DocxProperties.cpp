/*
 * Reads formatting elements into property structs and layers one struct over another. A reader
 * changes just the fields its element states, so the rest keep their unset marks and Apply can
 * tell a stated value from a silent one. Layers therefore have to be applied from the most general
 * to the most specific, as the later one wins. The number and colour parsers turn malformed text
 * into a fallback instead of failing, and keep their results apart from the INT32_MIN mark.
 */
#include "readers/docx/DocxProperties.h"

#include <algorithm>
#include <charconv>

namespace pennaro {

namespace {

// A value that switches something off is still a set value: Bold 0 in over replaces an inherited
// 1, while -1 leaves it alone.
template <typename T>
void Take(T& value, const T& over, const T& unset) {
  if (over != unset) value = over;
}

// Both "none" and an unknown name give -1, which is not kUnset and so removes an inherited
// highlight.
std::int32_t HighlightColor(std::string_view name) {
  struct Entry {
    std::string_view name;
    std::int32_t rgb;
  };
  static constexpr Entry kColors[] = {
      {"yellow", 0xFFFF00},   {"green", 0x00FF00},      {"cyan", 0x00FFFF},     {"magenta", 0xFF00FF},
      {"blue", 0x0000FF},     {"red", 0xFF0000},        {"darkBlue", 0x000080}, {"darkCyan", 0x008080},
      {"darkGreen", 0x008000}, {"darkMagenta", 0x800080}, {"darkRed", 0x800000}, {"darkYellow", 0x808000},
      {"darkGray", 0x808080}, {"lightGray", 0xC0C0C0},  {"black", 0x000000},    {"white", 0xFFFFFF},
  };
  for (const Entry& e : kColors)
    if (e.name == name) return e.rgb;
  return -1;
}

}  // namespace

void TDocxRunProps::Apply(const TDocxRunProps& o) {
  // The type is spelled out because the literal -1 is an int, and deduction would find two
  // different types for T.
  Take<std::int8_t>(Bold, o.Bold, -1);
  Take<std::int8_t>(Italic, o.Italic, -1);
  Take<std::int8_t>(Strike, o.Strike, -1);
  Take<std::int8_t>(Caps, o.Caps, -1);
  Take<std::int8_t>(Hidden, o.Hidden, -1);
  Take<std::int8_t>(Underline, o.Underline, -1);
  Take<std::int8_t>(VertAlign, o.VertAlign, -1);
  Take(HalfPoints, o.HalfPoints, kUnset);
  Take(Color, o.Color, kUnset);
  Take(Highlight, o.Highlight, kUnset);
  Take(Shading, o.Shading, kUnset);
  // A font name and a theme font exclude each other. Whichever the upper layer states clears the
  // other; otherwise an old name would hide the new theme font, since AppendRunProps looks at the
  // name first.
  if (!o.Font.empty()) {
    Font = o.Font;
    FontTheme = -1;
  } else if (o.FontTheme >= 0) {
    FontTheme = o.FontTheme;
    Font.clear();
  }
}

void TDocxParaProps::Apply(const TDocxParaProps& o) {
  Take<std::int8_t>(Align, o.Align, -1);
  Take(Left, o.Left, kUnset);
  Take(Right, o.Right, kUnset);
  Take(FirstLine, o.FirstLine, kUnset);
  Take(Before, o.Before, kUnset);
  Take(After, o.After, kUnset);
  Take(Line, o.Line, kUnset);
  // ReadParaProperty sets Line and LineExact together, so a spacing value is not paired here with
  // the rule of another layer.
  Take<std::int8_t>(LineExact, o.LineExact, -1);
  Take<std::int8_t>(Outline, o.Outline, -1);
  Take(NumId, o.NumId, kUnset);
  Take(Level, o.Level, kUnset);
  Take<std::int8_t>(KeepNext, o.KeepNext, -1);
  Take<std::int8_t>(PageBreakBefore, o.PageBreakBefore, -1);
}

// An element without w:val, such as a bare w:b, is on. Besides the usual off words, "none" counts
// as off too.
bool DocxOn(const TDocxAttributes& attributes) {
  if (!HasDocxAttribute(attributes, "w:val")) return true;
  const std::string_view v = DocxAttribute(attributes, "w:val");
  return !(v == "0" || v == "false" || v == "off" || v == "none");
}

std::int32_t DocxNumber(std::string_view text, std::int32_t fallback) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // from_chars accepts a minus but no plus. It also stops at the first character that is not a
  // digit, so "12.5" reads as 12.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow from_chars leaves value untouched, so the sign has to come from the text.
  if (ec == std::errc::result_out_of_range) return text.front() == '-' ? -(1 << 30) : (1 << 30);
  if (ec != std::errc() || end == text.data()) return fallback;
  // The limit lets callers negate the result or add 1 without overflow, and no parsed number can
  // equal kUnset.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -(1 << 30), 1 << 30));
}

std::int32_t DocxColor(std::string_view text) {
  if (text.size() != 6) return -1;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + 6, value, 16);
  return ec == std::errc() && end == text.data() + 6 ? value : -1;
}

bool ReadRunProperty(std::string_view name, const TDocxAttributes& a, TDocxRunProps& p) {
  const auto on = [&a] { return static_cast<std::int8_t>(DocxOn(a) ? 1 : 0); };
  const std::string_view val = DocxAttribute(a, "w:val");
  if (name == "w:b") p.Bold = on();
  else if (name == "w:i") p.Italic = on();
  else if (name == "w:strike" || name == "w:dstrike") p.Strike = on();
  else if (name == "w:caps") p.Caps = on();
  else if (name == "w:vanish") p.Hidden = on();
  else if (name == "w:u") {
    // "ash" matches both "dash" and "dotDash" whatever the case of the d. A missing or unknown
    // style becomes a single underline.
    if (val == "none" || val == "0") p.Underline = 0;
    else if (val == "double") p.Underline = 2;
    else if (val == "dotted" || val == "dottedHeavy") p.Underline = 3;
    else if (val.find("ash") != std::string_view::npos) p.Underline = 4;
    else p.Underline = 1;
  } else if (name == "w:vertAlign") {
    p.VertAlign = val == "superscript" ? 1 : val == "subscript" ? 2 : 0;
  } else if (name == "w:sz") {
    const std::int32_t size = DocxNumber(val, -1);
    // A size of zero or below is ignored and keeps the earlier value; larger ones stop at 3276
    // half-points, which is 1638 points.
    if (size > 0) p.HalfPoints = std::min(size, 3276);
  } else if (name == "w:color") {
    // "auto" gives -1, a set value, so it overrides a colour inherited from a lower layer.
    p.Color = DocxColor(val);
  } else if (name == "w:highlight") {
    p.Highlight = HighlightColor(val);
  } else if (name == "w:shd") {
    p.Shading = DocxColor(DocxAttribute(a, "w:fill"));
  } else if (name == "w:rFonts") {
    // An explicit name wins over a theme reference in the same element. With neither present the
    // font stays as it was, yet the element still counts as read.
    std::string_view font = DocxAttribute(a, "w:ascii");
    if (font.empty()) font = DocxAttribute(a, "w:hAnsi");
    if (!font.empty()) {
      p.Font.assign(font.substr(0, 64));
      p.FontTheme = -1;
    } else {
      const std::string_view theme = DocxAttribute(a, "w:asciiTheme");
      if (!theme.empty()) {
        // Only the prefix matters: "majorHAnsi" selects the major font, and everything else the
        // minor one.
        p.FontTheme = theme.substr(0, 5) == "major" ? 1 : 0;
        p.Font.clear();
      }
    }
  } else {
    return false;
  }
  return true;
}

bool ReadParaProperty(std::string_view name, const TDocxAttributes& a, TDocxParaProps& p) {
  const std::string_view val = DocxAttribute(a, "w:val");
  const auto number = [&a](std::string_view attribute) {
    // kUnset as the fallback marks an absent or malformed attribute, so the branches below can
    // leave that field alone.
    return DocxNumber(DocxAttribute(a, attribute), TDocxParaProps::kUnset);
  };
  if (name == "w:jc") {
    if (val == "center") p.Align = 2;
    else if (val == "right" || val == "end") p.Align = 1;
    else if (val == "both" || val == "distribute" || val.substr(0, 4) == "thai") p.Align = 3;
    else p.Align = 0;
  } else if (name == "w:ind") {
    std::int32_t left = number("w:left");
    if (left == TDocxParaProps::kUnset) left = number("w:start");
    std::int32_t right = number("w:right");
    if (right == TDocxParaProps::kUnset) right = number("w:end");
    if (left != TDocxParaProps::kUnset) p.Left = left;
    if (right != TDocxParaProps::kUnset) p.Right = right;
    const std::int32_t hanging = number("w:hanging");
    const std::int32_t first = number("w:firstLine");
    // Hanging wins when both are given and is stored negated: a hanging indent of 360 becomes a
    // FirstLine of -360.
    if (hanging != TDocxParaProps::kUnset) p.FirstLine = -hanging;
    else if (first != TDocxParaProps::kUnset) p.FirstLine = first;
  } else if (name == "w:spacing") {
    const std::int32_t before = number("w:before"), after = number("w:after"), line = number("w:line");
    if (before != TDocxParaProps::kUnset) p.Before = before;
    if (after != TDocxParaProps::kUnset) p.After = after;
    if (line != TDocxParaProps::kUnset) {
      // The rule is read only along with a line value, whose unit it decides: 360 with no rule
      // means 360/240, or one and a half lines.
      p.Line = line;
      const std::string_view rule = DocxAttribute(a, "w:lineRule");
      p.LineExact = rule == "exact" ? 1 : rule == "atLeast" ? 2 : 0;
    }
  } else if (name == "w:outlineLvl") {
    const std::int32_t level = DocxNumber(val, 9);
    p.Outline = static_cast<std::int8_t>(level >= 0 && level <= 9 ? level : 9);
  } else if (name == "w:numId") {
    // A malformed id becomes 0. The numbering reader keeps only ids above 0, so 0 finds no
    // numbering but still overrides an inherited one.
    p.NumId = DocxNumber(val, 0);
  } else if (name == "w:ilvl") {
    // Keeps the level within the nine that a TDocxNumbering abstract holds.
    p.Level = std::clamp(DocxNumber(val, 0), 0, 8);
  } else if (name == "w:keepNext") {
    p.KeepNext = DocxOn(a) ? 1 : 0;
  } else if (name == "w:pageBreakBefore") {
    p.PageBreakBefore = DocxOn(a) ? 1 : 0;
  } else {
    // Also the answer for containers such as w:numPr, whose children have to be passed in
    // separately.
    return false;
  }
  return true;
}

}  // namespace pennaro
