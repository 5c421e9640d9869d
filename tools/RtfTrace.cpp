/*
 * Turns the callbacks of the RTF reader into plain text lines, so that two parses can be compared
 * as text. The two entry points differ only in how they start the parse, from a file or from a
 * stream; Trace does the rest. It configures a reader, installs the handlers, runs the parse and
 * then prints the tables, if wanted, and the result. The handlers write to the caller's stream
 * while the parse is running, so the lines stand in the order of the events. Small helpers turn
 * enum values, colours and graphics into short words, and TraceQuote keeps any text on a single
 * line.
 */
#include "RtfTrace.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/CodePages.h"
#include "platform/Colors.h"
#include "readers/rtf/DVRTFReader.h"

namespace pennaro {
namespace {

// The mask limits the value to two digits, which with the terminating zero just fill buf.
std::string Hex2(unsigned v) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02x", v & 0xFFu);
  return buf;
}

// The two special colours are tested first, before the value is taken apart. A colour whose top
// byte is zero prints as red, green, blue: components 255, 128 and 0 give ff8000. Whatever is left
// prints as raw with all eight digits, so no value is lost.
std::string TraceColor(TColor c) {
  if (c == clWindowText) return "auto";
  if (c == clNone) return "none";
  if ((c & 0xFF000000u) == 0) return Hex2(GetRValue(c)) + Hex2(GetGValue(c)) + Hex2(GetBValue(c));
  char buf[16];
  std::snprintf(buf, sizeof buf, "raw%08x", static_cast<unsigned>(c));
  return buf;
}

// There is no default label, so a compiler can warn when an enum value has no case. A value
// outside the list prints as "?" and the trace goes on. NoteWord and GraphicWord work the same
// way.
const char* TableWord(TDVRTFTableEventKind k) {
  switch (k) {
    case rtf_tbl_Open: return "open";
    case rtf_tbl_Close: return "close";
    case rtf_tbl_CloseAtEnd: return "closeatend";
    case rtf_tbl_RowEnd: return "rowend";
    case rtf_tbl_CellEnd: return "cellend";
  }
  return "?";
}

const char* NoteWord(TDVRTFNoteEventType k) {
  switch (k) {
    case rtf_nk_RefMark: return "refmark";
    case rtf_nk_TextStart: return "textstart";
    case rtf_nk_Endnote: return "endnote";
    case rtf_nk_TextEnd: return "textend";
  }
  return "?";
}

const char* GraphicWord(const TGraphic* g) {
  if (g == nullptr) return "none";
  switch (g->Kind()) {
    case TGraphicKind::Bitmap: return "bitmap";
    case TGraphicKind::JPEGImage: return "jpeg";
    case TGraphicKind::Metafile: return "metafile";
    case TGraphicKind::Icon: return "icon";
    case TGraphicKind::PNGImage: return "png";
  }
  return "?";
}

// A missing graphic gives 0x0, next to the "none" of GraphicWord, so the picture line keeps all
// its fields.
std::string GraphicSize(const TGraphic* g) {
  if (g == nullptr) return "0x0";
  return std::to_string(g->Width()) + "x" + std::to_string(g->Height());
}

// "docs/a.rtf" gives "docs/", and "/a.rtf" gives "/" without a second slash. A bare "a.rtf" stays
// empty: adding a slash there would turn the current directory into the root.
std::string BasePathOf(const std::string& inputPath) {
  std::string dir = std::filesystem::path(inputPath).parent_path().string();
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  return dir;
}

// The event brings only text and position; the formatting is read from the reader's current state.
// It therefore has to be called from inside the handler, before the parse moves on.
void TraceText(std::ostream& out, TDVRTFReader& r, const std::string& text, TDVRTFPosition pos) {
  const TDVRTFReaderState& st = r.RTFState();
  const TDVRTFCharProperties& cp = st.CharProps;
  out << "text " << int(pos) << ' ' << TraceQuote(text) << " f=" << cp.FontNo << " fs=" << cp.Size
      << " b=" << ((cp.StyleFlags & rtf_fs_Bold) ? 1 : 0) << " i=" << ((cp.StyleFlags & rtf_fs_Italic) ? 1 : 0)
      << " u=" << ((cp.StyleFlags & rtf_fs_Underline) ? 1 : 0)
      << " s=" << ((cp.StyleFlags & rtf_fs_StrikeOut) ? 1 : 0) << " cf=" << TraceColor(cp.Color)
      << " hidden=" << (cp.Hidden ? 1 : 0) << " al=" << int(st.ParaProps.Alignment)
      << " tbl=" << st.ParaProps.TableLevel();
  // These two fields appear only when they hold something, so a line without them means that they
  // were empty.
  if (!st.FieldInstruction.empty()) out << " fld=" << TraceQuote(st.FieldInstruction);
  if (!cp.FontNameOverride.empty()) out << " sym=" << TraceQuote(cp.FontNameOverride);
  out << '\n';
}

// A reader without row properties still gives a complete line, with zeros and empty lists. Two
// cells ending at 1000 and 2000 print edges=1000,2000, and merge= then holds two
// horizontal/vertical pairs in the same order.
void TraceRowEnd(std::ostream& out, const TDVRTFReader& r) {
  const TDVRTFRowProperties* row = r.RTFState().RowProps.get();
  out << "table rowend left=" << (row ? row->LeftPos : 0) << " cells=" << (row ? row->Cells.size() : 0)
      << " edges=";
  if (row) {
    for (std::size_t i = 0; i < row->Cells.size(); ++i) out << (i ? "," : "") << row->Cells[i].RightEdge;
  }
  out << " merge=";
  if (row) {
    for (std::size_t i = 0; i < row->Cells.size(); ++i)
      out << (i ? "," : "") << int(row->Cells[i].MergeH) << '/' << int(row->Cells[i].MergeV);
  }
  out << '\n';
}

}  // namespace

