/*
 * Turns RTF list numbering into list style levels and finds an existing list style equal to what a
 * document asks for. ListLevelFromRTF and OldStyleLevel build the wanted level in pixels; LevelKey
 * packs a level into a byte string, which both indexes use for lookup. A key only narrows the
 * candidates: Take and Find confirm each one with the full comparison, since a style may have
 * changed after it was indexed. For list tables, BeginMap must come before Take; the old-style
 * index brings itself up to date in each Find.
 */
#include "readers/builder/DVRTFListStyles.h"

#include "readers/builder/DVRTFMatchKey.h"

#include <algorithm>
#include <cstring>

#include "document/DVFontInfo.h"
#include "readers/rtf/DVRTFTypes.h"

namespace pennaro {

namespace {

// The product is formed in 64 bits before the division. At 96 pixels per inch, 720 twips give 720
// * 96 / 1440 = 48 pixels.
int Scale(std::int64_t twips, int pixelsPerInch) { return RTFRoundDiv(twips * pixelsPerInch, 1440); }

TDVMarkerAlignment AlignmentOf(std::uint8_t rtf) {
  switch (rtf) {
    case 1: return TDVMarkerAlignment::dvmaRight;
    case 2: return TDVMarkerAlignment::dvmaCenter;
    default: return TDVMarkerAlignment::dvmaLeft;
  }
}

// Numbering kinds 2..5 of the reader; every other kind counts in decimal.
TDVListType NumberedTypeOf(std::uint8_t kind) {
  switch (kind) {
    case 2: return TDVListType::dvlstLowerAlpha;
    case 3: return TDVListType::dvlstUpperAlpha;
    case 4: return TDVListType::dvlstLowerRoman;
    case 5: return TDVListType::dvlstUpperRoman;
    default: return TDVListType::dvlstDecimal;
  }
}

// Leaves the character set alone: ListLevelFromRTF sets it from the font table afterwards,
// OldStyleLevel does not set it. Only the low four bits of MarkerStyle are kept, so 0x13 becomes
// 0x03.
void SetMarkerFont(TDVListLevel& level, const TDVRTFCustomMarkerProperties& m, const std::string& name) {
  TDVMarkerFont& font = level.Font();
  font.Name = name;
  font.Size = m.MarkerSize;
  font.Style = static_cast<std::uint8_t>(m.MarkerStyle & 0x0F);
  font.Color = m.MarkerColor;
}

// The style's whole format must equal one of the two spellings: "%0:s." matches a wanted "%s."
// through AltFormat.
bool FormatMatches(const TDVListLevel& style, const TDVRTFWantedLevel& wanted) {
  return style.FormatString == wanted.Level.FormatString || style.FormatString == wanted.AltFormat;
}

// Both spellings of a format read the same once "%0:s" is written "%s" (one left-to-right pass
// is enough: a replacement never makes a new "%0:s").
void PutNormalFormat(const std::string& format, std::string& key) {
  // Remembers where this format begins, because the key already holds other properties and the
  // length appended below covers the format alone. For "%0:s." the key gets "%s." and the length
  // 3.
  const std::size_t start = key.size();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 4, "%0:s") == 0) {
      key += "%s";
      i += 3;
    } else {
      key.push_back(format[i]);
    }
  }
  const std::size_t length = key.size() - start;
  key.append(reinterpret_cast<const char*>(&length), sizeof length);
}

void PutLowerName(const std::string& name, std::string& key) {
  AppendLowerName(key, name);
  Put(key, name.size());
}

