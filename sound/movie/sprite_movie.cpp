// The movie map, the header reader, the first frames, the per-frame movie step and the
// stopping of a movie.
#include "sound/movie/sprite_movie.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "graphics/device.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "graphics/sprites/sprites.h"
#include "graphics/texture_writes.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "runtime/convert.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/files.h"
#include "script/script.h"
#include "sound/movie/movie_frames.h"
#include "sound/movie/movie_memory.h"
#include "sound/movie/movie_messages.h"
#include "sound/movie/theora_binding.h"

SpriteMovieMap& g_spriteMovies = *new SpriteMovieMap;
const MovieThreadProc g_movieThreadProcs[7] = {bufferThread0, bufferThread1, bufferThread2, nullptr,
                                               theoraThread,  nullptr,       theoraThread};
MovieFrameSink g_movieFrameSink = writeFrameToSprite;

namespace {

// Entries whose worker did not stop, kept until it has ended (state -1): it uses them.
// Never destroyed: a worker still running at exit keeps its entry to the last.
std::vector<SpriteMovie*>& s_abandoned = *new std::vector<SpriteMovie*>;

void forgetEndedWorkers() {
  std::erase_if(s_abandoned, [](SpriteMovie* m) {
    if (m->state.load() != -1) return false;
    delete m;  // its thread was detached
    return true;
  });
}

void keepAbandoned(SpriteMovie* m) {
  forgetEndedWorkers();
  s_abandoned.push_back(m);
}

// Hands everything the worker may still use over to it; false when it has just passed
// its end and will not take them (it is then joined as usual).
bool abandonWorker(SpriteMovie& m) {
  int32_t owner = kReleaseByMain;
  if (!m.release.compare_exchange_strong(owner, kReleaseByWorker)) return false;
  {
    // The sprite object goes with the movie: no frame may be on its way into it.
    std::lock_guard<std::mutex> hold(m.targetLock);
    m.target.store(nullptr);
  }
  m.thread.detach();
  m.abandoned = true;
  return true;
}

constexpr int32_t kNoDeviceSideLimit = 16384;

// A repeated frame holds the image of the slot before it, so a run of neighbouring slots
// shares one image. A run is cleared and freed only as a whole, at its last slot, so every
// image is freed once whatever frees it first.
bool endsFrameRun(const SpriteMovie& m, uint32_t i) {
  return i + 1 >= m.frameSlots || m.frames[i + 1].load() != m.frames[i].load();
}

void freeFrameRun(SpriteMovie& m, uint32_t last) {
  Image* image = m.frames[last].load();
  if (!image) return;
  for (uint32_t i = last + 1; i-- > 0 && m.frames[i].load() == image;) m.frames[i].store(nullptr);
  freeImage(&image);
}

void freeFrames(SpriteMovie& m) {
  for (uint32_t i = 0; i < m.frameSlots; ++i)
    if (endsFrameRun(m, i)) freeFrameRun(m, i);
  m.frames.reset();
  m.frameSlots = 0;
}

bool s_startsHeld = false;

void reportHeader(int n, const char* text, uint32_t tag) { errorc(std::to_string(n) + text + itos16(tag), 1); }

}  // namespace

SpriteMovie* findSpriteMovie(int n) {
  auto it = g_spriteMovies.find(n);
  return it == g_spriteMovies.end() ? nullptr : it->second.get();
}

SpriteMovie& spriteMovieEntry(int n) {
  std::unique_ptr<SpriteMovie>& entry = g_spriteMovies[n];
  if (entry && entry->abandoned) {
    // Only what the main thread alone writes is read from the abandoned entry.
    auto fresh = std::make_unique<SpriteMovie>();
    fresh->kind = entry->kind;
    fresh->spriteNumber = entry->spriteNumber;
    fresh->framesPerSecond = entry->framesPerSecond;
    fresh->repeatCount.store(entry->repeatCount.load());
    keepAbandoned(entry.release());
    entry = std::move(fresh);
  }
  if (!entry) entry = std::make_unique<SpriteMovie>();
  return *entry;
}

