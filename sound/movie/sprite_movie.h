// Movies inside sprites: one SpriteMovie per sprite number, a worker thread per playing
// movie that decodes frames and writes them into the sprite's texture CPU copies, and
// the per-frame step the main thread runs for every movie.
//
// state: 1 start requested, 2 running, 0 stop requested, -1 the worker has ended.
// Kinds: 0 every frame decoded ahead (shown by advanceSpriteMovies), 1 each due frame
// decoded from the file in memory, 2 due frames read from the loose file, 4 and 6 Theora
// (4 in memory, 6 not), 3 and 5 no worker.
#pragma once
#include <atomic>
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

struct Image;
struct Sprite;

// What the Theora worker reads through the plug-in's callbacks.
struct TheoraStream {
  FILE* file;
  int32_t dataSize;
  int32_t startOffset;   // file position of the first byte of Theora data
  int32_t lastPosition;  // last requested read position, relative to startOffset
  Image* frameImage;     // 32 bits, the cell size rounded up to multiples of 32
  void* decoder;
};

enum MovieRelease : int32_t {
  kReleaseByMain = 0,
  kReleaseByWorker = 1,  // set by the main thread when it abandons the worker
  kReleaseWorkerDone = 2,  // set by the worker at its end while the main thread still owned it all
};

struct SpriteMovie {
  std::unique_ptr<std::atomic<Image*>[]> frames;  // frameSlots entries; kind 0 one per frame
  uint32_t frameSlots = 0;
  std::thread thread;
  std::atomic<int32_t> repeatCount{0};
  int32_t kind = 0;
  std::atomic<int32_t> state{0};
  int32_t spriteNumber = 0;
  int32_t framesPerSecond = 0;
  std::atomic<uint32_t> currentFrame{0};
  uint32_t frameCount = 0;
  std::atomic<uint32_t> startTime{0};
  uint32_t duration = 0;
  char* fileData = nullptr;  // whole file (allocAligned block) or null
  uint32_t fileSize = 0;
  int32_t dataStart = 0;
  int32_t dataSize = 0;
  int32_t audioLength = 0;
  TheoraStream stream{};
  int32_t width = 0, height = 0;  // frame size from the header
  // The sprite object made for the movie's frames, set on the main thread before a worker
  // starts. The worker writes into it and never reads the sprite's slot, whose pair of
  // objects the main thread swaps at each commit. The object outlives the movie: the
  // sprite code removes a movie (its worker stopped) before it frees the sprite; a worker
  // that did not stop finds it null.
  std::atomic<Sprite*> target{nullptr};
  std::mutex targetLock;  // held while a frame goes into target
  // Who frees the frames, the file in memory and the Theora stream after the worker: the
  // main thread, or the worker itself once the main thread gave up waiting for it.
  std::atomic<int32_t> release{kReleaseByMain};
  bool abandoned = false;  // main thread only: the worker did not stop and owns all above
  // Memory taken from the texture budget (movie_memory.h), given back with the data above;
  // the coded frame a Theora decoder was counted at.
  std::atomic<uint64_t> budgetBytes{0};
  uint64_t decoderPixels = 0;
  // Kind 0 whose frames decoded ahead would pass the budget: each is decoded when due, as
  // kind 1 does (its worker and its per-frame step). Set before the worker starts.
  bool onDemand = false;
  bool startHeld = false;  // main thread only: a load starts the worker when all is made
};

// The entry of n, made when missing (a fresh one with the same settings when the old one
// was abandoned).
SpriteMovie& spriteMovieEntry(int n);
SpriteMovie* findSpriteMovie(int n);

// Entries are held by pointer: a worker keeps its entry while others come and go, and
// a worker that did not stop keeps its (then abandoned) entry for good. The map is never
// destroyed: a process that ends without its teardown leaves running workers their entries.
using SpriteMovieMap = boost::unordered_flat_map<int32_t, std::unique_ptr<SpriteMovie>>;
extern SpriteMovieMap& g_spriteMovies;

using MovieThreadProc = void (*)(SpriteMovie* movie);
extern const MovieThreadProc g_movieThreadProcs[7];

// Where a decoded frame goes: by default into movie.target (its texture CPU copies).
// Tests put a recorder here to run workers without a device.
// pixels: width x height words, rows one after another.
using MovieFrameSink = void (*)(SpriteMovie& movie, const uint32_t* pixels, int width, int height);
extern MovieFrameSink g_movieFrameSink;
void writeFrameToSprite(SpriteMovie& movie, const uint32_t* pixels, int width, int height);

// The frame due at now: (now - startTime) * frameCount / duration, in 64 bits.
uint32_t dueFrame(const SpriteMovie& movie, uint32_t now);

// ---- Playback (sprite_movie.cpp) ----
// Fills the entry of n from the file's header; frame size and the resolution kind out.
// 1 on success; 0 after a report.
int readMovieHeader(int n, const char* name, int* width, int* height, int* resolutionKind);
// The first frame of the in-memory file into sprite n; 1 when written.
int showFirstMovieFrame(int n);
// The first frame of kind 2: read from the file; 1 when written.
int showFirstFileFrame(int n);
// A new image of a movie file's first frame, or null (log image rebuilds).
Image* loadFirstMovieFrame(const char* name, int* resolutionKind);
// Stops the worker (1000 ms at most), frees the frames, the file in memory and the
// Theora stream. A worker that does not stop in time is reported and abandoned: it frees
// them itself when it ends, and stopping the entry again frees nothing.
void stopMovie(SpriteMovie& movie);
// Frees the frames, the file in memory and the Theora stream (no worker may use them).
void releaseMovieData(SpriteMovie& movie);
// Waits up to ms for the abandoned workers to end and forgets the entries of those that
// did; true when none is left running. Shutdown.
bool waitForAbandonedMovies(uint32_t ms);
// Stops and removes the movie of n, if any.
void removeSpriteMovie(int n);
// Every movie: all workers are asked to stop at once, then each is waited for.
void removeAllSpriteMovies();
// The movie side of every way the run ends: every movie removed, then the abandoned workers
// given up to 1 s more to end; true when none is left running (those left keep what they
// hold until the process ends).
bool endSpriteMovies();
// The per-frame movie step with the update's time.
void advanceSpriteMovies(uint32_t now);
// Starts the worker of the entry's kind (state must be 1); kinds without one start none.
// Kind 0 first takes its frames decoded ahead from the texture budget, or decodes on demand.
void startMovieThread(SpriteMovie& movie);
// While held (a load), starts wait; releasing the hold starts them in sprite order, once
// every sprite of the load has its memory.
void holdMovieStarts(bool hold);
// Whether sprite n's movie keeps it from being drawn under EffectSkip (state below 2).
bool movieHidesSprite(int n);
// Entries in g_spriteMovies (draw2 keeps presenting while there are any).
size_t spriteMovieCount();

// ---- Workers (movie_workers.cpp) ----
// Runs a worker: an allocation that fails on its thread is reported there and ends that
// worker (what it holds freed), never the process.
void runMovieWorker(MovieThreadProc proc, SpriteMovie* movie);
// A worker's last act: frees what an abandoning main thread left to it, then sets state -1
// and touches the entry no more.
void endMovieWorker(SpriteMovie& movie);
void bufferThread0(SpriteMovie* movie);
void bufferThread1(SpriteMovie* movie);
void bufferThread2(SpriteMovie* movie);
void theoraThread(SpriteMovie* movie);

// Fills the graphics layer's movie hooks. Start-up.
void initSpriteMovies();
