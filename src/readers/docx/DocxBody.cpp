/*
 * Turns the element and text events of a WordprocessingML part into RTF. Flags for the open
 * property element decide how StartElement reads what is inside it, while stacks hold the open
 * paragraphs, tables, fields and links. Paragraph words, link fields and run groups are written
 * late, when content first needs them, through EnsureParagraph, SyncLink and OpenRunText. Output
 * goes through out_, which points at the caller's text, at a table row's buffer or at a note's
 * buffer. Finish must follow the last event to close what is still open.
 */
#include "readers/docx/DocxBody.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/PictureFormat.h"

namespace pennaro {

namespace {

// A field instruction is kept up to this many bytes (a link's target and tip are in the first).
constexpr std::size_t kMaxInstruction = 16 * 1024;
// Table grids and spans are taken up to these counts.
constexpr std::size_t kMaxGridColumns = 4000;
// Bounds the loops over columns in EndRow, since spans come straight from the file.
constexpr int kMaxSpan = 4000;
constexpr std::int32_t kMaxColumnWidth = 31680;  // 22 inches in twips
// One inch, for a grid column without a width and for cells that reach past the grid.
constexpr std::int32_t kDefaultColumnWidth = 1440;

// These elements are dropped with everything inside them. The change records hold former
// properties, which would otherwise be read as the current ones, and w:del holds text that has
// been deleted.
bool IsSkippedElement(std::string_view name) {
  static constexpr std::string_view kSkipped[] = {
      "w:sectPr",       "w:sdtPr",        "w:sdtEndPr",     "w:del",           "w:moveFrom",    "w:rPrChange",
      "w:pPrChange",    "w:tblPrChange",  "w:trPrChange",   "w:tcPrChange",    "w:sectPrChange", "w:numberingChange",
      "w:delText",      "w:delInstrText", "w:fldData",      "w:ffData",        "w:tblStylePr",  "w:footnotePr",
      "w:endnotePr",    "w:tblPrEx",      "w:customXmlPr",  "w:smartTagPr",    "m:oMathPara",   "m:oMath",
      "wp:docPr",       "wps:spPr",       "wps:style",      "wps:bodyPr",      "a:graphicFrameLocks",
  };
  return std::find(std::begin(kSkipped), std::end(kSkipped), name) != std::end(kSkipped);
}

// The markup extensions whose content this reader takes in an mc:Choice.
bool UnderstoodRequirements(std::string_view required) {
  static constexpr std::string_view kKnown[] = {"wps", "wpg", "wp14", "w14", "w15", "w16se", "w16cid", "a14"};
  while (!required.empty()) {
    // At the last prefix find gives npos and substr takes the rest. "wps w14" passes; one unknown
    // prefix in the list refuses it all.
    const std::size_t space = required.find(' ');
    const std::string_view prefix = required.substr(0, space);
    if (!prefix.empty() && std::find(std::begin(kKnown), std::end(kKnown), prefix) == std::end(kKnown)) return false;
    if (space == std::string_view::npos) break;
    required.remove_prefix(space + 1);
  }
  return true;
}

// word must be given in capitals, as only the text is raised. Leading spaces are passed over, and
// the word must end at a space or at the end: "hyperlink x" matches HYPERLINK, "HYPERLINKS" does
// not.
bool StartsWithWordIgnoringCase(std::string_view text, std::string_view word) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return text.size() == word.size() || text[word.size()] == ' ';
}

// A length of a VML style ("12.5pt", "1in", "2cm", "30mm", "96px") in twips; 0 when unknown.
std::int64_t VmlLengthTwips(std::string_view style, std::string_view property) {
  std::size_t at = 0;
  while ((at = style.find(property, at)) != std::string_view::npos) {
    // Keeps "width" from matching inside a longer name such as "mso-width-percent".
    const bool startsProperty = at == 0 || style[at - 1] == ';' || style[at - 1] == ' ';
    const std::size_t colon = at + property.size();
    if (startsProperty && colon < style.size() && style[colon] == ':') {
      // With no ';' after the value, find gives npos and the length stays huge, so substr runs to
      // the end of the style.
      std::string_view value = style.substr(colon + 1, style.find(';', colon) - colon - 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      double number = 0;  // read the same in any locale
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
      if (ec != std::errc()) return 0;
      const std::string_view unit = value.substr(static_cast<std::size_t>(end - value.data()));
      double twips = number * 20;  // points
      // 1 inch is 1440 twips, so "30mm" gives 30 * 144 / 2.54 = 1700 after the cut to an integer,
      // and "96px" gives 1440.
      if (unit.substr(0, 2) == "in") twips = number * 1440;
      else if (unit.substr(0, 2) == "cm") twips = number * 1440 / 2.54;
      else if (unit.substr(0, 2) == "mm") twips = number * 144 / 2.54;
      else if (unit.substr(0, 2) == "px") twips = number * 15;
      // The range is tested before the cast, which would be undefined for a number too large for
      // the integer or for a NaN.
      return twips > 0 && twips < 1e7 ? static_cast<std::int64_t>(twips) : 0;
    }
    at = colon;
  }
  return 0;
}

// The RTF picture kind for a picture's bytes (known by their signature, as the RTF reader knows
// them too) and where its data begins; null for data that is no picture the reader decodes.
const char* PictureKind(const std::string& bytes, std::size_t& offset) {
  offset = 0;
  switch (PictureFormatOfBytes(bytes)) {
    case TPictureFormat::PNG:
    case TPictureFormat::GIF: return "\\pngblip";  // the reader decodes either by its bytes
    case TPictureFormat::JPEG: return "\\jpegblip";
    case TPictureFormat::EMF: return "\\emfblip";
    case TPictureFormat::WMF:
      // RTF holds the metafile without its placeable header.
      if (bytes.compare(0, 4, "\xD7\xCD\xC6\x9A") == 0) offset = 22;
      // A file no longer than its header has no picture data; null makes Picture write nothing.
      return bytes.size() > offset ? "\\wmetafile8" : nullptr;
    case TPictureFormat::BitmapFile:
      offset = 14;  // the file header, which \\dibitmap leaves out
      return bytes.size() > offset ? "\\dibitmap0" : nullptr;
    case TPictureFormat::PackedDIB: return "\\dibitmap0";
    case TPictureFormat::Unknown: break;
  }
  return nullptr;
}

// The character of a byte of the Symbol font, 0 for another font or a byte without one here:
// its letters are Greek.
std::uint32_t SymbolFontToUnicode(std::string_view font, unsigned byte) {
  if (font != "Symbol") return 0;
  // Ordered by the Latin letter that shares the byte, not by the Greek alphabet: 'C' gives chi and
  // 'G' gives gamma.
  static constexpr char16_t kUpper[26] = {u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393',
                                          u'\u0397', u'\u0399', u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D',
                                          u'\u039F', u'\u03A0', u'\u0398', u'\u03A1', u'\u03A3', u'\u03A4', u'\u03A5',
                                          u'\u03C2', u'\u03A9', u'\u039E', u'\u03A8', u'\u0396'};
  if (byte >= 'A' && byte <= 'Z') return kUpper[byte - 'A'];
  if (byte >= 'a' && byte <= 'z') {
    // These two do not lie 0x20 above the entry for their capital, so they are answered before the
    // general rule.
    if (byte == 'j') return 0x03D5;
    if (byte == 'v') return 0x03D6;
    // Greek small letters lie 0x20 above their capitals: 'a' gives 0x0391 + 0x20 = 0x03B1.
    return kUpper[byte - 'a'] + 0x20u;
  }
  switch (byte) {
    case 0xB7: return 0x2022;
    case 0xB0: return 0x00B0;
    case 0xB1: return 0x00B1;
    case 0xB4: return 0x00D7;
    case 0xB8: return 0x00F7;
    case 0xA3: return 0x2264;
    case 0xB3: return 0x2265;
    case 0xB9: return 0x2260;
    case 0xA5: return 0x221E;
    case 0xAE: return 0x2192;
    case 0xAC: return 0x2190;
    case 0xAD: return 0x2191;
    case 0xAF: return 0x2193;
    case 0xD6: return 0x221A;
    // Digits and ASCII punctuation stand for themselves; 0 sends the caller to the font's own byte
    // instead.
    default: return byte >= 0x20 && byte < 0x7F && !(byte >= 'A' && byte <= 'Z') ? byte : 0;
  }
}

// The pixel size a bitmap's header gives (PNG, JPEG, BMP, GIF); false for others.
bool BitmapPixelSize(const std::string& b, std::int64_t& width, std::int64_t& height) {
  // A read past the end gives 0, so a cut-off header needs no length checks of its own.
  const auto at = [&b](std::size_t i) -> std::uint32_t { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0u; };
  const auto big16 = [&at](std::size_t i) { return (at(i) << 8) | at(i + 1); };
  const auto big32 = [&at](std::size_t i) { return (at(i) << 24) | (at(i + 1) << 16) | (at(i + 2) << 8) | at(i + 3); };
  const auto little32 = [&at](std::size_t i) {
    return static_cast<std::int32_t>(at(i) | (at(i + 1) << 8) | (at(i + 2) << 16) | (at(i + 3) << 24));
  };
  if (at(0) == 0x89 && at(1) == 'P') {
    width = big32(16), height = big32(20);
  } else if (at(0) == 'B' && at(1) == 'M') {
    // A BMP height is negative when its rows run from the top down. Widening first gives even the
    // lowest 32-bit value an absolute value.
    width = std::abs(static_cast<std::int64_t>(little32(18))), height = std::abs(static_cast<std::int64_t>(little32(22)));
  } else if (at(0) == 'G' && at(1) == 'I' && at(2) == 'F') {
    width = at(6) | (at(7) << 8), height = at(8) | (at(9) << 8);
  } else if (at(0) == 0xFF && at(1) == 0xD8) {
    // If the walk ends without a frame header, these zeros make the last check return false.
    width = height = 0;
    for (std::size_t i = 2; i + 9 < b.size();) {
      if (at(i) != 0xFF) return false;
      const std::uint32_t marker = at(i + 1);
      // The markers C0 to CF start a frame, which holds the size, except C4, C8 and CC, which have
      // other uses.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        height = big16(i + 5), width = big16(i + 7);
        break;
      }
      // The segment length counts its own two bytes but not the marker: a segment at 2 with length
      // 16 puts the next marker at 20. Each step moves on by at least 2, so the loop ends.
      i += 2 + big16(i + 2);
    }
  } else {
    return false;
  }
  // Picture divides by these sizes, so zero must not pass, and the upper limit keeps its products
  // small.
  return width > 0 && height > 0 && width < (1 << 20) && height < (1 << 20);
}

}  // namespace

