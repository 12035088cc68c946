// Writing the movie containers the engine plays: our 44-byte-header container ("MJPG"
// frame chunks or "THOR" Theora data, each after an optional sound track) and
// Motion-JPEG AVI in the fixed layout the header reader expects. Used by the packing
// tool and by tests that build fixtures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class MovieContainer { Mjpg, Thor, Avi };

struct MovieWriteSpec {
  MovieContainer container = MovieContainer::Mjpg;
  int32_t width = 0, height = 0;
  uint32_t duration = 0;        // ms of one pass (our container)
  uint32_t rate = 0;            // frames per second (AVI)
  uint32_t frameCount = 0;      // THOR: the Theora stream's frames; else taken from frames
  std::string sound;            // sound track (our container only)
  std::vector<std::string> frames;  // JPEG or PNG bytes each; an empty one repeats the last
  std::string theora;           // Ogg Theora stream (THOR)
  bool longChunks = false;      // 12-byte chunk heads (tag, 4 spare bytes, size)
};

std::string writeMovieFile(const MovieWriteSpec& spec);
