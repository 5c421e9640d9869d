// Embedded pictures and objects: their keywords, the decoding of their hexadecimal and binary
// data, turning picture data into a graphic by kind, sizing, and delivery through OnNewPicture
// and OnNewObject.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/DIB.h"
#include "platform/Metafiles.h"
#include "platform/PictureFormat.h"
#include "readers/rtf/DVRTFGraphicHooks.h"
#include "readers/rtf/DVRTFReader.h"

namespace pennaro {
namespace {

constexpr std::size_t kPictureStageSize = 65536;
constexpr std::uint8_t kLineEnd = 16;
constexpr std::uint8_t kStop = 17;

// Hex digit values; line ends are passed over, anything else ends a run of picture data.
constexpr std::array<std::uint8_t, 256> MakeHexTable() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kStop;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
  t['\n'] = kLineEnd;
  t['\r'] = kLineEnd;
  return t;
}
constexpr std::array<std::uint8_t, 256> kHex = MakeHexTable();

template <class T>
T& As(TGraphic& g) {
  return static_cast<T&>(g);
}

// The 14-byte file header a device-independent bitmap is loaded with: "BM", the total size, two
// reserved words and a data offset of 0 (the decoder finds the bits after the colour table).
void WriteBitmapFileHeader(std::string& data) {
  if (data.size() < 14) data.resize(14, '\0');
  const auto size = static_cast<std::uint32_t>(data.size());
  data[0] = 'B';
  data[1] = 'M';
  for (int i = 0; i < 4; ++i) data[2 + std::size_t(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  std::memset(data.data() + 6, 0, 8);
}

}  // namespace

TDVRTFReadResult TDVRTFReader::PictureProperty(TDVRTFPropAction a, std::int32_t n) {
  if (!picture_) return rtf_rr_Ok;
  TDVRTFPicture& p = *picture_;
  switch (a) {
    case rtf_pa_PicWidth: p.PicW = n; break;
    case rtf_pa_PicHeight: p.PicH = n; break;
    case rtf_pa_PicScaleX: p.ScaleX = n; break;
    case rtf_pa_PicScaleY: p.ScaleY = n; break;
    case rtf_pa_PicGoalWidth: p.GoalW = n; break;
    case rtf_pa_PicGoalHeight: p.GoalH = n; break;
    case rtf_pa_PicWidthBytes: p.BmWidthBytes = n; break;
    case rtf_pa_PicBitsPixel: p.BmBitsPixel = n; break;
    case rtf_pa_PicPlanes: p.BmPlanes = n; break;
    case rtf_pa_PicKind:
      p.PicKind = static_cast<std::uint8_t>(n);
      if (n == rtf_pk_DIB) pictureWritePos_ = 14;  // room for the file header
      break;
    case rtf_pa_PicWMetafile:
      p.PicKind = rtf_pk_WMF;
      p.MapMode = (n >= 2 && n <= 8) ? n : 1;
      break;
    case rtf_pa_PicHasBitmap: p.HasBitmap = n != 0; break;
    default: return rtf_rr_BadKeywordEntry;
  }
  return rtf_rr_Ok;
}

void TDVRTFReader::WritePictureData(const std::uint8_t* bytes, std::size_t n) {
  std::string& data = picture_->Data;
  if (pictureWritePos_ == data.size()) {
    data.append(reinterpret_cast<const char*>(bytes), n);
  } else {
    if (data.size() < pictureWritePos_ + n) data.resize(pictureWritePos_ + n, '\0');
    std::memcpy(data.data() + pictureWritePos_, bytes, n);
  }
  pictureWritePos_ += n;
}

TDVRTFReadResult TDVRTFReader::PictureData(std::uint8_t c) {
  if (!picture_) return rtf_rr_Ok;  // no handler: dropped
  if (state_.InputMode != rtf_im_Binary) return PictureHexRun(c);
  // Binary data: this byte and as many of the run's next bytes as the window holds, in one
  // write. The character path counts this byte; the others are counted here.
  WritePictureData(&c, 1);
  if (!pushedBack_ && binLeft_ > 1 && next_ < windowLen_) {
    const std::size_t k = std::min(static_cast<std::size_t>(binLeft_ - 1), windowLen_ - next_);
    WritePictureData(window_.get() + next_, k);
    next_ += k;
    last_ = window_[next_ - 1];
    binLeft_ -= static_cast<std::int32_t>(k);
  }
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::PictureHexRun(std::uint8_t first) {
  // A character that is neither a hex digit nor a line end, met first, is consumed (dropped):
  // \, { and } never come here, so anything else would stop every later run before it starts.
  if (kHex[first] == kStop) return rtf_rr_Ok;
  if (!pictureStage_) pictureStage_ = std::make_unique<std::uint8_t[]>(kPictureStageSize);
  std::uint8_t* const stage = pictureStage_.get();
  std::size_t staged = 0;
  // Pairing starts afresh with every run; a lone digit before an interruption is lost.
  bool haveHigh = false;
  std::uint8_t high = 0;
  auto digit = [&](std::uint8_t v) {
    if (!haveHigh) {
      high = v;
      haveHigh = true;
      return;
    }
    stage[staged++] = static_cast<std::uint8_t>(high << 4 | v);
    haveHigh = false;
    if (staged == kPictureStageSize) {
      WritePictureData(stage, staged);
      staged = 0;
    }
  };
  if (kHex[first] != kLineEnd) digit(kHex[first]);

  if (pushedBack_) {
    // A byte handed back by the tokenizer comes before the rest of the window.
    pushedBack_ = false;
    const std::uint8_t v = kHex[last_];
    if (v == kStop) {
      pushedBack_ = true;
      WritePictureData(stage, staged);
      return rtf_rr_Ok;
    }
    if (v != kLineEnd) digit(v);
  }
  while (!AtEnd()) {
    const std::uint8_t* const w = window_.get();
    std::size_t i = next_;
    const std::size_t end = windowLen_;
    // Whole pairs of digits while the staging buffer has room for them.
    while (i < end) {
      const std::uint8_t v = kHex[w[i]];
      if (v < 16 && haveHigh) {
        stage[staged++] = static_cast<std::uint8_t>(high << 4 | v);
        haveHigh = false;
        ++i;
        if (staged == kPictureStageSize) {
          WritePictureData(stage, staged);
          staged = 0;
        }
        continue;
      }
      if (v < 16) {
        if (i + 1 < end) {
          const std::uint8_t v2 = kHex[w[i + 1]];
          if (v2 < 16) {
            stage[staged++] = static_cast<std::uint8_t>(v << 4 | v2);
            i += 2;
            if (staged == kPictureStageSize) {
              WritePictureData(stage, staged);
              staged = 0;
            }
            continue;
          }
        }
        high = v;
        haveHigh = true;
        ++i;
        continue;
      }
      if (v == kLineEnd) {
        ++i;
        continue;
      }
      // Any other byte ends the run; it is read again by the main loop.
      next_ = i;
      if (i > 0) last_ = w[i - 1];
      WritePictureData(stage, staged);
      return rtf_rr_Ok;
    }
    next_ = end;
    last_ = w[end - 1];
  }
  // The input ended inside picture data: the parse ends unclosed and the staged bytes are dropped.
  return rtf_rr_Ok;
}

namespace {

// The format a picture kind's keyword names, for data whose signature shows none.
TPictureFormat FormatOfKind(std::uint8_t kind) {
  switch (kind) {
    case rtf_pk_EMF: return TPictureFormat::EMF;
    case rtf_pk_PNG: return TPictureFormat::PNG;
    case rtf_pk_JPEG: return TPictureFormat::JPEG;
    case rtf_pk_WMF: return TPictureFormat::WMF;
    case rtf_pk_DIB: return TPictureFormat::PackedDIB;
    default: return TPictureFormat::Unknown;  // PICT, OS/2 metafile, device-dependent bitmap
  }
}

}  // namespace

std::unique_ptr<TGraphic> TDVRTFReader::DecodePicture(TDVRTFPicture& p, TPictureFormat format, std::string_view data) {
  switch (format) {
    case TPictureFormat::PNG:
    case TPictureFormat::GIF:
    case TPictureFormat::JPEG:
    case TPictureFormat::BitmapFile:
      // Data that does not decode, or a picture above the pixel cap, has no graphic.
      return DecodeRasterPicture(format, data);
    case TPictureFormat::PackedDIB: {
      if (p.PicKind != rtf_pk_DIB) return DecodePackedDIB(data);
      // The room left before the bits takes the file header the decoder reads.
      WriteBitmapFileHeader(p.Data);
      return DecodeBitmapFile(p.Data);
    }
    case TPictureFormat::EMF: {
      std::unique_ptr<TGraphic> graphic = MakeEmptyGraphic(TGraphicKind::Metafile);
      LoadMetafile(As<TMetafile>(*graphic), std::string(data), PixelsPerInch);
      return graphic;
    }
    case TPictureFormat::WMF: {
      std::unique_ptr<TGraphic> graphic = MakeEmptyGraphic(TGraphicKind::Metafile);
      // Extents in hundredths of a millimetre.
      if (p.PicW > 0 && p.PicH > 0) {
        p.PixelW = RTFRoundDiv(std::int64_t{p.PicW} * PixelsPerInch, 2540);
        p.PixelH = RTFRoundDiv(std::int64_t{p.PicH} * PixelsPerInch, 2540);
      }
      LoadWindowsMetafile(As<TMetafile>(*graphic), std::string(data), p.PixelW, p.PixelH);
      if (ExtractMetafileBitmaps) {
        if (std::unique_ptr<TBitmap> bitmap = ExtractWindowsMetafileBitmap(data)) return bitmap;
      }
      return graphic;
    }
    case TPictureFormat::Unknown: break;
  }
  if (p.PicKind == rtf_pk_DDB) return DecodeDDB(p.PicW, p.PicH, p.BmPlanes, p.BmBitsPixel, data);
  return nullptr;  // Macintosh PICT, OS/2 metafile: no graphic
}

std::unique_ptr<TGraphic> TDVRTFReader::LoadPictureGraphic(TDVRTFPicture& p) {
  // A \dibitmap's data starts after the room kept for its file header.
  const std::size_t skip = p.PicKind == rtf_pk_DIB ? std::min<std::size_t>(14, p.Data.size()) : 0;
  const std::string_view data = std::string_view(p.Data).substr(skip);
  std::unique_ptr<TGraphic> graphic;
  if (data.empty()) {
    // No data: an empty graphic of the keyword's kind.
    switch (p.PicKind) {
      case rtf_pk_EMF: graphic = MakeEmptyGraphic(TGraphicKind::Metafile); break;
      case rtf_pk_PNG: graphic = MakeEmptyGraphic(TGraphicKind::PNGImage); break;
      case rtf_pk_JPEG: graphic = MakeEmptyGraphic(TGraphicKind::JPEGImage); break;
      case rtf_pk_WMF:
        graphic = MakeEmptyGraphic(TGraphicKind::Metafile);
        As<TMetafile>(*graphic).SetBytes({}, false);
        break;
      case rtf_pk_DIB:
        WriteBitmapFileHeader(p.Data);
        graphic = MakeEmptyGraphic(TGraphicKind::Bitmap);
        break;
      case rtf_pk_DDB: graphic = MakeEmptyGraphic(TGraphicKind::Bitmap); break;
      default: break;
    }
  } else {
    // The data's own signature decides, the keyword only when it shows none or its data does
    // not decode. Data that decodes as neither is no picture: the article goes on.
    const TPictureFormat bySignature = PictureFormatOfBytes(data);
    const TPictureFormat byKeyword = FormatOfKind(p.PicKind);
    auto decode = [&](TPictureFormat format) -> std::unique_ptr<TGraphic> {
      try {
        return DecodePicture(p, format, data);
      } catch (const EInvalidGraphic&) {
        return nullptr;
      }
    };
    graphic = decode(bySignature != TPictureFormat::Unknown ? bySignature : byKeyword);
    if (!graphic && bySignature != TPictureFormat::Unknown && byKeyword != bySignature) graphic = decode(byKeyword);
  }
  if (p.GoalW != 0 && p.GoalH != 0) {
    p.PixelW = RTFRoundDiv(std::int64_t{p.GoalW} * PixelsPerInch, 1440);
    p.PixelH = RTFRoundDiv(std::int64_t{p.GoalH} * PixelsPerInch, 1440);
  }
  return graphic;
}

TDVRTFReadResult TDVRTFReader::EndPicture() {
  TDVRTFReadResult r = FlushWithTableOpening();
  if (r == rtf_rr_Ok && !state_.FieldPictureDone) {
    if (!picture_) {
      if (OnNewPicture) r = rtf_rr_BadPicture;
    } else {
      TDVRTFPicture& p = *picture_;
      std::unique_ptr<TGraphic> graphic;
      try {
        graphic = LoadPictureGraphic(p);
      } catch (...) {
        graphic.reset();
        r = rtf_rr_BadPicture;
      }
      if (graphic) PostProcessGraphic(*graphic);
      bool inserted = false;
      if (r == rtf_rr_Ok && OnNewPicture) {
        PrepareParagraph();
        try {
          OnNewPicture(*this, &p, graphic, position_, std::string(), inserted);
        } catch (...) {
          r = rtf_rr_HandlerFailed;
        }
        graphic.reset();  // a graphic the handler left is not kept
        if (r == rtf_rr_Ok) {
          if (p.FromShpPict) shppictInserted_ = inserted;
          if (inserted) position_ = rtf_pos_SamePara;
        }
      }
      // A linked picture of the field kept for this moment: offered when the embedded one was not taken.
      if (r == rtf_rr_Ok && !inserted && OnNewPicture && state_.FieldGraphic) DeliverKeptFieldGraphic(nullptr);
    }
  }
  picture_.reset();
  pictureWritePos_ = 0;
  state_.FieldGraphic.reset();
  return r;
}

void TDVRTFReader::DeliverKeptFieldGraphic(const std::string* instruction) {
  PrepareParagraph();
  PostProcessGraphic(*state_.FieldGraphic);
  TDVRTFSharedString saved;
  if (instruction) {
    saved = state_.FieldInstruction;
    state_.FieldInstruction = *instruction;
  }
  bool inserted = false;
  try {
    OnNewPicture(*this, nullptr, state_.FieldGraphic, position_, std::string(), inserted);
  } catch (...) {
    inserted = false;  // ignored: the field delivers no picture
  }
  if (instruction) state_.FieldInstruction.swap(saved);
  if (inserted) state_.FieldGraphic.reset();
  position_ = rtf_pos_SamePara;
}

TDVRTFReadResult TDVRTFReader::ObjectProperty(TDVRTFPropAction a, std::int32_t n) {
  if (!object_) return rtf_rr_Ok;
  switch (a) {
    case rtf_pa_ObjKind: object_->ObjKind = static_cast<std::uint8_t>(n); break;
    case rtf_pa_ObjWidth: object_->ObjW = n; break;
    case rtf_pa_ObjHeight: object_->ObjH = n; break;
    default: return rtf_rr_BadKeywordEntry;
  }
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::ObjectData(std::uint8_t c) {
  if (state_.InputMode == rtf_im_Binary) {
    if (object_) object_->Data.push_back(static_cast<char>(c));
    return rtf_rr_Ok;
  }
  const std::uint8_t v = kHex[c];
  if (v >= 16) return rtf_rr_BadPicture;  // a space or any other non-hex character
  if (!pictureHexHigh_) {
    pictureNibble_ = v;
    pictureHexHigh_ = true;
  } else {
    if (object_) object_->Data.push_back(static_cast<char>(pictureNibble_ << 4 | v));
    pictureHexHigh_ = false;
  }
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::EndObjectData() {
  const TDVRTFReadResult r = FlushWithTableOpening();
  if (r != rtf_rr_Ok) return r;
  if (OnNewObject && object_) {
    PrepareParagraph();
    try {
      OnNewObject(*this, *object_, position_, objectInserted_);
    } catch (...) {
      return rtf_rr_HandlerFailed;
    }
    position_ = rtf_pos_SamePara;
  }
  return rtf_rr_Ok;
}

}  // namespace pennaro
