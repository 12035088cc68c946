// How the sprite code reaches the movies that play inside sprites (sound/movie/), which
// sit above it: the movie code (sound/movie/, initSpriteMovies) fills
// g_spriteMovieHooks at start-up. The defaults do nothing and answer "no movie" (no movie
// code: no movie plays).
#pragma once
#include <cstdint>

struct Image;
struct Sprite;
struct SpriteSlot;

struct SpriteMovieHooks {
  // The per-frame movie step, after the motions, with the update's time.
  void (*advance)(uint32_t now);
  // Stops the movie of n and forgets it (source change, deletion).
  void (*remove)(int n);
  // Stops and forgets every movie (release of all sprites).
  void (*removeAll)();
  // Whether n has a movie not yet running (EffectSkip keeps such sprites off the stage).
  bool (*hidesSprite)(int n);
  // Whether n has an entry in the movie map (sp_alv).
  bool (*has)(int n);
  // Restarts n's movie into q after a run without drawing; false: the sprite goes.
  bool (*rebuild)(int n, Sprite** q, SpriteSlot& slot);
  // The loop value of n's movie; false when n has no movie context (backlog snapshots).
  bool (*loopValue)(int n, int32_t* loop);
  // A new image of a movie file's first frame and its resolution kind, or null.
  Image* (*firstFrame)(const char* name, int* resolutionKind);
};
extern SpriteMovieHooks g_spriteMovieHooks;
// The defaults, for tests that check which hooks are filled.
extern const SpriteMovieHooks kDefaultSpriteMovieHooks;
