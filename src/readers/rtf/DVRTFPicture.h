#pragma once
// Records of an embedded picture (\pict) and an embedded object (\object) while they are read.
#include <cstdint>
#include <string>

namespace pennaro {

// Values of TDVRTFPicture::PicKind.
enum TDVRTFPictureKind : std::uint8_t {
  rtf_pk_EMF = 0,
  rtf_pk_PNG = 1,
  rtf_pk_JPEG = 2,
  rtf_pk_PICT = 3,
  rtf_pk_OS2Metafile = 4,
  rtf_pk_WMF = 5,
  rtf_pk_DIB = 6,
  rtf_pk_DDB = 7,
};

struct TDVRTFPicture {
  std::uint8_t PicKind = 0;  // 0 EMF, 1 PNG, 2 JPEG, 3 PICT, 4 OS/2 metafile, 5 WMF, 6 DIB, 7 DDB
  std::int32_t MapMode = 0;
  std::int32_t PicW = 0;
  std::int32_t PicH = 0;
  std::int32_t GoalW = 0;  // twips
  std::int32_t GoalH = 0;
  std::int32_t ScaleX = 100;  // percent
  std::int32_t ScaleY = 100;
  std::int32_t BmWidthBytes = 0;
  std::int32_t BmBitsPixel = 1;
  std::int32_t BmPlanes = 1;
  bool HasBitmap = false;
  bool FromShpPict = false;
  std::string Data;  // decoded picture bytes
  std::int32_t PixelW = 0;
  std::int32_t PixelH = 0;
};

struct TDVRTFObject {
  std::uint8_t ObjKind = 0;  // 0 objemb .. 7 objocx
  std::string Data;
  std::int32_t ObjW = 0;
  std::int32_t ObjH = 0;
};

}  // namespace pennaro
