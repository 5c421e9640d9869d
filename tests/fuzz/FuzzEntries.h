#pragma once
// One entry per fuzz target, shared by the libFuzzer programs and by the ordinary test that
// replays the saved regression inputs. Each runs the input along the engine's real path with the
// import run's settings and returns what that path reported, so a replay can check it.
#include <cstddef>
#include <cstdint>

namespace pennaro::fuzz {

// The first byte picks the writer's options (bit 0 UTF-8, bit 1 body fragment, bit 2 a picture
// URL); the rest is the article file. Returns bit 0 set when the article loaded, bit 1 when the
// writer wrote it.
int FuzzRtfArticle(const std::uint8_t* data, std::size_t size);
int FuzzTextArticle(const std::uint8_t* data, std::size_t size);
int FuzzDocxArticle(const std::uint8_t* data, std::size_t size);

// The RTF reader alone with every trace handler connected; 0 when the reader's result was 0,
// else 1.
int FuzzRtfReader(const std::uint8_t* data, std::size_t size);

// The picture decoders on raw bytes; each returns 1 when a picture came out, else 0.
int FuzzDIB(const std::uint8_t* data, std::size_t size);
int FuzzDDB(const std::uint8_t* data, std::size_t size);
int FuzzMetafile(const std::uint8_t* data, std::size_t size);
int FuzzMetafileDrawing(const std::uint8_t* data, std::size_t size);
int FuzzJPEGHeader(const std::uint8_t* data, std::size_t size);
int FuzzPNG(const std::uint8_t* data, std::size_t size);

}  // namespace pennaro::fuzz
