#pragma once
// The RTF reader's group state: character, paragraph, section, document, row and cell property
// records, and the state record that each '{' saves and each '}' restores. The parts that grow
// (borders, markers, tabs, rows, section level markers, the field instruction) are made on first
// use and shared between states until one writes to them, so a group costs the same whatever
// came before it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Colors.h"
#include "platform/Graphics.h"
#include "readers/rtf/DVRTFTypes.h"

namespace pennaro {

// A record shared by the group states that hold the same value and copied only when one of them
// writes to it, so that opening a group costs the same however large the tab list, row or field
// instruction is. Reading goes through const access; Ensure() is the one way to write.
template <class T>
class TDVRTFShared {
 public:
  explicit operator bool() const { return p_ != nullptr; }
  const T* get() const { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  const T& operator*() const { return *p_; }
  // The pointee for writing: made with its default values when absent, copied first when another
  // state shares it.
  T& Ensure() {
    if (!p_)
      p_ = std::make_shared<T>();
    else if (p_.use_count() > 1)
      p_ = std::make_shared<T>(*p_);
    return *p_;
  }
  void Release() { p_.reset(); }
  void Swap(TDVRTFShared& o) noexcept { p_.swap(o.p_); }
  // Same record (or both absent): equal without looking inside.
  bool SameAs(const TDVRTFShared& o) const { return p_ == o.p_; }

 private:
  std::shared_ptr<T> p_;
};

// A string shared the same way (the field instruction): reads as a const std::string. Each holder
// has its own length, a prefix of the shared buffer: the holder whose text is the whole buffer
// appends in place, and the holders that share it (the saved states of the groups around) keep
// seeing only their own part. So the groups nested in an instruction being read do not each copy
// it; a holder whose part is shorter than the buffer takes a copy of its part when it is read or
// changed.
class TDVRTFSharedString {
 public:
  const std::string& str() const {
    if (!p_) return kEmpty;
    if (p_->size() != size_) p_ = std::make_shared<std::string>(*p_, 0, size_);
    return *p_;
  }
  operator const std::string&() const { return str(); }  // NOLINT: reads as the string it holds
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::size_t length() const { return size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }
  std::string::const_iterator begin() const { return str().begin(); }
  std::string::const_iterator end() const { return str().end(); }
  char operator[](std::size_t i) const { return str()[i]; }
  // The reading members of std::string, for code that reads it as one.
  template <class... A>
  std::size_t find(A&&... a) const { return str().find(std::forward<A>(a)...); }
  template <class... A>
  std::size_t rfind(A&&... a) const { return str().rfind(std::forward<A>(a)...); }
  template <class... A>
  std::string substr(A&&... a) const { return str().substr(std::forward<A>(a)...); }
  template <class... A>
  int compare(A&&... a) const { return str().compare(std::forward<A>(a)...); }
  bool starts_with(std::string_view p) const { return std::string_view(str()).starts_with(p); }
  bool ends_with(std::string_view p) const { return std::string_view(str()).ends_with(p); }
  void clear() {
    p_.reset();
    size_ = 0;
    version_ = 0;
  }
  void push_back(char c);
  TDVRTFSharedString& operator=(const std::string& s) {
    if (s.empty()) {
      clear();
    } else {
      p_ = std::make_shared<std::string>(s);
      size_ = s.size();
      version_ = NextVersion();
    }
    return *this;
  }
  void swap(TDVRTFSharedString& o) noexcept {
    p_.swap(o.p_);
    std::swap(size_, o.size_);
    std::swap(version_, o.version_);
  }
  // Renewed with every change of the text and carried along by copies: two equal versions hold
  // equal text (0: empty), so a reader of a long text can keep what it worked out from it.
  std::uint64_t Version() const { return version_; }
  bool SameAs(const TDVRTFSharedString& o) const { return p_ == o.p_ && size_ == o.size_; }
  bool Shares() const { return p_ != nullptr; }
  friend bool operator==(const TDVRTFSharedString& a, std::string_view b) { return std::string_view(a.str()) == b; }

