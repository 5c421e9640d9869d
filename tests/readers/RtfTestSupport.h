#pragma once
// Small helpers for the reader tests of pictures, fields and lists: picture fixtures as hex, a
// parse of an in-memory input, and a picture handler that records what it is given.
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "readers/rtf/DVRTFReader.h"

namespace pennaro::test {

inline std::string PictureBytes(const std::string& name) {
  std::ifstream in(std::string(PENNARO_TEST_DATA_DIR) + "/pictures/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Hex(const std::string& bytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    s.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
    s.push_back(kDigits[static_cast<unsigned char>(c) & 15]);
  }
  return s;
}

inline std::string PictureHex(const std::string& name) { return Hex(PictureBytes(name)); }

inline TDVRTFReadResult Parse(TDVRTFReader& reader, const std::string& rtf) {
  std::istringstream in(rtf);
  return reader.ParseStream(in);
}

// What one OnNewPicture call was given.
struct SeenPicture {
  bool described = false;  // an RTFPicture came with it
  TDVRTFPicture picture;   // a copy, when described
  std::unique_ptr<TGraphic> graphic;
  TDVRTFPosition position = rtf_pos_SamePara;
  std::string fileName;
  std::string fieldInstruction;  // RTFState().FieldInstruction during the call
};

// Assigns OnNewPicture: records every call and takes the graphic; inserted as decide says
// (always when decide is empty).
inline void RecordPictures(TDVRTFReader& reader, std::vector<SeenPicture>& seen,
                           std::function<bool(const SeenPicture&)> decide = {}) {
  reader.OnNewPicture = [&seen, decide](TDVRTFReader& r, const TDVRTFPicture* pic, std::unique_ptr<TGraphic>& g,
                                        TDVRTFPosition pos, const std::string& file, bool& inserted) {
    SeenPicture s;
    s.described = pic != nullptr;
    if (pic) s.picture = *pic;
    s.graphic = std::move(g);
    s.position = pos;
    s.fileName = file;
    s.fieldInstruction = r.RTFState().FieldInstruction;
    inserted = decide ? decide(s) : true;
    seen.push_back(std::move(s));
  };
}

}  // namespace pennaro::test