// A non-empty notesOf makes the reader collect notes into the context instead: "endnote" fills
// Endnotes, another value Footnotes.
TDocxBody::TDocxBody(TDocxContext& context, std::string& rtf, std::string notesOf)
    : context_(context), rtf_(rtf), out_(&rtf), notesOf_(std::move(notesOf)) {}

TDocxBody::~TDocxBody() = default;

// The newest cell of the innermost table, or null when no table is open or its row has no cell
// yet. Adding a cell may move the others, so the pointer must not be kept across that.
TDocxBody::TCell* TDocxBody::CurrentCell() {
  if (tables_.empty() || tables_.back().Cells.empty()) return nullptr;
  return &tables_.back().Cells.back();
}

// Counts the open fields still in their instruction, at whatever nesting, so content anywhere
// inside one is hidden.
bool TDocxBody::Visible() const { return fieldsInInstruction_ == 0; }

void TDocxBody::StartElement(std::string_view name, const TDocxAttributes& a) {
  // Counted for skipped elements too, so that EndElement can tell which end tag closes the skipped
  // one.
  ++depth_;
  if (Skipping()) return;
  // A w:rPr inside paragraph properties formats the paragraph mark. Read on, its children would be
  // taken for paragraph properties, as both kinds have a w:spacing.
  if (IsSkippedElement(name) || ((inParaProps_ || inCellProps_) && name == "w:rPr")) return Skip();

  // The property states come before the general dispatch and each returns, so an element inside
  // properties never starts content.
  if (inRunProps_) {
    if (name == "w:rStyle") runStyle_.assign(DocxAttribute(a, "w:val").substr(0, 256));
    else ReadRunProperty(name, a, runProps_);
    return;
  }
  if (inParaProps_) {
    if (paragraphs_.empty()) return;
    if (name == "w:pStyle") paragraphs_.back().StyleId.assign(DocxAttribute(a, "w:val").substr(0, 256));
    else ReadParaProperty(name, a, paragraphs_.back().Props);
    return;
  }
  if (inTableProps_) {
    TTable& table = tables_.back();
    if (name == "w:tblStyle") table.StyleId.assign(DocxAttribute(a, "w:val").substr(0, 256));
    else if (name == "w:tblBorders") inTableBorders_ = true;
    else if (inTableBorders_) TableBorder(name, a, table.Borders);
    return;
  }
  if (inRowProps_) {
    TTable& table = tables_.back();
    if (name == "w:tblHeader") table.Header = DocxOn(a);
    else if (name == "w:gridBefore") table.GridBefore = std::clamp(DocxNumber(DocxAttribute(a, "w:val"), 0), 0, kMaxSpan);
    return;
  }
  if (inCellProps_) {
    TCell* cell = CurrentCell();
    if (!cell) return;
    if (name == "w:gridSpan") {
      cell->Span = std::clamp(DocxNumber(DocxAttribute(a, "w:val"), 1), 1, kMaxSpan);
    } else if (name == "w:vMerge") {
      // 1 starts a vertical merge and 2 continues it; a w:vMerge without a value continues.
      cell->VMerge = DocxAttribute(a, "w:val") == "restart" ? 1 : 2;
    } else if (name == "w:tcBorders") {
      inCellBorders_ = true;
    } else if (inCellBorders_) {
      // Borders below 0 means the cell has named no side yet. It starts from the table's borders
      // so that unnamed sides are inherited: 15 from the table and a top of "nil" leave 14.
      if (cell->Borders < 0) {
        const TTable& table = tables_.back();
        const int fromTable = table.Borders >= 0 ? table.Borders : context_.Styles->TableStyleHasBorders(table.StyleId) ? 15 : 0;
        cell->Borders = fromTable;
      }
      TableBorder(name, a, cell->Borders);
    }
    return;
  }
  if (inTableGrid_) {
    // Columns past the limit are dropped; EndRow then gives them the default width.
    if (name == "w:gridCol" && tables_.back().Grid.size() < kMaxGridColumns)
      tables_.back().Grid.push_back(std::clamp(DocxNumber(DocxAttribute(a, "w:w"), kDefaultColumnWidth), 0, kMaxColumnWidth));
    return;
  }

  if (name == "w:p") return StartParagraph();
  if (name == "w:pPr") {
    inParaProps_ = true;
    return;
  }
  if (name == "w:r") return StartRun();
  if (name == "w:rPr") {
    inRunProps_ = true;
    return;
  }
  if (name == "w:t") {
    inText_ = true;
    return;
  }
  if (name == "w:instrText") {
    inInstruction_ = true;
    return;
  }
  if (name == "w:tab" || name == "w:ptab") return Control("\\tab ");
  if (name == "w:br") return Control(DocxAttribute(a, "w:type") == "page" ? "\\page " : "\\line ");
  if (name == "w:cr") return Control("\\line ");
  if (name == "w:noBreakHyphen") return Text("\xE2\x80\x91");
  if (name == "w:sym") return Symbol(a);
  if (name == "w:footnoteReference") return NoteReference(a, false);
  if (name == "w:endnoteReference") return NoteReference(a, true);
  if (name == "w:fldChar") return FieldChar(DocxAttribute(a, "w:fldCharType"));
  if (name == "w:fldSimple") {
    // A simple field carries its whole instruction in an attribute, so it starts in its result and
    // never enters fieldsInInstruction_.
    TField field;
    field.Instruction.assign(DocxAttribute(a, "w:instr").substr(0, kMaxInstruction));
    field.Result = true;
    field.Link = StartsWithWordIgnoringCase(field.Instruction, "HYPERLINK");
    if (field.Link) links_.push_back(field.Instruction);
    fields_.push_back(std::move(field));
    return;
  }
  if (name == "w:hyperlink") return StartHyperlink(a);
  if (name == "w:bookmarkStart") return Bookmark(DocxAttribute(a, "w:name"));
  if (name == "w:tbl") return StartTable();
  if (name == "w:tblPr" && !tables_.empty()) {
    inTableProps_ = true;
    return;
  }
  if (name == "w:tblGrid" && !tables_.empty()) {
    inTableGrid_ = true;
    return;
  }
  if (name == "w:tr" && !tables_.empty()) return StartRow();
  if (name == "w:trPr" && !tables_.empty()) {
    inRowProps_ = true;
    return;
  }
  // Outer is set only while a row is open, so a cell outside a row is ignored.
  if (name == "w:tc" && !tables_.empty() && tables_.back().Outer) {
    tables_.back().Cells.emplace_back();
    return;
  }
  if (name == "w:tcPr") {
    inCellProps_ = true;
    return;
  }
  if (name == "w:drawing") {
    // Cleared so that a drawing without an extent does not take the size of the one before.
    drawingWidth_ = drawingHeight_ = 0;
    return;
  }
  if (name == "wp:extent") {
    // Extents are in EMU, 914,400 to the inch; divided by 635 that is 1440 twips.
    drawingWidth_ = DocxNumber(DocxAttribute(a, "cx"), 0) / 635;
    drawingHeight_ = DocxNumber(DocxAttribute(a, "cy"), 0) / 635;
    return;
  }
  if (name == "pic:blipFill") {
    inPictureFill_ = true;
    return;
  }
  // Only a picture's own fill counts, so an image that fills a shape is not inserted as a picture.
  if (name == "a:blip" && inPictureFill_) return Picture(DocxAttribute(a, "r:embed"), drawingWidth_, drawingHeight_);
  if (name == "v:shape" || name == "v:rect" || name == "v:roundrect" || name == "v:oval") {
    const std::string_view style = DocxAttribute(a, "style");
    // Kept for the v:imagedata inside the shape, which takes its size from here.
    drawingWidth_ = VmlLengthTwips(style, "width");
    drawingHeight_ = VmlLengthTwips(style, "height");
    return;
  }
  if (name == "v:imagedata") {
    std::string_view id = DocxAttribute(a, "r:id");
    if (id.empty()) id = DocxAttribute(a, "r:pict");
    return Picture(id, drawingWidth_, drawingHeight_);
  }
  if (name == "mc:AlternateContent") {
    // One entry for each open block, true once a choice has been taken, so nested blocks do not
    // disturb the outer one.
    alternates_.push_back(false);
    return;
  }
  if (name == "mc:Choice") {
    // The first understood choice wins. Later ones are skipped, and so is the fallback, or the
    // same content would appear twice.
    if (alternates_.empty() || alternates_.back() || !UnderstoodRequirements(DocxAttribute(a, "Requires"))) return Skip();
    alternates_.back() = true;
    return;
  }
  if (name == "mc:Fallback") {
    if (!alternates_.empty() && alternates_.back()) Skip();
    return;
  }
  if (!notesOf_.empty() && (name == "w:footnote" || name == "w:endnote")) {
    const std::string_view type = DocxAttribute(a, "w:type");
    // Notes of another type, such as separators, are not text that a reference calls for.
    if (!type.empty() && type != "normal") return Skip();
    noteId_.assign(DocxAttribute(a, "w:id").substr(0, 64));
    noteText_.clear();
    // The note's paragraphs are written to its own buffer until its end tag. The remembered
    // paragraph words belong to the former output and are cleared with the switch.
    out_ = &noteText_;
    lastParagraphWords_.clear();
    return;
  }
}

