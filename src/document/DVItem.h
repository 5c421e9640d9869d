#pragma once
// Item classes of the document's item list: text runs and the non-text items (pictures, tabs,
// breaks, labels, sequence fields, notes, ...), their flags and their checkpoints.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document/DVItemArena.h"
#include "document/EnumSet.h"
#include "platform/Colors.h"
#include "platform/Graphics.h"

namespace pennaro {

class TCustomDVData;
class TCustomDVItemInfo;
class TDVItemArena;

// Destroys an item: one made by a document (TCustomDVData::NewItem) goes back to that document's
// arena, any other is deleted. Converts from std::default_delete, so std::make_unique items fit.
struct TDVItemDeleter {
  TDVItemDeleter() = default;
  template <typename T>
  TDVItemDeleter(std::default_delete<T>) {}  // NOLINT: implicit on purpose
  void operator()(TCustomDVItemInfo* item) const;
};

template <typename T = TCustomDVItemInfo>
using TDVItemPtr = std::unique_ptr<T, TDVItemDeleter>;

// Item kind codes: a StyleNo of 0 or more is a text style; the negative codes select the class.
inline constexpr int dvikBreak = -1;
inline constexpr int dvikPicture = -3;
inline constexpr int dvikHotPicture = -10;
inline constexpr int dvikListMarker = -11;
inline constexpr int dvikTab = -12;
inline constexpr int dvikTable = -60;
inline constexpr int dvikLabel = -200;
inline constexpr int dvikSequence = -202;
inline constexpr int dvikFootnote = -203;
inline constexpr int dvikEndnote = -204;
inline constexpr int dvikNoteReference = -205;
// Text item that takes the DefStyleNo of its paragraph style (style 0 when that is negative).
inline constexpr int dvikDefaultTextStyle = INT_MAX;

enum class TDVItemOption : std::uint8_t { ContinuesPara, PageBreakBefore, LineBreakBefore, UnicodeText };
using TDVItemOptions = EnumSet<TDVItemOption>;

// A named position at an item. The document links its checkpoints into a chain in item order.
class TDVCPInfo {
 public:
  TDVCPInfo() = default;
  TDVCPInfo(std::string name, bool raiseEvent, int tag)
      : Name(std::move(name)), Tag(tag), RaiseEvent(raiseEvent) {}
  TDVCPInfo(const TDVCPInfo&) = delete;
  TDVCPInfo& operator=(const TDVCPInfo&) = delete;

  std::string Name;  // bookmarks carry their name here
  int Tag = 0;
  bool RaiseEvent = false;

  // Set by the document when the checkpoint is attached and linked.
  TCustomDVItemInfo* ItemInfo = nullptr;
  TDVCPInfo* Prev = nullptr;
  TDVCPInfo* Next = nullptr;

  int ItemNo() const;  // index of the item it belongs to, -1 when attached to none
};

// What few items carry: a tag, a hint, a checkpoint, a tab's leader. Kept out of line, so that
// an item without any of it pays one pointer: a long article is hundreds of thousands of items.
struct TDVItemExtras {
  int Tag = 0;
  // Shared: every item of one hyperlink field carries its screen tip, which may be long.
  std::shared_ptr<const std::string> Hint;
  // Named position at this item; before insertion, a descriptor for the document to adopt.
  std::unique_ptr<TDVCPInfo> Checkpoint;
  std::string Leader;  // of a tab item

  bool Empty() const { return Tag == 0 && !Hint && !Checkpoint && Leader.empty(); }
};

class TCustomDVItemInfo {
 public:
  virtual ~TCustomDVItemInfo() = default;
  TCustomDVItemInfo(const TCustomDVItemInfo&) = delete;
  TCustomDVItemInfo& operator=(const TCustomDVItemInfo&) = delete;

  int StyleNo;
  int ParaNo = -1;  // -1: decided by AppendItem