 private:
  static const std::string kEmpty;  // constant-initialized: read without a guard
  static std::uint64_t NextVersion();
  mutable std::shared_ptr<std::string> p_;  // str() trims a longer buffer to this holder's part
  std::size_t size_ = 0;                    // this holder's part of *p_
  std::uint64_t version_ = 0;
};

// A list whose last element is the one being defined (the tab being built, the cell being
// defined): the elements before it are shared between the group states that saved them and the
// last is held by value, so a group that sets a property of the last one copies that one element
// rather than the whole list. Reads like a vector.
template <class T>
class TDVRTFGrowingList {
 public:
  class const_iterator {
   public:
    const_iterator(const TDVRTFGrowingList* list, std::size_t i) : list_(list), i_(i) {}
    const T& operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    const TDVRTFGrowingList* list_;
    std::size_t i_;
  };

  // withFirst: the list starts with one default element being defined.
  explicit TDVRTFGrowingList(bool withFirst = false) : hasLast_(withFirst) {}

  std::size_t size() const { return finishedCount_ + (hasLast_ ? 1 : 0); }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return i < finishedCount_ ? (*finished_)[i] : last_; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  bool operator==(const TDVRTFGrowingList& o) const {
    if (size() != o.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
      if (!((*this)[i] == o[i])) return false;
    return true;
  }

  // The last element for writing; a default one is added when the list is empty. A finished
  // last element is taken out of the shared part by value, leaving the shared part as it is.
  T& back() {
    if (!hasLast_) {
      last_ = finishedCount_ > 0 ? (*finished_)[--finishedCount_] : T();
      hasLast_ = true;
    }
    return last_;
  }
  // Adds a default element at the end: the one before is finished.
  void emplace_back() {
    if (hasLast_) {
      Finished().push_back(std::move(last_));
      ++finishedCount_;
    }
    last_ = T();
    hasLast_ = true;
  }
  void pop_back() {
    if (hasLast_) {
      hasLast_ = false;
      last_ = T();
    } else if (finishedCount_ > 0) {
      --finishedCount_;
    }
  }
  void erase(std::size_t i) {
    if (i + 1 == size()) {
      pop_back();
    } else if (i < finishedCount_) {
      std::vector<T>& finished = Finished();
      finished.erase(finished.begin() + static_cast<std::ptrdiff_t>(i));
      finishedCount_ = finished.size();
    }
  }
  // Every element for writing (copies the shared ones when another state holds them).
  template <class F>
  void ForEach(F f) {
    if (finishedCount_ > 0)
      for (T& element : Finished()) f(element);
    if (hasLast_) f(last_);
  }

 private:
  // The finished elements for writing, exactly those in use.
  std::vector<T>& Finished() {
    std::vector<T>& finished = finished_.Ensure();
    finished.resize(finishedCount_);
    finishedCount_ = finished.size();
    return finished;
  }
  TDVRTFShared<std::vector<T>> finished_;  // its first finishedCount_ elements are in use
  std::size_t finishedCount_ = 0;
  T last_{};
  bool hasLast_;
};

struct TDVRTFBorderSide {
  std::uint8_t Kind = 0;  // border kind 0..27, 0 none
  std::int32_t Width = 0;  // twips
  TColor Color = clNone;
  std::int32_t Space = 0;  // twips
  bool operator==(const TDVRTFBorderSide&) const = default;
};

// Four sides indexed 0 left, 1 top, 2 right, 3 bottom, each made on first use.
struct TDVRTFParaBorder {
  std::array<std::optional<TDVRTFBorderSide>, 4> Side;

  TDVRTFBorderSide& EnsureSide(int index);
  // Every existing side back to kind 0, width 0, clNone, space 0.
  void Reset();
  bool operator==(const TDVRTFParaBorder&) const = default;
};

struct TDVRTFTab {
  std::int32_t Position = 0;  // twips
  std::uint8_t Align = 0;     // 0 left, 1 right, 2 center, 3 decimal
  std::uint8_t Leader = 0;    // 0 none, 1 dots, 2 middle dots, 3 hyphens, 4 underline, 5 equal signs
  bool IsListTab = false;
  bool operator==(const TDVRTFTab&) const = default;
};

// Owns its tabs; until the paragraph is prepared its last entry is the tab being built.
using TDVRTFTabList = TDVRTFGrowingList<TDVRTFTab>;  // its last entry is the tab being built

// Base of the two marker kinds (old-style paragraph numbering and list-table levels).
struct TDVRTFCustomMarkerProperties {
  std::uint8_t NumberingKind = 0;  // 0 text only, 1 decimal, 2 lower letters, 3 upper letters,
                                   // 4 lower roman, 5 upper roman, 6 bullet
  std::int32_t MarkerFont = -1;    // font-table index, -1 none
  std::int32_t MarkerIndent = 0;
  std::int32_t MarkerSpace = 0;
  std::int32_t StartAt = 0;
  std::uint8_t MarkerStyle = 0;  // rtf_fs_* bits
  TColor MarkerColor = clWindowText;
  std::uint8_t Alignment = 0;   // 0 left, 1 right, 2 center
  std::uint8_t FixedProps = 0;  // rtf_mfp_* bits
  std::int32_t MarkerSize = 12;

