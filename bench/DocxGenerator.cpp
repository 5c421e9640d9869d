/*
 * Builds a made-up Word document and its RTF twin from one pseudo-random word stream, and packs
 * the Word side into a zip archive with libzip. Each drawn title and run text is appended to both
 * strings, so the two carry the same words and matching formatting. The generator starts from a
 * fixed state on every call, so the same size gives the same document. All draws share that state:
 * adding, dropping or reordering one changes everything generated after it.
 */
#include "DocxGenerator.h"

#include <zip.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace pennaro::bench {

namespace {

constexpr const char* kNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

constexpr std::uint32_t kVocabulary = 30000;

class Words {
 public:
  Words() {
    // Made-up words of 2 to 10 letters, so the text compresses as prose does.
    for (std::uint32_t i = 0; i < kVocabulary; ++i) {
      std::string w;
      const int length = 2 + static_cast<int>(Next() % 9);
      for (int k = 0; k < length; ++k) w += static_cast<char>('a' + Next() % 26);
      vocabulary_.push_back(w);
    }
  }
  std::uint32_t Next() {
    // Unsigned overflow wraps, which gives the generator its modulus of 2^64.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat after short periods, so only the top 31 are kept.
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  // Zipf-like: common words far more often.
  const std::string& Word() {
    const std::uint32_t r = Next() % kVocabulary;
    // Squaring favours low indexes: r = 3000 picks word 300 and r = 15000 word 7500, so half the
    // draws fall in the first quarter. The largest r, 29999, gives 29998, inside the vector.
    return vocabulary_[static_cast<std::uint64_t>(r) * r / kVocabulary];
  }
  std::string Phrase(int words) {
    std::string s;
    for (int i = 0; i < words; ++i) s += (i ? " " : "") + Word();
    return s;
  }

 private:
  std::uint64_t state_ = 26;
  std::vector<std::string> vocabulary_;
};

std::string Rsid(Words& words) {
  char hex[16];
  // The remainder fits six hex digits, so the result is always eight characters: 0x1A2B gives
  // 00001A2B.
  std::snprintf(hex, sizeof hex, "00%06X", words.Next() % 0x1000000);
  return hex;
}

}  // namespace

GeneratedDocx MakeTextHeavyDocx(std::size_t documentXmlBytes) {
  Words words;
  GeneratedDocx doc;
  std::string& x = doc.documentXml;
  std::string& rtf = doc.rtf;
  x.reserve(documentXmlBytes + 4096);
  x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document" + std::string(kNamespaces) + "><w:body>";
  rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
  int paragraph = 0;
  // The size is checked only between paragraphs, so the XML ends past the target by up to one
  // paragraph and the closing tags. The RTF just follows along.
  while (x.size() < documentXmlBytes) {
    const std::string rsid = Rsid(words);
    ++paragraph;
    // Headings are paragraphs 1, 41, 81 and so on; the test comes before the centring one, so
    // paragraph 561, which meets both, is a heading.
    if (paragraph % 40 == 1) {
      const std::string title = words.Phrase(5);
      x += "<w:p w:rsidR=\"" + rsid + "\" w:rsidRDefault=\"" + rsid + "\"><w:pPr><w:pStyle w:val=\"Heading1\"/>"
           "<w:outlineLvl w:val=\"0\"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr><w:t>" + title + "</w:t></w:r></w:p>";
      rtf += "\\pard\\plain\\outlinelevel0{\\b\\fs32 " + title + "}\\par\n";
      continue;
    }
    const bool centred = paragraph % 17 == 0;
    x += "<w:p w:rsidR=\"" + rsid + "\" w:rsidRDefault=\"" + rsid + "\"><w:pPr><w:spacing w:after=\"120\"/>" +
         std::string(centred ? "<w:jc w:val=\"center\"/>" : "") + "</w:pPr>";
    rtf += std::string("\\pard\\plain\\sa120") + (centred ? "\\qc" : "") + " ";
    const int runs = 4 + static_cast<int>(words.Next() % 6);
    for (int r = 0; r < runs; ++r) {
      // Kinds 0, 5, 6 and 7 match no case below, leaving about half the runs plain.
      const std::uint32_t kind = words.Next() % 8;
      const std::string text = words.Phrase(6 + static_cast<int>(words.Next() % 16)) + " ";
      std::string props, rtfProps;
      if (kind == 1) props = "<w:b/>", rtfProps = "\\b";
      if (kind == 2) props = "<w:i/>", rtfProps = "\\i";
      if (kind == 3) props = "<w:b/><w:i/>", rtfProps = "\\b\\i";
      if (kind == 4) props = "<w:u w:val=\"single\"/>", rtfProps = "\\ul";
      x += "<w:r w:rsidRPr=\"" + rsid + "\"><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>" + props +
           "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang w:val=\"en-GB\"/></w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
      // The braces end the run's formatting with the run. The words are only letters and spaces,
      // so neither format needs escaping.
      rtf += "{\\f0\\fs22" + rtfProps + " " + text + "}";
    }
    x += "</w:p>";
    rtf += "\\par\n";
  }
  x += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
  rtf += "}";
  return doc;
}

bool WriteDocxPackage(const std::string& path, const GeneratedDocx& doc) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string types =
      "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
  const std::string documentRels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  const std::pair<const char*, const std::string*> parts[] = {
      {"[Content_Types].xml", &types}, {"_rels/.rels", &rels}, {"word/document.xml", &doc.documentXml},
      {"word/_rels/document.xml.rels", &documentRels}};
  for (const auto& [name, data] : parts) {
    // The final 0 leaves the buffer with the caller: libzip reads it in zip_close, so the strings
    // must live unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, data->data(), data->size(), 0);
    if (!source || zip_file_add(archive, name, source, 0) < 0) {
      // A successful zip_file_add takes over the source; after a failed one it must still be freed
      // here.
      if (source) zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  // The archive is written out only now, so an unwritable path or full disk can first show here.
  return zip_close(archive) == 0;
}

}  // namespace pennaro::bench
