// Movie fixtures: frames encoded in memory and containers built with the movie writer.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/jpeg.h"
#include "images/png.h"
#include "sound/movie/movie_writer.h"

// A width x height frame of one colour (0xRRGGBB) as PNG or JPEG bytes.
inline std::string solidFrame(uint32_t colour, int width = 8, int height = 8, bool jpeg = false) {
  Image* image = createImage(width, height, 24);
  for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = 0xFF000000u | colour;
  unsigned char* bytes = nullptr;
  size_t size = 0;
  const bool ok = jpeg ? encodeJpegImage(image, 24, 95, 0, &bytes, &size) : encodePngImage(image, 24, 1, 0, &bytes, &size);
  freeImage(&image);
  std::string out = ok ? std::string(reinterpret_cast<char*>(bytes), size) : std::string();
  std::free(bytes);
  return out;
}

// The frame number a numbered frame's colour stands for (JPEG's error included).
inline int frameNumberOf(uint32_t pixel) { return static_cast<int>((pixel & 0xFF) + 10) / 20 - 1; }
inline uint32_t numberedColour(int i) { return static_cast<uint32_t>((i + 1) * 20); }  // up to 12 frames

// frames PNG frames of numbered colours (blue channel 20, 40, ...) over duration ms.
inline std::string numberedMovie(int frames, uint32_t duration, MovieContainer container = MovieContainer::Mjpg) {
  MovieWriteSpec spec;
  spec.container = container;
  spec.width = spec.height = 8;
  spec.duration = duration;
  spec.rate = frames * 1000 / duration;
  for (int i = 0; i < frames; ++i) spec.frames.push_back(solidFrame(numberedColour(i)));
  return writeMovieFile(spec);
}

// An Ogg Theora stream (its identification header on the first page, as libtheora writes
// it) made to claim a frame and picture of width x height (multiples of 16): the header's
// size fields are rewritten and the page's checksum made again.
inline std::string withTheoraFrameSize(std::string ogv, int width, int height) {
  constexpr size_t kPacket = 28;  // a one-segment first page: 27 header bytes and one lacing value
  if (ogv.size() < kPacket + 42 || ogv[26] != 1 || ogv.compare(kPacket, 7, "\x80theora") != 0) return {};
  auto put = [&ogv](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) ogv[at + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
  };
  put(kPacket + 10, static_cast<uint32_t>(width / 16), 2);  // frame size in macroblocks
  put(kPacket + 12, static_cast<uint32_t>(height / 16), 2);
  put(kPacket + 14, static_cast<uint32_t>(width), 3);  // picture size, at offset 0, 0
  put(kPacket + 17, static_cast<uint32_t>(height), 3);
  put(kPacket + 20, 0, 2);
  const size_t pageSize = kPacket + static_cast<uint8_t>(ogv[27]);
  put(22, 0, 4);
  uint32_t crc = 0;  // Ogg's: polynomial 0x04C11DB7, not reflected, stored little-endian
  for (size_t i = 0; i < pageSize; ++i) {
    crc ^= static_cast<uint32_t>(static_cast<uint8_t>(ogv[i])) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) ogv[22 + i] = static_cast<char>(crc >> (8 * i));
  return ogv;
}
