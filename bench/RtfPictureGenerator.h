#pragma once
// Generated RTF for the picture benchmark: a few paragraphs of text around large embedded JPEG
// pictures written as hex data in lines of 128 digits, as word processors write them. The same
// size always gives the same bytes.
#include <cstddef>
#include <string>

namespace pennaro::bench {

// About `bytes` bytes of RTF of which nearly all is the hex data of `pictures` JPEG pictures.
std::string MakePictureHeavyRtf(std::size_t bytes, int pictures = 3);

}  // namespace pennaro::bench
