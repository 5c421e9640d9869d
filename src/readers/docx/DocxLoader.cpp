/*
 * Turns a .docx package into RTF text and hands that text to the RTF reader, which fills the
 * document. A load finds the main part through the package relationships, reads the side parts
 * (theme, styles, numbering, notes) whole, then streams the main part through the body writer. The
 * notes and the main text write into shared tables, so the RTF header is put together last.
 * Trouble is gathered in one report: a partial load still delivers text, an unreadable one
 * delivers none.
 */
#include "readers/docx/DocxLoader.h"

#include <istream>
#include <streambuf>

#include "readers/builder/DVRTFProps.h"
#include "readers/docx/DocxArchive.h"
#include "readers/docx/DocxBody.h"

namespace pennaro {

namespace {

// Parts other than the document and the pictures are read whole up to this size.
constexpr std::uint64_t kMaxSidePart = 64u << 20;
// The shift is done in 32-bit unsigned arithmetic before widening: 256u << 20 is 268435456 and
// fits, but 4096u << 20 would wrap to 0.
constexpr std::uint64_t kMaxPicture = 256u << 20;

// The relationships part of a part: "word/document.xml" -> "word/_rels/document.xml.rels".
std::string RelationshipsPartOf(const std::string& part) {
  // An empty part stands for the package itself and takes the branch without a slash, giving
  // "_rels/.rels"; Run relies on this to find the main document.
  const std::size_t slash = part.rfind('/');
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// Fills two maps from one relationships part: rels by Id, for references in the text, and byType
// by the last word of the type, for finding side parts. It keeps references to the source name and
// both maps, so these must outlive the parse.
class TRelationshipsHandler : public TDocxXmlHandler {
 public:
  TRelationshipsHandler(const std::string& source, TDocxRelationships& rels, std::map<std::string, std::string>& byType)
      : source_(source), rels_(rels), byType_(byType) {}
  void StartElement(std::string_view name, const TDocxAttributes& a) override {
    if (name != "rel:Relationship") return;
    TDocxRelationship rel;
    const std::string_view target = DocxAttribute(a, "Target");
    rel.External = DocxAttribute(a, "TargetMode") == "External";
    rel.Target = rel.External ? std::string(target) : ResolvePartName(source_, target);
    // An internal target that resolves to nothing is left out of both maps, so a reference to its
    // Id finds no entry.
    if (!rel.External && rel.Target.empty()) return;  // outside the package
    const std::string_view type = DocxAttribute(a, "Type");
    const std::size_t slash = type.rfind('/');
    // Only what follows the last slash counts, so a type ending in "/styles" is filed under
    // "styles" whatever namespace precedes it.
    const std::string kind(slash == std::string_view::npos ? type : type.substr(slash + 1));
    // The first internal part of a kind wins. The target is copied here because the next statement
    // moves rel away; emplace likewise keeps the first entry for a repeated Id.
    if (!rel.External && !byType_.count(kind)) byType_[kind] = rel.Target;
    rels_.emplace(std::string(DocxAttribute(a, "Id")), std::move(rel));
  }
  void EndElement(std::string_view) override {}
  void Characters(std::string_view) override {}

 private:
  const std::string& source_;
  TDocxRelationships& rels_;
  std::map<std::string, std::string>& byType_;
};

// The content type the package gives the part.
class TContentTypesHandler : public TDocxXmlHandler {
 public:
  // Part names in the content types start with a slash while archive names here do not, so
  // "word/document.xml" is compared as "/word/document.xml".
  explicit TContentTypesHandler(const std::string& part) : part_("/" + part) {}
  void StartElement(std::string_view name, const TDocxAttributes& a) override {
    if (name == "ct:Override" && DocxAttribute(a, "PartName") == part_) Type.assign(DocxAttribute(a, "ContentType"));
  }
  void EndElement(std::string_view) override {}
  void Characters(std::string_view) override {}
  std::string Type;

 private:
  const std::string part_;
};

bool ParseWhole(TDocxXmlHandler& handler, const std::string& xml) {
  std::string error;
  return ParseDocxXml(handler, xml, error);
}

// One load: the archive, the shared tables and the parts read so far.
class TDocxLoad {
 public:
  explicit TDocxLoad(const std::string& fileName) : fileName_(fileName) {}
  TDocxLoadReport Run(std::string& rtf);

 private:
  // Keeps the first problem, so later partial ones do not hide it. Unreadable replaces whatever
  // was noted before, since it decides whether any text is delivered.
  void Problem(TDocxOutcome outcome, const std::string& problem) {
    if (report_.Outcome == TDocxOutcome::Read || outcome == TDocxOutcome::Unreadable) {
      report_.Outcome = outcome;
      report_.Problem = problem;
    }
  }
  // A side part read whole; false (and a partial load) when it cannot be.
  bool ReadPart(const std::string& part, std::string& xml) {
    if (archive_.Read(part, xml, kMaxSidePart)) return true;
    // Going over the archive's budget condemns the whole load, while another read failure costs
    // just this part. The caller goes on either way; Run checks the outcome later.
    Problem(archive_.OverBudget() ? TDocxOutcome::Unreadable : TDocxOutcome::Partial, archive_.Error());
    return false;
  }
  void ReadRelationships(const std::string& part, TDocxRelationships& rels, std::map<std::string, std::string>& byType) {
    const std::string relsPart = RelationshipsPartOf(part);
    std::string xml;
    // A part without relationships is normal: the maps stay empty and no problem is noted.
    if (!archive_.Has(relsPart) || !ReadPart(relsPart, xml)) return;
    TRelationshipsHandler handler(part, rels, byType);
    if (!ParseWhole(handler, xml)) Problem(TDocxOutcome::Partial, "has damaged relationships (" + relsPart + ")");
  }
  void ReadNotes(const std::string& part, const char* kind, TDocxContext& context);
  // A picture used again is unpacked once: its uses do not count against the inflation budget.
  bool ReadMedia(const std::string& part, std::string& bytes) {
    // An empty entry records a failed read, so another use of that picture returns false without
    // unpacking or reporting again.
    if (const auto it = media_.find(part); it != media_.end()) {
      bytes = it->second;
      return !bytes.empty();
    }
    if (!archive_.Has(part)) return false;
    const bool read = archive_.Read(part, bytes, kMaxPicture);
    if (!read) {
      Problem(archive_.OverBudget() ? TDocxOutcome::Unreadable : TDocxOutcome::Partial, archive_.Error());
      bytes.clear();
    }
    media_[part] = bytes;
    return read;
  }

  const std::string& fileName_;
  TDocxArchive archive_;
  TDocxLoadReport report_;
  std::map<std::string, std::string> media_;
};

void TDocxLoad::ReadNotes(const std::string& part, const char* kind, TDocxContext& context) {
  std::string xml;
  if (part.empty() || !archive_.Has(part) || !ReadPart(part, xml)) return;
  TDocxRelationships rels;
  std::map<std::string, std::string> byType;
  ReadRelationships(part, rels, byType);
  // Relationship ids belong to one part: "rId1" in the notes may name another target than "rId1"
  // in the document. The context therefore points to the notes' own map while they are read, and
  // must be set back before the local map goes out of scope.
  const TDocxRelationships* documentRels = context.Relationships;
  context.Relationships = &rels;
  std::string unused, error;
  TDocxBody body(context, unused, kind);
  if (!ParseDocxXml(body, xml, error)) Problem(TDocxOutcome::Partial, "has damaged notes: " + error);
  body.Finish();
  context.Relationships = documentRels;
}

TDocxLoadReport TDocxLoad::Run(std::string& rtf) {
  rtf.clear();
  if (!archive_.Open(fileName_)) {
    Problem(TDocxOutcome::Unreadable, archive_.Error());
    return report_;
  }
  // The package's relationships name the main document.
  TDocxRelationships packageRels;
  std::map<std::string, std::string> packageByType;
  ReadRelationships("", packageRels, packageByType);
  std::string main = packageByType["officeDocument"];
  // The usual name is tried only when no relationship names a main part; a named part that is
  // absent ends the load below.
  if (main.empty() && archive_.Has("word/document.xml")) main = "word/document.xml";
  if (main.empty() || !archive_.Has(main)) {
    Problem(TDocxOutcome::Unreadable, "is not a Word document (no main document part)");
    return report_;
  }
  if (archive_.Has("[Content_Types].xml")) {
    std::string xml;
    TContentTypesHandler types(main);
    // Refuses only a type that is known and foreign, such as one with "spreadsheetml". Content
    // types that are absent, damaged or without an override for the main part let the load go on.
    if (ReadPart("[Content_Types].xml", xml) && ParseWhole(types, xml) && !types.Type.empty() &&
        types.Type.find("wordprocessingml") == std::string::npos) {
      Problem(TDocxOutcome::Unreadable, "is not a Word document (its main part is " + types.Type + ")");
      return report_;
    }
  }

  TDocxRelationships rels;
  std::map<std::string, std::string> byType;
  ReadRelationships(main, rels, byType);
  TDocxStyles styles;
  TDocxNumbering numbering;
  std::string xml, error;
  if (!byType["theme"].empty() && archive_.Has(byType["theme"]) && ReadPart(byType["theme"], xml)) styles.ReadTheme(xml);
  if (!byType["styles"].empty() && archive_.Has(byType["styles"]) && ReadPart(byType["styles"], xml) &&
      !styles.Read(xml, error))
    Problem(TDocxOutcome::Partial, "has damaged " + error);
  if (!byType["numbering"].empty() && archive_.Has(byType["numbering"]) && ReadPart(byType["numbering"], xml) &&
      !numbering.Read(xml, error))
    Problem(TDocxOutcome::Partial, "has damaged " + error);
  // The buffer may have held a side part of up to 64 MB; it is given back before the notes and the
  // document need memory.
  xml.clear();
  xml.shrink_to_fit();

  // Built after the styles are read, because it starts from their default font.
  TDocxRtfTables tables(styles.DefaultFont());
  TDocxContext context;
  context.Styles = &styles;
  context.Numbering = &numbering;
  context.Tables = &tables;
  context.Relationships = &rels;
  context.ReadMedia = [this](const std::string& part, std::string& bytes) { return ReadMedia(part, bytes); };
  // Notes come before the document, since a note reference in the text takes the note's finished
  // text from the context.
  ReadNotes(byType["footnotes"], "footnote", context);
  ReadNotes(byType["endnotes"], "endnote", context);
  // Side parts may have set this outcome without stopping the load, so it is checked before the
  // costly main part is streamed.
  if (report_.Outcome == TDocxOutcome::Unreadable) return report_;

  std::string body;
  {
    TDocxBody handler(context, body);
    TDocxXmlParser parser(handler);
    const bool streamed = archive_.Stream(main, [&parser](const char* data, std::size_t size) {
      return parser.Feed(data, size, false);
    });
    // The last call carries no data and tells the parser that the input has ended; it is made only
    // when the whole part was streamed.
    if (!streamed) {
      Problem(archive_.OverBudget() ? TDocxOutcome::Unreadable : TDocxOutcome::Partial, archive_.Error());
    } else if (!parser.Feed(nullptr, 0, true)) {
      Problem(TDocxOutcome::Partial, "has a damaged document: " + parser.Error());
    }
    // Needed after a failure too: it closes what the text left open, so that the partial body can
    // stand inside the RTF group.
    handler.Finish();
  }
  if (report_.Outcome == TDocxOutcome::Unreadable) return report_;
  // The header has to wait until here, as notes and body add to the tables while they are written.
  // Earlier returns leave rtf empty.
  rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
  rtf += tables.Header();
  rtf += numbering.RtfTables();
  rtf.reserve(rtf.size() + body.size() + 2);
  rtf += body;
  rtf += "}";
  return report_;
}

// Serves one string as a stream without copying it.
class TStringSource : public std::streambuf {
 public:
  // Only the read area is set, over the string's own memory, so the string must outlive the stream
  // and keep its size. Reading past the end gives end of file, and seeking is not supported.
  explicit TStringSource(std::string& text) {
    char* begin = text.data();
    setg(begin, begin, begin + text.size());
  }
};

}  // namespace

// No exception leaves this function: it becomes an unreadable report, and half-written text is
// dropped.
TDocxLoadReport DocxToRtf(const std::string& fileName, std::string& rtf) {
  try {
    return TDocxLoad(fileName).Run(rtf);
  } catch (const std::bad_alloc&) {
    rtf.clear();
    return {TDocxOutcome::Unreadable, "does not fit in memory"};
  } catch (...) {
    rtf.clear();
    return {TDocxOutcome::Unreadable, "cannot be read"};
  }
}

TDocxLoadReport LoadDocx(TCustomDVData& document, const std::string& fileName) {
  std::string rtf;
  TDocxLoadReport report = DocxToRtf(fileName, rtf);
  // Returning here leaves the caller's document untouched; a partial result is still loaded.
  if (report.Outcome == TDocxOutcome::Unreadable) return report;
  TStringSource source(rtf);
  std::istream stream(&source);
  const TDVRTFReadResult result = LoadRTF(document, stream, std::string());
  // A problem already noted while unpacking is kept, being closer to the cause than the RTF
  // reader's result.
  if (result != rtf_rr_Ok && report.Outcome == TDocxOutcome::Read)
    report = {TDocxOutcome::Partial, "could not be read whole (reader result " + std::to_string(result) + ")"};
  return report;
}

}  // namespace pennaro
