#pragma once
// Helpers for the RTF builder tests: RTF text written to a private folder and loaded into a
// component over the window's initial style sheet, the items described in one line, and the
// HTML of an article as the import run writes it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "platform/CodePages.h"
#include "readers/ArticleLoader.h"
#include "readers/builder/DVRTFProps.h"

namespace pennaro::test {

// One line per document: "|P<para> " before a paragraph start, "/ " before a line break, "!"
// for a page break, "@name " for a checkpoint; then the item: <style>"text" (u"..." for Unicode
// text, as UTF-8), tab<style>, pic, hotpic, seq<name>=<label>, ref<style>, fn[...], en[...].
inline std::string Describe(const TCustomDVData& doc) {
  std::string out;
  for (int i = 0; i < doc.ItemCount(); ++i) {
    const TCustomDVItemInfo& item = doc.GetItem(i);
    if (item.PageBreakBefore()) out += "!";
    if (item.LineBreakBefore()) out += "/ ";
    else if (!item.ContinuesPara()) out += "|P" + std::to_string(item.ParaNo) + " ";
    if (item.Checkpoint()) out += "@" + item.Checkpoint()->Name + " ";
    const std::string_view text = doc.GetItemText(i);
    switch (item.StyleNo) {
      case dvikTab: out += "tab" + std::to_string(item.GetAssociatedTextStyleNo()); break;
      case dvikPicture: out += "pic"; break;
      case dvikHotPicture: out += "hotpic"; break;
      case dvikSequence: {
        const auto& seq = static_cast<const TDVSeqItemInfo&>(item);
        out += "seq" + seq.SeqName + "=" + seq.Text;
        break;
      }
      case dvikNoteReference: out += "ref" + std::to_string(item.GetAssociatedTextStyleNo()); break;
      case dvikFootnote:
      case dvikEndnote: {
        const auto& note = static_cast<const TCustomDVNoteItemInfo&>(item);
        out += (item.StyleNo == dvikFootnote ? "fn" : "en") + note.Text + "[" + Describe(note.Document()) + "]";
        break;
      }
      default:
        if (item.UnicodeText())
          out += std::to_string(item.StyleNo) + "u\"" + Utf16ToUtf8(UnpackUtf16LE(text)) + "\"";
        else
          out += std::to_string(item.StyleNo) + "\"" + std::string(text) + "\"";
    }
    out += " ";
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// Names of parameterised cases from their name field: letters and digits, everything else "_".
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    std::string name = info.param.name;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
  }
};

class BuilderTest : public ::testing::Test {
 protected:
  BuilderTest() : style(CreateInitialStyleSheet()), view(*style) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennaro-builder-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir = pattern;
    view.RTFReadProperties = std::make_shared<TDVRTFReaderProperties>(MainWindowRTFReadProperties());
  }
  ~BuilderTest() override {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  std::string WriteFile(const std::string& bytes, const std::string& name = "article.rtf") {
    const std::string path = (std::filesystem::path(dir) / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // LoadRTF on the component's document with its settings (the main window's by default).
  TDVRTFReadResult Load(const std::string& rtf) { return LoadRTF(view.Data(), WriteFile(rtf)); }

  // The article as the import run stores it: LoadArticle, then the UTF-8 HTML.
  std::string ArticleHTML(const std::string& rtf, bool utf8 = true) {
    view.Clear();
    LoadArticle(view, WriteFile(rtf));
    std::ostringstream out;
    TDVSaveOptions options;
    if (utf8) options.Include(TDVSaveOption::dvsoUTF8);
    EXPECT_TRUE(SaveHTMLToStream(view, out, dir + "/", "", "", options));
    return out.str();
  }
  // The lines of the body between the base font line and its closing line.
  std::string ArticleBody(const std::string& rtf, bool utf8 = true) {
    const std::string html = ArticleHTML(rtf, utf8);
    const std::string open = "face=\"Arial\">\r\n";
    const std::size_t start = html.find(open);
    const std::size_t end = html.rfind("</font>\r\n</body>");
    if (start == std::string::npos || end == std::string::npos || end < start) return html;
    return html.substr(start + open.size(), end - start - open.size());
  }

  std::string Items() const { return Describe(view.Data()); }

  std::unique_ptr<TDVStyle> style;
  TDocView view;
  std::string dir;
};

}  // namespace pennaro::test