void TDocxBody::EndElement(std::string_view name) {
  if (Skipping()) {
    // The depth before the decrement is compared, so skipping ends at the end tag of the element
    // where it began, not at one nested in it.
    if (depth_-- == skipAt_) skipAt_ = 0;
    return;
  }
  --depth_;
  if (inRunProps_) {
    if (name == "w:rPr") {
      inRunProps_ = false;
      // The properties just read change the run's words, so the cached ones no longer hold.
      runWordsValid_ = false;
    }
    return;
  }
  if (inParaProps_) {
    if (name == "w:pPr") inParaProps_ = false;
    return;
  }
  if (inTableProps_) {
    if (name == "w:tblBorders") inTableBorders_ = false;
    if (name == "w:tblPr") inTableProps_ = false;
    return;
  }
  if (inRowProps_) {
    if (name == "w:trPr") inRowProps_ = false;
    return;
  }
  if (inCellProps_) {
    if (name == "w:tcBorders") inCellBorders_ = false;
    if (name == "w:tcPr") inCellProps_ = false;
    return;
  }
  if (inTableGrid_) {
    if (name == "w:tblGrid") inTableGrid_ = false;
    return;
  }
  if (name == "w:p") return EndParagraph();
  if (name == "w:t") inText_ = false;
  else if (name == "w:instrText") inInstruction_ = false;
  else if (name == "w:fldSimple") {
    if (!fields_.empty()) {
      if (fields_.back().Link && !links_.empty()) links_.pop_back();
      fields_.pop_back();
    }
  } else if (name == "w:hyperlink") {
    // depth_ has already dropped by one here, so adding 1 gives the depth StartHyperlink stored.
    // An end tag without its own entry pops no link.
    if (!hyperlinkDepths_.empty() && hyperlinkDepths_.back() == depth_ + 1) {
      hyperlinkDepths_.pop_back();
      if (!links_.empty()) links_.pop_back();
    }
  } else if (name == "w:tc") {
    if (!tables_.empty() && tables_.back().Outer) EndCell();
  } else if (name == "w:tr") {
    if (!tables_.empty() && tables_.back().Outer) EndRow();
  } else if (name == "w:tbl") {
    if (!tables_.empty()) EndTable();
  } else if (name == "pic:blipFill") {
    inPictureFill_ = false;
  } else if (name == "mc:AlternateContent") {
    if (!alternates_.empty()) alternates_.pop_back();
  } else if (!notesOf_.empty() && (name == "w:footnote" || name == "w:endnote")) {
    CloseRun();
    CloseLink();
    // The note's last paragraph ends with the note: a break there would end the paragraph the
    // reference stands in.
    while (noteText_.size() >= 5 && (noteText_.compare(noteText_.size() - 5, 5, "\\par ") == 0 ||
                                     noteText_.compare(noteText_.size() - 5, 5, "\\par\n") == 0))
      noteText_.resize(noteText_.size() - 5);
    auto& notes = notesOf_ == "endnote" ? context_.Endnotes : context_.Footnotes;
    // Stored by id for NoteReference, which copies the text in where the reference stands.
    notes[noteId_] = std::move(noteText_);
    noteText_.clear();
    noteId_.clear();
    out_ = &rtf_;
  }
}