void writeFrameToSprite(SpriteMovie& movie, const uint32_t* pixels, int width, int height) {
  std::lock_guard<std::mutex> hold(movie.targetLock);
  Sprite* object = movie.target.load();
  if (!object || !pixels) return;
  const int w = object->cellWidth, h = object->cellHeight;
  if (w <= 0 || h <= 0) return;
  // The copy frames are written into: one that cannot be made stops the movie (on a worker,
  // runMovieWorker reports it) instead of failing the write of every frame.
  if (!gpuReadyCpuCopy(object->textures[0])) throw std::bad_alloc();
  if (w == width && h == height) {
    writeSpriteTextures(&object, pixels, 0, w, h);
    return;
  }
  // A frame of another size is cut or padded to the sprite's cell.
  std::vector<uint32_t> cell(static_cast<size_t>(w) * h, 0);
  const int cw = std::min(w, width), ch = std::min(h, height);
  for (int y = 0; y < ch; ++y)
    std::memcpy(&cell[static_cast<size_t>(y) * w], pixels + static_cast<size_t>(y) * width, cw * sizeof(uint32_t));
  writeSpriteTextures(&object, cell.data(), 0, w, h);
}

int readMovieHeader(int n, const char* name, int* width, int* height, int* resolutionKind) {
  SpriteMovie& m = spriteMovieEntry(n);
  int kind = 0;
  const std::string path = resolveImagePath(name, &kind);
  std::vector<uint8_t> head;
  uint64_t fileSize = 0;
  if (m.kind & 2) {
    uint32_t size = 0;
    uint64_t key = 0;
    FILE* f = openFile(path.c_str(), size, key);
    if (!f) {
      errorc(path + kMovieSoundCannotOpen, 1);
      return 0;
    }
    fileSize = size;
    head.resize(std::min<uint32_t>(size, kMovieHeadBytes));
    const size_t got = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    head.resize(got);
  } else {
    char* buffer = nullptr;
    uint32_t size = 0, capacity = 0;
    if (!loadFile(path.c_str(), buffer, size, capacity)) {
      freeAligned(buffer);
      return 0;
    }
    freeAligned(m.fileData);
    m.fileData = buffer;
    m.fileSize = size;
    fileSize = size;
    head.assign(reinterpret_cast<uint8_t*>(buffer), reinterpret_cast<uint8_t*>(buffer) + std::min(size, kMovieHeadBytes));
  }
  const int32_t maxSide = g_maxTextureSize > 0 ? g_maxTextureSize : kNoDeviceSideLimit;
  MovieHeaderInfo info;
  switch (parseMovieHeader(head.data(), head.size(), fileSize, m.framesPerSecond, maxSide, info)) {
    case kMovieHeaderOk:
      break;
    case kMovieHeaderAviTag:
      reportHeader(n, kMovieAviUnsupported, readLe32(head.data() + 196));
      return 0;
    default:
      reportHeader(n, kMovieFormatBad, head.size() >= 4 ? readLe32(head.data()) : 0);
      return 0;
  }
  if (info.theora) m.kind |= 4;
  m.dataSize = info.dataSize;
  m.dataStart = info.dataStart;
  m.audioLength = info.audioLength;
  m.frameCount = info.frameCount;
  m.duration = info.duration;
  m.framesPerSecond = info.framesPerSecond;
  m.width = info.width;
  m.height = info.height;
  freeFrames(m);
  m.onDemand = false;
  m.frameSlots = m.kind == 0 ? m.frameCount : 1;
  m.frames = std::make_unique<std::atomic<Image*>[]>(m.frameSlots);
  for (uint32_t i = 0; i < m.frameSlots; ++i) m.frames[i].store(nullptr);
  if (!takeMovieMemory(n, path, m)) return 0;
  if (width) *width = info.width;
  if (height) *height = info.height;
  if (resolutionKind) *resolutionKind = kind;
  return 1;
}

