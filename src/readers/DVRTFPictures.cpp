// Embedded pictures and objects. Their records are made by the destination keywords; decoding
// their data and delivering them through OnNewPicture / OnNewObject is not built yet, so their
// keywords and data are read and dropped.
#include "readers/DVRTFReader.h"

namespace pennaro {

TDVRTFReadResult TDVRTFReader::PictureProperty(TDVRTFPropAction /*action*/, std::int32_t /*value*/) {
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::ObjectProperty(TDVRTFPropAction /*action*/, std::int32_t /*value*/) {
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::PictureData(std::uint8_t /*c*/) { return rtf_rr_Ok; }

TDVRTFReadResult TDVRTFReader::ObjectData(std::uint8_t /*c*/) { return rtf_rr_Ok; }

TDVRTFReadResult TDVRTFReader::EndPicture() {
  const TDVRTFReadResult r = FlushWithTableOpening();
  picture_.reset();
  state_.FieldGraphic.reset();
  return r;
}

TDVRTFReadResult TDVRTFReader::EndObjectData() { return FlushWithTableOpening(); }

}  // namespace pennaro
