// How the sprite code reaches the movies that play inside sprites (sound/movie/), which
// sit above it: the movie code fills g_spriteMovieHooks at start-up. A null entry is
// skipped (no movie code: no movie plays).
#pragma once
#include <cstdint>

struct Image;
struct Sprite;
struct SpriteSlot;

struct SpriteMovieHooks {
  // The per-frame movie step, after the motions, with the update's time.
  void (*advance)(uint32_t now) = nullptr;
  // Stops the movie of n and forgets it (source change, deletion).
  void (*remove)(int n) = nullptr;
  // Stops and forgets every movie (release of all sprites).
  void (*removeAll)() = nullptr;
  // Whether n has a movie not yet running (EffectSkip keeps such sprites off the stage).
  bool (*hidesSprite)(int n) = nullptr;
  // Whether n has an entry in the movie map (sp_alv).
  bool (*has)(int n) = nullptr;
  // Restarts n's movie into q after a run without drawing; false: the sprite goes.
  bool (*rebuild)(int n, Sprite** q, SpriteSlot& slot) = nullptr;
  // The loop value of n's movie; false when n has no movie context (backlog snapshots).
  bool (*loopValue)(int n, int32_t* loop) = nullptr;
  // A new image of a movie file's first frame and its resolution kind, or null.
  Image* (*firstFrame)(const char* name, int* resolutionKind) = nullptr;
};
extern SpriteMovieHooks g_spriteMovieHooks;
