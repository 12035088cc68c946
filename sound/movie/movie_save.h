// The movie part of a save: one "ImageF" line per entry of g_spriteMovies, and the
// restart of a movie sprite from that line. The save writer and reader call these.
#pragma once
#include <cstdint>
#include <string>

struct Sprite;
struct SpriteSlot;

// "ImageF<n>=<repeat>,<kind>,<frames>,<duration>,<sound track length>,<fps>\n" for every
// movie, in map order.
void appendMovieSaveLines(std::string& out);
// Restarts n's movie (its file is the slot's sourceName) from the line's values (at least
// 5; fps 0 when the sixth is missing) into q, made as a texture object of the movie's
// frame size; false when the movie cannot start (the sprite then goes).
bool restoreMovieSprite(int n, Sprite** q, SpriteSlot& slot, const int32_t* values, int count);
// Its first half: n's entry from the line and the file's header, state 1, no worker yet;
// the frame size out. False (and no entry) when the file's header does not read.
bool restoreMovieEntry(int n, const SpriteSlot& slot, const int32_t* values, int count, int* width, int* height,
                       int* resolutionKind);