  void ResetMarker() { *this = TDVRTFCustomMarkerProperties(); }
};

// Old-style paragraph numbering (\pn).
struct TDVRTFMarkerProperties : TDVRTFCustomMarkerProperties {
  std::int32_t Level = 0;
  bool Hanging = false;
  std::string TextAfter;
  std::string TextBefore;

  // Plain copy: every field.
  void AssignPlain(const TDVRTFMarkerProperties& source) { *this = source; }
  // Copy that keeps Level and takes font, size and colour only where the source does not mark
  // them fixed.
  void AssignFixedAware(const TDVRTFMarkerProperties& source);
};

// The scalar fields of TDVRTFCharProperties, copied as one block when groups open and close.
struct TDVRTFCharScalars {
  bool Hidden = false;
  std::int32_t Size = 12;  // points
  TColor Color = clWindowText;
  TColor BackColor = clNone;
  TColor UnderlineColor = clNone;
  std::int32_t FontNo = 0;       // index into the font table
  std::uint8_t StyleFlags = 0;   // rtf_fs_* bits
  std::uint8_t CapsFlags = 0;    // rtf_caps_* bits
  std::int32_t CharScale = 100;  // percent
  std::uint8_t SubSuper = 0;     // 0 normal, 1 subscript, 2 superscript
  std::int32_t VShift = 0;       // half-points, positive is up
  std::int32_t Spacing = 0;      // twips
  std::int32_t Language = 0;
  std::uint8_t UnderlineKind = 0;  // 0 single, 1..12 as the underline keywords
  bool operator==(const TDVRTFCharScalars&) const = default;
};

struct TDVRTFCharProperties : TDVRTFCharScalars {
  TDVRTFSharedString FontNameOverride;  // a SYMBOL field's font, for one run
  // Renewed by the reader with every change of the values, carried along by copies: two equal
  // generations hold equal values, so a run formatted as an earlier one is known without them.
  std::uint64_t Generation = 0;

  // The values of \plain.
  void Reset(std::int32_t fontNo, std::int32_t language);
};

// The scalar fields of TDVRTFParaProperties.
struct TDVRTFParaScalars {
  std::int32_t LeftIndent = 0;
  std::int32_t RightIndent = 0;
  std::int32_t FirstIndent = 0;
  std::int32_t MarkerTabPos = rtf_NoTabPos;
  std::int32_t SpaceBefore = 0;
  std::int32_t SpaceAfter = 0;
  std::uint8_t Alignment = 0;  // 0 left, 1 right, 2 center, 3 justify
  std::uint8_t BorderSide = 0;
  std::int32_t LineSpacing = 240;
  std::uint8_t LineSpacingMult = 1;
  TColor ShadeColor = clNone;
  std::int32_t NestingLevel = 1;
  bool InTable = false;
  std::int32_t ShadingPercent = 0;  // hundredths of a percent
  TColor PatternColor = 0;
  std::int32_t ListOverrideIndex = -1;
  std::int32_t ListLevel = 0;
  bool KeepTogether = false;
  bool KeepWithNext = false;
  bool KeepTablesOpen = false;
  bool TabsFinal = false;  // the tab list has been prepared for delivery
  std::int32_t StyleNum = 0;     // \sN: the style sheet entry of the paragraph
  std::int32_t OutlineLevel = -1;  // \outlinelevelN (0 the top level), -1 none
  bool operator==(const TDVRTFParaScalars&) const = default;
};

struct TDVRTFParaProperties : TDVRTFParaScalars {
  TDVRTFShared<TDVRTFParaBorder> Border;
  TDVRTFShared<TDVRTFMarkerProperties> Marker;
  TDVRTFShared<TDVRTFTabList> Tabs;