void TDocxBody::Characters(std::string_view text) {
  if (Skipping()) return;
  if (inText_) return Text(text);
  // Only the instruction of a field whose enclosing fields all show their results counts.
  if (inInstruction_ && fieldsInInstruction_ == 1 && !fields_.back().Result) {
    std::string& instruction = fields_.back().Instruction;
    // An instruction may come in several pieces. The inner min keeps the subtraction from
    // wrapping: with 16,380 bytes held, 4 more are taken.
    instruction.append(text.substr(0, kMaxInstruction - std::min(kMaxInstruction, instruction.size())));
  }
}

void TDocxBody::StartParagraph() {
  if (!paragraphs_.empty()) {
    // A text box: the paragraph so far ends, the box's paragraphs follow at its place.
    CloseRun();
    CloseLink();
    TParagraph& outer = paragraphs_.back();
    if (outer.Started) *out_ += "\\par ";
    // Text after the box makes EnsureParagraph write the outer paragraph's words again.
    outer.Started = false;
    outer.Split = true;
  } else if (TCell* cell = CurrentCell()) {
    // The break after a cell's paragraph waits until another one follows, because \cell itself
    // ends the last.
    if (cell->PendingPar) *out_ += "\\par ";
    cell->PendingPar = false;
    cell->HasParagraph = true;
  }
  paragraphs_.emplace_back();
}