  int Tag() const { return extras_ ? extras_->Tag : 0; }
  void SetTag(int tag);
  const std::string& Hint() const { return extras_ && extras_->Hint ? *extras_->Hint : kEmptyString; }
  void SetHint(std::string_view hint);
  // The same text as other items hold, shared with them (null or empty: no hint).
  void SetHint(std::shared_ptr<const std::string> hint);
  // The hint to pass on to another item with SetHint: shared, not copied.
  const std::shared_ptr<const std::string>& SharedHint() const { return extras_ ? extras_->Hint : kNoHint; }
  TDVCPInfo* Checkpoint() const { return extras_ ? extras_->Checkpoint.get() : nullptr; }
  void SetCheckpoint(std::unique_ptr<TDVCPInfo> checkpoint);
  std::unique_ptr<TDVCPInfo> TakeCheckpoint() { return SetCheckpointTaking(nullptr); }

  TDVItemOptions ItemOptions() const { return TDVItemOptions::FromBits(options_.bits); }
  bool ContinuesPara() const { return options_.Contains(TDVItemOption::ContinuesPara); }
  bool PageBreakBefore() const { return options_.Contains(TDVItemOption::PageBreakBefore); }
  bool LineBreakBefore() const { return options_.Contains(TDVItemOption::LineBreakBefore); }
  bool UnicodeText() const { return options_.Contains(TDVItemOption::UnicodeText); }

  // The paragraph flags exclude each other: continuing a paragraph drops both breaks, a page
  // break drops the other two, a line break drops ContinuesPara and is refused on full-line items.
  void SetContinuesPara(bool on) {
    options_.Set(TDVItemOption::ContinuesPara, on);
    if (on) options_.Exclude(TDVItemOption::PageBreakBefore).Exclude(TDVItemOption::LineBreakBefore);
  }
  void SetPageBreakBefore(bool on) {
    options_.Set(TDVItemOption::PageBreakBefore, on);
    if (on) options_.Exclude(TDVItemOption::ContinuesPara).Exclude(TDVItemOption::LineBreakBefore);
  }
  void SetLineBreakBefore(bool on);
  void SetUnicodeText(bool on) { options_.Set(TDVItemOption::UnicodeText, on); }

  // Neither ContinuesPara nor LineBreakBefore.
  bool StartsParagraph() const { return !ContinuesPara() && !LineBreakBefore(); }

  int ItemNo() const { return itemNo_; }
  // The arena of the document that made this item, none for an item made with new.
  TDVItemArena* Arena() const {
    return arenaOffset_ == 0 ? nullptr
                             : TDVItemArena::OwnerOfBlock(reinterpret_cast<const std::byte*>(this) - arenaOffset_);
  }
  virtual bool IsText() const { return false; }
  // Horizontal lines and tables always occupy a paragraph of their own.
  virtual bool IsFullLine() const { return false; }
  // The text style whose font a non-text item uses (tabs, labels, numbers, notes); -1 for none.
  virtual int GetAssociatedTextStyleNo() const { return -1; }

  // Called by the document just before the item enters its list (list markers join their list's
  // numbering here), then with the index it got.
  virtual void PrepareForInsertion(TCustomDVData& /*owner*/) {}
  // Called instead when the item moves, already prepared, from one document into another
  // (TCustomDVData::MoveItems and TakeItemsFrom).
  virtual void MovedTo(TCustomDVData& /*owner*/) {}
  void SetItemNo(int index) { itemNo_ = index; }

  // The documents this item owns (a note's text, the cells of a table), in document order. The
  // document the item is inserted into becomes their parent.
  virtual int SubDocumentCount() const { return 0; }
  virtual TCustomDVData* SubDocument(int /*index*/) { return nullptr; }
  const TCustomDVData* SubDocument(int index) const {
    return const_cast<TCustomDVItemInfo*>(this)->SubDocument(index);
  }
  // Whether those documents number their list markers on their own (a note's text) rather than
  // in the list of the document this item stands in (table cells).
  virtual bool SubDocumentsKeepOwnMarkerLists() const { return false; }


 protected:
  explicit TCustomDVItemInfo(int styleNo) : StyleNo(styleNo) {}
  static const std::shared_ptr<const std::string> kNoHint;
  static const std::string kEmptyString;  // constant-initialized: read without a guard
  const TDVItemExtras* Extras() const { return extras_.get(); }
  TDVItemExtras& MutableExtras();
  // Frees the extras once nothing is left in them.
  void DropEmptyExtras();