  // The values of \pard (border, marker and tabs released).
  void Reset() { *this = TDVRTFParaProperties(); }
  // Table level of the paragraph: NestingLevel when in a table, else 0 (kept to 0..max nesting).
  std::int32_t TableLevel() const {
    if (!InTable) return 0;
    return NestingLevel < 0 ? 0 : NestingLevel > rtf_MaxTableNesting ? rtf_MaxTableNesting : NestingLevel;
  }
};

// The scalar fields of TDVRTFSectionProperties.
struct TDVRTFSectionScalars {
  std::int32_t Columns = 1;
  std::uint8_t BreakKind = 4;  // 0 none, 1 column, 2 even page, 3 odd page, 4 page
  std::int32_t PageNoX = 720;
  std::int32_t PageNoY = 720;
  std::uint8_t PageNoFormat = 0;  // 0 decimal, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower letter
  std::int32_t HeaderDistance = 720;
  std::int32_t FooterDistance = 720;
  bool operator==(const TDVRTFSectionScalars&) const = default;
};

struct TDVRTFSectionProperties : TDVRTFSectionScalars {
  // Markers of \pnseclvl1..11, made together on first use.
  TDVRTFShared<std::vector<TDVRTFMarkerProperties>> LevelMarkers;

  void Reset() { *this = TDVRTFSectionProperties(); }
  std::vector<TDVRTFMarkerProperties>& EnsureLevelMarkers();
};

struct TDVRTFDocProperties {
  std::int32_t PaperWidth = 12240;
  std::int32_t PaperHeight = 15480;
  std::int32_t MarginLeft = 1800;
  std::int32_t MarginTop = 1440;
  std::int32_t MarginRight = 1800;
  std::int32_t MarginBottom = 1440;
  std::int32_t FirstPageNo = 1;
  bool FacingPages = false;
  bool MirrorMargins = false;
  bool Landscape = false;
  std::int32_t ViewScale = 100;  // percent
  std::uint8_t ViewZoomKind = 0;
  bool operator==(const TDVRTFDocProperties&) const = default;
};

// One cell definition of a row.
struct TDVRTFCellProperties {
  std::uint8_t MergeH = 0;  // 0 none, 1 first of a merge, 2 merged into the previous
  std::uint8_t MergeV = 0;
  bool WidthInPercent = false;
  std::int32_t PrefWidth = 0;  // positive twips, negative fiftieths of a percent, 0 automatic
  TColor BackColor = clNone;
  std::uint8_t VertAlign = 0;  // 0 top, 1 bottom, 2 center
  TDVRTFParaBorder Borders;
  std::uint8_t BorderSide = 0;
  std::int32_t RightEdge = 0;  // twips from the row's origin
  TColor PatternColor = 0;
  std::int32_t ShadingPercent = 0;  // hundredths of a percent
  std::int32_t PrefHeight = 0;      // twips
};

// The cell definitions of a row; the last is the cell being defined.
using TDVRTFCellPropsList = TDVRTFGrowingList<TDVRTFCellProperties>;

// The row being defined.
struct TDVRTFRowProperties {
  bool WidthInPercent = false;
  bool HeaderRow = false;
  bool LastRow = false;
  std::int32_t CellGap = 0;
  std::int32_t LeftPos = 0;
  std::int32_t Height = 0;
  std::int32_t Width = 0;  // positive twips, negative fiftieths of a percent, 0 automatic
  TDVRTFParaBorder Border;
  std::uint8_t BorderSide = 0;
  TDVRTFCellPropsList Cells = TDVRTFCellPropsList(true);  // one cell being defined at first
  bool ShadingPending = true;
  bool CellPlaceholder = true;
  bool HasBestSizes = false;
  std::array<std::int32_t, 4> Padding{};  // 0 left, 1 top, 2 right, 3 bottom
  std::array<std::int32_t, 4> Spacing{};
  std::array<bool, 4> PaddingInTwips{};
  std::array<bool, 4> SpacingInTwips{};

