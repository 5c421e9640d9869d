#pragma once
// The text of a .docx part (document.xml, or the notes of footnotes.xml and endnotes.xml) written
// as the body of an RTF document: paragraphs and runs with their resolved formatting, tables by
// rows and cells, list paragraphs, note references with the note's text, pictures, links, fields
// and bookmarks. The RTF reader and its document builder take it from there.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "readers/docx/DocxNumbering.h"
#include "readers/docx/DocxRtf.h"
#include "readers/docx/DocxStyles.h"
#include "readers/docx/DocxXml.h"

namespace pennaro {

// A relationship of the part: its target and whether it lies outside the package.
struct TDocxRelationship {
  std::string Target;
  bool External = false;
};
using TDocxRelationships = std::map<std::string, TDocxRelationship, std::less<>>;

// What the part's text refers to, shared by the parts of one load.
struct TDocxContext {
  const TDocxStyles* Styles = nullptr;
  const TDocxNumbering* Numbering = nullptr;
  TDocxRtfTables* Tables = nullptr;
  const TDocxRelationships* Relationships = nullptr;
  // The bytes of a picture part named by a relationship target; false when there are none.
  std::function<bool(const std::string& target, std::string& bytes)> ReadMedia;
  // Note texts by id, from the notes parts (filled before the document is read).
  std::map<std::string, std::string, std::less<>> Footnotes, Endnotes;
};

class TDocxBody : public TDocxXmlHandler {
 public:
  // notesOf: "footnote" or "endnote" to read a notes part into the context, empty for the document.
  TDocxBody(TDocxContext& context, std::string& rtf, std::string notesOf = {});
  ~TDocxBody() override;

  void StartElement(std::string_view name, const TDocxAttributes& attributes) override;
  void EndElement(std::string_view name) override;
  void Characters(std::string_view text) override;
  // Closes whatever a part that ended early left open.
  void Finish();

 private:
  struct TParagraph {
    TDocxParaProps Props;
    std::string StyleId;
    bool Started = false;  // its control words are written
    bool Split = false;    // a text box ended the part before
    bool RunBaseValid = false;
    TDocxRunProps RunBase;  // what its style gives a run
  };
  struct TCell {
    int Span = 1;
    int VMerge = 0;  // 1 first, 2 continued
    int Borders = -1;  // bits top, left, bottom, right; -1 as the table
    bool PendingPar = false;
    bool HasParagraph = false;
  };
  struct TTable {
    std::vector<std::int32_t> Grid;
    std::string StyleId;
    int Borders = -1;
    std::vector<TCell> Cells;
    int GridBefore = 0;
    bool Header = false;
    std::string Row;      // the row's content until its end
    std::string* Outer = nullptr;
  };
  struct TField {
    std::string Instruction;
    bool Result = false;
    bool Link = false;
  };

  bool Skipping() const { return skipAt_ != 0; }
  void Skip() { skipAt_ = depth_; }

  void StartParagraph();
  void EndParagraph();
  // Writes the paragraph's control words before its first content.
  void EnsureParagraph();
  void StartRun();
  // Ends the open group of run text, if any.
  void CloseRun();
  // Opens or closes the link group for the link the content is in.
  void SyncLink();
  void CloseLink();
  bool Visible() const;
  // Opens the group of run text for the current run's formatting, unless it is open.
  void OpenRunText();
  void Text(std::string_view utf8);
  void Control(std::string_view word);
  void Symbol(const TDocxAttributes& attributes);
  void NoteReference(const TDocxAttributes& attributes, bool endnote);
  void Bookmark(std::string_view name);
  void Picture(std::string_view relationshipId, std::int64_t widthTwips, std::int64_t heightTwips);
  void FieldChar(std::string_view type);
  void StartHyperlink(const TDocxAttributes& attributes);
  void StartTable();
  void EndTable();
  void StartRow();
  void EndRow();
  void EndCell();
  void TableBorder(std::string_view side, const TDocxAttributes& attributes, int& borders);
  const std::string& RunControlWords();
  TCell* CurrentCell();

  TDocxContext& context_;
  std::string& rtf_;
  std::string* out_;
  const std::string notesOf_;
  std::string noteId_;
  std::string noteText_;

  int depth_ = 0;
  int skipAt_ = 0;
  // Where the element being read stands.
  bool inParaProps_ = false, inRunProps_ = false, inTableProps_ = false, inRowProps_ = false, inCellProps_ = false;
  bool inText_ = false, inInstruction_ = false, inTableGrid_ = false, inTableBorders_ = false, inCellBorders_ = false;
  bool inPictureFill_ = false;
  std::vector<TParagraph> paragraphs_;
  std::string lastParagraphWords_;  // the control words of the paragraph before, still in force
  // The run being read.
  TDocxRunProps runProps_;
  std::string runStyle_;
  std::string runWords_;
  bool runWordsValid_ = false;
  bool runOpen_ = false;
  std::string openRunWords_;
  std::deque<TTable> tables_;  // a deque: out_ and the rows point into it
  std::vector<TField> fields_;
  int fieldsInInstruction_ = 0;  // fields of fields_ before their separator
  std::vector<std::string> links_;  // instructions of the links the content is in
  std::vector<int> hyperlinkDepths_;  // w:hyperlink elements that pushed a link
  std::string openLink_;
  bool linkOpen_ = false;
  // Pictures: the extent of the drawing or the size of the VML shape, in twips.
  std::int64_t drawingWidth_ = 0, drawingHeight_ = 0;
  // Alternate content: for each open mc:AlternateContent, whether a choice was taken.
  std::vector<bool> alternates_;
};

}  // namespace pennaro