// Writes the paragraph's words when its first content comes, as its properties are complete only
// then. Later layers win: the style, then the indents of the list level, then the paragraph's
// direct properties.
void TDocxBody::EnsureParagraph() {
  if (paragraphs_.empty()) return;
  TParagraph& p = paragraphs_.back();
  if (p.Started) return;
  p.Started = true;
  TDocxParaProps props;
  TDocxRunProps run;
  context_.Styles->ParagraphStyle(p.StyleId, props, run);
  TDocxParaProps direct = p.Props;
  // The number is needed before direct is applied, since the list's indents must go in beneath it.
  // A direct number of 0 overrides the style's and leaves the paragraph out of a list.
  const std::int32_t numId = direct.NumId != TDocxParaProps::kUnset ? direct.NumId : props.NumId;
  const std::int32_t level = std::max(0, direct.Level != TDocxParaProps::kUnset ? direct.Level
                                         : props.Level != TDocxParaProps::kUnset ? props.Level : 0);
  const bool listed = numId != TDocxParaProps::kUnset && numId > 0 && context_.Numbering->Has(numId);
  if (listed) context_.Numbering->LevelIndents(numId, level, props);
  props.Apply(direct);

  std::string words = "\\pard\\plain";
  // The count of open tables is the nesting level; \itap is needed only from the second level on.
  const auto levels = static_cast<std::int64_t>(tables_.size());
  if (levels > 0) words += "\\intbl";
  if (levels > 1) AppendRtfWord(words, "\\itap", levels);
  static constexpr const char* kAlign[] = {"\\ql", "\\qr", "\\qc", "\\qj"};
  if (props.Align >= 0) words += kAlign[props.Align];
  if (props.Left != TDocxParaProps::kUnset) AppendRtfWord(words, "\\li", props.Left);
  if (props.Right != TDocxParaProps::kUnset) AppendRtfWord(words, "\\ri", props.Right);
  if (props.FirstLine != TDocxParaProps::kUnset) AppendRtfWord(words, "\\fi", props.FirstLine);
  if (props.Before != TDocxParaProps::kUnset) AppendRtfWord(words, "\\sb", props.Before);
  if (props.After != TDocxParaProps::kUnset) AppendRtfWord(words, "\\sa", props.After);
  if (props.Line != TDocxParaProps::kUnset && props.Line > 0) {
    // In RTF a negative \sl is an exact height, so 240 becomes \sl-240. A positive one is a least
    // height with \slmult0 and a multiple of single spacing with \slmult1.
    if (props.LineExact == 1) AppendRtfWord(words, "\\sl-", props.Line);
    else AppendRtfWord(words, "\\sl", props.Line), words += props.LineExact == 2 ? "\\slmult0" : "\\slmult1";
  }
  if (props.KeepNext == 1) words += "\\keepn";
  if (props.Outline >= 0 && props.Outline <= 8) AppendRtfWord(words, "\\outlinelevel", props.Outline);
  if (listed) {
    AppendRtfWord(words, "\\ls", numId);
    AppendRtfWord(words, "\\ilvl", level);
  }
  words += ' ';
  // Kept out of words, so that the break is neither compared nor remembered as formatting.
  if (props.PageBreakBefore == 1) *out_ += "\\page ";
  // RTF carries paragraph formatting over \par, so equal words need not be written again. Code
  // that breaks this carry-over, as at a cell's end, must clear lastParagraphWords_.
  if (words != lastParagraphWords_) {
    *out_ += words;
    lastParagraphWords_ = std::move(words);
  }
  // Runs build on the style's character formatting. It is known from here on, so words cached
  // earlier are dropped.
  p.RunBase = run;
  p.RunBaseValid = true;
  runWordsValid_ = false;
}

void TDocxBody::EndParagraph() {
  if (paragraphs_.empty()) return;
  // A paragraph split by a text box with nothing after it was already ended before the box;
  // another \par would add an empty line.
  const bool split = paragraphs_.back().Split && !paragraphs_.back().Started;
  // An empty paragraph still gets its words, so it keeps its own spacing and indents.
  if (!split) EnsureParagraph();
  CloseRun();
  CloseLink();
  paragraphs_.pop_back();
  if (split) return;
  if (!paragraphs_.empty()) {
    *out_ += "\\par ";  // a text box's paragraph
  } else if (TCell* cell = CurrentCell()) {
    cell->PendingPar = true;  // the cell's last paragraph ends with the cell
  } else {
    *out_ += "\\par\n";
  }
}

