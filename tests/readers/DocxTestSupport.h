#pragma once
// Small .docx packages for the tests: the parts of a document written into a ZIP file with
// libzip, the usual parts made from a body, and a few damaged forms of a package.
#include <zip.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace pennaro::test {

using DocxParts = std::vector<std::pair<std::string, std::string>>;

// Writes parts into a ZIP file at path (deflated); false when libzip fails.
inline bool WriteZip(const std::string& path, const DocxParts& parts) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  for (const auto& [name, data] : parts) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kDocxNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\"";

// A document: body is the content of w:body; styles, numbering, footnotes and endnotes the
// content of their parts' root elements (a part only when given); relationships the
// Relationship elements of the document beside those of the parts; extra parts as they are.
struct DocxDocument {
  DocxDocument(std::string bodyXml = {}) : body(std::move(bodyXml)) {}
  DocxDocument& Styles(std::string xml) { return styles = std::move(xml), *this; }
  DocxDocument& Numbering(std::string xml) { return numbering = std::move(xml), *this; }
  DocxDocument& Footnotes(std::string xml) { return footnotes = std::move(xml), *this; }
  DocxDocument& Endnotes(std::string xml) { return endnotes = std::move(xml), *this; }
  DocxDocument& Relationships(std::string xml) { return relationships = std::move(xml), *this; }
  DocxDocument& Part(std::string name, std::string data) { return extra.emplace_back(std::move(name), std::move(data)), *this; }

  std::string body;
  std::string styles;
  std::string numbering;
  std::string footnotes;
  std::string endnotes;
  std::string relationships;
  DocxParts extra;

  DocxParts Parts() const {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::string rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    DocxParts parts;
    parts.emplace_back("[Content_Types].xml",
                       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    parts.emplace_back("_rels/.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + rel +
                                          "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    parts.emplace_back("word/document.xml", "<?xml version=\"1.0\"?><w:document" + std::string(kDocxNamespaces) +
                                                "><w:body>" + body + "</w:body></w:document>");
    const auto part = [&](const std::string& content, const char* root, const char* file, const char* type) {
      if (content.empty()) return;
      parts.emplace_back(std::string("word/") + file, "<?xml version=\"1.0\"?><w:" + std::string(root) +
                                                          kDocxNamespaces + ">" + content + "</w:" + root + ">");
      rels += "<Relationship Id=\"rIdPart" + std::string(type) + "\" Type=\"" + rel + type + "\" Target=\"" + file + "\"/>";
    };
    part(styles, "styles", "styles.xml", "styles");
    part(numbering, "numbering", "numbering.xml", "numbering");
    part(footnotes, "footnotes", "footnotes.xml", "footnotes");
    part(endnotes, "endnotes", "endnotes.xml", "endnotes");
    parts.emplace_back("word/_rels/document.xml.rels", rels + relationships + "</Relationships>");
    for (const auto& p : extra) parts.push_back(p);
    return parts;
  }
};

// A paragraph of one plain run.
inline std::string Para(const std::string& text, const std::string& paraProps = {}, const std::string& runProps = {}) {
  return "<w:p>" + (paraProps.empty() ? "" : "<w:pPr>" + paraProps + "</w:pPr>") + "<w:r>" +
         (runProps.empty() ? "" : "<w:rPr>" + runProps + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
         "</w:t></w:r></w:p>";
}

}  // namespace pennaro::test
