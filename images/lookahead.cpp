// Read-ahead passes: the images the coming lines name are decoded on worker threads into
// the image cache, either at once or on a thread of their own while an effect runs.
#include "images/lookahead.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "images/image.h"
#include "images/image_cache.h"
#include "images/lookahead_scan.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "runtime/cpu.h"
#include "runtime/crc.h"
#include "runtime/paths.h"
#include "script/script.h"

namespace {

std::thread g_lookaheadThread;

constexpr int kMaxWorkers = 16;

// One worker slot: the job the worker reads and writes, and what the pass keeps beside it.
struct LookaheadJob {
  std::atomic<int> busy{0};  // set by the pass, cleared by the worker
  char path[256] = {};
  Image* image = nullptr;
  std::thread thread;
  uint64_t key = 0;
  std::string name;  // the image name as found
};

LookaheadJob g_lookaheadJobs[kMaxWorkers];

Image* loadLookaheadFile(const char* path) {
  char* buffer = nullptr;
  uint32_t size = 0, capacity = 0;
  Image* image = nullptr;
  if (loadFile(path, buffer, size, capacity)) image = loadImage(buffer, static_cast<int>(size));
  freeAligned(buffer);
  return image;
}

void lookaheadImageThread(LookaheadJob* job) {
  job->image = g_lookaheadLoadImage(job->path);
  job->busy = 0;
}

// Takes a finished slot's image into the cache (or frees it) and enters the base image of
// a difference image into found.
void storeLookaheadResult(LookaheadJob& job, LookaheadNameMap& found) {
  if (job.thread.joinable()) job.thread.join();
  Image* image = job.image;
  job.image = nullptr;
  if (!image) return;
  std::string base;
  if (image->name[0] && image->mode != 4) {
    PathParts parts;
    splitPath(parts, job.name, 0, "/");
    base = parts.folder + image->name;
    toForwardSlashes(base.data());  // double-byte characters stay whole
  }
  if (!insertCachedImage(job.path, job.key, image)) freeImage(&image);
  if (!base.empty()) addLookaheadName(found, base);
}

void waitUntilFree(LookaheadJob& job) {
  while (job.busy) platformSleep(1);
}

// Loads the images of names that the cache does not hold yet, one per worker slot. Before
// the deadline one slot stays idle, so that the main thread keeps a processor.
void loadLookaheadImages(const LookaheadNameMap& names, LookaheadNameMap& found, uint32_t deadline) {
  const int workers = std::clamp(g_workerCount, 1, kMaxWorkers);
  for (int i = 0; i < workers; ++i) {
    g_lookaheadJobs[i].busy = 0;
    g_lookaheadJobs[i].image = nullptr;
  }
  int next = 0;
  for (const auto& entry : names) {
    LookaheadJob* slot = nullptr;
    while (!slot) {
      const bool early = deadline && timeGetTime() < deadline;
      const int cycle = early ? std::max(1, workers - 1) : workers;
      if (next >= cycle) next = 0;
      LookaheadJob& candidate = g_lookaheadJobs[next++];
      if (candidate.busy)
        platformSleep(1);
      else
        slot = &candidate;
    }
    storeLookaheadResult(*slot, found);
    slot->name = entry.second;
    if (!lookupCachedImage(entry.second.c_str(), slot->path, &slot->key)) continue;
    slot->busy = 1;
    slot->thread = std::thread(lookaheadImageThread, slot);
  }
  for (int i = 0; i < workers; ++i) {
    waitUntilFree(g_lookaheadJobs[i]);
    storeLookaheadResult(g_lookaheadJobs[i], found);
  }
}

bool lookaheadAllowed() { return !g_jumpMode && g_lookaHead != 0; }

}  // namespace

Image* (*g_lookaheadLoadImage)(const char* path) = loadLookaheadFile;

void runLookaheadPass(uint32_t deadline) {
  char face[kLookaheadFaceBytes] = {};
  LookaheadNameMap names, bases;
  const int32_t first = lineAfterCurrentPosition();
  if (first >= 0) scanLookaheadLines(g_scriptLevels[2], static_cast<size_t>(first), names, face);
  for (const auto& stop : g_lookaheadStops) addLookaheadName(names, stop.second);
  ImageKeySet keep;
  char path[256];
  for (const auto& entry : names) {
    std::snprintf(path, sizeof path, "%s", resolveImagePath(entry.second.c_str(), nullptr));
    keep.insert(crc64_hash(path));
  }
  purgeImageCache(keep);
  loadLookaheadImages(names, bases, deadline);
  loadLookaheadImages(bases, names, deadline);
}

void runLookahead() {
  if (!lookaheadAllowed()) return;
  setCommandName("lookahead");
  runLookaheadPass(0);
}

void startLookaheadThread(LookaheadThreadJob* job) {
  if (!lookaheadAllowed() || g_lookaheadThread.joinable()) return;
  job->state = 1;
  g_lookaheadThread = std::thread([job] {
    const uint32_t budget = job->budget && *job->budget > 0 ? static_cast<uint32_t>(*job->budget) : 0;
    runLookaheadPass(timeGetTime() + budget);
    job->state = -1;
  });
}

void waitLookaheadThread(LookaheadThreadJob* job, int (*pump)()) {
  if (!g_lookaheadThread.joinable()) return;
  while (job->state != -1) {
    if (pump && !pump()) {
      g_quitRequest = 1;  // the quit is the script's to see once the pass is joined
      break;
    }
    platformSleep(1);
  }
  g_lookaheadThread.join();
}
