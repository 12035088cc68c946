// "ImageF" lines: writing the movie entries and restarting a movie from one.
#include "sound/movie/movie_save.h"

#include <cstdio>

#include "graphics/sprites/sprites.h"
#include "platform/clock.h"
#include "sound/movie/sprite_movie.h"
#include "sound/movie/theora_binding.h"

// Each entry gives one line, ImageF<n>=repeats,kind,frames,duration,sound length,fps, in the map's
// order. A line longer than the buffer is cut short by snprintf.
void appendMovieSaveLines(std::string& out) {
  char line[160];
  for (const auto& entry : g_spriteMovies) {
    const SpriteMovie& m = *entry.second;
    std::snprintf(line, sizeof line, "ImageF%d=%d,%d,%lu,%lu,%lu,%d\n", entry.first, m.repeatCount.load(), m.kind,
                  static_cast<unsigned long>(m.frameCount), static_cast<unsigned long>(m.duration),
                  static_cast<unsigned long>(static_cast<uint32_t>(m.audioLength)), m.framesPerSecond);
    out += line;
  }
}

bool restoreMovieEntry(int n, const SpriteSlot& slot, const int32_t* values, int count, int* width, int* height,
                       int* resolutionKind) {
  // values[0] is the repeat count, values[1] the kind and values[5] the optional rate. A
  // five-value line leaves the rate 0, so an AVI takes its own rate.
  if (!validSpriteNumber(n) || !values || count < 5) return false;
  // A movie still running on the sprite is stopped before its entry is reused.
  if (SpriteMovie* old = findSpriteMovie(n)) stopMovie(*old);
  SpriteMovie& m = spriteMovieEntry(n);
  m.fileData = nullptr;
  m.target.store(nullptr);
  m.spriteNumber = n;
  m.kind = values[1];
  m.framesPerSecond = count > 5 ? values[5] : 0;
  // The file's header gives the layout (data start and size); the line the repeats left.
  if (!readMovieHeader(n, slot.sourceName, width, height, resolutionKind)) {
    // A header that no longer reads drops the entry, so no half-restored movie stays.
    removeSpriteMovie(n);
    return false;
  }
  m.repeatCount.store(values[0]);
  m.currentFrame.store(0);
  // Playback restarts from the first frame with the saved repeat count.
  m.state.store(1);
  return true;
}

bool restoreMovieSprite(int n, Sprite** q, SpriteSlot& slot, const int32_t* values, int count) {
  int width = 0, height = 0, resolution = 0;
  if (!q || !restoreMovieEntry(n, slot, values, count, &width, &height, &resolution)) return false;
  SpriteMovie& m = *findSpriteMovie(n);
  // The texture is sized from the file's header, and failing to create it removes the entry.
  if (!createSpriteTexture(q, width, height, 2)) {
    removeSpriteMovie(n);
    return false;
  }
  (*q)->resolutionKind = resolution;
  m.target.store(*q);
  if (m.kind & 4) openTheoraMovie(m, *q, slot);
  // The clock starts only after the texture and any Theora stream are ready, so their setup time
  // does not count against the frames due.
  m.startTime.store(timeGetTime());
  startMovieThread(m);
  return true;
}
