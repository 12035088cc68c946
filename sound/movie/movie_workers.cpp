// The movie workers. Each runs on its own thread with the entry as its argument, polls
// state and the movie clock in 1 ms sleeps, and ends with state -1.
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "graphics/sprites/sprites.h"
#include "images/image.h"
#include "platform/clock.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "script/script.h"
#include "runtime/paths.h"
#include "sound/movie/movie_frames.h"
#include "sound/movie/movie_memory.h"
#include "sound/movie/sprite_movie.h"
#include "sound/movie/theora_binding.h"

namespace {

// The in-memory file and where its chunks begin, with the chunk form of the first.
struct MemoryChunks {
  const uint8_t* data;
  size_t size;
  size_t first;
  int form;
};

MemoryChunks memoryChunks(SpriteMovie& m) {
  MemoryChunks c{reinterpret_cast<const uint8_t*>(m.fileData), m.fileData ? m.fileSize : 0, 0, 0};
  c.first = static_cast<size_t>(m.dataStart) + static_cast<size_t>(m.audioLength);
  if (c.first < c.size) c.form = chooseChunkForm(c.data + c.first, c.size - c.first);
  if (c.form == 0) reportChunkFormError(m.spriteNumber);
  return c;
}

// The chunk at `at`; a chunk that cannot be read whole is reported and taken as the end.
bool memoryChunk(const MemoryChunks& c, size_t at, int n, MovieChunk& out) {
  if (readMovieChunk(c.data, c.size, at, c.form, out)) return true;
  reportChunkError(n, at + 4 <= c.size ? readLe32(c.data + at) : 0, at);
  return false;
}

// A decoded frame freed on every way out, an allocation failure's included.
struct FrameHolder {
  Image* image = nullptr;
  ~FrameHolder() { freeImage(&image); }
};

struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
};

// Frames larger than the movie's header says are decoded within the budget; those past it
// are skipped, reported once per worker.
bool frameFits(const SpriteMovie& m, const uint8_t* data, uint32_t size, FrameRoom& room, bool& reported) {
  if (takeFrameRoom(m, data, size, room)) return true;
  if (!reported)
    reportError(std::to_string(m.spriteNumber) + ": frames larger than the movie's " + std::to_string(m.width) + " x " +
                std::to_string(m.height) + " are past the texture budget and skipped");
  reported = true;
  return false;
}

void endWorker(SpriteMovie& m) {
  freeAligned(m.fileData);
  m.fileData = nullptr;
  endMovieWorker(m);
}

void beginWorker(SpriteMovie& m) {
  int32_t requested = 1;
  m.state.compare_exchange_strong(requested, 2);
}

}  // namespace

void runMovieWorker(MovieThreadProc proc, SpriteMovie* movie) {
  try {
    proc(movie);
    return;
  } catch (const std::bad_alloc&) {
  }
  // The allocation failed where the worker was: its movie stops, the game goes on.
  SpriteMovie& m = *movie;
  try {
    reportError(std::to_string(m.spriteNumber) + ": no memory for the movie's next frame: the movie stops");
  } catch (const std::bad_alloc&) {
  }
  closeTheoraStream(m.stream);
  endWorker(m);
}

void endMovieWorker(SpriteMovie& m) {
  int32_t owner = kReleaseByMain;
  if (!m.release.compare_exchange_strong(owner, kReleaseWorkerDone)) releaseMovieData(m);
  m.state.store(-1);
}

void bufferThread0(SpriteMovie* movie) {
  SpriteMovie& m = *movie;
  const int n = m.spriteNumber;
  const MemoryChunks c = memoryChunks(m);
  waitForStart(m);
  size_t at = c.first;
  for (uint32_t i = 0; i < m.frameCount && i < m.frameSlots && m.state.load() != 0; ++i) {
    MovieChunk chunk;
    if (!memoryChunk(c, at, n, chunk) || chunk.tag == kTagEnd || chunk.tag == kTagIndex) break;
    if (chunk.tag != kTagFrame) {
      reportChunkError(n, chunk.tag, chunk.offset);
      break;
    }
    Image* image = nullptr;
    if (chunk.size != 0) {
      image = decodeMovieFrame(c.data + chunk.dataOffset, chunk.size);
      applyMovieEffects(n, &image);
      if (!image) reportError("bufferThread0 loadJpegImage");
    } else if (i > 0) {
      // A repeat is the previous frame itself, not a copy of it (its image is freed with
      // the last slot holding it). The previous frame is not freed while this worker runs
      // (shown frames are freed only after it has ended).
      image = m.frames[i - 1].load();
    }
    m.frames[i].store(image);
    at = nextMovieChunk(c.data, c.size, chunk);
  }
  endWorker(m);
}