int showFirstMovieFrame(int n) {
  SpriteMovie* m = findSpriteMovie(n);
  if (!m || !m->fileData) return 0;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(m->fileData);
  const size_t size = m->fileSize;
  const size_t at = static_cast<size_t>(m->dataStart) + static_cast<size_t>(m->audioLength);
  if (at >= size) return 0;
  int form = chooseChunkForm(data + at, size - at);
  if (form == 0) reportChunkFormError(n);
  MovieChunk c;
  if (!readMovieChunk(data, size, at, form, c)) {
    reportChunkError(n, size - at >= 4 ? readLe32(data + at) : 0, at);
    return 0;
  }
  if (!knownChunkTag(c.tag)) reportChunkError(n, c.tag, c.offset);
  if (c.size == 0) return 0;
  Image* image = decodeMovieFrame(data + c.dataOffset, c.size);
  applyMovieEffects(n, &image);
  if (!image) return 0;
  showMovieImage(*m, *image);
  freeImage(&image);
  return 1;
}

int showFirstFileFrame(int n) {
  SpriteMovie* m = findSpriteMovie(n);
  if (!m || !validSpriteNumber(n)) return 0;
  std::string path;
  makeFullPath(path, g_spriteSlots[n].sourceName, g_gameFolder);
  FILE* f = openRegularFile(path.c_str());
  if (!f) return 0;
  Image* image = nullptr;
  if (std::fseek(f, static_cast<long>(m->dataStart) + m->audioLength, SEEK_SET) == 0)
    image = readFirstFileFrame(f, n, true);
  std::fclose(f);
  if (!image) return 0;
  showMovieImage(*m, *image);
  freeImage(&image);
  return 1;
}

Image* loadFirstMovieFrame(const char* name, int* resolutionKind) {
  const std::string path = resolveImagePath(name, resolutionKind);
  uint32_t size = 0;
  uint64_t key = 0;
  FILE* f = openFile(path.c_str(), size, key);
  if (!f) return nullptr;
  const long start = std::ftell(f);
  uint8_t head[kMovieHeaderBytes] = {};
  const size_t got = std::fread(head, 1, sizeof head, f);
  const uint32_t tag = got >= 4 ? readLe32(head) : 0;
  long skip = 0;
  if (tag == kTagThor) {
    std::fclose(f);
    return nullptr;
  } else if (tag == kTagMjpg && got == sizeof head) {
    const uint32_t audio = readLe32(head + 40);
    if (audio > size) {
      std::fclose(f);
      return nullptr;
    }
    skip = kMovieHeaderBytes + static_cast<long>(audio);
  } else if (tag == kTagRiff) {
    skip = kAviFramesStart;
  } else {
    errorc("HEADER FORMAT ERROR " + path + " " + itos16(tag), 1);
  }
  Image* image = nullptr;
  if (std::fseek(f, start + skip, SEEK_SET) == 0) image = readFirstFileFrame(f, 0, false);
  std::fclose(f);
  return image;
}

void stopMovie(SpriteMovie& m) {
  if (m.abandoned) return;  // all it had is its worker's
  if (m.thread.joinable()) {
    int32_t s = m.state.load();
    while (s > 0 && !m.state.compare_exchange_weak(s, 0)) {
    }
    // Real time: under a test clock this thread's sleeps would pass at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (m.state.load() != -1 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (m.state.load() != -1 && abandonWorker(m)) {
      reportError(kMovieThreadNotEnded);
      return;
    }
    m.thread.join();
  }
  releaseMovieData(m);
}

void releaseMovieData(SpriteMovie& m) {
  freeFrames(m);
  freeAligned(m.fileData);
  m.fileData = nullptr;
  closeTheoraStream(m.stream);  // the worker closes its own; this one never had a worker
  giveBackMovieMemory(m);
}

