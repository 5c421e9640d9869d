// Field instructions. The instruction text is collected and visible to handlers while the field
// result is read; interpreting it (linked pictures, SYMBOL, SEQ) is not built yet.
#include "readers/DVRTFReader.h"

namespace pennaro {

TDVRTFReadResult TDVRTFReader::InterpretFieldInstruction() { return rtf_rr_Ok; }

TDVRTFReadResult TDVRTFReader::DeliverFieldGraphic() { return rtf_rr_Ok; }

}  // namespace pennaro
