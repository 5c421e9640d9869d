#pragma once
// Metafiles built record by record for tests: Windows metafile records (sizes in 16-bit words),
// the placeable header, and enhanced metafile records under a header.
#include <string>
#include <vector>

#include "PictureData.h"

namespace pennaro::testing {

// --- Windows metafile records (sizes in 16-bit words) ---

inline std::string WmfRec(std::uint16_t function, std::string payload = {}) {
  if (payload.size() % 2) payload.push_back('\0');
  return Bytes().u32(3 + payload.size() / 2).u16(function).raw(payload).str();
}

inline std::string Wmf(const std::vector<std::string>& records, bool withEnd = true) {
  std::string body;
  for (const auto& r : records) body += r;
  if (withEnd) body += WmfRec(0x0000);
  return Bytes().u16(1).u16(9).u16(0x0300).u32((18 + body.size()) / 2).u16(0).u32(64).u16(0).raw(body).str();
}

inline std::string Placeable(std::int16_t right, std::int16_t bottom, std::uint16_t inch, const std::string& wmf) {
  return Bytes().u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(right).u16(bottom).u16(inch).u32(0).u16(0).raw(wmf).str();
}

// --- Enhanced metafile records ---

inline std::string EmfRec(std::uint32_t type, std::string payload = {}) {
  while (payload.size() % 4) payload.push_back('\0');
  return Bytes().u32(type).u32(8 + payload.size()).raw(payload).str();
}

inline std::string Emf(const std::vector<std::string>& records, std::int32_t frameW = 2540, std::int32_t frameH = 1270) {
  std::string body;
  for (const auto& r : records) body += r;
  body += EmfRec(14, Bytes().u32(0).u32(16).u32(20).str());
  Bytes h;
  h.u32(1).u32(88).zeros(16).i32(0).i32(0).i32(frameW).i32(frameH).u32(0x464D4520).u32(0x10000)
      .u32(88 + body.size()).u32(records.size() + 2).u16(1).u16(0).u32(0).u32(0).u32(0)
      .u32(1024).u32(768).u32(320).u32(240);
  return h.str() + body;
}

}  // namespace pennaro::testing