// Every property a match compares, so that matching levels have equal keys: ListLevelMatches
// (listTable) also compares StartFrom and two options and reads the format by list type;
// OldStyleLevelMatches compares FormatString for every type.
void LevelKey(const TDVListLevel& level, bool listTable, std::string& key) {
  key.clear();
  const TDVMarkerFont& font = level.Font();
  Put(key, level.ListType);
  Put(key, level.MarkerAlignment);
  Put(key, level.LeftIndent);
  Put(key, level.MarkerIndent);
  Put(key, level.FirstIndent);
  Put(key, font.Style);
  Put(key, font.Color);
  Put(key, font.Size);
  PutLowerName(font.Name, key);
  // Old-style matching ignores StartFrom and the options, so they must stay out of this key;
  // otherwise matching styles would land in different buckets.
  if (!listTable) {
    PutNormalFormat(level.FormatString, key);
    return;
  }
  Put(key, level.StartFrom);
  Put(key, level.Options.Contains(TDVListLevelOption::dvloLevelReset));
  Put(key, level.Options.Contains(TDVListLevelOption::dvloLegalStyleNumbering));
  // The format goes in as ListLevelMatches reads it: a Unicode bullet is compared by FormatStringW
  // alone, so its FormatString must not split the key. A type outside these branches adds no
  // format, and the full comparison tells such levels apart.
  if (level.ListType == TDVListType::dvlstUnicodeBullet)
    key.append(reinterpret_cast<const char*>(level.FormatStringW.data()), level.FormatStringW.size() * 2);
  else if (level.ListType == TDVListType::dvlstBullet || IsNumberedLevel(level))
    PutNormalFormat(level.FormatString, key);
}

}  // namespace

TDVRTFWantedLevel ListLevelFromRTF(const TDVRTFListLevel97& rtf, const TDVRTFFontList& fonts, int pixelsPerInch) {
  TDVRTFWantedLevel wanted;
  TDVListLevel& level = wanted.Level;
  level.ListType = rtf.NumberingKind == 6 ? TDVListType::dvlstBullet : NumberedTypeOf(rtf.NumberingKind);

  // The level text after its length prefix; bytes 0..9 stand for the numbers of those levels.
  level.FormatString.clear();
  // Starts at 1 to skip the length prefix. The bytes 3, 0, '.', 1 give "%s.%1:s" in FormatString
  // and "%0:s.%1:s" in AltFormat; the two differ only for level 0.
  for (std::size_t i = 1; i < rtf.LevelText.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rtf.LevelText[i]);
    if (c >= 10) {
      level.FormatString.push_back(static_cast<char>(c));
      wanted.AltFormat.push_back(static_cast<char>(c));
    } else {
      const char numbered[] = {'%', static_cast<char>('0' + c), ':', 's', '\0'};  // c is one digit
      level.FormatString += c == 0 ? "%s" : numbered;
      wanted.AltFormat += numbered;
    }
  }

  // A negative font number falls back to the first font. An index past the table leaves no font,
  // which gives an empty name and character set 1.
  const std::size_t fontIndex = rtf.MarkerFont < 0 ? 0 : static_cast<std::size_t>(rtf.MarkerFont);
  const TDVRTFFont* font = fontIndex < fonts.Count() ? &fonts[fontIndex] : nullptr;
  const std::string name = font ? font->FaceName : std::string();
  SetMarkerFont(level, rtf, name);
  level.Font().Charset = font ? font->CharsetCode : 1;

  // The test for empty text also guards substr(1), which would throw on an empty string. Text
  // holding only its length prefix gives an empty FormatStringW.
  if (level.ListType == TDVListType::dvlstBullet && !rtf.LevelTextW.empty()) {
    level.FormatStringW = rtf.LevelTextW.substr(1);
    level.ListType = TDVListType::dvlstUnicodeBullet;
    // Symbol fonts keep their characters in the private use area at 0xF000 plus the 8-bit code, so
    // 0xF0B7 in Symbol becomes the byte 0xB7. This applies to a single character only; longer text
    // stays a Unicode bullet.
    if (level.FormatStringW.size() == 1) {
      const char16_t c = level.FormatStringW[0];
      if ((SameTextIgnoringCase(name, "Symbol") && c >= 0xF0A1 && c <= 0xF0FE) ||
          (SameTextIgnoringCase(name, "Wingdings") && c >= 0xF021 && c <= 0xF0FF)) {
        level.ListType = TDVListType::dvlstBullet;
        level.FormatString = std::string(1, static_cast<char>(c - 0xF000));
        wanted.AltFormat = level.FormatString;
      }
    }
  }

  level.MarkerAlignment = AlignmentOf(rtf.Alignment);
  level.LeftIndent = Scale(rtf.LevelLeftIndent, pixelsPerInch);
  // The RTF first indent is relative to the left indent, the marker indent is absolute, so
  // LeftIndent must be set first. With left 720, first -360 and tab 720 twips at 96 pixels per
  // inch, LeftIndent is 48, MarkerIndent -24 + 48 = 24 and FirstIndent 48 - 48 = 0.
  level.MarkerIndent = Scale(rtf.LevelFirstIndent, pixelsPerInch) + level.LeftIndent;
  level.FirstIndent = rtf.LevelTabPos == rtf_NoTabPos ? 0 : Scale(rtf.LevelTabPos, pixelsPerInch) - level.LeftIndent;
  level.StartFrom = rtf.StartAt;
  if (rtf.NoRestart) level.Options.Exclude(TDVListLevelOption::dvloLevelReset);
  if (rtf.Legal) level.Options.Include(TDVListLevelOption::dvloLegalStyleNumbering);
  return wanted;
}