// The open group is left alone, so OpenRunText can join this run to the last one if their words
// match.
void TDocxBody::StartRun() {
  runProps_ = TDocxRunProps();
  runStyle_.clear();
  runWordsValid_ = false;
}

// Layers the paragraph style's character formatting, the run's character style and the run's
// direct properties, the later ones winning. The result is cached until a run, its properties or
// its paragraph changes.
const std::string& TDocxBody::RunControlWords() {
  if (runWordsValid_) return runWords_;
  TDocxRunProps props;
  if (!paragraphs_.empty() && paragraphs_.back().RunBaseValid) {
    props = paragraphs_.back().RunBase;
  } else {
    TDocxParaProps para;
    // Reached when the paragraph's words are not written yet, so the base has to come from the
    // style itself.
    context_.Styles->ParagraphStyle(paragraphs_.empty() ? std::string_view() : paragraphs_.back().StyleId, para, props);
  }
  context_.Styles->CharacterStyle(runStyle_, props);
  props.Apply(runProps_);
  runWords_.clear();
  context_.Tables->AppendRunProps(runWords_, props, context_.Styles->MinorFont(), context_.Styles->MajorFont());
  runWordsValid_ = true;
  return runWords_;
}

void TDocxBody::CloseRun() {
  if (!runOpen_) return;
  *out_ += '}';
  runOpen_ = false;
}

// Brings the open link field into line with the innermost link when content arrives. Neighbouring
// links with the same instruction therefore share one field, and an empty instruction on top means
// no link.
void TDocxBody::SyncLink() {
  static const std::string kNone;
  const std::string& wanted = links_.empty() ? kNone : links_.back();
  if (linkOpen_ && wanted != openLink_) CloseLink();
  if (linkOpen_ || wanted.empty()) return;
  // Run groups lie inside the link's result, so one opened before the link must close first.
  CloseRun();
  *out_ += "{\\field{\\*\\fldinst ";
  AppendRtfPlain(*out_, wanted);
  *out_ += "}{\\fldrslt ";
  linkOpen_ = true;
  openLink_ = wanted;
}

void TDocxBody::CloseLink() {
  if (!linkOpen_) return;
  // The run group is inside the field, so it closes before the two braces that end \fldrslt and
  // \field.
  CloseRun();
  *out_ += "}}";
  linkOpen_ = false;
}

void TDocxBody::OpenRunText() {
  // The order matters: paragraph words stand outside the run group, and SyncLink may close that
  // group, so runOpen_ is tested only afterwards.
  EnsureParagraph();
  SyncLink();
  const std::string& words = RunControlWords();
  if (runOpen_ && openRunWords_ == words) return;
  CloseRun();
  *out_ += '{';
  *out_ += words;
  runOpen_ = true;
  openRunWords_ = words;
}

void TDocxBody::Text(std::string_view utf8) {
  // Returning on empty text also keeps it from starting the paragraph.
  if (!Visible() || utf8.empty()) return;
  OpenRunText();
  AppendRtfText(*out_, utf8);
}

void TDocxBody::Control(std::string_view word) {
  if (!Visible()) return;
  OpenRunText();  // a break or tab keeps the run's formatting
  *out_ += word;
}

void TDocxBody::Symbol(const TDocxAttributes& a) {
  if (!Visible()) return;
  const std::string_view hex = DocxAttribute(a, "w:char");
  unsigned code = 0;
  // At most four hex digits keep the code within 16 bits.
  if (hex.empty() || hex.size() > 4 || std::sscanf(std::string(hex).c_str(), "%x", &code) != 1 || code == 0) return;
  EnsureParagraph();
  SyncLink();
  CloseRun();
  *out_ += '{';
  *out_ += RunControlWords();
  const std::string font(DocxAttribute(a, "w:font").substr(0, 64));
  if (code >= 0xF000 && code <= 0xF0FF && SymbolFontToUnicode(font, code - 0xF000)) {
    AppendRtfWord(*out_, "\\u", static_cast<std::int16_t>(SymbolFontToUnicode(font, code - 0xF000)));
    *out_ += '?';
  } else if (code >= 0xF000 && code <= 0xF0FF) {
    // A symbol font's own code: the byte in that font.
    AppendRtfWord(*out_, "\\f", context_.Tables->FontIndex(font, true));
    char byte[8];
    // For example, F0FC in such a font is written \'fc.
    std::snprintf(byte, sizeof byte, "\\'%02x", code - 0xF000);
    *out_ += byte;
  } else {
    if (!font.empty()) AppendRtfWord(*out_, "\\f", context_.Tables->FontIndex(font));
    AppendRtfWord(*out_, "\\u", static_cast<std::int16_t>(code));
    *out_ += '?';
  }
  *out_ += '}';
}

// The note's text is copied from the context, so the notes must be collected before the body that
// refers to them. A reference to an unknown id writes nothing.
void TDocxBody::NoteReference(const TDocxAttributes& a, bool endnote) {
  if (!Visible()) return;
  const auto& notes = endnote ? context_.Endnotes : context_.Footnotes;
  const auto it = notes.find(DocxAttribute(a, "w:id"));
  if (it == notes.end()) return;
  EnsureParagraph();
  CloseRun();
  *out_ += '{';
  *out_ += RunControlWords();
  *out_ += "\\super\\chftn}{\\footnote";
  if (endnote) *out_ += "\\ftnalt";
  *out_ += ' ';
  *out_ += it->second;
  *out_ += '}';
}

