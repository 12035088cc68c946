// The image cache and the loading of one image file through it.
#include "images/image_cache.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "images/image.h"
#include "images/image_cache_messages.h"
#include "settings/settings.h"
#include "runtime/cpu.h"
#include "runtime/crc.h"
#include "runtime/files.h"
#include "script/script.h"
#include "runtime/screen_state.h"

// The three containers move together: each key in g_imageCacheStamps has one g_imageCacheLru entry
// under its stamp, and insertCachedImage and dropEntry update all of them and g_imageCacheBytes.
boost::unordered_flat_map<uint64_t, Image*> g_imageCache;
boost::unordered_flat_map<uint64_t, uint32_t> g_imageCacheStamps;
std::map<uint32_t, uint64_t> g_imageCacheLru;
uint32_t g_imageCacheClock;
uint64_t g_imageCacheBytes;

namespace {

// resolveImagePath returns this buffer, so each call overwrites the path an earlier call returned.
char s_highResPath[264];

// Widening before the multiply keeps 4 x pixelCount exact in 64 bits.
uint64_t imageBytes(const Image* image) { return uint64_t{4} * static_cast<uint32_t>(image->pixelCount); }

void renewStamp(uint64_t key) {
  auto stamp = g_imageCacheStamps.find(key);
  if (stamp == g_imageCacheStamps.end()) return;
  g_imageCacheLru.erase(stamp->second);
  // Takes the next clock value, moving the key to the newest end of the LRU order.
  stamp->second = g_imageCacheClock++;
  g_imageCacheLru[stamp->second] = key;
}

// Drops the entry of the LRU position `at` with its image; returns the next position.
std::map<uint32_t, uint64_t>::iterator dropEntry(std::map<uint32_t, uint64_t>::iterator at) {
  const uint64_t key = at->second;
  if (auto cached = g_imageCache.find(key); cached != g_imageCache.end()) {
    g_imageCacheBytes -= imageBytes(cached->second);
    freeImage(&cached->second);
    g_imageCache.erase(cached);
  }
  g_imageCacheStamps.erase(key);
  // Returning the next position lets callers erase while walking the LRU map.
  return g_imageCacheLru.erase(at);
}

// A 32-bit copy of the pixels and the placement fields; null when memory runs out.
Image* copyOf(const Image* source) {
  Image* copy = createImage(source->width, source->height, 32);
  if (!copy) return nullptr;
  // Copies only pixelCount words, not the spare row, which createImage's allocation already
  // zeroed; the copy is always marked 32 bits.
  memcpy_simd(copy->pixels, source->pixels, imageBytes(source));
  std::memcpy(copy->name, source->name, sizeof copy->name);
  copy->left = source->left;
  copy->top = source->top;
  copy->mode = source->mode;
  return copy;
}

bool inDataArchives(const char* path) {
  return g_archivesPresent && g_dataFileIndex.contains(crc64_hash(path));
}

}  // namespace

const char* resolveImagePath(const char* name, int* kind) {
  if (kind) *kind = 1;
  // kind reads 1 for every early return, including a null name or a path too long for the buffer.
  if (!name || g_screenScale <= 1.0f) return name;
  const int length = std::snprintf(s_highResPath, sizeof s_highResPath, "z/%s", name);
  if (length < 0 || length >= static_cast<int>(sizeof s_highResPath)) return name;
  if (inDataArchives(s_highResPath) || getPathKind(s_highResPath) == 0) {
    if (kind) *kind = 2;
    return s_highResPath;
  }
  return name;
}

int lookupCachedImage(const char* name, char* path, uint64_t* key) {
  const char* resolved = resolveImagePath(name, nullptr);
  std::snprintf(path, 256, "%s", resolved);
  *key = crc64_hash(path);
  if (g_cacheMaxSize == 0 || !g_imageCacheStamps.contains(*key)) return 1;
  renewStamp(*key);
  return 0;
}

bool insertCachedImage(const char*, uint64_t key, Image* image) {
  if (g_cacheMaxSize == 0 || !image) return false;
  const uint64_t bytes = imageBytes(image);
  if (bytes > g_cacheMaxSize) return false;
  if (auto old = g_imageCacheStamps.find(key); old != g_imageCacheStamps.end()) {
    // The same path again (a read-ahead and a load): the newer image replaces the old.
    if (auto at = g_imageCacheLru.find(old->second); at != g_imageCacheLru.end()) dropEntry(at);
  }
  // Counted before the eviction loop, which drops the oldest entries until the total fits; the new
  // image is not yet in the LRU map, so it is never its own victim. With a 100 MB budget, 90 MB
  // cached and 20 MB new, entries go oldest first until 100 MB or less remain.
  g_imageCacheBytes += bytes;
  while (g_cacheMaxSize < g_imageCacheBytes && !g_imageCacheLru.empty()) dropEntry(g_imageCacheLru.begin());
  g_imageCache[key] = image;
  const uint32_t stamp = g_imageCacheClock++;
  g_imageCacheStamps[key] = stamp;
  g_imageCacheLru[stamp] = key;
  return true;
}

void purgeImageCache(const ImageKeySet& keep) {
  // Walks from the oldest; dropEntry's return value keeps the iterator valid.
  for (auto at = g_imageCacheLru.begin(); at != g_imageCacheLru.end();) {
    if (keep.contains(at->second))
      ++at;
    else
      at = dropEntry(at);
  }
}

const Image* peekCachedImage(const char* path, int* kind) {
  if (!path || g_cacheMaxSize == 0) return nullptr;
  int resolvedKind = 1;
  const uint64_t key = crc64_hash(resolveImagePath(path, &resolvedKind));
  auto cached = g_imageCache.find(key);
  if (cached == g_imageCache.end()) return nullptr;
  renewStamp(key);
  // kind is written only on a hit.
  if (kind) *kind = resolvedKind;
  return cached->second;
}

Image* loadCachedImage(const char* path, int* kind, bool useCache, bool resolve) {
  if (!path) return nullptr;
  if (kind && !resolve) *kind = 1;
  // Copied into a string because the resolved path may be the static buffer, which the next
  // resolve overwrites.
  const std::string file = resolve ? resolveImagePath(path, kind) : path;
  const uint64_t key = crc64_hash(file.c_str());
  if (useCache && g_cacheMaxSize != 0) {
    if (auto cached = g_imageCache.find(key); cached != g_imageCache.end()) {
      renewStamp(key);
      // The caller always gets its own copy, so releasing or editing it leaves the cached image
      // intact.
      Image* copy = copyOf(cached->second);
      if (!copy) errorc(file + kMsgImageNotFromCache, 1);
      return copy;
    }
  }
  uint32_t size = 0;
  // The file's bytes land in the shared work buffer; a missing file returns null here.
  if (!loadFile(file.c_str(), g_workBuffer, size, g_workBufferCapacity)) return nullptr;
  Image* image = loadImage(g_workBuffer, static_cast<int>(size));
  if (!image) {
    errorc(file + kMsgImageNotLoaded, 1);
    return nullptr;
  }
  if (useCache && g_cacheMaxSize != 0 && imageBytes(image) <= g_cacheMaxSize) {
    Image* copy = copyOf(image);
    // A copy the cache refuses is freed here; the decoded image goes to the caller either way.
    if (copy && !insertCachedImage(file.c_str(), key, copy)) freeImage(&copy);
  }
  return image;
}