std::string TraceQuote(const std::string& bytes) {
  std::string s = "\"";
  for (const char ch : bytes) {
    // char may be signed, so the ranges below are tested on a value from 0 to 255.
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\\' || b == '"') {
      s.push_back('\\');
      s.push_back(ch);
    } else if (b >= 0x20 && b <= 0x7E) {
      s.push_back(ch);
    } else {
      // Line breaks end up here as well, which keeps an event on one line: the bytes 61 22 0A come
      // out as "a\"\x0a".
      s += "\\x" + Hex2(b);
    }
  }
  s.push_back('"');
  return s;
}

namespace {

// parse takes the configured reader and returns its read result. It is called once, after the
// handlers are in place, and the reader lives until the function returns, so its tables can still
// be read after the parse.
template <class Parse>
int Trace(const std::string& basePath, const RtfTraceOptions& options, std::ostream& out, Parse parse) {
  TDVRTFReader reader;
  // The reader settings of an article load.
  reader.PixelsPerInch = 96;
  reader.ConvertHighlight = rtf_hl_ColorTable;
  reader.ExtractMetafileBitmaps = true;
  reader.BasePath = basePath;
  reader.DefCodePage = 0;
  reader.TabAsSeparateText = true;

  reader.OnNewText = [&out](TDVRTFReader& r, const std::string& text, TDVRTFPosition pos) {
    TraceText(out, r, text, pos);
  };
  reader.OnNewPicture = [&out](TDVRTFReader&, const TDVRTFPicture* pic, std::unique_ptr<TGraphic>& graphic,
                               TDVRTFPosition pos, const std::string& fileName, bool& inserted) {
    // Moves the graphic out of the reader's pointer, which is null afterwards. The trace keeps no
    // picture: the graphic is freed when the handler returns, even if inserted is set to false.
    const std::unique_ptr<TGraphic> taken = std::move(graphic);
    // Without picture data there are no RTF measurements to print, so the line shows kind=- and
    // the file name instead.
    if (pic) {
      out << "picture " << int(pos) << " kind=" << int(pic->PicKind) << " w=" << pic->PixelW
          << " h=" << pic->PixelH << " goal=" << pic->GoalW << 'x' << pic->GoalH << " scale=" << pic->ScaleX
          << 'x' << pic->ScaleY << " data=" << pic->Data.size() << " shp=" << (pic->FromShpPict ? 1 : 0)
          << " graphic=" << GraphicWord(taken.get()) << " size=" << GraphicSize(taken.get()) << '\n';
    } else {
      out << "picture " << int(pos) << " kind=- graphic=" << GraphicWord(taken.get())
          << " size=" << GraphicSize(taken.get()) << " file=" << TraceQuote(fileName) << '\n';
    }
    // As the document builder: taken, unless there is no graphic for a \shppict picture.
    inserted = !(taken == nullptr && pic != nullptr && pic->FromShpPict);
  };
  // Does nothing: graphic and flag stay as the reader passed them, and no line is printed.
  reader.OnImportPicture = [](TDVRTFReader&, const std::string&, std::unique_ptr<TGraphic>&, bool&) {};
  reader.OnUpdateMarker = [&out](TDVRTFReader&) { out << "updatemarker\n"; };
  // Only the end of a row needs the reader, for its row properties; the other kinds are fully
  // described by their word.
  reader.OnTable = [&out](TDVRTFReader& r, TDVRTFTableEventKind kind, bool&) {
    if (kind == rtf_tbl_RowEnd)
      TraceRowEnd(out, r);
    else
      out << "table " << TableWord(kind) << '\n';
  };
  reader.OnRequiredPageBreak = [&out](TDVRTFReader&) { out << "pagebreak\n"; };
  reader.OnNote = [&out](TDVRTFReader&, TDVRTFNoteEventType what, TDVRTFPosition pos) {
    out << "note " << NoteWord(what) << ' ' << int(pos) << '\n';
  };
  reader.OnNewSeq = [&out](TDVRTFReader&, TDVRTFPosition pos, const std::string& name, TDVRTFSeqType type,
                           bool reset, std::int32_t start) {
    // start is printed only together with a reset. Otherwise 0 stands there, so an unused value
    // cannot make two traces differ.
    out << "seq " << int(pos) << ' ' << TraceQuote(name) << " type=" << int(type) << " reset=" << (reset ? 1 : 0)
        << " start=" << (reset ? start : 0) << '\n';
  };
  reader.OnBookmarkStart = [&out](TDVRTFReader&, const std::string& name) {
    out << "bookmark " << TraceQuote(name) << '\n';
  };
  reader.OnEndParsing = [&out](TDVRTFReader&) { out << "endparsing\n"; };

  if (options.unicode) {
    reader.OnNewUnicodeText = [&out](TDVRTFReader&, const std::u16string& text, TDVRTFPosition pos) {
      // The text is converted to UTF-8 before quoting, so U+00E9 shows as \xc3\xa9.
      out << "utext " << int(pos) << ' ' << TraceQuote(Utf16ToUtf8(text)) << '\n';
    };
  }
  if (options.objects) {
    reader.OnNewObject = [&out](TDVRTFReader&, const TDVRTFObject& obj, TDVRTFPosition pos, bool& inserted) {
      // Only the size of the object's data is printed, not its bytes.
      out << "object " << int(pos) << " kind=" << int(obj.ObjKind) << " w=" << obj.ObjW << " h=" << obj.ObjH
          << " data=" << obj.Data.size() << '\n';
      // Nothing here keeps the object, so the reader is told that it was not inserted.
      inserted = false;
    };
  }
  if (options.headers) {
    reader.OnHeaderFooter = [&out](TDVRTFReader&, TDVRTFHeaderFooterType type, bool starting, bool& supported) {
      out << "headerfooter " << int(type) << (starting ? " start" : " end") << '\n';
      // Set for the start and the end of a header or footer alike.
      supported = true;
    };
  }
  if (options.progress) {
    reader.OnProgress = [&out](TDVRTFReader&, TDVRTFProgressStage stage, std::uint8_t percent) {
      // A std::uint8_t streams as a character; without int() a value of 65 would print as A.
      out << "progress " << int(stage) << ' ' << int(percent) << '\n';
    };
  }

  // All event lines are written during this call.
  const TDVRTFReadResult result = parse(reader);

  // Printed after the parse because the parse fills these tables. The result is not looked at
  // first, so a failed parse shows the entries read up to then.
  if (options.tables) {
    const TDVRTFFontList& fonts = reader.FontTable();
    for (std::size_t i = 0; i < fonts.Count(); ++i)
      out << "font " << i << " num=" << fonts[i].Num << " charset=" << int(fonts[i].CharsetCode)
          << " family=" << int(fonts[i].FamilyKind) << ' ' << TraceQuote(fonts[i].FaceName) << '\n';
    const TDVRTFColorList& colors = reader.ColorTable();
    for (std::size_t i = 0; i < colors.size(); ++i) out << "color " << i << ' ' << TraceColor(colors[i]) << '\n';
    const TDVRTFListTable97& lists = reader.ListTable();
    for (std::size_t i = 0; i < lists.size(); ++i)
      out << "list " << i << " id=" << lists[i]->ListId << " simple=" << (lists[i]->Simple ? 1 : 0)
          << " levels=" << lists[i]->Levels.size() << '\n';
    const TDVRTFListOverrideTable97& overrides = reader.ListOverrideTable();
    for (std::size_t i = 0; i < overrides.size(); ++i)
      out << "override " << i << " list=" << overrides[i]->ListNo << " ls=" << overrides[i]->LsNumber << '\n';
  }
  // Written for success and failure alike, so a trace without this line was cut short.
  out << "result " << int(result) << '\n';
  out.flush();
  return result == rtf_rr_Ok ? 0 : 1;
}

}  // namespace

// The folder of the input becomes the base path. The lambda may hold inputPath by reference
// because it is used only before this call returns.
int RunRtfTrace(const std::string& inputPath, const RtfTraceOptions& options, std::ostream& out) {
  return Trace(BasePathOf(inputPath), options, out,
               [&inputPath](TDVRTFReader& reader) { return reader.ParseFile(inputPath); });
}

// A stream has no folder of its own, so basePath comes from the caller and reaches the reader
// unchanged, without the closing slash that BasePathOf would add.
int RunRtfTraceStream(std::istream& input, const std::string& basePath, const RtfTraceOptions& options,
                      std::ostream& out) {
  return Trace(basePath, options, out, [&input](TDVRTFReader& reader) { return reader.ParseStream(input); });
}

}  // namespace pennaro