void TDocxBody::Bookmark(std::string_view name) {
  // Word keeps _GoBack for the last editing position; it is no bookmark of the text.
  if (name.empty() || name == "_GoBack" || !Visible()) return;
  EnsureParagraph();
  CloseRun();
  *out_ += "{\\*\\bkmkstart ";
  AppendRtfPlain(*out_, name.substr(0, 256));
  *out_ += '}';
}

void TDocxBody::Picture(std::string_view relationshipId, std::int64_t width, std::int64_t height) {
  if (!Visible() || relationshipId.empty() || !context_.Relationships || !context_.ReadMedia) return;
  const auto rel = context_.Relationships->find(relationshipId);
  // An external picture is not fetched; only media of the package is read.
  if (rel == context_.Relationships->end() || rel->second.External) return;
  std::string bytes;
  if (!context_.ReadMedia(rel->second.Target, bytes)) return;
  std::size_t offset = 0;
  const char* kind = PictureKind(bytes, offset);
  if (!kind) return;
  // Output starts only once the bytes are known to be a picture, so a failed one leaves no trace.
  EnsureParagraph();
  SyncLink();
  CloseRun();
  *out_ += "{\\pict";
  *out_ += kind;
  std::int64_t pixelsWide = 0, pixelsHigh = 0;
  if (width > 0 && height > 0 && BitmapPixelSize(bytes, pixelsWide, pixelsHigh)) {
    // A bitmap: its own size (at 96 pixels an inch) scaled to the extent.
    AppendRtfWord(*out_, "\\picwgoal", pixelsWide * 15);
    AppendRtfWord(*out_, "\\pichgoal", pixelsHigh * 15);
    // A bitmap 200 pixels wide is 3000 twips; shown 1500 twips wide it gets \picscalex50. The
    // clamp keeps a tiny extent from giving 0.
    AppendRtfWord(*out_, "\\picscalex", std::clamp<std::int64_t>(width * 100 / (pixelsWide * 15), 1, 10000));
    AppendRtfWord(*out_, "\\picscaley", std::clamp<std::int64_t>(height * 100 / (pixelsHigh * 15), 1, 10000));
  } else if (width > 0 && height > 0) {
    // An extent of 1440 twips gives \picwgoal1440 and, below, \picw2540.
    AppendRtfWord(*out_, "\\picwgoal", width);
    AppendRtfWord(*out_, "\\pichgoal", height);
    // Metafiles take their size from here, in hundredths of a millimetre.
    AppendRtfWord(*out_, "\\picw", width * 2540 / 1440);
    AppendRtfWord(*out_, "\\pich", height * 2540 / 1440);
  }
  // \bin gives the exact count of raw bytes after its one space. The count and the append must use
  // the same offset, or the reader loses its place in the RTF.
  AppendRtfWord(*out_, "\\bin", static_cast<std::int64_t>(bytes.size() - offset));
  *out_ += ' ';
  out_->append(bytes, offset, std::string::npos);
  *out_ += '}';
}

// Moves a field from instruction to result. A field nested in another's instruction leaves the
// count at 1 after its own "separate", so its result stays hidden too.
void TDocxBody::FieldChar(std::string_view type) {
  if (type == "begin") {
    fields_.emplace_back();
    ++fieldsInInstruction_;
  } else if (type == "separate") {
    // A second "separate" must not lower the count again.
    if (fields_.empty() || fields_.back().Result) return;
    TField& field = fields_.back();
    field.Result = true;
    --fieldsInInstruction_;
    // Tested after the count is lowered, so this field no longer hides itself and only the
    // enclosing ones matter.
    field.Link = Visible() && StartsWithWordIgnoringCase(field.Instruction, "HYPERLINK");
    if (field.Link) links_.push_back(field.Instruction);
  } else if (type == "end") {
    if (fields_.empty()) return;
    if (fields_.back().Link && !links_.empty()) links_.pop_back();
    // A field that ends without a result still holds its place in the count.
    if (!fields_.back().Result) --fieldsInInstruction_;
    fields_.pop_back();
  }
}

void TDocxBody::StartHyperlink(const TDocxAttributes& a) {
  std::string target;
  const auto rel = context_.Relationships ? context_.Relationships->find(DocxAttribute(a, "r:id"))
                                          : TDocxRelationships::const_iterator();
  // Only an external relationship gives an address; without one the anchor alone can make the
  // link.
  if (context_.Relationships && rel != context_.Relationships->end() && rel->second.External)
    target = rel->second.Target.substr(0, kMaxInstruction);
  const std::string anchor(DocxAttribute(a, "w:anchor").substr(0, 256));
  std::string instruction;
  const auto quoted = [](std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
      // A quote would end the quoted argument and a backslash would start an escape, so both are
      // written as percent codes.
      if (c == '"') out += "%22";
      else if (c == '\\') out += "%5C";
      else out += c;
    }
    return out + "\"";
  };
  if (!target.empty()) {
    instruction = "HYPERLINK " + quoted(target);
    if (!anchor.empty()) instruction += " \\l " + quoted(anchor);
  } else if (!anchor.empty()) {
    instruction = "HYPERLINK \\l " + quoted(anchor);
  }
  const std::string_view tip = DocxAttribute(a, "w:tooltip");
  if (!instruction.empty() && !tip.empty()) instruction += " \\o " + quoted(tip.substr(0, 1024));
  // Pushed even when empty, because the end tag pops one entry whatever it holds.
  links_.push_back(std::move(instruction));
  hyperlinkDepths_.push_back(depth_);
}

