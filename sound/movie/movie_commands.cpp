// sp_ani, the rebuild of a movie sprite after a run without drawing, and the hooks the
// sprite code calls the movies through.
#include <cmath>
#include <cstring>
#include <string>

#include "graphics/commands/sprite_commands.h"
#include "graphics/motion/sprite_switch.h"
#include "graphics/sprites/sprite_commit.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "graphics/sprites/sprites.h"
#include "platform/clock.h"
#include "script/script.h"
#include "sound/movie/movie_container.h"
#include "sound/movie/movie_messages.h"
#include "sound/movie/sprite_movie.h"
#include "sound/movie/theora_binding.h"
#include "sound/sound_slot.h"

namespace {

void copySource(SpriteSlot& slot, const std::string& name) {
  std::memset(slot.sourceName, 0, sizeof slot.sourceName);
  std::strncpy(slot.sourceName, name.c_str(), sizeof slot.sourceName - 1);
  slot.faceOrKind[0] = static_cast<char>(kSourceMovie);
}

// The sound track in slot 0 at volume 100, played once. Without sound output the track is
// left out and the movie plays on. A track that does not load has been reported by the load,
// which says why (a track in a form that does not play, a file that went away).
bool startSoundTrack(const SpriteSlot& slot, const SpriteMovie& m) {
  CSoundSlot& track = g_soundSlots[0];
  if (m.audioLength == 0 || !track.device) return true;
  if (!track.load(slot.sourceName, kMovieHeaderBytes, m.audioLength)) return false;
  track.setVolume(100, 0);
  track.play(1, 0, 0);
  return true;
}

}  // namespace

void cmd_sp_ani(void* vm) {
  setCommandName("sp_ani");
  const int n = g_scriptHost.getArgInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  const std::string name = g_scriptHost.getArgString(vm, 2);
  const uint32_t flags = static_cast<uint32_t>(g_scriptHost.getArgInt(vm, 3));
  const int32_t repeat = g_scriptHost.getArgInt(vm, 4), kind = g_scriptHost.getArgInt(vm, 5);
  const int32_t fps = g_scriptHost.getArgInt(vm, 6), delay = g_scriptHost.getArgInt(vm, 7);
  if (!specFitsSlot(name.c_str())) return;
  SpriteSlot& slot = g_spriteSlots[n];
  if (slot.deleteAfterMotion != 0) {
    slot.pending = kPendingDelete;
    commitSprite(n, slot);
  }
  // A cross-fade left running would flip the pair at its end and release the movie's
  // textures: it ends first, on its new image.
  endRunningSwitch(n);
  Sprite** back = &backSprite(n);
  if (SpriteMovie* old = findSpriteMovie(n)) stopMovie(*old);
  SpriteMovie& m = spriteMovieEntry(n);
  m.fileData = nullptr;
  m.target.store(nullptr);
  m.spriteNumber = n;
  m.currentFrame.store(0);
  m.state.store(1);
  m.repeatCount.store(repeat);
  m.kind = kind;
  m.framesPerSecond = fps;
  if (g_jumpMode) {
    if (createBlankSprite(back, 1, 1, 0)) {
      m.target.store(*back);
      attachSprite(back, &frontSprite(n), slot, n, flags);
      copySource(slot, name);
    }
    return;
  }
  int width = 0, height = 0, resolution = 0;
  if (!readMovieHeader(n, name.c_str(), &width, &height, &resolution)) {
    removeSpriteMovie(n);  // nothing of it is left to step or to save
    slot.pending = kPendingDelete;
    return;
  }
  // The back object keeps the state the property commands of this frame gave it.
  if (!createSpriteTexture(back, width, height, 2)) {
    errorc(std::to_string(n) + kMovieNoTexture, 1);
    return;
  }
  (*back)->resolutionKind = resolution;
  m.target.store(*back);
  attachSprite(back, &frontSprite(n), slot, n, flags);
  copySource(slot, name);
  if (m.kind & 4) {
    openTheoraMovie(m, *back, slot);
  } else if (!((m.kind & 2) ? showFirstFileFrame(n) : showFirstMovieFrame(n))) {
    errorc(std::to_string(n) + kMovieFileUnreadable, 1);
    return;
  }
  if (!startSoundTrack(slot, m)) return;
  m.startTime.store(timeGetTime() + static_cast<uint32_t>(delay));
  startMovieThread(m);
}

namespace {

bool rebuildMovieSprite(int n, Sprite** q, SpriteSlot& slot) {
  SpriteMovie* m = findSpriteMovie(n);
  if (!m) return false;
  stopMovie(*m);
  m = &spriteMovieEntry(n);  // a fresh entry when the worker had to be abandoned
  int width = 0, height = 0, resolution = 0;
  // A movie started while drawing was off never had a worker (state 1): it starts now too.
  if (readMovieHeader(n, slot.sourceName, &width, &height, &resolution)) {
    if (createSpriteTexture(q, width, height, 2)) {
      (*q)->resolutionKind = resolution;
      m->target.store(*q);
      if (m->kind & 4) openTheoraMovie(*m, *q, slot);
      m->currentFrame.store(0);
      m->startTime.store(timeGetTime());
      startMovieThread(*m);
      return true;
    }
  }
  removeSpriteMovie(n);
  return false;
}

void removeMovieHook(int n) { removeSpriteMovie(n); }
bool hasMovie(int n) { return findSpriteMovie(n) != nullptr; }
bool movieLoopValue(int n, int32_t* loop) {
  const SpriteMovie* m = findSpriteMovie(n);
  if (m) *loop = m->repeatCount.load();
  return m != nullptr;
}

}  // namespace

void initSpriteMovies() {
  g_spriteMovieHooks.advance = advanceSpriteMovies;
  g_spriteMovieHooks.remove = removeMovieHook;
  g_spriteMovieHooks.removeAll = removeAllSpriteMovies;
  g_spriteMovieHooks.hidesSprite = movieHidesSprite;
  g_spriteMovieHooks.rebuild = rebuildMovieSprite;
  g_spriteMovieHooks.has = hasMovie;
  g_spriteMovieHooks.loopValue = movieLoopValue;
  g_spriteMovieHooks.firstFrame = loadFirstMovieFrame;
}
