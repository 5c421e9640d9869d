// The libFuzzer entry of one target; PENNARO_FUZZ_ENTRY names its function in FuzzEntries.h.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pennaro::fuzz::PENNARO_FUZZ_ENTRY(data, size);
  return 0;
}