 private:
  friend class TCustomDVData;  // places the item in its arena and keeps its text

  std::unique_ptr<TDVCPInfo> SetCheckpointTaking(std::unique_ptr<TDVCPInfo> checkpoint);

  int itemNo_ = -1;
  // Distance back to the start of the arena block the item lies in, whose first bytes name the
  // arena; 0 for an item made with new. Four bytes where a pointer would take eight.
  std::uint32_t arenaOffset_ = 0;
  // The item's text, kept by the document it stands in (see TCustomDVData::GetItemText): here
  // rather than beside the item's pointer in the document's list, so that list stays small. Its
  // length is stored just before its bytes; null for no text.
  const char* text_ = nullptr;
  std::unique_ptr<TDVItemExtras> extras_;
  // The options in one byte (a TDVItemOptions takes eight); last, so that the flags of derived
  // items share its padding.
  struct CompactOptions {
    std::uint8_t bits = 0;
    static constexpr std::uint8_t Bit(TDVItemOption o) {
      return static_cast<std::uint8_t>(1u << static_cast<unsigned>(o));
    }
    bool Contains(TDVItemOption o) const { return (bits & Bit(o)) != 0; }
    CompactOptions& Exclude(TDVItemOption o) {
      bits = static_cast<std::uint8_t>(bits & ~Bit(o));
      return *this;
    }
    CompactOptions& Set(TDVItemOption o, bool on) {
      if (on) bits = static_cast<std::uint8_t>(bits | Bit(o));
      else Exclude(o);
      return *this;
    }
  };
  CompactOptions options_;
};

class TDVTextItemInfo : public TCustomDVItemInfo {
 public:
  explicit TDVTextItemInfo(int styleNo = 0) : TCustomDVItemInfo(styleNo) {}
  bool IsText() const override { return true; }
};

class TDVNonTextItemInfo : public TCustomDVItemInfo {
 protected:
  using TCustomDVItemInfo::TCustomDVItemInfo;
};

class TDVFullLineItemInfo : public TDVNonTextItemInfo {
 public:
  bool IsFullLine() const override { return true; }

 protected:
  using TDVNonTextItemInfo::TDVNonTextItemInfo;
};

enum class TDVVAlign : std::uint8_t { dvvaBaseline, dvvaMiddle, dvvaAbsTop, dvvaAbsBottom, dvvaAbsMiddle };

// Items with a rectangle of their own, placed in the line.
class TDVRectItemInfo : public TDVNonTextItemInfo {
 public:
  TDVVAlign VAlign = TDVVAlign::dvvaBaseline;
  int VShift = 0;

  int Spacing() const { return spacing_; }
  void SetSpacing(int pixels) { spacing_ = pixels < 0 ? 0 : pixels; }

 protected:
  using TDVNonTextItemInfo::TDVNonTextItemInfo;

 private:
  int spacing_ = 0;
};

// Horizontal line.
class TDVBreakItemInfo : public TDVFullLineItemInfo {
 public:
  TDVBreakItemInfo() : TDVFullLineItemInfo(dvikBreak) {}
  std::uint8_t LineWidth = 1;
  TColor Color = clNone;  // clNone: the text colour
};

class TDVGraphicItemInfo : public TDVRectItemInfo {
 public:
  TDVGraphicItemInfo() : TDVRectItemInfo(dvikPicture) {}
  explicit TDVGraphicItemInfo(std::unique_ptr<TGraphic> picture)
      : TDVRectItemInfo(dvikPicture), Image(std::move(picture)) {}

  std::unique_ptr<TGraphic> Image;
  int ImageWidth = 0;  // display size in pixels, 0 = the picture's own
  int ImageHeight = 0;
  bool NoHTMLImageSize = false;
  bool Visible = true;
  std::string Alt;
  std::string ImageFileName;

  bool IsBitmap() const { return Image && Image->Kind() == TGraphicKind::Bitmap; }

