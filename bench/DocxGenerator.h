#pragma once
// A generated text-heavy Word document (.docx: paragraphs of formatted runs, headings, list
// paragraphs and small tables, the markup a word processor writes around them) and the same text
// as RTF, for the benchmarks that compare the two readers.
#include <cstddef>
#include <string>

namespace pennaro::bench {

struct GeneratedDocx {
  std::string documentXml;  // word/document.xml
  std::string rtf;          // the same text and formatting as RTF
};

// About documentXmlBytes of document.xml.
GeneratedDocx MakeTextHeavyDocx(std::size_t documentXmlBytes);

// Writes the package of the document to path; false when it cannot.
bool WriteDocxPackage(const std::string& path, const GeneratedDocx& doc);

}  // namespace pennaro::bench
