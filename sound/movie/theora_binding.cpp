// The Theora plug-in binding: loading the library, opening a movie's Theora data for its
// worker, and the callbacks through which the plug-in reads and delivers frames.
#include "sound/movie/theora_binding.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/sprites/sprites.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "images/yuv.h"
#include "platform/dynamic_library.h"
#include "runtime/log.h"
#include "script/script.h"
#include "sound/movie/movie_container.h"
#include "sound/movie/movie_memory.h"
#include "sound/movie/movie_messages.h"

// The one binding the whole process shares: loadDll fills it and freeTheoraLib zeroes it.
uTheoraLib g_theoraLib;

int uTheoraLib::loadDll(const char* path) {
  // A second call, with any path, keeps the library already loaded and reports success. A symbol
  // the library lacks is left null. Each caller here checks the pointer it uses first, and
  // setVReverse, setStopCheck and frameSize may be absent without failing the load.
  if (module) return 1;
  void* library = openPluginLibrary(path);
  if (!library) return 0;
  module = library;
  create = reinterpret_cast<void* (*)()>(findLibrarySymbol(library, "theoralib_m_create"));
  free = reinterpret_cast<void (*)(void*)>(findLibrarySymbol(library, "theoralib_m_free"));
  loadMovie = reinterpret_cast<decltype(loadMovie)>(findLibrarySymbol(library, "theoralib_m_load"));
  decodeFrame = reinterpret_cast<decltype(decodeFrame)>(findLibrarySymbol(library, "theoralib_m_decodeframe"));
  setVReverse = reinterpret_cast<decltype(setVReverse)>(findLibrarySymbol(library, "theoralib_m_setvrevers"));
  setStopCheck = reinterpret_cast<decltype(setStopCheck)>(findLibrarySymbol(library, "theoralib_m_setstopcheck"));
  frameSize = reinterpret_cast<decltype(frameSize)>(findLibrarySymbol(library, "theoralib_m_framesize"));
  return 1;
}

int uTheoraLib::load(TheoraStream& stream) {
  // The stream itself is the record handed back to the read and size callbacks, and its frame
  // image is the target of the row and YUV callbacks.
  const int32_t r = loadMovie ? loadMovie(stream.decoder, &stream, theoraReadCallback, getSecondField,
                                          stream.frameImage, theoraRowCallback, theoraNoopCallback, theoraYuvCallback)
                              : 0;
  if (r == 0) {
    reportError("uTheoraLib::load");
    return 0;
  }
  // Without setVReverse the load still counts as done.
  return setVReverse ? setVReverse(stream.decoder, 1) : 1;
}

void freeTheoraLib() {
  // The module stays mapped until the process ends: the decoder library it pulls in
  // brings drawing libraries (its debug overlay) whose process-wide caches unloading
  // would strand.
  std::memset(&g_theoraLib, 0, sizeof g_theoraLib);
}

int32_t theoraReadCallback(void* record, void* destination, int32_t position, int32_t count) {
  TheoraStream* s = static_cast<TheoraStream*>(record);
  // Positions count from the movie's Theora data, not from the start of the file. The result is
  // the number of bytes read, or 0 on bad arguments, a failed seek or a position at or past the
  // end.
  if (!s || !s->file || !destination || count <= 0 || position < 0) return 0;
  if (position != s->lastPosition) {
    s->lastPosition = position;
    if (std::fseek(s->file, static_cast<long>(s->startOffset) + position, SEEK_SET) != 0) return 0;
  }
  // Never past the movie's data (the file may go on: an archive, a longer file).
  if (position >= s->dataSize) return 0;
  // With dataSize 1000, position 900 and count 200, only 100 bytes are read.
  if (count > s->dataSize - position) count = s->dataSize - position;
  return static_cast<int32_t>(std::fread(destination, 1, static_cast<size_t>(count), s->file));
}

int32_t getSecondField(void* record) {
  int32_t fields[2];
  std::memcpy(fields, static_cast<const char*>(record) + sizeof(void*), sizeof(int32_t));
  return fields[0];
}
// getSecondField reads the data size through a raw offset, so dataSize must sit right after the
// stream's first pointer-sized field.
static_assert(offsetof(TheoraStream, dataSize) == sizeof(void*));

void* theoraRowCallback(void* image, int32_t y) {
  Image* i = static_cast<Image*>(image);
  // Rows are width pixels apart; a row outside the image gets nullptr.
  if (!i || y < 0 || y >= i->height) return nullptr;
  return i->pixels + static_cast<size_t>(y) * i->width;
}

