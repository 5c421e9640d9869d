/*
 * Turns the numbering XML into two maps keyed by id, then writes those maps as RTF list tables. An
 * XML handler fills the maps while elements open and close, holding pointers to the entry being
 * read; std::map keeps such pointers valid as more entries are added. Lookups and tables both go
 * from a numbering to its abstract numbering and pass over a numbering whose abstract is absent.
 * Reading has to come first, since the tables are built from whatever the maps hold at that
 * moment.
 */
#include "readers/docx/DocxNumbering.h"

#include <algorithm>
#include <cstdio>

#include "readers/docx/DocxRtf.h"

namespace pennaro {

namespace {

// At most this many numberings and abstract numberings are kept.
constexpr std::size_t kMaxNumberings = 4096;
// List ids of the lists made for numberings with start overrides: this plus the numbering's id.
constexpr std::int32_t kOwnListBase = 1 << 30;

// A name that is not in the table, or a missing one, falls back to 0, plain decimal.
int FormatNumber(std::string_view format) {
  struct Entry {
    std::string_view name;
    int nfc;
  };
  static constexpr Entry kFormats[] = {
      {"decimal", 0},      {"upperRoman", 1},    {"lowerRoman", 2},   {"upperLetter", 3},
      {"lowerLetter", 4},  {"ordinal", 5},       {"cardinalText", 6}, {"ordinalText", 7},
      {"decimalZero", 22}, {"bullet", 23},       {"none", 255},
  };
  for (const Entry& e : kFormats)
    if (e.name == format) return e.nfc;
  return 0;
}

class TNumberingHandler : public TDocxXmlHandler {
 public:
  explicit TNumberingHandler(TDocxNumbering& numbering) : n_(numbering) {}

  void StartElement(std::string_view name, const TDocxAttributes& a) override {
    ++depth_;
    if (skipAt_) return;
    const std::string_view val = DocxAttribute(a, "w:val");
    if (name == "w:abstractNum") {
      num_ = nullptr;
      abstract_ = nullptr;
      const std::int32_t id = DocxNumber(DocxAttribute(a, "w:abstractNumId"), -1);
      // The shared list id is this id + 1, so the upper bound keeps it below kOwnListBase and
      // clear of the ids ownList makes. A repeated id starts again from default levels.
      if (id >= 0 && id < kOwnListBase - 1 && n_.Abstracts.size() < kMaxNumberings) abstract_ = &(n_.Abstracts[id] = {});
    } else if (name == "w:num") {
      abstract_ = nullptr;
      num_ = nullptr;
      const std::int32_t id = DocxNumber(DocxAttribute(a, "w:numId"), -1);
      if (id > 0 && n_.Nums.size() < kMaxNumberings) num_ = &(n_.Nums[id] = {});
    } else if (name == "w:lvl") {
      const std::int32_t level = DocxNumber(DocxAttribute(a, "w:ilvl"), -1);
      // Inside w:num abstract_ is null, so a w:lvl within a w:lvlOverride gives no level and its
      // contents are ignored.
      level_ = abstract_ && level >= 0 && level < TDocxNumbering::kLevels ? &abstract_->Levels[level] : nullptr;
    } else if (name == "w:lvlOverride") {
      overrideLevel_ = DocxNumber(DocxAttribute(a, "w:ilvl"), -1);
    } else if (name == "w:startOverride" && num_ && overrideLevel_ >= 0 && overrideLevel_ < TDocxNumbering::kLevels) {
      // Stored one higher so that 0 can mean no override: a start of 5 is kept as 6 and RtfTables
      // writes 5 again. A start of 0 is kept as 1 and still counts as an override.
      num_->StartOverride[overrideLevel_] = std::max(0, DocxNumber(val, 1)) + 1;
    } else if (name == "w:abstractNumId" && num_) {
      num_->Abstract = DocxNumber(val, -1);
    } else if (name == "w:rPr" || name == "w:lvlPicBulletId") {
      // The contents of these elements must not be taken for level properties. depth_ is at least
      // 1 here, so a skipAt_ of 0 can mean that nothing is being skipped.
      skipAt_ = depth_;
    } else if (level_ && num_ == nullptr) {
      // Containers such as w:pPr also reach ReadParaProperty, whose false result is ignored; the
      // w:ind inside arrives later as an element of its own and fills Para.
      if (name == "w:start") level_->Start = std::max(0, DocxNumber(val, 1));
      else if (name == "w:numFmt") level_->Format = FormatNumber(val);
      else if (name == "w:lvlText") level_->Text.assign(val.substr(0, 64));
      else if (name == "w:lvlJc") level_->Align = val == "center" ? 1 : (val == "right" || val == "end") ? 2 : 0;
      else ReadParaProperty(name, a, level_->Para);
    }
  }

