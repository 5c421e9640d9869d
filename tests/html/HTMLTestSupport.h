#pragma once
// Shared pieces of the non-text item tests: the fixed lines of a saved file, a document over the
// initial style sheet with builders for items, and a scratch folder for the picture files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"

namespace pennaro::testing {

inline const std::string kHead =
    "<html><head><title></title>\r\n"
    "</head>\r\n"
    "<body bgcolor=\"#ffffff\" leftmargin=5 topmargin=5 rightmargin=5 bottommargin=5>\r\n";
inline const std::string kBaseFont = "<font size=2 color=\"#000000\" face=\"Arial\">\r\n";
inline const std::string kEnd = "</body></html>\r\n";
inline const std::string kNoteLine = "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n";

// A body in the initial style sheet's base font.
inline std::string Body(const std::string& items) { return kBaseFont + items + "</font>\r\n"; }

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A document over the initial style sheet; items go into data, or into any document given.
class TestDoc {
 public:
  std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView view{*style};
  TCustomDVData& data = view.Data();

  static void Text(TCustomDVData& into, const std::string& text, int paraNo = 0, int styleNo = 0) {
    into.AppendTextItem(text, styleNo, paraNo, 0, false);
  }
  void Text(const std::string& text, int paraNo = 0) { Text(data, text, paraNo); }
  void More(const std::string& text) { Text(data, text, -1); }

  template <class T>
  static T& Add(TCustomDVData& into, std::unique_ptr<T> item) {
    T& ref = *item;
    into.AppendItem("", std::move(item));
    return ref;
  }

  // A picture continuing the paragraph (a new one in an empty document).
  static TDVGraphicItemInfo& Picture(TCustomDVData& into, std::unique_ptr<TGraphic> graphic, bool hot = false) {
    if (hot) return Add(into, std::make_unique<TDVHotGraphicItemInfo>(std::move(graphic)));
    return Add(into, std::make_unique<TDVGraphicItemInfo>(std::move(graphic)));
  }
  TDVGraphicItemInfo& Picture(std::unique_ptr<TGraphic> graphic, bool hot = false) {
    return Picture(data, std::move(graphic), hot);
  }

  // A footnote or endnote continuing the paragraph, its text one paragraph "text".
  template <class Note>
  static Note& AddNote(TCustomDVData& into, const std::string& text) {
    auto note = std::make_unique<Note>(into);
    if (!text.empty()) Text(note->Document(), text);
    return Add(into, std::move(note));
  }
  TDVFootnoteItemInfo& Footnote(const std::string& text) { return AddNote<TDVFootnoteItemInfo>(data, text); }
  TDVEndnoteItemInfo& Endnote(const std::string& text) { return AddNote<TDVEndnoteItemInfo>(data, text); }
};

// A fresh folder per test, removed afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pennaro-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Html() const { return (dir_ / "a.html").string(); }
  std::filesystem::path dir_;
};

}  // namespace pennaro::testing
