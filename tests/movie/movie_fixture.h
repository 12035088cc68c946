// Movie fixtures: frames encoded in memory and containers built with the movie writer.
#pragma once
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
