// A movie's memory against the texture budget.
#include "sound/movie/movie_memory.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/sprites/sprites.h"
#include "platform/gpu.h"
#include "runtime/log.h"
#include "script/script.h"

namespace {

constexpr uint64_t kPixelBytes = 4;
constexpr uint64_t kMiB = uint64_t(1) << 20;
// The first pages of a Theora stream that are read for its identification header.
constexpr size_t kTheoraHeadBytes = 65536;

uint64_t roundUp32(int32_t v) { return (uint64_t(std::max(v, 0)) + 31) & ~uint64_t(31); }

// The coded frame of a kind 6 movie, whose file is not held: its first pages read again.
uint64_t theoraCodedPixelsOfFile(const std::string& path, const SpriteMovie& m) {
  uint32_t size = 0;
  uint64_t key = 0;
  FILE* f = openFile(path.c_str(), size, key);
  if (!f) return 0;
  std::vector<uint8_t> head(std::min<size_t>(kTheoraHeadBytes, size_t(std::max(m.dataSize, 0))));
  const long start = std::ftell(f) + long(m.dataStart) + m.audioLength;
  size_t got = 0;
  if (start >= 0 && std::fseek(f, start, SEEK_SET) == 0) got = std::fread(head.data(), 1, head.size(), f);
  std::fclose(f);
  return theoraCodedPixels(head.data(), got);
}

std::string mebibytes(uint64_t bytes) { return std::to_string((bytes + kMiB - 1) / kMiB); }

// One report per movie refused (held back while a load gathers its refusals).
void reportPastBudget(int n, const std::string& name, uint64_t bytes) {
  if (!budgetReportsHeld())
    errorc(std::to_string(n) + " " + name + ": the movie needs " + mebibytes(bytes) +
               " MiB, more than the texture budget holds",
           1);
}

// The texture the movie's sprite is made with next (createSpriteTexture, a managed texture
// counted with its CPU copy): checked with the movie's memory, so that a movie that does
// not fit is refused in one report rather than by its texture.
uint64_t movieTextureBytes(const SpriteMovie& m) {
  int w = 0, h = 0;
  spriteTextureSize(std::max(m.width, 1), std::max(m.height, 1), g_texturePow2InEffect != 0, &w, &h);
  return gpuTextureMemoryBytes(uint32_t(w), uint32_t(h), 1, g_textureFormat, 0, true);
}

}  // namespace

uint64_t movieMemoryBytes(const SpriteMovie& m, uint64_t codedPixels) {
  const uint64_t framePixels = uint64_t(std::max(m.width, 0)) * uint64_t(std::max(m.height, 0));
  uint64_t bytes = m.fileData ? m.fileSize : 0;
  if (m.kind & 4) {
    bytes += roundUp32(m.width) * roundUp32(m.height) * kPixelBytes;
    bytes += std::max(codedPixels, framePixels) * kTheoraDecoderBytesPerPixel;
    return bytes + uint64_t(std::max(m.dataSize, 0));
  }
  bytes += 2 * framePixels * kPixelBytes;
  if (m.kind & 2) bytes += kFileFrameBufferBytes;
  return bytes + uint64_t(m.frameSlots) * sizeof(void*);
}

uint64_t framesAheadBytes(const SpriteMovie& m, uint32_t* pictures) {
  const size_t first = size_t(std::max(m.dataStart, 0)) + size_t(std::max(m.audioLength, 0));
  return aheadPicturePixels(reinterpret_cast<const uint8_t*>(m.fileData), m.fileData ? m.fileSize : 0, first,
                            std::min(m.frameCount, m.frameSlots), pictures) *
         kPixelBytes;
}

bool takeMovieMemory(int n, const std::string& path, SpriteMovie& m) {
  giveBackMovieMemory(m);
  uint64_t coded = 0;
  if (m.kind & 4) {
    if (m.fileData) {
      const size_t start = size_t(m.dataStart) + size_t(m.audioLength);
      if (start < m.fileSize) coded = theoraCodedPixels(reinterpret_cast<const uint8_t*>(m.fileData) + start,
                                                        std::min<size_t>(m.fileSize - start, size_t(m.dataSize)));
    } else {
      coded = theoraCodedPixelsOfFile(path, m);
    }
    // A stream whose header is not where streams begin is decoded by the plug-in at up to
    // the largest frame it takes.
    if (coded == 0) coded = uint64_t(kMaxMovieFramePixels);
  }
  const uint64_t bytes = movieMemoryBytes(m, coded), texture = movieTextureBytes(m);
  if (gpuTakeTextureBudget(bytes + texture)) {
    gpuGiveBackTextureBudget(texture);  // the texture takes its own when it is made
    m.budgetBytes.fetch_add(bytes);
    m.decoderPixels = std::max(coded, uint64_t(std::max(m.width, 0)) * uint64_t(std::max(m.height, 0)));
    return true;
  }
  reportPastBudget(n, path, bytes + texture);
  return false;
}

bool fitTheoraDecoder(SpriteMovie& m, uint64_t codedPixels, const std::string& name) {
  const uint64_t pixels = std::max(codedPixels, uint64_t(std::max(m.width, 0)) * uint64_t(std::max(m.height, 0)));
  if (pixels <= m.decoderPixels) {
    // Counted at more than the decoder holds (a stream whose header was not found first).
    const uint64_t less = (m.decoderPixels - pixels) * kTheoraDecoderBytesPerPixel;
    gpuGiveBackTextureBudget(less);
    m.budgetBytes.fetch_sub(less);
    m.decoderPixels = pixels;
    return true;
  }
  const uint64_t more = (pixels - m.decoderPixels) * kTheoraDecoderBytesPerPixel;
  if (!gpuTakeTextureBudget(more)) {
    reportPastBudget(m.spriteNumber, name, m.budgetBytes.load() + more);
    return false;
  }
  m.budgetBytes.fetch_add(more);
  m.decoderPixels = pixels;
  return true;
}

void chooseFramesAhead(SpriteMovie& m) {
  if (m.kind != 0 || m.onDemand || !m.fileData) return;
  uint32_t pictures = 0;
  const uint64_t bytes = framesAheadBytes(m, &pictures);
  if (gpuTakeTextureBudget(bytes, false)) {
    m.budgetBytes.fetch_add(bytes);
    return;
  }
  m.onDemand = true;
  reportError(std::to_string(m.spriteNumber) + ": " + std::to_string(pictures) + " frames decoded ahead would take " +
              mebibytes(bytes) + " MiB, past the texture budget: each is decoded when due");
}

void giveBackMovieMemory(SpriteMovie& m) { gpuGiveBackTextureBudget(m.budgetBytes.exchange(0)); }

FrameRoom::~FrameRoom() { gpuGiveBackTextureBudget(taken); }

bool takeFrameRoom(const SpriteMovie& m, const uint8_t* data, uint32_t size, FrameRoom& room) {
  const uint64_t pixels = movieFramePixels(data, size);
  const uint64_t header = uint64_t(std::max(m.width, 0)) * uint64_t(std::max(m.height, 0));
  if (pixels <= header) return true;
  // The picture and its copy (the image effects or the cut to the sprite's cell), as the
  // movie's own room counts two frames.
  const uint64_t bytes = 2 * (pixels - header) * kPixelBytes;
  if (!gpuTakeTextureBudget(bytes, false)) return false;
  room.taken = bytes;
  return true;
}
