// Field instructions, interpreted when their group closes: linked pictures (INCLUDEPICTURE and
// IMPORT), symbol characters (SYMBOL) and sequence numbers (SEQ). The instruction itself stays
// visible to handlers in FieldInstruction while the field result is read.
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "platform/PictureLoader.h"
#include "readers/rtf/DVRTFGraphicHooks.h"
#include "readers/rtf/DVRTFReader.h"

namespace pennaro {
namespace {

std::string Trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool StartsWithUpper(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first argument of an instruction: from the first character after a space that is neither
// a space nor a backslash, to the next space; a quoted argument runs to a space right after a
// closing quote. Surrounding quotes are removed.
std::string FirstArgument(const std::string& text) {
  const std::size_t n = text.size();
  std::size_t start = std::string::npos;
  for (std::size_t i = 1; i < n; ++i) {
    if (text[i - 1] == ' ' && text[i] != ' ' && text[i] != '\\') {
      start = i;
      break;
    }
  }
  if (start == std::string::npos) return {};
  std::size_t end = n;
  if (text[start] == '"') {
    for (std::size_t j = start + 2; j < n; ++j) {
      if (text[j] == ' ' && text[j - 1] == '"') {
        end = j;
        break;
      }
    }
  } else {
    const std::size_t space = text.find(' ', start);
    if (space != std::string::npos) end = space;
  }
  std::string arg = text.substr(start, end - start);
  if (arg.size() > 1 && arg[0] == '"') arg = arg.substr(1, arg.size() - 2);
  return arg;
}

// Each %XX becomes the byte XX, except line ends (%0A, %0D), which stay encoded.
std::string PercentDecoded(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        const int v = hi * 16 + lo;
        if (v != 0x0A && v != 0x0D) {
          out.push_back(static_cast<char>(v));
          i += 2;
          continue;
        }
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// The file a linked picture names, as a path here. Doubled backslashes become one. A name with a
// drive or scheme (':') is absolute elsewhere and kept as it is (it does not load here); a name
// starting with '/' is absolute; other names are relative to the base path, written with '/'
// (a leading backslash, relative to the base folder on Windows, is dropped first).
std::string LinkedFileName(std::string name, const std::string& basePath) {
  for (std::size_t p = name.find("\\\\"); p != std::string::npos; p = name.find("\\\\", p + 1)) name.erase(p, 1);
  if (name.find(':') != std::string::npos) return name;
  if (!basePath.empty() && (basePath.back() == '/' || basePath.back() == '\\') && !name.empty() &&
      name[0] == '\\')
    name.erase(0, 1);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!name.empty() && name[0] == '/') return name;
  return basePath + name;
}

// Decimal integer, optional sign; anything else throws.
std::int32_t ToInteger(const std::string& s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) throw std::invalid_argument("'" + s + "' is not a valid integer value");
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') throw std::invalid_argument("'" + s + "' is not a valid integer value");
    v = v * 10 + (s[i] - '0');
    if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
      throw std::out_of_range("'" + s + "' is not a valid integer value");
  }
  v = negative ? -v : v;
  if (v > std::numeric_limits<std::int32_t>::max()) throw std::out_of_range("'" + s + "' is not a valid integer value");
  return static_cast<std::int32_t>(v);
}

// Decimal number with '.' as the separator, rounded half to even; anything else throws.
std::int32_t ToRoundedNumber(const std::string& s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double v = 0, scale = 1;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (point) {
        scale /= 10;
        v += (c - '0') * scale;
      } else {
        v = v * 10 + (c - '0');
      }
    } else {
      throw std::invalid_argument("'" + s + "' is not a valid floating point value");
    }
  }
  if (!digits) throw std::invalid_argument("'" + s + "' is not a valid floating point value");
  v = std::nearbyint(negative ? -v : v);
  if (!(v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()))
    throw std::out_of_range("'" + s + "' is out of range");
  return static_cast<std::int32_t>(v);
}

}  // namespace

TDVRTFReadResult TDVRTFReader::InterpretFieldInstruction() {
  const std::string text = Trimmed(state_.FieldInstruction);
  if (text.empty()) return rtf_rr_Ok;
  if (OnNewPicture) LinkedPictureField(text);
  const TDVRTFReadResult r = SymbolField(text);
  if (r != rtf_rr_Ok) return r;
  SeqField(text);
  return rtf_rr_Ok;
}

std::unique_ptr<TGraphic> TDVRTFReader::ObtainLinkedPicture(const std::string& name, bool& invalid) {
  std::unique_ptr<TGraphic> graphic;
  invalid = false;
  if (OnImportPicture) OnImportPicture(*this, name, graphic, invalid);
  if (!graphic && (LinkedPicturesAnywhere || IsInFolderTree(name, BasePath))) {
    std::unique_ptr<TGraphic> loaded;
    try {
      loaded = LoadPictureFile(name);
    } catch (...) {
      loaded.reset();  // a file that does not load is no error
    }
    if (loaded) {
      graphic = MakeEmptyGraphic(loaded->Kind());
      graphic->Assign(*loaded);
    }
  }
  return graphic;
}