 protected:
  TDVGraphicItemInfo(int kind, std::unique_ptr<TGraphic> picture)
      : TDVRectItemInfo(kind), Image(std::move(picture)) {}
};

// A picture inside a hyperlink.
class TDVHotGraphicItemInfo : public TDVGraphicItemInfo {
 public:
  TDVHotGraphicItemInfo() : TDVGraphicItemInfo(dvikHotPicture, nullptr) {}
  explicit TDVHotGraphicItemInfo(std::unique_ptr<TGraphic> picture)
      : TDVGraphicItemInfo(dvikHotPicture, std::move(picture)) {}
};

// A tab: takes the font of its text style and may be filled with a leader.
class TDVTabItemInfo : public TDVRectItemInfo {
 public:
  explicit TDVTabItemInfo(int textStyleNo = 0) : TDVRectItemInfo(dvikTab), TextStyleNo(textStyleNo) {}
  int GetAssociatedTextStyleNo() const override { return TextStyleNo; }
  int TextStyleNo;
  // The fill of the tab, empty for none; rare, so kept with the item's extras.
  const std::string& Leader() const { return Extras() ? Extras()->Leader : kEmptyString; }
  void SetLeader(std::string_view leader);
};

// A piece of text in a text style that is not a text item (labels, numbers).
class TDVLabelItemInfo : public TDVRectItemInfo {
 public:
  TDVLabelItemInfo() : TDVRectItemInfo(dvikLabel) {}
  int GetAssociatedTextStyleNo() const override { return TextStyleNo; }
  int TextStyleNo = 0;
  std::string Text;
  bool ProtectTextStyleNo = false;

 protected:
  explicit TDVLabelItemInfo(int kind) : TDVRectItemInfo(kind) {}
};

enum class TDVSeqType : std::uint8_t;  // numbering types, listed with the style sheet

// A numbered sequence field; Text holds the formatted number.
class TDVSeqItemInfo : public TDVLabelItemInfo {
 public:
  TDVSeqItemInfo() : TDVLabelItemInfo(dvikSequence) {}
  std::string SeqName;
  TDVSeqType NumberType{};  // dvseqDecimal
  bool Reset = false;
  int StartFrom = 1;

 protected:
  explicit TDVSeqItemInfo(int kind) : TDVLabelItemInfo(kind) {}
};

// Footnotes and endnotes: a numbered reference that owns the note's own text.
class TCustomDVNoteItemInfo : public TDVSeqItemInfo {
 public:
  ~TCustomDVNoteItemInfo() override;
  TCustomDVData& Document() { return *document_; }
  const TCustomDVData& Document() const { return *document_; }
  int SubDocumentCount() const override { return 1; }
  TCustomDVData* SubDocument(int index) override { return index == 0 ? document_.get() : nullptr; }
  // Trades texts with another note (a footnote turning into an endnote keeps what was read of
  // its text); each document becomes its parent's again when the note is inserted.
  void SwapDocument(TCustomDVNoteItemInfo& other) { document_.swap(other.document_); }
  bool SubDocumentsKeepOwnMarkerLists() const override { return true; }

 protected:
  // The note's text uses the style sheet of the document it stands in.
  TCustomDVNoteItemInfo(int kind, const TCustomDVData& owner);

 private:
  std::unique_ptr<TCustomDVData> document_;
};

class TDVFootnoteItemInfo : public TCustomDVNoteItemInfo {
 public:
  explicit TDVFootnoteItemInfo(const TCustomDVData& owner) : TCustomDVNoteItemInfo(dvikFootnote, owner) {}
};

class TDVEndnoteItemInfo : public TCustomDVNoteItemInfo {
 public:
  explicit TDVEndnoteItemInfo(const TCustomDVData& owner) : TCustomDVNoteItemInfo(dvikEndnote, owner) {}
};

// Stands inside a note's text for the note's number.
class TDVNoteReferenceItemInfo : public TDVLabelItemInfo {
 public:
  TDVNoteReferenceItemInfo() : TDVLabelItemInfo(dvikNoteReference) {}
};

}  // namespace pennaro