  // \trowd: every field back, border sides reset, one new cell.
  void Reset();
  // The cell being defined (the last one); made when the list is empty.
  TDVRTFCellProperties& LastCell();
};

// Background and pattern colour mixed by weight s (hundredths of a percent), each channel
// (background * (10000 - s) + pattern * s) div 10000 kept to 8 bits, system colours resolved.
TColor MixShadingColors(TColor background, TColor pattern, std::int32_t s);

// The state of one group.
struct TDVRTFReaderState {
  std::int32_t DefLanguage = 0;
  TDVRTFCharProperties CharProps;
  TDVRTFParaProperties ParaProps;
  TDVRTFSectionProperties SectProps;
  TDVRTFDocProperties DocProps;
  TDVRTFShared<TDVRTFRowProperties> RowProps;
  bool InNote = false;
  std::uint8_t BorderTarget = rtf_bt_Para;
  TDVRTFDestState Destination = dst_Text;
  TDVRTFInputMode InputMode = rtf_im_Text;
  TDVRTFSharedString FieldInstruction;
  // Fields below up to HeaderFooter live only in the current state, except SkipFieldResult.
  std::string BookmarkName;
  bool FieldPictureDone = false;
  bool SkipFieldResult = false;
  std::unique_ptr<TGraphic> FieldGraphic;
  std::int32_t DefFontNum = 0;
  std::int32_t DefFontNo = -1;
  TDVRTFHeaderFooterType HeaderFooter = rtf_hft_None;

  // Full reset (start of a parse).
  void Reset();
};

// The section and document records and the default language, saved as one block.
struct TDVRTFSavedLayout {
  std::int32_t DefLanguage = 0;
  TDVRTFSectionProperties SectProps;
  TDVRTFDocProperties DocProps;
};

struct TDVRTFSavedState;

// Blocks of saved records that were let go, offered to the next record that saves the same
// values: a run of groups such as {\b word} {\i word} saves one state over and over. A block is
// kept only while it shares no part that grows, since a kept share would make the next write to
// that part copy it.
struct TDVRTFSpareBlocks {
  std::shared_ptr<const TDVRTFCharProperties> CharProps;
  std::shared_ptr<const TDVRTFParaProperties> ParaProps;
  std::shared_ptr<const TDVRTFSavedLayout> Layout;

  // Takes the blocks of a record being let go, those that may be kept.
  void Keep(TDVRTFSavedState& record);
  void Clear();
};

// What a group saves of the state when it opens. The property records are kept in blocks that
// records share whenever they hold the same values, so a saved group costs a few dozen bytes
// unless it changed a whole block; every comparison is constant time (the parts that grow
// compare by identity).
struct TDVRTFSavedState {
  std::shared_ptr<const TDVRTFCharProperties> CharProps;
  std::shared_ptr<const TDVRTFParaProperties> ParaProps;
  std::shared_ptr<const TDVRTFSavedLayout> Layout;
  TDVRTFShared<TDVRTFRowProperties> RowProps;
  TDVRTFSharedString FieldInstruction;
  bool InNote = false;
  std::uint8_t BorderTarget = rtf_bt_Para;
  TDVRTFDestState Destination = dst_Text;
  TDVRTFInputMode InputMode = rtf_im_Text;
  bool SkipFieldResult = false;
  TDVRTFHeaderFooterType HeaderFooter = rtf_hft_None;

  // Saves current, sharing the blocks that equal those of previous (may be null) or the spare
  // ones.
  void SaveFrom(const TDVRTFReaderState& current, const TDVRTFSavedState* previous, const TDVRTFSpareBlocks& spare);
  // True when this record holds exactly what SaveFrom(current) would save.
  bool Holds(const TDVRTFReaderState& current) const;
  // Gives the saved fields back to current; the record stays as it is.
  void RestoreInto(TDVRTFReaderState& current) const;
  // The same for the character formatting alone.
  void RestoreCharInto(TDVRTFReaderState& current) const { current.CharProps = *CharProps; }
  // True when it shares a part that grows (tabs, borders, markers, the row, the field
  // instruction, a font name).
  bool SharesGrowingParts() const;
  // Lets go of everything it shares (a record no longer in use), its blocks into spare.
  void Release(TDVRTFSpareBlocks& spare);
};

}  // namespace pennaro