void theoraNoopCallback(void*, int32_t, int32_t, int32_t) {}

int32_t theoraYuvCallback(void* image, void*, const TheoraPicture* p) {
  Image* i = static_cast<Image*>(image);
  if (!i || !p || !p->y || !p->u || !p->v || p->yWidth <= 0 || p->yHeight <= 0) return 0;
  // A picture larger than the frame image is not written at all.
  if (static_cast<int64_t>(p->yWidth) * p->yHeight > i->pixelCount || p->yStride < p->yWidth ||
      p->uvStride < p->uvWidth)
    return 0;
  g_yuvToArgbKernel(p->y, p->u, p->v, i->pixels, p->yWidth, p->yHeight, 2 * p->yStride - p->yWidth,
                    p->uvStride - p->uvWidth, p->yStride);
  return 1;
}

void openTheoraMovie(SpriteMovie& movie, Sprite* object, SpriteSlot& slot) {
  TheoraStream& s = movie.stream;
  // Closing first drops whatever an earlier open of this stream left behind.
  closeTheoraStream(s);
  s.dataSize = movie.dataSize;
  int kind = 0;
  const std::string path = resolveImagePath(slot.sourceName, &kind);
  uint32_t size = 0;
  uint64_t key = 0;
  s.file = openFile(path.c_str(), size, key);
  if (!s.file) {
    errorc(path + kMovieCannotOpen, 1);
    return;
  }
  const long at = std::ftell(s.file);
  // ftell gives where openFile left the file. The sound track and the header are skipped from
  // there, so that position 0 of the read callback is the first Theora byte.
  s.startOffset = static_cast<int32_t>(at + movie.audioLength + kMovieHeaderBytes);
  std::fseek(s.file, s.startOffset, SEEK_SET);
  s.lastPosition = 0;
  // On each failure the stream is closed and holds no decoder, so decodeTheoraFrame and
  // watchMovieStop then do nothing.
  if (!g_theoraLib.create || !g_theoraLib.free || !g_theoraLib.decodeFrame || !object) {
    closeTheoraStream(s);
    return;
  }
  s.decoder = g_theoraLib.create();
  // Each side is rounded up to a multiple of 32: a 100 by 50 cell gives a 128 by 64 image.
  s.frameImage = createImage((object->cellWidth + 31) & ~31, (object->cellHeight + 31) & ~31, 32);
  if (!s.decoder || !s.frameImage || !g_theoraLib.load(s)) {
    closeTheoraStream(s);
    return;
  }
  int32_t width = 0, height = 0;
  // Without frameSize no fit check is made. Negative sizes count as 0, and the area is taken in 64
  // bits.
  if (g_theoraLib.frameSize && g_theoraLib.frameSize(s.decoder, &width, &height) &&
      !fitTheoraDecoder(movie, uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)), slot.sourceName))
    closeTheoraStream(s);
}

namespace {
// The plug-in is told to stop as soon as the movie's state reads 0.
int32_t movieStopRequested(void* movie) { return static_cast<SpriteMovie*>(movie)->state.load() == 0 ? 1 : 0; }
}  // namespace

void watchMovieStop(SpriteMovie& movie) {
  if (movie.stream.decoder && g_theoraLib.setStopCheck)
    g_theoraLib.setStopCheck(movie.stream.decoder, movieStopRequested, &movie);
}

void decodeTheoraFrame(TheoraStream& stream, uint32_t frame) {
  // Does nothing while no decoder is open.
  if (stream.decoder && g_theoraLib.decodeFrame) g_theoraLib.decodeFrame(stream.decoder, static_cast<int32_t>(frame));
}

void closeTheoraStream(TheoraStream& s) {
  if (s.decoder && g_theoraLib.free) g_theoraLib.free(s.decoder);
  // The pointers are reset, so a second close does not free the decoder or close the file again.
  s.decoder = nullptr;
  freeImage(&s.frameImage);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void cmd_theora_create(void*) {
  setCommandName("theora_create");
  // The paths are tried in this order and the first that loads wins; the error is raised only when
  // all three fail.
  if (g_theoraLib.loadDll("plugin64/TheoraLib.dll")) return;
  if (g_theoraLib.loadDll("plugin/TheoraLib.dll")) return;
  if (g_theoraLib.loadDll("TheoraLib.dll")) return;
  errorc(kTheoraLoadFailed, 1);
}