// The font's character set is not compared, so levels differing only in it match. A property added
// here should go into LevelKey too, or the index will return candidates that fail this test.
bool ListLevelMatches(const TDVListLevel& style, const TDVRTFWantedLevel& wanted) {
  const TDVListLevel& w = wanted.Level;
  const TDVMarkerFont& sf = style.Font();
  const TDVMarkerFont& wf = w.Font();
  if (style.ListType != w.ListType || style.StartFrom != w.StartFrom || style.MarkerAlignment != w.MarkerAlignment ||
      style.LeftIndent != w.LeftIndent || style.MarkerIndent != w.MarkerIndent || style.FirstIndent != w.FirstIndent ||
      style.Options.Contains(TDVListLevelOption::dvloLevelReset) !=
          w.Options.Contains(TDVListLevelOption::dvloLevelReset) ||
      style.Options.Contains(TDVListLevelOption::dvloLegalStyleNumbering) !=
          w.Options.Contains(TDVListLevelOption::dvloLegalStyleNumbering) ||
      sf.Style != wf.Style || sf.Color != wf.Color || sf.Size != wf.Size || !SameTextIgnoringCase(sf.Name, wf.Name))
    return false;
  if (w.ListType == TDVListType::dvlstUnicodeBullet) return style.FormatStringW == w.FormatStringW;
  return FormatMatches(style, wanted);
}

bool ListStyleMatches(const TDVListInfo& style, const std::vector<TDVRTFWantedLevel>& wanted) {
  // Extra levels in the style do no harm: a nine-level style can serve a list that describes one
  // level. An empty wanted list matches every style.
  if (style.Levels.Count() < static_cast<int>(wanted.size())) return false;
  for (std::size_t j = 0; j < wanted.size(); ++j)
    if (!ListLevelMatches(style.Levels[static_cast<int>(j)], wanted[j])) return false;
  return true;
}

// Here p is the left indent, q the first-line indent, i the marker indent and s the marker space.
// Level 11, or level 10 without a numbering kind, is a bullet whose text is TextBefore alone; the
// rest are numbered, so "(" and ")" give "(%s)" and the second spelling "(%0:s)".
TDVRTFWantedLevel OldStyleLevel(const TDVRTFMarkerProperties& m, const std::string& fontName, int p, int q, int i,
                                int s) {
  TDVRTFWantedLevel wanted;
  TDVListLevel& level = wanted.Level;
  if (m.Level == 11 || (m.Level == 10 && m.NumberingKind == 0)) {
    level.ListType = TDVListType::dvlstBullet;
    level.FormatString = m.TextBefore;
    wanted.AltFormat = m.TextBefore;
  } else {
    level.ListType = NumberedTypeOf(m.NumberingKind);
    level.FormatString = m.TextBefore + "%s" + m.TextAfter;
    wanted.AltFormat = m.TextBefore + "%0:s" + m.TextAfter;
  }
  level.MarkerAlignment = m.Level == 11 ? TDVMarkerAlignment::dvmaLeft : AlignmentOf(m.Alignment);
  // Where the text of the first line starts, relative to p. Hanging with p = 48, q = -24, i = 24,
  // s = 0 gives max(0, 0) = 0; not hanging with q = 0 and the same i and s gives 24.
  const int first = m.Hanging ? std::max(s, q + i) : std::max(0, std::max(i, s) + q);
  level.LeftIndent = p;
  level.FirstIndent = first;
  // The marker position depends on its alignment: the first-line start for left, the text start
  // for right, halfway between for centre. With p = 48, q = -24 and first = 0 these are 24, 48 and
  // 36.
  switch (level.MarkerAlignment) {
    case TDVMarkerAlignment::dvmaLeft: level.MarkerIndent = p + q; break;
    case TDVMarkerAlignment::dvmaRight: level.MarkerIndent = first + p; break;
    case TDVMarkerAlignment::dvmaCenter: level.MarkerIndent = (p + q + first + p) / 2; break;
  }
  SetMarkerFont(level, m, fontName);
  return wanted;
}