// Collects sides as bits: 1 top, 2 left, 4 bottom, 8 right. An inner line sets both sides it
// touches. Switched off it clears nothing, since the same bits also stand for the outer edges.
void TDocxBody::TableBorder(std::string_view side, const TDocxAttributes& a, int& borders) {
  const std::string_view val = DocxAttribute(a, "w:val");
  const bool on = !(val.empty() || val == "nil" || val == "none");
  int bits = 0;
  if (side == "w:top") bits = 1;
  else if (side == "w:left" || side == "w:start") bits = 2;
  else if (side == "w:bottom") bits = 4;
  else if (side == "w:right" || side == "w:end") bits = 8;
  else if (side == "w:insideH") bits = 1 | 4;
  else if (side == "w:insideV") bits = 2 | 8;
  else return;
  // Naming a side makes the value definite, so the table style is no longer asked.
  if (borders < 0) borders = 0;
  if (on) borders |= bits;
  else if (side != "w:insideH" && side != "w:insideV") borders &= ~bits;
}

void TDocxBody::StartTable() {
  CloseRun();
  CloseLink();
  if (TCell* cell = CurrentCell(); cell && paragraphs_.empty()) {
    // A table after a paragraph in the same cell means that paragraph was not the cell's last, so
    // its waiting break is due.
    if (cell->PendingPar) *out_ += "\\par ";
    cell->PendingPar = false;
  }
  tables_.emplace_back();
  lastParagraphWords_.clear();
}

void TDocxBody::EndTable() {
  TTable& table = tables_.back();
  if (table.Outer) {  // a row never ended
    // out_ points into this table's row buffer and must move back before pop_back destroys it.
    out_ = table.Outer;
    *out_ += table.Row;
  }
  tables_.pop_back();
  lastParagraphWords_.clear();
}

// Cell text goes to a buffer because the row's definition needs the spans, merges and borders of
// all its cells, known only at the end. A row still open is ended first, while Outer holds its way
// back.
void TDocxBody::StartRow() {
  TTable& table = tables_.back();
  if (table.Outer) EndRow();
  table.Cells.clear();
  table.GridBefore = 0;
  table.Header = false;
  table.Row.clear();
  table.Outer = out_;
  out_ = &table.Row;
}

void TDocxBody::EndCell() {
  CloseRun();
  CloseLink();
  TCell* cell = CurrentCell();
  if (!cell) return;
  if (!cell->HasParagraph) {
    // A cell holds at least one paragraph.
    paragraphs_.emplace_back();
    // Writes the paragraph words without text, so that an empty cell is still marked as inside the
    // table.
    EnsureParagraph();
    paragraphs_.pop_back();
    cell->HasParagraph = true;
  }
  // The cell mark ends the last paragraph, so its waiting break is dropped.
  cell->PendingPar = false;
  *out_ += tables_.size() == 1 ? "\\cell " : "\\nestcell ";
  // The words are written anew in the next cell rather than carried over the cell mark.
  lastParagraphWords_.clear();
}

void TDocxBody::EndRow() {
  CloseRun();
  CloseLink();
  TTable& table = tables_.back();
  out_ = table.Outer;
  // Null marks the row as ended, so neither EndTable nor the next StartRow writes it again.
  table.Outer = nullptr;
  if (table.Cells.empty()) return;
  const int tableBorders =
      table.Borders >= 0 ? table.Borders : context_.Styles->TableStyleHasBorders(table.StyleId) ? 15 : 0;
  std::string row = "\\trowd\\trgaph108\\trleft0";
  if (table.Header) row += "\\trhdr";
  std::size_t column = 0;
  std::int64_t edge = 0;
  const auto width = [&table](std::size_t c) {
    // The least width of 15 makes each \cellx lie to the right of the one before, even for a grid
    // column of 0.
    return std::max<std::int64_t>(c < table.Grid.size() ? table.Grid[c] : kDefaultColumnWidth, 15);
  };
  for (; column < static_cast<std::size_t>(table.GridBefore); ++column) edge += width(column);
  for (const TCell& cell : table.Cells) {
    // \cellx is the right edge, not a width: with columns of 1000, 2000 and 3000, cells spanning 1
    // and 2 end at 1000 and 6000.
    for (int k = 0; k < cell.Span; ++k) edge += width(column++);
    if (cell.VMerge == 1) row += "\\clvmgf";
    if (cell.VMerge == 2) row += "\\clvmrg";
    const int borders = cell.Borders >= 0 ? cell.Borders : tableBorders;
    static constexpr const char* kSides[] = {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"};
    for (int side = 0; side < 4; ++side)
      if (borders & (1 << side)) {
        row += kSides[side];
        row += "\\brdrs\\brdrw10";
      }
    AppendRtfWord(row, "\\cellx", edge);
  }
  // An outer row has its definition before its cells. A nested row has it after them, in
  // \nesttableprops, and \nonesttables gives readers without nested tables a paragraph break
  // instead.
  if (tables_.size() == 1) {
    *out_ += row;
    *out_ += table.Row;
    *out_ += "\\row\n";
  } else {
    *out_ += table.Row;
    *out_ += "{\\*\\nesttableprops";
    *out_ += row;
    *out_ += "\\nestrow}{\\nonesttables\\par}\n";
  }
  table.Row.clear();
  lastParagraphWords_.clear();
}

// Closes what a document that ends early leaves open. The order is from the inside out: the run,
// its link, then the tables, whose end moves out_ back to the buffer around them.
void TDocxBody::Finish() {
  CloseRun();
  CloseLink();
  while (!tables_.empty()) EndTable();
  // After the tables are closed, out_ still at the note buffer means the note's end tag never
  // came; its text is kept all the same.
  if (!notesOf_.empty() && out_ == &noteText_) {
    auto& notes = notesOf_ == "endnote" ? context_.Endnotes : context_.Footnotes;
    notes[noteId_] = std::move(noteText_);
    out_ = &rtf_;
  }
}

}  // namespace pennaro
