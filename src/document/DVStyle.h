#pragma once
// The style sheet: numbered text styles, paragraph styles and list styles plus the document-wide
// settings the readers and the HTML writer use.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/DVFontInfo.h"
#include "document/DVListStyle.h"
#include "document/DVParaInfo.h"
#include "platform/CodePages.h"
#include "platform/Colors.h"

namespace pennaro {

class TBitmap;

// An owning, numbered collection of style entries. Reading an index outside the collection
// never fails: it yields the collection's invalid-style substitute, made once on first need.
template <typename T>
class TDVStyleCollection {
 public:
  TDVStyleCollection() = default;
  TDVStyleCollection(const TDVStyleCollection&) = delete;
  TDVStyleCollection& operator=(const TDVStyleCollection&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }

  T& operator[](int index) { return IsValidIndex(index) ? *items_[index] : Invalid(); }
  const T& operator[](int index) const {
    return IsValidIndex(index) ? *items_[index] : const_cast<TDVStyleCollection*>(this)->Invalid();
  }

  // Appends an entry with constructor defaults; its index is the previous Count().
  T& Add() {
    items_.push_back(std::make_unique<T>());
    return *items_.back();
  }
  // Appends a copy of an existing entry.
  T& Add(const T& source) {
    items_.push_back(std::make_unique<T>(source));
    return *items_.back();
  }
  void Clear() { items_.clear(); }

 private:
  T& Invalid() {
    if (!invalid_) invalid_ = MakeInvalidStyle(*this);
    return *invalid_;
  }

  std::vector<std::unique_ptr<T>> items_;
  std::unique_ptr<T> invalid_;
};

using TFontInfos = TDVStyleCollection<TFontInfo>;
using TParaInfos = TDVStyleCollection<TParaInfo>;
using TDVListInfos = TDVStyleCollection<TDVListInfo>;

// Substitutes shown for bad style numbers: text style 0 in white on red, paragraph style 0 with a
// red frame.
std::unique_ptr<TFontInfo> MakeInvalidStyle(const TFontInfos& styles);
std::unique_ptr<TParaInfo> MakeInvalidStyle(const TParaInfos& styles);
std::unique_ptr<TDVListInfo> MakeInvalidStyle(const TDVListInfos& styles);

enum class TDVSeqType : std::uint8_t {
  dvseqDecimal, dvseqLowerAlpha, dvseqUpperAlpha, dvseqLowerRoman, dvseqUpperRoman
};

// What a writer works out from a style sheet and keeps with it between saves (tags, code page
// tables). The writer checks what it kept against the styles before using it, so styles may be
// changed or added freely.
class TDVStyleDerivedData {
 public:
  virtual ~TDVStyleDerivedData() = default;
};

class TDVStyle {
 public:
  TDVStyle() = default;
  TDVStyle(const TDVStyle&) = delete;
  TDVStyle& operator=(const TDVStyle&) = delete;

  TFontInfos TextStyles;
  TParaInfos ParaStyles;
  TDVListInfos ListStyles;

  TColor Color = clWindow;
  int SpacesInTab = 0;  // > 0: a loaded tab becomes this many spaces instead of a tab item
  int DefTabWidth = 48;
  CodePage DefCodePage = CP_ACP;  // for text styles with DEFAULT_CHARSET
  int DefUnicodeStyle = -1;
  std::uint16_t JumpCursor = crJump;
  TDVSeqType FootnoteNumbering = TDVSeqType::dvseqDecimal;
  TDVSeqType EndnoteNumbering = TDVSeqType::dvseqLowerRoman;
  bool FootnotePageReset = true;

  // Code page of text in a text style: DefCodePage for a negative number or DEFAULT_CHARSET,
  // else the code page of the style's character set.
  CodePage GetStyleCodePage(int styleNo) const;

  // Index of the first paragraph style equal to style on the properties in mask, trying base
  // first and then every other entry in ascending order; -1 when none matches.
  int FindMatchingStyle(int base, const TParaInfo& style, TDVParaInfoProperties mask) const;

  // The picture shown in place of a picture that cannot be had.
  const TBitmap& InvalidPicture() const;

  // Kept for the HTML writer; not part of the styles.
  mutable std::unique_ptr<TDVStyleDerivedData> HTMLWriterData;
};

// The style sheet of the main window: text styles 0-5 and paragraph styles 0-1.
std::unique_ptr<TDVStyle> CreateInitialStyleSheet();

}  // namespace pennaro