bool OldStyleLevelMatches(const TDVListLevel& style, const TDVRTFWantedLevel& wanted) {
  const TDVListLevel& w = wanted.Level;
  const TDVMarkerFont& sf = style.Font();
  const TDVMarkerFont& wf = w.Font();
  return style.ListType == w.ListType && style.MarkerAlignment == w.MarkerAlignment &&
         style.LeftIndent == w.LeftIndent && style.FirstIndent == w.FirstIndent &&
         style.MarkerIndent == w.MarkerIndent && sf.Size == wf.Size && sf.Style == wf.Style &&
         sf.Color == wf.Color && SameTextIgnoringCase(sf.Name, wf.Name) && FormatMatches(style, wanted);
}

void TDVRTFListMapIndex::BeginMap(const TDVStyle& sheet, int count) {
  // Another sheet, or fewer styles than were indexed, makes the stored style numbers meaningless,
  // so the index is rebuilt. The sheet is kept by pointer and must outlive the Take calls that
  // follow.
  if (sheet_ != &sheet || count < indexed_) Clear();
  sheet_ = &sheet;
  while (indexed_ < count) Index(indexed_++);
  // A new number voids all taken marks and cursors of the previous map at once, without visiting
  // them.
  ++map_;
}

void TDVRTFListMapIndex::Clear() {
  // Node 0, the root for the empty path, must exist at all times: Index and Take both start from
  // it.
  nodes_.assign(1, Node{});
  children_.clear();
  takenIn_.clear();
  indexed_ = 0;
}

// Enters the style at the root and at each prefix of its levels: with levels A and B it is listed
// under the root, A and A-B, so a list wanting only A finds it too. Must be called in ascending
// style order, which keeps the node lists sorted and takenIn_ aligned with the style numbers.
void TDVRTFListMapIndex::Index(int styleNo) {
  const TDVListInfo& style = sheet_->ListStyles[styleNo];
  int node = 0;
  nodes_[0].styles.push_back(styleNo);
  for (int j = 0; j < style.Levels.Count(); ++j) {
    LevelKey(style.Levels[j], true, key_);
    // Child may grow nodes_ and move its elements, so the path is followed by index and not by
    // reference.
    node = Child(node, key_, true);
    nodes_[static_cast<std::size_t>(node)].styles.push_back(styleNo);
  }
  takenIn_.push_back(0);
}

// The parent's number leads the key, so the same level under two parents leads to two nodes.
// Without create, a missing child gives -1 and nothing is added.
int TDVRTFListMapIndex::Child(int node, const std::string& levelKey, bool create) {
  std::string key;
  key.reserve(sizeof node + levelKey.size());
  Put(key, node);
  key += levelKey;
  auto found = children_.find(key);
  if (found != children_.end()) return found->second;
  if (!create) return -1;
  const int child = static_cast<int>(nodes_.size());
  nodes_.emplace_back();
  children_.emplace(std::move(key), child);
  return child;
}