void TDVRTFReader::LinkedPictureField(const std::string& instruction) {
  TDVRTFSharedString saved;
  bool swapped = false;
  try {
    std::string text = instruction;
    if (!text.empty() && text[0] == '\\') text.erase(0, 1);
    if (!StartsWithUpper(text, "INCLUDEPICTURE") && !StartsWithUpper(text, "IMPORT")) return;
    std::string name = LinkedFileName(FirstArgument(text), BasePath);
    bool invalid = false;
    std::unique_ptr<TGraphic> graphic = ObtainLinkedPicture(name, invalid);
    if (!graphic || invalid) {
      const std::string decoded = PercentDecoded(name);
      if (decoded != name) {
        bool decodedInvalid = false;
        std::unique_ptr<TGraphic> other = ObtainLinkedPicture(decoded, decodedInvalid);
        if (other) {
          graphic = std::move(other);
          invalid = decodedInvalid;
          name = decoded;
        }
      }
    }
    if (!graphic) return;
    if (invalid) {
      // Kept: offered after the field result's own picture, or when the field ends.
      state_.FieldGraphic = std::move(graphic);
      return;
    }
    PrepareParagraph();
    PostProcessGraphic(*graphic);
    // During the call FieldInstruction is that of the group around the field (a hyperlink the
    // picture sits in, for instance).
    if (depth_ >= 2) {
      saved = state_.FieldInstruction;
      state_.FieldInstruction = Saved(depth_ - 2).FieldInstruction;
      swapped = true;
    }
    bool inserted = false;
    OnNewPicture(*this, nullptr, graphic, position_, name, inserted);
    if (swapped) state_.FieldInstruction.swap(saved);
    swapped = false;
    position_ = rtf_pos_SamePara;
    state_.FieldPictureDone = true;
  } catch (...) {
    // Ignored: the field counts as having delivered no picture.
    if (swapped) state_.FieldInstruction.swap(saved);
  }
}

TDVRTFReadResult TDVRTFReader::SymbolField(const std::string& text) {
  if (!StartsWithUpper(text, "SYMBOL")) return rtf_rr_Ok;
  const std::string t = text.size() > 7 ? text.substr(7) : std::string();
  const std::size_t space = t.find(' ');
  if (space == std::string::npos) return rtf_rr_Ok;
  const std::size_t f = t.find("\\f");
  if (f == std::string::npos || f + 3 >= t.size() || t[f + 3] != '"') return rtf_rr_Ok;
  const std::size_t closing = t.find('"', f + 4);
  const std::string fontName =
      t.substr(f + 4, closing == std::string::npos ? std::string::npos : closing - (f + 4));
  const std::size_t s = t.find("\\s");
  if (s == std::string::npos) return rtf_rr_Ok;
  std::string sizeText = s + 3 <= t.size() ? t.substr(s + 3) : std::string();
  sizeText = sizeText.substr(0, sizeText.find(' '));
  // A code or size that is not a number ends the parse (result 9).
  const std::int32_t code = ToInteger(t.substr(0, space));
  const std::int32_t size = ToRoundedNumber(sizeText);

  TDVRTFCharProperties& cp = state_.CharProps;
  const std::int32_t formerSize = cp.Size;
  cp.FontNameOverride = fontName;
  cp.Size = size;
  CharPropsChanged();
  TDVRTFReadResult r = AddChar(static_cast<std::uint8_t>(code & 0xFF), tu_None);
  if (r == rtf_rr_Ok) r = Flush(0);
  state_.CharProps.Size = formerSize;
  state_.CharProps.FontNameOverride.clear();
  CharPropsChanged();
  return r;
}

void TDVRTFReader::SeqField(const std::string& text) {
  if (!StartsWithUpper(text, "SEQ")) return;
  const std::string name = FirstArgument(text);
  std::string rest = text.substr(3);
  if (!name.empty()) {
    const std::size_t p = rest.find(name);
    if (p != std::string::npos) rest.erase(p, name.size());
  }
  TDVRTFSeqType type = rtf_seq_Arabic;
  static constexpr struct {
    std::string_view sw;
    TDVRTFSeqType type;
  } kFormats[] = {{"\\* alphabetic", rtf_seq_LowerAlpha},
                  {"\\* ALPHABETIC", rtf_seq_UpperAlpha},
                  {"\\* roman", rtf_seq_LowerRoman},
                  {"\\* ROMAN", rtf_seq_UpperRoman}};
  for (const auto& f : kFormats) {
    if (rest.find(f.sw) != std::string::npos) {
      type = f.type;
      break;
    }
  }
  bool reset = false;
  std::int32_t startFrom = 0;
  const std::size_t r = rest.find("\\r ");
  if (r != std::string::npos) {
    std::int64_t v = 0;
    for (std::size_t i = r + 3; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
      reset = true;
      if (v <= std::numeric_limits<std::int32_t>::max()) v = v * 10 + (rest[i] - '0');
    }
    // Digits that do not fit give 0, as oversized keyword parameters do.
    startFrom = v <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(v) : 0;
  }
  if (!OnNewSeq) return;
  PrepareParagraph();
  try {
    OnNewSeq(*this, position_, name, type, reset, startFrom);
  } catch (...) {
    // ignored
  }
  position_ = rtf_pos_SamePara;
  state_.SkipFieldResult = true;
}

TDVRTFReadResult TDVRTFReader::DeliverFieldGraphic() {
  if (state_.FieldGraphic && OnNewPicture) {
    const std::string* outer = depth_ >= 1 ? &Saved(depth_ - 1).FieldInstruction.str() : nullptr;
    DeliverKeptFieldGraphic(outer);
  }
  return rtf_rr_Ok;
}

}  // namespace pennaro
