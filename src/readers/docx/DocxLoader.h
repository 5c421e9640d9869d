#pragma once
// Reads a .docx article: only the parts the document needs (the relationships, content types,
// the main document, styles, numbering, theme fonts, footnotes, endnotes and the pictures they
// name) are unpacked, and their text becomes RTF that the RTF reader and document builder load,
// so a .docx fills the document exactly as the same text in RTF would.
#include <string>

namespace pennaro {

class TCustomDVData;

enum class TDocxOutcome { Read, Partial, Unreadable };

struct TDocxLoadReport {
  TDocxOutcome Outcome = TDocxOutcome::Read;
  std::string Problem;  // why it is partial or unreadable, as "is not ..." after the file name
};

// The RTF translation of fileName; Partial keeps the RTF of what was read before the fault.
TDocxLoadReport DocxToRtf(const std::string& fileName, std::string& rtf);

// Loads fileName into document (a document of a component with RTF read settings), appending.
TDocxLoadReport LoadDocx(TCustomDVData& document, const std::string& fileName);

}  // namespace pennaro
