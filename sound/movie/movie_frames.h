// What the movie code shares between the main thread's playback and the workers:
// frame decoding, the waits on the movie clock and the chunk reports.
#pragma once
#include <cstdint>
#include <cstdio>

#include "sound/movie/movie_container.h"
#include "sound/movie/sprite_movie.h"

// JPEG or PNG by the first two bytes; null for anything else or a failed decode.
Image* decodeMovieFrame(const uint8_t* data, uint32_t size);
// The sprite slot's eight image effects.
void applyMovieEffects(int n, Image** image);
// Hands a decoded image to the frame sink.
void showMovieImage(SpriteMovie& movie, const Image& image);

// Waits in 1 ms sleeps until startTime (or a stop request).
void waitForStart(SpriteMovie& movie);
// Waits until the due frame reaches currentFrame (read at each check), or a stop request.
void waitForCurrentFrame(SpriteMovie& movie);
// Waits until one pass has gone by (or a stop request).
void waitForPassEnd(SpriteMovie& movie);
// currentFrame up by one, at most to frameCount.
void stepCurrentFrame(SpriteMovie& movie);

// n + " CHUNK READ ERROR " + the tag in hexadecimal + " " + the offset.
void reportChunkError(int n, uint32_t tag, uint64_t offset);
// n + " CHUNK READ ERROR JPEG" (neither chunk form).
void reportChunkFormError(int n);

// Chunk reading from a file positioned at a chunk: the head (form 4 or 8), with the
// tag's offset; false at the end of the file. The data follows at the file position.
bool readFileChunkHead(FILE* file, int form, MovieChunk& out);
// After an odd-sized chunk's data: skips a RIFF pad byte when the next tag sits after it.
void skipFileChunkPad(FILE* file, const MovieChunk& chunk);
// The first frame chunk of a file positioned at the first chunk, decoded; null when
// the chunk is not a frame, too large or does not decode. report: the failures' texts.
Image* readFirstFileFrame(FILE* file, int n, bool reportErrors);