bool waitForAbandonedMovies(uint32_t ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    forgetEndedWorkers();
    if (s_abandoned.empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return s_abandoned.empty();
}

void removeSpriteMovie(int n) {
  auto it = g_spriteMovies.find(n);
  if (it == g_spriteMovies.end()) return;
  std::unique_ptr<SpriteMovie> entry = std::move(it->second);
  g_spriteMovies.erase(it);
  stopMovie(*entry);
  if (entry->abandoned) keepAbandoned(entry.release());
}

void removeAllSpriteMovies() {
  // Every worker is asked at once, so that their waits run side by side.
  for (const auto& e : g_spriteMovies) {
    SpriteMovie& m = *e.second;
    int32_t s = m.state.load();
    while (!m.abandoned && m.thread.joinable() && s > 0 && !m.state.compare_exchange_weak(s, 0)) {
    }
  }
  // No list of numbers: this runs on the way out after an allocation failed too.
  while (!g_spriteMovies.empty()) removeSpriteMovie(g_spriteMovies.begin()->first);
}

bool endSpriteMovies() {
  removeAllSpriteMovies();
  return waitForAbandonedMovies(1000);
}

void startMovieThread(SpriteMovie& m) {
  if (m.kind < 0 || m.kind > 6 || !g_movieThreadProcs[m.kind]) return;
  if ((m.kind & 4) && !m.stream.decoder) return;  // no Theora worker without a decoder
  if (s_startsHeld) {
    m.startHeld = true;
    return;
  }
  chooseFramesAhead(m);
  m.state.store(1);
  m.release.store(kReleaseByMain);  // a worker before this one may have marked its end
  try {
    m.thread = std::thread(runMovieWorker, g_movieThreadProcs[m.onDemand ? 1 : m.kind], &m);
  } catch (const std::system_error&) {
    m.state.store(-1);
  }
}

void holdMovieStarts(bool hold) {
  s_startsHeld = hold;
  if (hold) return;
  std::vector<int32_t> held;
  for (const auto& e : g_spriteMovies)
    if (e.second->startHeld) held.push_back(e.first);
  std::sort(held.begin(), held.end());
  for (int32_t n : held) {
    SpriteMovie* m = findSpriteMovie(n);
    m->startHeld = false;
    startMovieThread(*m);
  }
}

void advanceSpriteMovies(uint32_t now) {
  std::vector<int32_t> unloaded;
  for (auto& entry : g_spriteMovies) {
    const int n = entry.first;
    SpriteMovie& m = *entry.second;
    if (!validSpriteNumber(n) || m.abandoned) continue;
    SpriteSlot& slot = g_spriteSlots[n];
    Sprite* object = g_sprites[n][slot.frontIndex];
    if (!object && (slot.pending & kPendingAttached)) object = g_sprites[n][slot.frontIndex ^ 1];
    if (!object || slot.sourceName[0] == 0) {
      errorc(std::to_string(n) + kMovieNotLoaded, 1);
      slot.pending |= kPendingDelete;
      unloaded.push_back(n);  // reported once: the movie goes with its sprite
      continue;
    }
    if (now - m.startTime.load() >= m.duration) {
      if (m.repeatCount.load() == 1) {
        slot.pending |= kPendingDelete;
        stopMovie(m);
        continue;
      }
      if (m.repeatCount.load() != 0) m.repeatCount.fetch_sub(1);
      m.currentFrame.store(0);
      m.startTime.store(timeGetTime());
      continue;
    }
    if (m.kind != 0 || m.onDemand || !m.frames) continue;
    const uint32_t current = m.currentFrame.load();
    if (current >= m.frameSlots || dueFrame(m, now) < current) continue;
    Image* image = m.frames[current].load();
    if (!image && m.state.load() != -1) continue;  // still being decoded
    if (image) {
      const uint32_t skipBit = (object->flags & kSpriteWindowLayer) ? 2 : 1;
      if (!(g_effectSkip & skipBit)) showMovieImage(m, *image);
      // On the last pass a shown frame is not needed again once the decoder is done (it
      // reads the frame before a repeat); a shared image goes with the last frame holding it.
      if (m.repeatCount.load() == 1 && m.state.load() == -1 && endsFrameRun(m, current)) freeFrameRun(m, current);
    }
    if (current + 1 < m.frameCount) m.currentFrame.store(current + 1);
  }
  for (int32_t n : unloaded) removeSpriteMovie(n);
}

bool movieHidesSprite(int n) {
  if (!(g_effectSkip & 1)) return false;
  const SpriteMovie* m = findSpriteMovie(n);
  return m && m->state.load() < 2;
}

size_t spriteMovieCount() { return g_spriteMovies.size(); }