int TDVRTFListMapIndex::Take(const std::vector<TDVRTFWantedLevel>& wanted) {
  if (!sheet_) return -1;
  int node = 0;
  for (const TDVRTFWantedLevel& level : wanted) {
    LevelKey(level.Level, true, key_);
    node = Child(node, key_, false);
    if (node < 0) return -1;
  }
  Node& n = nodes_[static_cast<std::size_t>(node)];
  // First visit to this node in the current map: its cursor dates from an earlier one, when other
  // styles were taken.
  if (n.map != map_) {
    n.map = map_;
    n.cursor = 0;
  }
  auto taken = [this](int s) { return takenIn_[static_cast<std::size_t>(s)] == map_; };
  while (n.cursor < n.styles.size() && taken(n.styles[n.cursor])) ++n.cursor;
  // A style changed since it was indexed may no longer match: it is passed over.
  for (std::size_t i = n.cursor; i < n.styles.size(); ++i) {
    const int s = n.styles[i];
    // The cursor stops at the first untaken style, while this loop goes on past those that no
    // longer match. With styles 2, 5 and 7 and 2 taken, the search starts at 5; once 5 is taken,
    // an equal list gets 7.
    if (taken(s) || !ListStyleMatches(sheet_->ListStyles[s], wanted)) continue;
    takenIn_[static_cast<std::size_t>(s)] = map_;
    return s;
  }
  return -1;
}

int TDVRTFOldStyleIndex::Find(const TDVStyle& sheet, const TDVRTFWantedLevel& wanted) {
  Sync(sheet);
  LevelKey(wanted.Level, false, key_);
  auto bucket = buckets_.find(key_);
  if (bucket == buckets_.end()) return -1;
  for (int s : bucket->second) {
    const TDVListInfo& style = sheet.ListStyles[s];
    // The level count is tested again because the style may have lost its levels since it was
    // indexed. Buckets are ascending, so the first hit is the lowest matching style number.
    if (style.Levels.Count() > 0 && OldStyleLevelMatches(style.Levels[0], wanted)) return s;
  }
  return -1;
}

void TDVRTFOldStyleIndex::Changed(const TDVStyle& sheet, int styleNo) {
  // A style not indexed yet needs nothing here: the next Sync reads it as it is then.
  if (sheet_ != &sheet || styleNo < 0 || styleNo >= static_cast<int>(keys_.size())) return;
  const std::size_t s = static_cast<std::size_t>(styleNo);
  // The style must leave its old bucket while keys_ still holds the old key, since Put overwrites
  // it. A keyed style is always in the bucket of its stored key, so lower_bound lands on it.
  if (keyed_[s]) {
    auto bucket = buckets_.find(keys_[s]);
    if (bucket != buckets_.end()) {
      std::vector<int>& styles = bucket->second;
      styles.erase(std::lower_bound(styles.begin(), styles.end(), styleNo));
      if (styles.empty()) buckets_.erase(bucket);
    }
  }
  Put(sheet, styleNo);
}

void TDVRTFOldStyleIndex::Sync(const TDVStyle& sheet) {
  // Only the sheet's address and the number of styles are looked at; an edit of a style in place
  // has to be reported through Changed.
  if (sheet_ != &sheet || static_cast<int>(keys_.size()) > sheet.ListStyles.Count()) {
    sheet_ = &sheet;
    keys_.clear();
    keyed_.clear();
    buckets_.clear();
  }
  while (static_cast<int>(keys_.size()) < sheet.ListStyles.Count()) {
    // Both entries must exist before Put, which writes to them by style number.
    keys_.emplace_back();
    keyed_.push_back(false);
    Put(sheet, static_cast<int>(keys_.size()) - 1);
  }
}

void TDVRTFOldStyleIndex::Put(const TDVStyle& sheet, int styleNo) {
  const std::size_t s = static_cast<std::size_t>(styleNo);
  const TDVListInfo& style = sheet.ListStyles[styleNo];
  // keyed_ records whether the style is in a bucket; for a style without levels, keys_ is not to
  // be relied on.
  keyed_[s] = style.Levels.Count() > 0;
  if (!keyed_[s]) return;
  LevelKey(style.Levels[0], false, keys_[s]);
  std::vector<int>& styles = buckets_[keys_[s]];
  // Appending would do for new styles, but Changed may bring back a low number: style 4 entering a
  // bucket of 1 and 6 has to give 1, 4, 6 for Find to return the first match.
  styles.insert(std::lower_bound(styles.begin(), styles.end(), styleNo), styleNo);
}

}  // namespace pennaro