  void EndElement(std::string_view name) override {
    if (skipAt_) {
      // The depth falls for every end tag, but skipping stops only at the element that began it:
      // with w:rPr at depth 4, a child ends at 5 and changes nothing, then w:rPr ends at 4.
      if (depth_-- == skipAt_) skipAt_ = 0;
      return;
    }
    --depth_;
    if (name == "w:lvl") level_ = nullptr;
    if (name == "w:abstractNum") abstract_ = nullptr;
    if (name == "w:num") num_ = nullptr;
    if (name == "w:lvlOverride") overrideLevel_ = -1;
  }

  void Characters(std::string_view) override {}

 private:
  TDocxNumbering& n_;
  TDocxNumbering::TAbstract* abstract_ = nullptr;
  TDocxNumbering::TLevel* level_ = nullptr;
  TDocxNumbering::TNum* num_ = nullptr;
  std::int32_t overrideLevel_ = -1;
  int depth_ = 0;
  int skipAt_ = 0;
};

// {\leveltext\'NN...;}{\levelnumbers\'NN...;} for a level text such as "%1.%2)".
void AppendLevelText(std::string& rtf, const TDocxNumbering::TLevel& level) {
  // A placeholder becomes a byte holding its zero-based level, and levelnumbers gets its one-based
  // position in the text. "%1.%2)" gives the text \'00.\'01) with length 4 and the positions
  // \'01\'03.
  std::string text, numbers;
  int length = 0;
  if (level.Format == 23) {
    text = "\\u8226 ?";
    length = 1;
  } else {
    const std::string& t = level.Text;
    for (std::size_t i = 0; i < t.size() && length < 200; ++i) {
      if (t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '1' && t[i + 1] <= '9') {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", t[i + 1] - '1');
        text += hex;
        ++length;
        std::snprintf(hex, sizeof hex, "\\'%02x", length);
        numbers += hex;
        ++i;
        continue;
      }
      // Takes a whole UTF-8 character at a time. One that AppendRtfPlain drops, such as a control
      // character or a sequence cut short by the 64-byte limit, leaves text unchanged and must not
      // be counted.
      const std::size_t before = text.size();
      std::size_t end = i + 1;
      while (end < t.size() && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) ++end;
      AppendRtfPlain(text, std::string_view(t).substr(i, end - i));
      if (text.size() > before) ++length;
      i = end - 1;
    }
  }
  char count[8];
  std::snprintf(count, sizeof count, "\\'%02x", length);
  rtf += "{\\leveltext";
  rtf += count;
  rtf += text;
  rtf += ";}{\\levelnumbers";
  rtf += numbers;
  rtf += ";}";
}

}  // namespace

bool TDocxNumbering::Read(std::string_view xml, std::string& error) {
  TNumberingHandler handler(*this);
  return ParseDocxXml(handler, xml, error, "numbering: ");
}

bool TDocxNumbering::Has(std::int32_t numId) const {
  const auto it = Nums.find(numId);
  return it != Nums.end() && Abstracts.count(it->second.Abstract) != 0;
}

// Changes only the left and first-line indents, and only where the level sets them; an unknown
// numbering or a level out of range leaves para as it was.
void TDocxNumbering::LevelIndents(std::int32_t numId, std::int32_t level, TDocxParaProps& para) const {
  const auto it = Nums.find(numId);
  if (it == Nums.end() || level < 0 || level >= kLevels) return;
  const auto abstract = Abstracts.find(it->second.Abstract);
  if (abstract == Abstracts.end()) return;
  const TDocxParaProps& indents = abstract->second.Levels[level].Para;
  if (indents.Left != TDocxParaProps::kUnset) para.Left = indents.Left;
  if (indents.FirstLine != TDocxParaProps::kUnset) para.FirstLine = indents.FirstLine;
}

std::string TDocxNumbering::RtfTables() const {
  if (Nums.empty()) return {};
  // A list per abstract numbering, which the numberings without start overrides share (their
  // paragraphs count on from one another), and a list of its own for each numbering with start
  // overrides, which restarts there.
  const auto appendList = [](std::string& rtf, const TAbstract& abstract, std::int64_t listId, const TNum* starts) {
    AppendRtfWord(rtf, "{\\list\\listtemplateid", listId);
    for (int l = 0; l < kLevels; ++l) {
      const TLevel& level = abstract.Levels[l];
      AppendRtfWord(rtf, "{\\listlevel\\levelnfc", level.Format);
      AppendRtfWord(rtf, "\\leveljc", level.Align);
      AppendRtfWord(rtf, "\\levelfollow", 0);
      AppendRtfWord(rtf, "\\levelstartat", starts && starts->StartOverride[l] ? starts->StartOverride[l] - 1 : level.Start);
      AppendLevelText(rtf, level);
      if (level.Para.FirstLine != TDocxParaProps::kUnset) AppendRtfWord(rtf, "\\fi", level.Para.FirstLine);
      if (level.Para.Left != TDocxParaProps::kUnset) AppendRtfWord(rtf, "\\li", level.Para.Left);
      rtf += "}";
    }
    AppendRtfWord(rtf, "\\listid", listId);
    rtf += "}";
  };
  const auto ownList = [](std::int32_t numId, const TNum& num) {
    // Returns 0 when the numbering shares its abstract's list. The bound on numId keeps the sum
    // within a signed 32-bit number; numbering 3 with an override gets 1073741827.
    const bool overrides = std::any_of(num.StartOverride.begin(), num.StartOverride.end(), [](std::int32_t s) { return s != 0; });
    return overrides && numId < kOwnListBase ? kOwnListBase + static_cast<std::int64_t>(numId) : 0;
  };
  std::string rtf = "{\\*\\listtable";
  for (const auto& [id, abstract] : Abstracts) appendList(rtf, abstract, static_cast<std::int64_t>(id) + 1, nullptr);
  for (const auto& [id, num] : Nums) {
    const auto abstract = Abstracts.find(num.Abstract);
    if (abstract != Abstracts.end() && ownList(id, num)) appendList(rtf, abstract->second, ownList(id, num), &num);
  }
  rtf += "}{\\*\\listoverridetable";
  for (const auto& [id, num] : Nums) {
    // An override without its abstract would name a list that the list table does not contain.
    if (!Abstracts.count(num.Abstract)) continue;
    const std::int64_t own = ownList(id, num);
    // Has to make the same choice as the loop that wrote the lists. With numberings 1 and 2 on
    // abstract 0 and a start override on 2 only, \ls1 points to list 1 and \ls2 to list
    // 1073741826.
    AppendRtfWord(rtf, "{\\listoverride\\listid", own ? own : static_cast<std::int64_t>(num.Abstract) + 1);
    // No level overrides are needed, because the changed starts already stand in the numbering's
    // own list.
    AppendRtfWord(rtf, "\\listoverridecount", 0);
    AppendRtfWord(rtf, "\\ls", id);
    rtf += "}";
  }
  rtf += "}\n";
  return rtf;
}

}  // namespace pennaro
