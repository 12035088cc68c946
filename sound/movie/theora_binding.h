// The Theora plug-in ("TheoraLib.dll", served as TheoraLib.so): its five entry points,
// the stream it reads a movie through and the callbacks the engine hands it.
#pragma once
#include <cstdint>

#include "sound/movie/sprite_movie.h"

struct Sprite;
struct SpriteSlot;

// The decoded picture handed to the YUV callback (4:2:0, rows top first when the
// vertical reversal is on): six ints and three pointers.
struct TheoraPicture {
  int32_t yWidth, yHeight, yStride;
  int32_t uvWidth, uvHeight, uvStride;
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
};

using TheoraReadFn = int32_t (*)(void* stream, void* destination, int32_t position, int32_t count);
using TheoraSizeFn = int32_t (*)(void* stream);
using TheoraRowFn = void* (*)(void* image, int32_t y);
using TheoraNoopFn = void (*)(void* image, int32_t a, int32_t b, int32_t c);
using TheoraYuvFn = int32_t (*)(void* image, void* ignored, const TheoraPicture* picture);

struct uTheoraLib {
  void* module;
  void* (*create)();
  void (*free)(void* decoder);
  int32_t (*loadMovie)(void* decoder, void* stream, TheoraReadFn read, TheoraSizeFn size, void* image,
                       TheoraRowFn row, TheoraNoopFn noop, TheoraYuvFn yuv);
  int32_t (*decodeFrame)(void* decoder, int32_t frame);
  int32_t (*setVReverse)(void* decoder, int32_t on);
  // Optional ("theoralib_m_setstopcheck", our plug-in's): a check asked between the packets
  // of one decode, so that a stopping movie does not wait for a late frame's packets.
  int32_t (*setStopCheck)(void* decoder, int32_t (*stopped)(void* context), void* context);
  // Optional ("theoralib_m_framesize", our plug-in's): the coded frame of a loaded stream.
  int32_t (*frameSize)(void* decoder, int32_t* width, int32_t* height);

  // 1 when the library is loaded (now or before), 0 when it did not load.
  int loadDll(const char* path);
  // The plug-in's load of the stream (vertical reversal turned on); 0 after a report.
  int load(TheoraStream& stream);
};
extern uTheoraLib g_theoraLib;
// Forgets the library at the end of the run (its module stays mapped until exit).
void freeTheoraLib();

// Callbacks given to the plug-in.
int32_t theoraReadCallback(void* stream, void* destination, int32_t position, int32_t count);
int32_t getSecondField(void* record);  // the stream's data size
void* theoraRowCallback(void* image, int32_t y);
void theoraNoopCallback(void* image, int32_t a, int32_t b, int32_t c);
int32_t theoraYuvCallback(void* image, void* ignored, const TheoraPicture* picture);

// Opens the Theora data of n's movie file for the worker: file, decoder, frame image of
// the object's cell size rounded up to 32. Failures are reported and leave no decoder, as
// does a decoder larger than the movie's memory counted and the texture budget holds.
void openTheoraMovie(SpriteMovie& movie, Sprite* object, SpriteSlot& slot);
// From the worker's start: the plug-in's decodes end early once the movie is asked to stop.
void watchMovieStop(SpriteMovie& movie);
// The plug-in decodes frame into the stream's frame image.
void decodeTheoraFrame(TheoraStream& stream, uint32_t frame);
// Releases the decoder, the frame image and the file, each when present.
void closeTheoraStream(TheoraStream& stream);

void cmd_theora_create(void* vm);
