// Keywords of the list table, the list overrides and old-style numbering. The records and their
// destinations exist; the keywords that fill their fields are not read yet.
#include "readers/DVRTFReader.h"

namespace pennaro {

TDVRTFReadResult TDVRTFReader::NumberingProperty(TDVRTFPropAction /*action*/, std::int32_t /*value*/) {
  return rtf_rr_Ok;
}

TDVRTFReadResult TDVRTFReader::ListProperty(TDVRTFPropAction /*action*/, std::int32_t /*value*/) {
  return rtf_rr_Ok;
}

}  // namespace pennaro