void bufferThread1(SpriteMovie* movie) {
  SpriteMovie& m = *movie;
  const int n = m.spriteNumber;
  beginWorker(m);
  const MemoryChunks c = memoryChunks(m);
  waitForStart(m);
  size_t at = c.first;
  bool pastBudget = false;
  while (m.state.load() != 0) {
    MovieChunk chunk;
    const bool whole = memoryChunk(c, at, n, chunk);
    if (whole && chunk.tag == kTagFrame) {
      if (chunk.size == 0 || m.currentFrame.load() < dueFrame(m, timeGetTime())) {
        stepCurrentFrame(m);  // a repeat, or a late frame: not decoded
      } else {
        FrameRoom room;
        if (!frameFits(m, c.data + chunk.dataOffset, chunk.size, room, pastBudget)) {
          at = nextMovieChunk(c.data, c.size, chunk);
          continue;
        }
        FrameHolder frame{decodeMovieFrame(c.data + chunk.dataOffset, chunk.size)};
        applyMovieEffects(n, &frame.image);
        if (!frame.image) {
          reportError("bufferThread1 loadJpegImage");
        } else {
          waitForCurrentFrame(m);
          stepCurrentFrame(m);
          if (m.state.load() != 0) showMovieImage(m, *frame.image);
        }
      }
      at = nextMovieChunk(c.data, c.size, chunk);
      continue;
    }
    // A broken chunk ends the worker: another pass would only meet it again.
    if (whole && !knownChunkTag(chunk.tag)) reportChunkError(n, chunk.tag, chunk.offset);
    if (!whole || !knownChunkTag(chunk.tag)) break;
    if (m.repeatCount.load() == 1) {
      waitForPassEnd(m);
      break;
    }
    at = c.first;
    platformSleep(1);  // a stream without frames must not spin
  }
  endWorker(m);
}

void bufferThread2(SpriteMovie* movie) {
  SpriteMovie& m = *movie;
  const int n = m.spriteNumber;
  beginWorker(m);
  std::string path;
  const std::string name = validSpriteNumber(n) ? g_spriteSlots[n].sourceName : "";
  makeFullPath(path, name.c_str(), g_gameFolder);
  const FileCloser file{openRegularFile(path.c_str())};
  FILE* f = file.file;
  if (!f) {
    reportError("bufferThread2\n" + name + " " + std::strerror(errno));
    endMovieWorker(m);
    return;
  }
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(kFileFrameBufferBytes);
  } catch (const std::bad_alloc&) {
    reportError("bufferThread2\n" + name + " malloc");
    endMovieWorker(m);
    return;
  }
  const long first = static_cast<long>(m.dataStart) + m.audioLength;
  uint8_t head[16] = {};
  int form = 0;
  if (std::fseek(f, first, SEEK_SET) == 0) {
    form = chooseChunkForm(head, std::fread(head, 1, sizeof head, f));
    std::fseek(f, first, SEEK_SET);
  }
  if (form == 0) reportChunkFormError(n);
  waitForStart(m);
  bool pastBudget = false;
  while (m.state.load() != 0) {
    MovieChunk chunk;
    const bool read = readFileChunkHead(f, form, chunk);
    if (read && chunk.tag == kTagFrame) {
      if (chunk.size > kFileFrameBufferBytes) {
        reportChunkError(n, chunk.tag, chunk.offset);
        break;
      }
      if (chunk.size == 0) {
        stepCurrentFrame(m);
      } else if (m.currentFrame.load() < dueFrame(m, timeGetTime())) {
        stepCurrentFrame(m);
        std::fseek(f, static_cast<long>(chunk.size), SEEK_CUR);
      } else if (std::fread(buffer.data(), 1, chunk.size, f) != chunk.size) {
        reportChunkError(n, chunk.tag, chunk.offset);
        break;
      } else if (FrameRoom room; !frameFits(m, buffer.data(), chunk.size, room, pastBudget)) {
        // skipped: the next chunk follows
      } else if (FrameHolder frame{decodeMovieFrame(buffer.data(), chunk.size)}; frame.image) {
        waitForCurrentFrame(m);
        stepCurrentFrame(m);
        if (m.state.load() != 0) showMovieImage(m, *frame.image);
      } else {
        reportError("bufferThread2 loadJpegImage");
      }
      skipFileChunkPad(f, chunk);
      continue;
    }
    if (read && !knownChunkTag(chunk.tag)) reportChunkError(n, chunk.tag, chunk.offset);
    if (!read || !knownChunkTag(chunk.tag)) break;  // as in bufferThread1
    if (m.repeatCount.load() == 1) {
      waitForPassEnd(m);
      break;
    }
    std::fseek(f, first, SEEK_SET);
    platformSleep(1);
  }
  endMovieWorker(m);
}

void theoraThread(SpriteMovie* movie) {
  SpriteMovie& m = *movie;
  beginWorker(m);
  watchMovieStop(m);
  waitForStart(m);
  Image* frame = m.stream.frameImage;
  while (m.state.load() != 0 && frame) {
    const uint32_t current = m.currentFrame.load();
    if (current >= m.frameCount) {
      platformSleep(1);  // the pass is over: wait for the restart
      continue;
    }
    if (current < dueFrame(m, timeGetTime())) {
      stepCurrentFrame(m);
      continue;
    }
    decodeTheoraFrame(m.stream, current);
    waitForCurrentFrame(m);
    stepCurrentFrame(m);
    // The plug-in wrote picture-wide rows one after another.
    if (m.state.load() != 0 && g_movieFrameSink) g_movieFrameSink(m, frame->pixels, m.width, m.height);
  }
  closeTheoraStream(m.stream);
  endWorker(m);
}
